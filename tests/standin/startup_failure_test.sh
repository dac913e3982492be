#!/usr/bin/env bash
# The real program's start-up when its web view data folder cannot be used, with the stand-in
# runtime: the folder replaced by a file of its name.
#   blocked     the fallback under the temporary folder blocked too (a file of its name: Wine sets
#               the temporary folder from its registry, not from TEMP), no standard error: the
#               error dialog titled Duvrel names the folder and the reason in words; closed, the
#               program ends through its fatal path
#   stderr      the same with standard error open: no dialog, the report on standard error
#   fallback    the temporary folder usable: the web view is made with its data there, the page
#               loads, and the one-time notice says why
#   in_use      the environment refused with ERROR_INVALID_STATE (another program uses the data
#               folder with other options), no standard error: the dialog says so in words
#   startup_failure_test.sh PROGRAM STANDIN_DLL DIALOG_PROBE
set -uo pipefail
program="$1" standin="$2" probe="$3"
session="${DUVREL_WINE_SESSION:?}"
here="$(cd "$(dirname "$0")" && pwd)"
wine_run="$here/../../scripts/wine-run.sh"
export DISPLAY="$(cat "$session/display")"
user="$(id -un)"
local_app_data="$session/prefix/drive_c/users/$user/AppData/Local"
data_folder="$local_app_data/com.duvrelstudy.desktop"
windows_data_folder="C:\\users\\$user\\AppData\\Local\\com.duvrelstudy.desktop"
[ -d "$local_app_data" ] || { echo "FAIL: no $local_app_data in the Wine prefix"; exit 1; }

failures=0
fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }
ok() { echo "ok [$case_name]: $*"; }

# The data folder is put back as it was, whatever happens.
saved=""
if [ -e "$data_folder" ]; then saved="$data_folder.saved-$$"; mv "$data_folder" "$saved"; fi
temp="$session/prefix/drive_c/users/$user/Temp"
fallback="$temp/com.duvrelstudy.desktop"
windows_fallback="C:\\users\\$user\\Temp\\com.duvrelstudy.desktop"
cleanup() {
  rm -rf "$data_folder" "$fallback"
  [ -n "$saved" ] && mv "$saved" "$data_folder"
}
trap cleanup EXIT
mkdir -p "$temp"
rm -rf "$fallback"
printf 'not a folder' >"$data_folder"
block_fallback() { rm -rf "$fallback"; printf 'not a folder' >"$fallback"; }

dialogs() { xdotool search --name '^Duvrel$' 2>/dev/null | while read -r w; do
  xprop -id "$w" WM_TRANSIENT_FOR 2>/dev/null | grep -q window && echo "$w"; done | grep -c .; }
probe_text() { "$wine_run" "$probe" Duvrel 2>/dev/null | tr -d '\r'; }

