#!/usr/bin/env bash
# Installs every Debian package the project needs, and the JavaScript
# formatter and linter from npm (scripts/tools/). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
pkgs=(build-essential cmake ninja-build pkg-config git
      libsdl2-dev libsdl2-mixer-dev libbox2d-dev
      libgtest-dev libgmock-dev libbenchmark-dev clang-format
      clang libclang-rt-14-dev
      fonts-dejavu-core python3-fonttools
      xvfb xauth xdotool imagemagick x11-utils python3
      black python3-pyflakes nodejs npm)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A node from elsewhere (with its own npm) does as well as Debian's.
if command -v node >/dev/null && command -v npm >/dev/null; then
    missing=($(printf '%s\n' "${missing[@]}" | grep -vxE 'nodejs|npm' || true))
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
scripts/tools/setup.sh
