#!/usr/bin/env bash
# The per-machine MSI under Wine: refused without the per-machine WebView2 runtime; with it,
# msiexec /i /qn installs the files, shortcut and Add/Remove Programs entry; a newer version
# replaces an older one (same UpgradeCode), an older one is refused; msiexec /x /qn removes all.
# Interactively (full UI) it shows its progress dialog while installing and its finish dialog,
# which says whether Duvrel was installed or removed.
#   msi_test.sh WXS PACKAGE_DIR ICON VERSION WINDOW_PROBE
set -uo pipefail
wxs="$1" package="$2" icon="$3" version="$4" probe="$5"
. "$(dirname "$0")/common.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# wixl reads sources relative to its working folder.
build_msi() {  # VERSION OUT (each version a product of its own, as the build makes them)
  (cd / && wixl -a x64 -D Version="$1" -D ProductCode="{$(cat /proc/sys/kernel/random/uuid)}" -D PackageDir="${package#/}" -D Icon="${icon#/}" -o "$2" "$wxs") \
    >/dev/null 2>&1 || { echo "wixl failed for $1" >&2; exit 1; }
  "$(dirname "$wxs")/msi-ui/add-ui.sh" "$2" || { echo "adding the dialogs failed for $1" >&2; exit 1; }
}
build_msi 0.9.0 "$work/old.msi"
build_msi "$version" "$work/new.msi"

machine_runtime="HKLM\\SOFTWARE\\WOW6432Node\\$runtime_client"
programs="$(unixpath "$(winenv ProgramW6432)")"
[ -n "$programs" ] || programs="$(unixpath "$(winenv ProgramFiles)")"
instdir="$programs/Duvrel"
# Wine puts the per-machine shortcut in the user's Programs folder; Windows puts it in the
# all-users one. Either counts.
shortcuts=("$(unixpath "$(winenv ProgramData)")/Microsoft/Windows/Start Menu/Programs/Duvrel.lnk"
           "$(unixpath "$(winenv APPDATA)")/Microsoft/Windows/Start Menu/Programs/Duvrel.lnk")
msiexec() { w msiexec "$@" /qn; }
arp_version() {  # the DisplayVersion of the entry named Duvrel, empty when none
  w reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    awk '/^HKEY/ { key = $0 } $1 == "DisplayName" && $3 == "Duvrel" { found[key] = 1 }
         $1 == "DisplayVersion" { v[key] = $3 } END { for (k in found) print v[k] }'
}
shortcut_count() { local n=0 s; for s in "${shortcuts[@]}"; do [ -e "$s" ] && n=$((n + 1)); done; echo $n; }
nothing_installed() {
  [ ! -e "$instdir" ] || fail "install folder exists: $(ls -A "$instdir" | tr '\n' ' ')"
  [ "$(shortcut_count)" = 0 ] || fail "shortcut left"
  [ -z "$(arp_version)" ] || fail "Add/Remove Programs entry left"
}

case_name="no runtime"
w reg delete "$machine_runtime" /f >/dev/null 2>&1
msiexec /i "$(winpath "$work/new.msi")" && fail "installed without the runtime"
nothing_installed

case_name="install"
w reg add "$machine_runtime" /v pv /d 145.0.3800.47 /f >/dev/null 2>&1
start=$(now)
msiexec /i "$(winpath "$work/old.msi")" || fail "msiexec /i exit $?"
echo "timing: msi install $(elapsed "$start") s"
[ "$(arp_version)" = 0.9.0 ] || fail "entry version '$(arp_version)'"
case_name="major upgrade"
start=$(now)
msiexec /i "$(winpath "$work/new.msi")" || fail "msiexec /i exit $?"
echo "timing: msi upgrade $(elapsed "$start") s"
[ "$(arp_version)" = "$version" ] || fail "entries after the upgrade: '$(arp_version | tr '\n' ' ')'"
for f in duvrel.exe WebView2Loader.dll WebView2Loader-LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  cmp -s "$package/$f" "$instdir/$f" || fail "$f differs from the package"
done
[ "$(ls -A "$instdir" | wc -l)" = 4 ] || fail "install folder holds: $(ls -A "$instdir" | tr '\n' ' ')"
[ "$(shortcut_count)" = 1 ] || fail "expected one shortcut, found $(shortcut_count)"
case_name="downgrade refused"
msiexec /i "$(winpath "$work/old.msi")" && fail "older version installed over a newer one"
[ "$(arp_version)" = "$version" ] || fail "entry changed to '$(arp_version)'"

