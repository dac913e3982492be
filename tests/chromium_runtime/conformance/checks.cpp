// The checks, each against what WebView2's reference documents.
#include <cstdio>

#include "conformance.h"

namespace conformance {
namespace {

// The events of one navigation, titles left out: "starting N uri", "loading N", "completed N ok".
std::vector<std::string> navigation_only(const std::vector<std::string>& events) {
  std::vector<std::string> out;
  for (const std::string& e : events) {
    if (e.rfind("title ", 0) != 0) out.push_back(e);
  }
  return out;
}

std::string id_of(const std::string& event) {
  const size_t a = event.find(' ') + 1;
  return event.substr(a, event.find(' ', a) - a);
}

std::wstring source() {
  LPWSTR uri = nullptr;
  host.webview->get_Source(&uri);
  return take(uri);
}
std::string title() {
  LPWSTR text = nullptr;
  host.webview->get_DocumentTitle(&text);
  return narrow(take(text));
}
bool saw(const std::string& event) {
  for (const std::string& e : host.events) {
    if (e == event) return true;
  }
  return false;
}

void check_navigation(const std::wstring& origin) {
  const std::wstring uri = origin + L"/index.html";
  const auto events = navigation_only(navigate(uri));
  const bool ordered = events.size() == 3 &&
                       events[0] == "starting " + id_of(events[0]) + " " + narrow(uri) &&
                       events[1] == "loading " + id_of(events[0]) &&
                       events[2] == "completed " + id_of(events[0]) + " ok";
  check(ordered, "Navigate: NavigationStarting, ContentLoading, NavigationCompleted, one id [" +
                     joined(events) + "]");
  check(source() == uri, "Source is the document's address (" + narrow(source()) + ")");

  host.on_starting = [](ICoreWebView2NavigationStartingEventArgs* args) { args->put_Cancel(TRUE); };
  const auto cancelled = navigation_only(navigate(origin + L"/notitle.html"));
  host.on_starting = nullptr;
  check(cancelled.size() == 2 &&
            cancelled[1] == "completed " + id_of(cancelled[0]) + " failed " +
                                std::to_string(COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED),
        "a cancelled navigation completes unsuccessfully, operation cancelled [" +
            joined(cancelled) + "]");
  check(source() == uri, "and the document stays (" + narrow(source()) + ")");
}

BOOL can_go(bool back) {
  BOOL value = FALSE;
  if (back) {
    host.webview->get_CanGoBack(&value);
  } else {
    host.webview->get_CanGoForward(&value);
  }
  return value;
}

// After GoBack/GoForward (called by `step`): its events.
std::vector<std::string> history_step(const std::function<HRESULT()>& step) {
  const size_t from = host.events.size();
  step();
  pump_until(
      [&] {
        for (size_t i = from; i < host.events.size(); ++i) {
          if (host.events[i].rfind("completed ", 0) == 0) return true;
        }
        return false;
      },
      30);
  return navigation_only(
      {host.events.begin() + static_cast<std::ptrdiff_t>(from), host.events.end()});
}

void check_history(const std::wstring& origin) {
  navigate(origin + L"/index.html");
  navigate(origin + L"/notitle.html");
  pump_until([] { return can_go(true) != FALSE; }, 5);
  check(can_go(true) && !can_go(false), "after two documents CanGoBack, not CanGoForward");
  const auto back = history_step([] { return host.webview->GoBack(); });
  check(
      back.size() == 3 && back[0].find(narrow(origin) + "/index.html") != std::string::npos &&
          back[2] == "completed " + id_of(back[0]) + " ok" && source() == origin + L"/index.html",
      "GoBack navigates to the document before, with the navigation events [" + joined(back) + "]");
  pump_until([] { return can_go(false) != FALSE; }, 5);
  check(can_go(false) != FALSE, "then CanGoForward");
  const auto forward = history_step([] { return host.webview->GoForward(); });
  check(forward.size() == 3 && source() == origin + L"/notitle.html",
        "GoForward comes back [" + joined(forward) + "]");
}

void check_document_scripts(const std::wstring& origin) {
  const std::wstring a = add_script(L"(window.order = window.order || []).push('A')");
  const std::wstring b = add_script(L"(window.order = window.order || []).push('B')");
  check(!a.empty() && !b.empty() && a != b, "each added script has an id of its own");
  // Removed in the add's own completion handler: before the engine can have finished the add.
  add_script(L"(window.order = window.order || []).push('C')", [](const std::wstring& id) {
    host.webview->RemoveScriptToExecuteOnDocumentCreated(id.c_str());
  });
  const std::wstring d = add_script(L"(window.order = window.order || []).push('D')");
  host.webview->RemoveScriptToExecuteOnDocumentCreated(d.c_str());
  navigate(origin + L"/index.html");
  check(result_of(L"window.seenByPage") == R"(["A","B"])",
        "scripts run in the order added, before the page's own, removed ones not (" +
            result_of(L"window.seenByPage") + ")");
  host.webview->RemoveScriptToExecuteOnDocumentCreated(a.c_str());
  navigate(origin + L"/index.html");
  check(
      result_of(L"window.seenByPage") == R"(["B"])",
      "a removed script is gone from the next document (" + result_of(L"window.seenByPage") + ")");
}

void check_execute_script() {
  struct Case {
    const wchar_t* script;
    const char* json;
  };
  // The result is the value's JSON; undefined, a value JSON cannot encode and an exception are
  // null; a promise is an object like any other.
  static const Case kCases[] = {
      {L"1 + 1", "2"},
      {L"0.1 + 0.2", "0.30000000000000004"},
      {L"1e21", "1e+21"},
      {L"2 ** 53", "9007199254740992"},
      {L"-0", "0"},
      {L"NaN", "null"},
      {L"'say \"hi\"\\nnext\\t\\\\'", R"("say \"hi\"\nnext\t\\")"},
      {L"'\\u00e9\\u0001'", "\"\xc3\xa9\\u0001\""},
      {L"({b: 1, a: [true, null, 'x'], u: undefined})", R"({"b":1,"a":[true,null,"x"]})"},
      {L"[undefined, function () {}]", "[null,null]"},
      {L"new Date(0)", R"("1970-01-01T00:00:00.000Z")"},
      {L"undefined", "null"},
      {L"(function () {})()", "null"},
      {L"(() => { const o = {}; o.self = o; return o; })()", "null"},
      {L"throw new Error('boom')", "null"},
      {L"Promise.resolve(5)", "{}"},
  };
  for (const Case& c : kCases) {
    const std::string got = result_of(c.script);
    check(got == c.json, "ExecuteScript(" + narrow(c.script) + ") is " + c.json + " (" + got + ")");
  }
}

void check_messages(const std::wstring& origin) {
  navigate(origin + L"/index.html");
  host.messages.clear();
  result_of(
      L"window.chrome.webview.postMessage('hello'), window.chrome.webview.postMessage({n: [1, "
      L"'two']})");
  pump_until([] { return host.messages.size() >= 2; }, 5);
  check(host.messages.size() >= 2 && host.messages[0] == L"\"hello\"" &&
            host.messages[1] == L"{\"n\":[1,\"two\"]}",
        "page to host: postMessage's text and object arrive as their JSON");
  host.messages.clear();
  const HRESULT json = host.webview->PostWebMessageAsJson(L"{\"ping\":[1,2]}");
  const HRESULT text = host.webview->PostWebMessageAsString(L"a \"quoted\" line");
  if (json == E_NOTIMPL || text == E_NOTIMPL) {
    std::printf("not implemented: host to page (PostWebMessageAsJson %08lx, AsString %08lx)\n",
                static_cast<unsigned long>(json), static_cast<unsigned long>(text));
    return;
  }
  pump_until([] { return host.messages.size() >= 2; }, 5);
  check(host.messages.size() >= 2 && host.messages[0] == L"{\"echo\":{\"ping\":[1,2]}}" &&
            host.messages[1] == L"{\"echo\":\"a \\\"quoted\\\" line\"}",
        "host to page: the page's listener gets the JSON's value and the text");
}

void check_string_document() {
  const std::wstring html =
      L"<title>From a string</title><script>window.stringSeen = (window.order || "
      L"[]).slice();</script>";
  const auto events = navigation_only(navigate_to_string(html));
  check(events.size() == 3 && events[0].rfind("starting ", 0) == 0 &&
            events[1] == "loading " + id_of(events[0]) &&
            events[2] == "completed " + id_of(events[0]) + " ok",
        "NavigateToString: NavigationStarting, ContentLoading, NavigationCompleted [" +
            joined(events) + "]");
  check(result_of(L"window.origin") == "\"null\"",
        "its document's origin is opaque (" + result_of(L"window.origin") + ")");
  check(result_of(L"window.stringSeen") == R"(["B"])",
        "and has the document-created scripts first (" + result_of(L"window.stringSeen") + ")");
  check(title() == "From a string", "and its title (" + title() + ")");
  HRESULT hr = S_OK;
  const auto none = navigate_to_string(std::wstring(2 * 1024 * 1024 + 1, L'x'), &hr);
  check(hr == E_INVALIDARG && none.empty(), "more than 2 MB is refused, nothing navigates");
}

void check_titles(const std::wstring& origin) {
  navigate(origin + L"/index.html");
  pump_until([] { return title() == "Conformance index"; }, 5);
  check(title() == "Conformance index" && saw("title Conformance index"),
        "DocumentTitle is the document's <title>, with DocumentTitleChanged (" + title() + ")");
  result_of(L"document.title = 'Changed later'");
  pump_until([] { return saw("title Changed later"); }, 5);
  check(saw("title Changed later"),
        "a later document.title raises DocumentTitleChanged (" + title() + ")");
  navigate(origin + L"/notitle.html");
  const std::string untitled = title();
  check(!untitled.empty() && untitled != "Changed later",
        "a document without a title has a default (" + untitled + ")");
  result_of(L"document.title = 'Titled now'");
  pump_until([] { return title() == "Titled now"; }, 5);
  check(title() == "Titled now", "then its own once it sets one (" + title() + ")");
}

void check_permissions(const std::wstring& origin) {
  navigate(origin + L"/index.html");
  struct Case {
    const char* name;
    COREWEBVIEW2_PERMISSION_KIND kind;
    const wchar_t* request;  // settles, one way or the other, once the request is decided
    const wchar_t* query;    // the permission's name for navigator.permissions
  };
  static const Case kCases[] = {
      {"notifications", COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS,
       L"Notification.requestPermission()", L"notifications"},
      {"clipboard read", COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ,
       L"navigator.clipboard.readText()", L"clipboard-read"},
      {"geolocation", COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION,
       L"new Promise(r => navigator.geolocation.getCurrentPosition(r, r, {timeout: 1000}))",
       L"geolocation"},
      {"camera", COREWEBVIEW2_PERMISSION_KIND_CAMERA,
       L"navigator.mediaDevices.getUserMedia({video: true})", L"camera"},
      {"microphone", COREWEBVIEW2_PERMISSION_KIND_MICROPHONE,
       L"navigator.mediaDevices.getUserMedia({audio: true})", L"microphone"},
  };
  for (const Case& c : kCases) {
    for (const COREWEBVIEW2_PERMISSION_STATE state :
         {COREWEBVIEW2_PERMISSION_STATE_DENY, COREWEBVIEW2_PERMISSION_STATE_ALLOW}) {
      navigate(origin + L"/index.html");  // a fresh document asks again
      int raised = 0;
      COREWEBVIEW2_PERMISSION_KIND kind{};
      std::wstring uri;
      ComPtr<ICoreWebView2Deferral> deferral;
      host.on_permission = [&](ICoreWebView2PermissionRequestedEventArgs* args) {
        ++raised;
        args->get_PermissionKind(&kind);
        LPWSTR u = nullptr;
        args->get_Uri(&u);
        uri = take(u);
        args->put_State(state);
        args->GetDeferral(&deferral);  // completed later: the page waits for it
      };
      // The outcome: the permission's state once the request has settled (a device or position
      // may still be missing when it is granted).
      result_of(std::wstring(L"window.outcome = 'waiting'; (") + c.request + L").catch(() => {})" +
                L".then(() => navigator.permissions.query({name: '" + c.query + L"'}))" +
                L".then(s => window.outcome = s.state)");
      pump_until([&] { return raised > 0; }, 10);
      pump_for(0.3);
      const std::string waiting = result_of(L"window.outcome");
      if (deferral) deferral->Complete();
      page_until(L"window.outcome !== 'waiting'", 10);
      const std::string outcome = result_of(L"window.outcome");
      const char* expected =
          state == COREWEBVIEW2_PERMISSION_STATE_ALLOW ? "\"granted\"" : "\"denied\"";
      check(raised == 1 && kind == c.kind && uri.rfind(origin, 0) == 0 &&
                waiting == "\"waiting\"" && outcome == expected,
            std::string(c.name) +
                (state == COREWEBVIEW2_PERMISSION_STATE_ALLOW ? " allowed" : " denied") +
                " after a deferral: raised " + std::to_string(raised) + ", kind " +
                std::to_string(kind) + ", before completion " + waiting + ", then " + outcome);
    }
  }
  // No decision: WebView2's default, the browser's own prompt, which nobody answers here.
  host.on_permission = nullptr;
  navigate(origin + L"/index.html");
  result_of(
      L"window.outcome = 'waiting'; Notification.requestPermission().then(o => window.outcome = "
      L"o)");
  page_until(L"window.outcome !== 'waiting'", 10);
  check(result_of(L"window.outcome") != "\"granted\"",
        "with the default state nothing is granted (" + result_of(L"window.outcome") + ")");
}

}  // namespace

void run_all(const std::wstring& origin) {
  check_navigation(origin);
  check_history(origin);
  check_document_scripts(origin);
  check_execute_script();
  check_messages(origin);
  check_string_document();
  check_titles(origin);
  check_permissions(origin);
  // The sign-in the next run checks.
  navigate(origin + L"/index.html");
  result_of(
      L"document.cookie = 'session=signed-in; Max-Age=86400; Path=/; Secure', "
      L"localStorage.setItem('user', 'student')");
  check(
      result_of(L"document.cookie.includes('session=signed-in') && localStorage.getItem('user')") ==
          "\"student\"",
      "signed in: a cookie and local storage set");
}

void check_still_signed_in(const std::wstring& origin) {
  navigate(origin + L"/index.html");
  const std::string cookie = result_of(L"document.cookie");
  const std::string user = result_of(L"localStorage.getItem('user')");
  check(cookie.find("session=signed-in") != std::string::npos && user == "\"student\"",
        "the next run with the same data folder is still signed in (cookie " + cookie + ", user " +
            user + ")");
}

void check_close() {
  const HRESULT closed = host.controller->Close();
  check(closed == S_OK, "Close succeeds");
  LPWSTR uri = nullptr;
  const HRESULT after = host.webview->get_Source(&uri);
  CoTaskMemFree(uri);
  check(after == HRESULT_FROM_WIN32(ERROR_INVALID_STATE),
        "a closed web view answers ERROR_INVALID_STATE (" + std::to_string(after) + ")");
}

}  // namespace conformance
