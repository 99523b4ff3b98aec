#!/usr/bin/env bash
# Live play's frame log: one that cannot be written ends the program with a message before the show
# starts; short live runs from -from write the frame log, one row per frame, with the scale
# and quality they were drawn with (adapting, or fixed by the switches). Each run is ended by the
# remote control's "quit".
#   frame_log_test.sh DEMO OUTDIR
set -uo pipefail
demo=$1 out=$2
rm -rf "$out" && mkdir -p "$out/log.csv.d"
fail() { echo "FAIL: $*"; tail -n 30 "$out/run.log"; exit 1; }

# A folder in the log's place: status 1 with the reason, before the show starts.
"$demo" -default -frame-log "$out/log.csv.d" > /dev/null 2> "$out/err"
status=$?
[ "$status" = 1 ] || fail "a folder in the log's place: status $status"
grep -q -- "-frame-log: cannot write .*log.csv.d: Is a directory" "$out/err" || fail "no reason: $(cat "$out/err")"

# SECONDS ARGS...: plays live with the remote control on a free port, then quits.
play() {
  local secs=$1; shift
  "$demo" -default -width 640 -listen 0 -frame-log "$out/frames.csv" "$@" > "$out/run.log" 2>&1 &
  local pid=$! port=
  for _ in $(seq 600); do
    port=$(sed -n 's/^remote: listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$out/run.log")
    [ -n "$port" ] && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] || fail "$*: no remote control"
  sleep "$secs"
  exec 3<> "/dev/tcp/127.0.0.1/$port" && printf 'quit\n' >&3
  wait "$pid" || fail "$*: status $?"
  exec 3>&-
}

# FROM ROWS...: the log's header, then rows from FROM on in show order, each of a valid scale and
# quality; ROWS (a regular expression) every row's scale and quality.
check_log() {
  local from=$1 rows=$2 f=$out/frames.csv
  [ "$(head -n 1 "$f")" = "show_ms,frame_ms,scale,quality" ] || fail "header: $(head -n 1 "$f")"
  awk -F, -v from="$from" -v rows="$rows" '
    NR == 1 { next }
    NR == 2 && ($1 < from || $1 > from + 2000) { print "first row at " $1; bad = 1 }
    NR > 2 && $1 < last { print "show time goes back at row " NR; bad = 1 }
    $2 !~ /^[0-9]+\.[0-9][0-9]$/ || $2 <= 0 { print "frame_ms " $2 " at row " NR; bad = 1 }
    $3 !~ /^(100|85|70|50)$/ || $4 !~ /^(full|fast)$/ { print "row " NR ": " $0; bad = 1 }
    $3 "," $4 !~ "^(" rows ")$" { print "row " NR " not " rows ": " $0; bad = 1 }
    { last = $1 }
    END { if (NR < 6) { print NR - 1 " rows"; bad = 1 } exit bad }' "$f" || fail "frame log from $from"
}

# Adapting across a scene change (part07 starts at 100 s).
play 6 -quality auto -from 98500
check_log 98500 "(100|85|70|50),(full|fast)"
play 4 -quality full -scale 70 -from 20000
check_log 20000 "70,full"
play 4 -quality fast -from 150000
check_log 150000 "100,fast"
echo "frame log: all cases passed"
