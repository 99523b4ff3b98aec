#!/bin/sh
# Pictures that cannot be written: a folder in the file's place and a disk that fills up (a file size
# limit). Each render ends with status 1 and the file's name and the reason; an old picture stays
# whole, and no temporary file is left.
#   unwritable_test.sh DEMO OUTDIR
demo=$1 out=$2
rm -rf "$out" && mkdir -p "$out/shots/013714.png" "$out/frames"
fail() { echo "FAIL: $*"; cat "$out/err"; exit 1; }
echo "old picture" > "$out/old.png"
echo "old frame" > "$out/frames/000000.png"
echo 13714 > "$out/times.txt"
mkdir "$out/shot.png"

# CASE NAME REASON [full]: the demo with the remaining arguments, on a disk of 1 KB when asked.
run() {
  name=$1 reason=$2 full=$3
  shift 3
  if [ "$full" = full ]; then
    (trap '' XFSZ; ulimit -f 2; exec "$demo" -default -width 320 "$@") > /dev/null 2> "$out/err"
  else
    "$demo" -default -width 320 "$@" > /dev/null 2> "$out/err"
  fi
  status=$?
  [ "$status" = 1 ] || fail "$*: status $status"
  grep -q "cannot write .*$name: $reason" "$out/err" || fail "$*: no reason"
}
run shot.png "Is a directory" - -snapshot 13714 "$out/shot.png"
run old.png "File too large" full -snapshot 13714 "$out/old.png"
run 013714.png "Is a directory" - -snapshots "$out/times.txt" "$out/shots"
run 000000.png "File too large" full -frames 1 -from 13714 -to 14714 "$out/frames"
[ "$(cat "$out/old.png")" = "old picture" ] || fail "the old picture changed"
[ "$(cat "$out/frames/000000.png")" = "old frame" ] || fail "the old frame changed"
[ -z "$(find "$out" -name '*.tmp-*')" ] || fail "temporary files left: $(find "$out" -name '*.tmp-*')"
echo "unwritable pictures: all cases passed"
