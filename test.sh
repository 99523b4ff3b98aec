#!/usr/bin/env bash
# Installs what is missing, builds the sanitized tree build-test (tests and fuzz targets), runs every test side
# by side (window tests each under an X server of their own), then gives each fuzz target a short run, as many
# at a time as there are cores. FUZZ_SECONDS=0 skips the fuzz runs. Ends with the time of each phase.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

# The phase table, printed at the end whatever happened: the phases that ran, the one that failed.
rows=() current= since=
phase() {
  current=$1 since=$SECONDS
  shift
  "$@"
  rows+=("$current|$((SECONDS - since))")
  current=
}
table() {
  local status=$?
  [ -n "$current" ] && rows+=("$current (failed)|$((SECONDS - since))")
  echo
  printf '%-22s %7s\n' phase time
  for r in "${rows[@]}" "total|$SECONDS"; do
    printf '%-22s %4d:%02d\n' "${r%|*}" $((${r#*|} / 60)) $((${r#*|} % 60))
  done
  exit $status
}
trap table EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# No message box may wait for a click in an unattended run.
export ORVELLE_MSGBOX=stderr

phase deps scripts/deps.sh
phase configure scripts/test_tree.sh
phase build cmake --build build-test -j "$jobs"
phase tests ctest --test-dir build-test --output-on-failure -j "$jobs"
phase "fuzz build" cmake --build build-test -j "$jobs" --target fuzzers
phase "fuzz runs" scripts/fuzz.sh "${FUZZ_SECONDS:-10}"
