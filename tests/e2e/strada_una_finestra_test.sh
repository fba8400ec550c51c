#!/usr/bin/env bash
# Several prescriptions in ONE prescription window, never closed, protection
# on; every document read back and compared with its own composition:
#   1. an oil extract for MARIA ROSSI (FM2 5 g in 50 ml of olive oil, 5 drops
#      twice a day), printed and saved; then sachets for LUIGI ROSSI
#      (Bedrocan 0,1 g, 20 sachets, 1 twice a day): every page of the sachets
#      carries Bedrocan 0,1 g x 20 and no FM2; the total, shown and saved, is
#      2.00 (0,1 g in each of 20 sachets), read back from the register at the
#      end, protection off;
#   2. decarboxylated capsules for ANNA VERDI saved, then openable capsules
#      for MARIA ROSSI: their pages carry their own substance only;
#   3. a second oil extract (Bedrocan 1 g in 10 ml) after the first: its
#      pages hold Bedrocan alone, 17.86 mg in a dose of 5 drops;
#   4. the sachets, the decarboxylated capsules, the two-substance oil and
#      the oil extract reopened from the register and printed again: the same
#      prescription texts as their first print;
#   5. the olive oil chosen in the full raw-material list (not a search
#      result) is the excipient: an oil of FM2 5 g (from the full list) and
#      Bedrocan 1 g for CARLA BIANCHI; with no excipient yet the documents are
#      refused; with it, every page holds both in 50 ml of olive oil; saved;
#   6. "Inalatoria" chosen with the oil extract opens "Selezione"; closed by
#      the window manager, the route goes back to oral.
# The window tests (tests/ui/composizione_unica_test.cpp) hold the
# openable capsules reopened and the totals the window shows.
set -u
bin=$1 img=$2 wm_delete=$3 bindir=$4
run=strada_una_finestra
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/road_lib.sh"
road_setup
road_start_main
protezione on dottore abcd1234
road_medici "Paolo|Marchetti|Corso Esempio 3|Bologna|BO|40100|051 0000002|00000002|p.marchetti@esempio.it|Centro di cure palliative|AUSL di Bologna|Neurologia"
road_predefinito 1
road_pazienti "Maria Rossi|Via Roma 10|Catania|CT|95100|095 0000004|RSSMRA70B41C351Y|55|F|ASP Catania" \
  "Luigi Rossi|Via Etnea 20|Messina|ME|98100|090 0000005|RSSLGU65C12F158Z|60|M|ASP Messina" \
  "Anna Verdi|Via Po 8|Torino|TO|10100|011 0000006|VRDNNA75D45L219K|50|F|ASP Torino" \
  "Carla Bianchi|Via Dante 4|Roma|RM|00100|06 0000007|BNCCRL80A41H501U|45|F|ASL Roma 1"
road_sostanze "0|Cannabis FM2 (THC 6% - CBD 8%)" "0|Cannabis Bedrocan (THC 22%)" "1|Olio di oliva"

focus "$main"
keys ctrl+n
pr=$(window Prescrizione) || fail "Ctrl+N opened no prescription window"

