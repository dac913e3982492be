// Replays a scenario file into the host after its first navigation: page events raised on the
// host's thread one step at a time, each step's outcome recorded as {"replay": <type>, "step": i,
// ...}. The scenario (JSON):
//   {"steps": [ {"type": ..., ...}, ... ], "close_window_at_end": true}
// Step types and their fields (defaults in brackets):
//   web_resource_request  uri, method ["GET"], headers {name: value} or [[name, value], ...] [],
//                         body (text) [none], context ("document", "fetch", ... or a number)
//                         ["document"], source_kind ("document", "shared_worker",
//                         "service_worker") ["document"], deferral_timeout_ms [5000]
//                         -> intercepted, handlers, deferral ("none"|"completed"|"pending"),
//                            response (status, reason, headers, body, body_base64) or null
//   web_message           source, and "string" (a text message) or "json" (raw JSON text)
//                         -> handlers, execute_script (scripts the host ran meanwhile)
//   flood                 count [1000] requests to uri, method ["POST"], headers, body, raised
//                         back to back with nothing recorded per request
//                         -> deferrals_taken, completed, held, completed_with_response,
//                            completed_statuses, working_set_before, working_set_after
//   frame_created         id, parent (a frame id; none: the web view) [none], name [""]
//                         -> handlers, message_handlers, frame_created_handlers, destroyed_handlers
//   frame_message         frame (id), source, "string" or "json"
//                         -> handlers, execute_script (in the frame), top_execute_script
//   frame_destroyed       frame (id) -> handlers, *_handlers_left
//   navigation            uri, user_initiated [true], fails (a COREWEBVIEW2_WEB_ERROR_STATUS
//                         number: the navigation ends unsuccessful with it) [none] -> cancelled
//   new_window            uri, user_initiated [true], deferral_timeout_ms
//                                                                 -> handled, new_window_set
//   download              uri, result_file_path, deferral_timeout_ms
//                                             -> cancel, handled, result_file_path
//   permission            uri, kind (number) , user_initiated [true], deferral_timeout_ms -> state
//   document_title        title                                  -> (nothing)
//   close_request         (a page called window.close())        -> handlers
//   process_failed        kind, reason, exit_code, description, module, frames, repeat,
//                         interval_ms, delay_ms (see replay_failures.h) -> raised, handlers, window
//   page_hang             hung: scripts wait for answers until it is false -> released
//   script_answer         contains, json: from now on ExecuteScript calls whose script holds
//                         `contains` are answered with `json` (the latest such step first;
//                         otherwise "null")                      -> (nothing)
//   browser_process_exited  kind ["failed"]: only the environment's BrowserProcessExited
//                                                                 -> handlers
//   creation_fails        during ("environment"|"controller"), hresult, browser_exited [false]:
//                         the next such creation fails (replay_failures.h) -> armed
//   hold_navigations      count [1]: the next navigations the host asks for never start -> held
//                         The creation_fails and hold_navigations steps the scenario begins with
//                         are armed before the first start, so they apply to the first web view;
//                         later ones to the next recreation.
//   wait                  ms
//   close_window          WM_CLOSE to the top-level window now
// Every "{{invoke_key}}" in a step's texts stands for the invoke key that the host's page scripts
// carry (the text after `const invokeKey = "` in a document-created script), so a scenario can
// make calls a page would make.
// Steps go to the latest web view the host navigated, so a scenario goes on after the host has
// replaced its web view.
// After the last step the top-level window gets WM_CLOSE unless close_window_at_end is false.
// A deferral completed after its step gave up is recorded as {"replay": "late_completion", ...}.
#pragma once

#include "webview2_runtime/objects/webview.h"

namespace duvrel::standin {

class Replay {
 public:
  // Reads the scenario named by DUVREL_STANDIN_SCENARIO (if any) and starts it.
  static void start(ComPtr<Webview> webview);
  // The result an ExecuteScript of `script` gets, as JSON (script_answer steps).
  static std::wstring script_answer(const std::wstring& script);
  // Before the first start: arms the set-up steps the scenario begins with.
  static void arm_start();
};

}  // namespace duvrel::standin
