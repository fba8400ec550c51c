#!/usr/bin/env bash
# Sachets and decarboxylated capsules along the whole road, on a fresh data
# folder:
#   registries: one doctor made default, two patients, two substances and an
#   excipient;
#   sachets for LUIGI ROSSI: the SSN form through the print dialog's "Print to
#   File", the galenic page, the therapeutic plan, the non-SSN page, both
#   pilot-programme pages and the informed consent, each read back (texts,
#   places, fonts); saved;
#   then, in a new window, decarboxylated capsules with their excipient for
#   ANNA VERDI: the same documents, with nothing of the sachets or of him;
#   saved;
#   each entry found again in the register by a search, reopened, its SSN form
#   and galenic page printed again: the same patient, doctor, substance,
#   total, excipient, form, posology, route and dates, at the same places;
#   the register file itself holds both entries field by field.
set -u
bin=$1 img=$2 wm_delete=$3 bindir=$4
run=strada_bustine
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/road_lib.sh"
road_setup
road_start_main
shot "$main" finestra_principale

# --- Registries ------------------------------------------------------------
road_medici "Elena|Galli|Via Mazzini 7|Modena|MO|41100|059 0000007|00000007|e.galli@esempio.it|Centro di terapia del dolore|AUSL di Modena|Oncologia"
road_predefinito 1
road_pazienti "Luigi Rossi|Via Etnea 20|Messina|ME|98100|090 0000005|RSSLGU65C12F158Z|60|M|ASP Messina" \
  "Anna Verdi|Via Po 8|Torino|TO|10100|011 0000006|VRDNNA75D45L219K|50|F|ASP Torino"
road_sostanze "0|Cannabis FM2 (THC 6% - CBD 8%)" "0|Cannabis Bedrocan (THC 22%)" "1|Olio di oliva"

# --- The prescription window's steps ------------------------------------------
# The toolbar at the foot of the page "Prescrizione".
B_USCITA=320 B_SALVA=558 B_PT=716 B_PRESCR=795 B_NONSSN=873
bottone() { click "$pr" "$1" -40; }
n_doc=0
# documento X [Y]: a print button of the page shown (Y from the foot when not
# given); the document handed to the opener goes into $doc.
documento() {
  n_doc=$((n_doc + 1))
  click "$pr" "$1" "${2:--40}"
  wait_opened $n_doc
  doc=$(opened $n_doc)
  cp "$doc" "$shots/"  # kept beside the pictures, to be looked at
}
nuova_prescrizione() {  # PATIENT_QUERY NAME: a new window, the patient chosen
  focus "$main"
  keys ctrl+n
  pr=$(window Prescrizione) || fail "Ctrl+N opened no prescription window ($2)"
  focus "$pr"
  click "$pr" 885 285  # the patient search, "Ricerca"
  type_text "$1"
  keys Return
  settle 0.3  # the entry taken, the focus moved on
  shot "$pr" "${2}_paziente"
  keys ctrl+Next  # page "Prescrizione"; the focus goes to the raw-material search
  settle 0.5  # the page turned (a page has no window of its own)
}
materia() {  # QUERY QUANTITY...: the first raw material found, then each quantity
  click "$pr" 140 90
  keys ctrl+a
  type_text "$1"
  keys Return  # the focus goes to the quantity
  settle 0.2  # the entry taken, the focus moved on
  shift
  local q
  for q in "$@"; do
    type_text "$q"
    keys Return
    settle 0.3  # the entry taken, the focus moved on
  done
}
posologia() {  # UNITS_A_DOSE DOSES_A_DAY
  click "$pr" 370 453
  keys ctrl+a
  type_text "$1"
  click "$pr" 620 453
  keys ctrl+a
  type_text "$2"
  settle 0.3  # the doses worked out (shown in no window of their own)
}
# pilota NAME: both pilot-programme pages printed (into $pg1, $pg2), back on
# page "Prescrizione".
pilota() {
  keys ctrl+Next
  settle 0.5  # the page turned (a page has no window of its own)
  shot "$pr" "${1}_pilota_pg1"
  documento 965 450  # "Stampa PRG PL"
  pg1=$doc
  keys ctrl+Next
  settle 0.5  # the page turned (a page has no window of its own)
  shot "$pr" "${1}_pilota_pg2"
  documento 111 620  # "Stampa Prg Pilota"
  pg2=$doc
  keys ctrl+Prior ctrl+Prior
  settle 0.3  # the page turned (a page has no window of its own)
}
# consenso NAME BIRTHPLACE: the consent window from page "Piano Terapeutico",
# the birthplace typed, printed (into $consenso) and closed; back on page
# "Prescrizione".
consenso() {
  keys ctrl+Prior
  settle 0.5  # the page turned (a page has no window of its own)
  click "$pr" 720 685  # "Consenso"
  cons=$(window "Consenso Informato") || fail "no Consenso Informato window ($1)"
  focus "$cons"
  type_text "$2"  # "Nato a" has the focus
  shot "$cons" "${1}_consenso"
  n_doc=$((n_doc + 1))
  click "$cons" 130 715  # "Stampa"
  wait_opened $n_doc
  consenso=$(opened $n_doc)
  cp "$consenso" "$shots/"
  click "$cons" 45 715  # "Uscita"
  gone "Consenso Informato" || fail "the consent window did not close ($1)"
  focus "$pr"
  keys ctrl+Next
  settle 0.3  # the page turned (a page has no window of its own)
}
salva() {  # NAME BYTES: "Salva", "Conferma"; the register then holds BYTES
  focus "$pr"
  bottone $B_SALVA
  conf=$(window "Salva prescrizione") || fail "Salva asked for no confirmation ($1)"
  shot "$conf" "${1}_conferma_salva"
  click "$conf" 288 82  # "Conferma"
  gone "Salva prescrizione" || fail "the confirmation stayed open ($1)"
  [ "$(stat -c %s "$dati/registro.bin")" = "$2" ] || fail "registro.bin: $(stat -c %s "$dati/registro.bin") bytes after $1"
  bottone $B_USCITA
  gone Prescrizione || fail "the prescription window did not close ($1)"
}

