#!/usr/bin/env bash
# Installs what is missing, builds the release tree and the content, then plays the show.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
exec build/demo "$@"
