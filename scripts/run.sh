#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs the game
# headless. With no arguments it builds a demo disc and runs 1500 frames of the
# boot, the title and a new game started by scripts/new-game.pad.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release
cmake --build --preset release
if [ $# -eq 0 ]; then
  ./build/release/mkdemodisc build/demo-disc
  set -- --disc build/demo-disc --pad scripts/new-game.pad --frames 1500
fi
exec ./build/release/game "$@"
