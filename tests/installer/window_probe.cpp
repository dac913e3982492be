// Reads and drives the setups' windows from inside the Wine session for the installer tests (never
// shipped): what a user sees in a dialog is its child controls' texts, which X cannot show.
//   window_probe texts TITLE        the controls of the visible top-level windows titled TITLE
//                                   (trailing blanks aside):
//                                   one line each, CLASS<TAB>ID<TAB>STATE<TAB>TEXT (STATE: the
//                                   check state of a check box, else -); exit 1 when none
//   window_probe click TITLE TEXT   clicks the visible control whose text (without "&") is TEXT
//   window_probe icon TITLE ICO     exit 0 when the window's frame icon has the pixels of ICO's
//   window_probe wait TITLE TEXT S  waits up to S seconds, looking every 10 ms, for a window
//                                   titled TITLE with a control whose text holds TEXT, then
//                                   prints its controls as texts does; exit 1 when none came
//                                   (catches a dialog shown for a moment only)
//   window_probe procs NAME         the processes whose image is NAME: PID<TAB>PARENT<TAB>
//                                   ELEVATED<TAB>SID<TAB>PATH; a line "self" for this probe
#include <windows.h>

#include <sddl.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring window_text(HWND window) {
  wchar_t text[1024] = {};
  // WM_GETTEXT reaches controls of another process, where GetWindowText would not.
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      2000, nullptr);
  return text;
}

// Titles compare as shown: the wizard's caption ends in a blank.
std::wstring trimmed(std::wstring text) {
  while (!text.empty() && text.back() == L' ') text.pop_back();
  return text;
}

