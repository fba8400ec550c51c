#!/usr/bin/env bash
# A doctor's first start, on a fresh data folder: no account, the main window
# at once; protection switched on through "Impostazioni di sicurezza" (first
# access: a 7-character password is refused, 8 characters are accepted);
# Quit; the next start asks for the password: a wrong one keeps the program
# locked, the right one opens the main window.
set -u
bin=$1 img=$2 bindir=$4
run=primo_avvio
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/road_lib.sh"
road_setup
cfg="$root/dati/protezione_dati.cfg" acc="$root/dati/verdalis_access.cfg"

# 1. First start: straight to the main window, no account written.
road_start
main=$(window Verdalis 300) || fail "no main window at the first start"
[ -z "$(windows Password)" ] || fail "the first start asked for a password"
shot "$main" finestra_principale
[ ! -e "$acc" ] || fail "an account exists before any was made"

# 2. Impostazioni > Impostazioni di sicurezza (the menu's first entry).
focus "$main"
menu_key alt+i
keys Return
prot=$(window "Protezione dati") || fail "no Protezione dati window"
shot "$prot" protezione_dati
# The choice is the combo's entry, first in the focus chain: Down selects
# "Cifratura dati sensibili Attiva".
focus "$prot"
keys Tab Down
shot "$prot" protezione_attiva_scelta
click "$prot" 246 -45  # "Conferma", right of the window's middle, at the foot
acc_win=$(window Password) || fail "Conferma opened no access window"
shot "$acc_win" primo_accesso

# 3. First access: user, then a password one character short.
focus "$acc_win"
type_text "dottore"
keys Return  # Return in the user entry moves to the password
type_text "abc1234"
keys Tab
type_text "abc1234"
click "$acc_win" 246 -43  # "Conferma"
# A refusal leaves everything as it was: nothing to await, only the time
# the program takes to refuse.
settle 0.5
[ -n "$(windows Password)" ] || fail "a 7-character password closed the access window"
shot "$acc_win" password_corta
[ ! -e "$acc" ] || fail "a 7-character password made an account"
grep -q 1 "$cfg" 2>/dev/null && fail "a 7-character password switched protection on"

# ...and 8 characters, repeated (each entry clicked, its text replaced).
focus "$acc_win"
click "$acc_win" 225 125
keys ctrl+a
type_text "abcd1234"
click "$acc_win" 225 194
keys ctrl+a
type_text "abcd1234"
click "$acc_win" 246 -43
mex=$(window Messaggio) || fail "no message after the switch"
shot "$mex" protezione_attivata
gone Password || fail "the access window stayed open after the switch"
gone "Protezione dati" || fail "the settings window stayed open after the switch"
[ "$(cat "$cfg")" = "$(printf 'VERDALIS_PROTEZIONE_V1\n1')" ] || fail "protezione_dati.cfg: $(cat "$cfg")"
[ "$(sed -n 1p "$acc")" = VERDALIS_ACCESS_V1 ] || fail "access file tag: $(sed -n 1p "$acc")"
[ "$(sed -n 2p "$acc")" = dottore ] || fail "access file user: $(sed -n 2p "$acc")"
sed -n 3,4p "$acc" | grep -qvE '^[0-9a-f]{16}$' && fail "salt or hash not 16 hex digits: $(sed -n 3,4p "$acc")"
[ "$(wc -l <"$acc")" = 4 ] || fail "access file has $(wc -l <"$acc") lines"
grep -q abcd1234 "$acc" && fail "the password is stored in the clear"
xdotool windowunmap "$mex" 2>/dev/null  # out of the way of the main window's picture
shot "$main" finestra_protetta

road_quit

# 4. The next start: the access window in login mode, nothing else.
road_start
login=$(window Password 300) || fail "protection on, but no access window at start"
# The main window must NOT come: its absence cannot be awaited.
settle 0.5
[ -z "$(windows Verdalis)" ] || fail "the main window opened before the password"
shot "$login" accesso
focus "$login"  # the focus is on the password; the user name is filled in
type_text "abcd1235"
click "$login" 246 -43
# A wrong password changes nothing that shows: only the time to check it.
settle 1
[ -n "$(windows Password)" ] || fail "a wrong password closed the access window"
[ -z "$(windows Verdalis)" ] || fail "a wrong password opened the main window"
shot "$login" password_errata

focus "$login"
keys ctrl+a
type_text "abcd1234"
click "$login" 246 -43
main=$(window Verdalis 100) || fail "the right password did not open the main window"
gone Password || fail "the access window stayed open after the right password"
shot "$main" finestra_dopo_accesso
road_quit
echo ok
