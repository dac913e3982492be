#!/usr/bin/env bash
# Writes the release folder: the setup and the MSI, a portable zip of the package, the third-party
# notices, the bill of materials (SPDX 2.3), the winget manifests and SHA256SUMS over all of them.
# Everything is stamped with the last commit's time (SOURCE_DATE_EPOCH when set).
#   release.sh VERSION URL PACKAGE_DIR SETUP MSI OUT_DIR PYTHON COMPONENT_ARGS...
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
version="$1" url="$2" package="$3" setup="$4" msi="$5" out="$6" python="$7"
shift 7
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$here" log -1 --format=%ct 2>/dev/null)" ||
    { echo "release: not a git checkout: set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH

rm -rf "$out"
mkdir -p "$out"
cp "$setup" "$msi" "$package/THIRD-PARTY-NOTICES.txt" "$out/"
"$python" "$here/release/zip_package.py" "$package" "Duvrel-$version" "$out/duvrel-$version-portable.zip"
"$python" "$here/release/sbom.py" --package "$package" --version "$version" --url "$url" \
  -o "$out/duvrel-$version.spdx.json" "$@"
"$python" "$here/release/winget.py" --version "$version" --url "$url" --setup "$out/$(basename "$setup")" \
  --msi "$out/$(basename "$msi")" --nsi "$here/duvrel.nsi" --constants "$here/../src/manifest/constants.h" \
  -o "$out/winget"
(cd "$out" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS)
echo "release: $out"
