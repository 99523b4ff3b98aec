#!/usr/bin/env bash
# A damaged content file met by an offline render or the bench: the error goes to standard error,
# naming the file, and the demo ends with status 1 at once, on an X display and with no X server at
# all. No message may wait for a click no one can give.
#   damaged_test.sh DEMO OUTDIR SOURCE_DIR
set -uo pipefail
demo=$1 out=$2 src=$3
rm -rf "$out" && mkdir -p "$out/run"
fail() { echo "FAIL: $*"; exit 1; }
# The message boxes' test switch must not hide the hang.
unset ORVELLE_MSGBOX
# A copy of the demo with the show's pack; a truncated overlay beside it comes before the pack's entry.
ln "$demo" "$out/run/demo" 2> /dev/null || cp "$demo" "$out/run/demo" || fail "copy"
ln -s "$(cd "$(dirname "$demo")" && pwd)/demo.dat" "$out/run/demo.dat"
head -n 8 "$src/content/overlays/keret.ife" > "$out/run/keret.ife"
echo 13714 > "$out/times.txt"

modes=(
  "-snapshot 13714 $out/shot.png"
  "-snapshots $out/times.txt $out/shots"
  "-frames 1 $out/frames"
  "-video $out/show.mp4 -to 2000"
  "-bench -samples 1"
)
displays=("X" "offscreen")
[ -n "${DISPLAY:-}" ] || displays=("offscreen")
for display in "${displays[@]}"; do
  for mode in "${modes[@]}"; do
    what="$display: $mode"
    if [ "$display" = offscreen ]; then
      env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen timeout -s KILL 120 \
        "$out/run/demo" -default -width 320 $mode > "$out/out.txt" 2> "$out/err.txt"
    else
      timeout -s KILL 120 "$out/run/demo" -default -width 320 $mode > "$out/out.txt" 2> "$out/err.txt"
    fi
    status=$?
    [ "$status" = 1 ] || fail "$what: status $status (137: killed, it waited): $(tail -n 5 "$out/err.txt")"
    grep -q 'keret\.ife' "$out/err.txt" || fail "$what: the file is not named: $(cat "$out/err.txt")"
    [ ! -e "$out/shot.png" ] && [ ! -e "$out/show.mp4" ] || fail "$what: a picture or video was left"
  done
done
echo "damaged content: every offline mode ended with status 1"