std::vector<HWND> top_windows(const std::wstring& title) {
  struct Search {
    const std::wstring* title;
    std::vector<HWND> found;
  } search{&title, {}};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (IsWindowVisible(window) && trimmed(window_text(window)) == trimmed(*s->title))
          s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> visible_controls(HWND top) {
  std::vector<HWND> controls;
  EnumChildWindows(
      top,
      [](HWND child, LPARAM param) -> BOOL {
        if (IsWindowVisible(child)) reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&controls));
  return controls;
}

std::wstring class_of(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

bool is_check_box(HWND control) {
  if (_wcsicmp(class_of(control).c_str(), L"Button") != 0) return false;
  const LONG_PTR kind = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX;
}

std::wstring without_mnemonics(std::wstring text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// One line per control; line breaks inside a text are shown as \n.
int print_texts(const std::wstring& title) {
  const auto windows = top_windows(title);
  for (HWND top : windows) {
    for (HWND control : visible_controls(top)) {
      std::wstring text = window_text(control);
      std::wstring shown;
      for (wchar_t c : text) {
        if (c == L'\r') continue;
        shown += c == L'\n' ? std::wstring(L"\\n") : std::wstring(1, c);
      }
      const wchar_t* state = L"-";
      if (is_check_box(control))
        state = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? L"checked" : L"unchecked";
      std::wprintf(L"%ls\t%d\t%ls\t%ls\n", class_of(control).c_str(), GetDlgCtrlID(control), state,
                   shown.c_str());
    }
  }
  return windows.empty() ? 1 : 0;
}

bool shows_text(const std::wstring& title, const std::wstring& text) {
  for (HWND top : top_windows(title)) {
    for (HWND control : visible_controls(top)) {
      if (window_text(control).find(text) != std::wstring::npos) return true;
    }
  }
  return false;
}

int wait_for(const std::wstring& title, const std::wstring& text, int seconds) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
  while (GetTickCount64() < end) {
    if (shows_text(title, text)) return print_texts(title);
    Sleep(10);
  }
  return 1;
}

int click(const std::wstring& title, const std::wstring& text) {
  for (HWND top : top_windows(title)) {
    for (HWND control : visible_controls(top)) {
      if (without_mnemonics(window_text(control)) != text || !IsWindowEnabled(control)) continue;
      // Posted, as a click would be: the wizard may take its time over what follows.
      PostMessageW(control, BM_CLICK, 0, 0);
      return 0;
    }
  }
  std::fwprintf(stderr, L"window_probe: no enabled control \"%ls\" in \"%ls\"\n", text.c_str(),
                title.c_str());
  return 1;
}

// The icon's colour and mask bits at 32 x 32, top-down BGRA.
std::vector<unsigned char> icon_pixels(HICON icon) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return {};
  std::vector<unsigned char> pixels;
  HDC dc = GetDC(nullptr);
  for (HBITMAP bitmap : {info.hbmColor, info.hbmMask}) {
    if (!bitmap) continue;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 32;
    bi.bmiHeader.biHeight = -32;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<unsigned char> part(32 * 32 * 4);
    GetDIBits(dc, bitmap, 0, 32, part.data(), &bi, DIB_RGB_COLORS);
    pixels.insert(pixels.end(), part.begin(), part.end());
    DeleteObject(bitmap);
  }
  ReleaseDC(nullptr, dc);
  return pixels;
}

// Another process's class icon cannot be read from here (Wine answers 0), and the wizard sets
// its frame's icon as its class icon from its own file's first icon: that one is compared.
int compare_icon(const std::wstring& title, const std::wstring& ico) {
  const auto windows = top_windows(title);
  if (windows.empty()) return 2;
  DWORD pid = 0;
  GetWindowThreadProcessId(windows.front(), &pid);
  wchar_t image[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process || !QueryFullProcessImageNameW(process, 0, image, &size)) return 2;
  CloseHandle(process);
  HICON shown = nullptr;
  ExtractIconExW(image, 0, &shown, nullptr, 1);
  HICON expected =
      static_cast<HICON>(LoadImageW(nullptr, ico.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
  const auto a = icon_pixels(shown);
  const auto b = icon_pixels(expected);
  if (shown) DestroyIcon(shown);
  if (expected) DestroyIcon(expected);
  if (a.empty() || b.empty()) {
    std::fwprintf(stderr, L"window_probe: no icon (%ls %d, file %d)\n", image, !a.empty(),
                  !b.empty());
    return 1;
  }
  return a == b ? 0 : 1;
}

struct Token {
  std::wstring sid = L"?";
  int elevated = -1;
};

Token token_of(HANDLE process) {
  Token result;
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return result;
  unsigned char buffer[512];
  DWORD size = 0;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
    wchar_t* text = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
      result.sid = text;
      LocalFree(text);
    }
  }
  TOKEN_ELEVATION elevation{};
  if (GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size))
    result.elevated = elevation.TokenIsElevated ? 1 : 0;
  CloseHandle(token);
  return result;
}

int list_processes(const std::wstring& name) {
  const Token self = token_of(GetCurrentProcess());
  std::wprintf(L"self\t%lu\t-\t%d\t%ls\t-\n", GetCurrentProcessId(), self.elevated,
               self.sid.c_str());
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 2;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, name.c_str()) != 0) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    Token token;
    wchar_t path[MAX_PATH] = L"?";
    if (process) {
      token = token_of(process);
      DWORD size = MAX_PATH;
      QueryFullProcessImageNameW(process, 0, path, &size);
      CloseHandle(process);
    }
    std::wprintf(L"%lu\t%lu\t%d\t%ls\t%ls\n", entry.th32ProcessID, entry.th32ParentProcessID,
                 token.elevated, token.sid.c_str(), path);
  }
  CloseHandle(snapshot);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"texts" && argc == 3) return print_texts(argv[2]);
  if (command == L"click" && argc == 4) return click(argv[2], argv[3]);
  if (command == L"icon" && argc == 4) return compare_icon(argv[2], argv[3]);
  if (command == L"wait" && argc == 5) return wait_for(argv[2], argv[3], _wtoi(argv[4]));
  if (command == L"procs" && argc == 3) return list_processes(argv[2]);
  std::fwprintf(stderr, L"usage: window_probe texts|click|icon|wait|procs ...\n");
  return 2;
}
