#!/usr/bin/env bash
# The browser build: installs what it needs (Debian's emscripten, the source
# packages of its libraries, chromium), builds the libraries and the game for
# WebAssembly and leaves the site in build/web/site/, then runs the headless
# Chromium test on it.
#
#   scripts/web.sh                           build, then test
#   scripts/web.sh --no-test                 build only
#   scripts/web.sh --serve [--lan] [--port N] [--signal-port M]
#       build, then serve the site on http://127.0.0.1:8080/ (port N), or with
#       --lan on every address of this machine, for a phone on the same network;
#       the signalling service for online play runs beside it on port 8081 (M)
#       of the same addresses, and the page's config.json names it
#
# Apt: adds /etc/apt/sources.list.d/rally-deb-src.sources (deb-src lines for
# bookworm main) when no deb-src line for Debian is set yet.
set -euo pipefail
cd "$(dirname "$0")/.."
usage() {
    echo "usage: scripts/web.sh [--no-test | --serve [--lan] [--port N] [--signal-port M]]" >&2
    exit 2
}
mode=test
lan=no
port=8080
signal_port=8081
while [ $# -gt 0 ]; do
    case "$1" in
        --no-test) mode=build ;;
        --serve) mode=serve ;;
        --lan) lan=yes ;;
        --port)
            [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] && [ "$2" -ge 1 ] && [ "$2" -le 65535 ] || usage
            port=$2
            shift ;;
        --signal-port)
            [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] && [ "$2" -ge 1 ] && [ "$2" -le 65535 ] || usage
            signal_port=$2
            shift ;;
        *) usage ;;
    esac
    shift
done
if [ $mode != serve ] && { [ $lan = yes ] || [ $port != 8080 ] || [ $signal_port != 8081 ]; }; then usage; fi
[ "$port" != "$signal_port" ] || usage
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
t0=$SECONDS

# Source packages come from deb-src lines; Debian's images ship binary ones only.
has_deb_src() {
    # grep fails on a missing /etc/apt/sources.list; only its output counts.
    { grep -rhsE '^\s*(Types:.*deb-src|deb-src\s)' /etc/apt/sources.list /etc/apt/sources.list.d/ \
        2>/dev/null || true; } | grep -q .
}
updated=no
if ! has_deb_src; then
    echo "web: adding deb-src lines for bookworm main"
    $SUDO tee /etc/apt/sources.list.d/rally-deb-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    $SUDO apt-get update -qq
    updated=yes
fi

pkgs=(emscripten dpkg-dev xz-utils cmake ninja-build fonts-dejavu-core python3-fonttools
      brotli chromium nodejs npm)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A node from elsewhere (with its own npm) does as well as Debian's.
if command -v node >/dev/null && command -v npm >/dev/null; then
    missing=($(printf '%s\n' "${missing[@]}" | grep -vxE 'nodejs|npm' || true))
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "web: installing ${missing[*]}"
    [ $updated = yes ] || $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Emscripten's JavaScript passes need Debian's node-acorn, which a node from
# elsewhere than Debian does not look for by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
web/build-deps.sh build/web-deps
prefix=$PWD/build/web-deps/prefix
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DRALLY_WITH_SDL=ON -DRALLY_BUILD_TESTS=OFF -DRALLY_BUILD_BENCH=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
cmake --build build/web -j "$(nproc)" --target rally_site
echo "web: site in build/web/site ($((SECONDS - t0)) s)"
# The signalling service for online play: its one npm package, from its lockfile.
web/signal/setup.sh

case $mode in
    test) ctest --test-dir build/web --output-on-failure ;;
    serve)
        if [ $lan = yes ]; then
            bind=0.0.0.0
            addrs=$(hostname -I 2>/dev/null | tr ' ' '\n' | grep -E '^[0-9.]+$' | grep -v '^127\.' || true)
            [ -n "$addrs" ] || echo "web: this machine has no network address besides 127.0.0.1"
            echo "web: serving build/web/site read-only to every network of this machine"
            for a in $addrs; do echo "web: on the phone, open http://$a:$port/"; done
        else
            bind=127.0.0.1
            echo "web: serving to this machine only (--lan: to a phone on the same network)"
        fi
        echo "web: serving on http://127.0.0.1:$port/, signalling on port $signal_port (Ctrl-C stops)"
        node web/signal/server.js --host $bind --port "$signal_port" &
        signal_pid=$!
        trap 'kill $signal_pid 2>/dev/null || true' EXIT
        /usr/bin/python3 web/serve.py build/web/site $bind "$port" "$signal_port" ;;
esac
