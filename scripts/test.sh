#!/usr/bin/env bash
# Set-up, then every test. Exits non-zero on the first failing stage.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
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
# No test uses the display of the session that runs the suite.
unset DISPLAY

stage "formatting"
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c' 2>/dev/null || find src tests bench fuzz -name '*.cpp' -o -name '*.h' -o -name '*.c')
clang-format --dry-run --Werror "${sources[@]}"

stage "build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERDALIS_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
stage "install check"
app_id=it.verdalis.Verdalis
version=$(sed -n 's/^project(verdalis VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
desktop-file-validate "build/$app_id.desktop"
appstreamcli validate --no-net "build/$app_id.metainfo.xml"
# The manual page reads without a warning of the formatter.
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l build/doc/verdalis.1.gz 2>&1 >/dev/null)
[ -z "$man_warnings" ] || { echo "$man_warnings"; echo "the manual page has warnings"; exit 1; }
rm -rf build/install-check
cmake --install build --prefix "$PWD/build/install-check" >/dev/null
for f in bin/verdalis "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
         "share/icons/hicolor/48x48/apps/$app_id.png" "share/icons/hicolor/64x64/apps/$app_id.png" \
         "share/icons/hicolor/128x128/apps/$app_id.png" "share/icons/hicolor/256x256/apps/$app_id.png" \
         "share/icons/hicolor/scalable/apps/$app_id.svg" share/man/man1/verdalis.1.gz \
         share/verdalis/img/menu/0.png share/verdalis/Licenza/LICENZA share/verdalis/png/pdf/Manuale_Verdalis.pdf; do
  [ -e "build/install-check/$f" ] || { echo "not installed: $f"; exit 1; }
done
# The installed program is hardened: position-independent, full RELRO (the
# relocations read-only from the start), a stack that is not executable, the
# stack protector and the checked buffer functions of _FORTIFY_SOURCE.
hardened() {  # hardened BINARY
  local elf=$1 header segments dynamic symbols
  # (Read whole first: under pipefail, grep -q ending early would fail readelf.)
  header=$(readelf -hW "$elf") segments=$(readelf -lW "$elf") dynamic=$(readelf -dW "$elf")
  symbols=$(readelf --dyn-syms -W "$elf")
  grep -q 'Type: *DYN' <<<"$header" || { echo "$elf: not position-independent"; return 1; }
  grep -q 'GNU_RELRO' <<<"$segments" || { echo "$elf: no RELRO"; return 1; }
  grep -qE 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || { echo "$elf: RELRO is partial (no BIND_NOW)"; return 1; }
  grep 'GNU_STACK' <<<"$segments" | grep -q 'RWE' && { echo "$elf: executable stack"; return 1; }
  grep -q '__stack_chk_fail' <<<"$symbols" || { echo "$elf: no stack protector"; return 1; }
  # (No pipe into grep -q: under pipefail its early end would fail the first grep.)
  grep -qE '__[a-z0-9]+_chk(@| |$)' <<<"$(grep -v '__stack_chk' <<<"$symbols")" ||
    { echo "$elf: not built with _FORTIFY_SOURCE"; return 1; }
  return 0
}
hardened build/install-check/bin/verdalis
[ ! -e build/install-check/bin/verdalis-launch ] || { echo "the old launcher is installed"; exit 1; }
# The uninstall target takes away everything, folders included (the prefix
# did not exist before).
cmake --build build --target uninstall >/dev/null
[ ! -e build/install-check ] || { find build/install-check; echo "left after uninstall"; exit 1; }

stage "package"
cmake --build build --target deb
deb="build/verdalis_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no $deb"; exit 1; }
lintian --fail-on error "$deb"
for dep in fonts-liberation2 fonts-dejavu-core librsvg2-common adwaita-icon-theme hicolor-icon-theme \
           shared-mime-info xdg-utils libgtk-3-0; do
  dpkg-deb -f "$deb" Depends | grep -q "\b$dep\b" || { echo "Depends lacks $dep"; exit 1; }
done
dpkg-deb -f "$deb" Recommends | grep -q pdf-viewer || { echo "no pdf-viewer in Recommends"; exit 1; }
rm -rf build/deb-root
dpkg -x "$deb" build/deb-root
file build/deb-root/usr/bin/verdalis | grep -q ', stripped' || { echo "the packaged binary is not stripped"; exit 1; }
hardened build/deb-root/usr/bin/verdalis
# The packaged program runs from where it was unpacked, without a display.
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY build/deb-root/usr/bin/verdalis --version)" = "Verdalis $version" ] ||
  { echo "the packaged verdalis --version failed"; exit 1; }
env -u DISPLAY build/deb-root/usr/bin/verdalis --help | grep -q -- --version || { echo "no --help"; exit 1; }
set +e
env -u DISPLAY build/deb-root/usr/bin/verdalis --no-such-option 2>/dev/null
status=$?
set -e
[ "$status" = 2 ] || { echo "an unknown option ended with status $status, expected 2"; exit 1; }
# A data folder that cannot be made (a file in its place) is said, and the
# program ends with status 3, the file untouched.
rm -rf build/deb-data && mkdir -p build/deb-data && printf 'mio' >build/deb-data/verdalis
set +e
refused=$(env -u DISPLAY -u WAYLAND_DISPLAY VERDALIS_DATA_HOME="$PWD/build/deb-data" build/deb-root/usr/bin/verdalis 2>&1)
status=$?
set -e
[ "$status" = 3 ] && [ "$(cat build/deb-data/verdalis)" = mio ] && [[ "$refused" == *"non è una cartella"* ]] ||
  { echo "an unusable data folder: status $status, said: $refused"; exit 1; }

