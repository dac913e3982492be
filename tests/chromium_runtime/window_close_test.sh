#!/usr/bin/env bash
# The real duvrel.exe under Wine with the Chromium-backed runtime, on a page that calls
# window.close() once it has loaded (after a frame of its own has called it, which closes
# nothing): the runtime raises WindowCloseRequested once, for the top document, and the program
# closes the web view and its window and ends with status 0 within 5 s, leaving no Chromium
# process behind.
#   window_close_test.sh EXE RUNTIME_DLL COMPANION SITE SERVICE_HOST
set -uo pipefail
exe="$1" runtime="$2" companion="$3" site="$4" service_host="$5"
scripts="$(cd "$(dirname "$0")/../../scripts" && pwd)"
session="${DUVREL_WINE_SESSION:?DUVREL_WINE_SESSION names the Wine session folder}"

if [ "$companion" = unset ]; then
  echo "SKIP: no relay companion (configure with -DDUVREL_RELAY_COMPANION=<host build>/tools/relay/duvrel-relay, as scripts/test.sh does)"
  exit 77
fi
[ -x "$companion" ] || { echo "FAIL: no companion at $companion"; exit 1; }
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

work="$root/run"
mkdir -p "$work"
cp "$exe" "$runtime" "$work/"
(
  export DUVREL_CHROMIUM_COMPANION="$companion"
  export DUVREL_CHROMIUM_SERVE="https://$service_host=$site"
  export DUVREL_CHROMIUM_CONSOLE="$work/console.txt"
  export DUVREL_STANDIN_RECORD="$work/record.jsonl"
  exec timeout 120 "$scripts/wine-run.sh" "$work/duvrel.exe" >"$work/out.txt" 2>&1
) &
program=$!

# From the page's request to close, the program has 5 s to end.
asked=""
for _ in $(seq 600); do
  grep -q '^console.log: close: asking$' "$work/console.txt" 2>/dev/null && { asked=yes; break; }
  kill -0 "$program" 2>/dev/null || break
  sleep 0.05
done
check "the page loaded and asked to close" test -n "$asked"
ended=""
for _ in $(seq 50); do
  kill -0 "$program" 2>/dev/null || { ended=yes; break; }
  sleep 0.1
done
check "the program ended within 5 s" test -n "$ended"
if [ -z "$ended" ]; then
  kill "$program" 2>/dev/null
  sleep 1
fi
wait "$program"
status=$?
check "with status 0 (it was $status)" test "$status" = 0
check "WindowCloseRequested was raised once, for the top document, and handled" \
  test "$(grep '"event":"window_close_requested"' "$work/record.jsonl" 2>/dev/null |
    grep -c '"handlers":1')" = 1
check "the frame's window.close() ran and asked nothing" \
  grep -q '^console.log: close: a frame asked$' "$work/console.txt"
browser="$(grep '"event":"browser_started"' "$work/record.jsonl" 2>/dev/null | tail -n1 |
  sed 's/.*"pid":\([0-9]*\).*/\1/')"
gone=""
for _ in $(seq 50); do
  if [ -z "$browser" ] || ! kill -0 "$browser" 2>/dev/null; then gone=yes; break; fi
  sleep 0.1
done
check "no Chromium process is left (browser ${browser:-unknown})" test -n "$gone"
if [ "$failures" -ne 0 ]; then
  echo "--- program output"; cat "$work/out.txt"
  echo "--- record (last lines)"; tail -n 20 "$work/record.jsonl" 2>/dev/null
fi
[ "$failures" -eq 0 ]
