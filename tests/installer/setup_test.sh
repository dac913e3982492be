#!/usr/bin/env bash
# The per-user setup under Wine: silent install, upgrade over an older version, the uninstall
# entry and shortcut, silent uninstall with and without the data folder, and the WebView2 runtime
# step against a stand-in bootstrapper served from 127.0.0.1 (present, missing, and the ways the
# download or the bootstrapper can be unusable). Setups are built here with the loopback address.
#   setup_test.sh NSI PACKAGE_DIR ICON VERIFY_SIGNER STANDIN_BOOTSTRAPPER VERSION
set -uo pipefail
nsi="$1" package="$2" icon="$3" verifier="$4" standin="$5" version="$6"
. "$(dirname "$0")/common.sh"
work="$(mktemp -d)"
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# --- a loopback web server that records the paths asked for --------------------------------
mkdir -p "$work/www"
python3 - "$work/www" "$work/port" "$work/requests" <<'PY' &
import functools, http.server, sys
root, port_file, log = sys.argv[1:]
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        with open(log, "a") as f: f.write(self.path + "\n")
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=root))
with open(port_file, "w") as f: f.write(str(server.server_address[1]))
server.serve_forever()
PY
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
url="http://127.0.0.1:$(cat "$work/port")/bootstrapper.exe"
touch "$work/requests"

# --- setups, and stand-in bootstrappers signed in the ways that matter ------------------------
signer="Duvrel Test Bootstrapper"
build_setup() {  # VERSION OUT
  makensis -V1 -DVERSION="$1" -DPACKAGE_DIR="$package" -DICON="$icon" -DVERIFY_SIGNER="$verifier" \
    -DOUT="$2" -DRUNTIME_URL="$url" "-DRUNTIME_SIGNER=$signer" "$nsi" >/dev/null ||
    { echo "makensis failed for $1" >&2; exit 1; }
}
build_setup 0.9.0 "$work/old-setup.exe"
build_setup "$version" "$work/new-setup.exe"
make_cert() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$1" -keyout "$work/$2.key" \
    -out "$work/$2.pem" -addext extendedKeyUsage=codeSigning 2>/dev/null
}
sign() { osslsigncode sign -certs "$work/$1.pem" -key "$work/$1.key" -h sha256 -in "$standin" -out "$2" >/dev/null; }
make_cert "$signer" good && make_cert "Someone Else" other
cp "$standin" "$work/standin-unsigned.exe"
sign good "$work/signed-good.exe" && sign other "$work/signed-other.exe" || exit 1
cp "$work/signed-good.exe" "$work/tampered.exe"
printf 'X' | dd of="$work/tampered.exe" bs=1 seek=1200 conv=notrunc 2>/dev/null

# --- where things land ------------------------------------------------------------------------
local_appdata="$(winenv LOCALAPPDATA)"
instdir_win="$local_appdata\\Programs\\Duvrel"
instdir="$(unixpath "$instdir_win")"
datadir="$(unixpath "$local_appdata")/com.duvrelstudy.desktop"
shortcut="$(unixpath "$(winenv APPDATA)")/Microsoft/Windows/Start Menu/Programs/Duvrel.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.duvrelstudy.desktop'
user_runtime="HKCU\\Software\\$runtime_client"
machine_runtime="HKLM\\SOFTWARE\\WOW6432Node\\$runtime_client"
bootstrap_log="$work/bootstrapper-args.txt"
export DUVREL_STANDIN_BOOTSTRAPPER_LOG="$(winpath "$bootstrap_log")"
[ -n "$local_appdata" ] && [ -n "$instdir" ] || { echo "no Wine folders" >&2; exit 1; }

