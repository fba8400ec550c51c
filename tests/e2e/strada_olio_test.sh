#!/usr/bin/env bash
# An oil-extract prescription along the whole road, as a doctor makes it, on
# a fresh data folder with protection switched on first:
#   registries: two doctors (the second made default), three patients (one
#   with an accented name, two sharing a surname), two substances and an
#   excipient;
#   the prescription for MARIA ROSSI: the galenic page, the therapeutic plan,
#   the non-SSN page and the SSN form through the print dialog's "Print to
#   File", each read back (texts, fonts) with nothing of the other patients or
#   of the other doctor and substance;
#   saved; then sachets for LUIGI ROSSI in a new window, with nothing of the
#   oil extract on their pages, saved too; decarboxylated capsules for the
#   patient with the accented name, found by a search (not saved);
#   the oil extract found again in the register by a search, reopened, printed again:
#   the same texts, the SSN form's texts at the same places; the plan on the
#   other model chosen through the menu;
#   protection off: every file plain, with the records typed; on again: no
#   name or code typed is left plain in the sensitive files, and no
#   temporary file beside them.
set -u
bin=$1 img=$2 wm_delete=$3 bindir=$4
run=strada_olio
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/road_lib.sh"
road_setup
road_start_main
shot "$main" finestra_principale
protezione on dottore abcd1234

# --- Registries ------------------------------------------------------------
road_medici "Paolo|Marchetti|Corso Esempio 3|Bologna|BO|40100|051 0000002|00000002|p.marchetti@esempio.it|Centro di cure palliative|AUSL di Bologna|Neurologia" \
  "Giulia|Ferraris|Via dei Tigli 12|Torino|TO|10100|011 0000001|00000001|g.ferraris@esempio.it|Ambulatorio terapia del dolore|ASL Torino|Anestesia"
# The default doctor: the list is in name order (Giulia, Paolo): the second
# is Paolo Marchetti.
road_predefinito 2
road_pazienti "Nicolò Bassi|Via Garibaldi 4|Palermo|PA|90100|091 0000003|BSSNCL80A01G273X|45|M|ASP Palermo" \
  "Maria Rossi|Via Roma 10|Catania|CT|95100|095 0000004|RSSMRA70B41C351Y|55|F|ASP Catania" \
  "Luigi Rossi|Via Etnea 20|Catania|CT|95100|095 0000005|RSSLGU65C12C351Z|60|M|ASP Catania"
# Raw materials, the excipient with its box ticked.
road_sostanze "0|Cannabis FM2 (THC 6% - CBD 8%)" "0|Cannabis Bedrocan (THC 22%)" "1|Olio di oliva"
# Sorted by name, each with its flag (the raw materials stay plain).
[ "$(tr '\0' '|' <"$dati/sostanze.bin" | tr -s '|')" = \
  "Cannabis Bedrocan (THC 22%)|0|Cannabis FM2 (THC 6% - CBD 8%)|0|Olio di oliva|1|" ] ||
  fail "sostanze.bin: $(tr '\0' '|' <"$dati/sostanze.bin" | tr -s '|')"

# --- Composing ---------------------------------------------------------------
focus "$main"
keys ctrl+n
pr=$(window Prescrizione) || fail "Ctrl+N opened no prescription window"
shot "$pr" prescrizione_piano
focus "$pr"
click "$pr" 885 285  # the patient search, "Ricerca"
type_text maria
keys Return
shot "$pr" paziente_scelto
keys ctrl+Next  # page "Prescrizione"; the focus goes to the raw-material search
settle 0.5  # the page turned (a page has no window of its own)
riga() {
  click "$pr" 140 90
  keys ctrl+a
  type_text "$1"
  keys Return  # the first raw material found; the focus goes to the quantity
  settle 0.2  # the entry taken, the focus moved on
  type_text "$2"
  keys Return
  settle 0.3  # the entry taken, the focus moved on
}
riga FM2 5
riga oliva 50
click "$pr" 370 453  # posology: drops per dose
keys ctrl+a
type_text 10
click "$pr" 620 453  # doses a day
keys ctrl+a
type_text 2
settle 0.3  # the doses worked out (shown in no window of their own)
shot "$pr" prescrizione_composta

# The toolbar at the foot of the page: Uscita, Reload, Cancella, Salva,
# Stampa SSN, Stampa P.T., Stampa Prescr, Stampa non SSN.
bottone() { click "$pr" "$1" -40; }
B_USCITA=320 B_SALVA=558 B_SSN=637 B_PT=716 B_PRESCR=795 B_NONSSN=873

