#!/usr/bin/env bash
# Openable capsules along the whole road, after an oil extract for another
# patient, on a fresh data folder:
#   registries: one doctor made default, two patients sharing a surname, two
#   substances and an excipient;
#   an oil extract for MARIA ROSSI with its first pilot-programme page and its
#   informed consent printed;
#   then, in a new window, openable capsules for LUIGI ROSSI: the non-SSN
#   page, the galenic page, the therapeutic plan on the model chosen through
#   the menu, the SSN form through the print dialog's "Print to File", both
#   pilot-programme pages (the second with its optional fields filled in) and
#   the informed consent, opened from the prescription window and from the
#   patients window; each read back (texts, places, fonts): his code, age,
#   sex, health authority, town, address and telephone, the doctor, the
#   substance, the number of capsules and their grams, the posology, the
#   route, the dates and the marks, and nothing of the oil extract or of her;
#   saved (the register entry checked field by field), found again in the
#   register by a search, reopened, the SSN form and the galenic page printed
#   again: the same words at the same places, the grams of a capsule written
#   as the register gives them back; then openable capsules for her in a new
#   window, with nothing of his entry on their pages.
set -u
bin=$1 img=$2 wm_delete=$3 bindir=$4
run=strada_capsule
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/road_lib.sh"
road_setup
road_start_main

# --- Registries: one doctor made default, two patients sharing a surname,
# two substances and an excipient.
capsule_registries

# --- The oil extract for MARIA ROSSI -----------------------------------------
focus "$main"
keys ctrl+n
pr=$(window Prescrizione) || fail "Ctrl+N opened no prescription window"
focus "$pr"
click "$pr" 885 285
type_text maria
keys Return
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
keys ctrl+Next
settle 0.5  # the page turned (a page has no window of its own)
click "$pr" 965 450  # "Stampa PRG PL"
next_opened pg1_olio
keys ctrl+Prior ctrl+Prior
settle 0.5  # the page turned (a page has no window of its own)
click "$pr" 720 685  # "Consenso"
cons=$(window "Consenso Informato") || fail "no Consenso Informato window"
shot "$cons" consenso_olio
focus "$cons"
type_text Palermo  # "Nato a" has the focus
click "$cons" 480 192  # "Tl. Emergenza"
type_text "333 0000009"
click "$cons" 130 715  # "Stampa"
next_opened consenso_olio
click "$cons" 45 715  # "Uscita"
gone "Consenso Informato" || fail "the consent window did not close"
focus "$pr"
keys ctrl+Next
settle 0.3  # the page turned (a page has no window of its own)
pr_button $B_USCITA
gone Prescrizione || fail "the oil window did not close"

# --- Openable capsules for LUIGI ROSSI, in a new window ----------------------
focus "$main"
keys ctrl+n
pr=$(window Prescrizione) || fail "Ctrl+N opened no second prescription window"
pr_patient luigi
shot "$pr" capsule_paziente
keys ctrl+Next
settle 0.5  # the page turned (a page has no window of its own)
pr_capsules Bedrocan "0,5" 60 2 3
shot "$pr" capsule_composte
pr_button $B_NONSSN
next_opened nonssn
pr_button $B_PRESCR
next_opened galenica

# The plan on the other model, chosen through Impostazioni > Seleziona
# Modello Piano Terapeutico while the window is open.
focus "$main"
menu_key alt+i
keys Down Down Return
modello=$(window Selezione) || fail "no plan-model window"
focus "$modello"
keys Down
shot "$modello" modello_piano
click "$modello" -71 -30  # "Uscita"
gone Selezione || fail "the plan-model window did not close"
[ "$(tr -d '\0' <"$dati/mod_pt.bin")" = pt_morvento.png ] || fail "mod_pt.bin: $(tr -d '\0' <"$dati/mod_pt.bin")"
focus "$pr"
pr_button $B_PT
next_opened piano
ssn_su_file "$pr" prima
ssn1="$root/ssn_prima.pdf"

