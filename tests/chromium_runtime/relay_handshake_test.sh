#!/usr/bin/env bash
# The runtime's line to the browser: it starts the companion with a token in its environment, turns
# away a connection that does not present the token, and reports a companion's failure as a
# failed environment (the program then stops with its report, as with any runtime that cannot
# start).
#   relay_handshake_test.sh EXE RUNTIME_DLL
set -uo pipefail
exe="$1" runtime="$2"
here="$(cd "$(dirname "$0")" && pwd)"
scripts="$here/../../scripts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$exe" "$runtime" "$work/"

export DUVREL_CHROMIUM_COMPANION="$here/fake_companion.py"
export DUVREL_STANDIN_RECORD="$work/record.jsonl"
export FAKE_COMPANION_LOG="$work/companion.log"
timeout 120 "$scripts/wine-run.sh" "$work/duvrel.exe" >"$work/out.txt" 2>&1
status=$?

failures=0
check() {
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
check "the companion got a 48-character token in its environment" grep -qx "token length 48" "$work/companion.log"
check "a connection without the token is closed unanswered" grep -qx "stranger: closed without a byte" "$work/companion.log"
check "the companion's own connection was taken and its failure read" \
  grep -q '"error":"the browser did not start: no browser on this machine","event":"browser_failed"' "$work/record.jsonl"
check "the environment was not created" bash -c "! grep -q '\"event\":\"environment_created\"' '$work/record.jsonl'"
check "the program stopped with its failure report (status $status)" test "$status" != 0
check "the failure is said on standard error" grep -q "chromium runtime: the browser did not start" "$work/out.txt"
if [ "$failures" -ne 0 ]; then
  echo "--- companion"; cat "$work/companion.log"
  echo "--- program output"; tail -n 20 "$work/out.txt"
  exit 1
fi
