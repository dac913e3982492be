#include "devhost/page_shim.h"

#include "devhost/json.h"

namespace duvrel::devhost {

std::string message_entry_script() {
  const std::string name = to_wire(Json(kMessageBindingName));
  return "(function () {\n"
         "  'use strict';\n"
         "  const binding = globalThis[" + name + "];\n"
         "  if (typeof binding !== 'function') return;\n"
         "  delete globalThis[" + name + "];\n"
         // Like the engine it stands in for, the application receives text only.
         "  const postMessage = function postMessage(message) {\n"
         "    if (typeof message === 'string') binding(message);\n"
         "  };\n"
         "  let chrome = globalThis.chrome;\n"
         "  if (chrome === null || (typeof chrome !== 'object' && typeof chrome !== 'function')) {\n"
         "    chrome = {};\n"
         "    Object.defineProperty(globalThis, 'chrome',\n"
         "                          {value: chrome, writable: true, configurable: true});\n"
         "  }\n"
         "  Object.defineProperty(chrome, 'webview',\n"
         "                        {value: Object.freeze({postMessage}), enumerable: true});\n"
         "})();\n";
}

}  // namespace duvrel::devhost
