#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config git
      libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libbox2d-dev
      libgtest-dev libgmock-dev libbenchmark-dev clang-format
      clang libclang-rt-14-dev
      fonts-dejavu-core python3-fonttools
      xvfb xauth xdotool imagemagick x11-utils python3)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
