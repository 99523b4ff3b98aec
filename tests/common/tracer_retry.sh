#!/bin/sh
# Runs a command and, when the leak checker's own tracer crashed at its exit, runs it again (twice at
# most): that crash is no finding about the command, and a real leak would show on every run. Output
# is held until the run that counts; the command sees the caller's PATH.
#   tracer_retry.sh CMD [ARGS...]
caller_path=$PATH
PATH=/usr/bin:/bin:$PATH
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
tries=0
while :; do
  PATH=$caller_path "$@" > "$dir/out" 2> "$dir/err"
  rc=$?
  if [ $tries -lt 2 ] && grep -q "Tracer caught signal" "$dir/err" &&
     grep -q "LeakSanitizer has encountered a fatal error" "$dir/err"; then
    tries=$((tries + 1))
    echo "note: the leak checker's tracer crashed at exit; running again: $*" >&2
    continue
  fi
  cat "$dir/out"
  cat "$dir/err" >&2
  exit $rc
done
