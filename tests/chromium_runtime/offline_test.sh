#!/usr/bin/env bash
# The real duvrel.exe under Wine with the Chromium-backed runtime, without a network and back
# (the runtime's offline switch: DUVREL_CHROMIUM_OFFLINE).
#   offline_test.sh EXE RUNTIME_DLL COMPANION SITE SERVICE_HOST [MODE]
# MODE:
#   main        (default) start offline: the offline page painted, its bridge call refused; back:
#               the service page painted again by itself. A signed-in page goes offline, its link
#               is clicked: the offline page; back: that link's page. An HTTP 500 and a certificate
#               the browser does not trust: not the offline page.
#   long        offline for 5 minutes: the probes follow the policy's schedule and cap, and nothing
#               navigates meanwhile.
#   measure N   N starts offline, each timed from the site coming back to the service page
#               painted (prints the times and their median).
#   screenshot FILE  the program's window with the offline page, to FILE (the README's picture).
set -uo pipefail
exe="$1" runtime="$2" companion="$3" site="$4" service_host="$5" mode="${6:-main}" runs="${7:-5}"
scripts="$(cd "$(dirname "$0")/../../scripts" && pwd)"
session="${DUVREL_WINE_SESSION:?DUVREL_WINE_SESSION names the Wine session folder}"

if [ "$companion" = unset ]; then
  echo "SKIP: no relay companion (configure with -DDUVREL_RELAY_COMPANION=<host build>/tools/relay/duvrel-relay, as scripts/test.sh does)"
  exit 77
fi
[ -x "$companion" ] || { echo "FAIL: no companion at $companion (build the host preset's duvrel-relay first)"; exit 1; }
work="$(mktemp -d)"
cp "$exe" "$runtime" "$work/"
display="$(cat "$session/display")"
origin="https://$service_host"

# The service's own colours (site/*.html) and the offline page's (light: the program's theme
# under Wine).
green="#2E7D32" purple="#6A1B9A" offline_background="#E6E8EC" offline_button="#0062C4"

