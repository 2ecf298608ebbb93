#!/usr/bin/env bash
# Builds the libraries of the browser build from Debian's source packages with
# Emscripten: SDL2, SDL2_mixer and Box2D, static and built for size (-Oz),
# into DEPS/prefix (default build/web-deps). Each library is built once; its stamp
# names the source version and the flags, so a change of either rebuilds it.
# Needs: emscripten, dpkg-dev, deb-src lines for bookworm (scripts/web.sh).
#
# Emscripten's own ports (USE_SDL=2 and friends) would download from the net,
# which this build must never need.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=${1:-$root/build/web-deps}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
prefix=$deps/prefix
jobs=${JOBS:-$(nproc)}
mkdir -p "$deps/src" "$deps/build" "$deps/stamps" "$prefix"

# Finds packages only in the prefix, never on the host.
find_args=(-DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix")
# Built for size: the page's bytes count more than a library's speed here.
size_flags=("-DCMAKE_C_FLAGS_RELEASE=-Oz -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-Oz -DNDEBUG")
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "${size_flags[@]}"
        -DBUILD_SHARED_LIBS=OFF "${find_args[@]}")

# fetch PKG: unpacks Debian's source package PKG once; prints its folder.
fetch() {
    local pkg=$1 dir=$deps/src/$1
    if [ ! -f "$dir.fetched" ]; then
        rm -rf "$dir" "$dir.fetched" && mkdir -p "$dir"
        # apt's download user cannot write here; a root download is expected.
        (cd "$dir" && apt-get source -qq "$pkg" >"$dir.log" 2>&1) || {
            cat "$dir.log" >&2
            echo "web-deps: 'apt-get source $pkg' failed: are deb-src lines for bookworm set?" >&2
            exit 1
        }
        touch "$dir.fetched"
    fi
    ls -d "$dir"/*/ | head -n1 | sed 's:/$::'
}

# build NAME PKG CMAKE_ARGS...: configures, builds and installs one library.
# A library rebuilt makes every later one rebuild too, as they use its headers.
chain=""
build() {
    local name=$1 pkg=$2
    shift 2
    local src
    src=$(fetch "$pkg")
    local stamp=$deps/stamps/$name
    # Files of web/deps/NAME/ are laid into the build folder before it is
    # configured (headers that take the place of the library's own).
    local overlay=$root/web/deps/$name
    local want
    want="$chain | $(basename "$src") $*"
    if [ -d "$overlay" ]; then
        want="$want | $(cd "$overlay" && find . -type f | LC_ALL=C sort | xargs sha256sum | sha256sum | cut -c1-16)"
    fi
    chain=$want
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
        echo "web-deps: $name up to date"
        return 0
    fi
    echo "web-deps: building $name from $(basename "$src")"
    local b=$deps/build/$name
    rm -rf "$b"
    mkdir -p "$b"
    if [ -d "$overlay" ]; then cp -R "$overlay"/. "$b"/; fi
    local t0=$SECONDS
    if ! { emcmake cmake -S "$src" -B "$b" "${common[@]}" "$@" &&
           cmake --build "$b" -j "$jobs" &&
           cmake --install "$b"; } >"$b.log" 2>&1; then
        tail -n 40 "$b.log" >&2
        echo "web-deps: $name failed, full log in $b.log" >&2
        exit 1
    fi
    echo "$want" >"$stamp"
    echo "web-deps: $name built in $((SECONDS - t0)) s"
}

# sed reads to the end: head would close the pipe on emcc, which then fails.
chain="$(emcc --version | sed -n 1p) ${size_flags[*]}"
# Threads stay off: a page without cross-origin isolation has no shared memory.
# Only what the page uses is built in: video, render (WebGL only: a browser
# without it is told so by the page), events, timers, audio, joysticks for
# gamepads, files and the settings folder. The page vibrates by itself, so no
# haptics; no sensors, power, locale or URL opening; no dummy or disk drivers;
# no software renderer; no palette, run-length, YUV or generated blitters
# (text and shapes go to textures as 32-bit pixels).
sdl_lean="-DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_0=0 -DSDL_HAVE_BLIT_1=0"
sdl_lean="$sdl_lean -DSDL_HAVE_BLIT_AUTO=0 -DSDL_VIDEO_RENDER_SW=0"
build sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
    -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF \
    -DSDL_MISC=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF \
    -DSDL_OFFSCREEN=OFF "-DCMAKE_C_FLAGS=$sdl_lean"
build box2d box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
# Every codec off: the game synthesizes its clips as raw samples.
build sdl2_mixer libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= \
    -DSDL2MIXER_WAVE=OFF
echo "web-deps: libraries in $prefix"
