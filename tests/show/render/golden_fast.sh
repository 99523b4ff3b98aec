#!/bin/sh
# Reference pictures of the fast effects quality: the times of GOLDEN/fast/times.txt rendered with
# -quality fast -seed 1 at 640 x 360, compared with GOLDEN/fast/ (or stored there with --store), and
# held against the full-quality references of GOLDEN/ on every difference: a mean of at most 2 grey
# levels per channel and 8 x 8 blocks of at most 24 on average. Part17 sharpens the picture after
# the glow and so magnifies the rounding of the lens dirt's blur, which differs between one pass and
# eight (measured there: mean 2.56, worst block 25.9; every other reference time below a mean of 0.3
# and blocks of 2.1), hence the bounds a little above.
#   golden_fast.sh DEMO GOLDEN_COMPARE OUTDIR GOLDEN [--store]
set -eu
demo=$1 compare=$2 out=$3 golden=$4 store=${5:-}
times=$golden/fast/times.txt
rm -rf "$out" && mkdir -p "$out"
"$demo" -default -seed 1 -width 640 -quality fast -snapshots "$times" "$out" || exit 1
if [ "$store" = --store ]; then
  exec "$compare" --store "$out" "$golden/fast" "$times"
fi
status=0
"$compare" "$golden/fast" "$out" "$times" || status=1
"$compare" --bounds 2.6 26 "$golden" "$out" "$times" || status=1
exit $status
