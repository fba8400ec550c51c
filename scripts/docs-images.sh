#!/usr/bin/env bash
# Makes the README's pictures from the program itself:
#   docs/img/finestra_principale.png  the main window (the manual's screenshot)
#   docs/img/prescrizione.png         the prescription window with an oil extract composed
#   docs/img/documento.png            page 1 of the galenic prescription it printed
# The windows are drawn under a virtual display with the build's own theme,
# fonts and settings (as for the manual), so the pictures do not depend on
# the desktop they are made on.
#
#   scripts/docs-images.sh [BUILD_DIR]     (default: build)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" 2>/dev/null && pwd) || {
  echo "no build folder ${1:-$src/build}: configure and build first" >&2
  exit 1
}
for tool in xvfb-run pdftoppm; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

# The manual's screenshots (the main window among them), and the program
# that takes them.
cmake --build "$build" --target manuale cattura_finestre -j4 >/dev/null
man="$build/manuale"
[ -s "$man/finestra_principale.png" ] || { echo "no $man/finestra_principale.png" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
env FONTCONFIG_FILE="$man/fonts.conf" GTK_THEME=Adwaita GDK_SCALE=1 GDK_DPI_SCALE=1 NO_AT_BRIDGE=1 \
  GTK_A11Y=none XDG_CONFIG_HOME="$man/config" GSETTINGS_BACKEND=memory LC_ALL=C.UTF-8 \
  xvfb-run -a -s "-screen 0 1600x1200x24" \
  "$build/cattura_finestre" --documento "$tmp" "$build/img" "$src/assets/Licenza/LICENZA" >/dev/null

out="$src/docs/img"
mkdir -p "$out"
cp "$man/finestra_principale.png" "$out/finestra_principale.png"
cp "$tmp/prescrizione.png" "$out/prescrizione.png"
# 72 dpi: an A4 page of 595 x 842 pixels, readable beside the windows.
pdftoppm -png -r 72 -f 1 -l 1 -singlefile "$tmp/documento.pdf" "$out/documento"
echo "written: $out/finestra_principale.png $out/prescrizione.png $out/documento.png"
