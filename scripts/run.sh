#!/usr/bin/env bash
# Set-up, build, install into build/stage, and start Verdalis on the user's
# data folder ($XDG_DATA_HOME/verdalis, as the installed program does;
# VERDALIS_DATA_HOME chooses another). `scripts/run.sh --demo` (make demo)
# starts it on a throw-away folder instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
cmake --install build --prefix "$PWD/build/stage" >/dev/null
exec bash scripts/start.sh "$PWD/build/stage" "$@"
