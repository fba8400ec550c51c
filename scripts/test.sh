#!/usr/bin/env bash
# Set-up, then every test. Exits non-zero on the first failing stage.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each stage's wall time, printed when it ends and once more at the end.
suite_start=$SECONDS
stage_name=
stage_start=$SECONDS
stage_times=()
stage() {
  if [ -n "$stage_name" ]; then
    stage_times+=("$(printf '%4ds  %s' $((SECONDS - stage_start)) "$stage_name")")
    echo "-- $stage_name: $((SECONDS - stage_start))s"
  fi
  stage_name=$1
  stage_start=$SECONDS
  [ -z "$stage_name" ] || echo "== $stage_name"
}

stage "set-up"
bash scripts/setup.sh
jobs=$(nproc)
export NO_AT_BRIDGE=1 GTK_A11Y=none

stage "formatting"
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c' 2>/dev/null || find src tests bench fuzz -name '*.cpp' -o -name '*.h' -o -name '*.c')
clang-format --dry-run --Werror "${sources[@]}"

stage "build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERDALIS_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
stage "install check"
desktop-file-validate build/verdalis.desktop
rm -rf build/install-check
cmake --install build --prefix "$PWD/build/install-check" >/dev/null
for f in bin/verdalis bin/verdalis-launch share/applications/verdalis.desktop \
         share/icons/hicolor/256x256/apps/verdalis.png share/verdalis/img/menu/0.png \
         share/verdalis/Licenza/LICENZA share/verdalis/png/pdf/Manuale_Verdalis.pdf; do
  [ -e "build/install-check/$f" ] || { echo "not installed: $f"; exit 1; }
done

xvfb() { xvfb-run -a -s "-screen 0 1600x1200x24" "$@"; }

stage "tests, C.UTF-8"
(cd build && LC_ALL=C.UTF-8 xvfb ctest -j"$jobs" --output-on-failure -LE e2e)
# The whole-program tests drive the real program with the pointer: alone on
# their display, no other test's window comes between the pointer and theirs.
stage "whole-program tests, C.UTF-8"
(cd build && LC_ALL=C.UTF-8 xvfb ctest --output-on-failure -L e2e)
stage "logic and window tests, it_IT.UTF-8"
(cd build && LC_ALL=it_IT.UTF-8 xvfb ctest -j"$jobs" --output-on-failure -L 'core|ui')

stage "sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVERDALIS_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
# The toolkit keeps caches for the life of the process: leak reports there
# are not the program's.
(cd build-asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   LC_ALL=C.UTF-8 xvfb ctest -j"$jobs" --output-on-failure -L 'core|ui')

if [ -f fuzz/CMakeLists.txt ]; then
  stage "fuzzers"
  cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
        -DVERDALIS_TESTS=OFF -DVERDALIS_MANUAL=OFF -DVERDALIS_FUZZ=ON >/dev/null
  # Only the fuzzers and the core they link: the windows, pictures and the
  # manual are built and tested above.
  cmake --build build-fuzz -j"$jobs" --target fuzzers
  bash fuzz/run.sh build-fuzz "${VERDALIS_FUZZ_SECONDS:-20}"
fi
stage ""
printf '%s\n' "${stage_times[@]}"
echo "-- in all: $((SECONDS - suite_start))s"
echo "== all tests passed"