# The doctor on every document: the stamp of the galenic page at x 345, of
# the second pilot page at x 60 (baselines 10 points apart).
timbro() {  # FILE X Y
  pdf_at "$1" "$2" "$3" Dott. Elena Galli
  pdf_at "$1" "$2" $(($3 + 10)) Via Mazzini 7
  pdf_at "$1" "$2" $(($3 + 20)) 41100 Modena "(MO)"
  pdf_at "$1" "$2" $(($3 + 30)) COD.00000007 Tl.059 0000007
}
# The therapeutic plan: the doctor's centre, authority, name, telephone and
# mail, the patient's code, age, sex and authority, the region of the
# standard model, and the seven marks the first page starts with (six
# eligibility answers and the chronic pain).
piano_di() {  # FILE CODE AGE SEX ASP...
  local f=$1 codice=$2 eta=$3 sesso=$4
  shift 4
  pdf_at "$f" 155 128 Abruzzo
  pdf_at "$f" 200 177 Centro di terapia del dolore
  pdf_at "$f" 160 199 AUSL di Modena
  pdf_at "$f" 262 220 Dott. Elena Galli
  pdf_at "$f" 164 242 059 0000007
  pdf_at "$f" 102 263 e.galli@esempio.it
  pdf_at "$f" 310 303 "$codice"
  pdf_at "$f" 150 323 "$eta"
  pdf_at "$f" 100 344 "$sesso"
  pdf_at "$f" 150 366 "$@"
  for y in 490 505 520 535 550 579 695; do pdf_at "$f" 60 $y x; done
  pdf_marks "$f" 7
}
# First pilot page: what it shares for every prescription of this doctor (the
# region, the doctor as a specialist, the start of the therapy and its 30
# days, the continued therapy with the symptoms improved, in place of the
# conventional one, chronic pain, oral route, imported variety).
pilota1_di() {  # FILE CODE AGE SEX ASP VARIETY...
  local f=$1
  pdf_at "$f" 88 159 Abruzzo
  pdf_at "$f" 373 159 ASP "${5#ASP }"
  pdf_at "$f" 88 212 Elena
  pdf_at "$f" 335 212 Galli
  pdf_at "$f" 143 232 059 0000007
  pdf_at "$f" 350 232 e.galli@esempio.it
  pdf_at "$f" 61 254 x
  pdf_at "$f" 210 272 Oncologia
  pdf_at "$f" 150 326 "$2"
  pdf_at "$f" 447 327 "$3"
  pdf_at "$f" 524 326 "$4"
  pdf_at "$f" 254 371 x
  shift 5
  pdf_at "$f" 327 373 "$@"
  pdf_at "$f" 190 397 15/03/26
  pdf_at "$f" 395 397 30
  pdf_at "$f" 83 487 x
  pdf_at "$f" 83 585 x
  pdf_at "$f" 282 734 x
  pdf_at "$f" 194 753 x
  pdf_at "$f" 194 812 x
  pdf_marks "$f" 7
}
# Second pilot page: the doctor's stamp, the doctor's town and today; no mark.
pilota2_di() {
  timbro "$1" 60 655
  pdf_at "$1" 332 693 Modena
  pdf_at "$1" 465 693 15/03/26
  pdf_marks "$1" 0
}
# The consent: the patient's name, town, address and telephone, the
# birthplace typed, the doctor and today.
consenso_di() {  # FILE BIRTHPLACE TOWN ADDRESS TELEPHONE NAME...
  local f=$1 nato=$2 citta=$3 indirizzo=$4 tel=$5
  shift 5
  pdf_at "$f" 85 142 "$@"
  pdf_at "$f" 265 142 "$nato"
  pdf_at "$f" 75 165 "$citta"
  pdf_at "$f" 215 165 $indirizzo
  pdf_at "$f" 62 187 $tel
  pdf_at "$f" 260 244 Elena Galli
  pdf_at "$f" 43 545 15/03/26
}

