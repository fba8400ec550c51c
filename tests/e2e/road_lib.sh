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

road_setup() {
  root=$(mktemp -d)
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$root"' EXIT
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
printf '%s\n' "\$1" >>"$root/opened.txt"
[ -f "\$1" ] && cp "\$1" "$root/documenti/\$n-\$(basename "\$1")"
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

# road_quit: "_Quit" of the main window's menu, through its mnemonics; the
# program ends with status 1.
road_quit() {
  local main
  main=$(window Verdalis) || fail "no main window to quit from"
  focus "$main"
  xdotool key alt+m
  sleep 0.4
  xdotool key q
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "still running after Quit"
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" = 1 ] || fail "Quit ended with status $status, expected 1"
}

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
  for _ in $(seq 1 "${2:-100}"); do
    w=$(windows "$1" | tail -n 1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] && printf '%s' "$w"
}

# gone TITLE [TENTHS]: waits until no window has that title.
gone() {
  for _ in $(seq 1 "${2:-50}"); do
    [ -z "$(windows "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}

# focus W: gives W the keyboard (there is no window manager to do it).
focus() {
  xdotool windowraise "$1" windowfocus --sync "$1" 2>/dev/null
  sleep 0.2
}

# keys KEY...: key presses to the focused window, a little apart.
keys() {
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.08
  done
}

# type TEXT: typed as on the keyboard.
type_text() {
  xdotool type --delay 25 "$1"
  sleep 0.1
}

# click W X Y: a click at X,Y inside W; negative X or Y count from the right
# or bottom edge (for widgets that keep their distance from that edge).
click() {
  local w=$1 x=$2 y=$3 WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$w" | grep -E '^(WIDTH|HEIGHT)=')"
  [ "$x" -lt 0 ] && x=$((WIDTH + x))
  [ "$y" -lt 0 ] && y=$((HEIGHT + y))
  xdotool mousemove --window "$w" "$x" "$y" click 1
  sleep 0.3
}

# shot W NAME: the window's picture, numbered in the order of the run.
shot() {
  shot_n=$((shot_n + 1))
  sleep 0.2
  import -window "$1" "$shots/$(printf '%02d' "$shot_n")_$2.png" 2>/dev/null || fail "screenshot $2"
}
