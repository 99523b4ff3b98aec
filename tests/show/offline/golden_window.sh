#!/bin/sh
# Reference pictures of windows that are not 16:9: for each folder GOLDEN/WxH, its times rendered with
# -seed 1 into a W x H window under a private X server large enough for it, then compared with the
# folder's pictures (or stored as the new ones with --store).
#   golden_window.sh DEMO GOLDEN_COMPARE OUTDIR GOLDEN [--store]
set -eu
demo=$1 compare=$2 out=$3 golden=$4 store=${5:-}
rm -rf "$out"
status=0
for size in 2560x1080 1024x768; do
  w=${size%x*} h=${size#*x}
  mkdir -p "$out/$size"
  xvfb-run -a -s "-screen 0 2560x1440x24" \
    "$demo" -default -seed 1 -width "$w" -height "$h" -quality full -snapshots "$golden/$size/times.txt" "$out/$size" || exit 1
  if [ "$store" = --store ]; then
    "$compare" --store "$out/$size" "$golden/$size" "$golden/$size/times.txt" || exit 1
  else
    "$compare" "$golden/$size" "$out/$size" "$golden/$size/times.txt" || status=1
  fi
done
exit $status