bottone $B_PRESCR
wait_opened 1
galenica=$(opened 1)
bottone $B_PT
wait_opened 2
piano=$(opened 2)
bottone $B_NONSSN
wait_opened 3
nonssn=$(opened 3)

# 5 g in 50 ml: 0.1 g per ml, 28 drops a ml, 3.571 mg a drop, 35.71 mg in 10.
pdf_has "$galenica" "Cannabis FM2 (THC 6% - CBD 8%) g 5 in Olio di oliva ml 50" "metodica Sifap" \
  "mg 35.71 / 10 gocce" "Dott. Paolo Marchetti" "Corso Esempio 3" "40100 Bologna (BO)" \
  "COD.00000002 Tl.051 0000002" "15/03/26" "14/04/2026" "15/04/2026"
pdf_lacks "$galenica" Bedrocan Giulia Ferraris
pdf_has "$piano" RSSMRA70B41C351Y "ASP Catania" "Dott. Paolo Marchetti" "Centro di cure palliative" \
  "AUSL di Bologna" "051 0000002" p.marchetti@esempio.it
pdf_lacks "$piano" RSSLGU65C12C351Z BSSNCL80A01G273X Ferraris
pdf_has "$nonssn" "Codice paziente: RSSMRA70B41C351Y" "Data: 15/03/26" "Cannabis FM2 (THC 6% - CBD 8%) g 5" \
  "in Olio di oliva ml 50 metodica Sifap" "10 gocce 2 volte al giorno per via orale" "Dott. Paolo Marchetti" \
  "Cod. ENPAM 00000002 | Tel. 051 0000002" "Neurologia"
pdf_lacks "$nonssn" RSSLGU65C12C351Z Bedrocan Ferraris
for f in "$galenica" "$piano" "$nonssn"; do pdf_fonts_pinned "$f"; done

# The SSN form through the print dialog, to its only printer here, "Print to
# File", which writes it in png/ under the name it offers.
ssn_su_file "$pr" prima
ssn1="$root/ssn_prima.pdf"
pdf_has "$ssn1" RSSMRA70B41C351Y "Prepara Cannabis FM2 (THC 6% - CBD 8%) g 5" "in Olio di oliva ml 50 metodica Sifap" \
  "somministra 10 gocce 2 volte al giorno" "per via orale" "Dott. Paolo Marchetti" "ASP Catania" "1 5 0 3 2 6"
pdf_lacks "$ssn1" Bedrocan RSSLGU65C12C351Z Ferraris
pdf_fonts_pinned "$ssn1"

# --- Saving --------------------------------------------------------------------
focus "$pr"
bottone $B_SALVA
conf=$(window "Salva prescrizione") || fail "Salva asked for no confirmation"
shot "$conf" conferma_salva
click "$conf" 288 82  # "Conferma"
gone "Salva prescrizione" || fail "the confirmation stayed open"
[ "$(stat -c %s "$dati/registro.bin")" = 1020 ] || fail "registro.bin: $(stat -c %s "$dati/registro.bin") bytes"
bottone $B_USCITA
gone Prescrizione || fail "the prescription window did not close"

# --- A second prescription, sachets for LUIGI ROSSI, in a new window ---------
# Nothing of the oil extract may come back: not its patient, substance,
# excipient or posology.
focus "$main"
keys ctrl+n
pr=$(window Prescrizione) || fail "Ctrl+N opened no second prescription window"
focus "$pr"
click "$pr" 885 285
type_text luigi
keys Return
keys ctrl+Next
settle 0.5  # the page turned (a page has no window of its own)
click "$pr" 298 345  # "Cartine"
click "$pr" 140 90
type_text Bedrocan
keys Return
settle 0.2  # the entry taken, the focus moved on
type_text "0,5"  # grams in each sachet
keys Return
settle 0.3  # the entry taken, the focus moved on
type_text 20  # sachets
keys Return
settle 0.3  # the entry taken, the focus moved on
click "$pr" 620 453
keys ctrl+a
type_text 2
settle 0.3  # the doses worked out (shown in no window of their own)
shot "$pr" cartine_composte
bottone $B_PRESCR
wait_opened 4
galenica_c=$(opened 4)
bottone $B_NONSSN
wait_opened 5
nonssn_c=$(opened 5)
pdf_has "$galenica_c" "Cannabis Bedrocan (THC 22%) g 0,5 n° 20 cartine" "Dott. Paolo Marchetti" "15/03/26"
pdf_lacks "$galenica_c" FM2 "Olio di oliva" "10 gocce" Sifap
pdf_has "$nonssn_c" "Codice paziente: RSSLGU65C12C351Z" "Cannabis Bedrocan (THC 22%) g 0,5" "N. 20 Cartine / Bustine" \
  "1 cartina 2 volte al giorno per via orale"