tls_server=""
cleanup() {
  [ -n "$tls_server" ] && kill "$tls_server" 2>/dev/null
  [ -n "${program:-}" ] && kill "$program" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
console_has() { grep -qxF -- "console.log: $1" "$work/console.txt" 2>/dev/null; }
console_count() { grep -cxF -- "console.log: $1" "$work/console.txt" 2>/dev/null; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_for SECONDS COMMAND...: true once the command succeeds.
wait_for() {
  local end=$(($(now_ms) + $1 * 1000))
  shift
  while [ "$(now_ms)" -lt "$end" ]; do
    "$@" && return 0
    kill -0 "$program" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The web view's place on the screen, from the runtime's record.
view_geometry() {
  grep '"event":"screen_view"' "$work/record.jsonl" 2>/dev/null | tail -n1 |
    python3 -c 'import json,sys; r=json.loads(sys.stdin.read()); print(r["left"], r["top"], r["width"], r["height"])' 2>/dev/null
}
# How many pixels of the web view have COLOUR, in a screenshot taken now.
pixels_of() {
  local left top width height
  read -r left top width height < <(view_geometry) || return 1
  DISPLAY="$display" import -window root "$work/shot.png" 2>/dev/null || return 1
  /usr/bin/convert "$work/shot.png" -crop "${width}x${height}+${left}+${top}" +repage \
    -format %c histogram:info:- 2>/dev/null | grep -i "$1" | sed 's/^ *\([0-9]*\):.*/\1/' | head -n1
}
painted() {  # painted COLOUR [MIN_PIXELS]: the view shows at least MIN_PIXELS (1000) of it
  local n
  n="$(pixels_of "$1")"
  [ -n "$n" ] && [ "$n" -ge "${2:-1000}" ]
}
offline_page_painted() { painted "$offline_background" 100000 && painted "$offline_button" 500; }

# Probes the program started: the runtime fails each of their requests to the served origin while
# offline (a document's own requests are not no-cors fetches: the record's ExecuteScript calls
# tell which are the program's probes).
probe_calls() { grep -c '"call":"ICoreWebView2.ExecuteScript".*no-cors' "$work/record.jsonl" 2>/dev/null; }

start_program() {  # start_program [offline]
  rm -f "$work/console.txt" "$work/record.jsonl" "$work/offline"
  [ "${1:-}" = offline ] && touch "$work/offline"
  export DUVREL_CHROMIUM_COMPANION="$companion"
  export DUVREL_CHROMIUM_SERVE="$origin=$site"
  export DUVREL_CHROMIUM_CONSOLE="$work/console.txt"
  export DUVREL_CHROMIUM_CLOSE_ON="offline-test: close"
  export DUVREL_CHROMIUM_OFFLINE="$work/offline"
  export DUVREL_CHROMIUM_EVALUATE="$work/evaluate.js"
  export DUVREL_CHROMIUM_STATUS="$origin/broken=500"
  export DUVREL_CHROMIUM_FORWARD="$origin/untrusted/=https://127.0.0.1:${tls_port:-9}/"
  export DUVREL_STANDIN_RECORD="$work/record.jsonl"
  timeout 900 "$scripts/wine-run.sh" "$work/duvrel.exe" >"$work/out.txt" 2>&1 &
  program=$!
}
# Gives up at once when the program is gone: nothing after could pass.
still_running() {
  kill -0 "$program" 2>/dev/null && return 0
  echo "FAIL: the program ended early"
  echo "--- program output"; tail -n 30 "$work/out.txt"
  exit 1
}
# Runs a script in the page (the runtime's test hook) and waits until it is taken.
evaluate() {
  printf '%s' "$1" >"$work/evaluate.js.part" && mv "$work/evaluate.js.part" "$work/evaluate.js"
  wait_for 10 test ! -e "$work/evaluate.js"
}
stop_program() {  # sets $stop_status
  evaluate "console.log('offline-test: close')"
  stop_status=0
  for _ in $(seq 150); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$program" 2>/dev/null; then kill "$program"; stop_status=timeout; fi
  wait "$program" 2>/dev/null
  local code=$?
  [ "$stop_status" = timeout ] || stop_status=$code
  program=""
}
# Milliseconds from the site coming back to the service page painted again.
time_back() {
  local back
  back=$(now_ms)
  rm -f "$work/offline"
  wait_for 30 painted "$green" 100000 || { echo "never"; return; }
  echo $(($(now_ms) - back))
}
failed_with() {  # failed_with URL STATUS: the runtime reported that navigation failing so
  grep '"event":"navigation_failed"' "$work/record.jsonl" | grep -F "\"url\":\"$1\"" |
    grep -q "\"status\":$2,"
}
not_offline_page() { ! offline_page_painted; }
# How often the program navigated to URL itself (the engine's own error page also reloads when the
# network comes back, in time: only these are the program's).
program_navigations_to() { grep '"call":"ICoreWebView2.Navigate"' "$work/record.jsonl" | grep -cF "\"uri\":\"$1\""; }
navigations_to_offline_page() { grep '"event":"navigation"' "$work/record.jsonl" | grep -c '"uri":"http://duvrel.localhost/"'; }

run_main() {
  # A loopback server whose certificate nobody trusts, for the service's /untrusted/.
  openssl req -x509 -newkey rsa:2048 -nodes -subj "/CN=$service_host" -days 2 \
    -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
  tls_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  python3 - "$tls_port" "$work" <<'PY' &
import http.server, ssl, sys
port, work = int(sys.argv[1]), sys.argv[2]
server = http.server.HTTPServer(("127.0.0.1", port), http.server.SimpleHTTPRequestHandler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(f"{work}/cert.pem", f"{work}/key.pem")
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
PY
  tls_server=$!

  # 1. Started without a network.
  start_program offline
  check "the offline page is painted (its background and blue button)" wait_for 60 offline_page_painted
  still_running
  check "the start address failed as disconnected" failed_with "$origin/home" 11
  cp "$work/shot.png" "$work/offline-page.png"
  evaluate "console.log('offline-doc: at ' + location.href);
    window.__DUVREL_INTERNALS__.invoke('plugin:window|maximize').then(
      v => console.log('offline-doc: invoke answered ' + JSON.stringify(v)),
      e => console.log('offline-doc: invoke ' + e));"
  check "a bridge call from the offline page is refused by the permission set" \
    wait_for 10 bash -c "grep -qE '^console.log: offline-doc: invoke (Error: )?Command plugin:window\|maximize not allowed by ACL$' '$work/console.txt'"
  check "that was the offline page on the local origin" console_has "offline-doc: at http://duvrel.localhost/"
  check "the service's page never ran meanwhile" test "$(console_count 'offline-site: home loaded online=false')" = 0
  # 2. Back: painted again with nobody doing anything.
  local ms
  ms=$(time_back)
  check "the service page is painted again by itself, within 5 s ($ms ms)" test "$ms" != never -a "${ms:-99999}" -lt 5000
  check "the page sees the network" console_has "offline-site: home loaded online=true"
  check "the program went back to the start address itself" test "$(program_navigations_to "$origin/home")" = 2
  echo "figures: back after ${ms} ms"

  # 3. Signed in, the network goes, the user clicks a link: the offline page, then that link.
  evaluate "document.cookie = 'session=signed-in; path=/'; console.log('offline-test: signed in')"
  wait_for 10 console_has "offline-test: signed in"
  touch "$work/offline"
  check "the page hears that the network went" wait_for 10 console_has "offline-site: offline event online=false"
  local left top width height
  read -r left top width height < <(view_geometry)
  DISPLAY="$display" xdotool mousemove $((left + 190)) $((top + 100)) click 1
  check "the link's failure shows the offline page" wait_for 20 offline_page_painted
  check "the link failed as disconnected" failed_with "$origin/notes.html?from=home" 11
  rm -f "$work/offline"
  check "back online, the page of that link is painted" wait_for 30 painted "$purple" 100000
  check "the program went back to that link itself" test "$(program_navigations_to "$origin/notes.html?from=home")" = 1
  check "it is that link's page, still signed in" \
    wait_for 5 console_has "offline-site: notes loaded ?from=home session=signed-in"
  check "not the start address" test "$(console_count 'offline-site: home loaded online=true')" = 1

  # 4. Failures the student must see: an HTTP 500 and an untrusted certificate.
  local before
  before=$(navigations_to_offline_page)
  evaluate "location.href = '/broken'"
  check "an HTTP 500 is shown as the service answered it" wait_for 20 \
    bash -c "grep -q '\"event\":\"served_status\".*\"status\":500' '$work/record.jsonl'"
  sleep 3
  check "and not with the offline page" test "$(navigations_to_offline_page)" = "$before"
  evaluate "location.href = '/untrusted/'"
  check "an untrusted certificate fails the navigation as a certificate error" \
    wait_for 20 failed_with "$origin/untrusted/" 5
  sleep 3
  check "and the offline page is not shown for it" test "$(navigations_to_offline_page)" = "$before"
  check "the web view shows no offline page then" not_offline_page
  stop_program
  check "the program ended normally (status $stop_status)" test "$stop_status" = 0
}

run_long() {
  start_program offline
  check "the offline page is painted" wait_for 60 offline_page_painted
  still_running
  local shown_seq
  shown_seq=$(grep '"event":"navigation"' "$work/record.jsonl" | grep '"uri":"http://duvrel.localhost/"' | tail -n1 |
    python3 -c 'import json,sys; print(json.loads(sys.stdin.read())["seq"])')
  sleep 300
  python3 - "$work/record.jsonl" "$shown_seq" <<'PY'
import json, sys
record = [json.loads(line) for line in open(sys.argv[1])]
shown = int(sys.argv[2])
shown_at = next(e["t_us"] for e in record if e["seq"] == shown)
probes = [e["t_us"] for e in record if e.get("call") == "ICoreWebView2.ExecuteScript"
          and "no-cors" in json.dumps(e)]
failed = [e["t_us"] for e in record if e.get("event") == "offline_request" and e["seq"] > shown]
after = [e for e in record if e.get("event") == "navigation" and e["seq"] > shown]
starts = [(t - shown_at) / 1e6 for t in probes]
print("figures: probes at " + ", ".join(f"{s:.1f}" for s in starts) + " s after the offline page")
gaps = [b - a for a, b in zip([0.0] + starts, starts)]
expected = [min(2 * 2 ** i, 60) for i in range(len(gaps))]
ok = len(starts) >= 8 and all(abs(g - e) < e * 0.1 + 1.5 for g, e in zip(gaps, expected))
print(("ok" if ok else "FAIL") + f": {len(starts)} probes in 300 s, spaced 2, 4, 8, ... at most 60 s apart (gaps " +
      ", ".join(f"{g:.1f}" for g in gaps) + ")")
each = len(failed) == len(starts)
print(("ok" if each else "FAIL") + f": each probe's request failed offline ({len(failed)} of {len(starts)})")
none = not after
print(("ok" if none else "FAIL") + f": no navigation meanwhile ({len(after)})")
sys.exit(0 if ok and each and none else 1)
PY
  [ $? -eq 0 ] || failures=$((failures + 1))
  stop_program
  check "the program ended normally (status $stop_status)" test "$stop_status" = 0
}

run_measure() {
  local times=()
  for i in $(seq "$runs"); do
    start_program offline
    wait_for 60 offline_page_painted || { echo "run $i: the offline page never showed"; failures=$((failures + 1)); stop_program; continue; }
    # Back at some point of the schedule (after the first probe), as a site would come back.
    sleep $((3 + i))
    local ms
    ms=$(time_back)
    echo "run $i: back after $ms ms"
    times+=("$ms")
    stop_program
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print "figures: median " a[int((NR+1)/2)] " ms of " NR}'
}

run_screenshot() {
  start_program offline
  check "the offline page is painted" wait_for 60 offline_page_painted
  still_running
  local window
  window="$(DISPLAY="$display" xdotool search --onlyvisible --name '^Duvrel$' | head -n1)"
  check "the program's window is found" test -n "$window"
  [ -n "$window" ] && DISPLAY="$display" import -window "$window" "$runs"
  stop_program
}

case "$mode" in
  main) run_main ;;
  screenshot) run_screenshot ;;
  long) run_long ;;
  measure) run_measure ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
if [ "$failures" -ne 0 ]; then
  echo "--- console"; tail -n 40 "$work/console.txt" 2>/dev/null
  echo "--- program output"; tail -n 30 "$work/out.txt"
  echo "--- record (navigations)"; grep -E '"event":"(navigation|navigation_failed|offline_switch)"' "$work/record.jsonl" | cut -c1-240 | tail -n 30
  exit 1
fi
