#!/usr/bin/env bash
# Runs a command on an X display of its own (a private Xvfb), so that window
# tests running side by side never share pointer grabs, focus or stacking.
set -u
fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$fd_file" 2>/dev/null &
xpid=$!
for _ in $(seq 1 200); do
  [ -s "$fd_file" ] && break
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.02
done
if [ ! -s "$fd_file" ]; then echo "own-display: Xvfb did not start" >&2; rm -f "$fd_file"; exit 1; fi
export DISPLAY=":$(head -n1 "$fd_file")"
rm -f "$fd_file"
"$@"
rc=$?
# The server is asked to stop, then made to: a server that does not go must
# never hold the test (or the whole run) open.
kill -TERM "$xpid" 2>/dev/null
for _ in $(seq 1 100); do
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.02
done
kill -KILL "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
exit $rc
