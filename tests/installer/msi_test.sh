#!/usr/bin/env bash
# The per-machine MSI under Wine: refused without the per-machine WebView2 runtime; with it,
# msiexec /i /qn installs the files, shortcut and Add/Remove Programs entry; a newer version
# replaces an older one (same UpgradeCode), an older one is refused; msiexec /x /qn removes all.
#   msi_test.sh WXS PACKAGE_DIR ICON VERSION
set -uo pipefail
wxs="$1" package="$2" icon="$3" version="$4"
. "$(dirname "$0")/common.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# wixl reads sources relative to its working folder.
build_msi() {  # VERSION OUT (each version a product of its own, as the build makes them)
  (cd / && wixl -a x64 -D Version="$1" -D ProductCode="{$(cat /proc/sys/kernel/random/uuid)}" -D PackageDir="${package#/}" -D Icon="${icon#/}" -o "$2" "$wxs") \
    >/dev/null 2>&1 || { echo "wixl failed for $1" >&2; exit 1; }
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

echo "sizes: msi $(stat -c %s "$work/new.msi") bytes"
[ "$failures" = 0 ] && echo "installer msi tests: all passed"
exit $((failures > 0))
