#!/usr/bin/env bash
# The real duvrel.exe under Wine with the Chromium-backed runtime when the engine fails at the
# worst moments, on the page of recovery_site/:
#   start-N      Chromium's browser killed N s after it appears (0: as soon as it appears, before
#                the program has its web view), once per delay
#   again-N      the browser killed after the page loaded, and its replacement killed N s after it
#                appears, while the web view is being made again
#   hang         every renderer stopped (SIGSTOP) for 20 s: one question, centred on the window;
#                Wait, and no second question during that hang; then a hang whose question closes
#                by itself when the renderers go on (SIGCONT); then the main window closed by its
#                close box while a question is up
# After every kill the page must be painted again by the newest browser, or, past the recovery
# policy's bounds, the "Error" dialog must be up: never a silent exit, never a window without its
# page for longer than the first navigation's watchdog (30 s) and a start.
#   recovery_races_test.sh EXE RUNTIME_DLL COMPANION SITE SERVICE_HOST OFFLINE_PAGE [sweep RUNS|hang]
# With "sweep RUNS" it runs each kill delay RUNS times and prints each run's outcome and time
# (what the figures in the notes come from; no test uses it); with "hang", only the hang case.
set -uo pipefail
. "$(dirname "$0")/recovery_common.sh" "$@"
take_focus="$(dirname "$0")/take_focus.py"
# The watchdog's 30 s, and what a new browser and page take to start under Wine.
limit_s=45

browsers() { records '"event":"browser_started"'; }
# A browser started after the last kill has painted the page: a first frame recorded after its
# start, and the page's colour on the screen.
painted_by_newest() {
  [ "$(browsers)" -gt "$browsers_at_kill" ] &&
    awk '/"event":"browser_started"/{b=NR} /"event":"first_paint"/{p=NR} END{exit !(b>0 && p>b)}' \
      "$work/record.jsonl" 2>/dev/null && [ "$(page_pixel)" = "#E0F2E9" ]
}
# What a kill led to: painted, error (the dialog is up), ended (the program is gone), or nothing.
outcome() {
  if dialog_shown; then
    echo error
  elif ! kill -0 "$program" 2>/dev/null; then
    echo ended
  elif painted_by_newest; then
    echo painted
  fi
}

# Runs one kill case; sets $result (the outcome, "black" for none), $ms (from the last kill to
# the outcome), $controller_first (whether the first browser had delivered the controller when it
# was killed) and $closed (the exit status when the window was closed after the page came back),
# and leaves the program ended. $1: case name, $2: delay before the first kill (s), $3: delay before killing the
# replacement (s), or "-" for no second kill (the first kill then comes as the browser appears).
kill_run() {
  local name=$1 first=$2 second=$3 killed status
  start_program "$name"
  if [ "$second" = - ]; then
    wait_for 120 records_at_least '"event":"browser_started"' 1 || { result=never-started ms=0; stop_program; return; }
    sleep "$first"
  else
    wait_for 120 loads_at_least 1 || { result=never-loaded ms=0; stop_program; return; }
  fi
  browsers_at_kill="$(browsers)"
  kill -9 "$(browser_pid)"
  killed="$(now_ms)"
  if [ "$second" != - ]; then
    wait_for 60 records_at_least '"event":"browser_started"' 2
    sleep "$second"
    browsers_at_kill="$(browsers)"
    kill -9 "$(browser_pid)"
    killed="$(now_ms)"
  fi
  result=""
  while [ -z "$result" ] && [ $(($(now_ms) - killed)) -lt $((limit_s * 1000)) ]; do
    result="$(outcome)"
    [ -n "$result" ] || sleep 0.1
  done
  ms=$(($(now_ms) - killed))
  result="${result:-black}"
  # Whether the killed browser had delivered the web view's controller yet.
  controller_first="$(awk '/"event":"browser_gone"/{print "no"; exit} /"event":"controller_created"/{print "yes"; exit}' "$work/record.jsonl")"
  closed=""
  case "$result" in
    painted)
      stop_program
      closed=$?
      ;;
    error)
      xdotool key Return
      wait "$program"
      ;;
    *) stop_program ;;
  esac
}

check_kill() {  # check_kill CASE FIRST SECOND
  kill_run "$@"
  echo "$1: $result after ${ms} ms ($(browsers) browsers started; controller before the kill: $controller_first)"
  check "[$1] the page is painted again, or the Error dialog ($result)" \
    bash -c "[ '$result' = painted ] || [ '$result' = error ]"
  check "[$1] within the watchdog and a start (${ms} ms)" test "$ms" -le $((limit_s * 1000))
  check "[$1] the program did not end by itself" \
    bash -c "! grep -q 'failed to create webview' '$work/out.txt'"
  [ "$result" = painted ] && check "[$1] closed, it ended normally ($closed)" test "$closed" = 0
}

