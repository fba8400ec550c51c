# Steps of the whole-program runs that follow a doctor through the program
# (sourced after lib.sh). The program runs on a data folder of its own, laid
# out as the installed launcher lays it out (dati/ as the working directory,
# img/, png/ with the form pictures, png/pdf/ with the blank forms), with:
#   - the clock fixed at 15/03/2026 10:20:30 (libfaketime; the monotonic
#     clock is left alone, so the toolkit's timers run normally);
#   - a fake document opener first on PATH, which records every path it gets
#     in $root/opened.txt and keeps a copy of the document in $root/documenti/
#     (the program writes several documents over the same file name);
#   - the fonts the caller pins (FONTCONFIG_FILE; the program adds its own
#     "Arial" rules).
# Windows are looked up by the pid under test only. Every window reached is
# saved as a picture in $shots (the build folder), numbered in order.
#
# The caller sets: bin, img, bindir (arguments of every e2e script), and
# names the run in $run before calling road_setup.

FAKETIME_LIB=${FAKETIME_LIB:-/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1}
pid=""
shot_n=0

fail() {
  echo "FAIL: $*"
  [ -n "${root:-}" ] && [ -f "$root/out.txt" ] && tail -n 30 "$root/out.txt"
  [ -n "${shots:-}" ] && import -window root "$shots/zz_fallimento.png" 2>/dev/null
  exit 1
}