keys ctrl+Next
settle 0.5  # the page turned (a page has no window of its own)
shot "$pr" capsule_pilota_pg1
click "$pr" 965 450
next_opened pg1
keys ctrl+Next
settle 0.5  # the page turned (a page has no window of its own)
# The optional fields of the second page: the earlier therapy and its side
# effects, another one named, the product, posology and last intake of the
# earlier cannabis treatment, its length and outcome, the doctor's remarks.
click "$pr" 25 165  # "... ha provocato effetti indesiderati non tollerabili"
click "$pr" 600 223  # "Specificare altro"
type_text "Pregabalin sospeso"
click "$pr" 370 278  # "Prodotto"
type_text Bedrolite
click "$pr" 370 304  # "Posologia"
type_text "0,1 g die"
click "$pr" 318 336  # "Data Ultima assunzione di cannabis"
type_text 01/03/26
click "$pr" 166 384  # "Tra 6 e 12 mesi"
click "$pr" 25 407  # "Sintomatologia migliorata"
click "$pr" 305 483  # "Osservazioni"
type_text "Dolore ridotto di notte"
settle 0.3  # the remark taken (shown in no window of its own)
shot "$pr" capsule_pilota_pg2
click "$pr" 111 620  # "Stampa Prg Pilota"
next_opened pg2
keys ctrl+Prior ctrl+Prior ctrl+Prior
settle 0.5  # the page turned (a page has no window of its own)
click "$pr" 720 685
cons=$(window "Consenso Informato") || fail "no Consenso Informato window for the capsules"
shot "$cons" consenso_capsule
focus "$cons"
type_text Messina
click "$cons" 130 715
next_opened consenso
click "$cons" 45 715
gone "Consenso Informato" || fail "the second consent window did not close"

# The consent again, from the patients window: the patient found by a search
# on its management page.
main_menu 2
paz=$(window "Anagrafica Pazienti") || fail "no patients registry"
focus "$paz"
click "$paz" 160 18  # the page "Gestione"
click "$paz" 130 85  # the search entry
type_text luigi
keys Return
settle 0.3  # the entry taken, the focus moved on
click "$paz" 130 146  # the first row found
shot "$paz" pazienti_gestione
click "$paz" -35 -37  # "Consenso Informato"
cons=$(window "Consenso Informato") || fail "the patients window opened no consent window"
shot "$cons" consenso_da_pazienti
focus "$cons"
type_text "Reggio Calabria"
click "$cons" 480 192
type_text "347 0000011"
click "$cons" 130 715
next_opened consenso_paz
click "$cons" 45 715
gone "Consenso Informato" || fail "the consent window of the patients window did not close"
click "$paz" 295 -37  # "Uscita" of the management page
gone "Anagrafica Pazienti" || fail "the patients registry did not close"

# Her oil extract, for comparison: 5 g in 50 ml, 28 drops a ml, 20 drops a
# day of 3.571 mg each.
pdf_has "$pg1_olio" RSSMRA70B41C351Y "ASP Catania" "20.00 gocce = 71.43 mg"
pdf_at "$consenso_olio" 85 142 MARIA
pdf_at "$consenso_olio" 265 142 Palermo

# The non-SSN page of the capsules: 60 capsules of 0.5 g, 2 capsules three
# times a day.
pdf_has "$nonssn" "Codice paziente: RSSLGU65C12F158Z" "Data: 15/03/26" "Cannabis Bedrocan (THC 22%) g 0,5" \
  "N. 60 Capsule apribili" "2 capsule 3 volte al giorno per via orale" "Dott. Paolo Marchetti" \
  "Cod. ENPAM 00000002 | Tel. 051 0000002" Neurologia
pdf_lacks "$nonssn" RSSMRA70B41C351Y FM2 "Olio di oliva" gocce Sifap

# The galenic page: 60 capsules of g 0,5 in its body, the oral route and the
# capsule form marked, the grams of a capsule, the grams of a dose (2 capsules
# of 0.5 g: g 1.00), 3 doses a day, the plan of one month, a continuation, the
# doctor's stamp, today and the plan's end a month on.
pdf_at "$galenica" 60 156 Cannabis Bedrocan "(THC" "22%)" g 0,5 n° 60 capsule apribili
pdf_at "$galenica" 60 274 x
pdf_at "$galenica" 425 379 x
pdf_at "$galenica" 245 409 g 0,5
pdf_at "$galenica" 330 480 g 1.00
pdf_at "$galenica" 240 510 3
pdf_at "$galenica" 60 575 Uno
pdf_at "$galenica" 60 632 x
pdf_marks "$galenica" 3
pdf_at "$galenica" 345 665 Dott. Paolo Marchetti
pdf_at "$galenica" 345 675 Corso Esempio 3
pdf_at "$galenica" 345 685 40100 Bologna "(BO)"
pdf_at "$galenica" 345 695 COD.00000002 Tl.051 0000002
pdf_at "$galenica" 100 664 15/03/26
# the prescription valid 30 days from its issue; the plan expiring a month after the plan date
pdf_at "$galenica" 75 765 14/04/2026
pdf_at "$galenica" 320 765 15/04/2026
pdf_lacks "$galenica" RSSMRA70B41C351Y MARIA FM2 Olio gocce Sifap ml

