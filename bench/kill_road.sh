#!/bin/bash
# The long form of the kill road (tests/e2e/kill_road_test.sh): 10 000
# patients and 50 000 register entries, 100 kills on a healthy disk and 50 on
# a full one.
#   bench/kill_road.sh BUILD [SEED]
set -eu
build=${1:-build}
[ -n "${2:-}" ] && export VERDALIS_KILL_SEED=$2
here=$(cd "$(dirname "$0")" && pwd)
VERDALIS_KILLS=${VERDALIS_KILLS:-100} VERDALIS_KILL_PATIENTS=10000 VERDALIS_KILL_ENTRIES=50000 \
  exec bash "$here/../tests/e2e/kill_road_test.sh" - - - "$build"
