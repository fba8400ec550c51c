#!/usr/bin/env bash
# Runs a command on an X display of its own (a private Xvfb), so that window
# tests running side by side never share pointer grabs, focus or stacking.
#
# With VERDALIS_TEST_DISPLAYS=DIR the servers are kept from one command to
# the next: DIR holds a few numbered places, each with a lock and, once a
# command has needed it, a running server. A command takes a free place (the
# lock is held until it ends, so no two commands ever share a server), finds
# the display as the previous command left it (its windows, grabs and
# selections went with its connection) and the pointer back at the centre of
# the screen, where a new server has it. Starting a server costs as much as a
# short window test; `own-display.sh --stop DIR` ends the kept servers.
set -u
screen=(-screen 0 1600x1200x24 -nolisten tcp -noreset)

# start_server FD_FILE [kept]: a new Xvfb that writes its display number to
# FD_FILE; sets xpid. False when it did not start. A kept server runs in a
# session of its own, away from the place's lock, so it outlives the command
# (and a test's time-out) and never holds the place.
start_server() {
  if [ "${2:-}" = kept ]; then
    setsid Xvfb -displayfd 3 "${screen[@]}" 3>"$1" </dev/null >/dev/null 2>&1 {lock}>&- &
  else
    Xvfb -displayfd 3 "${screen[@]}" 3>"$1" 2>/dev/null &
  fi
  xpid=$!
  for _ in $(seq 1 200); do
    [ -s "$1" ] && return 0
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.02
  done
  [ -s "$1" ]
}

# running PID: the process is there and has not ended (a kept server whose
# starter is gone is reaped by whoever adopted it, maybe late: an ended one
# waiting for that counts as stopped).
running() {
  local state=""
  kill -0 "$1" 2>/dev/null || return 1
  read -r _ _ state _ <"/proc/$1/stat" 2>/dev/null || return 1
  [ "$state" != Z ]
}

# stop_server PID...: the servers are asked to stop, then made to: a server
# that does not go must never hold the test (or the whole run) open.
stop_server() {
  kill -TERM "$@" 2>/dev/null
  for pid in "$@"; do
    for _ in $(seq 1 100); do
      running "$pid" || break
      sleep 0.02
    done
    running "$pid" && kill -KILL "$pid" 2>/dev/null
  done
}

if [ "${1:-}" = --stop ]; then
  pids=()
  for f in "${2:?usage: own-display.sh --stop DIR}"/*.server; do
    [ -f "$f" ] || continue
    read -r pid _ <"$f"
    pids+=("$pid")
    rm -f "$f"
  done
  [ "${#pids[@]}" -eq 0 ] || stop_server "${pids[@]}"
  exit 0
fi

pool=${VERDALIS_TEST_DISPLAYS:-}
if [ -z "$pool" ]; then
  fd_file=$(mktemp)
  if ! start_server "$fd_file"; then echo "own-display: Xvfb did not start" >&2; rm -f "$fd_file"; exit 1; fi
  export DISPLAY=":$(head -n1 "$fd_file")"
  rm -f "$fd_file"
  "$@"
  rc=$?
  stop_server "$xpid"
  wait "$xpid" 2>/dev/null
  exit $rc
fi

# A free place: the first whose lock is free, else wait for one at random.
mkdir -p "$pool"
places=$(($(nproc) * 2))
slot=""
for i in $(seq 0 $((places - 1))); do
  exec {lock}>"$pool/$i.lock"
  if flock -n "$lock"; then slot=$i; break; fi
  exec {lock}>&-
done
if [ -z "$slot" ]; then
  slot=$((RANDOM % places))
  exec {lock}>"$pool/$slot.lock"
  flock "$lock"
fi
# The place's server: "PID DISPLAY" in $slot.server while it runs.
display=""
if [ -f "$pool/$slot.server" ]; then
  read -r xpid display <"$pool/$slot.server"
  running "$xpid" || display=""
fi
if [ -z "$display" ]; then
  fd_file=$(mktemp)
  if ! start_server "$fd_file" kept; then echo "own-display: Xvfb did not start" >&2; rm -f "$fd_file"; exit 1; fi
  display=":$(head -n1 "$fd_file")"
  rm -f "$fd_file"
  echo "$xpid $display" >"$pool/$slot.server"
fi
export DISPLAY=$display
xdotool mousemove 800 600 >/dev/null 2>&1
"$@" {lock}>&-
