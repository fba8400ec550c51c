#!/usr/bin/env bash
# The real program under the display: a window titled "Verdalis" appears, and
# closing it ends the process with status 1.
set -u
bin=$1 img=$2 wm_delete=$3
. "$(dirname "$0")/lib.sh"
new_data_folder
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$VERDALIS_DATA_HOME"' EXIT
mkdir -p "$root/dati" "$root/png/pdf"
ln -s "$img" "$root/img"
cd "$root/dati"
"$bin" >"$root/out.txt" 2>&1 &
pid=$!
win=$(wait_for_main_window "$pid")
if [ -z "$win" ]; then echo "no window titled Verdalis"; cat "$root/out.txt"; exit 1; fi
# shellcheck disable=SC2086
close_windows "$pid" "$wm_delete" $win || { echo "still running after close"; exit 1; }
wait "$pid"
status=$?
pid=""
if [ "$status" != 1 ]; then echo "exit status $status, expected 1"; exit 1; fi
# Nothing is written on the way out.
if [ -n "$(ls -A "$root/dati")" ]; then echo "files written:"; ls -A "$root/dati"; exit 1; fi
echo "ok"
