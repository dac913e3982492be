#!/usr/bin/env bash
# The real duvrel.exe under Wine with the Chromium-backed runtime, on a page of the service that
# sends bridge calls of 15 and 20 MiB through the request endpoint (the top document) and the
# message channel (a frame a service worker controls), then a channel call with half of a
# surrogate pair, then ordinary calls. 20 MiB is refused unread, 15 MiB by the permission set,
# every call settles and the program goes on answering. For each call the page's time and the
# program's peak memory above what it held just before (VmHWM after the call, reset through
# clear_refs, less VmRSS before) are printed, not held to a bound: the process holds the test
# runtime as well, and the figure counts its own copies of a message (the DevTools text, the
# body's base64 or the message escaped, the UTF-16 strings of the event) beside the program's.
#   bridge_bounds_test.sh EXE RUNTIME_DLL COMPANION SITE SERVICE_HOST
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
served="$root/site"
mkdir -p "$work" "$served/go"
cp -r "$site/." "$served/"
cp "$exe" "$runtime" "$work/"
console="$work/console.txt"
(
  export DUVREL_CHROMIUM_COMPANION="$companion"
  export DUVREL_CHROMIUM_SERVE="https://$service_host=$served"
  export DUVREL_CHROMIUM_CONSOLE="$console"
  export DUVREL_CHROMIUM_CLOSE_ON="bounds: done"
  export DUVREL_STANDIN_RECORD="$work/record.jsonl"
  export WEBVIEW2_USER_DATA_FOLDER="Z:${root//\//\\}\\data"
  exec timeout 120 "$scripts/wine-run.sh" "$work/duvrel.exe" >"$work/out.txt" 2>&1
) &
program=$!

# The Wine process of this program: the one whose command line is its path as started.
program_exe="$work/duvrel.exe"
pid=""
for _ in $(seq 300); do
  for status in /proc/[0-9]*/cmdline; do
    first="$(tr "\0" "\n" 2>/dev/null <"$status" | head -n1)"
    if [ "$first" = "$program_exe" ]; then pid="${status#/proc/}"; pid="${pid%/cmdline}"; break; fi
  done
  [ -n "$pid" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
check "the program's process was found (${pid:-none})" test -n "$pid"
kib() { sed -n "s/^$1:[[:space:]]*\([0-9]*\) kB$/\1/p" "/proc/$pid/status" 2>/dev/null; }

# wait_line PATTERN SECONDS: a console line matching the extended expression.
wait_line() {
  for _ in $(seq $(($2 * 20))); do
    grep -qE "$1" "$console" 2>/dev/null && return 0
    kill -0 "$program" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
result() { sed -n "s/^console.log: bounds: $1 \(.*\)$/\1/p" "$console" | head -n1; }

declare -A extra_kib
for name in endpoint-15 channel-15 endpoint-20 channel-20 surrogate after-endpoint after-channel; do
  if ! wait_line "^console.log: bounds: ready $name$" 60; then
    echo "FAIL: the page never got to $name"
    failures=$((failures + 1))
    break
  fi
  # Peak resident memory from now on (5: reset VmHWM to the current resident size).
  [ -n "$pid" ] && echo 5 >"/proc/$pid/clear_refs" 2>/dev/null
  before="$(kib VmRSS)"
  touch "$served/go/$name"
  wait_line "^console.log: bounds: $name [0-9]+ " 30
  peak="$(kib VmHWM)"
  extra_kib[$name]=$(( ${peak:-0} - ${before:-0} ))
  line="$(result "$name")"
  size_mib="${name##*-}"
  case "$size_mib" in
    15 | 20) times=" ($(awk "BEGIN { printf \"%.1f\", ${extra_kib[$name]} / ($size_mib * 1024) }")x the message)" ;;
    *) times="" ;;
  esac
  echo "figures: $name: ${line%% *} ms in the page, peak ${extra_kib[$name]} KiB${times} over ${before:-?} KiB resident; ${line#* }"
done

# outcome NAME: the call's outcome as logged, without its time.
outcome() { local line; line="$(result "$1")"; printf '%s' "${line#* }"; }
refused_unread='^rejected bridge: the call.s message is larger than 16 MiB and was not read$'
refused_by_acl='^rejected (Error: )?Command plugin:bounds\|big not allowed by ACL$'
check "the page's service worker controls its frame (its calls take the channel)" \
  grep -qx 'console.log: bounds: frame controlled true' "$console"
check "a 20 MiB endpoint body is refused unread: $(outcome endpoint-20)" \
  grep -qE "$refused_unread" <<<"$(outcome endpoint-20)"
check "a 20 MiB channel message is refused unread: $(outcome channel-20)" \
  grep -qE "$refused_unread" <<<"$(outcome channel-20)"
check "a 15 MiB endpoint body reaches the permission set: $(outcome endpoint-15)" \
  grep -qE "$refused_by_acl" <<<"$(outcome endpoint-15)"
check "a 15 MiB channel message reaches the permission set: $(outcome channel-15)" \
  grep -qE "$refused_by_acl" <<<"$(outcome channel-15)"
check "the program said on standard error that it left a posted message unread" \
  grep -qE '^bridge: refused a posted message of [0-9]+ bytes unread' "$work/out.txt"
check "half a surrogate pair in a channel call's command and payload: the call settles ($(outcome surrogate))" \
  grep -qE $'^rejected (Error: )?Command plugin:bounds\\|\xef\xbf\xbdhalf not allowed by ACL$' <<<"$(outcome surrogate)"
check "an ordinary endpoint call is answered afterwards: $(outcome after-endpoint)" \
  grep -qE '^rejected (Error: )?Command plugin:window\|maximize not allowed by ACL$' <<<"$(outcome after-endpoint)"
check "an ordinary channel call is answered afterwards: $(outcome after-channel)" \
  grep -qE '^rejected (Error: )?Command plugin:window\|minimize not allowed by ACL$' <<<"$(outcome after-channel)"

ended=""
for _ in $(seq 100); do
  kill -0 "$program" 2>/dev/null || { ended=yes; break; }
  sleep 0.1
done
[ -z "$ended" ] && kill "$program" 2>/dev/null
wait "$program"
status=$?
check "the program ended normally once the page was done (status $status)" test "$status" = 0
check "nothing on the page failed" bash -c "! grep -q '^uncaught:\|^console.log: bounds: failed' '$console'"
if [ "$failures" -ne 0 ]; then
  echo "--- console"; cut -c1-300 "$console" 2>/dev/null
  echo "--- program output"; tail -n 30 "$work/out.txt"
fi
[ "$failures" -eq 0 ]
