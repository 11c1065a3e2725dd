#!/usr/bin/env bash
# Fuzzes one loader with libFuzzer: scripts/fuzz.sh TARGET [SECONDS]
# (TARGET is a name from fuzz/*_fuzz.cpp, e.g. dar; SECONDS defaults to 60).
# scripts/fuzz.sh --build [TARGET...] only builds the targets (all of them
# when none is named), e.g. for scripts/fuzz_speed.sh.
# Builds the system with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build/fuzz, starts from the committed corpus, and writes what it finds to
# build/fuzz/found/TARGET (new inputs) and build/fuzz/crashes/TARGET (inputs
# that failed). Minimise a crash with
#   build/fuzz/fuzz/fuzz_TARGET -minimize_crash=1 -runs=10000 FILE
# and add it to fuzz/corpus/TARGET once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
all_targets() { ls fuzz/*_fuzz.cpp | sed 's|fuzz/||; s|_fuzz.cpp||'; }
if [ $# -lt 1 ] || [ "$1" = "--help" ] || [ "$1" = "-h" ]; then
  echo "usage: scripts/fuzz.sh TARGET [SECONDS]"
  echo "       scripts/fuzz.sh --build [TARGET...]"
  echo "targets: $(all_targets | tr '\n' ' ')"
  [ $# -lt 1 ] && exit 2 || exit 0
fi
build_only=false
if [ "$1" = "--build" ]; then
  build_only=true
  shift
  if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < <(all_targets); fi
else
  targets=("$1")
  seconds=${2:-60}
  case $seconds in ''|*[!0-9]*) echo "scripts/fuzz.sh: SECONDS must be a whole number" >&2; exit 2;; esac
fi
for target in "${targets[@]}"; do
  if [ ! -f "fuzz/${target}_fuzz.cpp" ]; then
    echo "scripts/fuzz.sh: no fuzz target '$target' (see fuzz/*_fuzz.cpp)" >&2
    exit 2
  fi
done

bash scripts/deps.sh
need=()
command -v clang++ >/dev/null 2>&1 || need+=(clang)
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
  need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}"
fi

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DENGINE_SANITIZE=ON -DENGINE_FUZZ=ON -DENGINE_TESTS=OFF -DENGINE_BENCH=OFF >/dev/null
cmake --build build/fuzz --target "${targets[@]/#/fuzz_}"
$build_only && exit 0
target=${targets[0]}

found=build/fuzz/found/$target
crashes=build/fuzz/crashes/$target
mkdir -p "$found" "$crashes"
echo "fuzzing $target for $seconds s; new inputs in $found, failures in $crashes"
# The system reports every refusal on standard error: gigabytes an hour for
# some targets. It is closed (-close_fd_mask=2); libFuzzer's lines and the
# sanitizers' reports still come. Run the binary on an input to see them.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "build/fuzz/fuzz/fuzz_${target}" -max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=2 \
  -artifact_prefix="$crashes/" "$found" "fuzz/corpus/$target"
