#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent and non-interactive; works as root or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  libsdl2-dev libopenal-dev libvorbis-dev libogg-dev
  libpng-dev libjpeg62-turbo-dev libfreetype-dev zlib1g-dev libassimp-dev
  libgl-dev libglu1-mesa-dev libx11-dev libxss-dev libxext-dev libwayland-dev
  # running headless and driving windows in tests
  xvfb xauth xdotool x11-xserver-utils x11-utils xserver-xorg-core xserver-xorg-video-dummy
  libgl1-mesa-dri libglx-mesa0
  # the Wayland test: Weston, XWayland and SDL's window decorations; the install test's desktop-file check
  weston xwayland libdecor-0-plugin-1-cairo desktop-file-utils
  # the Debian package and its checks; the manual pages' generator
  dpkg-dev lintian appstream python3
  # shader validation, the source format check
  glslang-tools clang-format
  # video export
  ffmpeg
  # locale sources: the settings tests build a comma-decimal locale of their own
  locales
  # real models for the scene import's tests
  assimp-testmodels
  # fonts copied into the content pack
  fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
SUDO=()
[ "$(id -u)" -ne 0 ] && SUDO=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
