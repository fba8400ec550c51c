#!/usr/bin/env bash
# Openable capsules along the whole road, after an oil extract for another
# patient, on a fresh data folder:
#   registries: one doctor made default, two patients sharing a surname, two
#   substances and an excipient;
#   an oil extract for MARIA ROSSI with its first pilot-programme page and its
#   informed consent printed;
#   then, in a new window, openable capsules for LUIGI ROSSI: the non-SSN
#   page, both pilot-programme pages and the informed consent (its window
#   opened again, now for him), each read back (texts, places, fonts): his
#   code, age, sex, health authority, town, address and telephone, the
#   doctor, the substance, the number of capsules, the posology and the
#   dates, and nothing of the oil extract or of her.
set -u
bin=$1 img=$2 wm_delete=$3 bindir=$4
run=strada_capsule
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/road_lib.sh"
road_setup
dati="$root/dati"

road_start
main=$(window Verdalis 300) || fail "no main window"

# --- Registries ------------------------------------------------------------
focus "$main"
keys ctrl+m
med=$(window "Anagrafica Medici") || fail "Ctrl+M opened no doctors registry"
focus "$med"
click "$med" 147 95
for f in Paolo Marchetti "Corso Esempio 3" Bologna BO 40100 "051 0000002" 00000002 p.marchetti@esempio.it \
  "Centro di cure palliative" "AUSL di Bologna" Neurologia; do
  type_text "$f"
  keys Return
done
click "$med" 72 -27  # "Salva"
sleep 0.3
[ "$(stat -c %s "$dati/anagrafica.bin")" = 720 ] || fail "anagrafica.bin: $(stat -c %s "$dati/anagrafica.bin") bytes"
click "$med" 28 -27  # "Uscita"
gone "Anagrafica Medici" || fail "the doctors registry did not close"

focus "$main"
keys alt+i
sleep 0.3
keys Down Down Down Return
sel=$(window "Selezione Medico") || fail "no Selezione Medico window"
focus "$sel"
keys Tab Down
click "$sel" -70 -53  # "Uscita"
gone "Selezione Medico" || fail "Selezione Medico did not close"
[ "$(stat -c %s "$dati/default.bin")" = 720 ] || fail "no default doctor written"

focus "$main"
keys alt+m
sleep 0.3
keys Down Down Return
paz=$(window "Anagrafica Pazienti") || fail "no patients registry"
paziente() {
  focus "$paz"
  click "$paz" 250 95
  local f
  for f in "$@"; do
    type_text "$f"
    keys Return
  done
  click "$paz" 72 -26
  sleep 0.3
}
paziente "Maria Rossi" "Via Roma 10" Catania CT 95100 "095 0000004" RSSMRA70B41C351Y 55 F "ASP Catania"
paziente "Luigi Rossi" "Via Etnea 20" Messina ME 98100 "090 0000005" RSSLGU65C12F158Z 60 M "ASP Messina"
[ "$(stat -c %s "$dati/pazienti.bin")" = 1200 ] || fail "pazienti.bin: $(stat -c %s "$dati/pazienti.bin") bytes"
click "$paz" 28 -26
gone "Anagrafica Pazienti" || fail "the patients registry did not close"

focus "$main"
keys alt+m
sleep 0.3
keys Down Down Down Down Return
mp=$(window "Archivio sostanze") || fail "no raw-materials window"
sostanza() {
  focus "$mp"
  [ "$2" = 1 ] && click "$mp" 808 89  # "Tipo eccipiente"
  click "$mp" 598 89
  keys ctrl+a
  type_text "$1"
  click "$mp" 414 -40  # "Salva"
  sleep 0.3
}
sostanza "Cannabis FM2 (THC 6% - CBD 8%)" 0
sostanza "Cannabis Bedrocan (THC 22%)" 0
sostanza "Olio di oliva" 1
click "$mp" 54 -40  # "Uscita"
gone "Archivio sostanze" || fail "the raw-materials window did not close"

