// One line of text for what a page wrote to its console, as the development host prints it, the
// Chromium-backed runtime logs it and the browser tests collect it.
#pragma once

#include <string>

#include "devtools/json.h"

namespace duvrel::devtools {

// From the params of Runtime.consoleAPICalled: "console.<method>: <arguments separated by spaces>".
std::string format_console_call(const Json& params);

// From the params of Runtime.exceptionThrown: "uncaught: <description>".
std::string format_uncaught_exception(const Json& params);

// From the params of Page.javascriptDialogOpening, for a dialog the host answered itself:
// "dialog: <type> "<message>" <accepted|declined> (no display to show it on)".
std::string format_dialog_answer(const Json& params, bool accepted);

}  // namespace duvrel::devtools
