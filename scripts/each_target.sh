# Sourced by the scripts that run a check over several fuzz targets' corpora:
#   each_target JOBS OUT ONE TARGET...
# runs the function ONE for each TARGET, JOBS at once; ONE writes
# OUT/TARGET/summary (a line) and OUT/TARGET/log, whose FAILED and STOPPED
# lines are printed under the summary; the whole run's time comes last.
each_target() {
  local jobs=$1 out=$2 one=$3 start running=0 t
  shift 3
  start=$(date +%s)
  for t in "$@"; do
    "$one" "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n || true
      running=$((running - 1))
    fi
  done
  wait
  for t in "$@"; do
    cat "$out/$t/summary"
    grep -E "^(FAILED|STOPPED)" "$out/$t/log" | sed 's/^/  /' || true
  done
  echo "whole run: $(($(date +%s) - start)) s"
}