# documenti NAME CITY: every document of the prescription in $pr: the SSN form
# through the print dialog ($ssn), the galenic page ($galenica), the plan
# ($piano), the non-SSN page ($nonssn), both pilot pages ($pg1, $pg2) and the
# consent with CITY as the birthplace ($consenso).
documenti() {
  ssn_su_file "$pr" "$1"
  ssn="$root/ssn_$1.pdf"
  cp "$ssn" "$shots/"
  documento $B_PRESCR
  galenica=$doc
  documento $B_PT
  piano=$doc
  documento $B_NONSSN
  nonssn=$doc
  pilota "$1"
  consenso "$1" "$2"
}

# --- Sachets for LUIGI ROSSI ----------------------------------------------------
nuova_prescrizione luigi cartine
shot "$pr" cartine_pagina
click "$pr" 298 345  # "Cartine"
# 0,5 g in each sachet, 20 sachets; 2 sachets 3 times a day.
materia Bedrocan "0,5" 20
posologia 2 3
shot "$pr" cartine_composte
documenti cartine Palermo
ssn_c=$ssn galenica_c=$galenica piano_c=$piano nonssn_c=$nonssn pg1_c=$pg1 pg2_c=$pg2 consenso_c=$consenso

# The SSN form: the patient's code and authority, the prescription text in
# four lines (the substance with its grams, the 20 sachets with the posology,
# the route and the validity, the indication), the doctor, the date spread
# over the boxes.
pdf_has "$ssn_c" RSSLGU65C12F158Z "ASP Messina" "Prepara Cannabis Bedrocan (THC 22%) g 0,5" \
  "n. 20 cartine somministra 2 cartine 3 volte al giorno" "per via orale validità 30 giorni" \
  "Riduzione del dolore cronico refrattario" "Dott. Elena Galli" "Via Mazzini 7" "41100 Modena (MO)" \
  "COD.00000007 Tl.059 0000007" "1 5 0 3 2 6"
