#!/usr/bin/env bash
# Installs what the build needs from Debian 12 (as root, or through sudo),
# then configures and builds one build folder.
#   scripts/setup.sh BUILD_DIR [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libmpg123-dev libmp3lame-dev libgl-dev libglu1-mesa-dev libegl-dev
  libgl1-mesa-dri libegl-mesa0 libpng-dev libstb-dev libfreetype-dev fonts-dejavu-core
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth xdotool ffmpeg lame mpg123
  libassimp-dev assimp-testmodels nlohmann-json3-dev
  libkissfft-dev libpugixml-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build="$1"; shift
cmake -S . -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