# --- The oil extract for MARIA ROSSI -----------------------------------------
B_USCITA=320 B_NONSSN=873
bottone() { click "$pr" "$1" -40; }
focus "$main"
keys ctrl+n
pr=$(window Prescrizione) || fail "Ctrl+N opened no prescription window"
focus "$pr"
click "$pr" 885 285
type_text maria
keys Return
keys ctrl+Next
sleep 0.5
riga() {
  click "$pr" 140 90
  keys ctrl+a
  type_text "$1"
  keys Return
  sleep 0.2
  type_text "$2"
  keys Return
  sleep 0.3
}
riga FM2 5
riga oliva 50
click "$pr" 370 453
keys ctrl+a
type_text 10
click "$pr" 620 453
keys ctrl+a
type_text 2
sleep 0.3
shot "$pr" olio_composto
keys ctrl+Next
sleep 0.5
click "$pr" 965 450  # "Stampa PRG PL"
wait_opened 1
pg1_olio=$(opened 1)
keys ctrl+Prior ctrl+Prior
sleep 0.5
click "$pr" 720 685  # "Consenso"
cons=$(window "Consenso Informato") || fail "no Consenso Informato window"
shot "$cons" consenso_olio
focus "$cons"
type_text Palermo  # "Nato a" has the focus
click "$cons" 480 192  # "Tl. Emergenza"
type_text "333 0000009"
click "$cons" 130 715  # "Stampa"
wait_opened 2
consenso_olio=$(opened 2)
click "$cons" 45 715  # "Uscita"
gone "Consenso Informato" || fail "the consent window did not close"
focus "$pr"
keys ctrl+Next
sleep 0.3
bottone $B_USCITA
gone Prescrizione || fail "the oil window did not close"

# --- Openable capsules for LUIGI ROSSI, in a new window ----------------------
focus "$main"
keys ctrl+n
pr=$(window Prescrizione) || fail "Ctrl+N opened no second prescription window"
focus "$pr"
click "$pr" 885 285
type_text luigi
keys Return
shot "$pr" capsule_paziente
keys ctrl+Next
sleep 0.5
click "$pr" 675 345  # "Capsule apribili"
click "$pr" 140 90
type_text Bedrocan
keys Return
sleep 0.2
type_text "0,5"  # grams in each capsule
keys Return
sleep 0.3
type_text 60  # capsules
keys Return
sleep 0.3
click "$pr" 370 453
keys ctrl+a
type_text 2
click "$pr" 620 453
keys ctrl+a
type_text 3
sleep 0.3
shot "$pr" capsule_composte
bottone $B_NONSSN
wait_opened 3
nonssn=$(opened 3)
keys ctrl+Next
sleep 0.5
shot "$pr" capsule_pilota_pg1
click "$pr" 965 450
wait_opened 4
pg1=$(opened 4)
keys ctrl+Next
sleep 0.5
shot "$pr" capsule_pilota_pg2
click "$pr" 111 620  # "Stampa Prg Pilota"
wait_opened 5
pg2=$(opened 5)
keys ctrl+Prior ctrl+Prior ctrl+Prior
sleep 0.5
click "$pr" 720 685
cons=$(window "Consenso Informato") || fail "no Consenso Informato window for the capsules"
shot "$cons" consenso_capsule
focus "$cons"
type_text Messina
click "$cons" 130 715
wait_opened 6
consenso=$(opened 6)

