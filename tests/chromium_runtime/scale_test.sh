#!/usr/bin/env bash
# The real duvrel.exe under Wine with the Chromium-backed runtime on a 144-dpi screen: the page is
# laid out at device scale 1.5 in CSS pixels of the physical size ÷ 1.5 and painted 1:1 in physical
# pixels; a WM_DPICHANGED for 120 dpi then reaches the page as scale 1.25.
#   scale_test.sh EXE RUNTIME_DLL COMPANION SITE SERVICE_HOST WINDOW_MESSAGE_EXE
set -uo pipefail
exe="$1" runtime="$2" companion="$3" site="$4" service_host="$5" window_message="$6"
scripts="$(cd "$(dirname "$0")/../../scripts" && pwd)"
session="${DUVREL_WINE_SESSION:?DUVREL_WINE_SESSION names the Wine session folder}"

if [ "$companion" = unset ]; then
  echo "SKIP: no relay companion (configure with -DDUVREL_RELAY_COMPANION=<host build>/tools/relay/duvrel-relay, as scripts/test.sh does)"
  exit 77
fi
[ -x "$companion" ] || { echo "FAIL: no companion at $companion"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$exe" "$runtime" "$work/"
# The session on the test's screen first: a new screen is a new X display.
if [ -n "${DUVREL_WINE_SCREEN:-}" ]; then
  "$scripts/wine-session.sh" screen "$session" "$DUVREL_WINE_SCREEN" >/dev/null || exit 1
fi

export DUVREL_CHROMIUM_COMPANION="$companion"
# The browser's profile in the test's own folder (WebView2's override of the program's data folder).
export WEBVIEW2_USER_DATA_FOLDER="Z:${work//\//\\}\\data"
export DUVREL_CHROMIUM_SERVE="https://$service_host=$site"
export DUVREL_CHROMIUM_CONSOLE="$work/console.txt"
export DUVREL_STANDIN_RECORD="$work/record.jsonl"
timeout 180 "$scripts/wine-run.sh" "$work/duvrel.exe" >"$work/out.txt" 2>&1 &
program=$!
display="$(cat "$session/display")"

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
# Waits until the page reports the scale given and a layout for the view's size at that scale,
# after the first paint; prints "DPR CSS_WIDTH CSS_HEIGHT VIEW_LEFT VIEW_TOP VIEW_WIDTH VIEW_HEIGHT".
layout_at() {
  local scale="$1" deadline=$((SECONDS + 40))
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$program" 2>/dev/null || return 1
    if grep -q '"event":"first_paint"' "$work/record.jsonl" 2>/dev/null; then
      local line
      line="$(python3 - "$work" "$scale" <<'PY'
import json, sys
work, scale = sys.argv[1], float(sys.argv[2])
views = [json.loads(l) for l in open(work + "/record.jsonl") if '"event":"screen_view"' in l]
pages = [l.split()[2:] for l in open(work + "/console.txt") if l.startswith("console.log: scale: ")]
if views and pages:
    v, (dpr, w, h) = views[-1], pages[-1]
    # The page's size is the view's at that scale, to the CSS pixel the browser rounds to.
    if abs(float(dpr) - scale) < 1e-3 and abs(int(w) - v["width"] / scale) < 1 and abs(int(h) - v["height"] / scale) < 1:
        print(dpr, w, h, v["left"], v["top"], v["width"], v["height"])
PY
)"
      if [ -n "$line" ]; then echo "$line"; return 0; fi
    fi
    sleep 0.2
  done
  return 1
}
# The colour of the screen at x, y.
pixel() {
  /usr/bin/convert "$work/screen.png" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n1
}

if read -r dpr css_width css_height left top width height < <(layout_at 1.5); then
  echo "ok: at 144 dpi the page has devicePixelRatio $dpr and is $css_width x $css_height CSS px in a $width x $height px view"
  # The page's 2-CSS-pixel bars at its left (red) and right (blue) edges are 3 physical pixels
  # each: the frames are painted 1:1 in physical pixels across the whole view.
  sleep 0.5
  DISPLAY="$display" import -window root "$work/screen.png"
  y=$((top + height / 2))
  row="$(for dx in 0 2 3; do pixel $((left + dx)) "$y"; done | tr '\n' ' ')"
  check "the left bar is 3 physical pixels ($row)" test "$row" = "#FF0000 #FF0000 #FFFFFF "
  row="$(for dx in 4 3 1; do pixel $((left + width - dx)) "$y"; done | tr '\n' ' ')"
  check "the right bar is 3 physical pixels and ends at the view's edge ($row)" test "$row" = "#FFFFFF #0000FF #0000FF "
  # Wine changes no DPI at run time: the message is sent as Windows sends it when the window moves
  # to a 120-dpi monitor.
  "$scripts/wine-run.sh" "$window_message" dpi 120 >>"$work/out.txt" 2>&1
  if read -r dpr css_width css_height left top width height < <(layout_at 1.25); then
    echo "ok: after WM_DPICHANGED for 120 dpi the page has devicePixelRatio $dpr and is $css_width x $css_height CSS px in a $width x $height px view"
  else
    echo "FAIL: the page never reported scale 1.25 for the view after WM_DPICHANGED; it said:"
    grep '^console.log: scale:' "$work/console.txt"
    failures=$((failures + 1))
  fi
else
  echo "FAIL: the page never reported scale 1.5 for the view's size at 144 dpi; it said:"
  grep '^console.log: scale:' "$work/console.txt" 2>/dev/null
  grep '"event":"screen_view"' "$work/record.jsonl" 2>/dev/null | tail -n1
  failures=$((failures + 1))
fi

"$scripts/wine-run.sh" "$window_message" close >>"$work/out.txt" 2>&1
wait "$program"
status=$?
check "the program ended normally (status $status)" test "$status" = 0
if [ "$failures" -ne 0 ]; then
  echo "--- program output"; tail -n 30 "$work/out.txt"
  exit 1
fi