pdf_lacks "$ssn_c" FM2 "Olio di oliva" VRDNNA75D45L219K gocce
# The galenic page: the body, the oral route, the sachet marks, the grams in
# each sachet, the grams of a dose (2 sachets of 0,5 g: g 1.00), the doses a
# day, the plan's length, the continuation mark, the doctor, the date and the
# expiry a month on.
pdf_at "$galenica_c" 60 155 Cannabis Bedrocan "(THC" "22%)" g 0,5 n° 20 cartine
pdf_at "$galenica_c" 60 274 x
pdf_at "$galenica_c" 60 378 x
pdf_at "$galenica_c" 317 378 x
pdf_at "$galenica_c" 245 409 g 0,5
pdf_at "$galenica_c" 330 480 g 1.00
pdf_at "$galenica_c" 240 510 3
pdf_at "$galenica_c" 60 575 Uno
pdf_at "$galenica_c" 60 632 x
timbro "$galenica_c" 345 665
pdf_at "$galenica_c" 100 664 15/03/26
# the prescription valid 30 days from its issue; the plan expiring a month after the plan date
pdf_at "$galenica_c" 75 765 14/04/2026
pdf_at "$galenica_c" 320 765 15/04/2026
pdf_marks "$galenica_c" 4
pdf_lacks "$galenica_c" FM2 Olio metodica gocce
piano_di "$piano_c" RSSLGU65C12F158Z 60 M ASP Messina
pdf_lacks "$piano_c" VRDNNA75D45L219K Torino
pdf_has "$nonssn_c" "Dott. Elena Galli" Oncologia "Via Mazzini 7 - 41100 Modena (MO)" "Cod. ENPAM 00000007 | Tel. 059 0000007" \
  "Data: 15/03/26" "Codice paziente: RSSLGU65C12F158Z" "Cannabis Bedrocan (THC 22%) g 0,5" "N. 20 Cartine / Bustine" \
  "2 cartine 3 volte al giorno per via orale"
pdf_lacks "$nonssn_c" FM2 Olio VRDNNA75D45L219K gocce
# The first pilot page: 2 sachets of 0,5 g 3 times a day, g 3.00 a day in 3
# administrations.
pilota1_di "$pg1_c" RSSLGU65C12F158Z 60 M "ASP Messina" Cannabis Bedrocan "(THC" "22%)"
pdf_at "$pg1_c" 130 434 g 3.00
pdf_at "$pg1_c" 190 452 3
pdf_lacks "$pg1_c" FM2 VRDNNA75D45L219K Torino gocce
pilota2_di "$pg2_c"
pdf_lacks "$pg2_c" ROSSI Bedrocan
consenso_di "$consenso_c" Palermo Messina "Via Etnea 20" "090 0000005" LUIGI ROSSI
pdf_lacks "$consenso_c" ANNA Torino
for f in "$ssn_c" "$galenica_c" "$piano_c" "$nonssn_c" "$pg1_c" "$pg2_c" "$consenso_c"; do pdf_fonts_pinned "$f"; done
salva cartine 1020

# --- Decarboxylated capsules for ANNA VERDI, in a new window ------------------
nuova_prescrizione verdi capsule
click "$pr" 502 345  # "Capsule decarbossilate"
# 0,1 g of FM2 in each capsule, in 15 of olive oil; 1 capsule twice a day:
# 60 capsules for 30 days, 6 g in all.
materia FM2 "0,1"
materia oliva 15
posologia 1 2
shot "$pr" capsule_composte
documenti capsule Aosta
ssn_d=$ssn galenica_d=$galenica piano_d=$piano nonssn_d=$nonssn pg1_d=$pg1 pg2_d=$pg2 consenso_d=$consenso

pdf_has "$ssn_d" VRDNNA75D45L219K "ASP Torino" "Prepara Cannabis FM2 (THC 6% - CBD 8%) g 0,1" "n. 60 capsule decarbossilate" \
  "in Olio di oliva 15 somministra 1 capsula 2 volte al di per via orale Validità 30 giorni" \
  "Riduzione del dolore cronico refrattario" "Dott. Elena Galli" "COD.00000007 Tl.059 0000007" "1 5 0 3 2 6"
