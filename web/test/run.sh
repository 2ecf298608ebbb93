#!/usr/bin/env bash
# End-to-end test of the browser build in headless Chromium.
# Usage: web/test/run.sh [SITE_DIR [OUT_DIR [TEST]]]   (exit 77: skipped)
# TEST is a script beside this one (default e2e.cjs).
# SITE_DIR defaults to build/web/site; screenshots go to OUT_DIR (default
# build/web/test-out). playwright-core comes from npm into the folder beside
# SITE_DIR (build/web/node); it drives the Chromium found on PATH and never
# downloads a browser.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
site=${1:-$root/build/web/site}
out=${2:-$root/build/web/test-out}
test=${3:-e2e.cjs}
# With RALLY_NO_SKIP=1 (scripts/test.sh) a test that cannot run fails.
skip() {
    if [ "${RALLY_NO_SKIP:-}" = 1 ]; then echo "FAIL: cannot run: $*"; exit 1; fi
    echo "SKIP: $*"
    exit 77
}

chromium=$(command -v chromium || command -v chromium-browser || true)
[ -n "$chromium" ] || skip "no chromium on PATH (apt-get install chromium)"
command -v node >/dev/null || skip "no node on PATH"
[ -f "$site/index.html" ] && [ -f "$site/rally.wasm" ] || skip "no browser build in $site (scripts/web.sh)"

node_dir=$(cd "$site/.." 2>/dev/null && pwd)/node
if [ ! -f "$node_dir/node_modules/playwright-core/package.json" ] ||
   ! cmp -s "$root/web/test/package.json" "$node_dir/package.json"; then
    mkdir -p "$node_dir"
    cp "$root/web/test/package.json" "$node_dir/package.json"
    # Playwright's own browser download stays off: Debian's Chromium is used.
    if ! (cd "$node_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --no-audit --no-fund \
            --loglevel=error >npm.log 2>&1); then
        cat "$node_dir/npm.log"
        rm -f "$node_dir/package.json"
        skip "could not install playwright-core from npm"
    fi
fi
# The signalling service's package, for the test of online play's link.
if [ "$test" = net.cjs ] && ! "$root/web/signal/setup.sh" >"$node_dir/signal-npm.log" 2>&1; then
    cat "$node_dir/signal-npm.log"
    skip "could not install the signalling service's package from npm"
fi
mkdir -p "$out"
exec env NODE_PATH="$node_dir/node_modules" CHROMIUM="$chromium" \
    node "$root/web/test/$test" "$site" "$out"
