#!/usr/bin/env bash
# Configures build-test, the one sanitized tree of the test run: clang with ASan and UBSan builds the tests and,
# from the same objects (the libraries carry the fuzzer's coverage hooks), the libFuzzer targets.
# Extra arguments go to cmake, e.g. a compiler launcher.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORV_SANITIZE=ON -DORV_TESTS=ON -DORV_FUZZ=ON "$@" >/dev/null
