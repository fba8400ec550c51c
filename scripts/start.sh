#!/usr/bin/env bash
# Starts an installed Verdalis (PREFIX/bin/verdalis) for `make run`:
#   scripts/start.sh PREFIX          the user's data folder, $XDG_DATA_HOME/verdalis
#                                    (~/.local/share/verdalis), as the installed
#                                    program keeps it: what is entered stays there
#   VERDALIS_DATA_HOME=DIR ...       DIR/verdalis instead
#   scripts/start.sh PREFIX --demo   a throw-away folder under /tmp, removed afterwards
# Verdalis ends with status 1 when the user quits: that is a normal end (0
# here); any other status is reported and returned.
set -uo pipefail
prefix=$1
demo=0
[ "${2:-}" = "--demo" ] && demo=1

if [ "$demo" = 1 ]; then
  data_home=$(mktemp -d "${TMPDIR:-/tmp}/verdalis-demo-XXXXXX") || exit 1
  trap 'rm -rf "$data_home"' EXIT
  echo "Verdalis: demo on a throw-away data folder, $data_home/verdalis (removed at the end)"
else
  data_home="${VERDALIS_DATA_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}}"
  echo "Verdalis: data folder $data_home/verdalis"
fi

launch=(env -u VERDALIS_DATA_HOME XDG_DATA_HOME="$data_home" "$prefix/bin/verdalis")
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting under Xvfb." >&2
  launch=(xvfb-run -a "${launch[@]}")
fi
"${launch[@]}"
status=$?
case "$status" in
  0 | 1) exit 0 ;;
  *)
    echo "Verdalis ended with status $status" >&2
    exit "$status"
    ;;
esac
