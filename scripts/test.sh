#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset debug
echo "test.sh: building the sanitizer configuration into build/debug (from clean: about 6 minutes on 8 cores, 25 on 2; 5 GB of disk)"
cmake --build --preset debug
echo "test.sh: running every test (about 2 minutes on 8 cores)"
ctest --preset debug -j "$(nproc)"
