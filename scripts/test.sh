#!/usr/bin/env bash
# Builds both presets and runs every test suite: host unit tests (also under the sanitizers),
# browser tests, and the Windows tests under Wine + Xvfb. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

run_preset() {
  local preset=$1
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j2
  echo "== $preset: tests"
  ctest --preset "$preset" -j2
}

run_preset host
if [ "${DUVREL_SKIP_SANITIZERS:-0}" != 1 ]; then run_preset host-asan; fi
run_preset windows
echo "== all suites passed"
