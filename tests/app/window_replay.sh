#!/usr/bin/env bash
# game --window end to end, in two parts that ctest runs side by side:
# headless (without a display it is refused, status 2) and replay (under a
# display it runs, records what was played, and the recording replayed
# headless gives the same frame files: both start the console's clock at the
# same fixed date).
# Usage: window_replay.sh PART GAME DISC (DISC: a demo disc from mkdemodisc,
# only read)
set -euo pipefail
part=$1
game=$2
disc=$3
work=$(mktemp -d /tmp/window_replay_XXXXXX)
trap 'rm -rf "$work"' EXIT

headless() {
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" --disc "$disc" --window --frames 5 \
    2>"$work/err" >/dev/null
  status=$?
  set -e
  [ "$status" -eq 2 ] || { echo "headless --window: status $status, not 2"; exit 1; }
  grep -q "no display" "$work/err" || { echo "headless --window said:"; cat "$work/err"; exit 1; }
  # An empty SDL_VIDEODRIVER names no driver: still no display.
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= "$game" --disc "$disc" --window --frames 5 \
    2>"$work/err" >/dev/null
  status=$?
  set -e
  [ "$status" -eq 2 ] || { echo "--window with SDL_VIDEODRIVER empty: status $status, not 2"; exit 1; }
  grep -q "no display" "$work/err" || { echo "--window with SDL_VIDEODRIVER empty said:"; cat "$work/err"; exit 1; }
}

replay() {
  if [ -z "${DISPLAY:-}" ]; then
    echo "SKIPPED: no display for the windowed run"
    return
  fi
  mkdir "$work/live" "$work/replay"
  "$game" --disc "$disc" --frames 40 --window --record-pad "$work/rec.txt" --dump-frames "$work/live" >/dev/null
  grep -q "^0 0 plug analog" "$work/rec.txt"
  "$game" --disc "$disc" --frames 40 --pad "$work/rec.txt" --dump-frames "$work/replay" >/dev/null
  (cd "$work/live" && md5sum ./*.png) >"$work/live.md5"
  (cd "$work/replay" && md5sum ./*.png) >"$work/replay.md5"
  [ "$(wc -l <"$work/live.md5")" -eq 40 ] || { echo "expected 40 frame files"; exit 1; }
  cmp "$work/live.md5" "$work/replay.md5" || { echo "the replay's frames differ"; exit 1; }
  echo "window run and its replay: 40 identical frames"
}

case $part in
headless | replay) "$part" ;;
*) echo "no part '$part' (headless, replay)"; exit 1 ;;
esac
