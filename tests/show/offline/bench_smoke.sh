#!/bin/sh
# The bench mode runs headless to the end and prints one line per scene and the summary lines, and
# its CSV file holds the same scenes. Only the shape of the output is checked, the times depend on
# the machine; but a driver that counts fragments (Mesa's does) must have counted every frame, and
# the fast quality never draws more of them than the full one (the floor: at least one per pixel; a
# driver also shades the 2 x 2 blocks on the diagonal of the quad twice).
#   bench_smoke.sh DEMO OUTDIR
demo=$1
out="$2/bench.txt"
csv="$2/bench.csv"
rm -f "$csv"
"$demo" -default -seed 1 -width 320 -bench -samples 1 -bench-csv "$csv" -bench-whole > "$out" || exit 1
rows=$(grep -E '^ *[0-9]+ +part[0-9][0-9] ' "$out" | awk '{print $1, $2}' | sort -u | wc -l)
names=$(grep -oE '^ *[0-9]+ +part[0-9][0-9] ' "$out" | awk '{print $2}' | sort -u | wc -l)
test "$rows" -eq 17 && test "$names" -eq 17 || { cat "$out"; exit 1; }
for line in 'point generation per frame, 1 thread against [0-9]+ threads' 'start to first frame: [0-9]+ ms' 'peak memory \(ru_maxrss\): [0-9.]+ MiB' 'memory manager: '; do
  grep -qE "^$line" "$out" || { echo "missing: $line"; cat "$out"; exit 1; }
done
header=scene,chain,full_ms,fast_ms,full_fragments,fast_fragments,floor_ms
case $(head -n 1 "$csv") in "$header"*) ;; *) echo "CSV header: $(head -n 1 "$csv")"; exit 1 ;; esac
test "$(tail -n +2 "$csv" | cut -d, -f1 | grep -c '^part[0-9][0-9]$')" -eq 17 || { cat "$csv"; exit 1; }
grep -q 'lit-box shortcut off' "$out" || { echo "missing: lit-box shortcut off"; exit 1; }
if ! grep -q 'no GL_ARB_pipeline_statistics_query' "$out"; then
  tail -n +2 "$csv" | awk -F, '!($5 > 0 && $6 > 0 && $6 <= $5 && $8 >= 320 * 180) { print "row", NR + 1 ": " $0; bad = 1 }
    END { exit bad }' || exit 1
fi
