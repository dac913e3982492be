#!/usr/bin/env bash
# The real duvrel.exe under Wine with the Chromium-backed runtime, showing a page of the study
# service (served from site/) with a cross-site frame. The page logs what it sees; this script
# clicks into the window, waits for the program to end, and checks the lines.
#   end_to_end_test.sh EXE RUNTIME_DLL COMPANION SITE SERVICE_HOST OFFLINE_PAGE
set -uo pipefail
exe="$1" runtime="$2" companion="$3" site="$4" service_host="$5" offline_page="$6"
scripts="$(cd "$(dirname "$0")/../../scripts" && pwd)"
session="${DUVREL_WINE_SESSION:?DUVREL_WINE_SESSION names the Wine session folder}"

if [ "$companion" = unset ]; then
  echo "SKIP: no relay companion (configure with -DDUVREL_RELAY_COMPANION=<host build>/tools/relay/duvrel-relay, as scripts/test.sh does)"
  exit 77
fi
[ -x "$companion" ] || { echo "FAIL: no companion at $companion (build the host preset's duvrel-relay first)"; exit 1; }
work="$(mktemp -d)"
# Windows 10 (Wine's default version predates dark apps) set to dark apps, for this program and
# this run only: the program passes its theme on to the page.
personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
app_defaults='HKCU\Software\Wine\AppDefaults\duvrel.exe'
"$scripts/wine-run.sh" reg add "$app_defaults" /v Version /t REG_SZ /d win10 /f >/dev/null 2>&1
"$scripts/wine-run.sh" reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d 0 /f >/dev/null 2>&1
restore() {
  "$scripts/wine-run.sh" reg delete "$personalize" /v AppsUseLightTheme /f >/dev/null 2>&1
  "$scripts/wine-run.sh" reg delete "$app_defaults" /f >/dev/null 2>&1
  rm -rf "$work"
}
trap restore EXIT
cp "$exe" "$runtime" "$work/"

export DUVREL_CHROMIUM_COMPANION="$companion"
# The browser's profile in the test's own folder (WebView2's override of the program's data folder).
export WEBVIEW2_USER_DATA_FOLDER="Z:${work//\//\\}\\data"
export DUVREL_CHROMIUM_SERVE="https://$service_host=$site|https://frame.example=$site"
export DUVREL_CHROMIUM_CONSOLE="$work/console.txt"
export DUVREL_CHROMIUM_CLOSE_ON="e2e: done"
export DUVREL_STANDIN_RECORD="$work/record.jsonl"
display="$(cat "$session/display")"

started=$(date +%s%N)
timeout 240 "$scripts/wine-run.sh" "$work/duvrel.exe" >"$work/out.txt" 2>&1 &
program=$!

# The page is ready for the click once everything else has been logged.
for _ in $(seq 1800); do
  grep -q "^console.log: e2e: ready for a click" "$work/console.txt" 2>/dev/null && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
has_line() { grep -qxF -- "console.log: $1" "$work/console.txt"; }

if grep -q "^console.log: e2e: ready for a click" "$work/console.txt" 2>/dev/null; then
  # Where the page sits on the screen (the runtime records its child window) and where the
  # page's button is inside it: the click goes to the X server like a user's.
  read -r left top < <(grep '"event":"screen_view"' "$work/record.jsonl" | tail -n1 |
    python3 -c 'import json,sys; r=json.loads(sys.stdin.read()); print(r["left"], r["top"])')
  read -r bx by < <(sed -n 's/^console.log: e2e: button \([0-9]*\) \([0-9]*\)$/\1 \2/p' "$work/console.txt")
  # Pixels first: the page's own background, painted into the window by the runtime.
  DISPLAY="$display" import -window root "$work/screen.png"
  pixel="$(/usr/bin/convert "$work/screen.png" -crop "1x1+$((left + 10))+$((top + 140))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n1)"
  check "the page's background is painted in the window ($pixel)" test "$pixel" = "#F3F4F6"
  DISPLAY="$display" xdotool mousemove $((left + bx)) $((top + by)) click 1
else
  echo "FAIL: the page never got ready; console so far:"
  cat "$work/console.txt" 2>/dev/null
