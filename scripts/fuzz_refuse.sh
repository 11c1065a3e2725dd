#!/usr/bin/env bash
# Fault injection over the effects' heap scopes, whole:
#   scripts/fuzz_refuse.sh [-j JOBS] [-r RUNS] [TARGET...]
# (targets default to every effect target; JOBS, 2 by default, run at once;
# an input runs at most RUNS times, 2000 by default, 0 for one run a block:
# the trees built to fill the budget charge tens of thousands of blocks, at
# about a second a run).
# Builds fuzz_refuse in the ci preset (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every corpus input of each target,
# one process an input, refusing each block charged in its runs in turn
# (fuzz/refuse_main.cpp). An input whose run stops the process (a
# sanitizer's report, a halt, a trap) is logged with the refusal it ran.
# Logs land in build/ci/refuse/TARGET/; the last lines give each target's
# inputs, blocks charged, runs, failures and time, and the whole run's time.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/each_target.sh
jobs=2
runs=2000
while [ "${1:-}" = "-j" ] || [ "${1:-}" = "-r" ]; do
  if [ "$1" = "-j" ]; then jobs=$2; else runs=$2; fi
  shift 2
done
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(efctdata efcttypes efctmodel efctscreen efctsound particledata ribboninit thunderinit spark2init movie)

bash scripts/deps.sh >/dev/null 2>&1 || true
export CCACHE_DIR=${CCACHE_DIR:-/work/.ccache}
cmake --preset ci >/dev/null
cmake --build build/ci -j"$jobs" --target fuzz_refuse >/dev/null
bin=build/ci/fuzz/fuzz_refuse
out=build/ci/refuse

one() {
  local target=$1 dir=$out/$1 t0 inputs=0 blocks=0 refused=0 failed=0 stops=0 rc line
  t0=$(date +%s)
  rm -rf "$dir"
  mkdir -p "$dir"
  : >"$dir/log"
  for input in fuzz/corpus/"$target"/*; do
    rc=0
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1 \
      "$bin" "$target" --runs "$runs" --current "$dir/current" "$input" >"$dir/one" 2>"$dir/stderr" || rc=$?
    grep -E "^FAILED" "$dir/one" >>"$dir/log" || true
    if [ "$rc" -gt 1 ]; then
      stops=$((stops + 1))
      { echo "STOPPED (status $rc) $(cat "$dir/current" 2>/dev/null || basename "$input")"
        grep -m3 -E "ERROR|runtime error|halt|Assertion" "$dir/stderr" || true; } >>"$dir/log"
      cp "$dir/stderr" "$dir/stopped-$(basename "$input").stderr"
      continue
    fi
    line=$(grep -E "^$target: [0-9]+ inputs" "$dir/one")
    inputs=$((inputs + 1))
    blocks=$((blocks + $(sed -E 's/.* inputs, ([0-9]+) blocks.*/\1/' <<<"$line")))
    refused=$((refused + $(sed -E 's/.* charged, ([0-9]+) runs.*/\1/' <<<"$line")))
    failed=$((failed + $(sed -E 's/.* refused, ([0-9]+) failed.*/\1/' <<<"$line")))
  done
  echo "$target: $inputs inputs, $blocks blocks charged, $refused runs with one refused, $failed failed a check, $stops stopped the process, $(($(date +%s) - t0)) s" >"$dir/summary"
}

each_target "$jobs" "$out" one "${targets[@]}"
