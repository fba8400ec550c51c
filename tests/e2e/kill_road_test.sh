#!/bin/bash
# The kill road: the program's file operations (patient insert and delete,
# register save and delete, register upgrade, protection on and off), each in
# a process of its own on large files, killed with SIGKILL at a moment drawn
# from a printed seed; after every kill the next start reads every file in
# full, with the record counts of before or after the operation. Then the
# same on a small tmpfs (full disk), where the runner is root. Also: a second
# start on a data folder in use refuses and changes nothing.
#
#   kill_road_test.sh VERDALIS IMG WM_DELETE BUILD
# Settings: VERDALIS_KILL_SEED (replays a run), VERDALIS_KILLS (70),
# VERDALIS_KILL_PATIENTS (2000), VERDALIS_KILL_ENTRIES (5000); the long form
# is bench/kill_road.sh (10 000 patients, 50 000 entries).
set -u
build=$4
driver=$(cd "$build" && pwd)/tests/verdalis_fault_driver
[ -x "$driver" ] || { echo "no $driver"; exit 1; }
kills=${VERDALIS_KILLS:-70}
patients=${VERDALIS_KILL_PATIENTS:-2000}
entries=${VERDALIS_KILL_ENTRIES:-5000}
seed=${VERDALIS_KILL_SEED:-$(($(date +%s%N) / 1000 % 32768))}
echo "kill road: seed $seed (VERDALIS_KILL_SEED=$seed replays it), $kills kills, $patients patients, $entries register entries"
RANDOM=$seed

work=$(mktemp -d)
mounted=""
cleanup() {
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

now_us() { echo $(($(date +%s%N) / 1000)); }
random_us() {  # random_us MAX: 0..MAX-1 microseconds
  local r=$(((RANDOM << 15) | RANDOM))
  echo $((r % ($1 > 0 ? $1 : 1)))
}

# counts DIR: "P E SETTING" after a start in DIR; false when a file does not
# read in full.
counts() {
  local out rc
  out=$(cd "$1" && "$driver" check)
  rc=$?
  set -- $out
  echo "$2 $4 $6"
  return $rc
}

declare -A duration
# timed_op DIR OP: runs OP to its end, keeps its duration; its exit status.
timed_op() {
  local t0 rc
  t0=$(now_us)
  (cd "$1" && "$driver" op "$2" >/dev/null 2>&1)
  rc=$?
  duration[$2]=$(($(now_us) - t0))
  return $rc
}

# The counts an operation may leave: "Pmin Pmax Emin Emax".
allowed() {  # allowed OP P E
  local p=$2 e=$3
  case $1 in
    insert) echo "$p $((p + 1)) $e $e" ;;
    delete) echo "$((p > 0 ? p - 1 : 0)) $p $e $e" ;;
    save) echo "$p $p $e $((e + 1))" ;;
    unsave) echo "$p $p $((e > 0 ? e - 1 : 0)) $e" ;;
    *) echo "$p $p $e $e" ;;
  esac
}

killed=0
interrupted=0
survived=0
lost=0
ops=(insert save delete unsave upgrade on insert save delete unsave upgrade off)

