#!/usr/bin/env bash
# What `make run` starts: the installed launcher on the user's data folder
# ($XDG_DATA_HOME/verdalis, by default ~/.local/share/verdalis), the same
# folder the next time, VERDALIS_DATA_HOME for another, a throw-away folder
# only with --demo; a normal quit (status 1) is a success, another status is
# reported.
set -u
# Six main windows come and go here, each maximised, on the display of this
# test's own (the test command gives every whole-program test one). A second
# server started here with `xvfb-run -a` could pick the number another test's
# `xvfb-run -a` picked at the same moment ("cannot open display").
wm_delete=$3 bindir=$4
. "$(dirname "$0")/lib.sh"
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
starter=""
trap '[ -n "$starter" ] && pkill -P "$starter" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; [ -f "$tmp/out.txt" ] && cat "$tmp/out.txt"; exit 1; }

cmake --install "$bindir" --prefix "$tmp/prefix" >/dev/null || fail "install"
mkdir -p "$tmp/home"

# run ENV... : starts scripts/start.sh with ENV, waits for the main window,
# prints the program's working directory, closes the window; the status of
# start.sh goes to $tmp/status.
run() {
  env -u XDG_DATA_HOME -u VERDALIS_DATA_HOME HOME="$tmp/home" TMPDIR="$tmp" "$@" \
    bash "$src/scripts/start.sh" "$tmp/prefix" ${DEMO:+--demo} >"$tmp/out.txt" 2>&1 &
  starter=$!
  local prog=""
  for _ in $(seq 1 100); do
    prog=$(pgrep -P "$starter" | head -1)
    [ -n "$prog" ] && break
    sleep 0.1
  done
  [ -n "$prog" ] || fail "program not started"
  local win
  win=$(wait_for_main_window "$prog")
  [ -n "$win" ] || fail "no window titled Verdalis"
  cwd=$(readlink "/proc/$prog/cwd")
  # shellcheck disable=SC2086
  close_windows "$prog" "$wm_delete" $win || fail "still running after close"
  wait "$starter"
  echo $? >"$tmp/status"
  starter=""
}

# Default: the user's folder, kept from one run to the next.
run
[ "$cwd" = "$tmp/home/.local/share/verdalis/dati" ] || fail "working directory $cwd"
[ "$(cat "$tmp/status")" = 0 ] || fail "normal quit reported as status $(cat "$tmp/status")"
printf 'dati del medico' >"$tmp/home/.local/share/verdalis/dati/segno.txt"
run
[ "$cwd" = "$tmp/home/.local/share/verdalis/dati" ] || fail "second run in $cwd"
[ "$(cat "$tmp/home/.local/share/verdalis/dati/segno.txt")" = "dati del medico" ] || fail "data lost between runs"

# XDG_DATA_HOME and VERDALIS_DATA_HOME choose the folder.
run XDG_DATA_HOME="$tmp/xdg"
[ "$cwd" = "$tmp/xdg/verdalis/dati" ] || fail "XDG_DATA_HOME ignored: $cwd"
run XDG_DATA_HOME="$tmp/xdg" VERDALIS_DATA_HOME="$tmp/altra"
[ "$cwd" = "$tmp/altra/verdalis/dati" ] || fail "VERDALIS_DATA_HOME ignored: $cwd"

# The demo: a throw-away folder, gone afterwards, the user's folder untouched.
DEMO=1 run
case "$cwd" in "$tmp"/verdalis-demo-*/verdalis/dati) ;; *) fail "demo in $cwd" ;; esac
[ ! -e "$cwd" ] || fail "demo folder left behind"
[ "$(cat "$tmp/status")" = 0 ] || fail "demo quit reported as status $(cat "$tmp/status")"

# Any other end is reported with its status.
env -u XDG_DATA_HOME HOME="$tmp/home" bash "$src/scripts/start.sh" "$tmp/prefix" >"$tmp/out.txt" 2>&1 &
starter=$!
prog=""
for _ in $(seq 1 100); do
  prog=$(pgrep -P "$starter" | head -1)
  [ -n "$prog" ] && break
  sleep 0.1
done
[ -n "$(wait_for_main_window "$prog")" ] || fail "no window for the kill case"
kill -TERM "$prog"
wait "$starter"
status=$?
starter=""
[ "$status" = 143 ] || fail "killed program gave status $status"
grep -q "Verdalis ended with status 143" "$tmp/out.txt" || fail "status not reported"
echo ok