# dose POSOLOGY FREQUENCY: the two combos of the page "Prescrizione".
dose() {
  click "$pr" 370 453
  keys ctrl+a
  type_text "$1"
  click "$pr" 620 453
  keys ctrl+a
  type_text "$2"
  settle 0.3  # the totals worked out (no window shows them)
}
# paziente QUERY: the patient found, then the page "Prescrizione" (the
# window opens on the first page; every step after it ends on the second).
pagina=0
paziente() {
  focus "$pr"
  if [ $pagina = 1 ]; then
    keys ctrl+Prior
    settle 0.3  # the page turned (a page has no window of its own)
  fi
  pagina=1
  pr_patient "$1"
  settle 0.3  # the one patient found is chosen
  keys ctrl+Next
  settle 0.5  # the page turned
}
# forma X: a form button of the page (Cartine 298, Olio 400, Capsule
# decarbossilate 502, Capsule apribili 675).
forma() { click "$pr" "$1" 345; }
# documenti NAME: the SSN form (through "Print to File"), the non-SSN page and
# the galenic page of what the window shows, as $root/ssn_NAME.pdf, $nonssn
# and $galenica.
documenti() {
  ssn_su_file "$pr" "$1"
  ssn="$root/ssn_$1.pdf"
  focus "$pr"
  pr_button $B_NONSSN
  next_opened nonssn
  pr_button $B_PRESCR
  next_opened galenica
}
salva() {
  focus "$pr"
  pr_button $B_SALVA
  conf=$(window "Salva prescrizione") || fail "Salva asked for no confirmation ($1)"
  click "$conf" 288 82  # "Conferma"
  gone "Salva prescrizione" || fail "the confirmation stayed open ($1)"
  shot "$pr" "salvata_$1"
}

# --- 1. Oil for her, saved; sachets for him in the same window -------------
paziente maria
forma 400
dose 5 2
pr_row FM2 5
pr_row oliva 50
shot "$pr" olio_maria
documenti olio
pdf_has "$ssn" RSSMRA70B41C351Y "Prepara Cannabis FM2 (THC 6% - CBD 8%) g 5" "in Olio di oliva ml 50 metodica Sifap"
pdf_has "$galenica" "Cannabis FM2 (THC 6% - CBD 8%) g 5 in Olio di oliva ml 50" "mg 17.86 / 5 gocce"
salva olio

paziente luigi
forma 298
dose 1 2
pr_row Bedrocan "0,1"
type_text 20  # the number of sachets
keys Return
settle 0.3  # the sachets completed
shot "$pr" cartine_luigi
documenti cartine
for f in "$ssn" "$nonssn" "$galenica"; do
  pdf_lacks "$f" FM2 RSSMRA70B41C351Y "Olio di oliva"
done
pdf_has "$ssn" RSSLGU65C12F158Z "Prepara Cannabis Bedrocan (THC 22%) g 0,1" \
  "n. 20 cartine somministra 1 cartina 2 volte al giorno"
ssn_cartine="$ssn"
pdf_has "$nonssn" "Codice paziente: RSSLGU65C12F158Z" "Cannabis Bedrocan (THC 22%) g 0,1" "N. 20 Cartine / Bustine"
pdf_has "$galenica" "Cannabis Bedrocan (THC 22%) g 0,1 n° 20 cartine"
salva cartine
[ "$(stat -c %s "$dati/registro.bin")" = 2040 ] || fail "registro.bin: $(stat -c %s "$dati/registro.bin") bytes"

# --- 2. Decarboxylated capsules for her, saved; openable capsules after -----
paziente anna
forma 502
dose 1 2
pr_row FM2 "0,1"
pr_row oliva 15
shot "$pr" capsule_anna
documenti capsule
pdf_has "$ssn" VRDNNA75D45L219K "Prepara Cannabis FM2 (THC 6% - CBD 8%) g 0,1" "n. 60 capsule decarbossilate" \
  "in Olio di oliva 15 somministra 1 capsula 2 volte al di"
ssn_capsule="$ssn"
salva capsule

paziente maria
pr_capsules Bedrocan "0,2" 30 1 1
documenti apribili
for f in "$ssn" "$nonssn" "$galenica"; do
  pdf_lacks "$f" FM2 VRDNNA75D45L219K "Olio di oliva" decarbossilate
done
pdf_has "$ssn" RSSMRA70B41C351Y "Prepara Cannabis Bedrocan (THC 22%) g 0,2" "n. 30 capsule apribili"
pdf_has "$nonssn" "Cannabis Bedrocan (THC 22%) g 0,2" "N. 30 Capsule apribili"

