#!/usr/bin/env bash
# The real duvrel.exe under Wine with the Chromium-backed runtime when the engine's processes end
# under it, on a page of the study service served from recovery_site/:
#   renderers  every renderer process of the runtime's Chromium killed with kill -9 from outside
#   browser    Chromium's browser process killed with kill -9
#   frame      the renderer of the page's cross-site frame crashed (DUVREL_CHROMIUM_CRASH_ON)
#   every-load a page whose renderer crashes on every load (the runtime's DUVREL_CHROMIUM_CRASH_ON)
# After the first two the page must be painted again with its page scripts before its own, the
# bridge refusing and the local origin answering (the browser: in the same window, same place and
# size); a frame's renderer changes nothing for the page; the last must reach the bound, show
# the fatal dialog and end with the fatal status.
#   recovery_test.sh EXE RUNTIME_DLL COMPANION SITE SERVICE_HOST OFFLINE_PAGE [measure RUNS]
# With "measure RUNS" it checks nothing and prints, for RUNS kills of each kind, the time from the
# kill to the page's first frame painted again (what scripts/ figures come from; no test uses it).
set -uo pipefail
. "$(dirname "$0")/recovery_common.sh" "$@"

# --- every renderer killed ------------------------------------------------------------------------
kill_renderers() {  # prints the time of the kill (ms)
  local browser pids
  browser="$(browser_pid)"
  pids="$(renderers_of "$browser" | tr '\n' ' ')"
  [ -n "$pids" ] || { echo "no renderers under $browser" >&2; return 1; }
  now_ms
  kill -9 $pids
}

