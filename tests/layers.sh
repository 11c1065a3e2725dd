#!/usr/bin/env bash
# The layers only include downwards: the host layer (platform/) nothing above
# it, the engine library (zu/) nothing of the system (src/), and no runtime
# layer the tools' code (tools/).
# Usage: layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"
bad=0
check() {
  local dir=$1 pattern=$2
  if grep -rn --include='*.cpp' --include='*.h' -E "#include \"($pattern)/" "$dir"; then
    echo "FAILED: $dir includes from a layer above it ($pattern)"
    bad=1
  fi
}
check platform 'zu|src|app|tools'
check zu 'src|app|tools'
check src 'app|tools'
[ "$bad" -eq 0 ] && echo "layers: every include goes downwards"
exit "$bad"