case_name="uninstall"
start=$(now)
msiexec /x "$(winpath "$work/new.msi")" || fail "msiexec /x exit $?"
echo "timing: msi uninstall $(elapsed "$start") s"
nothing_installed
w reg delete "$machine_runtime" /f >/dev/null 2>&1

case_name="interactive: progress and finish dialogs"
DISPLAY="$(cat "$session/display")"
export DISPLAY
probe() { w "$(winpath "$probe")" "$@" 2>/dev/null | tr -d '\r'; }
finish_page() {  # STATUS_FILE: waits for the finish dialog, leaves its texts in $work/finish
  for _ in $(seq 100); do
    probe texts "Duvrel Setup" >"$work/finish" && grep -q 'Completing Duvrel Setup' "$work/finish" && return 0
    [ -f "$1" ] && break
    sleep 0.3
  done
  return 1
}
w reg add "$machine_runtime" /v pv /d 145.0.3800.47 /f >/dev/null 2>&1
# The progress dialog shows only while the files go in: the probe looks for it every 10 ms.
(probe wait "Duvrel Setup" "Installing Duvrel" 60 >"$work/progress"; echo $? >"$work/progress.status") &
watcher=$!
sleep 2
(w msiexec /i "$(winpath "$work/new.msi")" >/dev/null 2>&1; echo $? >"$work/install.status") &
if finish_page "$work/install.status"; then
  grep -q 'has been installed' "$work/finish" || fail "finish dialog: $(tr '\n' '|' <"$work/finish")"
  [ -f "$instdir/duvrel.exe" ] || fail "finish dialog before the files were installed"
  probe click "Duvrel Setup" "Finish"
else
  fail "no finish dialog (status $(cat "$work/install.status" 2>/dev/null))"
fi
wait "$watcher"
[ "$(cat "$work/progress.status")" = 0 ] && grep -q 'msctls_progress32' "$work/progress" ||
  fail "no progress dialog with a progress bar: $(tr '\n' '|' <"$work/progress")"
for _ in $(seq 100); do [ -f "$work/install.status" ] && break; sleep 0.1; done
[ "$(cat "$work/install.status" 2>/dev/null)" = 0 ] || fail "msiexec /i exit $(cat "$work/install.status" 2>/dev/null)"
[ "$(arp_version)" = "$version" ] || fail "entry version '$(arp_version)'"
(w msiexec /x "$(winpath "$work/new.msi")" >/dev/null 2>&1; echo $? >"$work/remove.status") &
if finish_page "$work/remove.status"; then
  grep -q 'has been removed' "$work/finish" || fail "finish dialog on removal: $(tr '\n' '|' <"$work/finish")"
  probe click "Duvrel Setup" "Finish"
else
  fail "no finish dialog on removal"
fi
for _ in $(seq 100); do [ -f "$work/remove.status" ] && break; sleep 0.1; done
[ "$(cat "$work/remove.status" 2>/dev/null)" = 0 ] || fail "msiexec /x exit $(cat "$work/remove.status" 2>/dev/null)"
nothing_installed
w reg delete "$machine_runtime" /f >/dev/null 2>&1

echo "sizes: msi $(stat -c %s "$work/new.msi") bytes"
[ "$failures" = 0 ] && echo "installer msi tests: all passed"
exit $((failures > 0))
