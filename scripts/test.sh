#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test.
#   bash scripts/test.sh        the sanitizer configuration, build/debug
#   bash scripts/test.sh ci     the same, and every test again against the
#                               engine built optimised (what CI runs), build/ci
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug}
case $preset in
  debug) what="the sanitizer configuration"; cost="about 7 minutes on 8 cores, three to four times that on 2; 6 GB of disk" ;;
  ci) what="the sanitizer configuration and the optimised engine"; cost="about 13 minutes on 6 to 8 cores, up to an hour on 2; 11 GB of disk" ;;
  *) echo "usage: $0 [debug|ci]" >&2; exit 2 ;;
esac
bash scripts/deps.sh
# -DENGINE_OPTIMISED_CLANG=ON compiles the ci build's optimised engine with
# clang (CMakeLists.txt).
if [ "$preset" = ci ] && grep -q "ENGINE_OPTIMISED_CLANG:BOOL=ON" build/ci/CMakeCache.txt 2>/dev/null &&
  ! command -v clang++ >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends clang
fi
cmake --preset "$preset"
echo "test.sh: building $what into build/$preset (from clean: $cost)"
cmake --build --preset "$preset"
echo "test.sh: running every test (the ci build: about 4 minutes on 8 cores, 10 to 22 on 2)"
ctest --preset "$preset" -j "$(nproc)"
