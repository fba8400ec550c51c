#!/usr/bin/env bash
# On the default data folder (~/.local/share/verdalis) a second start shows
# the program already running and ends with status 0, touching nothing; a
# start on a data folder of its own never hands over. On a session bus of
# the test's own (dbus-run-session).
set -u
if [ -z "${VERDALIS_OWN_BUS:-}" ]; then
  VERDALIS_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
bin=$1 wm_delete=$3
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; cat "$tmp"/out*.txt 2>/dev/null; exit 1; }
mkdir -p "$tmp/home"
# (An array, not a function: the program started in the background is then
# the process $! names.)
default=(env -u VERDALIS_DATA_HOME -u XDG_DATA_HOME HOME="$tmp/home")

"${default[@]}" "$bin" >"$tmp/out1.txt" 2>&1 &
first=$!
pids+=("$first")
win=$(wait_for_main_window "$first")
[ -n "$win" ] || fail "no main window for the first start"

# The second start on the same folder: it hands over and ends at once.
"${default[@]}" "$bin" >"$tmp/out2.txt" 2>&1 &
second=$!
pids+=("$second")
for _ in $(seq 1 100); do
  kill -0 "$second" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$second" 2>/dev/null && fail "the second start is still running"
wait "$second"
status=$?
[ "$status" = 0 ] || fail "the second start ended with status $status"
kill -0 "$first" 2>/dev/null || fail "the first program ended"
[ -z "$(cat "$tmp/out2.txt")" ] || fail "the second start printed: $(cat "$tmp/out2.txt")"

# A folder of its own (VERDALIS_DATA_HOME): a program of its own.
mkdir -p "$tmp/altra"
env VERDALIS_DATA_HOME="$tmp/altra" HOME="$tmp/home" "$bin" >"$tmp/out3.txt" 2>&1 &
third=$!
pids+=("$third")
win3=$(wait_for_main_window "$third")
[ -n "$win3" ] || fail "a start on another data folder was handed over"
[ -d "$tmp/altra/verdalis/dati" ] || fail "the other data folder was not prepared"

# shellcheck disable=SC2086
close_windows "$third" "$wm_delete" $win3 || fail "the third program still runs after close"
# shellcheck disable=SC2086
close_windows "$first" "$wm_delete" $win || fail "the first program still runs after close"
wait "$first"
status=$?
[ "$status" = 1 ] || fail "the first program ended with status $status"
pids=()
echo ok