pdf_lacks "$nonssn_c" RSSMRA70B41C351Y FM2 "Olio di oliva" gocce
focus "$pr"
bottone $B_SALVA
conf=$(window "Salva prescrizione") || fail "Salva asked for no confirmation"
click "$conf" 288 82
gone "Salva prescrizione" || fail "the confirmation stayed open"
[ "$(stat -c %s "$dati/registro.bin")" = 2040 ] || fail "registro.bin: $(stat -c %s "$dati/registro.bin") bytes"
bottone $B_USCITA
gone Prescrizione || fail "the sachets window did not close"

# --- Decarboxylated capsules for the patient with the accented name ---------
# The full patient list leaves out names that are not plain ASCII; a search
# finds them.
focus "$main"
keys ctrl+n
pr=$(window Prescrizione) || fail "Ctrl+N opened no third prescription window"
focus "$pr"
click "$pr" 885 285
type_text bassi
keys Return
settle 0.3  # the entry taken, the focus moved on
shot "$pr" paziente_accentato
keys ctrl+Next
settle 0.5  # the page turned (a page has no window of its own)
click "$pr" 502 345  # "Capsule decarbossilate"
riga FM2 "0,1"  # grams in each capsule
riga oliva 20  # the capsules are prepared in an excipient, which they need
shot "$pr" capsule_composte
bottone $B_NONSSN
wait_opened 6
nonssn_d=$(opened 6)
pdf_has "$nonssn_d" "Codice paziente: BSSNCL80A01G273X" "Cannabis FM2 (THC 6% - CBD 8%) g 0,1" \
  "N. 30 Capsule decarbossilate" "1 capsula 1 volta al giorno per via orale" "Dott. Paolo Marchetti"
pdf_lacks "$nonssn_d" RSSLGU65C12C351Z RSSMRA70B41C351Y Bedrocan Cartine
bottone $B_USCITA
gone Prescrizione || fail "the capsules window did not close"

# --- The register: search, reopen, print again --------------------------------
road_registro maria
road_riapri_primo
pr=$(window Prescrizione) || fail "the register entry did not reopen"
shot "$pr" riaperta_piano
focus "$pr"
click "$pr" 885 285
keys ctrl+Next
settle 0.5  # the page turned (a page has no window of its own)
shot "$pr" riaperta_prescrizione
bottone $B_PRESCR
wait_opened 7
galenica2=$(opened 7)
ssn_su_file "$pr" dopo
ssn2="$root/ssn_dopo.pdf"
# The register keeps the grams as typed: the reprint says what the print said.
pdf_has "$galenica2" "Cannabis FM2 (THC 6% - CBD 8%) g 5 in Olio di oliva ml 50" "metodica Sifap" \
  "mg 35.71 / 10 gocce" "Dott. Paolo Marchetti" "15/03/26"
pdf_lacks "$galenica2" Bedrocan Ferraris
pdf_has "$ssn2" RSSMRA70B41C351Y "Prepara Cannabis FM2 (THC 6% - CBD 8%) g 5" "in Olio di oliva ml 50 metodica Sifap" \
  "somministra 10 gocce 2 volte al giorno" "per via orale" "Dott. Paolo Marchetti" "ASP Catania" "1 5 0 3 2 6"
pdf_lacks "$ssn2" Bedrocan RSSLGU65C12C351Z
for w in RSSMRA70B41C351Y Prepara somministra Marchetti Catania; do
  a=$(pdf_word_at "$ssn1" $w) b=$(pdf_word_at "$ssn2" $w)
  [ -n "$a" ] && [ "$a" = "$b" ] || fail "SSN form: \"$w\" at $a before the save, at $b after the reopen"
