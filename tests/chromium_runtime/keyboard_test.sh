#!/usr/bin/env bash
# The keyboard through the real duvrel.exe under Wine with the Chromium-backed runtime, typed as a
# user types it (xdotool, to the X window that has the focus; no window manager, so the test gives
# the focus with `xdotool windowfocus`). The page (keys_site/) logs what it sees.
#   keyboard_test.sh EXE RUNTIME_DLL COMPANION SITE SERVICE_HOST IME_SENDER ACCELERATOR_HOST
# Three runs of the program, and one of a bare host (ACCELERATOR_HOST) for what the program does
# not use (a handled AcceleratorKeyPressed, MoveFocus' next and previous reasons):
#   main      the program's own settings (zoom control off, browser keys on): focus at start-up and
#             back through WM_SETFOCUS, the sign-in form, the zoom keys changing nothing, F5 and
#             Ctrl+R reloading, IME text;
#   zoom      zoom control forced on (a runtime setting for tests): the same zoom keys do zoom;
#   nokeys    browser keys forced off: F5 and Ctrl+R do not reload.
set -uo pipefail
exe="$1" runtime="$2" companion="$3" site="$4" service_host="$5" ime_sender="$6" host_exe="$7"
scripts="$(cd "$(dirname "$0")/../../scripts" && pwd)"
session="${DUVREL_WINE_SESSION:?DUVREL_WINE_SESSION names the Wine session folder}"

if [ "$companion" = unset ]; then
  echo "SKIP: no relay companion (configure with -DDUVREL_RELAY_COMPANION=<host build>/tools/relay/duvrel-relay, as scripts/test.sh does)"
  exit 77