# The plan on the Morvento model (its region line at 155): the doctor's
# centre, health authority, name, telephone and mail, his code, age, sex and
# health authority, and the seven clinical marks the first page starts with.
pdf_at "$piano" 155 155 Abruzzo
pdf_at "$piano" 200 177 Centro di cure palliative
pdf_at "$piano" 160 199 AUSL di Bologna
pdf_at "$piano" 262 220 Dott. Paolo Marchetti
pdf_at "$piano" 164 242 051 0000002
pdf_at "$piano" 102 263 p.marchetti@esempio.it
pdf_at "$piano" 310 303 RSSLGU65C12F158Z
pdf_at "$piano" 150 323 60
pdf_at "$piano" 100 344 M
pdf_at "$piano" 150 366 ASP Messina
for y in 490 505 520 535 550 579 695; do pdf_at "$piano" 60 $y x; done
pdf_marks "$piano" 7
pdf_lacks "$piano" RSSMRA70B41C351Y Catania 55

# The SSN form: his code and health authority, 60 capsules of g 0,5, 2
# capsules 3 times a day by mouth, the doctor's stamp and today spread out.
pdf_has "$ssn1" RSSLGU65C12F158Z "ASP Messina" "Prepara Cannabis Bedrocan (THC 22%) g 0,5" \
  "n. 60 capsule apribili somministra 2 capsule 3 volte al giorno" "per via orale validità 30 giorni" \
  "Dott. Paolo Marchetti" "Corso Esempio 3" "40100 Bologna (BO)" "COD.00000002 Tl.051 0000002" "1 5 0 3 2 6"
pdf_lacks "$ssn1" RSSMRA70B41C351Y Catania FM2 Olio gocce Sifap

# Pilot programme, page 1: region and health authority, the doctor, the
# patient, the imported variety, the start of the therapy and its 30 days,
# the dose a day (2 capsules of 0.5 g, 3 times: g 3.00) in 3 administrations,
# and the oral route.
pdf_at "$pg1" 88 159 Abruzzo
pdf_at "$pg1" 373 159 ASP Messina
pdf_at "$pg1" 88 212 Paolo
pdf_at "$pg1" 335 212 Marchetti
pdf_at "$pg1" 143 232 051 0000002
pdf_at "$pg1" 350 232 p.marchetti@esempio.it
pdf_at "$pg1" 150 326 RSSLGU65C12F158Z
pdf_at "$pg1" 447 327 60
pdf_at "$pg1" 524 326 M
pdf_at "$pg1" 254 371 x
pdf_at "$pg1" 327 373 Cannabis Bedrocan "(THC" "22%)"
pdf_at "$pg1" 190 397 15/03/26
pdf_at "$pg1" 395 397 30
pdf_at "$pg1" 130 434 g 3.00
pdf_at "$pg1" 190 452 3
pdf_at "$pg1" 83 487 x
# The marks ticked on the window's pages: hospital specialist (with the
# speciality), chronic pain, therapy continued with the symptoms improved,
# in place of the conventional therapy.
pdf_at "$pg1" 61 254 x
pdf_at "$pg1" 210 272 Neurologia
pdf_at "$pg1" 83 585 x
pdf_at "$pg1" 282 734 x
pdf_at "$pg1" 194 753 x
pdf_at "$pg1" 194 812 x
# Seven marks in all: specialist, imported variety, oral route, chronic pain,
# continued, improved, in place of the conventional therapy.
pdf_marks "$pg1" 7
pdf_lacks "$pg1" RSSMRA70B41C351Y Catania FM2 gocce 71.43 55

