#!/bin/sh
# The bench mode runs headless to the end and prints one line per scene and the summary lines.
# Only the shape of the output is checked: the figures depend on the machine.
#   bench_smoke.sh DEMO OUTDIR
demo=$1
out="$2/bench.txt"
"$demo" -default -seed 1 -width 320 -bench -samples 1 > "$out" || exit 1
rows=$(grep -E '^ *[0-9]+ +part[0-9][0-9] ' "$out" | awk '{print $1, $2}' | sort -u | wc -l)
names=$(grep -oE '^ *[0-9]+ +part[0-9][0-9] ' "$out" | awk '{print $2}' | sort -u | wc -l)
test "$rows" -eq 17 && test "$names" -eq 17 || { cat "$out"; exit 1; }
for line in 'point generation per frame, 1 thread against [0-9]+ threads' 'start to first frame: [0-9]+ ms' 'peak memory \(ru_maxrss\): [0-9.]+ MiB' 'memory manager: '; do
  grep -qE "^$line" "$out" || { echo "missing: $line"; cat "$out"; exit 1; }
done
