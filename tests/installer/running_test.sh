#!/usr/bin/env bash
# Upgrading while Duvrel runs, under Wine. With 0.9 installed and its duvrel.exe running (it shows
# the missing-runtime dialog: Wine has no WebView2 runtime), the silent setup of the new version
# ends with status 6 and leaves every 0.9 file and the 0.9 entry as they were; interactively it
# asks again on Retry while Duvrel still runs and ends with 6 on Cancel; with /CLOSEAPP it
# closes the program (WM_CLOSE) and upgrades. A duvrel.exe running from another folder does not
# stop the upgrade; one that ignores WM_CLOSE makes /CLOSEAPP end with 7 after 10 s, nothing
# replaced. Also reports whether Wine itself lets a running program's file be overwritten.
#   running_test.sh NSI PACKAGE_DIR ICON VERIFY_SIGNER VERSION STUBBORN_APP WINDOW_PROBE
set -uo pipefail
nsi="$1" package="$2" icon="$3" verifier="$4" version="$5" stubborn="$6" probe="$7"
. "$(dirname "$0")/common.sh"
work="$(mktemp -d)"
runners=()
cleanup() {
  w taskkill /f /im duvrel.exe >/dev/null 2>&1
  for pid in "${runners[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
DISPLAY="$(cat "$session/display")"
export DISPLAY

# The old version's text files differ from the new one's, so "untouched" is visible.
cp -r "$package" "$work/old-package"
for f in THIRD-PARTY-NOTICES.txt WebView2Loader-LICENSE.txt; do echo "0.9" >>"$work/old-package/$f"; done
build_setup() {  # VERSION PACKAGE OUT
  makensis -V1 -DVERSION="$1" -DPACKAGE_DIR="$2" -DICON="$icon" -DVERIFY_SIGNER="$verifier" -DOUT="$3" \
    "$nsi" >/dev/null || { echo "makensis failed for $1" >&2; exit 1; }
}
build_setup 0.9.0 "$work/old-package" "$work/old-setup.exe"
build_setup "$version" "$package" "$work/new-setup.exe"

local_appdata="$(winenv LOCALAPPDATA)"
instdir_win="$local_appdata\\Programs\\Duvrel"
instdir="$(unixpath "$instdir_win")"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.duvrelstudy.desktop'
user_runtime="HKCU\\Software\\$runtime_client"
[ -n "$instdir" ] || { echo "no Wine folders" >&2; exit 1; }
runtime_present() { w reg add "$user_runtime" /v pv /d 145.0.3800.47 /f >/dev/null 2>&1; }
runtime_absent() { w reg delete "$user_runtime" /f >/dev/null 2>&1; }
error_windows() { xdotool search --name '^Error$' 2>/dev/null | grep -c .; }

start_program() {  # WINDOWS_EXE NAME: runs it until it shows its dialog; NAME.status when it ends
  local before; before=$(error_windows)
  runtime_absent
  (w "$1" >/dev/null 2>&1; echo $? >"$work/$2.status") &
  runners+=($!)
  for _ in $(seq 300); do
    [ "$(error_windows)" -gt "$before" ] && { runtime_present; return 0; }
    [ -f "$work/$2.status" ] && break
    sleep 0.1
  done
  runtime_present
  echo "$2 did not start (status $(cat "$work/$2.status" 2>/dev/null))" >&2
  exit 1
}
running() { [ ! -f "$work/$1.status" ]; }
same_files() {  # DIR: the install folder holds DIR's files, byte for byte
  local f
  for f in $(ls "$1"); do cmp -s "$1/$f" "$instdir/$f" || return 1; done
}
run_setup() { w "$(winpath "$1")" /S "${@:2}" 2>"$work/setup.err"; }

runtime_present
rm -rf "$instdir"
run_setup "$work/old-setup.exe" || { echo "0.9 setup failed" >&2; exit 1; }
same_files "$work/old-package" || { echo "0.9 not installed" >&2; exit 1; }

case_name="silent upgrade while running"
start_program "$instdir_win\\duvrel.exe" installed
start=$(now)
run_setup "$work/new-setup.exe"
got=$?
echo "timing: refused upgrade $(elapsed "$start") s"
[ "$got" = 6 ] || fail "exit $got, expected 6"
grep -q 'duvrel setup: Duvrel is running' "$work/setup.err" || fail "message: $(cat "$work/setup.err")"
same_files "$work/old-package" || fail "0.9 files were replaced"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = 0.9.0 ] || fail "entry changed to $(reg_value "$uninstall_key" DisplayVersion)"
running installed || fail "the program was closed without /CLOSEAPP"