# Page 2: the fields filled in the window at their places (the earlier
# therapy had intolerable side effects, another one named; the earlier
# cannabis product, its posology, the last intake, 6 to 12 months, symptoms
# improved; the remarks), the doctor's stamp, the place and the date.
pdf_at "$pg2" 68 132 x
pdf_at "$pg2" 68 192 x
pdf_at "$pg2" 188 192 Pregabalin sospeso
pdf_at "$pg2" 125 252 Bedrolite
pdf_at "$pg2" 125 282 0,1 g die
pdf_at "$pg2" 285 312 01/03/26
pdf_at "$pg2" 274 341 x
pdf_at "$pg2" 65 370 x
pdf_at "$pg2" 65 560 Dolore ridotto di notte
pdf_marks "$pg2" 4
pdf_at "$pg2" 60 655 Dott. Paolo Marchetti
pdf_at "$pg2" 60 665 Corso Esempio 3
pdf_at "$pg2" 60 675 40100 Bologna "(BO)"
pdf_at "$pg2" 60 685 COD.00000002 Tl.051 0000002
pdf_at "$pg2" 332 693 Bologna
pdf_at "$pg2" 465 693 15/03/26
pdf_lacks "$pg2" ROSSI RSSMRA70B41C351Y FM2 Bedrocan

# The consent, opened again for him: his name, town, address and telephone,
# the birthplace typed now, the doctor and today; nothing typed for her.
pdf_at "$consenso" 85 142 LUIGI ROSSI
pdf_at "$consenso" 265 142 Messina
pdf_at "$consenso" 75 165 Messina
pdf_at "$consenso" 215 165 Via Etnea 20
pdf_at "$consenso" 62 187 090 0000005
pdf_at "$consenso" 260 244 Paolo Marchetti
pdf_at "$consenso" 43 545 15/03/26
pdf_lacks "$consenso" MARIA Palermo 333 Catania Roma 0000004
# From the patients window: the patient found there, with the birthplace and
# the emergency number typed in that window.
pdf_at "$consenso_paz" 85 142 LUIGI ROSSI
pdf_at "$consenso_paz" 265 142 Reggio Calabria
pdf_at "$consenso_paz" 75 165 Messina
pdf_at "$consenso_paz" 215 165 Via Etnea 20
pdf_at "$consenso_paz" 62 187 090 0000005
pdf_at "$consenso_paz" 290 187 347 0000011
pdf_at "$consenso_paz" 260 244 Paolo Marchetti
pdf_at "$consenso_paz" 43 545 15/03/26
pdf_lacks "$consenso_paz" MARIA Palermo 333 Catania Roma 0000004
for f in "$pg1_olio" "$consenso_olio" "$nonssn" "$galenica" "$piano" "$ssn1" "$pg1" "$pg2" "$consenso" "$consenso_paz"; do
  pdf_fonts_pinned "$f"
  cp "$f" "$shots/"  # kept beside the pictures, to be looked at
done
[ "$(basename "$consenso_paz")" = 9-consenso.pdf ] && [ "$(basename "$nonssn")" = 3-non_ssn.pdf ] ||
  fail "documents opened as $(basename "$nonssn") and $(basename "$consenso_paz")"

# --- Saved, found again in the register, printed again ------------------------
focus "$pr"
keys ctrl+Next
settle 0.3  # the page turned (a page has no window of its own)
pr_button $B_SALVA
conf=$(window "Salva prescrizione") || fail "Salva asked for no confirmation"
shot "$conf" conferma_salva
click "$conf" 288 82  # "Conferma"
gone "Salva prescrizione" || fail "the confirmation stayed open"
[ "$(stat -c %s "$dati/registro.bin")" = 1020 ] || fail "registro.bin: $(stat -c %s "$dati/registro.bin") bytes"
# The entry as written (the data folder is not protected on this road): the
# total is the cannabis prepared, 0.5 g in each of 60 capsules = 30.00.
# Of the substances, the names (the list after the byte 0x1F keeps grams and units).
campo() {
  local c
  c=$(dd if="$dati/registro.bin" bs=1 skip="$1" count="$2" 2>/dev/null | tr -d '\0')
  printf '%s' "${c%%$'\x1f'*}"
}
for c in "0 60 LUIGI ROSSI Cod. RSSLGU65C12F158Z" "60 60 ASP Messina" "120 60 Via Etnea 20" \
  "180 300 Cannabis Bedrocan (THC 22%)" "480 60 30.00" "540 60 Nessuno - Unita posologiche 60" \
  "600 60 Capsule apribili" "660 60 Nessuno" "720 60 2 Capsule apribili 3 volte al giorno" "780 60 orale" \
  "840 60 15/03/26" "900 60 Uno" "960 60 15/03/26"; do
  read -r da quanti atteso <<<"$c"
  [ "$(campo "$da" "$quanti")" = "$atteso" ] || fail "registro.bin at $da: \"$(campo "$da" "$quanti")\", expected \"$atteso\""
done
pr_button $B_USCITA
gone Prescrizione || fail "the capsules window did not close"