# wait_until TENTHS WHAT COMMAND...: COMMAND is tried every twentieth of a
# second until it succeeds; after TENTHS tenths of a second the test fails,
# saying it was waiting for WHAT.
wait_until() {
  local n=$(($1 * 2)) what=$2 i
  shift 2
  for ((i = 0; i < n; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  "$@" || fail "timed out after $((n / 20)) s waiting for $what"
}

# settle SECONDS: the one fixed pause of the roads, for what the program does
# that cannot be seen from outside it (the page a notebook shows, which entry
# has the focus, a list filtered or a toggle set: none has a window, a title
# or a file of its own). Every caller says what it lets the program do.
settle() { sleep "$1"; }

road_setup() {
  new_data_folder
  dati="$root/dati"
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$VERDALIS_DATA_HOME"' EXIT
  [ -f "$FAKETIME_LIB" ] || fail "libfaketime missing ($FAKETIME_LIB)"
  shots="$bindir/e2e-artifacts/$run"
  rm -rf "$shots"
  mkdir -p "$shots" "$root/dati" "$root/png/pdf" "$root/bin" "$root/documenti"
  ln -s "$img" "$root/img"
  cp "$bindir"/png/*.png "$root/png/"
  cp "$bindir"/png/pdf/*.pdf "$root/png/pdf/" 2>/dev/null || true
  cat >"$root/bin/xdg-open" <<EOS
#!/bin/sh
n=\$(( \$(cat "$root/opened.txt" 2>/dev/null | wc -l) + 1 ))
# The copy is whole before it gets its name, and the path is recorded last:
# a document counted as handed over is there to be read.
if [ -f "\$1" ]; then
  cp "\$1" "$root/documenti/.\$n.part" && mv "$root/documenti/.\$n.part" "$root/documenti/\$n-\$(basename "\$1")"
fi
printf '%s\n' "\$1" >>"$root/opened.txt"
exit 0
EOS
  chmod +x "$root/bin/xdg-open"
}

# road_start: starts the program in dati/; pid is the program itself.
road_start() {
  (cd "$root/dati" && exec env LD_PRELOAD="$FAKETIME_LIB" FAKETIME="2026-03-15 10:20:30" \
    FAKETIME_DONT_FAKE_MONOTONIC=1 NO_AT_BRIDGE=1 GTK_A11Y=none PATH="$root/bin:$PATH" \
    "$bin" >>"$root/out.txt" 2>&1) &
  pid=$!
}

# road_start_main: road_start, and the main window as $main.
road_start_main() {
  road_start
  main=$(window Verdalis 300) || fail "no main window"
}

# road_quit: "_Quit" of the main window's menu, through its mnemonics; the
# program ends with status 1.
road_quit() {
  local main
  main=$(window Verdalis) || fail "no main window to quit from"
  focus "$main"
  menu_key alt+m
  xdotool key q
  wait_until 50 "the program to end after Quit" ended
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" = 1 ] || fail "Quit ended with status $status, expected 1"
}

# ended: the program under test has ended.
ended() { ! kill -0 "$pid" 2>/dev/null; }

# popups: how many menus (and tooltips) of the program are shown: windows of
# its own called "verdalis".
popups() {
  local w n=0
  for w in $(xdotool search --all --pid "$pid" --onlyvisible --name '^verdalis$' 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = verdalis ] && n=$((n + 1))
  done
  echo "$n"
}
# menu_key KEY: KEY opens a menu of the focused window (a mnemonic of its menu
# bar); returns once the menu is shown, so the next key goes to the menu.
menu_key() {
  local before
  before=$(popups)
  xdotool key "$1"
  wait_until 50 "the menu of $1" more_popups "$before"
}
more_popups() { [ "$(popups)" -gt "$1" ]; }

# windows TITLE: the visible windows of the program with exactly that title
# (xdotool matches names regardless of case, and the toolkit's tooltips and
# popups are called "verdalis").
windows() {
  local w
  for w in $(xdotool search --all --pid "$pid" --onlyvisible --name "^$1\$" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && echo "$w"
  done
}

# window TITLE [TENTHS]: the newest visible window with that title, waiting
# up to TENTHS/10 s (default 10 s); false when none appears.
window() {
  local w=""
  for _ in $(seq 1 $((${2:-100} * 2))); do
    w=$(windows "$1" | tail -n 1)
    [ -n "$w" ] && break
    sleep 0.05
  done
  [ -n "$w" ] && printf '%s' "$w"
}

# gone TITLE [TENTHS]: waits until no window has that title.
gone() {
  for _ in $(seq 1 $((${2:-50} * 2))); do
    [ -z "$(windows "$1")" ] && return 0
    sleep 0.05
  done
  return 1
}

# focus W: gives W the keyboard (there is no window manager to do it), and
# returns once the server has moved the focus there. The keys sent after it
# reach the program after its focus-in (the server keeps their order).
focus() {
  xdotool windowraise "$1" windowfocus --sync "$1" 2>/dev/null
  wait_until 20 "window $1 to take the keyboard" focused "$1"
}
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# keys KEY...: key presses to the focused window, a little apart (settled:
# what a key did to the window, a moved focus or a filled entry, cannot be
# seen from outside before the next one arrives).
keys() {
  for k in "$@"; do
    xdotool key "$k"
    settle 0.08
  done
}

# type TEXT: typed as on the keyboard (settled as keys are).
type_text() {
  xdotool type --delay 25 "$1"
  settle 0.1
}

# at W X Y: the point X,Y of W's own geometry (from its top left corner, as
# `xdotool getwindowgeometry` gives the window), never of the screen; a
# negative X or Y counts from the right or bottom edge (for widgets that keep
# their distance from that edge). Sets x and y.
at() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
  [ -n "${WIDTH:-}" ] || fail "no geometry for window $1"
  x=$2 y=$3
  [ "$x" -lt 0 ] && x=$((WIDTH + x))
  [ "$y" -lt 0 ] && y=$((HEIGHT + y))
  return 0
}

# click W X Y: a click at X,Y inside W (see at), W raised first: without a
# window manager another window may cover it. Settled: what the click did
# (a toggle, a focused entry) cannot be seen from outside; a click that opens
# a window is followed by a wait for that window.
click() {
  local w=$1 x y
  at "$w" "$2" "$3"
  xdotool windowraise "$w" mousemove --window "$w" "$x" "$y" click 1
  settle 0.3
}

# double_click W X Y: two clicks at X,Y inside W (see at), as a row is
# opened.
double_click() {
  local w=$1 x y
  at "$w" "$2" "$3"
  xdotool windowraise "$w" mousemove --window "$w" "$x" "$y" click --repeat 2 --delay 80 1
}

# shot W NAME: the window's picture, numbered in the order of the run.
shot() {
  shot_n=$((shot_n + 1))
  settle 0.2  # the window's last drawing is not seen from outside
  import -window "$1" "$shots/$(printf '%02d' "$shot_n")_$2.png" 2>/dev/null || fail "screenshot $2"
}

# close_box W: closes W as a window manager does (the message box has no key
# of its own).
close_box() {
  "$wm_delete" "$1" || fail "could not ask window $1 to close"
  wait_until 30 "message box $1 to close" box_closed "$1"
}

box_closed() { ! windows Messaggio | grep -qx "$1"; }

# protezione on|off USER PASSWORD: "Impostazioni di sicurezza", the choice,
# "Conferma", then the access window (first access when no account exists:
# user, password, repetition); waits for the message box that reports the
# switch and closes it.
protezione() {
  local verso=$1 utente=$2 password=$3 main prot acc mex
  main=$(window Verdalis) || fail "no main window"
  focus "$main"
  menu_key alt+i
  keys Return
  prot=$(window "Protezione dati") || fail "no Protezione dati window"
  focus "$prot"
  if [ "$verso" = on ]; then keys Tab Down; else keys Tab Up; fi
  shot "$prot" "protezione_$verso"
  click "$prot" 246 -45
  acc=$(window Password) || fail "no access window for the switch"
  focus "$acc"
  if [ -s "$root/dati/verdalis_access.cfg" ]; then
    type_text "$password"  # login mode: the focus is on the password
  else
    type_text "$utente"
    keys Return
    type_text "$password"
    keys Tab
    type_text "$password"
  fi
  shot "$acc" "accesso_$verso"
  click "$acc" 246 -43
  mex=$(window Messaggio) || fail "no message after switching protection $verso"
  shot "$mex" "protezione_${verso}_fatto"
  gone Password || fail "the access window stayed open after the switch"
  close_box "$mex"
}

# pdf_has FILE TEXT...: each TEXT occurs in the document's text (its lines
# joined, runs of blanks made one).
pdf_text() { pdftotext -layout "$1" - 2>/dev/null | tr -s ' '; }
pdf_has() {
  local f=$1 t
  shift
  local testo
  testo=$(pdf_text "$f")
  for t in "$@"; do
    grep -qF -- "$t" <<<"$testo" || fail "$(basename "$f"): no \"$t\" in: $testo"
  done
}
pdf_lacks() {
  local f=$1 t
  shift
  local testo
  testo=$(pdf_text "$f")
  for t in "$@"; do
    grep -qF -- "$t" <<<"$testo" && fail "$(basename "$f"): \"$t\" should not be there"
  done
  return 0
}
# pdf_fonts_pinned FILE: every font of the document is an embedded Liberation
# face (what the pinned fonts give for "Arial").
pdf_fonts_pinned() {
  local righe
  righe=$(pdffonts "$1" | tail -n +3)
  [ -n "$righe" ] || fail "$(basename "$1"): no fonts"
  while read -r nome _ _ emb _; do
    case "$nome" in *+LiberationSans*) ;; *) fail "$(basename "$1"): font $nome" ;; esac
  done <<<"$righe"
  pdffonts "$1" | tail -n +3 | awk '{ if ($(NF-4) != "yes") exit 1 }' || fail "$(basename "$1"): a font not embedded"
}
# pdf_word_at FILE WORD: "xMin yMin" of the first word WORD of the page.
pdf_word_at() {
  pdftotext -bbox "$1" - 2>/dev/null |
    sed -n "s/.*xMin=\"\([0-9.]*\)\" yMin=\"\([0-9.]*\)\".*>$2<\/word>.*/\1 \2/p" | head -n 1
}

# opened N: the Nth document handed to the opener (its kept copy).
opened() { ls "$root/documenti/$1"-* 2>/dev/null | head -n 1; }
# wait_opened N: waits until N documents were handed over (the opener writes
# the path after its copy is whole).
wait_opened() { wait_until 100 "document $1 handed to the opener" handed_over "$1"; }
handed_over() { [ "$(wc -l <"$root/opened.txt" 2>/dev/null || echo 0)" -ge "$1" ]; }

# --- Registries, filled in as a doctor fills them in -------------------------
# Each record is its fields joined by "|", typed into the insertion entries in
# their order (Return goes from one to the next) and saved; the registry's file
# must then hold one record of its size for each.

# fill_record W X Y RECORD: a click on W's first insertion entry at (X, Y),
# then RECORD's fields, each followed by Return.
fill_record() {
  local w=$1 f campi
  focus "$w"
  click "$w" "$2" "$3"
  IFS='|' read -r -a campi <<<"$4"
  for f in "${campi[@]}"; do
    type_text "$f"
    keys Return
  done
}

# main_menu N: the main window's "Menu", its entry N Downs away from the top
# (1 Registro prescrizioni, 2 Anagrafica pazienti, 4 Materie Prime).
main_menu() {
  local i
  focus "$main"
  menu_key alt+m
  for i in $(seq 1 "$1"); do keys Down; done
  keys Return
}

# size_of FILE: its size in bytes, 0 when it is missing; grown FILE BYTES:
# FILE holds at least BYTES (a registry's save has reached it).
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
grown() { [ "$(size_of "$1")" -ge "$2" ]; }

# road_medici DOCTOR...: Ctrl+M from $main; a doctor's fields: name, surname,
# address, town, province, postcode, telephone, ENPAM code, e-mail, centre,
# health authority, specialisation (anagrafica.bin: 720 bytes a doctor).
road_medici() {
  local med d
  focus "$main"
  keys ctrl+m
  med=$(window "Anagrafica Medici") || fail "Ctrl+M opened no doctors registry"
  local n=0 start
  start=$(size_of "$dati/anagrafica.bin")
  for d in "$@"; do
    fill_record "$med" 147 95 "$d"
    shot "$med" anagrafica_medici
    click "$med" 72 -27  # "Salva", the toolbar's second button
    n=$((n + 1))
    wait_until 50 "anagrafica.bin to hold $n doctors" grown "$dati/anagrafica.bin" $((start + n * 720))
  done
  [ "$(stat -c %s "$root/dati/anagrafica.bin")" = $(($# * 720)) ] ||
    fail "anagrafica.bin: $(stat -c %s "$root/dati/anagrafica.bin") bytes for $# doctors"
  click "$med" 28 -27  # "Uscita"
  gone "Anagrafica Medici" || fail "the doctors registry did not close"
}

# road_predefinito N: Impostazioni > Seleziona medico predefinito, the Nth
# doctor of its list (name order) becomes the default.
road_predefinito() {
  local sel i
  focus "$main"
  menu_key alt+i
  keys Down Down Down Return
  sel=$(window "Selezione Medico") || fail "no Selezione Medico window"
  focus "$sel"
  keys Tab
  for i in $(seq 1 "$1"); do keys Down; done
  shot "$sel" selezione_medico
  click "$sel" -70 -53  # "Uscita"
  gone "Selezione Medico" || fail "Selezione Medico did not close"
  [ "$(stat -c %s "$root/dati/default.bin")" = 720 ] || fail "no default doctor written"
}

# road_pazienti PATIENT...: Menu > Anagrafica pazienti; a patient's fields:
# name and surname, address, town, province, postcode, telephone, code, age,
# sex, health authority (pazienti.bin: 600 bytes a patient).
road_pazienti() {
  local paz p
  main_menu 2
  paz=$(window "Anagrafica Pazienti") || fail "no patients registry"
  local n=0 start
  start=$(size_of "$dati/pazienti.bin")
  for p in "$@"; do
    fill_record "$paz" 250 95 "$p"
    click "$paz" 72 -26  # "Salva"
    n=$((n + 1))
    wait_until 50 "pazienti.bin to hold $n patients" grown "$dati/pazienti.bin" $((start + n * 600))
  done
  shot "$paz" anagrafica_pazienti
  [ "$(stat -c %s "$root/dati/pazienti.bin")" = $(($# * 600)) ] ||
    fail "pazienti.bin: $(stat -c %s "$root/dati/pazienti.bin") bytes for $# patients"
  click "$paz" 28 -26  # "Uscita"
  gone "Anagrafica Pazienti" || fail "the patients registry did not close"
}

# road_sostanze MATERIAL...: Menu > Materie Prime; a material is "0|name" for
# a substance, "1|name" for an excipient (its box ticked before the name).
road_sostanze() {
  local mp s
  main_menu 4
  mp=$(window "Archivio sostanze") || fail "no raw-materials window"
  local n=0 start
  start=$(size_of "$dati/sostanze.bin")
  for s in "$@"; do
    focus "$mp"
    [ "${s%%|*}" = 1 ] && click "$mp" 808 89  # "Tipo eccipiente"
    click "$mp" 598 89
    keys ctrl+a
    type_text "${s#*|}"
    click "$mp" 414 -40  # "Salva"
    n=$((n + 1))
    wait_until 50 "sostanze.bin to hold $n more materials" grown "$dati/sostanze.bin" $((start + n * 120))
  done
  shot "$mp" materie_prime
  click "$mp" 54 -40  # "Uscita"
  gone "Archivio sostanze" || fail "the raw-materials window did not close"
}

# road_registro QUERY [SHOT]: Menu > Registro prescrizioni from $main, QUERY
# typed in its search; the window is $reg.
road_registro() {
  main_menu 1
  reg=$(window "Registro prescrizioni") || fail "no register window"
  focus "$reg"
  click "$reg" 158 48  # the search entry
  type_text "$1"
  keys Return
  settle 0.3  # the list filtered (it has no window of its own)
  shot "$reg" "${2:-registro_ricerca}"
}

# road_riapri_primo: a double click on the first row of the register $reg.
road_riapri_primo() {
  double_click "$reg" 150 110
}

# --- Steps of the sachets and decarboxylated capsules road -------------------

# ssn_su_file W NAME: "Stampa SSN" of the prescription window W, through the
# print dialog to its only printer here, "Print to File", which writes the
# name it offers (ricetta_ssn_ and the date and time) in png/; the page is
# kept as $root/ssn_NAME.pdf. The first time, the reminder to check the print
# position shows beside the dialog: it is checked and closed after the print.
ssn_su_file() {
  local pr=$1 nome=$2 d="" titolo="" out="$root/png/ricetta_ssn_2026-03-15_10-20-30.pdf" avviso=""
  [ -s "$dati/impostazioni_stampa.cfg" ] || avviso=1
  focus "$pr"
  click "$pr" 637 -40
  # The toolkit's dialog, titled in the language of the locale.
  wait_until 100 "the print dialog of Stampa SSN" print_dialog
  d=$(windows "$titolo" | tail -n 1)
  focus "$d"
  click "$d" 83 86  # the printer "Print to File"
  shot "$d" "stampa_ssn_$nome"
  click "$d" -60 -28  # "Print"
  gone "$titolo" 100 || fail "the print dialog stayed open"
  # Written and closed: a whole PDF (its trailer read back).
  wait_until 50 "$out, the SSN form printed to file" whole_pdf "$out"
  [ -e "$dati/output.pdf" ] && fail "the SSN form went to the data folder"
  mv "$out" "$root/ssn_$nome.pdf"
  [ "$(stat -c %a "$dati/impostazioni_stampa.cfg")" = 600 ] || fail "the print settings are not kept 0600"
  if [ -n "$avviso" ]; then
    local m
    m=$(window Messaggio) || fail "no reminder to check the print position"
    shot "$m" "stampa_ssn_avviso"
    click "$m" -65 -23  # "Chiudi"
    gone Messaggio || fail "the reminder stayed open"
  fi
}

# print_dialog: the toolkit's print dialog is shown; its title in $titolo.
print_dialog() {
  for titolo in Print Stampa; do
    [ -n "$(windows "$titolo")" ] && return 0
  done
  return 1
}
# whole_pdf FILE: FILE is there and reads as a whole document.
whole_pdf() { [ -s "$1" ] && pdftotext "$1" /dev/null 2>/dev/null; }

# pdf_at FILE X Y WORD...: the first WORD is drawn starting at X (half a point
# of slack) on the baseline Y (the word's box spans it), the others after it on
# the same baseline; a negative X leaves the start free. Positions are read in
# the C locale (the documents write them with a point).
pdf_at() {
  local f=$1 x=$2 y=$3 w
  shift 3
  for w in "$@"; do
    pdftotext -bbox "$f" - 2>/dev/null | LC_ALL=C awk -v w="$w" -v x="$x" -v y="$y" '
      /<word / {
        t = $0; sub(/.*">/, "", t); sub(/<\/word>.*/, "", t)
        gsub(/&amp;/, "\\&", t); gsub(/&lt;/, "<", t); gsub(/&gt;/, ">", t)
        # (+ 0: compared as numbers, not as texts)
        match($0, /xMin="[0-9.]+"/); x0 = substr($0, RSTART + 6, RLENGTH - 7) + 0
        match($0, /yMin="[0-9.]+"/); y0 = substr($0, RSTART + 6, RLENGTH - 7) + 0
        match($0, /yMax="[0-9.]+"/); y1 = substr($0, RSTART + 6, RLENGTH - 7) + 0
        if (t == w && (x < 0 || (x0 > x - 0.6 && x0 < x + 0.6)) && y0 < y && y1 > y) found = 1
      }
      END { exit !found }' || fail "$(basename "$f"): no \"$w\" at ($x, $y): $(pdftotext -bbox "$f" - | grep -F ">$w<")"
    x=-1
  done
}

# pdf_marks FILE N: the page carries exactly N "x" marks.
pdf_marks() {
  local n
  n=$(pdftotext "$1" - 2>/dev/null | grep -cx x)
  [ "$n" = "$2" ] || fail "$(basename "$1"): $n marks, expected $2"
}

# pdf_same_place A B WORD...: each WORD starts at the same point on both
# documents (its first occurrence).
pdf_same_place() {
  local a=$1 b=$2 w pa pb
  shift 2
  for w in "$@"; do
    pa=$(pdf_word_at "$a" "$w") pb=$(pdf_word_at "$b" "$w")
    [ -n "$pa" ] && [ "$pa" = "$pb" ] || fail "\"$w\" at $pa on $(basename "$a"), at $pb on $(basename "$b")"
  done
}

# --- Openable capsules road (strada_capsule) ---------------------------------

# next_opened VAR: waits for the next document handed to the opener and puts
# the path of its kept copy into VAR.
n_opened=0
next_opened() {
  n_opened=$((n_opened + 1))
  wait_opened "$n_opened"
  printf -v "$1" '%s' "$(opened "$n_opened")"
}

# pdf_words FILE: one line per word, "TEXT XMIN YMIN" (C locale).
pdf_words() {
  pdftotext -bbox "$1" - 2>/dev/null | LC_ALL=C awk '
    /<word / {
      t = $0; sub(/.*">/, "", t); sub(/<\/word>.*/, "", t)
      match($0, /xMin="[0-9.]+"/); x0 = substr($0, RSTART + 6, RLENGTH - 7)
      match($0, /yMin="[0-9.]+"/); y0 = substr($0, RSTART + 6, RLENGTH - 7)
      print t, x0, y0
    }'
}

# same_places BEFORE AFTER FROM TO: AFTER carries the words of BEFORE, in the
# same order and each at the same place, but for the number FROM written TO
# (as the register gives it back); a word that follows TO on its line may only
# have moved along the line.
same_places() {
  local a=$1 b=$2 da db
  da=$(pdf_words "$a" | LC_ALL=C awk -v from="$3" -v to="$4" '{ if (($1 "") == from) $1 = to; print }')
  db=$(pdf_words "$b")
  LC_ALL=C awk -v to="$4" '
    NR == FNR { w[NR] = $1; x[NR] = $2; y[NR] = $3; n = NR; next }
    {
      m++
      # (words compared as texts, places as numbers)
      if (m > n || ($1 "") != (w[m] "") || $3 != y[m]) { print "word " m ": \"" w[m] "\" at " x[m] "," y[m] " before, \"" $1 "\" at " $2 "," $3 " after"; bad = 1; exit }
      if ((w[m] "") == to) { line = y[m]; moved = 1 } else if (y[m] != line) moved = 0
      if ($2 != x[m] && !moved) { print "\"" $1 "\" at " x[m] "," y[m] " before, at " $2 "," $3 " after"; bad = 1; exit }
    }
    END { if (!bad && m != n) { print m " words after, " n " before"; bad = 1 } exit bad }' \
    <(printf '%s\n' "$da") <(printf '%s\n' "$db") >"$root/same_places.txt" ||
    fail "$(basename "$b") against $(basename "$a"): $(cat "$root/same_places.txt")"
}

# capsule_registries: from the main window $main, the registries of the
# capsules roads: the doctor Paolo Marchetti made default; MARIA ROSSI and
# LUIGI ROSSI; two substances (FM2, Bedrocan) and an excipient (Olio di oliva).
capsule_registries() {
  shot "$main" finestra_principale
  road_medici "Paolo|Marchetti|Corso Esempio 3|Bologna|BO|40100|051 0000002|00000002|p.marchetti@esempio.it|Centro di cure palliative|AUSL di Bologna|Neurologia"
  road_predefinito 1
  road_pazienti "Maria Rossi|Via Roma 10|Catania|CT|95100|095 0000004|RSSMRA70B41C351Y|55|F|ASP Catania" \
    "Luigi Rossi|Via Etnea 20|Messina|ME|98100|090 0000005|RSSLGU65C12F158Z|60|M|ASP Messina"
  road_sostanze "0|Cannabis FM2 (THC 6% - CBD 8%)" "0|Cannabis Bedrocan (THC 22%)" "1|Olio di oliva"
}

# The prescription window $pr: its toolbar at the foot of the page
# "Prescrizione" (Uscita, Reload, Cancella, Salva, Stampa SSN, Stampa P.T.,
# Stampa Prescr, Stampa non SSN).
B_USCITA=320 B_SALVA=558 B_SSN=637 B_PT=716 B_PRESCR=795 B_NONSSN=873
pr_button() { click "$pr" "$1" -40; }
# pr_row NAME QUANTITY: the first raw material found for NAME, with its
# quantity (the focus goes from the search to the quantity and back).
pr_row() {
  click "$pr" 140 90
  keys ctrl+a
  type_text "$1"
  keys Return
  settle 0.2  # the focus moved on to the quantity
  type_text "$2"
  keys Return
  settle 0.3  # the row added, the focus back on the search
}
# pr_patient QUERY: the first patient found for QUERY on the first page.
pr_patient() {
  focus "$pr"
  click "$pr" 885 285  # "Ricerca"
  type_text "$1"
  keys Return
}
# pr_capsules SUBSTANCE GRAMS NUMBER POSOLOGY FREQUENCY: on the page
# "Prescrizione", openable capsules of the first raw material found for
# SUBSTANCE, GRAMS in each, NUMBER of them, POSOLOGY capsules FREQUENCY times
# a day.
pr_capsules() {
  click "$pr" 675 345  # "Capsule apribili"
  click "$pr" 140 90
  type_text "$1"
  keys Return
  settle 0.2  # the focus moved on to the quantity
  type_text "$2"  # grams in each capsule
  keys Return
  settle 0.3  # the row added, the focus on the number of capsules
  type_text "$3"  # capsules
  keys Return
  settle 0.3  # the totals worked out
  click "$pr" 370 453  # posology
  keys ctrl+a
  type_text "$4"
  click "$pr" 620 453  # frequency
  keys ctrl+a
  type_text "$5"
  settle 0.3  # the doses worked out
}
