// What duvrel-devhost does when one of Chromium's processes ends under the page, by the
// program's own recovery policy (shell/recovery_policy.h): the page's renderer gone, the page is
// reloaded; the browser gone, it is started again and the page loaded. Past the policy's bounds
// the host gives up with one line on standard error and a non-zero status.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "devhost/browser_process.h"
#include "devtools/json.h"
#include "shell/recovery_policy.h"

namespace duvrel::devhost {

// The failure Target.targetCrashed reports when it names the page (`page_target`); nothing for
// other targets (frames, workers, windows the host refused).
std::optional<shell::ProcessFailure> page_renderer_failure(const devtools::Json& params,
                                                           std::string_view page_target);

// The browser's end, from how its process ended (unknown: it had not been seen to end).
shell::ProcessFailure browser_failure(std::optional<BrowserProcess::ExitStatus> exit);

// The line the host ends with when the policy gives up.
std::string give_up_line(const shell::ProcessFailure& last);

}  // namespace duvrel::devhost