fi
[ -x "$companion" ] || { echo "FAIL: no companion at $companion (build the host preset's duvrel-relay first)"; exit 1; }
work="$(mktemp -d)"
other_window=""
cleanup() {
  [ -n "$other_window" ] && kill "$other_window" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$ime_sender" "$work/"
display="$(cat "$session/display")"
export DISPLAY="$display"
export DUVREL_CHROMIUM_COMPANION="$companion"
# The browser's profile in the test's own folder (WebView2's override of the program's data folder).
export WEBVIEW2_USER_DATA_FOLDER="Z:${work//\//\\}\\data"
export DUVREL_CHROMIUM_SERVE="https://$service_host=$site"
export DUVREL_CHROMIUM_CLOSE_ON="keys: close now"

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
console() { cat "$work/$run/console.txt" 2>/dev/null; }
has_line() { grep -qxF -- "console.log: keys: $1" "$work/$run/console.txt"; }
# wait_for TEXT [TENTHS]: until the page has logged a line starting with TEXT.
wait_for() {
  for _ in $(seq "${2:-150}"); do
    grep -qF -- "console.log: keys: $1" "$work/$run/console.txt" 2>/dev/null && return 0
    kill -0 "$program" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
last_line() { grep -F -- "console.log: keys: $1" "$work/$run/console.txt" | tail -n1 | sed 's/^console.log: keys: //'; }

# start RUN [VAR=VALUE...]: the program, in a run folder of its own, until its page has painted.
# (PROGRAM and ARGS name another program and its arguments.)
start() {
  run="$1"
  shift
  local name
  name="$(basename "${PROGRAM:-$exe}")"
  mkdir -p "$work/$run"
  cp "${PROGRAM:-$exe}" "$runtime" "$work/$run/"
  # shellcheck disable=SC2086
  env DUVREL_CHROMIUM_CONSOLE="$work/$run/console.txt" DUVREL_STANDIN_RECORD="$work/$run/record.jsonl" "$@" \
    timeout 200 "$scripts/wine-run.sh" "$work/$run/$name" ${ARGS:-} >"$work/$run/out.txt" 2>&1 &
  program=$!
  wait_for "loaded 1" 900 || { echo "FAIL: $run: the page never loaded"; console; return 1; }
  for _ in $(seq 100); do
    grep -q '"event":"first_paint"' "$work/$run/record.jsonl" && break
    sleep 0.1
  done
  window="$(xdotool search --onlyvisible --pid "$(pgrep -f "^$work/$run/$name" | head -n1)" --name "${TITLE:-^Duvrel}" | head -n1)"
  read -r left top < <(grep '"event":"screen_view"' "$work/$run/record.jsonl" | tail -n1 |
    python3 -c 'import json,sys; r=json.loads(sys.stdin.read()); print(r["left"], r["top"])')
  [ -n "$window" ] || { echo "FAIL: $run: no X window for the program"; return 1; }
}
focus_program() { xdotool windowfocus --sync "$window"; sleep 0.3; }
# The X focus back to the program's window after another had it, as a window manager gives it:
# Wine (UseTakeFocus, its default) activates its window on the manager's WM_TAKE_FOCUS.
refocus_program() {
  xdotool windowfocus --sync "$window"
  /usr/bin/python3 "$(dirname "$0")/take_focus.py" "$window"
  sleep 0.3
}
# Ends the run with Escape (the page asks the runtime to close the window); its exit status.
finish() {
  xdotool key Escape
  wait "$program"
  local status=$?
  check "$run: the program ended normally (status $status)" test "$status" = 0
}
# The painted width of the page's box (#E0115F) on its row, from a capture of the screen.
box_width() {
  import -window root "$work/screen.png"
  /usr/bin/convert "$work/screen.png" -crop "1200x1+$left+$((top + 250))" -depth 8 txt:- | grep -c '#E0115F'
}
# zoom_step N PAINTED KEYS...: xdotool KEYS, then the page's metrics after Ctrl went up, and the
# box's painted width once it is PAINTED or 2 s have passed (a second at least: a zoom shows in the
# next frames well within that).
zoom_step() {
  local n="$1" painted="$2" width=""
  shift 2
  xdotool "$@"
  wait_for "step $n " 50
  sleep 1
  for _ in $(seq 10); do
    width="$(box_width)"
    [ "$width" = "$painted" ] && break
    sleep 0.2
  done
  echo "$(last_line "step $n ") painted=$width"
}

# --- main: the program's own settings ------------------------------------------------------------
if start main; then
  # At start-up the program gives the page the focus: once the window has the X focus, typing
  # lands in the autofocused field.
  focus_program
  xdotool type --delay 60 "ada"
  wait_for 'input insertText data="a" on=user value="ada"' 30
  check "main: typing after start-up lands in the autofocused field" \
    has_line 'input insertText data="a" on=user value="ada"'
  # Another X window takes the focus: typing goes there, not to the page; back to the program
  # (WM_SETFOCUS, MoveFocus) it lands in the field again.
  xmessage -geometry 300x100+1500+900 -name keys-other "another window" 2>/dev/null &
  other_window=$!
  other="$(xdotool search --sync --onlyvisible --name '^keys-other$' | head -n1)"
  xdotool windowfocus --sync "$other"
  sleep 0.3
  xdotool type --delay 60 "zz"
  refocus_program
  kill "$other_window" 2>/dev/null
  other_window=""
  xdotool type --delay 60 "Lovelace"
  xdotool key --delay 80 Tab
  xdotool type --delay 60 "Secret9x"
  xdotool key --delay 80 BackSpace Left exclam Return
  wait_for "submit " 50
  check "main: nothing typed while another window had the focus reached the page" \
    bash -c "! grep -q 'key=\"z\"' '$work/$run/console.txt'"
  check "main: typing lands in the field again once the window has the focus back" \
    has_line 'input insertText data="e" on=user value="adaLovelace"'
  check "main: the form is submitted with exactly the typed values" \
    has_line 'submit user="adaLovelace" password="Secret!9"'
  check "main: each character came as one input event (no doubled typing)" \
    test "$(grep -c 'input insertText' "$work/$run/console.txt")" = 20
  # The events the page saw for a few keys: key, code, keyCode, modifiers, repeat.
  for expected in \
    'keydown key="a" code=KeyA keyCode=65 mods=none repeat=false on=user' \
    'keydown key="Shift" code=ShiftLeft keyCode=16 mods=shift repeat=false on=user' \
    'keydown key="L" code=KeyL keyCode=76 mods=shift repeat=false on=user' \
    'keyup key="l" code=KeyL keyCode=76 mods=none repeat=false on=user' \
    'keyup key="Shift" code=ShiftLeft keyCode=16 mods=none repeat=false on=user' \
    'keydown key="Tab" code=Tab keyCode=9 mods=none repeat=false on=user' \
    'keyup key="Tab" code=Tab keyCode=9 mods=none repeat=false on=password' \
    'keydown key="Backspace" code=Backspace keyCode=8 mods=none repeat=false on=password' \
    'keydown key="ArrowLeft" code=ArrowLeft keyCode=37 mods=none repeat=false on=password' \
    'keydown key="!" code=Digit1 keyCode=49 mods=shift repeat=false on=password' \
    'keydown key="Enter" code=Enter keyCode=13 mods=none repeat=false on=password'; do
    check "main: the page saw: $expected" has_line "$expected"
  done
  check "main: Backspace deleted one character" \
    has_line 'input deleteContentBackward data=null on=password value="Secret9"'

  # Zoom control is off in the program: Ctrl with plus, minus and 0 and Ctrl with the wheel reach
  # the page as ordinary keys and change nothing.
  before="$(last_line "loaded 1" | sed 's/^loaded 1 //') painted=$(box_width)"
  check "main: the page starts unzoomed ($before)" test "$before" = "dpr=1 scale=1 innerWidth=1280 box=200 painted=200"
  steps=(
    "key ctrl+equal"
    "key ctrl+minus"
    "key ctrl+0"
  )
  n=0
  for keys in "${steps[@]}"; do
    n=$((n + 1))
    # shellcheck disable=SC2086
    seen="$(zoom_step "$n" 200 $keys)"
    check "main: $keys leaves the zoom alone ($seen)" test "$seen" = "step $n dpr=1 scale=1 innerWidth=1280 box=200 painted=200"
  done
  n=$((n + 1))
  seen="$(zoom_step "$n" 200 mousemove $((left + 100)) $((top + 250)) keydown ctrl click 4 keyup ctrl)"
  check "main: Ctrl+wheel leaves the zoom alone ($seen)" test "$seen" = "step $n dpr=1 scale=1 innerWidth=1280 box=200 painted=200"
  check "main: Ctrl+= reached the page as a key" has_line 'keydown key="=" code=Equal keyCode=187 mods=ctrl repeat=false on=password'
  check "main: Ctrl+wheel reached the page as a wheel" has_line 'wheel ctrl=true'
  check "main: no zoom change was raised" bash -c "! grep -q '\"event\":\"zoom_factor_changed\"' '$work/$run/record.jsonl'"

  # Browser keys are on (WebView2's default, which the program keeps): F5 and Ctrl+R reload.
  xdotool key F5
  wait_for "loaded 2" 100
  check "main: F5 reloads the page" has_line "loaded 2 dpr=1 scale=1 innerWidth=1280 box=200"
  check "main: the page did not see F5 go down (the browser took it)" bash -c "! grep -q 'keydown key=\"F5\"' '$work/$run/console.txt'"
  xdotool key ctrl+r
  wait_for "loaded 3" 100
  check "main: Ctrl+R reloads the page" has_line "loaded 3 dpr=1 scale=1 innerWidth=1280 box=200"

  # Committed IME text sent to the web view's window, in WM_IME_CHARs alone and inside a
  # composition: each reaches the page as one input event with the whole text.
  wait_for "focus user" 50
  "$scripts/wine-run.sh" "$work/$(basename "$ime_sender")" chars 47 72 FC DF 65 >/dev/null 2>&1
  wait_for 'input insertText data="Grüße"' 30
  "$scripts/wine-run.sh" "$work/$(basename "$ime_sender")" composition 20 65E5 672C 8A9E 1F600 >/dev/null 2>&1
  wait_for 'input insertText data=" 日本語😀"' 30
  check "main: WM_IME_CHAR text reaches the page as one input event" \
    has_line 'input insertText data="Grüße" on=user value="Grüße"'
  check "main: a composition's result reaches the page as one input event" \
    has_line 'input insertText data=" 日本語😀" on=user value="Grüße 日本語😀"'
  check "main: nothing else was typed by the IME's messages" \
    test "$(grep -c 'input insertText' "$work/$run/console.txt")" = 22
  check "main: the web view raised LostFocus when the other window took the focus" \
    grep -q '"event":"lost_focus"' "$work/$run/record.jsonl"
  check "main: the program moved the focus into the web view at start-up and again on WM_SETFOCUS" \
    test "$(grep -c '"call":"ICoreWebView2Controller.MoveFocus","reason":0' "$work/$run/record.jsonl")" -ge 2
  check "main: the web view raised GotFocus each time" \
    test "$(grep -c '"event":"got_focus"' "$work/$run/record.jsonl")" -ge 2
  finish
fi

# --- zoom: zoom control forced on, the control run for the zoom keys ---------------------------
if start zoom DUVREL_CHROMIUM_ZOOM_CONTROL=1; then
  focus_program
  expected=(
    "key ctrl+equal|1.1|1164|220"
    "key ctrl+minus|1|1280|200"
    "key ctrl+minus|0.9|1422|180"
    "key ctrl+0|1|1280|200"
  )
  n=0
  for entry in "${expected[@]}"; do
    IFS='|' read -r keys dpr width painted <<<"$entry"
    n=$((n + 1))
    # shellcheck disable=SC2086
    seen="$(zoom_step "$n" "$painted" $keys)"
    check "zoom: $keys zooms to $dpr ($seen)" test "$seen" = "step $n dpr=$dpr scale=1 innerWidth=$width box=200 painted=$painted"
  done
  n=$((n + 1))
  seen="$(zoom_step "$n" 220 mousemove $((left + 100)) $((top + 250)) keydown ctrl click 4 keyup ctrl)"
  check "zoom: Ctrl+wheel zooms in ($seen)" test "$seen" = "step $n dpr=1.1 scale=1 innerWidth=1164 box=200 painted=220"
  check "zoom: the zoom keys did not reach the page" bash -c "! grep -q 'keydown key=\"=\"\|keydown key=\"-\"\|wheel ctrl' '$work/$run/console.txt'"
  check "zoom: ZoomFactorChanged was raised for each change" \
    test "$(grep -c '"event":"zoom_factor_changed"' "$work/$run/record.jsonl")" = 5
  finish
fi

# --- nokeys: browser keys forced off -------------------------------------------------------------
if start nokeys DUVREL_CHROMIUM_BROWSER_ACCELERATORS=0; then
  focus_program
  xdotool key F5
  xdotool key ctrl+r
  wait_for 'keyup key="r"' 30
  sleep 1.5
  check "nokeys: F5 reached the page" has_line 'keydown key="F5" code=F5 keyCode=116 mods=none repeat=false on=user'
  check "nokeys: Ctrl+R reached the page" has_line 'keydown key="r" code=KeyR keyCode=82 mods=ctrl repeat=false on=user'
  check "nokeys: neither reloaded the page" bash -c "! grep -q 'keys: loaded 2' '$work/$run/console.txt'"
  finish
fi

# --- host: a bare host handles AcceleratorKeyPressed and moves the focus -----------------------
if PROGRAM="$host_exe" ARGS="https://$service_host/home#host" TITLE='^Accelerator host$' start host; then
  focus_program
  wait_for "focus user" 20
  for _ in $(seq 30); do grep -q "keys: focus submit" "$work/$run/console.txt" && break; sleep 0.1; done
  sleep 1
  check "host: MoveFocus previous, then next, focus the page's last element, then its first" \
    test "$(sed -n 's/^console.log: keys: focus //p' "$work/$run/console.txt" | tail -n2 | tr '\n' ' ')" = "submit user "
  xdotool key x shift+x
  xdotool key F5
  xdotool key ctrl+r
  wait_for 'keyup key="r"' 30
  sleep 1.5
  check "host: the host's handler saw F5 go down" grep -q "^accelerator key=116 kind=0 scan=63 released=0" "$work/$run/out.txt"
  check "host: and its release" grep -q "^accelerator key=116 kind=1 scan=63 released=1" "$work/$run/out.txt"
  check "host: F5, handled by the host, reached the page not at all going down" \
    bash -c "! grep -q 'keydown key=\"F5\"' '$work/$run/console.txt'"
  check "host: Ctrl+R, its browser command switched off by the host, reached the page" \
    has_line 'keydown key="r" code=KeyR keyCode=82 mods=ctrl repeat=false on=user'
  check "host: neither reloaded the page" bash -c "! grep -q 'keys: loaded 2' '$work/$run/console.txt'"
  check "host: keys that are no accelerators are not raised (x, Shift, Shift+X)" \
    bash -c "! grep -q 'accelerator key=88 \|accelerator key=16 ' '$work/$run/out.txt'"
  check "host: Ctrl is (Ctrl is held)" grep -q "accelerator key=17 kind=0" "$work/$run/out.txt"
  finish
fi

if [ "$failures" -ne 0 ]; then
  for r in main zoom nokeys host; do
    [ -d "$work/$r" ] || continue
    echo "--- $r: console"; cat "$work/$r/console.txt" 2>/dev/null
    echo "--- $r: program output"; tail -n 20 "$work/$r/out.txt"
  done
  exit 1
fi
