#!/usr/bin/env bash
# Builds the setup and the MSI from the package folder so that the same commit gives the same
# bytes: the time everything is stamped with is the last commit's (SOURCE_DATE_EPOCH when set),
# the setup stores no file times (SetDateSave off), wixl reads inputs with that time and runs
# with its clock frozen there, the MSI's ProductCode is fixed per version, and its package code
# (which wixl always draws at random) is replaced by one derived from the package's content.
#   build-installers.sh VERSION PRODUCT_CODE PACKAGE_DIR ICON VERIFY_SIGNER SETUP_OUT MSI_OUT
#                       [CERT KEY] [-- extra makensis flags]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
version="$1" product_code="$2" package="$3" icon="$4" verifier="$5" setup="$6" msi="$7"
shift 7
cert="" key=""
if [ $# -ge 2 ] && [ "$1" != -- ]; then cert="$1" key="$2"; shift 2; fi
[ "${1:-}" = -- ] && shift
python=/usr/bin/python3

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$here" log -1 --format=%ct 2>/dev/null)" ||
    { echo "build-installers: not a git checkout: set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
stamp="$(TZ=UTC date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$(dirname "$setup")" "$(dirname "$msi")"
rm -f "$setup" "$msi"

sign_flags=()
if [ -n "$cert" ]; then
  "$here/sign.sh" "$cert" "$key" "$package/duvrel.exe"
  sign_flags=(-DSIGN_CERT="$cert" -DSIGN_KEY="$key")
fi

makensis -V2 -WX -DVERSION="$version" -DPACKAGE_DIR="$package" -DICON="$icon" \
  -DVERIFY_SIGNER="$verifier" -DOUT="$setup" "${sign_flags[@]}" "$@" "$here/duvrel.nsi"

# wixl takes the cabinet's file times from its inputs: give them the commit's time.
cp -r "$package" "$work/package"
cp "$icon" "$work/icon.ico"
find "$work" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
# wixl reads sources relative to its working folder, hence the paths from the root.
# (Its "unimplemented" notes on standard error are shown only when it fails.)
(cd / && TZ=UTC faketime -f "$stamp" wixl -a x64 -D Version="$version" -D ProductCode="$product_code" \
   -D PackageDir="${work#/}/package" -D Icon="${work#/}/icon.ico" -o "$msi" "$here/duvrel.wxs") 2>"$work/wixl.err" ||
  { cat "$work/wixl.err" >&2; exit 1; }
# wixl authors no dialogs: the progress and finish dialogs are tables added beside its output.
TZ=UTC faketime -f "$stamp" "$here/msi-ui/add-ui.sh" "$msi"
"$python" "$here/release/msi_stamp.py" "$msi" "$version" "$package" "$here/duvrel.wxs" "$here"/msi-ui/*
if [ -n "$cert" ]; then
  "$here/sign.sh" "$cert" "$key" "$msi"
fi
