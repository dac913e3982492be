#!/usr/bin/env bash
# The conformance host (conformance_host.cpp) under Wine with a runtime: a first run with every
# check and a sign-in, a second run with the same data folder that must still be signed in, and a
# second process on a folder a running one holds.
#   conformance_test.sh HOST_EXE RUNTIME_DLL COMPANION SITE
set -uo pipefail
exe="$1" runtime="$2" companion="$3" site="$4"
scripts="$(cd "$(dirname "$0")/../../../scripts" && pwd)"
: "${DUVREL_WINE_SESSION:?DUVREL_WINE_SESSION names the Wine session folder}"
if [ "$companion" = unset ]; then
  echo "SKIP: no relay companion (configure with -DDUVREL_RELAY_COMPANION=...)"
  exit 77
fi
root="$(mktemp -d)"
# A browser that is still quitting may write into the folder a moment longer.
trap 'rm -rf "$root" 2>/dev/null || { sleep 3; rm -rf "$root"; }' EXIT
cp "$exe" "$runtime" "$root/"
origin=https://conformance.example
run() {  # run DATA_FOLDER MODE
  DUVREL_CHROMIUM_COMPANION="$companion" DUVREL_CHROMIUM_SERVE="$origin=$site" \
    WEBVIEW2_USER_DATA_FOLDER="Z:${1//\//\\}" \
    timeout 200 "$scripts/wine-run.sh" "$root/$(basename "$exe")" "$origin" "$2"
}
failures=0
run "$root/data" first || failures=$((failures + $?))
run "$root/data" second || failures=$((failures + $?))
if [ -d "$root/data/EBWebView/Default" ]; then
  echo "ok: the profile is kept in the data folder (EBWebView/Default)"
else
  echo "FAIL: no profile in the data folder"; failures=$((failures + 1))
fi
# A second process on the folder a running one holds: refused, as a browser of another process has
# it (WebView2 would share that browser; one browser per process here).
run "$root/shared" hold >"$root/hold.txt" 2>&1 &
holder=$!
for _ in $(seq 600); do grep -q '^holding' "$root/hold.txt" && break; sleep 0.1; done
second="$(run "$root/shared" create 2>/dev/null | grep '^environment')"
if grep -q '^environment 8007139f' <<<"$second"; then
  echo "ok: a second process on a held folder is refused with ERROR_INVALID_STATE"
else
  echo "FAIL: a second process on a held folder: $second"; failures=$((failures + 1))
fi
wait "$holder"
echo "failures: $failures"
[ "$failures" -eq 0 ]