# road DIR KILLS: KILLS kills in DIR, cycling through the operations.
road() {
  local dir=$1 n=$2 i op before after rc pid delay range
  local -a b a lim
  for op in "${ops[@]}"; do
    [ "$op" = upgrade ] && (cd "$dir" && "$driver" op oldform >/dev/null 2>&1)
    [ -n "${duration[$op]:-}" ] || timed_op "$dir" "$op" || true
    [ "$op" = upgrade ] && (cd "$dir" && "$driver" op oldform >/dev/null 2>&1)
    # The quicker of two runs: the first one may find a cold cache.
    local first=${duration[$op]}
    timed_op "$dir" "$op" || true
    [ "${duration[$op]}" -le "$first" ] || duration[$op]=$first
  done
  for ((i = 0; i < n; i++)); do
    op=${ops[i % ${#ops[@]}]}
    if [ "$op" = upgrade ]; then
      (cd "$dir" && "$driver" op oldform >/dev/null 2>&1)
    fi
    before=$(counts "$dir") || { fail "files unreadable before kill $i ($op)"; return; }
    read -ra b <<<"$before"
    # Over the operation's measured run (the last tenth may end sooner).
    range=$((duration[$op] * 9 / 10))
    delay=$(random_us "$range")
    (cd "$dir" && exec "$driver" op "$op" >/dev/null 2>&1) &
    pid=$!
    sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    # 137: the kill came while the operation ran (not after it ended); when
    # it came after, the operation is quicker than measured.
    if [ $? -eq 137 ]; then
      interrupted=$((interrupted + 1))
    else
      duration[$op]=$((duration[$op] * 3 / 4))
    fi
    killed=$((killed + 1))
    after=$(counts "$dir")
    rc=$?
    read -ra a <<<"$after"
    read -ra lim <<<"$(allowed "$op" "${b[0]}" "${b[1]}")"
    local ok=1
    [ $rc -eq 0 ] || { fail "kill $i: $op at ${delay} us: a file does not read in full after the restart"; ok=0; }
    if [ "${a[0]:-0}" -lt "${lim[0]}" ]; then lost=$((lost + lim[0] - a[0])); fi
    if [ "${a[1]:-0}" -lt "${lim[2]}" ]; then lost=$((lost + lim[2] - a[1])); fi
    if [ "${a[0]:-0}" -lt "${lim[0]}" ] || [ "${a[0]:-0}" -gt "${lim[1]}" ] ||
      [ "${a[1]:-0}" -lt "${lim[2]}" ] || [ "${a[1]:-0}" -gt "${lim[3]}" ]; then
      fail "kill $i: $op at ${delay} us: counts '$before' became '$after'"
      ok=0
    fi
    if ls "$dir" | grep -q '\.tmp-'; then
      fail "kill $i: a temporary file is left after the restart"
      ok=0
    fi
    survived=$((survived + ok))
  done
}

# --- The data folder in use ------------------------------------------------
dir=$work/verdalis/dati
mkdir -p "$dir"
(cd "$dir" && "$driver" fill "$patients" "$entries") || { echo "cannot fill $dir"; exit 1; }
(cd "$dir" && exec "$driver" op hold) >"$work/hold.out" &
holder=$!
for _ in $(seq 1 100); do grep -q holding "$work/hold.out" 2>/dev/null && break; sleep 0.05; done
cp "$dir/pazienti.bin" "$work/pazienti.before"
(cd "$dir" && "$driver" op insert >/dev/null 2>&1)
rc=$?
[ $rc -eq 3 ] || fail "a second start on a folder in use ended with $rc, not 3 (in use)"
cmp -s "$dir/pazienti.bin" "$work/pazienti.before" || fail "a second start on a folder in use changed pazienti.bin"
kill "$holder"
wait "$holder" 2>/dev/null

# --- Kills on a healthy disk -----------------------------------------------
road "$dir" "$kills"
echo "healthy disk: $killed kills ($interrupted during the operation), $survived survived, $lost records lost"
healthy_interrupted=$interrupted

# --- Kills and failures on a full disk -------------------------------------
if [ "$(id -u)" != 0 ]; then
  echo "full disk (tmpfs): skipped, the runner is not root and cannot mount a small tmpfs"
else
  small=$work/small
  mkdir -p "$small"
  # Room for the files and a new patients file, not for a new register.
  size_kb=$(($(du -sk "$dir" | cut -f1) + $(du -k "$dir/pazienti.bin" | cut -f1) + 512))
  if mount -t tmpfs -o "size=${size_kb}k" tmpfs "$small" 2>/dev/null; then
    mounted=$small
    mkdir -p "$small/verdalis/dati"
    cp -a "$dir/." "$small/verdalis/dati/"
    fdir=$small/verdalis/dati
    refused=0
    for op in save unsave upgrade on; do
      [ "$op" = upgrade ] && (cd "$fdir" && "$driver" op oldform >/dev/null 2>&1)
      before=$(counts "$fdir")
      (cd "$fdir" && "$driver" op "$op" >/dev/null 2>&1)
      rc=$?
      after=$(counts "$fdir") || fail "full disk: $op left a file that does not read in full"
      if [ $rc -eq 2 ]; then
        refused=$((refused + 1))
        [ "$after" = "$before" ] || fail "full disk: $op failed but counts '$before' became '$after'"
      fi
      ls "$fdir" | grep -q '\.tmp-' && fail "full disk: $op left a temporary file"
    done
    echo "full disk: $refused of 4 operations refused for lack of room, nothing changed"
    [ $refused -ge 1 ] || fail "full disk: no operation ran out of room (tmpfs ${size_kb}k)"
    k0=$killed i0=$interrupted s0=$survived l0=$lost
    road "$fdir" $((kills / 2))
    echo "full disk: $((killed - k0)) kills ($((interrupted - i0)) during the operation), $((survived - s0)) survived," \
      "$((lost - l0)) records lost"
  else
    echo "full disk (tmpfs): skipped, mounting a tmpfs failed"
  fi
fi

echo "kill road: $killed kills ($interrupted during the operation), $survived survived, $lost records lost (seed $seed)"
[ "$healthy_interrupted" -ge 50 ] || fail "only $healthy_interrupted kills on the healthy disk came while the operation ran"
[ $lost -eq 0 ] || fail "$lost records lost"
[ $failures -eq 0 ] || { echo "kill road: $failures failures (seed $seed)"; exit 1; }
exit 0