# Every test that needs a display starts it itself (tests/support/own-display.sh
# is the tests' command): no stage runs under a display of its own.
#
# kept_displays COMMAND...: the window tests of COMMAND each still get an X
# server of their own, but take it from a few servers kept for the run
# instead of starting one each (a window pass took 34 s instead of 52 s on
# two cores, 7-9 s instead of 9-12 s on fifteen). Run it in a subshell: the
# servers end with it, also when the run is interrupted.
kept_displays() {
  local pool
  pool=$(mktemp -d)
  trap 'bash "$top/tests/support/own-display.sh" --stop "'"$pool"'"; rm -rf "'"$pool"'"' EXIT
  VERDALIS_TEST_DISPLAYS=$pool "$@"
}

# sanitized COMMAND...: COMMAND with the sanitizers' options of the tests.
# The toolkit keeps caches for the life of the process: leak reports there
# are not the program's.
sanitized() {
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "$@"
}

stage "window tests, C.UTF-8"
(cd build && LC_ALL=C.UTF-8 kept_displays ctest -j"$jobs" --output-on-failure -L ui)

# While the whole-program tests run (they mostly wait for the program's
# windows), the sanitizer and fuzzer builds compile and the logic tests run
# under both locales and under the sanitizers, at the lowest priority: they
# take only the processor time the whole-program tests leave. The logic tests
# run from build*/tests, whose CTest files are those of the whole tree, so
# that two CTest runs never write the same log.
asan_configure() {
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVERDALIS_SANITIZE=ON >/dev/null
}
fuzz_configure() {
  cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
        -DVERDALIS_TESTS=OFF -DVERDALIS_MANUAL=OFF -DVERDALIS_FUZZ=ON >/dev/null
}
logic_tests() {  # BUILD_DIR LOCALE
  echo "== logic tests in $1, $2 (at $((SECONDS - beside_start))s)"
  (cd "$1/tests" && LC_ALL=$2 sanitized nice -n 19 ctest -j"$jobs" --output-on-failure -L core)
}
beside_the_roads() {
  beside_start=$SECONDS
  asan_configure && nice -n 19 cmake --build build-asan -j"$jobs" || return 1
  if [ -f fuzz/CMakeLists.txt ]; then
    # Only the fuzzers and the core they link: the windows, pictures and the
    # manual are built and tested above.
    fuzz_configure && nice -n 19 cmake --build build-fuzz -j"$jobs" --target fuzzers || return 1
  fi
  logic_tests build C.UTF-8 && logic_tests build it_IT.UTF-8 && logic_tests build-asan C.UTF-8 || return 1
  echo "== builds and logic tests done in $((SECONDS - beside_start))s"
}
# (A process group of their own: a failing stage stops them all.)
set -m
beside_the_roads >build/beside-the-roads.log 2>&1 &
background_pid=$!
set +m
trap 'kill -- "-$background_pid" 2>/dev/null || true' EXIT

# The whole-program tests drive the real program with the pointer, each on an
# X server of its own, so no other test's window comes between the pointer and
# theirs; they mostly wait for the program, so three run side by side (the
# long roads first) even on two cores. They start at once, beside the work
# above: they wait for what they need (a window, a file) rather than for a
# fixed time, so that work slows them without failing them, and it runs at
# the lowest priority, so they never wait for it.
stage "whole-program tests, C.UTF-8"
(cd build && LC_ALL=C.UTF-8 ctest -j3 --output-on-failure -L e2e)

stage "builds and logic tests beside the whole-program tests (what they left)"
if ! wait "$background_pid"; then
  tail -n 200 build/beside-the-roads.log
  echo "a sanitizer or fuzzer build or a logic test failed (build/beside-the-roads.log)"
  exit 1
fi
trap - EXIT
grep -i -A3 'warning' build/beside-the-roads.log || true
grep -E '^== (logic tests|builds and logic)|tests passed|sec\*proc' build/beside-the-roads.log

stage "window tests, it_IT.UTF-8"
(cd build && LC_ALL=it_IT.UTF-8 kept_displays ctest -j"$jobs" --output-on-failure -L ui)

stage "window tests under AddressSanitizer and UndefinedBehaviorSanitizer"
(cd build-asan && LC_ALL=C.UTF-8 sanitized kept_displays ctest -j"$jobs" --output-on-failure -L ui)

if [ -f fuzz/CMakeLists.txt ]; then
  stage "fuzzers"
  bash fuzz/run.sh build-fuzz "${VERDALIS_FUZZ_SECONDS:-20}"
fi
stage ""
printf '%s\n' "${stage_times[@]}"
echo "-- in all: $((SECONDS - suite_start))s"
echo "== all tests passed"
