#!/usr/bin/env bash
# The setup and message dialogs driven with real input under X: a choice that starts the show with
# exactly those settings and is offered again next time, a broken settings file, cancel, settings that
# cannot be kept (a warning, the show plays), and a fatal start-up error shown in the message dialog.
#   dialogs_test.sh DEMO OUTDIR PACKER PACK_LIST
set -uo pipefail
demo=$1 out=$2 packer=$3 list=$4
rm -rf "$out" && mkdir -p "$out"
fail() { echo "FAIL: $*"; for f in "$out"/*.log; do echo "--- $f"; tail -n 40 "$f"; done; exit 1; }
export XDG_CONFIG_HOME=$out/config
unset ORVELLE_MSGBOX
settings=$XDG_CONFIG_HOME/orvelle/demo.cfg

# Starts the demo with a log; waits for a log line.
start() { "$demo" "$@" > "$log" 2>&1 & pid=$!; }
wait_log() {
  for _ in $(seq 600); do grep -q -- "$1" "$log" && return 0; kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  grep -q -- "$1" "$log" || fail "no '$1' in $log"
}
finish() {  # waits for the demo's end; its status in $status
  for _ in $(seq 600); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2> /dev/null && { kill -9 "$pid"; fail "$log: still running"; }
  wait "$pid"; status=$?
}
# Clicks at X, Y of the window named $1.
click() {
  local id; id=$(xdotool search --sync --onlyvisible --name "^$1\$" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove --sync $((X + $2)) $((Y + $3))
  sleep 0.3  # the pointer's arrival may move the focus; the click comes after it
  xdotool click 1
  sleep 0.3
}
key() { xdotool search --sync --onlyvisible --name "^$1\$" windowfocus --sync key "$2"; sleep 0.3; }
grab() { ffmpeg -loglevel error -y -f x11grab -video_size "$(xdpyinfo | awk '/dimensions/ { print $2 }')" -i "$DISPLAY" -frames:v 1 "$1"; }

# A first run: 1280 x 720 (the only mode Xvfb offers), full screen, no sound, fast effects, started
# with Enter.
log=$out/first.log
start -c
wait_log "\[cfg\] setup dialog: 1280x720, windowed, vsync on, sound on, texture quality 0, effects 0"
sleep 1  # the line comes before the dialog's first frame
grab "$out/setup.png"
click Setup 60 94    # 1280x720
click Setup 260 204  # Windowed off
click Setup 260 160  # No sound on
click Setup 384 262  # Effects: Fast
key Setup Return
wait_log "\[cfg\] texture quality"
wait_log "loading screen:"
key demo Escape
finish
[ "$status" = 0 ] || fail "first run ended with $status"
for line in "width: 1280" "height: 720" "windowed: false" "nosound" "effects fast"; do
  grep -q "^\[cfg\] $line\$" "$log" || fail "first run: no '[cfg] $line'"
done
grep -q '^width = "1280"' "$settings" && grep -q '^windowed = "false"' "$settings" &&
  grep -q '^nosound = "true"' "$settings" && grep -q '^effects = "2"' "$settings" || fail "settings not kept: $(cat "$settings")"

# The second run offers them again; Escape cancels with status 0 and the show never starts.
log=$out/second.log
start -c
wait_log "\[cfg\] setup dialog: 1280x720, full screen, vsync on, sound off, texture quality 0, effects 2"
key Setup Escape
finish
[ "$status" = 0 ] || fail "cancel ended with $status"
grep -q "^\[cfg\] width:" "$log" && fail "the show started after cancel"

# A broken settings file: the initial values, a log line, and the Quit button.
echo 'width = "wide"' > "$settings"
log=$out/broken.log
start -c
wait_log "do not make sense, defaults used"
wait_log "\[cfg\] setup dialog: 1280x720, windowed, vsync on, sound on"
click Setup 370 309  # Quit
finish
[ "$status" = 0 ] || fail "quit ended with $status"

# Settings that cannot be kept: the settings folder a plain file, or the file a folder (either stops
# root too). Start plays the show with the choice; one warning names the file and the reason.
for blocked in folder file; do
  home=$out/home-$blocked
  mkdir -p "$home/.config"
  if [ $blocked = folder ]; then
    echo "a user's file" > "$home/.config/orvelle"; reason="Not a directory"
  else
    mkdir -p "$home/.config/orvelle/demo.cfg"; reason="Is a directory"
  fi
  log=$out/blocked-$blocked.log
  HOME=$home XDG_CONFIG_HOME= start -c
  wait_log "\[cfg\] setup dialog:"
  click Setup 260 160  # No sound on
  key Setup Return
  wait_log "loading screen:"
  key demo Escape
  finish
  [ "$status" = 0 ] || fail "$blocked in the way: ended with $status"
  grep -q "^\[cfg\] nosound$" "$log" || fail "$blocked in the way: the choice was not played"
  [ "$(grep -c "^warning: the settings cannot be kept: $home/.config/orvelle/demo.cfg: $reason$" "$log")" = 1 ] ||
    fail "$blocked in the way: no single warning with the reason"
  [ $blocked = file ] || [ "$(cat "$home/.config/orvelle")" = "a user's file" ] || fail "the plain file changed"
done

# A fatal start-up error (the loading bar is missing from a changed pack) in the message dialog; OK
# ends it with status 1.
mkdir -p "$out/broken" && cp "$demo" "$out/broken/demo"
grep -v '^loading.ife|' "$list" > "$out/broken/pack.list"
"$packer" create "$out/broken/demo.dat" -l "$out/broken/pack.list" > /dev/null || fail "pack"
demo=$out/broken/demo
log=$out/fatal.log
start -default -c
wait_log "File not found: loading.ife."
xdotool search --sync --onlyvisible --name '^Message$' > /dev/null || fail "no message dialog"
grab "$out/message.png"
click Message 280 95  # OK
finish
[ "$status" = 1 ] || fail "the fatal error ended with $status"
echo "dialogs: all cases passed"