start() {  # start CASE STDERR: runs the program in a folder of its own
  case_name="$1"
  dir="$(mktemp -d "${TMPDIR:-/tmp}/duvrel-startup-failure-XXXXXX")"
  cp "$program" "$dir/"
  cp "$standin" "$dir/WebView2Loader.dll"
  (
    cd "$dir"
    export DUVREL_STANDIN_RECORD="$dir/record.jsonl"
    if [ "$2" = closed ]; then
      # As Explorer starts it: no standard error at all. (Under Wine, 2>&- leaves the program a
      # handle to whatever file Wine opened next on descriptor 2; a program started by another
      # Windows program without handles to pass gets none, as on Windows.)
      "$wine_run" cmd /c start /wait "Z:${dir//\//\\}\\$(basename "$program")" >/dev/null 2>&1
    else
      "$wine_run" "./$(basename "$program")" >/dev/null 2>"$dir/stderr.txt"
    fi
    echo $? >"$dir/status"
  ) &
  runner=$!
}
stop() {
  local proc
  if [ ! -f "$dir/status" ]; then
    for proc in /proc/[0-9]*; do
      [ "$(readlink "$proc/cwd" 2>/dev/null)" = "$dir" ] && kill -KILL "${proc#/proc/}" 2>/dev/null
    done
  fi
  wait "$runner" 2>/dev/null
  rm -rf "$dir"
}
wait_for() {  # wait_for TENTHS COMMAND...
  local n="$1"
  shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
# A dialog titled Duvrel with its text in place.
has_dialog() { probe_text | grep -qv '^owner'; }
# The dialog's window on the X side: the one titled Duvrel with an owner.
dialog_window() {
  local w
  for w in $(xdotool search --name '^Duvrel$' 2>/dev/null); do
    xprop -id "$w" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && { echo "$w"; return; }
  done
}
# SCREENSHOT=PREFIX keeps a picture of each dialog as PREFIX-CASE.png (for the README).
picture() { [ -n "${SCREENSHOT:-}" ] && import -window "$(dialog_window)" "$SCREENSHOT-$case_name.png"; }
# The dialog given the keyboard, and Return.
answer_dialog() {
  local w
  for w in $(xdotool search --name '^Duvrel$' 2>/dev/null); do
    xprop -id "$w" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' || continue
    xdotool windowfocus --sync "$w" 2>/dev/null
  done
  xdotool key Return
}
ended() { [ -f "$dir/status" ]; }
no_dialog() { ! has_dialog; }

# --- both folders blocked, no standard error --------------------------------------------------------
block_fallback
start blocked closed
if wait_for 300 has_dialog; then
  text="$(probe_text)"
  grep -qF "Duvrel could not create its web view data folder $windows_data_folder: a file of that name is in the way." <<<"$text" &&
    ok "the dialog names the folder and the reason" || fail "the dialog says: $text"
  grep -qF 'Failed to setup app:' <<<"$text" && ok "and carries the technical report" ||
    fail "no technical report in: $text"
  picture
  answer_dialog
  wait_for 100 ended && ok "closing it ends the program (status $(cat "$dir/status"))" ||
    fail "still running after the dialog closed"
  [ "$(cat "$dir/status" 2>/dev/null)" != 0 ] || fail "ended with status 0"
else
  fail "no dialog (status $(cat "$dir/status" 2>/dev/null))"
fi
stop

# --- the same with standard error open: the report there, no dialog ------------------------------
start stderr open
wait_for 300 ended && ok "ended by itself (status $(cat "$dir/status"))" || fail "did not end"
has_dialog && fail "a dialog appeared"
grep -qF "Failed to setup app:" "$dir/stderr.txt" && grep -qF "$windows_data_folder" "$dir/stderr.txt" &&
  ok "the report, naming the folder, is on standard error" ||
  fail "standard error: $(cat "$dir/stderr.txt")"
stop

# --- the fallback usable: the page loads and the notice says why ----------------------------------
rm -f "$fallback"
start fallback closed
if wait_for 300 has_dialog; then
  text="$(probe_text)"
  grep -qF "Duvrel can't keep your sign-in on this computer: its data folder $windows_data_folder could not be used (a file of that name is in the way)." <<<"$text" &&
    ok "the notice says why" || fail "the notice says: $text"
  grep -qx $'owner\t1' <<<"$text" && ok "it is owned by the main window" || fail "no owner: $text"
  picture
  answer_dialog
  wait_for 50 no_dialog || true
  sleep 1
  has_dialog && fail "the notice is still there, or a second one came"
  grep -qF "\"userDataFolder\":\"${windows_fallback//\\/\\\\}\"" "$dir/record.jsonl" &&
    ok "the web view's data is in the temporary folder" ||
    fail "environment: $(grep -o '"userDataFolder":[^,]*' "$dir/record.jsonl")"
  grep -q '"call":"ICoreWebView2.Navigate"' "$dir/record.jsonl" && ok "the page loads" ||
    fail "no navigation recorded"
  xdotool search --name '^Duvrel$' 2>/dev/null | head -n1 | xargs -r -I{} xdotool windowclose {} 2>/dev/null
  wait_for 100 ended || true
else
  fail "no notice (status $(cat "$dir/status" 2>/dev/null))"
fi
stop

# --- the data folder in use by another program with other options: the reason in words ----------
rm -f "$fallback"
rm -rf "$data_folder"
export DUVREL_STANDIN_FAIL_ENVIRONMENT=0x8007139F
start in_use closed
if wait_for 300 has_dialog; then
  text="$(probe_text)"
  grep -qF "Duvrel could not start its web view with the folder $windows_data_folder: another program is using the web view data folder with other options." <<<"$text" &&
    ok "the dialog says what failed in words" || fail "the dialog says: $text"
  answer_dialog
  wait_for 100 ended || fail "still running after the dialog closed"
else
  fail "no dialog (status $(cat "$dir/status" 2>/dev/null))"
fi
stop
unset DUVREL_STANDIN_FAIL_ENVIRONMENT

[ "$failures" -eq 0 ]
