#!/usr/bin/env bash
# world_rebuild's frames in the browser: builds bench/world_rebuild_web.cpp
# with Debian's emscripten against the browser build's Box2D (build/web-deps,
# which scripts/web.sh builds) as the game's release build is (-O3), and
# with the online match's frame (src/online/match_frame.cpp), and
# times it in headless Chromium at 1x and at 4x CPU throttling (a phone's
# pace), in turns. Exit 77 when a tool or build/web-deps is missing.
#   bench/world_rebuild_web.sh [rounds]   (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=build/web-deps/prefix
[ -f "$prefix/lib/libbox2d.a" ] || { echo "SKIP: no $prefix (scripts/web.sh --no-test)"; exit 77; }
command -v em++ >/dev/null || { echo "SKIP: no em++ (apt-get install emscripten)"; exit 77; }
chromium=$(command -v chromium || command -v chromium-browser || true)
[ -n "$chromium" ] || { echo "SKIP: no chromium"; exit 77; }
# Emscripten's JavaScript passes need Debian's node-acorn, as in scripts/web.sh.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
out=build/web-bench
mkdir -p "$out"
em++ -O3 -DNDEBUG -std=c++20 -I"$prefix/include" -Isrc bench/world_rebuild_web.cpp \
    src/online/match_frame.cpp src/engine/fresh_world.cpp "$prefix/lib/libbox2d.a" -sENVIRONMENT=web -sMINIFY_HTML=0 -o "$out/index.html"
node_dir=build/web/node
if [ ! -f "$node_dir/node_modules/playwright-core/package.json" ]; then
    mkdir -p "$node_dir"
    cp web/test/package.json "$node_dir/package.json"
    (cd "$node_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --no-audit --no-fund \
        --loglevel=error) || { echo "SKIP: no playwright-core from npm"; exit 77; }
fi
exec env NODE_PATH="$PWD/$node_dir/node_modules:$NODE_PATH" CHROMIUM="$chromium" \
    node bench/world_rebuild_web.cjs "$out" "${1:-3}"
