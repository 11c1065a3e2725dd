#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs the game
# on the demo disc, as a player starts it: in a window where a display is
# present, waiting for the player. Without one it runs headless and writes
# frames as PNG files into build/frames with a contact sheet of them
# (build/frames/contact-sheet.png, thumbnails with frame numbers), and says
# where: without a pad script it plays a tour, scripts/battle-rune.pad (the
# boot, the opening movie, the title, a new game into its first battle, a
# rune cast that wins it and the result screen: 3,400 frames, one in 30
# kept); with one, 600 frames unless --frames says otherwise, one a second.
# With --dump-frames DIR the frames go to DIR (made if missing, an earlier
# run's frames and contact sheet taken out of it) with a contact sheet there.
# Extra arguments go to the game; they keep the demo disc unless they name
# another with --disc, and a fresh, empty memory card in slot 1 unless they
# name one with --card0 (keep a card between runs by naming it: a named
# card folder is made on its first run). Examples:
#   bash scripts/run.sh --frames 120
#   bash scripts/run.sh --disc my-disc --pal
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release
echo "run.sh: building the release configuration into build/release (from clean: about 21 CPU-minutes, some 3 minutes on 8 free cores and 11 on 2; 1 GB of disk)"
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
# The value of option $1 among the rest of the arguments, if given.
value_of() {
  local want=$1
  shift
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    if [ "$1" = "$want" ] && [ $# -ge 2 ]; then
      echo "$2"
      return 0
    fi
    shift
  done
  return 1
}

if ! has --card0 "$@"; then
  rm -rf build/card-run
  mkdir -p build/card-run
  extra+=(--card0 build/card-run)
else
  # A named card is made on its first run and kept after it.
  mkdir -p "$(value_of --card0 "$@")"
fi

# A frame folder: made if missing, and emptied of an earlier run's frames and
# contact sheet, so that it and its sheet hold this run's frames only.
frame_dir() {
  mkdir -p "$1"
  rm -f "$1"/frame[0-9]*.png "$1/contact-sheet.png"
}
# The contact sheet of the frames in folder $1, ten to a row.
contact_sheet() {
  shopt -s nullglob
  local frames=("$1"/frame[0-9]*.png)
  if [ ${#frames[@]} -gt 0 ]; then
    ./build/release/mkcontact "$1/contact-sheet.png" 10 "${frames[@]}" >/dev/null &&
      echo "run.sh: the frames are in $1/; a contact sheet of them (frame numbers under each) is $1/contact-sheet.png"
  fi
}

if dir=$(value_of --dump-frames "$@"); then
  frame_dir "$dir"
  status=0
  ./build/release/game "${extra[@]}" "$@" || status=$?
  contact_sheet "$dir"
  exit "$status"
elif has --window "$@"; then
  :
elif [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: opening the game in a window (close it to stop)"
  extra+=(--window)
else
  frame_dir build/frames
  if has --pad "$@"; then
    has --frames "$@" || extra+=(--frames 600)
    extra+=(--dump-frames build/frames --dump-every 60)
    echo "run.sh: no display: running headless; a frame every second goes to build/frames/ as PNG"
  else
    has --frames "$@" || extra+=(--frames 3400)
    extra+=(--pad scripts/battle-rune.pad --dump-frames build/frames --dump-every 30)
    echo "run.sh: no display: playing a tour headless (scripts/battle-rune.pad: the boot, the movie, the title, a new game's first battle with a rune cast); a frame in 30 goes to build/frames/ as PNG"
  fi
  status=0
  ./build/release/game "${extra[@]}" "$@" || status=$?
  contact_sheet build/frames
  exit "$status"
fi
exec ./build/release/game "${extra[@]}" "$@"
