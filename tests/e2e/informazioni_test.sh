#!/usr/bin/env bash
# The real program under the display: icon "About" opens the information
# window, its "Manuale utente" hands the manual to the document opener (a
# fake first on PATH), which finds an existing PDF at the path it gets; the
# opener's child is reaped, and closing the main window still ends with 1.
set -u
bin=$1 img=$2 wm_delete=$3 bindir=$4
. "$(dirname "$0")/lib.sh"
new_data_folder
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$VERDALIS_DATA_HOME"' EXIT
fail() { echo "FAIL: $*"; [ -f "$root/out.txt" ] && cat "$root/out.txt"; exit 1; }

mkdir -p "$root/dati" "$root/png/pdf" "$root/bin"
ln -s "$img" "$root/img"
if [ -f "$bindir/png/pdf/Manuale_Verdalis.pdf" ]; then
  cp "$bindir/png/pdf/Manuale_Verdalis.pdf" "$root/png/pdf/"
else
  printf '%%PDF-1.4\n%%%%EOF\n' >"$root/png/pdf/Manuale_Verdalis.pdf"  # builds without the manual
fi
cat >"$root/bin/xdg-open" <<EOS
#!/bin/sh
if [ -f "\$1" ]; then state=file; else state=missing; fi
printf '%s|%s|%s\n' "\$#" "\$1" "\$state" >>"$root/opened.txt"
EOS
chmod +x "$root/bin/xdg-open"

cd "$root/dati"
PATH="$root/bin:$PATH" "$bin" >"$root/out.txt" 2>&1 &
pid=$!
win=$(wait_for_main_window "$pid")
[ -n "$win" ] || fail "no window titled Verdalis"

# "About" is the last icon: scroll the icon view down, then double-click it.
xdotool mousemove --window "$win" 180 100 click 1
xdotool click --repeat 12 --delay 30 5
sleep 0.3  # the icon view scrolled: not seen from outside the program
xdotool mousemove --window "$win" 180 270 click --repeat 2 --delay 80 1
info=""
for _ in $(seq 1 50); do
  info=$(xdotool search --all --pid "$pid" --onlyvisible --name '^window1$' 2>/dev/null)
  [ -n "$info" ] && break
  sleep 0.1
done
[ -n "$info" ] || fail "About did not open the information window"

# "Manuale utente" is the left one of the two buttons at the foot of the window.
eval "$(xdotool getwindowgeometry --shell "$info")"
xdotool mousemove --window "$info" $((WIDTH / 2 - 60)) $((HEIGHT - 32)) click 1
for _ in $(seq 1 50); do
  [ -s "$root/opened.txt" ] && break
  sleep 0.1
done
[ -s "$root/opened.txt" ] || fail "the opener was not started"
[ "$(cat "$root/opened.txt")" = "1|$root/png/pdf/Manuale_Verdalis.pdf|file" ] ||
  fail "the opener got: $(cat "$root/opened.txt")"

# The opener's child has ended: it must not linger as a zombie. (Its
# reaping is the check: the time it takes is given, nothing to await.)
sleep 0.5
zombies=$(ps --ppid "$pid" -o stat= | grep -c '^Z' || true)
[ "$zombies" = 0 ] || fail "$zombies zombie children"

# shellcheck disable=SC2086
close_windows "$pid" "$wm_delete" $win || fail "still running after close"
wait "$pid"
status=$?
pid=""
[ "$status" = 1 ] || fail "exit status $status, expected 1"
echo ok
