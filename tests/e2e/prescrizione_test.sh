#!/usr/bin/env bash
# The real program under the display: icon 0 ("Nova prescrizione") opened
# twice gives one "Prescrizione" window and one "Messaggio" box.
set -u
bin=$1 img=$2 wm_delete=$3
. "$(dirname "$0")/lib.sh"
new_data_folder
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$VERDALIS_DATA_HOME"' EXIT
mkdir -p "$root/dati" "$root/png/pdf"
ln -s "$img" "$root/img"
cd "$root/dati"
"$bin" >"$root/out.txt" 2>&1 &
pid=$!
win=$(wait_for_main_window "$pid")
if [ -z "$win" ]; then echo "no window titled Verdalis"; cat "$root/out.txt"; exit 1; fi
main=$(printf '%s\n' $win | head -n 1)

# count TITLE: visible windows of the program with that title.
count() { xdotool search --all --pid "$pid" --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
# wait_count TITLE N [TENTHS]: up to TENTHS/10 s (default 10 s) for N such windows.
wait_count() {
  for _ in $(seq 1 "${3:-100}"); do
    [ "$(count "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# Icon 0 is the first icon of the icon view, near the window's top left.
open_icon0() {
  xdotool mousemove --window "$main" 180 99 click --repeat 2 --delay 80 1
}
# A busy machine may take a double click as two single ones: try again until
# the window is there.
for _ in 1 2 3; do
  open_icon0
  wait_count Prescrizione 1 50 && break
done
[ "$(count Prescrizione)" -ge 1 ] || { echo "no Prescrizione window"; cat "$root/out.txt"; exit 1; }
# Without a window manager the new window covers the icons: raise the main
# window again before the second request.
xdotool windowraise "$main"
sleep 0.3  # the pointer back over the raised window: not seen from outside
# The first click after the raise may only give the main window the pointer
# again: try the double click a few times, until the box is there.
for _ in 1 2 3; do
  open_icon0
  wait_count Messaggio 1 20 && break
done
[ "$(count Messaggio)" -ge 1 ] || { echo "no Messaggio box after the second request"; exit 1; }
# A second window or box would be the fault: its absence cannot be awaited.
sleep 0.5
n_pres=$(count Prescrizione)
n_mex=$(count Messaggio)
if [ "$n_pres" != 1 ] || [ "$n_mex" != 1 ]; then
  echo "Prescrizione: $n_pres, Messaggio: $n_mex (expected 1 and 1)"
  exit 1
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=""
echo "ok"
