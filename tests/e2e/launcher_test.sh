#!/usr/bin/env bash
# The installed launcher prepares the user's data folder on first use, copies
# the pictures without replacing a user's file, and starts the program with
# the working directory inside it.
set -u
wm_delete=$3 bindir=$4
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$bindir" --prefix "$tmp/prefix" >/dev/null || fail "install"
data="$tmp/data/verdalis"
mkdir -p "$data/img/mini"
printf 'mine' >"$data/img/mini/user.png"   # a user's own file

XDG_DATA_HOME="$tmp/data" "$tmp/prefix/bin/verdalis-launch" >"$tmp/out.txt" 2>&1 &
pid=$!
win=$(wait_for_main_window "$pid")
[ -n "$win" ] || { cat "$tmp/out.txt"; fail "no window titled Verdalis"; }

[ "$(readlink "/proc/$pid/cwd")" = "$data/dati" ] || fail "working directory is $(readlink "/proc/$pid/cwd")"
[ -d "$data/png/pdf" ] || fail "png/pdf missing"
[ -s "$data/img/menu/0.png" ] || fail "pictures not copied"
[ "$(cat "$data/img/mini/user.png")" = "mine" ] || fail "a user's file was overwritten"

# shellcheck disable=SC2086
close_windows "$pid" "$wm_delete" $win || fail "still running after close"
wait "$pid"
status=$?
pid=""
[ "$status" = 1 ] || fail "exit status $status"
echo ok
