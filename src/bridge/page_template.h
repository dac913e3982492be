// Filling the page-script templates: placeholders in the text are replaced by values the program
// chooses, so the scripts and the C++ side share every name and setting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace duvrel::bridge {

struct TemplateValue {
  std::string name;
  nlohmann::json value;
};

// Replaces, one value after the other in the given order, every "__TEMPLATE_<name>__" with the
// value's JSON text and every "__RAW_<name>__" with the value verbatim (a string's own text,
// any other value's JSON text). Text that one value inserts may hold placeholders of the values
// after it, which fills them too; it is never scanned again for the values before it or for
// its own.
std::string fill_template(std::string_view text, const std::vector<TemplateValue>& values);

// A script in a function scope of its own: "(function () { " + script + " })();".
std::string wrap_script(std::string_view script);

}  // namespace duvrel::bridge
