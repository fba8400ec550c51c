#!/usr/bin/env bash
# Set-up, build, install into build/stage, and start Verdalis on a fresh data
# folder (set VERDALIS_DATA_HOME to reuse one).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
cmake --install build --prefix "$PWD/build/stage" >/dev/null
data="${VERDALIS_DATA_HOME:-$(mktemp -d "${TMPDIR:-/tmp}/verdalis-data-XXXXXX")}"
echo "Verdalis: data folder $data/verdalis"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting under Xvfb." >&2
  exec env XDG_DATA_HOME="$data" xvfb-run -a "$PWD/build/stage/bin/verdalis-launch"
fi
exec env XDG_DATA_HOME="$data" "$PWD/build/stage/bin/verdalis-launch"
