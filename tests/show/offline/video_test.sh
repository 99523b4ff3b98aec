#!/usr/bin/env bash
# The video export end to end: a short range encoded with its music, a frame of it against the snapshot of
# the same time, a render split into segments and joined against one render, and ffmpeg missing or failing.
#   video_test.sh DEMO OUTDIR SEGMENT_SCRIPT CONTENT_DIR AV_LAG
set -uo pipefail
demo=$1 out=$2 script=$3 content=$4 av_lag=$5
rm -rf "$out" && mkdir -p "$out"
fail() { echo "FAIL: $*"; exit 1; }
common=(-default -seed 1 -width 320)

# 3 s with drums at 30 frames/s: 90 frames of 320 x 180 and as much music.
"$demo" "${common[@]}" -fps 30 -from 55000 -to 58000 -video "$out/short.mp4" 2> "$out/short.log" ||
  { cat "$out/short.log"; fail "short render"; }
grep -q "frame 90 / 90" "$out/short.log" || fail "no progress line"
ls "$out" | grep -q partial && fail "a partial file was left: $(ls "$out")"
probe() { ffprobe -v error -select_streams "$1" -show_entries "stream=$2" -of default=nw=1:nk=1 "$out/short.mp4"; }
[ "$(probe v:0 width)x$(probe v:0 height)" = 320x180 ] || fail "size $(probe v:0 width)x$(probe v:0 height)"
[ "$(probe v:0 r_frame_rate)" = 30/1 ] || fail "rate $(probe v:0 r_frame_rate)"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$out/short.mp4")
[ "$frames" -ge 89 ] && [ "$frames" -le 91 ] || fail "$frames frames"
adur=$(probe a:0 duration)
awk -v d="$adur" 'BEGIN { exit !(d > 2.96 && d < 3.04) }' || fail "audio lasts $adur s"

# The music is where the sync data says: the loudness of the video's sound in 10 ms blocks against the
# kick and snare level tracks (u16 per 10 ms) lines up best within one video frame (33 ms), searched
# over less than a quarter beat either way.
ffmpeg -v error -i "$out/short.mp4" -map 0:a -ac 1 -ar 8000 -f s16le - | od -An -td2 -w2 -v |
  awk '{ s += $1 * $1; n++; if (n == 80) { printf "%.1f\n", sqrt(s / 80); s = 0; n = 0 } }' > "$out/sound.env"
paste -d' ' <(od -An -tu2 -w2 -v "$content/05.rms") <(od -An -tu2 -w2 -v "$content/11.rms") |
  awk '{ print $1 + $2 }' > "$out/drums.env"
