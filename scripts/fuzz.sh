#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 20). A longer run: scripts/fuzz.sh 600 [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-20}; shift || true
[ "$secs" = 0 ] && exit 0

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORV_FUZZ=ON -DORV_TESTS=OFF >/dev/null
all=$(ninja -C build-fuzz -t targets all | grep -oE '^fuzz_[A-Za-z0-9_]+:' | tr -d : | sort -u)
[ -n "$all" ] && cmake --build build-fuzz -j "$(nproc)" --target $all

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(find build-fuzz/tests/fuzz -maxdepth 2 -type f -executable -name 'fuzz_*' -printf '%f\n' | sort)
fi
[ ${#targets[@]} -eq 0 ] && { echo "fuzz: no targets"; exit 0; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# The GL driver's own lasting blocks are not leaks of ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
# Targets that draw into windows get an X server of their own.
display_targets=" fuzz_widgets "
failed=()
for t in "${targets[@]}"; do
  bin=$(realpath "$(find build-fuzz/tests/fuzz -type f -name "$t" | head -n 1)")
  work=$(mktemp -d)
  [ -d "tests/fuzz/corpus/$t" ] && cp -r "tests/fuzz/corpus/$t/." "$work/"
  echo "fuzz: $t for ${secs}s"
  x=()
  [[ $display_targets == *" $t "* ]] && x=(xvfb-run -a -s "-screen 0 1280x720x24")
  if (cd "$work" && "${x[@]}" "$bin" -max_total_time="$secs" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work" >"$work.log" 2>&1); then
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work.log" | sed 's/^/  /'
  else
    tail -n 60 "$work.log"; failed+=("$t")
    mkdir -p build-fuzz/artifacts && cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* build-fuzz/artifacts/ 2>/dev/null || true
  fi
  rm -rf "$work" "$work.log"
done
if [ ${#failed[@]} -ne 0 ]; then echo "fuzz: FAILED: ${failed[*]}"; exit 1; fi
