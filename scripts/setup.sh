#!/usr/bin/env bash
# Installs everything the two builds and the test suites need, from Debian's packages.
# Idempotent: a second run only checks. Needs root (apt-get) on a fresh Debian 12 machine.
set -euo pipefail

PACKAGES=(
  cmake make g++ pkg-config
  libgtest-dev googletest libbenchmark-dev nlohmann-json3-dev libbrotli-dev brotli
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 xvfb xdotool x11-utils imagemagick
  python3-pefile llvm clang libclang-rt-14-dev clang-format
  chromium dpkg-dev
  gnuplot-nox libx11-dev
  nsis wixl osslsigncode openssl bc
  faketime python3-olefile msitools python3-jsonschema python3-yaml diffoscope-minimal
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Fail loudly if anything essential is still missing.
for tool in cmake g++ x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres wine Xvfb brotli \
            makensis wixl osslsigncode faketime msiinfo clang-format; do
  command -v "$tool" >/dev/null || { echo "setup: $tool not found after install" >&2; exit 1; }
done
test -x /usr/lib/chromium/chromium || { echo "setup: chromium not found after install" >&2; exit 1; }
test -d /usr/src/googletest || { echo "setup: googletest sources not found" >&2; exit 1; }

# The cross-built third-party libraries (brotli decoder, GoogleTest for mingw) live in a cache
# outside the source tree so fresh clones reuse them.
"$(dirname "$0")/build-mingw-deps.sh"
# Microsoft's WebView2 SDK for the Windows build. Its failure is reported here in one line and
# again by the Windows configure step; the host build and the browser tests go on without it.
"$(dirname "$0")/restore-webview2-sdk.sh" || true
echo "setup: ok"
