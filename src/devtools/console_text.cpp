#include "devtools/console_text.h"

namespace duvrel::devtools {
namespace {

// The page's method name for the protocol's call types that differ from it.
std::string method_name(const std::string& type) {
  if (type == "warning") return "warn";
  if (type == "startGroup") return "group";
  if (type == "startGroupCollapsed") return "groupCollapsed";
  if (type == "endGroup") return "groupEnd";
  return type.empty() ? std::string("log") : type;
}

// A remote object as console text: strings as they are, other primitives as JavaScript writes
// them, objects by their description.
std::string remote_object_text(const Json& object) {
  const std::string type = string_member(object, "type");
  const std::string unserializable = string_member(object, "unserializableValue");
  if (!unserializable.empty()) return unserializable;  // NaN, Infinity, -0, 12n
  if (type == "undefined") return "undefined";
  if (const Json* value = member(object, "value")) {
    if (value->is_string()) return value->get<std::string>();
    if (type != "object" || value->is_null()) return to_wire(*value);
  }
  if (string_member(object, "subtype") == "null") return "null";
  const std::string description = string_member(object, "description");
  return description.empty() ? type : description;
}

}  // namespace

std::string format_console_call(const Json& params) {
  std::string line = "console." + method_name(string_member(params, "type")) + ":";
  for (const Json& arg : array_member(params, "args")) {
    line += ' ';
    line += remote_object_text(arg);
  }
  return line;
}

std::string format_uncaught_exception(const Json& params) {
  const Json& details = object_member(params, "exceptionDetails");
  const Json& exception = object_member(details, "exception");
  std::string text =
      exception.empty() ? string_member(details, "text") : remote_object_text(exception);
  return "uncaught: " + text;
}

std::string format_dialog_answer(const Json& params, bool accepted) {
  return "dialog: " + string_member(params, "type") + " " +
         to_wire(Json(string_member(params, "message"))) + (accepted ? " accepted" : " declined") +
         " (no display to show it on)";
}

}  // namespace duvrel::devtools
