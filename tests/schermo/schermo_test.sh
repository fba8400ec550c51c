#!/usr/bin/env bash
# Every window of the manual on a laptop's screen, under a window manager
# (openbox): 1366 x 768 with a 32-pixel panel across the top, 1280 x 720, and
# 1366 x 768 with the panel under the dark theme. On each, every button of
# every page of every window must lie inside the work area, and so must the
# window's frame (cattura_finestre --schermo checks it and saves the whole
# screen). The screenshots stay in ARTIFACTS/schermo-<case>/.
#
#   schermo_test.sh CATTURA_FINESTRE PANNELLO IMGDIR LICENZA FONTS_CONF ARTIFACTS
set -u
cattura=$1 pannello=$2 img=$3 licenza=$4 fonts=$5 artifacts=$6
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

tmp=$(mktemp -d)
pids=()
stop_all() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  pids=()
}
trap 'stop_all; rm -rf "$tmp"' EXIT

# wait_for SECONDS COMMAND...: true once the command succeeds.
wait_for() {
  local limit=$(($(date +%s) + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$(date +%s)" -lt "$limit" ] || return 1
    sleep 0.1
  done
}

# work_area_is EXPECTED: the window manager publishes that work area.
work_area_is() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q "= $1"; }

failed=0
# one_case NAME SIZE PANEL THEME
one_case() {
  local name=$1 size=$2 panel=$3 theme=$4
  local out="$artifacts/schermo-$name"
  rm -rf "$out"
  mkdir -p "$out" "$tmp/$name/config"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$tmp/$name/display" 2>/dev/null &
  pids+=($!)
  wait_for 10 test -s "$tmp/$name/display" || { echo "$name: no X server" >&2; failed=1; stop_all; return; }
  export DISPLAY=":$(cat "$tmp/$name/display")"
  HOME="$tmp/$name" XDG_CONFIG_HOME="$tmp/$name/config" openbox >/dev/null 2>&1 &
  pids+=($!)
  wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    { echo "$name: no window manager" >&2; failed=1; stop_all; return; }
  local w=${size%x*} h=${size#*x}
  local expected="0, 0, $w, $h"
  if [ "$panel" -gt 0 ]; then
    "$pannello" "$panel" >/dev/null &
    pids+=($!)
    expected="0, $panel, $w, $((h - panel))"
  fi
  wait_for 10 work_area_is "$expected" ||
    { echo "$name: work area is not $expected: $(xprop -root _NET_WORKAREA)" >&2; failed=1; stop_all; return; }
  if ! env FONTCONFIG_FILE="$fonts" GTK_THEME="$theme" GDK_SCALE=1 GDK_DPI_SCALE=1 NO_AT_BRIDGE=1 GTK_A11Y=none \
    XDG_CONFIG_HOME="$tmp/$name/config" GSETTINGS_BACKEND=memory LC_ALL=it_IT.UTF-8 \
    "$cattura" --schermo "$out" "$img" "$licenza" >"$out/log.txt" 2>&1; then
    echo "== $name ($size, panel $panel, $theme): windows that do not fit" >&2
    grep 'cattura_finestre:.*fuori\|cattura_finestre: [^:]*$' "$out/log.txt" | grep -v '\.png$' >&2
    tail -5 "$out/log.txt" >&2
    failed=1
  fi
  stop_all
}

one_case 1366x768-pannello 1366x768 32 Adwaita
one_case 1280x720 1280x720 0 Adwaita
one_case 1366x768-pannello-scuro 1366x768 32 Adwaita:dark
[ "$failed" -eq 0 ] && echo "every window fits"
exit "$failed"
