#!/usr/bin/env bash
# Runs every fuzzer built in BUILD_DIR/fuzz for SECONDS in all (split evenly),
# each over a scratch copy of its corpus fuzz/corpus/<name>/, then once over
# every input kept in fuzz/regressions/<name>/. A crashing input found while
# fuzzing is copied into fuzz/regressions/<name>/ (keep it in the
# repository) and the run fails. With VERDALIS_FUZZ_KEEP_CORPUS=1 the inputs
# that reached new code are merged back into fuzz/corpus/<name>/.
#   usage: fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS}
seconds=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS}
build=$(cd "$build" && pwd)

mapfile -t fuzzers < <(find "$build/fuzz" -maxdepth 1 -type f -name '*_fuzz' -perm -u+x | sort)
if [ "${#fuzzers[@]}" -eq 0 ]; then
  echo "no fuzzers in $build/fuzz"
  exit 1
fi
per=$(( seconds / ${#fuzzers[@]} ))
[ "$per" -ge 1 ] || per=1

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  corpus="$here/corpus/$name"
  regressions="$here/regressions/$name"
  work="$scratch/$name"
  mkdir -p "$work/corpus" "$work/artifacts" "$regressions"
  if [ -d "$corpus" ]; then cp -R "$corpus/." "$work/corpus/"; fi
  echo "== $name: ${per}s"
  if ! (cd "$work" && "$fuzzer" -max_total_time="$per" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
          -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1); then
    tail -n 40 "$work/log"
    status=1
  else
    grep -E '^(stat::number_of_executed_units|Done)' "$work/log" || true
  fi
  if [ "${VERDALIS_FUZZ_KEEP_CORPUS:-0}" = 1 ]; then
    mkdir -p "$corpus"
    (cd "$work" && "$fuzzer" -merge=1 "$corpus" "$work/corpus" >"$work/merge.log" 2>&1) || tail -n 20 "$work/merge.log"
  fi
  for found in "$work/artifacts"/*; do
    [ -e "$found" ] || continue
    cp "$found" "$regressions/"
    echo "$name: kept $(basename "$found") in fuzz/regressions/$name/"
    status=1
  done
  mapfile -t kept < <(find "$regressions" -type f | sort)
  if [ "${#kept[@]}" -gt 0 ]; then
    echo "== $name: ${#kept[@]} regression inputs"
    if ! (cd "$work" && "$fuzzer" -runs=1 "${kept[@]}" >"$work/regress.log" 2>&1); then
      tail -n 40 "$work/regress.log"
      status=1
    fi
  fi
done
exit "$status"