# --- 3. A second oil extract after the first -------------------------------
focus "$pr"
pr_button 479  # "Cancella"
paziente luigi
forma 400
dose 5 2
pr_row Bedrocan 1
pr_row oliva 10
documenti olio2
for f in "$ssn" "$nonssn" "$galenica"; do pdf_lacks "$f" FM2 "ml 50"; done
pdf_has "$ssn" "Prepara Cannabis Bedrocan (THC 22%) g 1" "in Olio di oliva ml 10 metodica Sifap"
# 1 g in 10 ml, 28 drops a ml, 10 drops a day: 35.71 mg, 17.86 in 5 drops.
pdf_has "$galenica" "Cannabis Bedrocan (THC 22%) g 1 in Olio di oliva ml 10" "mg 17.86 / 5 gocce"

# --- 6. "Selezione" closed by the window manager ----------------------------
click "$pr" 620 397  # "Inalatoria"
sel=$(window Selezione) || fail "Inalatoria with the oil opened no Selezione"
shot "$sel" selezione
"$wm_delete" "$sel"
gone Selezione || fail "Selezione stayed open"
# Back on the oral route: the oil's galenic page marks "orale", not inhaled.
focus "$pr"
pr_button $B_PRESCR
next_opened galenica_via
pdf_at "$galenica_via" 60 274 x
pdf_at "$galenica_via" 60 409 x
( pdf_at "$galenica_via" 60 307 x ) >/dev/null 2>&1 && fail "the oil was left on the inhaled route"
pdf_marks "$galenica_via" 3

# --- 5. The olive oil chosen in the full raw-material list -----------------
# The list after a quantity is the full one, sorted: Bedrocan, FM2, the olive
# oil. A row is reached with the keyboard from the first one (a click on it
# gives the list the focus), never by its place on the screen.
# lista_riga N: the cursor on row N (0 the first) of the full list.
lista_riga() {
  local i
  focus "$pr"
  click "$pr" 140 217  # the list's first row
  keys Home
  for ((i = 0; i < $1; i++)); do keys Down; done
}
focus "$pr"
pr_button 479  # "Cancella"
paziente carla
forma 400
dose 5 2
lista_riga 1  # FM2, activated: its quantity comes next
keys Return
settle 0.2  # the focus moved on to the quantity
type_text 5
keys Return
settle 0.3  # the row added, the full list back
pr_row Bedrocan 1  # a second substance, found by search
# No excipient yet: no document and no save.
pr_button $B_PRESCR
m=$(window Messaggio) || fail "a galenic page with no excipient was not refused"
shot "$m" senza_eccipiente
close_box "$m"
focus "$pr"
pr_button $B_NONSSN
m=$(window Messaggio) || fail "a non-SSN page with no excipient was not refused"
close_box "$m"
settle 0.5  # a document would be handed over by now (its absence cannot be awaited)
handed_over $((n_opened + 1)) && fail "a document was printed with no excipient"
# The olive oil, its row clicked (the cursor moved onto it), then its quantity.
lista_riga 2
click "$pr" 140 141  # "Quantità"
type_text 50
keys Return
settle 0.3  # the excipient added
shot "$pr" olio_dalla_lista
documenti olio_lista
for f in "$ssn" "$nonssn" "$galenica"; do pdf_lacks "$f" "Olio di oliva g" "1 gocce" RSSMRA70B41C351Y; done
pdf_has "$ssn" BNCCRL80A41H501U "Prepara Cannabis FM2 (THC 6% - CBD 8%) g 5" "e Cannabis Bedrocan (THC 22%) g 1" \
  "in Olio di oliva ml 50 metodica Sifap"
pdf_has "$nonssn" "Cannabis FM2 (THC 6% - CBD 8%) g 5" "e Cannabis Bedrocan (THC 22%) g 1"
# 6 g of cannabis (not 56) in 50 ml, 10 drops a day: 42.86 mg, 21.43 in a
# dose of 5 drops.
pdf_has "$galenica" "Cannabis FM2 (THC 6% - CBD 8%) g 5 + Cannabis Bedrocan (THC" "22%) g 1 in Olio di oliva ml 50" \
  "mg 21.43 / 5 gocce"