fi

wait "$program"
status=$?
elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
check "the program ended normally after the page was done (status $status)" test "$status" = 0
check "the page scripts come before the top document's own" has_line "e2e: top scripts-first yes"
check "the page scripts come before the frame's own" has_line "e2e: frame scripts-first yes"
check "the program's dark theme reaches the page" has_line "e2e: colour-scheme dark"
check "a bridge call is refused by the program's permission set" \
  grep -qE "^console.log: e2e: invoke (Error: )?Command plugin:window\|maximize not allowed by ACL$" "$work/console.txt"
size=$(stat -c %s "$offline_page")
check "the local origin answers the offline page from the program's assets" \
  has_line "e2e: local 200 text/html $size"
# The page cannot read Access-Control-Allow-Origin (not a header scripts may see across origins);
# that its fetch succeeded says the header was there, and the program's answer says which.
check "the local origin allows the service origin, and only it" \
  grep -q '"call":"ICoreWebView2Environment.CreateWebResourceResponse".*Access-Control-Allow-Origin: https://'"$service_host"'\\r\\n' "$work/record.jsonl"
check "the local origin answers an unknown path with the offline page" has_line "e2e: local-missing 200 text/html"
check "a wrong key is never answered" has_line "e2e: wrong-key pending"
check "the frame's call is answered in the frame" \
  grep -qE "^console.log: e2e: frame invoke (Error: )?Command plugin:app\|version not allowed by ACL$" "$work/console.txt"
check "the reply to the frame ran in the frame" grep -q '"call":"ICoreWebView2Frame2.ExecuteScript"' "$work/record.jsonl"
check "the frame's message came through the frame" grep -q '"call":"ICoreWebView2Frame2.add_WebMessageReceived"' "$work/record.jsonl"
check "a frame that kept its about:blank window is watched by the page's service worker" \
  has_line "e2e: realm worker ok reused true watched true leaked false"
check "the bridge call from that frame is refused" \
  grep -qE "^console.log: e2e: realm invoke (Error: )?Command plugin:window\|minimize not allowed by ACL$" "$work/console.txt"
check "that call took the frame's message channel (its reply ran in the frame)" \
  bash -c "grep '\"call\":\"ICoreWebView2Frame2.ExecuteScript\"' '$work/record.jsonl' | grep -q 'plugin:window|minimize not allowed'"
check "a click in the window reaches the page" has_line "e2e: clicked 1"
check "a window the page asked for went to the program, which handled it" \
  grep -q '"event":"new_window".*"handled":true' "$work/record.jsonl"
check "the browser loaded nothing in a second window" test "$(grep -c 'e2e: frame scripts-first' "$work/console.txt")" = 1
saved="$(grep '"event":"download_saved"' "$work/record.jsonl" | grep '"moved":true' | head -n1 |
  python3 -c 'import json,sys; print(json.loads(sys.stdin.read() or "{}").get("path", ""))')"
unix_saved="$(printf '%s' "$saved" | sed -e "s|^C:|$session/prefix/drive_c|" -e 's|\\|/|g')"
check "a download went where the program said ($saved)" \
  bash -c "[ -n '$saved' ] && [ \"\$(cat '$unix_saved')\" = 'study notes' ]"
[ -n "$saved" ] && rm -f "$unix_saved"
check "nothing on the page failed" bash -c "! grep -q '^uncaught:\|^e2e: failed' '$work/console.txt'"

paint_ms="$(grep '"event":"first_paint"' "$work/record.jsonl" | head -n1 | sed 's/.*"ms_since_process_start":\([0-9]*\).*/\1/')"
echo "figures: start to first paint ${paint_ms:-?} ms (from the process's start), whole run ${elapsed_ms} ms"
if [ "$failures" -ne 0 ]; then
  echo "--- console"; cat "$work/console.txt" 2>/dev/null
  echo "--- program output"; tail -n 30 "$work/out.txt"
  echo "--- scripts the program ran in frames"; grep '"call":"ICoreWebView2Frame2.ExecuteScript"' "$work/record.jsonl" | cut -c1-300
  exit 1
fi