pdf_lacks "$ssn_d" Bedrocan RSSLGU65C12F158Z Messina cartine
# The galenic page: the capsule marks, 0,1 g a capsule and a dose, 2 doses a
# day.
pdf_at "$galenica_d" 60 155 Cannabis FM2 "(THC" 6% - CBD "8%)" g 0,1 in Olio di oliva 15 n° 60
pdf_at "$galenica_d" 60 170 capsule decarbossilate  # the body wraps at 420 points
pdf_at "$galenica_d" 60 274 x
pdf_at "$galenica_d" 60 378 x
pdf_at "$galenica_d" 425 379 x
pdf_at "$galenica_d" 245 409 g 0,1
pdf_at "$galenica_d" 330 480 g 0.10
pdf_at "$galenica_d" 240 510 2
pdf_at "$galenica_d" 60 575 Uno
pdf_at "$galenica_d" 60 632 x
timbro "$galenica_d" 345 665
pdf_at "$galenica_d" 100 664 15/03/26
# the prescription valid 30 days from its issue; the plan expiring a month after the plan date
pdf_at "$galenica_d" 75 765 14/04/2026
pdf_at "$galenica_d" 320 765 15/04/2026
pdf_marks "$galenica_d" 4
pdf_lacks "$galenica_d" Bedrocan cartine "n° 20" "g 0,5"
piano_di "$piano_d" VRDNNA75D45L219K 50 F ASP Torino
pdf_lacks "$piano_d" RSSLGU65C12F158Z Messina
pdf_has "$nonssn_d" "Dott. Elena Galli" "Data: 15/03/26" "Codice paziente: VRDNNA75D45L219K" \
  "Cannabis FM2 (THC 6% - CBD 8%) g 0,1" "N. 60 Capsule decarbossilate" "1 capsula 2 volte al giorno per via orale"
pdf_lacks "$nonssn_d" Bedrocan RSSLGU65C12F158Z Cartine
# 1 capsule of 0,1 g twice a day: g 0.20 a day in 2 administrations.
pilota1_di "$pg1_d" VRDNNA75D45L219K 50 F "ASP Torino" Cannabis FM2 "(THC" 6% - CBD "8%)"
pdf_at "$pg1_d" 130 434 g 0.20
pdf_at "$pg1_d" 190 452 2
pdf_lacks "$pg1_d" Bedrocan RSSLGU65C12F158Z Messina "g 3.00"
pilota2_di "$pg2_d"
pdf_lacks "$pg2_d" VERDI FM2
consenso_di "$consenso_d" Aosta Torino "Via Po 8" "011 0000006" ANNA VERDI
pdf_lacks "$consenso_d" LUIGI Palermo Messina Etnea
for f in "$ssn_d" "$galenica_d" "$piano_d" "$nonssn_d" "$pg1_d" "$pg2_d" "$consenso_d"; do pdf_fonts_pinned "$f"; done
salva capsule 2040

# The register as written (plain: protection is off), in patient order: her
# capsules first, then his sachets, each field as the window held it.
registro_ha() {  # RECORD TEXT...: the thirteen fields of that record
  local r=$1 i=0 off
  shift
  for off in 0 60 120 180 480 540 600 660 720 780 840 900 960; do
    local w=60
    [ $off = 180 ] && w=300
    local campo
    campo=$(dd if="$dati/registro.bin" bs=1 skip=$((r * 1020 + off)) count=$w 2>/dev/null | tr -d '\0')
    # Of the substances, the names (the list after the byte 0x1F keeps grams and units).
    campo=${campo%%$'\x1f'*}
    [ "$campo" = "$1" ] || fail "register entry $r, field $i: \"$campo\", expected \"$1\""
    shift
    i=$((i + 1))
  done
}
registro_ha 0 "ANNA VERDI Cod. VRDNNA75D45L219K" "ASP Torino" "Via Po 8" "Cannabis FM2 (THC 6% - CBD 8%)" 6.00 \
  "Olio di oliva - Unita posologiche 60.00" "Capsule decarbossilate" Nessuno "1 capsula 2 volte al giorno" orale \
  15/03/26 Uno 15/03/26
registro_ha 1 "LUIGI ROSSI Cod. RSSLGU65C12F158Z" "ASP Messina" "Via Etnea 20" "Cannabis Bedrocan (THC 22%)" 10.00 \
  "Nessuno - Unita posologiche 20" Cartine Nessuno "2 cartine 3 volte al giorno" orale 15/03/26 Uno 15/03/26

