#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset debug
echo "test.sh: building the sanitizer configuration into build/debug (from clean: about 11 minutes on 8 cores, three to four times that on 2; 6 GB of disk)"
cmake --build --preset debug
echo "test.sh: running every test (under a minute on 8 cores)"
ctest --preset debug -j "$(nproc)"
