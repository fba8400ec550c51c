#!/usr/bin/env bash
# The installed program puts the licence and the manual in its data folder
# and refreshes exactly these two files when the installed copy differs, at
# the first start after the installed data changed (its version stamp); a
# user's own files in png/ and png/pdf/ are never replaced.
set -u
wm_delete=$3 bindir=$4
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$bindir" --prefix "$tmp/prefix" >/dev/null || fail "install"
share="$tmp/prefix/share/verdalis"
[ -f "$share/Licenza/LICENZA" ] || fail "licence not installed"
manuale=0
[ -f "$share/png/pdf/Manuale_Verdalis.pdf" ] && manuale=1   # the sanitizer build has none

# run_installed: starts the installed program, waits for the main window,
# closes it.
run_installed() {
  env -u VERDALIS_DATA_HOME XDG_DATA_HOME="$tmp/data" "$tmp/prefix/bin/verdalis" >"$tmp/out.txt" 2>&1 &
  pid=$!
  win=$(wait_for_main_window "$pid")
  [ -n "$win" ] || { cat "$tmp/out.txt"; fail "no window titled Verdalis"; }
  # shellcheck disable=SC2086
  close_windows "$pid" "$wm_delete" $win || fail "still running after close"
  wait "$pid"
  pid=""
}

data="$tmp/data/verdalis"
# First use: both documents arrive.
run_installed
cmp -s "$share/Licenza/LICENZA" "$data/Licenza/LICENZA" || fail "licence not copied"
[ "$(readlink -f "$data/dati/../Licenza/LICENZA")" = "$(readlink -f "$data/Licenza/LICENZA")" ] || fail "path"
if [ "$manuale" = 1 ]; then
  cmp -s "$share/png/pdf/Manuale_Verdalis.pdf" "$data/png/pdf/Manuale_Verdalis.pdf" || fail "manual not copied"
fi
cmp -s "$share/timbro_dati" "$data/timbro_dati" || fail "the installed data's stamp not recorded"

# An older version of both documents, and the user's own files beside them.
printf 'vecchia licenza\n' >"$data/Licenza/LICENZA"
printf 'vecchio manuale' >"$data/png/pdf/Manuale_Verdalis.pdf"
printf 'mia' >"$data/Licenza/NOTE"
printf 'stampa di un paziente' >"$data/png/tmpfile123456.pdf"
printf 'modulo modificato' >"$data/png/pdf/Prescrizione.pdf"
# The same installation: nothing is refreshed.
run_installed
[ "$(cat "$data/Licenza/LICENZA")" = "vecchia licenza" ] || fail "refreshed with the installed data unchanged"
# A new installation (another stamp): the documents follow it.
printf 'verdalis-dati nuova\n' >"$share/timbro_dati"
run_installed
cmp -s "$share/timbro_dati" "$data/timbro_dati" || fail "the new stamp not recorded"
cmp -s "$share/Licenza/LICENZA" "$data/Licenza/LICENZA" || fail "old licence not refreshed"
if [ "$manuale" = 1 ]; then
  cmp -s "$share/png/pdf/Manuale_Verdalis.pdf" "$data/png/pdf/Manuale_Verdalis.pdf" || fail "old manual not refreshed"
fi
[ "$(cat "$data/Licenza/NOTE")" = "mia" ] || fail "a user's file beside the licence changed"
[ "$(cat "$data/png/tmpfile123456.pdf")" = "stampa di un paziente" ] || fail "a printed document changed"
[ "$(cat "$data/png/pdf/Prescrizione.pdf")" = "modulo modificato" ] || fail "a user's form was replaced"
ls -a "$data/Licenza" "$data/png/pdf" | grep -q '\.tmp' && fail "temporary copies left behind"

# Unchanged documents are left alone (same inode, same time).
before=$(stat -c '%i %Y' "$data/Licenza/LICENZA")
# The times compared are in whole seconds: a copy made at once would carry
# the same one. (Nothing to await: the check is that nothing happens.)
sleep 1
printf 'verdalis-dati ancora un'"'"'altra\n' >"$share/timbro_dati"
run_installed
[ "$(stat -c '%i %Y' "$data/Licenza/LICENZA")" = "$before" ] || fail "an identical licence was copied again"
echo ok
