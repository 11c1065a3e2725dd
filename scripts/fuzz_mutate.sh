#!/usr/bin/env bash
# The structured mutation of the effect targets' corpora, whole:
#   scripts/fuzz_mutate.sh [-j JOBS] [TARGET...]
# (targets default to every effect target; JOBS, 2 by default, run at once).
# Builds fuzz_mutate in the debug preset (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it over each target's corpus. A
# mutation that stops the process (a sanitizer's report, a halt, a trap, the
# time bound) is kept and the run goes on from the next one. Everything that
# failed lands in build/debug/mutate/TARGET/failed/; the last lines give the
# inputs, the failures and the time of each target and of the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/each_target.sh
jobs=2
if [ "${1:-}" = "-j" ]; then
  jobs=$2
  shift 2
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(efctdata efcttypes efctmodel efctscreen particledata ribboninit thunderinit spark2init)

bash scripts/deps.sh >/dev/null 2>&1 || true
export CCACHE_DIR=${CCACHE_DIR:-/work/.ccache}
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$jobs" --target fuzz_mutate >/dev/null
bin=build/debug/fuzz/fuzz_mutate
out=build/debug/mutate

one() {
  local target=$1 dir=$out/$1 from=0 stops=0 rc t0
  t0=$(date +%s)
  rm -rf "$dir"
  mkdir -p "$dir/failed"
  : >"$dir/log"
  while :; do
    rc=0
    rm -f "$dir/current.txt"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1 \
      "$bin" "$target" --from "$from" --current "$dir/current" --save "$dir/failed" "fuzz/corpus/$target" \
      >>"$dir/log" 2>"$dir/stderr" || rc=$?
    [ "$rc" -le 1 ] && break
    # The process stopped at the mutation it was running: keep it, its
    # description and the sanitizer's report, and go on past it.
    local k
    if [ ! -f "$dir/current.txt" ]; then
      # No mutation ran yet: a corpus input itself stopped it.
      echo "STOPPED (status $rc) before any mutation of this segment; see $dir/stderr" >>"$dir/log"
      stops=$((stops + 1))
      break
    fi
    k=$(cut -d' ' -f1 "$dir/current.txt")
    stops=$((stops + 1))
    cp "$dir/current" "$dir/failed/stopped-$k"
    { echo "STOPPED (status $rc) $(cat "$dir/current.txt")"; grep -m3 -E "ERROR|runtime error|EePtr|exhausted|time bound|Assertion" "$dir/stderr" || true; } >>"$dir/log"
    cp "$dir/stderr" "$dir/failed/stopped-$k.stderr"
    from=$((k + 1))
  done
  local total failed
  total=$(grep -E "^$target: .* corpus inputs" "$dir/log" | tail -1 | sed -E 's/.*corpus inputs, ([0-9]+) mutations.*/\1/' || true)
  failed=$(grep -c "^FAILED" "$dir/log" || true)
  echo "$target: $total inputs, $failed failed a check, $stops stopped the process, $(($(date +%s) - t0)) s" >"$dir/summary"
}

each_target "$jobs" "$out" one "${targets[@]}"
