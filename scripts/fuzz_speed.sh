#!/usr/bin/env bash
# Executions per CPU second of the libFuzzer targets built by scripts/fuzz.sh:
#   scripts/fuzz_speed.sh [-n RUNS] [-b BIN_DIR] [-B OTHER_BIN_DIR] [TARGET...]
# Each target runs twice from its committed corpus with a fixed seed: once
# with -runs=0 (the corpus load alone) and once with RUNS executions (default
# 20000). The rate is (executions of the second - of the first) divided by
# (user+sys CPU seconds of the second - of the first), so the corpus load and
# the set-up do not count and a busy machine skews the figure less than wall
# time would; a run shorter than a CPU second is repeated ten times longer.
# With -B the same target of a second build directory runs right
# after each run of the first, so two builds are compared side by side.
# New inputs go to a scratch directory that is removed; the corpus is not
# changed. The targets run with the options scripts/fuzz.sh gives them, leak
# detection included (an input that ends with more allocations than frees
# costs a leak check). Targets default to every fuzz/*_fuzz.cpp; the goal is
# 5,500 a second (ten million executions in thirty minutes).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=20000
bin=build/fuzz/fuzz
other=""
while getopts "n:b:B:h" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    b) bin=$OPTARG ;;
    B) other=$OPTARG ;;
    *) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
case $runs in ''|*[!0-9]*) echo "scripts/fuzz_speed.sh: RUNS must be a whole number" >&2; exit 2;; esac
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(ls fuzz/*_fuzz.cpp | sed 's|fuzz/||; s|_fuzz.cpp||')

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Prints "EXECUTIONS CPU_SECONDS" of one run of binary $1 on target $2 with
# -runs=$3.
measure() {
  local out=$scratch/out new=$scratch/new
  rm -rf "$new"; mkdir -p "$new"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    /usr/bin/time -f "cpu %U %S" "$1/fuzz_$2" -seed=1 -runs="$3" -print_final_stats=1 -close_fd_mask=2 -artifact_prefix="$scratch/" \
    "$new" "fuzz/corpus/$2" >"$out" 2>&1 || { echo "fuzz_$2 failed, see:" >&2; tail -20 "$out" >&2; return 1; }
  awk '/^stat::number_of_executed_units:/ { n = $2 } /^cpu / { c = $2 + $3 } END { print n, c }' "$out"
}

# Executions per CPU second past the corpus load, of binary directory $1.
# The CPU times are counted in hundredths of a second, so a fast target's
# RUNS may take less than the corpus load's own jitter (a rate of 0 or a
# wild figure): the run is repeated ten times longer until it takes a CPU
# second more than the load, or a thousand times RUNS.
rate() {
  local base full n=$runs
  base=$(measure "$1" "$2" 0) || { echo "failed"; return; }
  while :; do
    full=$(measure "$1" "$2" "$n") || { echo "failed"; return; }
    echo "$base $full" | awk '{ exit !($4 - $2 < 1) }' && [ "$n" -lt $((runs * 1000)) ] || break
    n=$((n * 10))
  done
  echo "$base $full" | awk '{ d = $4 - $2; printf "%.0f", (d > 0 ? ($3 - $1) / d : 0) }'
}

if [ -n "$other" ]; then
  printf "%-12s %10s %10s\n" target "$(basename "$(dirname "$bin")")" "$(basename "$(dirname "$other")")"
else
  printf "%-12s %10s\n" target "exec/s"
fi
for t in "${targets[@]}"; do
  if [ -n "$other" ]; then
    printf "%-12s %10s %10s\n" "$t" "$(rate "$bin" "$t")" "$(rate "$other" "$t")"
  else
    printf "%-12s %10s\n" "$t" "$(rate "$bin" "$t")"
  fi
done
