#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test: the
# formatter's check first, then the release build, the address/undefined
# sanitizer build (each with its ctest, which runs the soak, the kill tests and
# the determinism test too), the libFuzzer harnesses, and the browser build
# with its headless Chromium test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
echo "== format"
./scripts/format.sh --check
jobs=$(nproc)
for preset in release asan; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done
echo "== fuzz"
./scripts/fuzz.sh
echo "== web"
./scripts/web.sh
