#!/usr/bin/env bash
# The real program under the display: a window titled "Verdalis" appears, and
# closing it ends the process with status 1.
set -u
bin=$1 img=$2 wm_delete=$3
root=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root/work" "$root/png/pdf"
ln -s "$img" "$root/img"
cd "$root/work"
"$bin" >"$root/out.txt" 2>&1 &
pid=$!
win=""
for _ in $(seq 1 300); do
  win=$(xdotool search --all --pid "$pid" --onlyvisible --name '^Verdalis$' 2>/dev/null)
  [ -n "$win" ] && break
  sleep 0.1
done
if [ -z "$win" ]; then echo "no window titled Verdalis"; cat "$root/out.txt"; exit 1; fi
for w in $win; do "$wm_delete" "$w"; done
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "still running after close"; exit 1; fi
wait "$pid"
status=$?
if [ "$status" -ne 1 ]; then echo "exit status $status, expected 1"; exit 1; fi
# Nothing is written on the way out.
if [ -n "$(ls -A "$root/work")" ]; then echo "files written:"; ls -A "$root/work"; exit 1; fi
echo "ok"
