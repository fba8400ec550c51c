#!/usr/bin/env bash
# The real program on a data folder left by an older version under umask
# 022, with a directory where the patients file should be and a leftover
# temporary file: it starts, says what is wrong, tightens the folder and its
# files to their owner only and removes the leftover. A second program on the
# same folder says the folder is in use, ends with status 1 and changes
# nothing; one on another folder starts.
set -u
bin=$1 img=$2 wm_delete=$3
. "$(dirname "$0")/lib.sh"
root=$(mktemp -d)
export VERDALIS_DATA_HOME=$root
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$root"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
mode() { stat -c %a "$1"; }

data=$root/verdalis
mkdir -p "$data/dati" "$data/png/pdf"
ln -s "$img" "$data/img"
chmod 755 "$data/dati"
mkdir "$data/dati/pazienti.bin"
printf 'Olio di oliva%*s' 107 '' | tr ' ' '\0' >"$data/dati/sostanze.bin"
chmod 644 "$data/dati/sostanze.bin"
echo half >"$data/dati/registro.bin.tmp-a1B2c3"

cd "$data/dati"
umask 022
"$bin" >"$root/first.txt" 2>&1 &
first=$!
pids+=("$first")
win=$(wait_for_main_window "$first")
[ -n "$win" ] || { cat "$root/first.txt"; fail "the program did not start"; }
said=""
for _ in $(seq 1 50); do
  for w in $(xdotool search --all --pid "$first" --onlyvisible --name '^Messaggio$' 2>/dev/null); do said=$w; done
  [ -n "$said" ] && break
  sleep 0.1
done
[ -n "$said" ] || fail "no message about pazienti.bin"
[ -d "$data/dati/pazienti.bin" ] || fail "pazienti.bin is no longer the directory it was"
[ "$(mode "$data/dati")" = 700 ] || fail "dati/ is $(mode "$data/dati"), not 700"
[ "$(mode "$data/dati/sostanze.bin")" = 600 ] || fail "sostanze.bin is $(mode "$data/dati/sostanze.bin"), not 600"
[ ! -e "$data/dati/registro.bin.tmp-a1B2c3" ] || fail "the leftover temporary file is still there"
[ -f "$data/verdalis.lock" ] || fail "no verdalis.lock beside dati/"
[ ! -e "$data/dati/verdalis.lock" ] || fail "verdalis.lock inside dati/"

# A second program on the same folder, after the first has started: what it
# finds must stay as it is.
echo half >"$data/dati/registro.bin.tmp-d4E5f6"
touch "$data/dati/regione.bin" && chmod 644 "$data/dati/regione.bin"
"$bin" >"$root/second.txt" 2>&1 &
second=$!
pids+=("$second")
dialog=""
for _ in $(seq 1 100); do
  dialog=$(xdotool search --all --pid "$second" --onlyvisible --name '^Messaggio$' 2>/dev/null | head -1)
  [ -n "$dialog" ] && break
  kill -0 "$second" 2>/dev/null || break
  sleep 0.1
done
[ -n "$dialog" ] || { cat "$root/second.txt"; fail "the second program showed no message"; }
grep -q "già aperto su questa cartella" "$root/second.txt" || fail "the second program did not say the folder is in use"
close_windows "$second" "$wm_delete" "$dialog" || fail "the second program still runs after its message closed"
wait "$second"
status=$?
[ "$status" = 1 ] || fail "the second program ended with $status, not 1"
[ -e "$data/dati/registro.bin.tmp-d4E5f6" ] || fail "the second program removed a file of the first"
[ "$(mode "$data/dati/regione.bin")" = 644 ] || fail "the second program changed the folder's files"

# A program on another data folder is not stopped by the first.
other=$root/altro/verdalis
mkdir -p "$other/dati" "$other/png/pdf"
ln -s "$img" "$other/img"
cd "$other/dati"
VERDALIS_DATA_HOME=$root/altro "$bin" >"$root/third.txt" 2>&1 &
third=$!
pids+=("$third")
win3=$(wait_for_main_window "$third")
[ -n "$win3" ] || { cat "$root/third.txt"; fail "a program on another folder did not start"; }
# shellcheck disable=SC2086
close_windows "$third" "$wm_delete" $win3 || fail "the third program still runs"
# shellcheck disable=SC2086
close_windows "$first" "$wm_delete" $win || fail "the first program still runs"
echo "ok"