runtime_present() { w reg add "$user_runtime" /v pv /d 145.0.3800.47 /f >/dev/null 2>&1; }
runtime_absent() {
  w reg delete "$user_runtime" /f >/dev/null 2>&1
  w reg delete "$machine_runtime" /f >/dev/null 2>&1
  [ -z "$(reg_value "$user_runtime" pv)" ] || { echo "cannot clear the runtime value" >&2; exit 1; }
}
run_setup() { rm -f "$bootstrap_log"; : >"$work/requests"; w "$(winpath "$1")" /S 2>"$work/setup.err"; }
# The uninstaller copies itself to the temporary folder and returns at once unless given _?=, so
# it runs in place; then it cannot delete its own file, which is all it may leave.
run_uninstaller() {
  w "$instdir_win\\uninstall.exe" /S "$@" "_?=$instdir_win"
  local status=$?
  [ "$(ls -A "$instdir" 2>/dev/null)" = "uninstall.exe" ] || fail "left in $instdir: $(ls -A "$instdir" | tr '\n' ' ')"
  rm -rf "$instdir"
  return $status
}
nothing_installed() {
  [ ! -e "$instdir" ] || fail "install folder exists: $(ls -A "$instdir" | tr '\n' ' ')"
  [ ! -e "$shortcut" ] || fail "shortcut exists"
  ! key_exists "$uninstall_key" || fail "uninstall entry exists"
}

# --- install an older version, then upgrade over it in place -------------------------------
case_name="install and upgrade"
runtime_present
rm -rf "$instdir" "$datadir"
start=$(now)
run_setup "$work/old-setup.exe" || fail "old setup exit $?"
echo "timing: install $(elapsed "$start") s"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = 0.9.0 ] || fail "old version not registered"
start=$(now)
run_setup "$work/new-setup.exe" || fail "new setup exit $?"
echo "timing: upgrade $(elapsed "$start") s"
for f in duvrel.exe WebView2Loader.dll WebView2Loader-LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  cmp -s "$package/$f" "$instdir/$f" || fail "$f differs from the package"
done
[ "$(ls -A "$instdir" | LC_ALL=C sort | tr '\n' ' ')" = "THIRD-PARTY-NOTICES.txt WebView2Loader-LICENSE.txt WebView2Loader.dll duvrel.exe uninstall.exe " ] ||
  fail "install folder holds: $(ls -A "$instdir" | tr '\n' ' ')"