# at FILE X Y WORD...: each WORD is drawn with its text starting at X on the
# baseline Y (the word's box spans the baseline; half a point of slack).
# (Numbers in the C locale: the documents write them with a point.)
at() {
  local f=$1 x=$2 y=$3 w
  shift 3
  for w in "$@"; do
    pdftotext -bbox "$f" - 2>/dev/null | LC_ALL=C awk -v w="$w" -v x="$x" -v y="$y" '
      /<word / {
        t = $0; sub(/.*">/, "", t); sub(/<\/word>.*/, "", t)
        gsub(/&amp;/, "\\&", t)
        match($0, /xMin="[0-9.]+"/); x0 = substr($0, RSTART + 6, RLENGTH - 7)
        match($0, /yMin="[0-9.]+"/); y0 = substr($0, RSTART + 6, RLENGTH - 7)
        match($0, /yMax="[0-9.]+"/); y1 = substr($0, RSTART + 6, RLENGTH - 7)
        if (t == w && (x < -999 || (x0 > x - 0.6 && x0 < x + 0.6)) && y0 < y && y1 > y) found = 1
      }
      END { exit !found }' || fail "$(basename "$f"): no \"$w\" at ($x, $y): $(pdftotext -bbox "$f" - | grep -F ">$w<")"
    x=-1000  # the words after the first: on the same baseline
  done
}

# Her oil extract, for comparison: 5 g in 50 ml, 28 drops a ml, 20 drops a
# day of 3.571 mg each.
pdf_has "$pg1_olio" RSSMRA70B41C351Y "ASP Catania" "20.00 gocce = 71.43 mg"
at "$consenso_olio" 85 142 MARIA
at "$consenso_olio" 265 142 Palermo

# The non-SSN page of the capsules: 60 capsules of 0.5 g, 2 capsules three
# times a day.
pdf_has "$nonssn" "Codice paziente: RSSLGU65C12F158Z" "Data: 15/03/26" "Cannabis Bedrocan (THC 22%) g 0,5" \
  "N. 60 Capsule apribili" "2 capsule 3 volte al giorno per via orale" "Dott. Paolo Marchetti" \
  "Cod. ENPAM 00000002 | Tel. 051 0000002" Neurologia
pdf_lacks "$nonssn" RSSMRA70B41C351Y FM2 "Olio di oliva" gocce Sifap

# Pilot programme, page 1: region and health authority, the doctor, the
# patient, the imported variety, the start of the therapy and its 30 days,
# the dose a day (2 capsules of 0.5 g, 3 times: g 3.00) in 3 administrations,
# and the oral route.
at "$pg1" 88 159 Abruzzo
at "$pg1" 373 159 ASP Messina
at "$pg1" 88 212 Paolo
at "$pg1" 335 212 Marchetti
at "$pg1" 143 232 051 0000002
at "$pg1" 350 232 p.marchetti@esempio.it
at "$pg1" 150 326 RSSLGU65C12F158Z
at "$pg1" 447 327 60
at "$pg1" 524 326 M
at "$pg1" 254 371 x
at "$pg1" 327 373 Cannabis Bedrocan "(THC" "22%)"
at "$pg1" 190 397 15/03/26
at "$pg1" 395 397 30
at "$pg1" 130 434 g 3.00
at "$pg1" 190 452 3
at "$pg1" 83 487 x
# The marks ticked on the window's pages: hospital specialist (with the
# speciality), chronic pain, therapy continued with the symptoms improved,
# in place of the conventional therapy.
at "$pg1" 61 254 x
at "$pg1" 210 272 Neurologia
at "$pg1" 83 585 x
at "$pg1" 282 734 x
at "$pg1" 194 753 x
at "$pg1" 194 812 x
# Seven marks in all: specialist, imported variety, oral route, chronic pain,
# continued, improved, in place of the conventional therapy.
[ "$(pdftotext "$pg1" - | grep -cx x)" = 7 ] || fail "$(basename "$pg1"): $(pdftotext "$pg1" - | grep -cx x) marks, expected 7"
pdf_lacks "$pg1" RSSMRA70B41C351Y Catania FM2 gocce 71.43 55

# Page 2: the doctor's stamp, the place and the date of the prescription.
at "$pg2" 60 655 Dott. Paolo Marchetti
at "$pg2" 60 665 Corso Esempio 3
at "$pg2" 60 675 40100 Bologna "(BO)"
at "$pg2" 60 685 COD.00000002 Tl.051 0000002
at "$pg2" 332 693 Bologna
at "$pg2" 465 693 15/03/26
[ "$(pdftotext "$pg2" - | grep -cx x)" = 0 ] || fail "$(basename "$pg2"): a box ticked that was left blank"
pdf_lacks "$pg2" ROSSI RSSMRA70B41C351Y FM2 Bedrocan

# The consent, opened again for him: his name, town, address and telephone,
# the birthplace typed now, the doctor and today; nothing typed for her.
at "$consenso" 85 142 LUIGI ROSSI
at "$consenso" 265 142 Messina
at "$consenso" 75 165 Messina
at "$consenso" 215 165 Via Etnea 20
at "$consenso" 62 187 090 0000005
at "$consenso" 260 244 Paolo Marchetti
at "$consenso" 43 545 15/03/26
pdf_lacks "$consenso" MARIA Palermo 333 Catania Roma 0000004
for f in "$pg1_olio" "$consenso_olio" "$nonssn" "$pg1" "$pg2" "$consenso"; do
  pdf_fonts_pinned "$f"
  cp "$f" "$shots/"  # kept beside the pictures, to be looked at
done
[ "$(basename "$consenso")" = 6-consenso.pdf ] && [ "$(basename "$nonssn")" = 3-non_ssn.pdf ] ||
  fail "documents opened as $(basename "$nonssn") and $(basename "$consenso")"

click "$cons" 45 715
gone "Consenso Informato" || fail "the second consent window did not close"
focus "$pr"
keys ctrl+Next
sleep 0.3
bottone $B_USCITA
gone Prescrizione || fail "the capsules window did not close"
road_quit
echo ok
