#include "shell/win32/command_line.h"

#include <windows.h>

#include <shellapi.h>

#include "shell/win32/text.h"
#include "shell/win32/unique_handle.h"

namespace duvrel::shell {

std::vector<std::string> capture_arguments() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  unique_hlocal owner(reinterpret_cast<HLOCAL>(argv));
  std::vector<std::string> arguments;
  if (argv == nullptr) return arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(narrow(argv[i]));
  return arguments;
}

}  // namespace duvrel::shell
