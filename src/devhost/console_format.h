// One line of text for what a page wrote to its console, as the development host prints it and
// the browser tests collect it.
#pragma once

#include <string>

#include "devhost/json.h"

namespace duvrel::devhost {

// From the params of Runtime.consoleAPICalled: "console.<method>: <arguments separated by spaces>".
std::string format_console_call(const Json& params);

// From the params of Runtime.exceptionThrown: "uncaught: <description>".
std::string format_uncaught_exception(const Json& params);

}  // namespace duvrel::devhost