galenica_due="$galenica"
salva olio_lista

# --- 4. Reopened from the register and printed again ------------------------
# riapri QUERY NAME: the entry found for QUERY reopened into this window, its
# documents as NAME.
riapri() {
  road_registro "$1" "registro_$2"
  road_riapri_primo
  settle 0.8  # the entry reopened into this window (which opens no window)
  [ "$(windows Prescrizione | wc -l)" = 1 ] || fail "more than one prescription window after the reopen"
  focus "$pr"
  documenti "$2"
  focus "$reg"
  click "$reg" 80 -32  # "Uscita"
  gone "Registro prescrizioni" || fail "the register did not close ($2)"
}
prescrizione_ssn() { pdf_text "$1" | grep -v "^ *$" | sed -n '/Prepara/,/giorni/p'; }
riapri luigi cartine_dopo
[ "$(prescrizione_ssn "$ssn")" = "$(prescrizione_ssn "$ssn_cartine")" ] ||
  fail "sachets reprinted: $(prescrizione_ssn "$ssn") / before: $(prescrizione_ssn "$ssn_cartine")"
pdf_has "$galenica" "Cannabis Bedrocan (THC 22%) g 0,1 n° 20 cartine"
riapri anna capsule_dopo
[ "$(prescrizione_ssn "$ssn")" = "$(prescrizione_ssn "$ssn_capsule")" ] ||
  fail "capsules reprinted: $(prescrizione_ssn "$ssn") / before: $(prescrizione_ssn "$ssn_capsule")"
pdf_lacks "$ssn" qb
riapri carla olio_lista_dopo
[ "$(prescrizione_ssn "$ssn")" = "$(prescrizione_ssn "$root/ssn_olio_lista.pdf")" ] ||
  fail "two-substance oil reprinted: $(prescrizione_ssn "$ssn") / before: $(prescrizione_ssn "$root/ssn_olio_lista.pdf")"
[ "$(pdf_text "$galenica")" = "$(pdf_text "$galenica_due")" ] || fail "two-substance oil: another galenic page"
riapri maria olio_dopo
[ "$(prescrizione_ssn "$ssn")" = "$(prescrizione_ssn "$root/ssn_olio.pdf")" ] ||
  fail "oil reprinted: $(prescrizione_ssn "$ssn") / before: $(prescrizione_ssn "$root/ssn_olio.pdf")"
pdf_has "$galenica" "Cannabis FM2 (THC 6% - CBD 8%) g 5 in Olio di oliva ml 50" "mg 17.86 / 5 gocce"
pdf_lacks "$ssn" qb Bedrocan

# --- The totals saved: protection off, the register read as written --------
protezione off dottore abcd1234
# totale_di PATIENT: field 4 (offset 480) of the entries whose field 0 starts
# with PATIENT, one a line.
totale_di() {
  local i n
  n=$(($(stat -c %s "$dati/registro.bin") / 1020))
  for ((i = 0; i < n; i++)); do
    dd if="$dati/registro.bin" bs=1020 skip=$i count=1 2>/dev/null | head -c 60 | tr -d '\0' | grep -q "^$1" &&
      dd if="$dati/registro.bin" bs=1 skip=$((i * 1020 + 480)) count=60 2>/dev/null | tr -d '\0' && echo
  done
}
# The oil: 5 g; the sachets: 0,1 g in each of 20 (not x 1 x 2 a day); the
# decarboxylated capsules: 0,1 g in each of 60; the two-substance oil: 5 + 1 g.
for t in "MARIA ROSSI|5.00" "LUIGI ROSSI|2.00" "ANNA VERDI|6.00" "CARLA BIANCHI|6.00"; do
  [ "$(totale_di "${t%|*}")" = "${t#*|}" ] || fail "total saved for ${t%|*}: $(totale_di "${t%|*}"), expected ${t#*|}"
done

road_quit
echo ok
