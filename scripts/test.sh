#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test: the release
# build first, then the address/undefined sanitizer build, then the browser
# build with its headless Chromium test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
for preset in release asan; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done
echo "== web"
./scripts/web.sh
