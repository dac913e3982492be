// What drives the runtime's objects. The stand-in's engine replays a scenario file and answers
// everything at once; the Chromium-backed runtime (tools/webview2_runtime/chromium) puts a real
// browser behind the same objects. Each runtime DLL links exactly one definition of engine().
//
// Every call comes on the UI thread, after the object has recorded the call and updated its own
// state; a hook that does not apply to an engine does nothing.
//
// An engine reports a failed process on the UI thread (through post() from any other thread):
// fill in a ProcessFailure (process_failure.h) and call webview.raise_process_failed(failure) on
// every web view the process served. For the browser process, raise it with
// COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED on each web view, stop answering them
// (the host releases them and creates a new environment), then call
// raise_browser_process_exited(environment, kind, pid) once on their environment (the web view's
// get_Environment). Hold a ComPtr to the web view while raising: its handlers may release it.
// WebView2 raises BrowserProcessExited on every environment bound to the browser that ended,
// whether or not a web view was made from it: an engine keeps the environments its start made
// (environment_created) and raises it on each.
#pragma once

#include <functional>
#include <string>

#include "standin.h"

namespace duvrel::standin {

class Webview;
class Controller;
class Frame;

class Engine {
 public:
  using Done = std::function<void(HRESULT)>;
  virtual ~Engine() = default;

  // The program asked which runtime version is there, which it does before asking for an
  // environment: an engine that takes long to start may begin now.
  virtual void warm_up() {}
  // Environment creation was asked for, for the user data folder `data_folder` (absolute, as
  // user_data_folder() resolves it): call `done` (on the UI thread) once web views can be made,
  // or with the failure.
  virtual void start(const std::wstring& data_folder, Done done) = 0;
  // The environment that start() was for now exists (before the program's completion handler
  // gets it).
  virtual void environment_created(ICoreWebView2Environment*) {}
  // A controller with its web view is being created in `controller`'s parent window: `done`
  // once the web view has a page to show.
  virtual void create_page(ComPtr<Controller> controller, Done done) = 0;

  virtual void navigate(Webview& webview, const std::wstring& uri) = 0;
  // NavigateToString, its size checked: a navigation to a document of the HTML, of an opaque
  // origin. An engine that cannot make one says so.
  virtual HRESULT navigate_to_string(Webview&, const std::wstring&) { return E_NOTIMPL; }
  // PostWebMessageAsJson / AsString to the top document: the JSON, or the text.
  virtual HRESULT post_web_message(Webview&, const std::wstring&, bool /*is_text*/) {
    return E_NOTIMPL;
  }
  // Reload: also what brings a page back after its renderer went.
  virtual void reload(Webview&) {}
  // ExecuteScript on the top document (frame null) or a frame. `handler` may be null.
  virtual HRESULT execute_script(Webview* webview, Frame* frame, const std::wstring& script,
                                 ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler) = 0;
  // Document-created scripts, web-resource filters, settings or the colour scheme changed.
  virtual void scripts_changed(Webview&) {}
  virtual void filters_changed(Webview&) {}
  virtual void settings_changed() {}
  virtual void bounds_changed(Controller&) {}
  virtual void visibility_changed(Controller&) {}
  // MoveFocus: the web view's window takes the keyboard focus (for the next and previous reasons,
  // at the page's first or last element).
  virtual void move_focus(Controller&, COREWEBVIEW2_MOVE_FOCUS_REASON) {}
  virtual void closed(Webview&) {}
  // Whether members this engine does not carry out are still accepted and recorded (the
  // stand-in's replay, which tests read the record of) instead of answering E_NOTIMPL.
  virtual bool accepts_unsupported() const { return false; }
  // GoBack (-1) and GoForward (+1); an engine with history also keeps the web view's
  // CanGoBack/CanGoForward (Webview::set_history).
  virtual HRESULT go(Webview&, int /*step*/) { return E_NOTIMPL; }
};

Engine& engine();

// The user data folder WebView2 uses for `given` (the program's userDataFolder, null or empty for
// none): WEBVIEW2_USER_DATA_FOLDER when set, else `given` (a relative one taken from the
// program's folder), else "<program file name>.WebView2" beside the program. Always absolute.
std::wstring user_data_folder(PCWSTR given);

}  // namespace duvrel::standin
