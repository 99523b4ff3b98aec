#!/usr/bin/env bash
# Installs what is missing, builds the release tree and the content, then plays the show. On a machine
# without a display and without switches it renders the show to a video in the working folder instead.
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): rendering the show to $here/stardrift.mp4"
  demo=$(pwd)/build/demo
  cd "$here"
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$demo" -default -video stardrift.mp4
fi
exec build/demo "$@"