lag=$(awk -v first=5500 'NR == FNR { a[FNR - 1] = $1; na = FNR; sa += $1; next } { k[FNR - 1] = $1 }
  END { ma = sa / na; best = -1e300
        for (lag = -10; lag <= 10; lag++) {
          mk = 0; for (i = 0; i < na; i++) mk += k[first + i + lag]; mk /= na
          s = 0; for (i = 0; i < na; i++) s += (a[i] - ma) * (k[first + i + lag] - mk)
          if (s > best) { best = s; bl = lag } }
        print bl }' "$out/sound.env" "$out/drums.env")
[ "$lag" -ge -3 ] && [ "$lag" -le 3 ] || fail "the drums sound ${lag}0 ms away from the sync data"

# Frame 45 of the video is show time 56500: against the snapshot of that time, within the codec's loss.
"$demo" "${common[@]}" -snapshot 56500 "$out/snap.png" 2> /dev/null || fail "snapshot"
ffmpeg -v error -y -i "$out/short.mp4" -vf "select=eq(n\,45)" -frames:v 1 "$out/frame45.png" || fail "decode"
psnr=$(ffmpeg -hide_banner -i "$out/frame45.png" -i "$out/snap.png" -lavfi psnr -f null - 2>&1 |
  sed -n 's/.*average:\([0-9.inf]*\).*/\1/p')
awk -v p="$psnr" 'BEGIN { exit !(p == "inf" || p > 30) }' || fail "frame 45 differs from the snapshot (PSNR $psnr dB)"

# Three segments joined are one render of the same range: the same frames at the same times (lossless, so
# exactly), the streams starting together, and at every join the sound where the single render has it.
# Joins at frames 20 and 40 of 60 at 30 frames/s: 667 and 1333 ms into the range.
"$demo" "${common[@]}" -fps 30 -crf 0 -from 20000 -to 22000 -video "$out/whole.mp4" 2> /dev/null || fail "whole"
DEMO=$demo "$script" -j 3 -fps 30 -crf 0 -width 320 -from 20000 -to 22000 "$out/joined.mp4" > /dev/null ||
  fail "segments"
for f in whole joined; do
  ffmpeg -v error -i "$out/$f.mp4" -map 0:v -f framemd5 - | grep -v '^#' | awk -F', *' '{print $3, $NF}' > "$out/$f.frames" ||
    fail "framemd5"
  ffprobe -v error -show_entries stream=codec_type,start_time -of csv=p=0 "$out/$f.mp4" > "$out/$f.starts"
  ffmpeg -v error -i "$out/$f.mp4" -map 0:a -ac 1 -ar 44100 -f s16le "$out/$f.s16" || fail "decode $f"
done
[ "$(wc -l < "$out/whole.frames")" -eq 60 ] || fail "whole has $(wc -l < "$out/whole.frames") frames"
cmp -s "$out/whole.frames" "$out/joined.frames" || fail "joined segments differ from the whole render (frames or times)"
cmp -s "$out/whole.starts" "$out/joined.starts" ||
  fail "streams start at $(tr '\n' ' ' < "$out/joined.starts") instead of $(tr '\n' ' ' < "$out/whole.starts")"
"$av_lag" "$out/whole.s16" "$out/joined.s16" 44100 200 60 667 1333 > "$out/lag.txt" || fail "av_lag"
awk '{ if ($3 < -1 || $3 > 1 || $4 < 0.99) { print "join at " $1 " ms: sound " $3 " ms off (correlation " $4 ")"; bad = 1 } }
  END { exit bad }' "$out/lag.txt" || fail "sound moved at a join"

# No ffmpeg on PATH, and an ffmpeg that cannot write its file: status 1 and the reason.
PATH=/nonexistent "$demo" "${common[@]}" -to 500 -video "$out/x.mp4" 2> "$out/missing.log"
[ $? -eq 1 ] && grep -q "ffmpeg not found" "$out/missing.log" || { cat "$out/missing.log"; fail "missing ffmpeg"; }
"$demo" "${common[@]}" -to 500 -video "$out/no/such/dir/x.mp4" 2> "$out/unwritable.log"
[ $? -eq 1 ] && grep -q "ffmpeg failed\|ffmpeg stopped" "$out/unwritable.log" && grep -q "no/such/dir" "$out/unwritable.log" ||
  { cat "$out/unwritable.log"; fail "unwritable output"; }

# Only a finished video replaces the file: an encoder that fails half-way (a disk that fills up)
# leaves the old file whole and nothing beside it; a folder in the file's place is refused at once.
mkdir -p "$out/keep" "$out/fake"
echo "old video" > "$out/keep/old.mp4"
printf '#!/bin/sh\nfor last; do :; done\necho half > "$last"\ncat > /dev/null\necho "No space left on device" >&2\nexit 1\n' \
  > "$out/fake/ffmpeg" && chmod +x "$out/fake/ffmpeg"
PATH="$out/fake:$PATH" "$demo" "${common[@]}" -to 500 -video "$out/keep/old.mp4" 2> "$out/half.log"
[ $? -eq 1 ] && grep -q "No space left" "$out/half.log" || { cat "$out/half.log"; fail "failing encoder"; }
[ "$(cat "$out/keep/old.mp4")" = "old video" ] && [ "$(ls "$out/keep")" = old.mp4 ] ||
  fail "the old video was not kept whole: $(ls "$out/keep")"
mkdir -p "$out/keep/dir.mp4"
"$demo" "${common[@]}" -to 500 -video "$out/keep/dir.mp4" 2> "$out/dir.log"
[ $? -eq 1 ] && grep -q "dir.mp4: Is a directory" "$out/dir.log" || { cat "$out/dir.log"; fail "folder in the way"; }
echo "video: all checks passed"