case_name="interactive: retry, then cancel"
# The wizard and its message boxes all carry the setup's caption; X ids are never reused.
seen="$(xdotool search --name '^Duvrel Setup' 2>/dev/null | sort)"
next_window() {  # sets $found to a setup window not seen before
  local ids
  for _ in $(seq 300); do
    ids="$(xdotool search --name '^Duvrel Setup' 2>/dev/null | sort)"
    found="$(comm -13 <(echo "$seen") <(echo "$ids") | head -n1)"
    if [ -n "$found" ]; then
      seen="$(printf '%s\n%s\n' "$seen" "$found" | sort)"
      return 0
    fi
    [ -f "$work/interactive.status" ] && return 1
    sleep 0.1
  done
  return 1
}
press() { xdotool windowfocus --sync "$1" key "$2" 2>/dev/null; }
(w "$(winpath "$work/new-setup.exe")" >/dev/null 2>&1; echo $? >"$work/interactive.status") &
runners+=($!)
if ! next_window; then fail "no setup window"
else
  press "$found" Return  # the welcome page's Next
  sleep 1
  press "$found" Return  # the folder page's Install
  if ! next_window; then fail "no question while Duvrel runs"
  else
    w "$(winpath "$probe")" texts "Duvrel Setup" 2>/dev/null | tr -d '\r' | grep -qF 'Duvrel is running. Close it, then choose Retry.' ||
      fail "the question does not say: Duvrel is running. Close it, then choose Retry."
    press "$found" Return  # Retry while it still runs: asked again
    if ! next_window; then fail "Retry did not ask again"
    else
      press "$found" Escape  # Cancel
      next_window && press "$found" Return  # the closing message
    fi
  fi
fi
for _ in $(seq 100); do [ -f "$work/interactive.status" ] && break; sleep 0.1; done
if [ ! -f "$work/interactive.status" ]; then
  w taskkill /f /im new-setup.exe >/dev/null 2>&1
  fail "the setup did not end"
fi
[ "$(cat "$work/interactive.status" 2>/dev/null)" = 6 ] || fail "exit $(cat "$work/interactive.status" 2>/dev/null), expected 6"
same_files "$work/old-package" || fail "0.9 files were replaced"
running installed || fail "the program was closed"

case_name="silent upgrade with /CLOSEAPP"
start=$(now)
run_setup "$work/new-setup.exe" /CLOSEAPP || fail "exit $?, expected 0 ($(cat "$work/setup.err"))"
echo "timing: closing upgrade $(elapsed "$start") s"
running installed && fail "the program still runs"
same_files "$package" || fail "files not replaced by the new version's"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "entry is $(reg_value "$uninstall_key" DisplayVersion)"

case_name="/CLOSEAPP with a Duvrel that ignores WM_CLOSE"
cp -r "$work/old-package" "$work/stubborn-package"
cp "$stubborn" "$work/stubborn-package/duvrel.exe"
build_setup 0.9.0 "$work/stubborn-package" "$work/stubborn-setup.exe"
run_setup "$work/stubborn-setup.exe" || fail "installing the stubborn 0.9: exit $?"
stubborn_windows() { xdotool search --name '^Duvrel$' 2>/dev/null | grep -c .; }
before=$(stubborn_windows)
(w "$instdir_win\\duvrel.exe" >/dev/null 2>&1; echo $? >"$work/stubborn.status") &
runners+=($!)
for _ in $(seq 300); do [ "$(stubborn_windows)" -gt "$before" ] && break; sleep 0.1; done
[ "$(stubborn_windows)" -gt "$before" ] || fail "the stubborn program shows no window"
start=$(now)
run_setup "$work/new-setup.exe" /CLOSEAPP
got=$?
took="$(elapsed "$start")"
echo "timing: /CLOSEAPP giving up $took s"
[ "$got" = 7 ] || fail "exit $got, expected 7"
grep -q 'duvrel setup: Duvrel (process [0-9]*) did not close within 10 seconds' "$work/setup.err" ||
  fail "message: $(cat "$work/setup.err")"
[ "$(echo "$took >= 10" | bc)" = 1 ] || fail "gave up after $took s, before the 10 s"
same_files "$work/stubborn-package" || fail "files were replaced"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = 0.9.0 ] || fail "entry changed to $(reg_value "$uninstall_key" DisplayVersion)"
running stubborn || fail "the stubborn program ended"
w taskkill /f /im duvrel.exe >/dev/null 2>&1
for _ in $(seq 100); do running stubborn || break; sleep 0.1; done

case_name="running from another folder"
run_setup "$work/old-setup.exe" || fail "reinstalling 0.9: exit $?"
cp -r "$package" "$work/elsewhere"
start_program "$(winpath "$work/elsewhere/duvrel.exe")" elsewhere
run_setup "$work/new-setup.exe" || fail "exit $? with only another folder's duvrel.exe running"
same_files "$package" || fail "not upgraded"
running elsewhere || fail "the other folder's program was closed"

# Why the setup must look first: like Windows, Wine refuses to write over a running program's
# file, so an upgrade that went ahead would leave old and new files mixed.
case_name="writing over a running duvrel.exe"
if w cmd /c copy /y "$(winpath "$package/THIRD-PARTY-NOTICES.txt")" "$(winpath "$work/elsewhere/duvrel.exe")" \
   >/dev/null 2>&1 || cmp -s "$package/THIRD-PARTY-NOTICES.txt" "$work/elsewhere/duvrel.exe"; then
  fail "a running duvrel.exe was overwritten"
fi

w "$instdir_win\\uninstall.exe" /S "_?=$instdir_win" >/dev/null 2>&1
rm -rf "$instdir"
[ "$failures" = 0 ] && echo "installer running-program tests: all passed"
exit $((failures > 0))
