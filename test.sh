#!/usr/bin/env bash
# Installs what is missing, builds a sanitized test tree, runs every test under a private X server,
# then gives each fuzz target a short run. FUZZ_SECONDS=0 skips the fuzz runs.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=ON -DORV_TESTS=ON >/dev/null
cmake --build build-test -j "$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# No message box may wait for a click in an unattended run.
export ORVELLE_MSGBOX=stderr

# Tests without a window run in parallel; window tests share one X server and its keyboard
# focus, so they run one at a time.
ctest --test-dir build-test --output-on-failure -j "$(nproc)" -LE display
xvfb-run -a -s "-screen 0 1280x720x24" \
  ctest --test-dir build-test --output-on-failure -L display

scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
