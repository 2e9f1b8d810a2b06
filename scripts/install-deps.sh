#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Safe to run again:
# only what is missing is installed.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  libsdl2-dev
  libboost-dev libboost-serialization-dev
  zlib1g-dev libpng-dev libjpeg-dev
  libfreetype-dev fonts-dejavu-core fonts-noto-color-emoji
  libvorbisidec-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libexpat1-dev
  libegl1 libegl-mesa0 libgl1-mesa-dri
  # The display tests: an X server of their own, clicks and keys into the game.
  xvfb xdotool
  clang libclang-rt-dev lld
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
