#!/usr/bin/env bash
# Runs a command under an X server of its own: Xvfb with one 1280x720x24 screen on the first free display,
# which the server picks and reports itself, so window tests run side by side without sharing a display,
# a pointer or the keyboard focus. The command's status is ours; the server ends with it.
#   private_x.sh COMMAND [ARGS...]
set -uo pipefail
err=$(mktemp)
exec {xfd}< <(exec Xvfb -displayfd 1 -screen 0 1280x720x24 -nolisten tcp 2>"$err")
xpid=$!
trap 'kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; rm -f "$err"' EXIT
if ! read -r -t 60 -u "$xfd" num; then
  echo "private_x: Xvfb did not start" >&2
  cat "$err" >&2
  exit 1
fi
DISPLAY=:$num "$@"
