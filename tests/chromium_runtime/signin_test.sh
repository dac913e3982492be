#!/usr/bin/env bash
# The real duvrel.exe under Wine with the Chromium-backed runtime keeps a student signed in, as
# WebView2 keeps cookies and storage in the data folder: a page of the service (signin_site/) signs
# in with a lasting cookie and local storage;
#   restart  the program closed and started again on the same data folder: still signed in
#   browser  Chromium's browser process killed (kill -9, as recovery_test.sh does) once the sign-in
#            is on disk: after the runtime's new browser, still signed in
#   signin_test.sh EXE RUNTIME_DLL COMPANION SITE SERVICE_HOST
set -uo pipefail
exe="$1" runtime="$2" companion="$3" site="$4" service_host="$5"
scripts="$(cd "$(dirname "$0")/../../scripts" && pwd)"
session="${DUVREL_WINE_SESSION:?DUVREL_WINE_SESSION names the Wine session folder}"
if [ "$companion" = unset ]; then
  echo "SKIP: no relay companion (configure with -DDUVREL_RELAY_COMPANION=...)"
  exit 77
fi
export DISPLAY="$(cat "$session/display")"
root="$(mktemp -d)"
app_defaults='HKCU\Software\Wine\AppDefaults\duvrel.exe'
"$scripts/wine-run.sh" reg add "$app_defaults" /v Version /t REG_SZ /d win10 /f >/dev/null 2>&1
trap '"$scripts/wine-run.sh" reg delete "$app_defaults" /f >/dev/null 2>&1; rm -rf "$root"' EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
wait_for() {  # wait_for SECONDS COMMAND...
  local i
  for i in $(seq $(($1 * 10))); do "${@:2}" && return 0; sleep 0.1; done
  return 1
}
states() { grep -o 'signin: state .*' "$work/console.txt" 2>/dev/null; }
loaded() { [ "$(states | wc -l)" -ge "$1" ]; }
main_window() { xdotool search --name '^Duvrel$' 2>/dev/null | head -n1; }
browser_pid() {
  grep '"event":"browser_started"' "$work/record.jsonl" | tail -n1 | sed 's/.*"pid":\([0-9]*\).*/\1/'
}

data="$root/data"
start_program() {  # start_program CASE: each case a work folder of its own, one data folder
  work="$root/$1"
  mkdir -p "$work"
  cp "$exe" "$runtime" "$work/"
  (
    export DUVREL_CHROMIUM_COMPANION="$companion"
    export DUVREL_CHROMIUM_SERVE="https://$service_host=$site"
    export DUVREL_CHROMIUM_CONSOLE="$work/console.txt"
    export DUVREL_STANDIN_RECORD="$work/record.jsonl"
    export WEBVIEW2_USER_DATA_FOLDER="Z:${data//\//\\}"
    exec timeout 240 "$scripts/wine-run.sh" "$work/duvrel.exe" >"$work/out.txt" 2>&1
  ) &
  program=$!
}
stop_program() {
  local window
  window="$(main_window)"
  [ -n "$window" ] && xdotool windowfocus --sync "$window" key alt+F4 2>/dev/null
  for _ in $(seq 150); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
  kill "$program" 2>/dev/null
  wait "$program"
}

# --- closed and started again -------------------------------------------------------------------
start_program first
wait_for 120 loaded 1
check "[restart] the first run signs in ($(states | head -n1))" test "$(states | head -n1)" = "signin: state cookie=no storage=no"
stop_program
start_program again
wait_for 120 loaded 1
check "[restart] the next run is still signed in ($(states | head -n1))" test "$(states | head -n1)" = "signin: state cookie=yes storage=yes"
check "[restart] the profile is in the data folder" test -d "$data/EBWebView/Default"
stop_program

# --- the browser killed -------------------------------------------------------------------------
data="$root/data-killed"
start_program killed
wait_for 120 loaded 1
check "[browser] a fresh folder starts signed out ($(states | head -n1))" test "$(states | head -n1)" = "signin: state cookie=no storage=no"
# The browser writes cookies within 30 s (their values encrypted) and storage within seconds:
# what a kill can keep.
on_disk() {
  grep -qa 'session' "$data/EBWebView/Default/Cookies" 2>/dev/null &&
    grep -rqa 'student-42' "$data/EBWebView/Default/Local Storage" 2>/dev/null
}
check "[browser] the sign-in reached the profile on disk" wait_for 60 on_disk
old="$(browser_pid)"
kill -9 "$old"
wait_for 90 loaded 2
check "[browser] after the new browser the page is still signed in ($(states | sed -n 2p))" \
  test "$(states | sed -n 2p)" = "signin: state cookie=yes storage=yes"
check "[browser] it was a new browser" bash -c "[ '$(browser_pid)' != '$old' ]"
stop_program

echo "failures: $failures"
[ "$failures" -eq 0 ]