# --- The register: each entry searched, reopened, printed again ----------------
# riapri QUERY NAME: the register's first entry found by QUERY reopened; its
# SSN form (into $ssn_dopo) and galenic page (into $galenica_dopo) printed.
riapri() {
  road_registro "$1" "${2}_registro"
  road_riapri_primo
  pr=$(window Prescrizione) || fail "the register entry did not reopen ($2)"
  focus "$pr"
  click "$pr" 885 285
  keys ctrl+Next
  settle 0.5  # the page turned (a page has no window of its own)
  shot "$pr" "${2}_riaperta"
  ssn_su_file "$pr" "${2}_dopo"
  ssn_dopo="$root/ssn_${2}_dopo.pdf"
  cp "$ssn_dopo" "$shots/"
  documento $B_PRESCR
  galenica_dopo=$doc
  bottone $B_USCITA
  gone Prescrizione || fail "the reopened prescription did not close ($2)"
  focus "$reg"
  click "$reg" 80 -32  # "Uscita"
  gone "Registro prescrizioni" || fail "the register did not close ($2)"
}

# The sachets: the register keeps the total (0,5 g in each of 20 = 10.00) and
# the grams of a sachet as typed, which the reprint carries word for word.
riapri rossi cartine
pdf_has "$ssn_dopo" RSSLGU65C12F158Z "ASP Messina" "Prepara Cannabis Bedrocan (THC 22%) g 0,5" \
  "n. 20 cartine somministra 2 cartine 3 volte al giorno" "per via orale validità 30 giorni" \
  "Dott. Elena Galli" "COD.00000007 Tl.059 0000007" "1 5 0 3 2 6"
pdf_lacks "$ssn_dopo" FM2 Olio VRDNNA75D45L219K
pdf_same_place "$ssn_c" "$ssn_dopo" RSSLGU65C12F158Z ASP Prepara somministra validità Riduzione Dott. Mazzini COD.00000007
pdf_at "$galenica_dopo" 60 155 Cannabis Bedrocan "(THC" "22%)" g 0,5 n° 20 cartine
pdf_at "$galenica_dopo" 245 409 g 0,5
pdf_at "$galenica_dopo" 330 480 g 1.00
pdf_at "$galenica_dopo" 240 510 3
pdf_at "$galenica_dopo" 60 274 x
pdf_at "$galenica_dopo" 60 378 x
pdf_at "$galenica_dopo" 317 378 x
pdf_at "$galenica_dopo" 60 575 Uno
timbro "$galenica_dopo" 345 665
pdf_at "$galenica_dopo" 100 664 15/03/26
# the prescription valid 30 days from its issue; the plan expiring a month after the plan date
pdf_at "$galenica_dopo" 75 765 14/04/2026
pdf_at "$galenica_dopo" 320 765 15/04/2026
pdf_marks "$galenica_dopo" 4
pdf_lacks "$galenica_dopo" FM2 Olio metodica

# The capsules: the register keeps the grams of a capsule and the excipient
# with its amount; the reprint carries them word for word.
riapri verdi capsule
pdf_has "$ssn_dopo" VRDNNA75D45L219K "ASP Torino" "Prepara Cannabis FM2 (THC 6% - CBD 8%) g 0,1" "n. 60 capsule decarbossilate" \
  "in Olio di oliva 15 somministra 1 capsula 2 volte al di per via orale Validità 30 giorni" \
  "Dott. Elena Galli" "COD.00000007 Tl.059 0000007" "1 5 0 3 2 6"
pdf_lacks "$ssn_dopo" Bedrocan RSSLGU65C12F158Z cartine
pdf_same_place "$ssn_d" "$ssn_dopo" VRDNNA75D45L219K ASP Prepara decarbossilate Riduzione Dott. Mazzini COD.00000007
pdf_at "$galenica_dopo" 60 155 Cannabis FM2 "(THC" 6% - CBD "8%)" g 0,1 in Olio di oliva 15 n° 60
pdf_at "$galenica_dopo" 60 170 capsule decarbossilate  # the body wraps at 420 points
pdf_at "$galenica_dopo" 245 409 g 0,1
pdf_at "$galenica_dopo" 330 480 g 0.10
pdf_at "$galenica_dopo" 240 510 2
pdf_at "$galenica_dopo" 60 274 x
pdf_at "$galenica_dopo" 60 378 x
pdf_at "$galenica_dopo" 425 379 x
timbro "$galenica_dopo" 345 665
pdf_at "$galenica_dopo" 100 664 15/03/26
pdf_marks "$galenica_dopo" 4
pdf_lacks "$galenica_dopo" Bedrocan cartine Nessuno
road_quit
echo ok