renderers_case() {
  start_program renderers
  if ! wait_for 120 loads_at_least 1; then
    check "[renderers] the page loaded" false
    stop_program
    return
  fi
  local killed
  killed="$(kill_renderers)" || { check "[renderers] renderers found" false; stop_program; return; }
  check "[renderers] the page came back (loads: $(wait_for 60 loads_at_least 2; loads))" loads_at_least 2
  check "[renderers] the program reloaded the page" grep -q '"call":"ICoreWebView2.Reload"' "$work/record.jsonl"
  check "[renderers] the runtime reported the renderer's end: terminated, by signal 9" \
    grep -q '"event":"process_failed","exit_code":9,.*"kind":1,.*"reason":2' "$work/record.jsonl"
  check "[renderers] the same browser went on" test "$(records '"event":"browser_started"')" = 1
  wait_for 10 records_at_least '"event":"repainted"' 1
  check_page_back renderers
  stop_program
  local status=$?
  check "[renderers] the program ended normally when closed ($status)" test "$status" = 0
  # The runtime's download folder for the run is gone with it.
  local folder
  folder="$(grep '"event":"download_folder_removed"' "$work/record.jsonl" | sed 's/.*"path":"C:\\\\\([^"]*\)".*/\1/; s#\\\\#/#g')"
  check "[renderers] the runtime removed its download folder ($folder)" \
    bash -c "[ -n '$folder' ] && [ ! -e '$session/prefix/drive_c/$folder' ]"
}

# --- the browser killed -----------------------------------------------------------------------------
browser_case() {
  start_program browser
  if ! wait_for 120 loads_at_least 1; then
    check "[browser] the page loaded" false
    stop_program
    return
  fi
  local window before_window before_view old
  window="$(main_window)"
  before_window="$(geometry "$window")"
  before_view="$(screen_view)"
  old="$(browser_pid)"
  kill -9 "$old"
  check "[browser] the page came back (loads: $(wait_for 90 loads_at_least 2; loads))" loads_at_least 2
  check "[browser] a new companion started a new browser" \
    bash -c "[ '$(records '"event":"browser_started"')' = 2 ] && [ '$(browser_pid)' != '$old' ]"
  check "[browser] the old browser's processes are gone" bash -c "! kill -0 '$old' 2>/dev/null && [ -z \"\$(ps -o pid= -g '$old')\" ]"
  check "[browser] the runtime reported the browser's end: terminated, by signal 9" \
    grep -q '"event":"process_failed","exit_code":9,.*"kind":0,.*"reason":2' "$work/record.jsonl"
  check "[browser] the same window shows it ($window)" test "$(main_window)" = "$window"
  check "[browser] at the same place and size ($before_window)" test "$(geometry "$window")" = "$before_window"
  wait_for 10 records_at_least '"event":"first_paint"' 2
  check "[browser] the page's view sits where it was ($before_view)" test "$(screen_view)" = "$before_view"
  check_page_back browser
  stop_program
  local status=$?
  check "[browser] the program ended normally when closed ($status)" test "$status" = 0
}

# --- the frame's renderer crashed -------------------------------------------------------------------
frame_case() {
  start_program frame "DUVREL_CHROMIUM_CRASH_ON=recovery-frame: loaded"
  wait_for 120 records_at_least '"event":"process_failed"' 1
  # (Chromium gives error code 0 for a frame's renderer ended by Page.crash, 5 for a page's.)
  check "[frame] the runtime reported the frame's renderer: crashed, with the frame" \
    grep -q '"event":"process_failed","exit_code":[0-9]*,"frames":\[{"id":0,"name":"","source":"https://frame.example/frame.html"}\],.*"kind":3,.*"reason":3' "$work/record.jsonl"
  local before
  before="$(ticks)"
  sleep 1
  check "[frame] the page runs on ($before ticks, then $(ticks))" test "$(ticks)" -gt "$before"
  check "[frame] the page was not reloaded" test "$(records '"call":"ICoreWebView2.Reload"')" = 0
  check "[frame] the page was loaded once" test "$(loads)" = 1
  check "[frame] the page stays painted ($(page_pixel))" test "$(page_pixel)" = "#E0F2E9"
  stop_program
  local status=$?
  check "[frame] the program ended normally when closed ($status)" test "$status" = 0
}

# --- a page that crashes on every load --------------------------------------------------------------
every_load_case() {
  start_program every-load "DUVREL_CHROMIUM_CRASH_ON=recovery: loaded"
  wait_for 120 dialog_shown
  check "[every-load] the fatal dialog appears" dialog_shown
  if ! dialog_shown; then
    stop_program
    return
  fi
  local at_dialog
  at_dialog="$(loads)"
  sleep 2  # a reload would have had time to load again
  check "[every-load] no reload after the bound ($at_dialog loads)" test "$(loads)" = "$at_dialog"
  check "[every-load] the first load and three reloads ($at_dialog)" test "$at_dialog" = 4
  check "[every-load] three reloads asked for" test "$(records '"call":"ICoreWebView2.Reload"')" = 3
  xdotool key Return
  wait "$program"
  local status=$?
  check "[every-load] the program ended with the fatal status ($status)" test "$status" = 9
  check "[every-load] no dialog is left" test "$(error_dialogs)" = 0
  check "[every-load] one report on standard error" test "$(grep -c 'fatal' "$work/out.txt")" = 1
}

measure() {
  local kind=$1 i killed painted loaded painted_ms=() loaded_ms=()
  for i in $(seq "$runs"); do
    start_program "measure-$kind-$i"
    wait_for 120 loads_at_least 1 || { echo "run $i: the page never loaded"; stop_program; continue; }
    sleep 1
    if [ "$kind" = renderers ]; then
      killed="$(kill_renderers)"
      wait_for 60 records_at_least '"event":"repainted"' 1
    else
      killed="$(now_ms)"
      kill -9 "$(browser_pid)"
      wait_for 90 records_at_least '"event":"first_paint"' 2
    fi
    painted="$(now_ms)"
    wait_for 60 loads_at_least 2
    loaded="$(now_ms)"
    painted_ms+=($((painted - killed)))
    loaded_ms+=($((loaded - killed)))
    stop_program
  done
  median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
  echo "$kind: kill to the page's first frame painted again (ms): ${painted_ms[*]}; median $(median "${painted_ms[@]}")"
  echo "$kind: kill to the page's own 'loaded' line (ms): ${loaded_ms[*]}; median $(median "${loaded_ms[@]}")"
}

if [ "$mode" = measure ]; then
  measure renderers
  measure browser
  exit 0
fi
renderers_case
browser_case
frame_case
every_load_case
finish
