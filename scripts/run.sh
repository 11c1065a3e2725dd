#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs the game
# on the demo disc, as a player starts it: in a window where a display is
# present; without one headless, for 600 frames, with a frame every second
# written as a PNG file into build/frames (it says so).
# Extra arguments go to the game; they keep the demo disc unless they name
# another with --disc, and a fresh, empty memory card in slot 1 unless they
# name one with --card0 (keep a card between runs by naming it). Examples:
#   bash scripts/run.sh --frames 120
#   bash scripts/run.sh --disc my-disc --pal
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release
echo "run.sh: building the release configuration into build/release (from clean: about 8 minutes on 8 cores, three to four times that on 2; 1 GB of disk)"
cmake --build --preset release

has() {
  local want=$1
  shift
  for a in "$@"; do
    [ "$a" = "--" ] && return 1
    [ "$a" = "$want" ] && return 0
  done
  return 1
}

extra=()
if ! has --disc "$@"; then
  ./build/release/mkdemodisc build/demo-disc >/dev/null
  extra+=(--disc build/demo-disc)
fi
if ! has --card0 "$@"; then
  rm -rf build/card-run
  mkdir -p build/card-run
  extra+=(--card0 build/card-run)
fi
if has --window "$@" || has --dump-frames "$@"; then
  :
elif [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: opening the game in a window (close it to stop)"
  extra+=(--window)
else
  rm -rf build/frames
  mkdir -p build/frames
  has --frames "$@" || extra+=(--frames 600)
  extra+=(--dump-frames build/frames --dump-every 60)
  echo "run.sh: no display: running headless; a frame every second goes to build/frames/ as PNG"
fi
exec ./build/release/game "${extra[@]}" "$@"
