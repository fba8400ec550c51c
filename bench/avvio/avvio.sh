#!/bin/bash
# Start-up as a desktop starts the installed program: the binary `verdalis`
# with no argument (as the .desktop file's Exec= line), its own data folder
# through VERDALIS_DATA_HOME, timed from exec to the first MapNotify of the
# window "Verdalis", against the bare GTK window (finestra_nuda) timed the
# same way, in interleaved pairs, on one Xvfb kept alive by an idle client.
# Two cases: an empty data folder (a fresh one each start: the first start)
# and a full one (prepared by an earlier start, used again each time).
#
#   bench/avvio/avvio.sh BUILD_DIR PREFIX [PAIRS]
# BUILD_DIR holds tempo_mappa and finestra_nuda (VERDALIS_BENCH=ON); PREFIX
# is where `cmake --install` put the program. Prints medians and minimums
# of both and their ratios, and the peak RSS.
set -euo pipefail
build=$(realpath "$1")
prefix=$(realpath "$2")
coppie=${3:-20}
misura="$build/bench/tempo_mappa"
nuda="$build/bench/finestra_nuda"
programma="$prefix/bin/verdalis"
lavoro=$(mktemp -d)
trap 'kill $idle $xvfb 2>/dev/null; rm -rf "$lavoro"' EXIT

schermo=$((200 + RANDOM % 500))
Xvfb :$schermo -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:$schermo
for _ in $(seq 50); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
xprop -root -spy >/dev/null 2>&1 &   # the idle client: the server never resets
idle=$!
export NO_AT_BRIDGE=1 GTK_A11Y=none GSETTINGS_BACKEND=memory XDG_CONFIG_HOME="$lavoro/config"

# The full folder: prepared once by a start of the program itself.
VERDALIS_DATA_HOME="$lavoro/pieno" "$misura" Verdalis "$programma" >/dev/null
# One warm-up of each, unmeasured.
VERDALIS_DATA_HOME="$lavoro/caldo" "$misura" Verdalis "$programma" >/dev/null
"$misura" "Finestra nuda" "$nuda" >/dev/null

echo "carico prima: $(cut -d' ' -f1-3 /proc/loadavg)"
for caso in vuota piena; do
  : >"$lavoro/$caso.tsv"
  for i in $(seq "$coppie"); do
    if [ "$caso" = vuota ]; then cartella="$lavoro/vuota$i"; else cartella="$lavoro/pieno"; fi
    # The order inside a pair alternates.
    if ((i % 2)); then
      p=$(VERDALIS_DATA_HOME="$cartella" "$misura" Verdalis "$programma")
      n=$("$misura" "Finestra nuda" "$nuda")
    else
      n=$("$misura" "Finestra nuda" "$nuda")
      p=$(VERDALIS_DATA_HOME="$cartella" "$misura" Verdalis "$programma")
    fi
    echo "$p $n" >>"$lavoro/$caso.tsv"
    [ "$caso" = vuota ] && rm -rf "$cartella"
  done
  python3 - "$caso" "$lavoro/$caso.tsv" <<'PY'
import statistics, sys
caso, f = sys.argv[1], sys.argv[2]
r = [list(map(int, l.split())) for l in open(f) if l.strip()]
p = [x[0] / 1000 for x in r]; n = [x[2] / 1000 for x in r]
ratio = [a / b for a, b in zip(p, n)]
rp = statistics.median(x[1] for x in r); rn = statistics.median(x[3] for x in r)
print(f"cartella {caso}: {len(r)} coppie")
print(f"  verdalis      mediana {statistics.median(p):7.1f} ms  minimo {min(p):7.1f} ms  RSS di picco {rp/1024:.1f} MB")
print(f"  finestra nuda mediana {statistics.median(n):7.1f} ms  minimo {min(n):7.1f} ms  RSS di picco {rn/1024:.1f} MB")
print(f"  rapporto      mediana {statistics.median(ratio):.2f}x  delle mediane {statistics.median(p)/statistics.median(n):.2f}x  dei minimi {min(p)/min(n):.2f}x")
PY
done
echo "carico dopo: $(cut -d' ' -f1-3 /proc/loadavg)"
