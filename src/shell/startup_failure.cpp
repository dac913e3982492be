#include "shell/startup_failure.h"

#include <cstdio>

namespace duvrel::shell {

std::string failure_reason(std::uint32_t hresult) {
  switch (hresult) {
    case kAccessDenied:
      return "access is denied";
    case kFileNotFound:
    case kPathNotFound:
      return "the folder does not exist";
    case kDiskFull:
      return "the disk is full";
    case kFileInTheWay:
      return "a file of that name is in the way";
    case kInvalidState:
      return "another program is using the web view data folder with other options";
    case kAborted:
      return "its start was cut short";
    default: {
      char code[24];
      std::snprintf(code, sizeof code, "error 0x%08X", static_cast<unsigned>(hresult));
      return code;
    }
  }
}

std::string failure_in_words(const StartupFailure& failure) {
  std::string sentence;
  switch (failure.step) {
    case StartupFailure::Step::data_folder:
      sentence = "Duvrel could not create its web view data folder";
      break;
    case StartupFailure::Step::runtime:
      sentence = "Duvrel could not start the WebView2 Runtime";
      if (!failure.path.empty()) sentence += " in";
      break;
    case StartupFailure::Step::web_view:
      sentence = "Duvrel could not start its web view";
      if (!failure.path.empty()) sentence += " with the folder";
      break;
  }
  if (!failure.path.empty()) sentence += " " + failure.path;
  if (failure.named_by) sentence += ", which " + *failure.named_by + " names";
  return sentence + ": " + failure_reason(failure.hresult) + ".";
}

}  // namespace duvrel::shell