road_registro luigi
road_riapri_primo
pr=$(window Prescrizione) || fail "the register entry did not reopen"
focus "$pr"
click "$pr" 885 285
keys ctrl+Next
settle 0.5  # the page turned (a page has no window of its own)
shot "$pr" riaperta_prescrizione
# SSN form first: the galenic page turns the points of its quantities into
# commas, as it prints them.
ssn_su_file "$pr" dopo
ssn2="$root/ssn_dopo.pdf"
pr_button $B_PRESCR
next_opened galenica2
# The grams of a capsule come back as they were typed, 0,5: everything as
# printed before the save, at the same places.
pdf_has "$ssn2" RSSLGU65C12F158Z "ASP Messina" "Prepara Cannabis Bedrocan (THC 22%) g 0,5" \
  "n. 60 capsule apribili somministra 2 capsule 3 volte al giorno" "per via orale validità 30 giorni" \
  "Dott. Paolo Marchetti" "1 5 0 3 2 6"
pdf_lacks "$ssn2" RSSMRA70B41C351Y Catania FM2 Olio
same_places "$ssn1" "$ssn2" 0,5 0,5
pdf_at "$galenica2" 60 156 Cannabis Bedrocan "(THC" "22%)" g 0,5 n° 60 capsule apribili
pdf_at "$galenica2" 245 409 g 0,5
pdf_at "$galenica2" 330 480 g 1.00
same_places "$galenica" "$galenica2" 0,5 0,5
pdf_lacks "$galenica2" RSSMRA70B41C351Y MARIA FM2 Olio gocce Sifap
# The second pilot page of the reopened prescription: the window shows its
# boxes and entries blank again, and so does the page (only the stamp, the
# place and the date come back).
keys ctrl+Next ctrl+Next
settle 0.5  # the page turned (a page has no window of its own)
shot "$pr" riaperta_pilota_pg2
click "$pr" 111 620  # "Stampa Prg Pilota"
next_opened pg2_riaperta
pdf_marks "$pg2_riaperta" 0
pdf_at "$pg2_riaperta" 60 655 Dott. Paolo Marchetti
pdf_at "$pg2_riaperta" 332 693 Bologna
pdf_at "$pg2_riaperta" 465 693 15/03/26
pdf_lacks "$pg2_riaperta" Pregabalin Bedrolite "0,1 g" 01/03/26 Dolore
for f in "$ssn2" "$galenica2" "$pg2_riaperta"; do
  pdf_fonts_pinned "$f"
  cp "$f" "$shots/"
done
keys ctrl+Prior ctrl+Prior
settle 0.3  # the page turned (a page has no window of its own)
pr_button $B_USCITA
gone Prescrizione || fail "the reopened prescription did not close"
click "$reg" 80 -32  # "Uscita"
gone "Registro prescrizioni" || fail "the register did not close"

# --- The next prescription, in a new window: openable capsules for MARIA
# ROSSI (0.2 g of FM2, 30 capsules, one a day), with nothing of his entry.
focus "$main"
keys ctrl+n
pr=$(window Prescrizione) || fail "Ctrl+N opened no window after the reopened one"
pr_patient maria
keys ctrl+Next
settle 0.5  # the page turned (a page has no window of its own)
pr_capsules FM2 "0,2" 30 1 1
shot "$pr" capsule_maria
pr_button $B_NONSSN
next_opened nonssn_maria
pr_button $B_PRESCR
next_opened galenica_maria
pdf_has "$nonssn_maria" "Codice paziente: RSSMRA70B41C351Y" "Cannabis FM2 (THC 6% - CBD 8%) g 0,2" "N. 30 Capsule apribili" \
  "1 capsula 1 volta al giorno per via orale"
pdf_lacks "$nonssn_maria" RSSLGU65C12F158Z Bedrocan "N. 60" 0,5 "2 capsule"
pdf_at "$galenica_maria" 60 156 Cannabis FM2 "(THC" 6% - CBD "8%)" g 0,2 n° 30 capsule apribili
pdf_at "$galenica_maria" 245 409 g 0,2
pdf_at "$galenica_maria" 330 480 g 0.20
pdf_at "$galenica_maria" 240 510 1
pdf_lacks "$galenica_maria" Bedrocan 0,5 60 "g 1.00"
for f in "$nonssn_maria" "$galenica_maria"; do cp "$f" "$shots/"; done
pr_button $B_USCITA
gone Prescrizione || fail "her capsules window did not close"
road_quit
echo ok