done
# The other plan model, chosen through Impostazioni > Seleziona Modello Piano
# Terapeutico while the window is open: the plan of the same prescription on
# the other form, whose region line sits 27 points lower.
focus "$main"
menu_key alt+i
keys Down Down Return
modello=$(window Selezione) || fail "no plan-model window"
focus "$modello"
keys Down
shot "$modello" modello_piano
click "$modello" -71 -30  # "Uscita"
gone Selezione || fail "the plan-model window did not close"
focus "$pr"
bottone $B_PT
wait_opened 8
piano2=$(opened 8)
pdf_has "$piano2" RSSMRA70B41C351Y "ASP Catania" "Dott. Paolo Marchetti" "AUSL di Bologna"
pdf_lacks "$piano2" RSSLGU65C12C351Z Ferraris
y1=$(pdf_word_at "$piano" Abruzzo) y2=$(pdf_word_at "$piano2" Abruzzo)
[ -n "$y1" ] && [ -n "$y2" ] || fail "no region on the plans ($y1 / $y2)"
awk -v a="${y1#* }" -v b="${y2#* }" 'BEGIN { d = b - a; exit !(d > 26.5 && d < 27.5) }' ||
  fail "region line at $y1 on the standard plan, $y2 on the other model"
pdf_fonts_pinned "$piano2"
bottone $B_USCITA
gone Prescrizione || fail "the reopened prescription did not close"
click "$reg" 80 -32  # "Uscita"
gone "Registro prescrizioni" || fail "the register did not close"

# --- Protection off and on ----------------------------------------------------
sensibili="anagrafica.bin default.bin pazienti.bin registro.bin regione.bin mod_pt.bin registro.bak"
in_chiaro() {  # the names and codes typed that FILE shows in plain form
  grep -aoE "Marchetti|Ferraris|MARIA ROSSI|LUIGI ROSSI|BASSI|RSSMRA70B41C351Y|RSSLGU65C12C351Z|BSSNCL80A01G273X|Via Roma 10|ASP Catania|Corso Esempio" "$1" | LC_ALL=C sort -u | tr '\n' ' '
}
for f in $sensibili; do
  [ -e "$dati/$f" ] || continue
  [ -z "$(in_chiaro "$dati/$f")" ] || fail "$f shows $(in_chiaro "$dati/$f")with protection on"
done
protezione off dottore abcd1234
[ "$(in_chiaro "$dati/anagrafica.bin")" = "Corso Esempio Ferraris Marchetti " ] || fail "anagrafica.bin: $(in_chiaro "$dati/anagrafica.bin")"
[ "$(in_chiaro "$dati/default.bin")" = "Corso Esempio Marchetti " ] || fail "default.bin: $(in_chiaro "$dati/default.bin")"
[ "$(in_chiaro "$dati/pazienti.bin")" = "ASP Catania BASSI BSSNCL80A01G273X LUIGI ROSSI MARIA ROSSI RSSLGU65C12C351Z RSSMRA70B41C351Y Via Roma 10 " ] ||
  fail "pazienti.bin: $(in_chiaro "$dati/pazienti.bin")"
[ "$(in_chiaro "$dati/registro.bin")" = "ASP Catania LUIGI ROSSI MARIA ROSSI RSSLGU65C12C351Z RSSMRA70B41C351Y Via Roma 10 " ] || fail "registro.bin: $(in_chiaro "$dati/registro.bin")"
[ "$(cat "$dati/protezione_dati.cfg")" = "$(printf 'VERDALIS_PROTEZIONE_V1\n0')" ] || fail "protezione_dati.cfg: $(cat "$dati/protezione_dati.cfg")"
[ "$(tr -d '\0' <"$dati/mod_pt.bin")" = pt_morvento.png ] || fail "mod_pt.bin: $(tr -d '\0' <"$dati/mod_pt.bin")"
cp "$dati/registro.bin" "$root/registro_in_chiaro.bin"

protezione on dottore abcd1234
road_quit
for f in $sensibili; do
  [ -e "$dati/$f" ] || continue
  [ -z "$(in_chiaro "$dati/$f")" ] || fail "$f shows $(in_chiaro "$dati/$f")after protection went on again"
done
[ "$(stat -c %s "$dati/registro.bin")" = 2040 ] || fail "registro.bin changed size through the switches"
cmp -s "$dati/registro.bin" "$root/registro_in_chiaro.bin" && fail "registro.bin was left plain"
# Nothing beside the data files but the files the program keeps.
for f in "$dati"/* "$dati"/.[!.]*; do
  [ -e "$f" ] || continue
  case "$(basename "$f")" in
    anagrafica.bin | default.bin | pazienti.bin | sostanze.bin | registro.bin | registro.bak | regione.bin | mod_pt.bin | \
      coordinate*.bin | protezione_dati.cfg | verdalis_access.cfg | impostazioni_stampa.cfg) ;;
    *) fail "left beside the data files: $(basename "$f")" ;;
  esac
done
echo ok
