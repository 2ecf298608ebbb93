#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test: the
# formatters' check and the lint first, then the release build with GCC, the
# address/undefined sanitizer build with clang (so that the whole tree builds
# with both compilers, warnings as errors; each with its ctest, which runs the
# kill tests and the determinism test too, and the release one the soak), the
# libFuzzer harnesses, and the browser build with its headless Chromium test.
# A test that cannot run here (a tool or a package missing) fails instead of
# being skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export RALLY_NO_SKIP=1
echo "== format"
./scripts/format.sh --check
echo "== lint"
./scripts/lint.sh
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
