#!/usr/bin/env bash
# The installed program, started from anywhere, prepares the user's data
# folder on first use (private, 0700, whatever the umask), copies the pictures
# without replacing a user's file, works from its dati/ and finds every
# picture.
set -u
wm_delete=$3 bindir=$4
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$bindir" --prefix "$tmp/prefix" >/dev/null || fail "install"

# A first start on a folder that does not exist yet, under a umask that would
# leave the folder unreadable to its owner (0500).
(umask 0277 && exec env -u VERDALIS_DATA_HOME XDG_DATA_HOME="$tmp/nuova" "$tmp/prefix/bin/verdalis" >"$tmp/out.txt" 2>&1) &
pid=$!
win=$(wait_for_main_window "$pid")
[ -n "$win" ] || { cat "$tmp/out.txt"; fail "no window titled Verdalis on a new folder"; }
[ "$(stat -c %a "$tmp/nuova/verdalis")" = 700 ] || fail "data folder made with mode $(stat -c %a "$tmp/nuova/verdalis")"
# shellcheck disable=SC2086
close_windows "$pid" "$wm_delete" $win || fail "still running after close"
wait "$pid"
pid=""

# A folder that holds a user's own picture.
data="$tmp/data/verdalis"
mkdir -p "$data/img/mini"
printf 'mine' >"$data/img/mini/user.png"   # a user's own file

mkdir -p "$tmp/altrove"
(cd "$tmp/altrove" && exec env -u VERDALIS_DATA_HOME XDG_DATA_HOME="$tmp/data" \
  "$tmp/prefix/bin/verdalis" >"$tmp/out.txt" 2>&1) &
pid=$!
win=$(wait_for_main_window "$pid")
[ -n "$win" ] || { cat "$tmp/out.txt"; fail "no window titled Verdalis"; }

[ "$(readlink "/proc/$pid/cwd")" = "$data/dati" ] || fail "working directory is $(readlink "/proc/$pid/cwd")"
[ -d "$data/png/pdf" ] || fail "png/pdf missing"
[ -s "$data/png/pdf/Prescrizione.pdf" ] || fail "blank forms not copied"
grep -q "Couldn't find pixmap" "$tmp/out.txt" && { cat "$tmp/out.txt"; fail "pictures not found"; }
[ -z "$(ls -A "$tmp/altrove")" ] || fail "files written where the program was started"
[ -s "$data/img/menu/0.png" ] || fail "pictures not copied"
[ "$(cat "$data/img/mini/user.png")" = "mine" ] || fail "a user's file was overwritten"

# shellcheck disable=SC2086
close_windows "$pid" "$wm_delete" $win || fail "still running after close"
wait "$pid"
status=$?
pid=""
[ "$status" = 1 ] || fail "exit status $status"
echo ok
