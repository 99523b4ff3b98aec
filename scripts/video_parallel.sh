#!/usr/bin/env bash
# Renders the show to one video with N demo processes, each a silent segment of frames, joins the segments
# without re-encoding and gives the whole the music of its range, taken once. Segments cut at frame boundaries
# with a fixed seed give the same frames as one render; the sound is not cut at all, so no join moves it.
#   scripts/video_parallel.sh [-j N] [-fps F] [-from MS] [-to MS] [-width W] [-crf Q] [-seed S] OUT.mp4
# DEMO=path/to/demo picks the program (default build/demo); without a display each worker gets its own Xvfb.
set -euo pipefail
jobs=2 fps=60 from=0 to=264000 width=1280 crf=18 seed=1 out=
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    -fps) fps=$2; shift 2 ;;
    -from) from=$2; shift 2 ;;
    -to) to=$2; shift 2 ;;
    -width) width=$2; shift 2 ;;
    -crf) crf=$2; shift 2 ;;
    -seed) seed=$2; shift 2 ;;
    -*) echo "video_parallel: unknown option $1" >&2; exit 2 ;;
    *) out=$1; shift ;;
  esac
done
[ -n "$out" ] || { echo "usage: $0 [-j N] [-fps F] [-from MS] [-to MS] [-width W] [-crf Q] [-seed S] OUT" >&2; exit 2; }
demo=$(realpath "${DEMO:-$(dirname "$0")/../build/demo}")
command -v ffmpeg >/dev/null || { echo "video_parallel: ffmpeg not found; apt-get install ffmpeg" >&2; exit 1; }
out=$(realpath -m "$out")
ext=${out##*.}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Frame k shows show time k * 1000 / fps (whole ms); a segment starting at that time starts at frame k.
first=$(( (from * fps + 999) / 1000 ))
end=$(( (to * fps + 999) / 1000 ))
total=$(( end - first ))
[ "$total" -gt 0 ] || { echo "video_parallel: empty range" >&2; exit 2; }
[ "$jobs" -gt "$total" ] && jobs=$total

run() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
  else
    "$@"
  fi
}

pids=()
for i in $(seq 0 $((jobs - 1))); do
  k0=$(( first + total * i / jobs ))
  k1=$(( first + total * (i + 1) / jobs ))
  s=$(( k0 * 1000 / fps ))
  if [ "$k1" -ge "$end" ]; then e=$to; else e=$(( k1 * 1000 / fps )); fi
  printf "file '%s/part%03d.%s'\n" "$work" "$i" "$ext" >> "$work/list.txt"
  run "$demo" -default -seed "$seed" -width "$width" -fps "$fps" -crf "$crf" -from "$s" -to "$e" -silent \
    -video "$work/part$(printf %03d "$i").$ext" > "$work/part$i.log" 2>&1 &
  pids+=($!)
done
# The music of the whole range, as the single render takes it (nothing is drawn).
run "$demo" -default -fps "$fps" -from "$from" -to "$to" -video "$work/sound.wav" > "$work/sound.log" 2>&1 &
pids+=($!)
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    if [ "$i" -lt "$jobs" ]; then echo "video_parallel: segment $i failed:" >&2; log=$work/part$i.log
    else echo "video_parallel: the sound failed:" >&2; log=$work/sound.log; fi
    tail -5 "$log" >&2
    failed=1
  fi
done
[ $failed = 0 ] || exit 1
case "${ext,,}" in
  webm) audio=(-c:a libopus -b:a 160k) ;;
  mp4 | mov) audio=(-c:a aac -b:a 192k -movflags +faststart) ;;
  *) audio=(-c:a aac -b:a 192k) ;;
esac
ffmpeg -hide_banner -loglevel error -nostdin -y -f concat -safe 0 -i "$work/list.txt" -c copy "$work/picture.$ext"
ffmpeg -hide_banner -loglevel error -nostdin -y -i "$work/picture.$ext" -i "$work/sound.wav" -map 0:v -map 1:a \
  -c:v copy "${audio[@]}" -shortest "$out"
echo "video_parallel: wrote $out ($jobs segments, $total frames)"
