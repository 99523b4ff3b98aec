#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitized tree build-test and runs them, as many at a time as there
# are cores: each first replays its kept seeds (tests/fuzz/corpus/<target>/), then fuzzes for the given
# number of seconds (default 20) from them. A failing target is named, its log shown and its inputs kept
# in build-test/fuzz-artifacts/<target>/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]        e.g. scripts/fuzz.sh 600 fuzz_pack_read
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-20}
shift || true
[ "$secs" = 0 ] && exit 0

tree=build-test
[ -f "$tree/CMakeCache.txt" ] || scripts/test_tree.sh
targets=("$@")
cmake --build "$tree" -j "$(nproc)" --target "${targets[@]:-fuzzers}"
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(find "$tree/tests/fuzz" -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sort)
fi
[ ${#targets[@]} -eq 0 ] && { echo "fuzz: no targets"; exit 0; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# The GL driver's own lasting blocks are not leaks of ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
# Targets that draw into windows get an X server of their own.
display_targets=" fuzz_widgets "
opts=(-rss_limit_mb=2048 -timeout=10)
runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT

# fuzz_one TARGET: the replay of the kept seeds, then the run; its log in $runs/TARGET.log, its
# verdict in $runs/TARGET.ok or $runs/TARGET.failed.
fuzz_one() {
  local t=$1 bin work log x=()
  bin=$(realpath "$tree/tests/fuzz/$t")
  work=$runs/$t
  log=$runs/$t.log
  mkdir -p "$work/corpus"
  [[ $display_targets == *" $t "* ]] && x=("$PWD/tests/common/private_x.sh")
  local seeds=()
  [ -d "tests/fuzz/corpus/$t" ] && mapfile -t seeds < <(find "$PWD/tests/fuzz/corpus/$t" -type f | sort)
  if [ ${#seeds[@]} -ne 0 ]; then
    cp "${seeds[@]}" "$work/corpus/"
    if ! (cd "$work" && "${x[@]}" "$bin" "${opts[@]}" -artifact_prefix="$work/" "${seeds[@]}") >"$log" 2>&1; then
      echo "replay of the kept seeds" >"$runs/$t.failed"
      return
    fi
  fi
  if (cd "$work" && "${x[@]}" "$bin" "${opts[@]}" -max_total_time="$secs" -print_final_stats=1 \
        -artifact_prefix="$work/" corpus) >>"$log" 2>&1; then
    local units rss
    units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
    echo "fuzz: $t: ${#seeds[@]} seeds replayed, ${units:-?} inputs in ${secs}s, peak ${rss:-?} MB" | tee "$runs/$t.ok"
  else
    echo "run of ${secs}s" >"$runs/$t.failed"
  fi
}

echo "fuzz: ${#targets[@]} targets, ${secs}s each, $(nproc) at a time"
for t in "${targets[@]}"; do
  [ -x "$tree/tests/fuzz/$t" ] || { echo "fuzz: no target $t in $tree/tests/fuzz" >&2; exit 2; }
done
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
wait

failed=()
for t in "${targets[@]}"; do
  [ -f "$runs/$t.ok" ] && continue
  failed+=("$t")
  echo "=== fuzz: $t FAILED in the $(cat "$runs/$t.failed" 2>/dev/null || echo run)"
  tail -n 60 "$runs/$t.log"
  keep=$tree/fuzz-artifacts/$t
  mkdir -p "$keep"
  cp "$runs/$t.log" "$keep/"
  cp "$runs/$t"/crash-* "$runs/$t"/leak-* "$runs/$t"/timeout-* "$runs/$t"/oom-* "$keep/" 2>/dev/null || true
  echo "=== fuzz: $t: log and failing inputs in $keep/"
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: FAILED: ${failed[*]}"
  exit 1
fi