# --- hangs ------------------------------------------------------------------------------------------
title=Duvrel
# The program's windows titled like the main one other than it: its questions.
questions() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -vx "$window"; }
question_up() { [ -n "$(questions)" ]; }
no_question() { [ -z "$(questions)" ]; }
centre() {  # centre WINDOW: "x y" of its middle
  xdotool getwindowgeometry "$1" 2>/dev/null |
    awk '/Position/{split($2,p,",")} /Geometry/{split($2,g,"x")} END{print p[1]+int(g[1]/2), p[2]+int(g[2]/2)}'
}
centred_on_window() {
  local qx qy wx wy
  read -r qx qy < <(centre "$1")
  read -r wx wy < <(centre "$window")
  [ $((qx > wx ? qx - wx : wx - qx)) -le 8 ] && [ $((qy > wy ? qy - wy : wy - qy)) -le 8 ]
}
answer() {  # answer QUESTION KEY
  xdotool windowfocus --sync "$1" 2>/dev/null
  python3 "$take_focus" "$1"
  sleep 0.3
  xdotool key "$2"
}

hang_case() {
  start_program hang
  wait_for 120 loads_at_least 1 || { check "[hang] the page loaded" false; stop_program; return; }
  window="$(main_window)"
  local pids seen first
  pids="$(renderers_of "$(browser_pid)" | tr '\n' ' ')"
  kill -STOP $pids
  local stopped
  stopped="$(now_ms)"
  wait_for 15 question_up
  first="$(questions | head -n1)"
  check "[hang] a question within 15 s ($(($(now_ms) - stopped)) ms)" test -n "$first"
  if [ -z "$first" ]; then
    kill -CONT $pids
    stop_program
    return
  fi
  check "[hang] the runtime reported the renderer unresponsive (exit code 259)" \
    grep -q '"event":"process_failed","exit_code":259,.*"kind":2,.*"reason":1' "$work/record.jsonl"
  check "[hang] centred on the main window ($(centre "$first") and $(centre "$window"))" centred_on_window "$first"
  answer "$first" Return
  wait_for 5 no_question
  # The rest of the 20 s: the hang is reported again and again, and no question comes.
  seen=""
  while [ $(($(now_ms) - stopped)) -lt 20000 ]; do
    seen="$seen $(questions | tr '\n' ' ')"
    sleep 0.25
  done
  local reports
  reports="$(records '"kind":2,')"
  check "[hang] reported again while it lasted ($reports reports)" test "$reports" -ge 3
  check "[hang] Wait: no second question during that hang (seen:$seen)" test -z "$(echo "$seen" | tr -d ' ')"
  kill -CONT $pids
  local before
  before="$(ticks)"
  sleep 2
  check "[hang] the page goes on after SIGCONT ($before ticks, then $(ticks))" test "$(ticks)" -gt "$before"

  # A new hang asks again; the renderers going on close its question.
  kill -STOP $pids
  wait_for 15 question_up
  check "[hang] a new hang asks again" question_up
  check "[hang] centred on the main window again" centred_on_window "$(questions | head -n1)"
  kill -CONT $pids
  wait_for 10 no_question
  check "[hang] the question closed by itself when the page answered" no_question
  check "[hang] the page was not reloaded" test "$(records '"call":"ICoreWebView2.Reload"')" = 0

  # The main window closed by its close box while a question is up: the program ends normally.
  kill -STOP $pids
  wait_for 15 question_up
  check "[hang] a third question" question_up
  python3 "$take_focus" "$window" WM_DELETE_WINDOW
  local ended=0
  for _ in $(seq 150); do kill -0 "$program" 2>/dev/null || { ended=1; break; }; sleep 0.1; done
  kill -CONT $pids 2>/dev/null
  check "[hang] closing the main window ended the program" test "$ended" = 1
  stop_program
  local status=$?
  check "[hang] normally ($status)" test "$status" = 0
}

delays="0 0.1 0.3 0.5 0.8 1.5"
agains="0 0.2"
if [ "$mode" = sweep ]; then
  for delay in $delays; do
    for i in $(seq "$runs"); do
      kill_run "start-$delay-$i" "$delay" -
      echo "start-$delay run $i: $result $ms controller-first=$controller_first closed=$closed"
    done
  done
  for delay in $agains; do
    for i in $(seq "$runs"); do
      kill_run "again-$delay-$i" 0 "$delay"
      echo "again-$delay run $i: $result $ms closed=$closed"
    done
  done
  exit 0
fi
if [ "$mode" = hang ]; then
  hang_case
  finish
  exit 0
fi
for delay in $delays; do check_kill "start-$delay" "$delay" -; done
for delay in $agains; do check_kill "again-$delay" 0 "$delay"; done
hang_case
finish
