#!/usr/bin/env bash
# Code signing with a throwaway certificate, the way the installers target does it: the program,
# the setup, the uninstaller the setup writes and the MSI carry signatures that verify against
# that certificate, and not against another one.
#   signing_test.sh INSTALLER_DIR PACKAGE_DIR ICON VERIFY_SIGNER
set -uo pipefail
installer="$1" package="$2" icon="$3" verifier="$4"
. "$(dirname "$0")/common.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for name in publisher stranger; do
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Duvrel Test $name" \
    -keyout "$work/$name.key" -out "$work/$name.pem" -addext extendedKeyUsage=codeSigning 2>/dev/null ||
    exit 1
done
cp -r "$package" "$work/package"
sign="$installer/sign.sh"
"$sign" "$work/publisher.pem" "$work/publisher.key" "$work/package/duvrel.exe" || fail "signing the program"
makensis -V1 -DVERSION=1.0.0 -DPACKAGE_DIR="$work/package" -DICON="$icon" -DVERIFY_SIGNER="$verifier" \
  -DOUT="$work/setup.exe" -DSIGN_CERT="$work/publisher.pem" -DSIGN_KEY="$work/publisher.key" \
  -DRUNTIME_URL=http://127.0.0.1:9/none "$installer/duvrel.nsi" >/dev/null || fail "makensis"
(cd / && wixl -a x64 -D Version=1.0.0 -D ProductCode="{00000000-0000-0000-0000-000000000001}" -D PackageDir="${work#/}/package" -D Icon="${icon#/}" \
  -o "$work/duvrel.msi" "$installer/duvrel.wxs") >/dev/null 2>&1 || fail "wixl"
"$sign" "$work/publisher.pem" "$work/publisher.key" "$work/duvrel.msi" || fail "signing the MSI"

# The uninstaller exists only once the setup has run (the runtime is marked present, so the
# setup never goes to the address above).
w reg add "HKCU\\Software\\$runtime_client" /v pv /d 145.0.3800.47 /f >/dev/null 2>&1
instdir_win="$(winenv LOCALAPPDATA)\\Programs\\Duvrel"
instdir="$(unixpath "$instdir_win")"
w "$(winpath "$work/setup.exe")" /S || fail "setup exit $?"
cp "$instdir/uninstall.exe" "$work/uninstall.exe" 2>/dev/null || fail "no uninstaller installed"
w "$instdir_win\\uninstall.exe" /S /REMOVEDATA "_?=$instdir_win" || fail "uninstaller exit $?"
rm -rf "$instdir"
w reg delete "HKCU\\Software\\$runtime_client" /f >/dev/null 2>&1

for file in package/duvrel.exe setup.exe uninstall.exe duvrel.msi; do
  case_name="$file"
  osslsigncode verify -CAfile "$work/publisher.pem" -in "$work/$file" >"$work/verify.out" 2>&1 ||
    fail "does not verify: $(tail -n 3 "$work/verify.out" | tr '\n' ' ')"
  grep -q 'Number of verified signatures: 1' "$work/verify.out" || fail "not exactly one signature"
  osslsigncode verify -CAfile "$work/stranger.pem" -in "$work/$file" >/dev/null 2>&1 &&
    fail "verifies against another certificate"
done
# Under Windows' own check the program is signed by the publisher (Wine does not check the root).
case_name="verify_signer"
w "$verifier" "$(winpath "$work/package/duvrel.exe")" "Duvrel Test publisher" 2>/dev/null ||
  fail "verify_signer refused the signed program (exit $?)"
[ "$failures" = 0 ] && echo "installer signing tests: all passed"
exit $((failures > 0))
