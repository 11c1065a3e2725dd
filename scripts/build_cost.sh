#!/usr/bin/env bash
# Measures what a clean build costs: builds a configure preset into a fresh
# directory with every compile and link step timed, then prints the wall time,
# the CPU time (user + system) of all steps, and the costliest steps.
#   bash scripts/build_cost.sh debug /tmp/cost-debug
#   taskset -c 0,1 bash scripts/build_cost.sh release-tests /tmp/cost-rt
# The step log (one line a step: user, system and wall seconds, output) stays
# in DIR/step_costs.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: $0 PRESET DIR [ninja arguments...]" >&2
  exit 2
fi
preset=$1
dir=$(realpath -m "$2")
shift 2
rm -rf "$dir"
mkdir -p "$dir"
log=$dir/step_costs.txt
launcher=$dir/timed_step.sh
cat >"$launcher" <<LAUNCH
#!/usr/bin/env bash
out=step
prev=
for a in "\$@"; do
  [ "\$prev" = "-o" ] && out=\$a
  prev=\$a
done
exec /usr/bin/time -a -o "$log" -f "%U %S %e \$out" "\$@"
LAUNCH
chmod +x "$launcher"
echo "build_cost.sh: configuring preset $preset in $dir"
cmake --preset "$preset" -B "$dir" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" \
  -DCMAKE_CXX_LINKER_LAUNCHER="$launcher" >/dev/null
echo "build_cost.sh: building (this is the long part)"
start=$(date +%s)
cmake --build "$dir" "$@" >"$dir/build_output.txt"
end=$(date +%s)
awk -v wall=$((end - start)) '
  { cpu += $1 + $2; n++; if ($4 ~ /\.o$/) obj += $1 + $2; else link += $1 + $2 }
  END {
    printf "wall %d s, %d steps, CPU %.1f min (compile %.1f, link and archive %.1f)\n",
           wall, n, cpu / 60, obj / 60, link / 60
  }' "$log"
echo "costliest steps (user + system seconds):"
awk '{ printf "%8.1f  %s\n", $1 + $2, $4 }' "$log" | sort -rn | head -n 10
