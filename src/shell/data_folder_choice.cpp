#include "shell/data_folder_choice.h"

#include <variant>

namespace duvrel::shell {
namespace {

// Windows paths reach the core as UTF-16; the texts people read are UTF-8. Paths here are
// never ill-formed UTF-16 (they come from Windows), so a lone surrogate is only passed through
// as U+FFFD.
std::string utf8_of(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = static_cast<std::uint16_t>(text[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() &&
        static_cast<std::uint16_t>(text[i + 1]) >= 0xDC00 &&
        static_cast<std::uint16_t>(text[i + 1]) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint16_t>(text[++i]) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace

std::vector<std::wstring> folders_to_make(const std::wstring& path) {
  std::size_t root = 0;  // the length of the drive or share root, which is never made
  if (path.size() >= 2 && path[1] == L':') {
    root = path.size() >= 3 && path[2] == L'\\' ? 3 : 2;
  } else if (path.rfind(L"\\\\", 0) == 0) {
    // \\server\share\ : past the second separator after the leading two.
    const std::size_t server_end = path.find(L'\\', 2);
    const std::size_t share_end =
        server_end == std::wstring::npos ? std::wstring::npos : path.find(L'\\', server_end + 1);
    root = share_end == std::wstring::npos ? path.size() : share_end + 1;
  }
  std::vector<std::wstring> folders;
  for (std::size_t at = root; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == L'\\') {
      if (at > root && path[at - 1] != L'\\') folders.push_back(path.substr(0, at));
    }
  }
  return folders;
}

std::variant<DataFolderChoice, DataFolderFailure> choose_data_folder(const DataFolderInputs& inputs,
                                                                     const FolderProbe& probe) {
  if (inputs.set_by_environment) {
    return DataFolderChoice{DataFolderChoice::Source::environment, *inputs.set_by_environment, {}};
  }
  FolderProblem usual_problem;  // an empty folder: the usual one could not even be named
  if (inputs.usual) {
    std::optional<FolderProblem> problem = probe(*inputs.usual);
    if (!problem) return DataFolderChoice{DataFolderChoice::Source::usual, *inputs.usual, {}};
    usual_problem = std::move(*problem);
  }
  std::optional<FolderProblem> fallback_problem;
  if (inputs.fallback) {
    fallback_problem = probe(*inputs.fallback);
    if (!fallback_problem) {
      return DataFolderChoice{DataFolderChoice::Source::fallback, *inputs.fallback, usual_problem};
    }
  }
  // The usual folder is what the student's computer should have given: its problem is the
  // report. Without one, the fallback's is.
  if (inputs.usual) return DataFolderFailure{usual_problem};
  return DataFolderFailure{fallback_problem.value_or(FolderProblem{{}, kPathNotFound})};
}

StartupFailure startup_failure_of(const DataFolderFailure& failure) {
  StartupFailure out;
  out.step = StartupFailure::Step::data_folder;
  out.hresult = failure.problem.hresult;
  out.path = utf8_of(failure.problem.folder);
  return out;
}

std::string fallback_notice(const DataFolderChoice& choice) {
  std::string text = "Duvrel can't keep your sign-in on this computer: ";
  if (choice.usual_problem && !choice.usual_problem->folder.empty()) {
    text += "its data folder " + utf8_of(choice.usual_problem->folder) + " could not be used (" +
            failure_reason(choice.usual_problem->hresult) + ").";
  } else {
    text += "Windows did not say where its application data goes.";
  }
  text += " This time your data is kept in " + utf8_of(choice.folder) +
          ", which Windows may clear. Tell your school's IT support if this happens every time.";
  return text;
}

}  // namespace duvrel::shell
