#!/bin/sh
# Reference pictures of the fast effects quality: the times of GOLDEN/fast/times.txt rendered with
# -quality fast -seed 1 at 640 x 360, compared with GOLDEN/fast/ (or stored there with --store), and
# held against the full-quality references of GOLDEN/: a mean absolute difference of at most 3 levels
# per channel and a luminance SSIM (8 x 8 windows) of at least 0.97. Part17 (220000) sharpens the
# picture after the glow and so magnifies the rounding of the lens dirt's blur, which differs between
# one pass and eight (measured there: mean 2.6, SSIM 0.931, the same before the points were cut):
# it is held to the mean and an SSIM of 0.92 apart.
#   golden_fast.sh DEMO GOLDEN_COMPARE OUTDIR GOLDEN [--store]
set -eu
demo=$1 compare=$2 out=$3 golden=$4 store=${5:-}
times=$golden/fast/times.txt
rm -rf "$out" && mkdir -p "$out"
"$demo" -default -seed 1 -width 640 -quality fast -snapshots "$times" "$out" || exit 1
if [ "$store" = --store ]; then
  exec "$compare" --store "$out" "$golden/fast" "$times"
fi
sed 's/#.*//' "$times" | awk 'NF && $1 != 220000' > "$out/near.txt"
echo 220000 > "$out/sharpened.txt"
status=0
"$compare" "$golden/fast" "$out" "$times" || status=1
"$compare" --near 3 0.97 "$golden" "$out" "$out/near.txt" || status=1
"$compare" --near 3 0.92 "$golden" "$out" "$out/sharpened.txt" || status=1
exit $status
