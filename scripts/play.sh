#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the game and plays it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset play >/dev/null
cmake --build --preset play -j "$(nproc)" --target rally
exec ./build/play/rally "$@"
