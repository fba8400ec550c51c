#!/usr/bin/env bash
# Openable capsules saved for LUIGI ROSSI, then reopened from the register
# into a prescription window that holds an oil extract just composed for
# MARIA ROSSI (not saved), on a fresh data folder: the entry takes the place
# of her composition. The SSN form (through the print dialog's "Print to
# File"), the non-SSN page, the galenic page and the informed consent printed
# from that window are his: the SSN form and the galenic page carry the words
# printed before the save at the same places (the grams of a capsule as the
# register gives them back), and none of the pages carries her, her code,
# her town or anything of the oil extract.
set -u
bin=$1 img=$2 wm_delete=$3 bindir=$4
run=strada_capsule2
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/road_lib.sh"
road_setup
road_start_main
capsule_registries

# --- His capsules: 60 of 0.5 g, 2 capsules 3 times a day; printed, saved ----
focus "$main"
keys ctrl+n
pr=$(window Prescrizione) || fail "Ctrl+N opened no prescription window"
pr_patient luigi
keys ctrl+Next
settle 0.5  # the page turned (a page has no window of its own)
pr_capsules Bedrocan "0,5" 60 2 3
shot "$pr" capsule_composte
pr_button $B_PRESCR
next_opened galenica
ssn_su_file "$pr" prima
ssn1="$root/ssn_prima.pdf"
pdf_has "$ssn1" RSSLGU65C12F158Z "Prepara Cannabis Bedrocan (THC 22%) g 0,5" \
  "n. 60 capsule apribili somministra 2 capsule 3 volte al giorno"
focus "$pr"
pr_button $B_SALVA
conf=$(window "Salva prescrizione") || fail "Salva asked for no confirmation"
click "$conf" 288 82  # "Conferma"
gone "Salva prescrizione" || fail "the confirmation stayed open"
[ "$(stat -c %s "$dati/registro.bin")" = 1020 ] || fail "registro.bin: $(stat -c %s "$dati/registro.bin") bytes"
pr_button $B_USCITA
gone Prescrizione || fail "the capsules window did not close"

# --- Her oil extract in a new window: 5 g of FM2 in 50 ml, 10 drops twice a
# day; its non-SSN page printed, not saved.
focus "$main"
keys ctrl+n
pr=$(window Prescrizione) || fail "Ctrl+N opened no second prescription window"
pr_patient maria
keys ctrl+Next
settle 0.5  # the page turned (a page has no window of its own)
pr_row FM2 5
pr_row oliva 50
click "$pr" 370 453
keys ctrl+a
type_text 10
click "$pr" 620 453
keys ctrl+a
type_text 2
settle 0.3  # the doses worked out (shown in no window of their own)
shot "$pr" olio_composto
pr_button $B_NONSSN
next_opened nonssn_olio
pdf_has "$nonssn_olio" "Codice paziente: RSSMRA70B41C351Y" "in Olio di oliva ml 50 metodica Sifap" \
  "10 gocce 2 volte al giorno per via orale"

# --- The register opened beside it; his entry reopened into her window ------
road_registro luigi
road_riapri_primo
# A second window would be a fault: its absence cannot be awaited, only
# given the time the reopen takes.
settle 0.5
[ "$(windows Prescrizione | wc -l)" = 1 ] || fail "$(windows Prescrizione | wc -l) prescription windows after the reopen"
pr=$(window Prescrizione) || fail "no prescription window after the reopen"
focus "$pr"
shot "$pr" riaperta_su_olio
ssn_su_file "$pr" dopo
ssn2="$root/ssn_dopo.pdf"
pr_button $B_NONSSN
next_opened nonssn
# The galenic page last: it turns the points of the quantity into commas.
pr_button $B_PRESCR
next_opened galenica2

# The register keeps the grams of a capsule as typed: the reprint says 0,5.
pdf_has "$ssn2" RSSLGU65C12F158Z "ASP Messina" "Prepara Cannabis Bedrocan (THC 22%) g 0,5" \
  "n. 60 capsule apribili somministra 2 capsule 3 volte al giorno" "per via orale validità 30 giorni" \
  "Dott. Paolo Marchetti" "1 5 0 3 2 6"
pdf_lacks "$ssn2" RSSMRA70B41C351Y Catania FM2 Olio gocce Sifap metodica
same_places "$ssn1" "$ssn2" 0,5 0,5
pdf_has "$nonssn" "Codice paziente: RSSLGU65C12F158Z" "Cannabis Bedrocan (THC 22%) g 0,5" "N. 60 Capsule apribili" \
  "2 capsule 3 volte al giorno per via orale" "Dott. Paolo Marchetti"
pdf_lacks "$nonssn" RSSMRA70B41C351Y FM2 "Olio di oliva" gocce Sifap metodica
pdf_at "$galenica2" 60 156 Cannabis Bedrocan "(THC" "22%)" g 0,5 n° 60 capsule apribili
pdf_at "$galenica2" 245 409 g 0,5
pdf_at "$galenica2" 330 480 g 1.00
pdf_marks "$galenica2" 3
same_places "$galenica" "$galenica2" 0,5 0,5
pdf_lacks "$galenica2" FM2 Olio gocce Sifap ml

# The consent from the same window: him, not her.
keys ctrl+Prior
settle 0.5  # the page turned (a page has no window of its own)
click "$pr" 720 685  # "Consenso"
cons=$(window "Consenso Informato") || fail "no Consenso Informato window"
shot "$cons" consenso_riaperta
focus "$cons"
type_text Messina  # "Nato a"
click "$cons" 130 715  # "Stampa"
next_opened consenso
pdf_at "$consenso" 85 142 LUIGI ROSSI
pdf_at "$consenso" 75 165 Messina
pdf_at "$consenso" 215 165 Via Etnea 20
pdf_at "$consenso" 62 187 090 0000005
pdf_at "$consenso" 260 244 Paolo Marchetti
pdf_lacks "$consenso" MARIA Catania Roma 0000004
for f in "$galenica" "$ssn1" "$nonssn_olio" "$ssn2" "$nonssn" "$galenica2" "$consenso"; do
  pdf_fonts_pinned "$f"
  cp "$f" "$shots/"
done
click "$cons" 45 715  # "Uscita"
gone "Consenso Informato" || fail "the consent window did not close"

# Printing saved nothing: the register holds his entry alone.
[ "$(stat -c %s "$dati/registro.bin")" = 1020 ] || fail "registro.bin: $(stat -c %s "$dati/registro.bin") bytes"
focus "$pr"
keys ctrl+Next
settle 0.3  # the page turned (a page has no window of its own)
pr_button $B_USCITA
gone Prescrizione || fail "the reopened prescription did not close"
click "$reg" 80 -32  # "Uscita"
gone "Registro prescrizioni" || fail "the register did not close"
road_quit
echo ok
