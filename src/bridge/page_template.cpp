#include "bridge/page_template.h"

#include "bridge/json_reader.h"

namespace duvrel::bridge {
namespace {

void replace_all(std::string& text, std::string_view placeholder, std::string_view replacement) {
  std::size_t at = text.find(placeholder);
  while (at != std::string::npos) {
    text.replace(at, placeholder.size(), replacement);
    at = text.find(placeholder, at + replacement.size());
  }
}

}  // namespace

std::string fill_template(std::string_view text, const std::vector<TemplateValue>& values) {
  std::string out(text);
  for (const TemplateValue& v : values) {
    const std::string json = write_json(v.value);
    replace_all(out, "__TEMPLATE_" + v.name + "__", json);
    replace_all(out, "__RAW_" + v.name + "__",
                v.value.is_string() ? v.value.get_ref<const std::string&>() : json);
  }
  return out;
}

std::string wrap_script(std::string_view script) {
  std::string out = "(function () { ";
  out.append(script).append(" })();");
  return out;
}

}  // namespace duvrel::bridge
