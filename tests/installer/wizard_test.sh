#!/usr/bin/env bash
# The setup's and the uninstaller's pages under Wine, read and clicked through a Win32 probe
# (window_probe.exe: the controls' texts, check boxes and icons, which X cannot see): welcome,
# folder, finish with "Start Duvrel" ticked; the program started from the finish page runs from
# the install folder as a child of the setup's process, with the setup's user and elevation;
# unticked, or silent, nothing is started. The uninstaller's pages keep the data choice.
#   wizard_test.sh NSI PACKAGE_DIR ICON VERIFY_SIGNER PROBE VERSION
set -uo pipefail
nsi="$1" package="$2" icon="$3" verifier="$4" probe="$5" version="$6"
. "$(dirname "$0")/common.sh"
work="$(mktemp -d)"
runners=()
cleanup() {
  w taskkill /f /im duvrel.exe >/dev/null 2>&1
  w taskkill /f /im duvrel-"$version"-setup.exe >/dev/null 2>&1
  for pid in "${runners[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
DISPLAY="$(cat "$session/display")"
export DISPLAY

setup_name="duvrel-$version-setup.exe"
makensis -V1 -DVERSION="$version" -DPACKAGE_DIR="$package" -DICON="$icon" -DVERIFY_SIGNER="$verifier" \
  -DOUT="$work/$setup_name" "$nsi" >/dev/null || { echo "makensis failed" >&2; exit 1; }
local_appdata="$(winenv LOCALAPPDATA)"
instdir_win="$local_appdata\\Programs\\Duvrel"
instdir="$(unixpath "$instdir_win")"
datadir="$(unixpath "$local_appdata")/com.duvrelstudy.desktop"
user_runtime="HKCU\\Software\\$runtime_client"
[ -n "$instdir" ] || { echo "no Wine folders" >&2; exit 1; }
runtime_present() { w reg add "$user_runtime" /v pv /d 145.0.3800.47 /f >/dev/null 2>&1; }
runtime_absent() { w reg delete "$user_runtime" /f >/dev/null 2>&1; }

probe() { w "$(winpath "$probe")" "$@" 2>>"$work/probe.err" | tr -d '\r'; }
# Waits up to 30 s for a window titled $1 whose controls' texts match the extended regex $2, and
# leaves them in $work/page. The runner's status file ($3) ends the wait early.
wait_page() {
  for _ in $(seq 60); do
    probe texts "$1" >"$work/page" && grep -qE "$2" "$work/page" && return 0
    [ -n "${3:-}" ] && [ -f "$3" ] && break
    sleep 0.5
  done
  return 1
}
expect_page() {  # TITLE PATTERN WHAT
  wait_page "$1" "$2" || { fail "no $3; last seen: $(tr '\n' '|' <"$work/page")"; return 1; }
}
has_control() {  # CLASS TEXT [STATE]: a control of the page left by wait_page, "&" aside
  awk -F'\t' -v c="$1" -v t="$2" -v s="${3:-}" \
    '{ gsub(/&/, "", $4) } tolower($1) == tolower(c) && $4 == t && (s == "" || $3 == s) { found = 1 } END { exit !found }' "$work/page"
}
# The duvrel.exe processes running from the install folder: PID PARENT ELEVATED SID per line.
installed_programs() {
  # (The path goes through the environment: awk -v would read its backslashes as escapes.)
  probe procs duvrel.exe | want="$instdir_win\\duvrel.exe" awk -F'\t' 'tolower($5) == tolower(ENVIRON["want"]) { print $1, $2, $3, $4 }'
}
start_setup() {  # NAME ARGS...: the interactive setup in the background; NAME.status when it ends
  rm -f "$work/$1.status"
  (w "$(winpath "$work/$setup_name")" "${@:2}" >/dev/null 2>&1; echo $? >"$work/$1.status") &
  runners+=($!)
}
wait_status() {  # NAME: waits up to 30 s for the run to end, prints its status
  for _ in $(seq 300); do [ -f "$work/$1.status" ] && break; sleep 0.1; done
  cat "$work/$1.status" 2>/dev/null || echo "still running"
}
# Walks a started setup from its welcome page to its finish page.
through_to_finish() {  # NAME
  expect_page "Duvrel Setup" 'Welcome to Duvrel Setup' "welcome page" "$work/$1.status" || return 1
  probe click "Duvrel Setup" "Next >"
  expect_page "Duvrel Setup" 'Destination Folder' "folder page" "$work/$1.status" || return 1
  probe click "Duvrel Setup" "Install"
  expect_page "Duvrel Setup" 'Completing Duvrel Setup' "finish page" "$work/$1.status"
}
# No duvrel.exe may appear within a few seconds of the setup's end.
none_started() {
  sleep 3
  [ -z "$(installed_programs)" ] || fail "duvrel.exe was started: $(installed_programs)"
}

runtime_present
rm -rf "$instdir" "$datadir"

case_name="welcome, folder and finish pages; Start Duvrel"
start_setup ticked
if expect_page "Duvrel Setup" 'Welcome to Duvrel Setup' "welcome page" "$work/ticked.status"; then
  grep -q 'gives senior school students the Duvrel study tools' "$work/page" || fail "no sentence on what Duvrel is"
  has_control Button "Next >" || fail "no Next button"
  ! grep -qi 'nullsoft' "$work/page" || fail "the installer system's own name is shown"
  probe icon "Duvrel Setup" "$(winpath "$icon")" || fail "the setup's window does not carry the program's icon"
  # The setup asks for no elevation, so what it starts runs with the user's own rights.
  /usr/bin/python3 - "$work/$setup_name" <<'PY' || fail "the setup's manifest does not ask for the invoker's rights"
import re, sys, pefile
pe = pefile.PE(sys.argv[1])
manifests = [pe.get_data(leaf.data.struct.OffsetToData, leaf.data.struct.Size)
             for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries if kind.id == 24
             for name in kind.directory.entries for leaf in name.directory.entries]
levels = [level for m in manifests for level in re.findall(rb'requestedExecutionLevel level="(\w+)"', m)]
sys.exit(0 if levels == [b"asInvoker"] else 1)
PY
  probe click "Duvrel Setup" "Next >"
  if expect_page "Duvrel Setup" 'Destination Folder' "folder page" "$work/ticked.status"; then
    grep -qF "$instdir_win" "$work/page" || fail "folder page does not offer $instdir_win"
    has_control Static "Duvrel Setup" || fail "no branding text"
    ! grep -qi 'nullsoft' "$work/page" || fail "the installer system's own name is shown"
    probe click "Duvrel Setup" "Install"
  fi
  if expect_page "Duvrel Setup" 'Completing Duvrel Setup' "finish page" "$work/ticked.status"; then
    has_control Button "Start Duvrel" checked || fail "Start Duvrel is not a ticked check box"
    has_control Button "Finish" || fail "no Finish button"
    [ -f "$instdir/duvrel.exe" ] || fail "finish page shown before the program was installed"
    setup_line="$(probe procs "$setup_name" | awk -F'\t' '$1 != "self" { print $1, $3, $4; exit }')"
    self_line="$(probe procs "$setup_name" | awk -F'\t' '$1 == "self" { print $5 }')"
    read -r setup_pid setup_elevated setup_sid <<<"$setup_line"
    [ -n "${setup_pid:-}" ] || fail "the setup's process is not listed"
    [ -z "$(installed_programs)" ] || fail "duvrel.exe runs before Finish"
    # Wine has no WebView2 runtime: the program then stays in its missing-runtime dialog.
    runtime_absent
    probe click "Duvrel Setup" "Finish"
    [ "$(wait_status ticked)" = 0 ] || fail "setup exit $(cat "$work/ticked.status" 2>/dev/null)"
    started=""
    for _ in $(seq 30); do started="$(installed_programs)"; [ -n "$started" ] && break; sleep 0.5; done
    if [ -z "$started" ]; then fail "Finish did not start $instdir_win\\duvrel.exe"
    else
      read -r pid parent elevated sid <<<"$started"
      echo "started: duvrel.exe $pid, parent $parent (setup $setup_pid), elevated $elevated (setup $setup_elevated)"
      [ "$parent" = "$setup_pid" ] || fail "duvrel.exe's parent is $parent, not the setup's process $setup_pid"
      [ "$sid" = "$setup_sid" ] && [ "$sid" = "$self_line" ] || fail "duvrel.exe runs as $sid, the setup as $setup_sid"
      [ "$elevated" = "$setup_elevated" ] || fail "duvrel.exe's elevation $elevated differs from the setup's $setup_elevated"
    fi
    w taskkill /f /im duvrel.exe >/dev/null 2>&1
    runtime_present
  fi
fi

case_name="Start Duvrel unticked"
start_setup unticked
if through_to_finish unticked; then
  probe click "Duvrel Setup" "Start Duvrel"
  wait_page "Duvrel Setup" $'Start Duvrel' && sleep 0.5 && probe texts "Duvrel Setup" >"$work/page"
  has_control Button "Start Duvrel" unchecked || fail "the box did not untick: $(grep 'Start Duvrel' "$work/page")"
  probe click "Duvrel Setup" "Finish"
  [ "$(wait_status unticked)" = 0 ] || fail "setup exit $(cat "$work/unticked.status" 2>/dev/null)"
  none_started
fi

case_name="silent /S"
w "$(winpath "$work/$setup_name")" /S || fail "silent setup exit $?"
none_started

case_name="uninstaller pages keep the data choice"
mkdir -p "$datadir/EBWebView" && echo state >"$datadir/EBWebView/Local State"
rm -f "$work/uninstall.status"
(w "$instdir_win\\uninstall.exe" "_?=$instdir_win" >/dev/null 2>&1; echo $? >"$work/uninstall.status") &
runners+=($!)
if expect_page "Duvrel Uninstall" 'Uninstall Duvrel' "uninstaller's first page" "$work/uninstall.status"; then
  probe icon "Duvrel Uninstall" "$(winpath "$icon")" || fail "the uninstaller's window does not carry the program's icon"
  ! grep -qi 'nullsoft' "$work/page" || fail "the installer system's own name is shown"
  probe click "Duvrel Uninstall" "Next >"
  if expect_page "Duvrel Uninstall" 'Also remove my Duvrel browsing data' "data page" "$work/uninstall.status"; then
    grep -qF 'com.duvrelstudy.desktop' "$work/page" || fail "the data page does not say where the data is"
    probe click "Duvrel Uninstall" "Also remove my Duvrel browsing data"
    probe click "Duvrel Uninstall" "Uninstall"
    expect_page "Duvrel Uninstall" 'Finish' "uninstaller's finish page" "$work/uninstall.status" &&
      probe click "Duvrel Uninstall" "Finish"
  fi
fi
[ "$(wait_status uninstall)" = 0 ] || fail "uninstaller exit $(cat "$work/uninstall.status" 2>/dev/null)"
[ ! -e "$datadir" ] || fail "data folder kept although ticked"
[ ! -e "$instdir/duvrel.exe" ] || fail "program left"
rm -rf "$instdir"

[ "$failures" = 0 ] && echo "installer wizard tests: all passed"
exit $((failures > 0))