[ -s "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
# The shortcut names the installed program (as UTF-16 in the link's string data).
grep -qaF 'duvrel.exe' "$shortcut" || LC_ALL=C grep -qaP 'd\x00u\x00v\x00r\x00e\x00l\x00\.\x00e\x00x\x00e' "$shortcut" ||
  fail "shortcut does not name duvrel.exe"
expect_value() {
  local got; got="$(reg_value "$uninstall_key" "$1")"
  [ "$got" = "$2" ] || fail "$1 is '$got', expected '$2'"
}
expect_value DisplayName Duvrel
expect_value DisplayVersion "$version"
expect_value Publisher Duvrel
expect_value DisplayIcon "$instdir_win\\duvrel.exe,0"
expect_value InstallLocation "$instdir_win"
expect_value UninstallString "\"$instdir_win\\uninstall.exe\""
expect_value QuietUninstallString "\"$instdir_win\\uninstall.exe\" /S"
size_kb=$(( $(reg_value "$uninstall_key" EstimatedSize) ))
package_kb=$(( $(du -sk --apparent-size "$package" | cut -f1) ))
[ "$size_kb" -ge "$package_kb" ] || fail "EstimatedSize $size_kb KB is below the package's $package_kb KB"
[ ! -s "$work/requests" ] && [ ! -e "$bootstrap_log" ] || fail "runtime fetched although present"

# --- the installed program starts: without a runtime (Wine has none) it shows its error dialog ---
case_name="installed program starts"
runtime_absent
DISPLAY="$(cat "$session/display")"
export DISPLAY
error_windows() { xdotool search --name '^Error$' 2>/dev/null | grep -c .; }
(w "$instdir_win\\duvrel.exe" >/dev/null 2>"$work/program.err"; echo $? >"$work/program.status") &
program_runner=$!
shown=0
for _ in $(seq 600); do
  [ "$(error_windows)" -gt 0 ] && { shown=1; break; }
  [ -f "$work/program.status" ] && break
  sleep 0.1
done
if [ "$shown" = 1 ]; then
  xdotool key Return
  for _ in $(seq 300); do [ -f "$work/program.status" ] && break; sleep 0.1; done
  grep -q 'Could not find the webview runtime' "$work/program.err" ||
    fail "no start-up report: $(cat "$work/program.err")"
else
  fail "no dialog (status $(cat "$work/program.status" 2>/dev/null), stderr: $(cat "$work/program.err"))"
fi
if [ ! -f "$work/program.status" ]; then
  fail "the program did not end"
  w taskkill /f /im duvrel.exe >/dev/null 2>&1
fi
wait "$program_runner" 2>/dev/null
runtime_present

# --- silent uninstall keeps the data folder; /REMOVEDATA removes it --------------------------
case_name="uninstall keeps data"
mkdir -p "$datadir/EBWebView" && echo state >"$datadir/EBWebView/Local State"
start=$(now)
run_uninstaller || fail "uninstaller exit $?"
echo "timing: uninstall $(elapsed "$start") s"
nothing_installed
[ -f "$datadir/EBWebView/Local State" ] || fail "data folder removed without /REMOVEDATA"

case_name="uninstall /REMOVEDATA"
run_setup "$work/new-setup.exe" || fail "setup exit $?"
run_uninstaller /REMOVEDATA || fail "uninstaller exit $?"
nothing_installed
[ ! -e "$datadir" ] || fail "data folder kept with /REMOVEDATA"

# --- runtime missing: the signed stand-in is downloaded, checked and run silently ----------
case_name="runtime missing"
runtime_absent
cp "$work/signed-good.exe" "$work/www/bootstrapper.exe"
run_setup "$work/new-setup.exe" || fail "setup exit $? ($(cat "$work/setup.err"))"
grep -qx '/bootstrapper.exe' "$work/requests" || fail "bootstrapper not requested"
tr -d '\r' <"$bootstrap_log" 2>/dev/null | grep -q '" /silent /install$' || fail "bootstrapper run as: $(cat "$bootstrap_log" 2>/dev/null)"
[ "$(wc -l <"$bootstrap_log" 2>/dev/null)" = 1 ] || fail "bootstrapper not run exactly once"
[ -n "$(reg_value "$user_runtime" pv)" ] || fail "runtime not recorded"
[ -f "$instdir/duvrel.exe" ] || fail "program not installed after the runtime"
run_uninstaller /REMOVEDATA || fail "uninstaller exit $?"

# --- each unusable runtime installer ends the setup before anything is installed -----------
# name | file served (none: 404, which Wine's download call reports as success; the signature
# check then refuses the error page) | bootstrapper fails | exit status | bootstrapper runs | bootstrapper fails | exit status | bootstrapper runs
while IFS='|' read -r name served failing status runs; do
  case_name="$name"
  runtime_absent
  rm -f "$work/www/bootstrapper.exe"
  [ "$served" = none ] || cp "$work/$served" "$work/www/bootstrapper.exe"
  if [ "$failing" = yes ]; then export DUVREL_STANDIN_BOOTSTRAPPER_FAIL=1; else unset DUVREL_STANDIN_BOOTSTRAPPER_FAIL; fi
  run_setup "$work/new-setup.exe"
  got=$?
  [ "$got" = "$status" ] || fail "exit $got, expected $status"
  grep -q 'duvrel setup: .*WebView2 runtime' "$work/setup.err" || fail "no message on standard error"
  if [ "$runs" = yes ]; then [ -s "$bootstrap_log" ] || fail "bootstrapper not run"
  else [ ! -e "$bootstrap_log" ] || fail "rejected bootstrapper was run"; fi
  nothing_installed
done <<'CASES'
not found|none|no|4|no
unsigned|standin-unsigned.exe|no|4|no
signed by another name|signed-other.exe|no|4|no
altered after signing|tampered.exe|no|4|no
bootstrapper fails|signed-good.exe|yes|5|yes
CASES
unset DUVREL_STANDIN_BOOTSTRAPPER_FAIL

case_name="download fails"
kill "$server_pid" && wait "$server_pid" 2>/dev/null
server_pid=""
run_setup "$work/new-setup.exe"
got=$?
[ "$got" = 3 ] || fail "exit $got, expected 3"
grep -q 'duvrel setup: The WebView2 runtime could not be downloaded' "$work/setup.err" || fail "message: $(cat "$work/setup.err")"
[ ! -e "$bootstrap_log" ] || fail "bootstrapper run"
nothing_installed
runtime_absent

echo "sizes: setup $(stat -c %s "$work/new-setup.exe") bytes"
[ "$failures" = 0 ] && echo "installer setup tests: all passed"
exit $((failures > 0))
