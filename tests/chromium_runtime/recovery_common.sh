# Sourced by the recovery tests (recovery_test.sh, recovery_races_test.sh): the real duvrel.exe
# under Wine with the Chromium-backed runtime, on a page of the study service served from
# recovery_site/, and what they look at (the runtime's record, the page's console, the screen).
#   . recovery_common.sh EXE RUNTIME_DLL COMPANION SITE SERVICE_HOST OFFLINE_PAGE [MODE RUNS]
set -uo pipefail
exe="$1" runtime="$2" companion="$3" site="$4" service_host="$5" offline_page="$6"
mode="${7:-test}" runs="${8:-5}"
scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)"
session="${DUVREL_WINE_SESSION:?DUVREL_WINE_SESSION names the Wine session folder}"

if [ "$companion" = unset ]; then
  echo "SKIP: no relay companion (configure with -DDUVREL_RELAY_COMPANION=<host build>/tools/relay/duvrel-relay, as scripts/test.sh does)"
  exit 77
fi
[ -x "$companion" ] || { echo "FAIL: no companion at $companion (build the host preset's duvrel-relay first)"; exit 1; }
display="$(cat "$session/display")"
export DISPLAY="$display"
root="$(mktemp -d)"
# The Windows side of Wine runs duvrel.exe as win10, like the end-to-end test.
app_defaults='HKCU\Software\Wine\AppDefaults\duvrel.exe'
"$scripts/wine-run.sh" reg add "$app_defaults" /v Version /t REG_SZ /d win10 /f >/dev/null 2>&1
trap '"$scripts/wine-run.sh" reg delete "$app_defaults" /f >/dev/null 2>&1; rm -rf "$root"' EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
ticks() { cat "$work/console.txt" 2>/dev/null | grep -c '^console.log: recovery: tick '; }
loads() { cat "$work/console.txt" 2>/dev/null | grep -c '^console.log: recovery: loaded$'; }
records() { cat "$work/record.jsonl" 2>/dev/null | grep -c "$1"; }
# wait_for SECONDS COMMAND...: polls every 20 ms; false if the program ended or time ran out.
wait_for() {
  local limit=$(($(now_ms) + $1 * 1000))
  shift
  while [ "$(now_ms)" -lt "$limit" ]; do
    "$@" && return 0
    kill -0 "$program" 2>/dev/null || { "$@"; return; }
    sleep 0.02
  done
  return 1
}
loads_at_least() { [ "$(loads)" -ge "$1" ]; }
records_at_least() { [ "$(records "$1")" -ge "$2" ]; }
error_dialogs() { xdotool search --name '^Error$' 2>/dev/null | grep -c .; }
dialog_shown() { [ "$(error_dialogs)" -gt 0 ]; }

# The Linux pid of the runtime's current browser (the companion reports it).
browser_pid() {
  grep '"event":"browser_started"' "$work/record.jsonl" | tail -n1 | sed 's/.*"pid":\([0-9]*\).*/\1/'
}
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    echo "$child"
    descendants "$child"
  done
}
# Chromium rewrites a child's command line as one string: its bytes hold the process type.
renderers_of() {
  local pid
  for pid in $(descendants "$1"); do
    grep -qa -- '--type=renderer' "/proc/$pid/cmdline" 2>/dev/null && echo "$pid"
  done
}
# The page's child window on the screen, as the runtime last placed it: "left top width height".
screen_view() {
  grep '"event":"screen_view"' "$work/record.jsonl" | tail -n1 |
    python3 -c 'import json,sys; r=json.loads(sys.stdin.read()); print(r["left"], r["top"], r["width"], r["height"])'
}
page_pixel() {
  local left top _w _h
  read -r left top _w _h < <(screen_view)
  import -window root "$work/screen.png"
  /usr/bin/convert "$work/screen.png" -crop "1x1+$((left + 20))+$((top + 60))" -depth 8 txt:- |
    grep -o '#[0-9A-F]\{6\}' | head -n1
}
main_window() { xdotool search --name '^Duvrel$' 2>/dev/null | head -n1; }
geometry() { xdotool getwindowgeometry "$1" 2>/dev/null | tail -n2 | tr -s ' ' | tr '\n' ' '; }

start_program() {  # start_program CASE [VAR=VALUE...]
  work="$root/$1"
  shift
  mkdir -p "$work"
  cp "$exe" "$runtime" "$work/"
  (
    export DUVREL_CHROMIUM_COMPANION="$companion"
    # Each case's profile in its own folder (WebView2's override of the program's data folder).
    export WEBVIEW2_USER_DATA_FOLDER="Z:${work//\//\\}\\data"
    export DUVREL_CHROMIUM_SERVE="https://$service_host=$site|https://frame.example=$site"
    export DUVREL_CHROMIUM_CONSOLE="$work/console.txt"
    export DUVREL_STANDIN_RECORD="$work/record.jsonl"
    for setting in "$@"; do export "$setting"; done
    exec timeout 240 "$scripts/wine-run.sh" "$work/duvrel.exe" >"$work/out.txt" 2>&1
  ) &
  program=$!
}
stop_program() {
  local window
  window="$(main_window)"
  if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window" key alt+F4 2>/dev/null
    for _ in $(seq 150); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
  fi
  kill "$program" 2>/dev/null
  wait "$program"
}

# What every load of the page after a kill must show: the lines of the last load.
check_page_back() {
  local last
  last="$(awk '/^console.log: recovery: scripts-first/{block=""} {block=block $0 "\n"} END{printf "%s", block}' "$work/console.txt")"
  check "[$1] the page is painted again ($(page_pixel))" test "$(page_pixel)" = "#E0F2E9"
  local loaded_before
  loaded_before=$(grep -c '^console.log: recovery: scripts-first yes$' "$work/console.txt")
  check "[$1] its page scripts ran before its own, on every load ($loaded_before)" \
    bash -c "[ $loaded_before -ge 2 ] && [ $loaded_before = \$(grep -c '^console.log: recovery: scripts-first' '$work/console.txt') ]"
  check "[$1] a bridge call is refused by the permission set" \
    grep -qE "^console.log: recovery: invoke (Error: )?Command plugin:window\|maximize not allowed by ACL$" <<<"$last"
  check "[$1] the local origin answers" \
    grep -qxF "console.log: recovery: local 200 text/html $(stat -c %s "$offline_page")" <<<"$last"
}

# Ends the test: on failures, what each case's run left (console, program output, failures).
finish() {
  if [ "$failures" -ne 0 ]; then
    for case_dir in "$root"/*; do
      echo "--- $(basename "$case_dir"): console"; tail -n 20 "$case_dir/console.txt" 2>/dev/null
      echo "--- program output"; tail -n 20 "$case_dir/out.txt" 2>/dev/null
      echo "--- failures recorded"; grep '"event":"\(process_failed\|browser_gone\|browser_started\|crash_requested\)"' "$case_dir/record.jsonl" | cut -c1-300
    done
    exit 1
  fi
}
