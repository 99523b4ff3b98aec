#!/usr/bin/env bash
# Renders the reference times (tests/show/offline/golden/times.txt) with -seed 1 at 640 x 360 in one run of the
# demo under a private Xvfb (Mesa llvmpipe, whatever the desktop's GPU) and compares them with the stored
# pictures, then the same for the windows that are not 16:9 (golden/WxH/) and for the fast effects quality
# (golden/fast/). --refresh stores the new renders
# as the references instead; look at them before committing.
#   scripts/golden.sh [--refresh] [BUILD_DIR]     (default: build-test if configured, else build)
set -euo pipefail
cd "$(dirname "$0")/.."
refresh=0
if [ "${1:-}" = --refresh ]; then refresh=1; shift; fi
build=${1:-}
if [ -z "$build" ]; then
  for d in build-test build; do
    if [ -f "$d/CMakeCache.txt" ]; then build=$d; break; fi
  done
fi
[ -n "$build" ] || { echo "golden: no build tree; run ./test.sh or ./run.sh first" >&2; exit 2; }
cmake --build "$build" -j2 --target demo golden_compare orv_demo_pack

# Absolute paths: the demo works in its own directory.
golden=$PWD/tests/show/offline/golden
out=$(realpath "$build")/tests/show/offline/golden
rm -rf "$out" && mkdir -p "$out"
export ORVELLE_MSGBOX=stderr LIBGL_ALWAYS_SOFTWARE=1
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
xvfb-run -a -s "-screen 0 1280x720x24" \
  "$build/demo" -default -seed 1 -width 640 -quality full -snapshots "$golden/times.txt" "$out"
fast=(xvfb-run -a -s "-screen 0 1280x720x24" sh tests/show/render/golden_fast.sh "$build/demo"
  "$build/tests/common/golden_compare" "$(realpath "$build")/tests/show/render/golden_fast" "$golden")

window=(sh tests/show/offline/golden_window.sh "$build/demo" "$build/tests/common/golden_compare"
  "$(realpath "$build")/tests/show/offline/golden_window" "$golden")
if [ $refresh = 1 ]; then
  "${window[@]}" --store
  "${fast[@]}" --store
  "$build/tests/common/golden_compare" --store "$out" "$golden" "$golden/times.txt"
  # References of times no longer listed would only confuse.
  keep=$(sed 's/#.*//' "$golden/times.txt" | awk 'NF { printf "%06d.png\n", $1 }')
  for f in "$golden"/*.png; do
    [ -e "$f" ] || continue
    grep -qx "$(basename "$f")" <<<"$keep" || { echo "removed $f"; rm -f "$f"; }
  done
else
  status=0
  "$build/tests/common/golden_compare" "$golden" "$out" "$golden/times.txt" || status=1
  "${window[@]}" || status=1
  "${fast[@]}" || status=1
  exit $status
fi
