#!/usr/bin/env bash
# The game program end to end, headless, in parts that ctest runs side by
# side: frames (the PAL option, the first frames' pixels), refusals (the
# start-up checks and their messages), interrupt (a clean stop on Ctrl-C),
# readable (text in frames along a new game), battle (the first battle's
# opening cut-scene, its blow, numbers and grid, the radar and the battle
# won), cards (saving and loading on a
# card, and resuming a suspend save), workers (the same frames drawn by one GS worker and by eight) and
# movies (the opening movie's pictures in frames, and its skip),
# particles (the battle map's ember fountain and rain), magic (a rune
# cast's darkening, glare and cell sparks in the first battle, and the
# struck enemy's fall, and the map sun's lens flare), menus (the camp's system menu, the save list,
# the options and the battle's windows legible, the grid cursor's arrow,
# and the contact sheet),
# screens_battle (the setup's menu, the grid icon and the stage menu's
# picture, and a cleared game's skip of a battle event), screens_menus (the save and load lists' calendars and place
# lines, the card notice's button icon, the camp's equipment menu and member list, the shop's
# faces, the world map's ground, the load screen's movie, the status pages and Sell,
# and the camp's party screens clear of the date plate) and missing1 and
# missing2 (every pad script of scripts/, and nothing the screens ask for
# missing from the disc).
# Runs with a pad script start the console's clock at its fixed date by
# themselves; the others are given it (--clock), so that every run is the
# same whatever the host's time.
# Usage: game_run.sh PART GAME DISC [FRAME_TEXT [MKSAVE [FRAME_BLOCKS [FRAME_COLOUR [MKDEMODISC [MKCONTACT [CARD_FAULT]]]]]]]
# (DISC: a demo disc from mkdemodisc, only read; FRAME_TEXT: the checker of
# text in frames, for the parts readable and battle; MKSAVE: the save
# builder, for the part cards; FRAME_BLOCKS: the checker of test movie
# pictures in frames, for the part movies; FRAME_COLOUR, the counter of
# ember-, rain-, spark-, red-unit-, white-trail-, hit-mark-, gauge- or
# flare-coloured or near-black pixels and mean luminance, for the parts
# battle, cards, particles, magic and menus, MKDEMODISC, for the part particles, and
# MKCONTACT, the contact sheet maker, for the part menus; CARD_FAULT, the
# library that fails one host call of the game, for the part cards)
set -euo pipefail
part=$1
game=$2
disc=$3
frame_text=${4:-}
mksave=${5:-}
frame_blocks=${6:-}
frame_colour=${7:-}
mkdemodisc=${8:-}
mkcontact_tool=${9:-}
card_fault=${10:-}
work=$(mktemp -d /tmp/game_run_XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
fixed_clock=(--clock 2001-01-01T12:00:00)

# Width and height of a PNG file, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }
# Virtual seconds from the summary line.
vseconds() { sed -n 's/.*virtual seconds: \([0-9.]*\).*/\1/p' "$1"; }
# colour_pixels FILE X0 Y0 X1 Y1 [MODE]: how many pixels of the frame's box
# are of the mode's colour (frame_colour).
colour_pixels() {
  local n
  read -r _ n _ _ < <("$frame_colour" "$@")
  echo "$n"
}

# legible FILE X0 Y0 X1 Y1 GLYPHS SHAPES: whether the frame's box shows text,
# at least GLYPHS narrow glyphs of SHAPES shapes standing out from their
# ground; `seen` says what the box shows.
legible() {
  local g s w c
  read -r _ g _ s _ w _ c < <("$frame_text" "$1" "$2" "$3" "$4" "$5")
  seen="$g glyphs of $s shapes, the widest $w pixels, contrast $c"
  [ "$g" -ge "$6" ] && [ "$s" -ge "$7" ] && [ "$w" -le 24 ] && [ "$c" -ge 80 ]
}

frames() {
  # NTSC and PAL: frame size and frame timing.
  for mode in ntsc pal; do
    mkdir "$work/$mode"
    flag=(); [ "$mode" = pal ] && flag=(--pal)
    "$game" --disc "$disc" "${fixed_clock[@]}" --frames 12 "${flag[@]}" --dump-frames "$work/$mode" >"$work/$mode.out"
  done
  [ "$(png_size "$work/ntsc/frame000012.png")" = 640x448 ] || fail "NTSC frames are $(png_size "$work/ntsc/frame000012.png")"
  [ "$(png_size "$work/pal/frame000012.png")" = 640x512 ] || fail "--pal frames are $(png_size "$work/pal/frame000012.png")"
  ntsc=$(vseconds "$work/ntsc.out")
  pal=$(vseconds "$work/pal.out")
  # The same frames take 59.94 / 50 times as long at 50 Hz.
  awk -v n="$ntsc" -v p="$pal" 'BEGIN { r = p / n; exit !(r > 1.15 && r < 1.25) }' ||
    fail "--pal: $pal virtual seconds against $ntsc for NTSC"

  # Nothing shows what video memory held before the first picture: the first
  # frames are all the same black picture.
  for f in 2 3; do
    cmp -s "$work/ntsc/frame000001.png" "$work/ntsc/frame00000$f.png" || fail "frame $f differs from the black frame 1"
  done
}

# The demo disc can be read: scripts/new-game.pad's first frames, the
# screen-mode page, in English and in French show text (many narrow glyphs of
# many shapes, not boxes, noise or gradients) that stands out from its window,
# and the text changes with the language; in English the title's menu (frame
# 690) shows its items, and after the prologue, the first battle and the
# four result dialogs of its close the narrator's talk window on the world
# map (frames 3,970 to 4,270) its line. The opening movie before the title
# shows 90 frames.
readable() {
  pad="$(dirname "$0")/../../scripts/new-game.pad"
  mkdir "$work/card"   # an empty card passes the boot check without a question
  for lang in 1 2; do
    mkdir "$work/lang$lang"
    frames=90; [ "$lang" = 1 ] && frames=4170
    "$game" --disc "$disc" --card0 "$work/card" --pad "$pad" --language "$lang" --frames "$frames" --dump-frames "$work/lang$lang" \
      --dump-every 30 >"$work/lang$lang.out" 2>&1 || fail "language $lang: $(cat "$work/lang$lang.out")"
    ! grep -q "refused\|not found" "$work/lang$lang.out" || fail "language $lang: $(cat "$work/lang$lang.out")"
    # Inside the page's window (32, 32, 576 x 384), clear of its edges.
    legible "$work/lang$lang/frame000090.png" 40 40 600 408 100 30 ||
      fail "language $lang: the screen-mode page shows $seen"
  done
  ! cmp -s "$work/lang1/frame000090.png" "$work/lang2/frame000090.png" ||
    fail "the screen-mode page is the same in English and French"
  # The menu items "New game", "Load" and "Continue" at the right.
  legible "$work/lang1/frame000690.png" 368 264 640 380 15 10 || fail "the title's menu shows $seen"
  # The talk window's panel (640 x 160 at the bottom), clear of its edges: the
  # speaker's name and two lines. Two of three frames a second apart must show
  # it, so that the story's timing may shift by a second or two.
  shown=0 frames_seen=""
  for f in 4050 4110 4170; do
    legible "$work/lang1/frame00$f.png" 100 296 600 440 50 20 && shown=$((shown + 1))
    frames_seen+=" frame $f: $seen;"
  done
  [ "$shown" -ge 2 ] || fail "the talk window shows no legible line:$frames_seen"
}

# Saves on a card: scripts/save.pad saves a new game from the camp's system
# menu into slot 00 of an empty card (formatting it on the way); the data
# file has its size and matching check values, the icon description and the
# icon model theirs. scripts/load.pad then loads it at the title and the game
# goes on where it was saved (the camp). On a card whose only save has a
# damaged byte the same presses find it broken and the run ends cleanly.
# Those runs look at no frame, so the GS draws nothing. Beside them, the
# title's Continue resumes a suspend save (mksave --suspend, whose picture
# is black): CROSS on the screen-mode page, on Continue, on MEMORY CARD
# slot 1 and on "Yes" to the resume question; the card copy is rewritten
# and "Update successful." waits (frame 1,500). The summary's plate has
# gone: below the notice the screen stays black, with none of the frozen
# frame behind the card screens torn into strips by Z written over it; the
# summary found every text it names (its place among the map names).
RESUME_PRESSES=(200 1300 1600 2000)
RESUME_BELOW_NOTICE_BOX="0 240 640 448"
cards() {
  local scripts save dir resume_pid n t
  scripts="$(dirname "$0")/../../scripts"
  mkdir "$work/card" "$work/resume-card" "$work/resume"
  "$mksave" --suspend "$work/resume-card" >/dev/null || fail "resume: mksave --suspend"
  {
    echo "0 0 plug analog"
    for t in "${RESUME_PRESSES[@]}"; do printf '%d 0 hold cross\n%d 0 release cross\n' "$t" $((t + 6)); done
  } >"$work/resume.pad"
  "$game" --disc "$disc" --card0 "$work/resume-card" --pad "$work/resume.pad" --frames 1500 \
    --dump-frames "$work/resume" --dump-every 1500 --text-log "$work/resume.text" >"$work/resume.out" 2>&1 &
  resume_pid=$!
  "$game" --disc "$disc" --card0 "$work/card" --pad "$scripts/save.pad" --frames 5670 --no-drawing >"$work/save.out" 2>&1 ||
    fail "save: $(cat "$work/save.out")"
  grep -q "Card: save 00 written" "$work/save.out" || fail "save: nothing written: $(cat "$work/save.out")"
  dir="$work/card/DERAZI-68417-00"
  save="$dir/DERAZI-68417-00"
  [ "$(stat -c %s "$save")" = 54960 ] || fail "the data file is $(stat -c %s "$save") bytes"
  "$mksave" --check "$save" >"$work/check.out" || fail "the data file: $(cat "$work/check.out")"
  [ "$(stat -c %s "$dir/icon.sys")" = 964 ] || fail "icon.sys is $(stat -c %s "$dir/icon.sys") bytes"
  [ "$(stat -c %s "$dir/mox.ico")" = 61738 ] || fail "mox.ico is $(stat -c %s "$dir/mox.ico") bytes"
  # The script's run stamps the save from the fixed clock, minutes into the run.
  grep -q "^e [0-9a-f]* 2001-01-01 12:[0-9:]* 2001-01-01 12:[0-9:]* DERAZI-68417-00$" "$work/card/.mccard" ||
    fail "the save's times: $(cat "$work/card/.mccard")"

  "$game" --disc "$disc" --card0 "$work/card" --pad "$scripts/load.pad" --frames 2690 --no-drawing >"$work/load.out" 2>&1 ||
    fail "load: $(cat "$work/load.out")"
  grep -q "Card: save 00 loaded" "$work/load.out" || fail "load: nothing loaded: $(cat "$work/load.out")"
  grep -q "Worldmap Mode Change" "$work/load.out" || fail "load: the game did not go on: $(cat "$work/load.out")"

  # The first save again, on a card that fails one host call: the rename of
  # the data file's staged copy over it. The save is not made: the game
  # shows its notice that the card could not be accessed (frame 5,250), no
  # "written", and the card holds no save and nothing the save left behind.
  mkdir "$work/fault" "$work/fault-frames"
  LD_PRELOAD="$card_fault" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" \
    CARD_FAULT_RENAME=DERAZI-68417-00 "$game" --disc "$disc" --card0 "$work/fault" --pad "$scripts/save.pad" \
    --frames 5250 --dump-frames "$work/fault-frames" --dump-every 5250 >"$work/fault.out" 2>&1 ||
    fail "failing save: $(cat "$work/fault.out")"
  ! grep -q "Card: save 00 written" "$work/fault.out" || fail "failing save: reported written"
  [ "$(ls -A "$work/fault")" = .mccard ] || fail "failing save: the card holds $(ls -A "$work/fault")"
  legible "$work/fault-frames/frame005250.png" 60 160 580 230 30 15 ||
    fail "failing save: the notice at frame 5250 shows $seen"

  mkdir "$work/broken"
  "$mksave" --id 0 --damage 4000 "$work/broken"
  "$game" --disc "$disc" --card0 "$work/broken" --pad "$scripts/load.pad" --frames 2090 --no-drawing >"$work/broken.out" 2>&1 ||
    fail "damaged save: $(cat "$work/broken.out")"
  grep -q "Card: save 00 cannot be loaded (code -120)" "$work/broken.out" ||
    fail "damaged save: not refused: $(cat "$work/broken.out")"
  ! grep -q "Card: save 00 loaded" "$work/broken.out" || fail "damaged save: loaded"

  wait "$resume_pid" || fail "resume: $(cat "$work/resume.out")"
  grep -q "^1500 .* Update successful\." "$work/resume.text" || fail "resume: no \"Update successful.\" at frame 1500"
  ! grep -q "^missing " "$work/resume.out" || fail "resume: the summary asks for what the disc lacks: $(grep "^missing " "$work/resume.out")"
  n=$(colour_pixels "$work/resume/frame001500.png" $RESUME_BELOW_NOTICE_BOX dark)
  [ "$n" -eq 133120 ] || fail "resume: below \"Update successful.\" $((133120 - n)) pixels are not black"
}

# scripts/battle.pad plays a new game's first battle to the win. The
# prologue's pages stand on the story screens' backdrop, a dark sky: no
# strongly saturated pixel shows behind page 1 (frame 1,284) nor on the bare
# backdrop between the pages (2,004), which is drawn (not black). Its opening
# cut-scene, which event 7 starts on the battle map, reaches its line (the
# talk window shows it at frames 2,430 and 2,490, until CROSS), then the
# battle plays on, closes, and the world map follows, which nothing but the
# won battle leads to; no file the battle asks for is missing from the disc.
# The cut-scene looks down on the grid with both units on it: the red enemy
# and the blue hero (counted as "rain", which streaks over the dark sky reach
# far less) show in the middle of the frame at 2,400, 2,460 and 2,520, and
# still at 2,562, while the cut-scene's close fades the screen to black (the
# battle's stage title hides them once the event has ended).
# The hero's first attack (from frame 2,964) swings a white trail through
# the dark sky above the hero: none of it shows at frame 2,970, before the
# blade has gathered three points, and it does at 2,976. The blow's hit
# mark, placed at frame 2,972 on the enemy it strikes, bursts into magenta
# sparks there (none at 2,970, many at 2,976), and none show on the hero.
# The blow's damage number stands on the enemy in white digits (frame
# 2,994: white, and no near-black pixels, as boxes would be, in a box on the
# enemy's body clear of its white edges), and the experience the kill earns
# in gold digits on the hero (3,036: ember-coloured, none near-black). The
# fallen enemy's death effect bursts white motes at its feet (3,024). A
# result dialog of the battle's close says a sentence, not a bare figure
# ("500 coins obtained.", frame 3,600). The
# battle map's grid shows nothing near-black: not at the cell in front of the
# enemy (3,120, after the enemy has fallen), nor along the grid's right edge
# while the move range lights the map (2,802). While the hero chooses his
# facing after the blow, the gold facing marker stands over his head (frame
# 3,084), where nothing of its colour shows before (3,060).
# In a second run (the same script up to the hero's command menu), SQUARE
# there opens the radar over the paused scene: its map of cells darkens the
# grid's box below half of what the command menu's frame (2,848) shows, and
# its cursor blinks (frames 2,940 and 2,948 differ); SQUARE again closes it
# and the scene moves on (3,100 and 3,108 differ, and are brighter again).
SWING_BOX="300 150 370 182"
MARK_BOX="350 180 392 255"
HERO_BOX="292 206 352 262"
CUT_SCENE_BOX="200 100 500 330"
DAMAGE_BOX="358 212 376 236"
EXP_BOX="312 204 342 228"
FRONT_CELL_BOX="346 254 380 276"
DEATH_BOX="336 240 360 266"
DIALOG_BOX="220 212 420 240"
GRID_EDGE_BOX="440 160 520 320"
RADAR_BOX="200 100 500 360"
FACING_MARKER_BOX="286 146 334 176"
battle() {
  pad="$(dirname "$0")/../../scripts/battle.pad"
  mkdir "$work/card" "$work/frames" "$work/radar-card" "$work/radar"   # an empty card passes the boot check without a question
  # The radar: battle.pad up to the hero's command menu, then SQUARE twice.
  { sed '/^5500 /,$d' "$pad"; printf '5460 0 hold square\n5466 0 release square\n5900 0 hold square\n5906 0 release square\n'; } \
    >"$work/radar.pad"
  "$game" --disc "$disc" --card0 "$work/radar-card" --pad "$work/radar.pad" --frames 3108 --dump-frames "$work/radar" \
    --dump-every 4 >"$work/radar.out" 2>&1 &
  radar_pid=$!
  "$game" --disc "$disc" --card0 "$work/card" --pad "$pad" --frames 3970 --dump-frames "$work/frames" --dump-every 6 \
    >"$work/battle.out" 2>&1 || fail "battle: $(cat "$work/battle.out")"
  wait "$radar_pid" || fail "battle, radar: $(cat "$work/radar.out")"
  for run in battle radar; do
    ! grep -q "refused\|not found\|restarting" "$work/$run.out" || fail "battle, $run: $(cat "$work/$run.out")"
  done
  for f in 2430 2490; do
    legible "$work/frames/frame00$f.png" 100 296 600 440 30 15 || fail "battle: the cut-scene's line at frame $f: $seen"
  done
  local f a b
  for f in 1284 2004; do
    a=$(colour_pixels "$work/frames/frame00$f.png" 0 0 640 448 vivid)
    [ "$a" -eq 0 ] || fail "battle: the prologue's backdrop shows $a strongly saturated pixels at frame $f"
  done
  a=$("$frame_colour" "$work/frames/frame002004.png" 0 0 640 448 | sed -n 's/^luminance //p')
  awk -v l="$a" 'BEGIN { exit !(l > 8) }' || fail "battle: the prologue's backdrop is not drawn (luminance $a at frame 2004)"
  # pixels FRAME OP COUNT WHAT BOX [MODE]: the count of the mode's pixels in
  # the box of frame FRAME must pass the test OP COUNT.
  pixels() {
    local n
    n=$(colour_pixels "$work/frames/frame00$1.png" "${@:5}")
    [ "$n" "$2" "$3" ] || fail "battle: $n $4 at frame $1"
  }
  for f in 2400 2460 2520 2562; do
    pixels "$f" -ge 300 "red pixels of the enemy in the cut-scene" $CUT_SCENE_BOX red
    pixels "$f" -ge 500 "blue pixels of the hero in the cut-scene" $CUT_SCENE_BOX rain
  done
  pixels 2970 -eq 0 "trail pixels above the hero before the swing" $SWING_BOX white
  pixels 2976 -ge 50 "trail pixels above the hero during the swing" $SWING_BOX white
  pixels 2970 -eq 0 "hit-mark pixels on the enemy before the blow" $MARK_BOX mark
  pixels 2976 -ge 50 "hit-mark pixels on the enemy after the blow" $MARK_BOX mark
  pixels 2976 -eq 0 "hit-mark pixels on the hero, the attacker" $HERO_BOX mark
  pixels 2994 -ge 25 "white pixels of the damage number" $DAMAGE_BOX white
  pixels 2994 -eq 0 "near-black pixels in the damage number" $DAMAGE_BOX dark
  pixels 3024 -ge 30 "white motes of the enemy's death effect" $DEATH_BOX white
  legible "$work/frames/frame003600.png" $DIALOG_BOX 12 8 || fail "battle: the result dialog at frame 3600 shows $seen"
  pixels 3036 -ge 100 "gold pixels of the experience number" $EXP_BOX
  pixels 3036 -eq 0 "near-black pixels in the experience number" $EXP_BOX dark
  pixels 3120 -eq 0 "near-black pixels on the grid in front of the fallen enemy" $FRONT_CELL_BOX dark
  pixels 2802 -eq 0 "near-black pixels along the grid's edge under the move range" $GRID_EDGE_BOX dark
  pixels 3060 -eq 0 "gold pixels over the hero before his facing choice" $FACING_MARKER_BOX
  pixels 3084 -ge 300 "gold pixels of the facing marker over the hero" $FACING_MARKER_BOX
  grep -q "^Worldmap Mode Change = worldmap" "$work/battle.out" ||
    fail "battle: the world map did not follow the battle: $(cat "$work/battle.out")"
  luma() { "$frame_colour" "$work/radar/frame00$1.png" $RADAR_BOX | sed -n 's/^luminance //p'; }
  a=$(luma 2848)
  b=$(luma 2940)
  awk -v a="$a" -v b="$b" 'BEGIN { exit !(b < 0.5 * a) }' || fail "battle: luminance $b under the radar against $a before"
  ! cmp -s "$work/radar/frame002940.png" "$work/radar/frame002948.png" || fail "battle: the radar's picture stands still"
  ! cmp -s "$work/radar/frame003100.png" "$work/radar/frame003108.png" || fail "battle: the scene stands still after the radar"
  a=$(luma 3100)
  awk -v a="$a" -v b="$b" 'BEGIN { exit !(a > 1.2 * b) }' || fail "battle: luminance $a after the radar against $b under it"
}

# scripts/battle-rune.pad casts the hero's rune in the first battle: over
# the battle map's ground (a box below the units, where the glare does not
# reach) the cast's darkening takes the mean luminance below 0.7 of the
# cast's first frame (3,110), and once the cast has ended the ground is back
# within 5 % of it; the cast's glare haloes the units, lighting the dark sky
# and the ground's border just above them during the cast (by more than 15
# over the mean before it) and not after; during the cast the rune's
# sparks rise on the struck cell (the enemy's: a box between the enemy and
# the hero), where nothing of their colour shows in the frame before; the
# rune's damage fells the enemy, whose red body stands on its cell before
# the cast and is gone once the cast has ended; the battle goes on to the
# world map, and no file is refused or missing.
RUNE_GROUND_BOX="180 270 440 350"
RUNE_GLOW_BOX="300 150 400 176"
RUNE_CELL_BOX="338 195 356 258"
RUNE_ENEMY_BOX="354 176 386 258"
# The battle map's sun: its lens flare shows once the camera looks up at the
# horizon. The script is battle-rune.pad up to the hero's command menu, then
# the right stick tilts the battle camera up (vertical blanks 5,060 to
# 5,200); at frame 2,710 the flare's pale teal discs and rings lie in the
# dark sky right of the units, where no window covers them.
FLARE_FRAME=2710
FLARE_BOX="340 80 470 176"
magic() {
  local pad before during after n
  pad="$(dirname "$0")/../../scripts/battle-rune.pad"
  mkdir "$work/card" "$work/frames" "$work/flare-card" "$work/flare-frames"
  { awk '$1 + 0 <= 5016' "$pad"; printf '5060 0 rstick 128 255\n5200 0 rstick 128 128\n'; } >"$work/flare.pad"
  "$game" --disc "$disc" --card0 "$work/flare-card" --pad "$work/flare.pad" --frames "$FLARE_FRAME" \
    --dump-frames "$work/flare-frames" --dump-every "$FLARE_FRAME" >"$work/flare.out" 2>&1 &
  flare_pid=$!
  "$game" --disc "$disc" --card0 "$work/card" --pad "$pad" --frames 4150 --dump-frames "$work/frames" --dump-every 10 \
    >"$work/magic.out" 2>&1 || fail "magic: $(cat "$work/magic.out")"
  ! grep -q "refused\|not found\|restarting" "$work/magic.out" || fail "magic: $(cat "$work/magic.out")"
  luma() { "$frame_colour" "$work/frames/frame00$1.png" $2 $3 $4 $5 | sed -n 's/^luminance //p'; }
  before=$(luma 3110 $RUNE_GROUND_BOX)
  during=$(luma 3160 $RUNE_GROUND_BOX)
  after=$(luma 3250 $RUNE_GROUND_BOX)
  awk -v b="$before" -v d="$during" 'BEGIN { exit !(d < 0.7 * b) }' ||
    fail "magic: luminance $during of the ground during the cast against $before before it"
  awk -v b="$before" -v a="$after" 'BEGIN { r = a / b; exit !(r > 0.95 && r < 1.05) }' ||
    fail "magic: luminance $after of the ground after the cast against $before before it"
  # The glare: the units' halo lights the sky and the border above them
  # during the cast only.
  before=$(luma 3110 $RUNE_GLOW_BOX)
  during=$(luma 3160 $RUNE_GLOW_BOX)
  after=$(luma 3250 $RUNE_GLOW_BOX)
  awk -v b="$before" -v d="$during" -v a="$after" 'BEGIN { exit !(d > b + 15 && a - b < 2 && b - a < 2) }' ||
    fail "magic: glare luminance $before, $during, $after above the units before, during and after the cast"
  n=$(colour_pixels "$work/frames/frame003110.png" $RUNE_CELL_BOX rune)
  [ "$n" -eq 0 ] || fail "magic: $n spark pixels on the struck cell before the cast"
  n=$(colour_pixels "$work/frames/frame003160.png" $RUNE_CELL_BOX rune)
  [ "$n" -ge 20 ] || fail "magic: $n spark pixels on the struck cell during the cast"
  n=$(colour_pixels "$work/frames/frame003110.png" $RUNE_ENEMY_BOX red)
  [ "$n" -ge 500 ] || fail "magic: $n red pixels of the enemy on the struck cell before the cast"
  n=$(colour_pixels "$work/frames/frame003250.png" $RUNE_ENEMY_BOX red)
  [ "$n" -eq 0 ] || fail "magic: the enemy still stands after the cast ($n red pixels)"
  grep -q "^Worldmap Mode Change = worldmap" "$work/magic.out" ||
    fail "magic: the world map did not follow the battle: $(cat "$work/magic.out")"
  wait "$flare_pid" || fail "magic, the sun: $(cat "$work/flare.out")"
  n=$(colour_pixels "$work/flare-frames/frame00$FLARE_FRAME.png" $FLARE_BOX flare)
  [ "$n" -ge 500 ] || fail "magic: $n lens-flare pixels in the sky with the camera tilted up to the sun"
}

# The battle map's ember fountain (the map's effect on event point 0): in
# scripts/battle.pad's frames of the battle map (2,670 to 3,150) that no
# window or cell highlight covers near it, embers show around it (a box of
# 26 x 26 pixels) on the default disc, and nothing ember-coloured shows there
# on a disc made without map effects; no file is refused or missing. The
# map's rain of streaks shows over the dark sky left of the grid (a box no
# window covers in those frames), and nothing rain-coloured without map
# effects.
PARTICLE_FRAMES="2670 2970 3090 3150"
EMBER_BOX="336 238 362 264"
RAIN_BOX="0 200 170 390"
particles() {
  local pad f n
  pad="$(dirname "$0")/../../scripts/battle.pad"
  "$mkdemodisc" --no-map-effects "$work/plain" >/dev/null
  for run in embers plain; do
    mkdir "$work/card-$run" "$work/$run-frames"
  done
  "$game" --disc "$disc" --card0 "$work/card-embers" --pad "$pad" --frames 3150 --dump-frames "$work/embers-frames" \
    --dump-every 30 >"$work/embers.out" 2>&1 &
  embers_pid=$!
  "$game" --disc "$work/plain" --card0 "$work/card-plain" --pad "$pad" --frames 3150 --dump-frames "$work/plain-frames" \
    --dump-every 30 >"$work/plain.out" 2>&1 || fail "particles, no map effects: $(cat "$work/plain.out")"
  wait "$embers_pid" || fail "particles: $(cat "$work/embers.out")"
  for run in embers plain; do
    ! grep -q "refused\|not found" "$work/$run.out" || fail "particles, $run: $(cat "$work/$run.out")"
  done
  for f in $PARTICLE_FRAMES; do
    n=$(colour_pixels "$work/embers-frames/frame00$f.png" $EMBER_BOX)
    [ "$n" -ge 20 ] || fail "particles: $n ember pixels at frame $f"
    n=$(colour_pixels "$work/plain-frames/frame00$f.png" $EMBER_BOX)
    [ "$n" -eq 0 ] || fail "particles: $n ember pixels at frame $f without map effects"
    n=$(colour_pixels "$work/embers-frames/frame00$f.png" $RAIN_BOX rain)
    [ "$n" -ge 30 ] || fail "particles: $n rain pixels at frame $f"
    n=$(colour_pixels "$work/plain-frames/frame00$f.png" $RAIN_BOX rain)
    [ "$n" -eq 0 ] || fail "particles: $n rain pixels at frame $f without map effects"
  done
}

# scripts/new-game.pad up to the first battle's start (frame 2,490), drawn by one GS worker
# and by eight side by side: every dumped frame is the same file. The
# battle's frames sample their own frame (laid out at another width, and its
# alpha remapped in place through a CLUT), which the workers' page checks
# must keep in order.
workers() {
  local pad n f
  pad="$(dirname "$0")/../../scripts/new-game.pad"
  for n in 1 8; do
    mkdir "$work/card$n" "$work/w$n"
    "$game" --disc "$disc" --card0 "$work/card$n" --pad "$pad" --frames 2490 --gs-threads "$n" \
      --dump-frames "$work/w$n" --dump-every 20 >"$work/w$n.out" 2>&1 &
  done
  wait -n || fail "workers: $(cat "$work/w1.out" "$work/w8.out")"
  wait -n || fail "workers: $(cat "$work/w1.out" "$work/w8.out")"
  [ "$(ls "$work/w1" | wc -l)" -gt 10 ] || fail "workers: $(ls "$work/w1" | wc -l) frames dumped"
  for f in "$work/w1"/*.png; do
    cmp -s "$f" "$work/w8/$(basename "$f")" || fail "workers: $(basename "$f") differs between 1 and 8 workers"
  done
}

# scripts/movie-skip.pad boots to the opening movie (320 x 224, 90
# pictures, stretched over the frame) and presses START twice while it
# plays. Every frame showing a picture of the movie shows its blocks in their
# colours (frame_blocks), one picture a frame, numbered from 0 on: the press
# before the twelfth picture does not skip (more pictures follow), the later
# one does: the pictures stop well before the 90th and no later frame shows
# any.
movies() {
  local pad f out pictures=() first=0 last=-1
  pad="$(dirname "$0")/../../scripts/movie-skip.pad"
  mkdir "$work/card" "$work/frames"
  "$game" --disc "$disc" --card0 "$work/card" --pad "$pad" --frames 440 --dump-frames "$work/frames" \
    >"$work/movie.out" 2>&1 || fail "movies: $(cat "$work/movie.out")"
  ! grep -q "refused\|not found" "$work/movie.out" || fail "movies: $(cat "$work/movie.out")"
  # The movie starts near frame 370, after the boot's pages.
  out=$("$frame_blocks" 320 224 $(for f in $(seq 300 440); do printf "%s/frame%06d.png " "$work/frames" "$f"; done)) ||
    fail "movies: frame_blocks failed"
  f=300
  while read -r _ what picture _; do
    if [ "$what" = picture ]; then
      [ "$last" -lt 0 ] && first=$f
      [ "$last" -lt 0 ] || [ "$f" -eq "$last" ] || fail "movies: frame $f shows a picture after frames without one"
      pictures+=("$picture")
      last=$((f + 1))
    fi
    f=$((f + 1))
  done <<<"$out"
  [ "${#pictures[@]}" -gt 0 ] || fail "movies: no frame shows the movie"
  for i in "${!pictures[@]}"; do
    [ "${pictures[$i]}" -eq "$i" ] || fail "movies: frame $((first + i)) shows picture ${pictures[$i]}, not $i"
  done
  [ "${#pictures[@]}" -ge 20 ] || fail "movies: the first START skipped the movie after ${#pictures[@]} pictures"
  [ "${#pictures[@]}" -le 40 ] || fail "movies: the second START did not skip the movie (${#pictures[@]} pictures)"
  [ "$last" -le 410 ] || fail "movies: the movie's frames run to frame $((last - 1)): nothing after them to check"

  # Next to the movie's pictures the screen is dark, never GS memory read in
  # another layout: the 16-bit screen before the movie read as 24-bit (its
  # top half green), the movie's picture read as 16-bit after it (stripes),
  # or its texture copied unscaled (a quarter-size picture in a corner).
  local lum half
  for f in $((first - 2)) $((first - 1)) "$last" $((last + 1)) $((last + 2)); do
    for half in "0 0 640 224" "0 224 640 448"; do
      # shellcheck disable=SC2086
      lum=$("$frame_colour" "$(printf "%s/frame%06d.png" "$work/frames" "$f")" $half | sed -n 's/^luminance //p')
      awk -v l="$lum" 'BEGIN { exit !(l < 8) }' ||
        fail "movies: frame $f, next to the movie's pictures, is not dark (box $half: luminance $lum)"
    done
  done
}

# Start-up refusals: status 2 and a message that names the cause.
expect_refusal() {
  local what=$1 message=$2
  shift 2
  set +e
  "$@" >/dev/null 2>"$work/err"
  local status=$?
  set -e
  [ "$status" -eq 2 ] || fail "$what: status $status, not 2"
  grep -q -- "$message" "$work/err" || fail "$what said: $(cat "$work/err")"
}
refusals() {
  mkdir "$work/linked"
  cp "$disc/filedata.tbl" "$work/linked/"
  ln -s "$disc/filedata.bin" "$work/linked/filedata.bin"
  expect_refusal "linked packed data file" "is a symbolic link" "$game" --disc "$work/linked" --frames 1
  expect_refusal "--host naming a file" "--host: '$disc/filedata.tbl' is not a directory" \
    "$game" --disc "$disc" --host "$disc/filedata.tbl" --frames 1
  expect_refusal "missing --card0" "--card0: directory '$work/none'" \
    "$game" --disc "$disc" --card0 "$work/none" --frames 1
  expect_refusal "unwritable --record-pad" "--record-pad: cannot write" \
    env -u DISPLAY -u WAYLAND_DISPLAY "$game" --disc "$disc" --window --record-pad "$work/none/rec.txt"
}

# Ctrl-C ends a run that has no frame limit with its summary.
interrupt() {
  mkdir "$work/shown"
  "$game" --disc "$disc" "${fixed_clock[@]}" --dump-frames "$work/shown" --dump-every 30 >"$work/int.out" 2>&1 &
  pid=$!
  # A background job of a script starts with SIGINT ignored until the game
  # puts its handler in place, before the system starts: the signal goes only
  # once a frame has been shown (a fixed wait is too short on a loaded host).
  # Polled often: the game runs flat out until the signal comes.
  for _ in $(seq 3000); do
    [ -n "$(ls -A "$work/shown")" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$(ls -A "$work/shown")" ] || { kill -KILL "$pid" 2>/dev/null; fail "no frame shown: $(cat "$work/int.out")"; }
  kill -INT "$pid"
  set +e
  wait "$pid"
  status=$?
  set -e
  [ "$status" -eq 130 ] || fail "Ctrl-C: status $status, not 130"
  grep -q "^frames: " "$work/int.out" || fail "Ctrl-C printed no summary: $(cat "$work/int.out")"
}

# The menus, the card screens and the battle's windows on the demo disc, in
# two runs side by side. scripts/save.pad, then DOWN, DOWN and CROSS on the
# camp's system menu once the save is done (Options): the system menu shows
# its four entries, the save list its slots' lines on plates that show
# nothing of the menu behind them, and the options screen its rows' labels
# with every volume bar inside its gauge (none of the bars' green right of
# the gauges, x 570) and no corner of the date plate around its window.
# scripts/battle-rune.pad: the rune list shows the
# hero's rune by name, its cursor (a light band under the row) clear of
# the name's first letter (as on the options' "Grid"), the
# target's window (the enemy under the cursor
# while the cast is aimed) its name, legible, and the result screen's
# skill-point figure (right-aligned at x 372) stands clear of its caption
# and its clear-rank mark (top right) shows its letter on a gold medal, not
# an empty frame. At the hero's command menu (frame 2,880) the turn strip's
# first face shows whole below the help bar (mean luminance under 150; the
# bar's paper, which covered it, is near 190), the unit window captions its
# figures (HP, MP and Lv, legible left of them) and the terrain window names
# what its figure is (the cell's height). While the cast is aimed, the
# cursor's step down off the enemy onto an empty cell shows its gold arrow
# there (frame 3,030; a texture missing from the disc drew a black square),
# pointing down the screen the way of the press: its wide end lies on the
# far half of the cell (y 256-278) and its point on the near half, so the far
# half holds at least twice the gold (an arrow across the press holds about
# as much in each).
# A contact sheet of three frames, two to a row, has the size of its grid.
SYSTEM_MENU_BOX="0 76 200 168"
SAVE_LINE_BOX="8 88 600 118"
SAVE_BLANK_BOX="60 124 600 190"
OPTION_LABEL_BOX="70 100 280 390"
OPTION_GAUGE_BOX="308 292 570 384"
OPTION_PAST_GAUGE_BOX="571 292 590 384"
RUNE_NAME_BOX="70 100 250 124"
TARGET_NAME_BOX="8 354 196 378"
SKILL_GAP_BOX="375 316 386 342"
RANK_MARK_BOX="410 86 470 146"
STRIP_FACE_BOX="236 44 268 76"
UNIT_CAPTIONS_BOX="480 384 508 432"
TERRAIN_CAPTION_BOX="40 408 120 432"
PAD_ARROW_BOX="330 256 410 300"
PAD_ARROW_FAR_BOX="330 256 410 278"
PAD_ARROW_NEAR_BOX="330 278 410 300"
# cursor_clear FRAME LETTER_BOX WHAT: none of a list cursor's gold (the old
# arrow's) lies over the first letter of the row it marks.
cursor_clear() {
  local n
  n=$(colour_pixels "$1" $2)
  [ "$n" -eq 0 ] || fail "$3: the cursor covers its row's first letter ($n pixels of its gold)"
}
menus() {
  local scripts mkcontact=$mkcontact_tool n m
  scripts="$(dirname "$0")/../../scripts"
  mkdir "$work/card" "$work/card-rune" "$work/menus" "$work/rune"
  { cat "$scripts/save.pad"; printf '10744 0 hold down\n10750 0 release down\n10804 0 hold down\n10810 0 release down\n10864 0 hold cross\n10870 0 release cross\n'; } >"$work/menus.pad"
  "$game" --disc "$disc" --card0 "$work/card-rune" --pad "$scripts/battle-rune.pad" --frames 3370 \
    --dump-frames "$work/rune" --dump-every 10 >"$work/rune.out" 2>&1 &
  rune_pid=$!
  "$game" --disc "$disc" --card0 "$work/card" --pad "$work/menus.pad" --frames 5620 --dump-frames "$work/menus" \
    --dump-every 10 >"$work/menus.out" 2>&1 || fail "menus: $(cat "$work/menus.out")"
  wait "$rune_pid" || fail "menus, rune: $(cat "$work/rune.out")"
  ! grep -q "refused\|not found" "$work/menus.out" "$work/rune.out" || fail "menus: $(cat "$work/menus.out" "$work/rune.out")"
  legible "$work/menus/frame004840.png" $SYSTEM_MENU_BOX 15 10 || fail "the camp's system menu shows $seen"
  legible "$work/menus/frame005180.png" $SAVE_LINE_BOX 10 6 || fail "the save list's first slot shows $seen"
  read -r _ n _ _ _ _ _ _ < <("$frame_text" "$work/menus/frame005180.png" $SAVE_BLANK_BOX)
  [ "$n" -eq 0 ] || fail "the save list's first plate shows $n glyphs of what lies behind it"
  legible "$work/menus/frame005600.png" $OPTION_LABEL_BOX 60 20 || fail "the options' labels show $seen"
  n=$(colour_pixels "$work/menus/frame005600.png" $DATE_PLATE_BOX)
  [ "$n" -eq 0 ] || fail "the camp's options show $n pixels of the date plate around their window"
  n=$(colour_pixels "$work/menus/frame005600.png" $OPTION_GAUGE_BOX gauge)
  [ "$n" -ge 1000 ] || fail "the options' volume gauges show $n pixels of their bars"
  n=$(colour_pixels "$work/menus/frame005600.png" $OPTION_PAST_GAUGE_BOX gauge)
  [ "$n" -eq 0 ] || fail "the options' volume bars reach $n pixels past their gauges"
  legible "$work/rune/frame002950.png" $RUNE_NAME_BOX 6 5 || fail "the rune list shows $seen"
  cursor_clear "$work/rune/frame002950.png" "72 104 92 124" "the rune list"
  cursor_clear "$work/menus/frame005600.png" "70 100 92 120" "the options"
  legible "$work/rune/frame003090.png" $TARGET_NAME_BOX 5 4 || fail "the target's window shows $seen"
  n=$(colour_pixels "$work/rune/frame003030.png" $PAD_ARROW_BOX)
  [ "$n" -ge 500 ] || fail "the cursor's step onto an empty cell shows $n pixels of its gold arrow"
  n=$(colour_pixels "$work/rune/frame003030.png" $PAD_ARROW_FAR_BOX)
  m=$(colour_pixels "$work/rune/frame003030.png" $PAD_ARROW_NEAR_BOX)
  [ "$n" -ge $((2 * m)) ] || fail "the cursor's arrow for a press down points elsewhere ($n gold pixels on the cell's far half, $m on its near half)"
  read -r _ n _ _ _ _ _ _ < <("$frame_text" "$work/rune/frame003360.png" $SKILL_GAP_BOX)
  [ "$n" -eq 0 ] || fail "the result screen's skill-point caption runs into its figure ($n glyphs between them)"
  n=$(colour_pixels "$work/rune/frame003360.png" $RANK_MARK_BOX)
  [ "$n" -ge 1000 ] || fail "the result screen's rank mark shows $n pixels of its gold medal"
  n=$("$frame_colour" "$work/rune/frame002880.png" $STRIP_FACE_BOX | sed -n 's/^luminance //p')
  awk -v l="$n" 'BEGIN { exit !(l < 150) }' || fail "the turn strip's face lies under the help bar (luminance $n)"
  legible "$work/rune/frame002880.png" $UNIT_CAPTIONS_BOX 4 3 || fail "the unit window's captions show $seen"
  legible "$work/rune/frame002880.png" $TERRAIN_CAPTION_BOX 4 3 || fail "the terrain window's caption shows $seen"
  "$mkcontact" "$work/sheet.png" 2 "$work/rune/frame000010.png" "$work/rune/frame000020.png" \
    "$work/rune/frame000030.png" >/dev/null || fail "mkcontact failed"
  [ "$(png_size "$work/sheet.png")" = 332x264 ] || fail "the contact sheet is $(png_size "$work/sheet.png")"
}

# The battle's own screens on the demo disc, in one run of
# scripts/battle-screens.pad: the pre-battle setup's main menu shows its rows'
# texts (frame 2,680); the grid icon that SELECT slides in at the top right
# (2,860) shows its pattern of cells on a dark plate, not a blank light
# square; the stage menu's picture right of the menu (2,940) is a dark plate
# and no tiled copy of the screen (whose help lines would show as text), nor
# a plan with the enemy's red unit on it (a fixed picture cannot follow the
# battle, so it must not read as its map); and
# the battle asks for no effect the disc lacks. Beside it,
# scripts/cleared-skip.pad loads a cleared game's save (mksave --chapter
# 25), which starts the game over with skips allowed: the first battle's
# cut-scene shows the skip icon at the top left (its gold arrows, frame
# 3,080, while the hero's line waits), and START skips it: by frame 3,160
# the icon is gone and the stage's condition panels read, where without
# the press the line would still wait.
SETUP_ROWS_BOX="20 90 200 190"
GRID_ICON_BOX="606 102 626 122"
STAGE_PICTURE_BOX="260 110 630 440"
SKIP_ICON_BOX="16 16 112 40"
CONDITIONS_BOX="220 150 420 180"
screens_battle() {
  local pad n lum skip_pid
  pad="$(dirname "$0")/../../scripts/battle-screens.pad"
  mkdir "$work/card" "$work/frames" "$work/cleared" "$work/skip"
  "$mksave" --chapter 25 "$work/cleared" >/dev/null || fail "screens_battle: mksave --chapter 25"
  "$game" --disc "$disc" --card0 "$work/cleared" --pad "$(dirname "$0")/../../scripts/cleared-skip.pad" --frames 3160 \
    --dump-frames "$work/skip" --dump-every 20 >"$work/skip.out" 2>&1 &
  skip_pid=$!
  "$game" --disc "$disc" --card0 "$work/card" --pad "$pad" --frames 2940 --dump-frames "$work/frames" --dump-every 20 \
    >"$work/run.out" 2>&1 || fail "screens_battle: $(cat "$work/run.out")"
  wait "$skip_pid" || fail "screens_battle, skip: $(cat "$work/skip.out")"
  ! grep -q "refused\|not found\|left out" "$work/run.out" || fail "screens_battle: $(cat "$work/run.out")"
  n=$(colour_pixels "$work/skip/frame003080.png" $SKIP_ICON_BOX)
  [ "$n" -ge 100 ] || fail "the cleared game's cut-scene shows no skip icon ($n pixels of its arrows)"
  n=$(colour_pixels "$work/skip/frame003160.png" $SKIP_ICON_BOX)
  [ "$n" -eq 0 ] || fail "the skip icon stays after the cut-scene was skipped ($n pixels)"
  legible "$work/skip/frame003160.png" $CONDITIONS_BOX 10 6 || fail "START did not skip the cut-scene: the conditions show $seen"
  legible "$work/frames/frame002680.png" $SETUP_ROWS_BOX 15 10 || fail "the setup's main menu shows $seen"
  n=$(colour_pixels "$work/frames/frame002860.png" $GRID_ICON_BOX white)
  [ "$n" -eq 0 ] || fail "the grid icon is a blank light square ($n near-white pixels inside its border)"
  read -r _ n _ _ _ _ _ _ < <("$frame_text" "$work/frames/frame002940.png" $STAGE_PICTURE_BOX)
  [ "$n" -le 3 ] || fail "the stage menu's picture shows $n glyphs of copies of the screen"
  lum=$("$frame_colour" "$work/frames/frame002940.png" $STAGE_PICTURE_BOX | sed -n 's/^luminance //p')
  awk -v l="$lum" 'BEGIN { exit !(l < 120) }' || fail "the stage menu's picture is not a dark plate (luminance $lum)"
  n=$(colour_pixels "$work/frames/frame002940.png" $STAGE_PICTURE_BOX red)
  [ "$n" -eq 0 ] || fail "the stage menu's picture shows $n pixels of a red unit, as a map the battle does not follow"
}

# The screens between battles show their own pictures, not what GS memory
# holds: two runs at a time. scripts/save.pad saves into slot 00 (frame
# 5,300: the save list) while scripts/camp-equip.pad opens the camp's
# equipment menu (frame 4,560); then scripts/world-map-shop.pad goes up to
# the shop's Buy screen (frame 4,920: Medicine under the cursor) while
# scripts/title-empty-card.pad chooses Load, then Continue, with an empty
# card (frame 1,800: Continue's unformatted-card notice) and scripts/load.pad loads the save at
# the title (frame 1,100: the load list). Both lists show the save's
# calendar (the day type's icon, in the hue of fire, the save's day type)
# and its place line (where the card screens bind the world-map texts at the
# title too); the notice ends on the cross button's icon, a white symbol on a
# blue badge (counted as "rune", which neither the notice's plate nor a grey
# tile of GS memory reaches); the equipment menu's rows stand legible on
# their window. The party is the hero and the second member: the camp's
# member list (frame 4,440) holds their two rows, each on its plate (light:
# mean luminance above 150 where the first row's level and name stand), and
# nothing below them, and its status header shows the hero's own portrait,
# the blue one the battle shows (counted as "rain"); the Buy screen's grid
# of who may hold the item shows their two faces, the hero's blue, and
# blank plate after them (mean luminance below 160 over the two, above 190
# over the next four cells); the shop's picture (frame 4,740) fills its
# window (mean luminance below 160, where the window's bare plate is near
# 210), and the count window opened over the item list (frame 4,960) is
# opaque: nothing of the names behind it reads through; the list's cursor stays clear of
# "Medicine" (frame 4,920). Once UP has raised the count to two (frame
# 4,980), its figure ends clear of the "=" after it (the plate between them
# unmarked: mean luminance above 210), and its glyph's rows stand clear of
# the up arrow above them and the down arrow below them. The world map (frame 4,100 of the shop's run)
# shows its scene's ground below the windows, and the load
# screen's card-slot question (frame 900 of the load's run) its looping
# movie below the question: neither box is near-black. The travel question
# (frame 4,180), whose plate lets the map show faintly through, reads
# legibly, and so does the card-slot question's key guide, which has no plate
# on the movie. Under its sun the
# world map's ground (frame 4,500, the map's own menu open) is lit as the
# battle's is: mean luminance over 100 (the ambient light alone gave 43).
# camp-equip.pad then opens Status: the hero's HP page (frame 4,960) ends
# above the money figure, which stays in view (near-white digits), its last
# row ("Eva", "Lck") stands whole on the paper, clear of the plate's ink line
# (mean luminance above 185 over its bottom rows), and its
# left page arrow stands clear of the captions (the paper between them
# unmarked: mean luminance above 200); the second member's unite page
# (5,160) holds its entry's no-attack line. world-map-shop.pad's Sell
# screen (frame 5,300) shows the sack's items beside the member list, not
# under it.
# A run of camp-equip.pad's presses to the camp's party menu goes on to
# Items (frame 4,440), the hero's Equipment (4,800: the Recommended button
# at the bottom left) and the hero's Skills list (5,120: the skill-point
# total at the bottom left). Those windows would cut the date plate
# through, so it steps aside on these screens: none of its warm
# under-picture shows in its corner. The Items view's key guide offers no
# CROSS, which it has no use for (its text log); the list's cost of the
# next level (140) stands whole on the list's plate.
CALENDAR_ICON_BOX="444 92 508 156"
PLACE_LINE_BOX="70 110 330 132"
NOTICE_ICON_BOX="182 206 206 230"
EQUIP_ROWS_BOX="70 78 290 320"
MEMBER_ROW_BOX="0 108 130 134"
MEMBER_BELOW_BOX="0 140 300 330"
MEMBER_PORTRAIT_BOX="404 74 520 134"
FACES_BOX="16 180 80 212"
FIRST_FACE_BOX="16 180 48 212"
NO_FACES_BOX="84 182 204 210"
SHOP_PICTURE_BOX="340 100 600 310"
COUNT_OVER_LIST_BOX="300 166 380 186"
COUNT_EQUALS_GAP_BOX="337 236 349 260"
COUNT_ABOVE_GAP_BOX="316 239 340 244"
COUNT_BELOW_GAP_BOX="316 256 340 259"
WORLD_GROUND_BOX="460 320 640 420"
CARD_MOVIE_BOX="0 280 640 440"
TRAVEL_QUESTION_BOX="200 152 440 252"
KEY_GUIDE_BOX="396 40 630 64"
MONEY_BOX="560 404 620 422"
LAST_ROW_BOX="404 400 628 404"
PAGE_ARROW_GAP_BOX="409 244 414 286"
UNITE_ENTRY_BOX="380 140 620 170"
SELL_SACK_ITEMS_BOX="316 84 620 140"
DATE_PLATE_BOX="16 344 168 440"
SKILL_COST_BOX="270 124 334 148"
# The presses after camp-equip.pad's CROSS on Party: Items and back,
# Equipment for the hero and back to the party menu, Skills for the hero.
PARTY_PRESSES=(8544 cross 8744 triangle 8944 down 9004 cross 9204 cross 9404 triangle 9504 triangle 9644 down
  9704 cross 9904 cross)
party_run() {
  local i
  mkdir "$work/party" "$work/party-card"
  {
    sed -n '1,/^8350 /p' "$(dirname "$0")/../../scripts/camp-equip.pad"
    for ((i = 0; i < ${#PARTY_PRESSES[@]}; i += 2)); do
      printf '%d 0 hold %s\n%d 0 release %s\n' "${PARTY_PRESSES[i]}" "${PARTY_PRESSES[i + 1]}" \
        $((PARTY_PRESSES[i] + 6)) "${PARTY_PRESSES[i + 1]}"
    done
  } >"$work/party.pad"
  "$game" --disc "$disc" --card0 "$work/party-card" --pad "$work/party.pad" --frames 5120 --dump-frames "$work/party" \
    --dump-every 40 --text-log "$work/party.text" >"$work/party.out" 2>&1 || fail "screens, party: $(cat "$work/party.out")"
}
# screen_run NAME CARD PAD FRAMES [EVERY]: plays scripts/PAD on the card
# directory CARD for FRAMES frames, keeping every EVERYth (by default the
# last) in $work/NAME.
screen_run() {
  mkdir -p "$work/$1" "$work/$2"
  "$game" --disc "$disc" --card0 "$work/$2" --pad "$(dirname "$0")/../../scripts/$3" --frames "$4" \
    --dump-frames "$work/$1" --dump-every "${5:-$4}" >"$work/$1.out" 2>&1 || fail "screens, $1: $(cat "$work/$1.out")"
}
screens_menus() {
  local n f pid
  { screen_run equip equip-card camp-equip.pad 5160 40 && screen_run notice empty title-empty-card.pad 1800; } &
  pid=$!
  screen_run save card save.pad 5300
  screen_run load card load.pad 1100 100
  wait "$pid" || exit 1
  screen_run shop shop-card world-map-shop.pad 5300 20 &
  pid=$!
  party_run
  wait "$pid" || exit 1
  n=$(colour_pixels "$work/shop/frame004100.png" $WORLD_GROUND_BOX dark)
  [ "$n" -le 1000 ] || fail "screens: the world map shows $n near-black pixels below its windows"
  n=$("$frame_colour" "$work/shop/frame004500.png" $WORLD_GROUND_BOX | sed -n 's/^luminance //p')
  awk -v l="$n" 'BEGIN { exit !(l > 100) }' || fail "screens: the world map's ground is unlit (luminance $n)"
  cursor_clear "$work/shop/frame004920.png" "304 88 326 108" "screens: the Buy list"
  n=$(colour_pixels "$work/load/frame000900.png" $CARD_MOVIE_BOX dark)
  [ "$n" -le 1000 ] || fail "screens: the load screen shows $n near-black pixels below its card-slot question"
  legible "$work/shop/frame004180.png" $TRAVEL_QUESTION_BOX 30 20 || fail "screens: the travel question shows $seen"
  legible "$work/load/frame000900.png" $KEY_GUIDE_BOX 20 12 || fail "screens: the card-slot question's key guide shows $seen"
  for f in save/frame005300 load/frame001100; do
    n=$(colour_pixels "$work/$f.png" $CALENDAR_ICON_BOX red)
    [ "$n" -ge 1000 ] || fail "screens: $f: the calendar's day icon shows $n pixels of its hue"
    legible "$work/$f.png" $PLACE_LINE_BOX 5 4 || fail "screens: $f: the place line shows $seen"
  done
  n=$(colour_pixels "$work/notice/frame001800.png" $NOTICE_ICON_BOX rune)
  [ "$n" -ge 150 ] || fail "screens: the unformatted-card notice's cross icon shows $n pixels of its blue badge"
  legible "$work/equip/frame004560.png" $EQUIP_ROWS_BOX 40 4 || fail "screens: the equipment menu's rows show $seen"
  luma() { "$frame_colour" "$work/$1.png" "${@:2}" | sed -n 's/^luminance //p'; }
  n=$(luma equip/frame004440 $MEMBER_ROW_BOX)
  awk -v l="$n" 'BEGIN { exit !(l > 150) }' || fail "screens: the member list's row has no plate (luminance $n)"
  read -r _ n _ _ _ _ _ _ < <("$frame_text" "$work/equip/frame004440.png" $MEMBER_BELOW_BOX)
  [ "$n" -eq 0 ] || fail "screens: the member list shows $n glyphs below the party's two rows"
  n=$(colour_pixels "$work/equip/frame004440.png" $MEMBER_PORTRAIT_BOX rain)
  [ "$n" -ge 1000 ] || fail "screens: the member list's header shows $n pixels of the hero's blue portrait"
  n=$(luma shop/frame004920 $FACES_BOX)
  awk -v l="$n" 'BEGIN { exit !(l < 160) }' || fail "screens: the Buy screen's face grid is blank (luminance $n)"
  n=$(colour_pixels "$work/shop/frame004920.png" $FIRST_FACE_BOX rain)
  [ "$n" -ge 500 ] || fail "screens: the Buy screen's first face shows $n pixels of the hero's blue"
  n=$(luma shop/frame004920 $NO_FACES_BOX)
  awk -v l="$n" 'BEGIN { exit !(l > 190) }' || fail "screens: the Buy screen shows faces past the party's two (luminance $n)"
  read -r _ n _ _ _ _ _ _ < <("$frame_text" "$work/shop/frame004960.png" $COUNT_OVER_LIST_BOX)
  [ "$n" -eq 0 ] || fail "screens: the Buy count window lets $n glyphs of the item list read through"
  n=$(luma shop/frame004980 $COUNT_EQUALS_GAP_BOX)
  awk -v l="$n" 'BEGIN { exit !(l > 210) }' || fail "screens: the Buy count runs into its \"=\" (luminance $n)"
  for f in "$COUNT_ABOVE_GAP_BOX" "$COUNT_BELOW_GAP_BOX"; do
    n=$(luma shop/frame004980 $f)
    awk -v l="$n" 'BEGIN { exit !(l > 210) }' || fail "screens: the Buy count's arrows cut into its figure (box $f: luminance $n)"
  done
  n=$(luma shop/frame004740 $SHOP_PICTURE_BOX)
  awk -v l="$n" 'BEGIN { exit !(l < 160) }' || fail "screens: the shop's picture window is a bare plate (luminance $n)"
  n=$(colour_pixels "$work/equip/frame004960.png" $MONEY_BOX white)
  [ "$n" -ge 30 ] || fail "screens: the status page covers the money figure ($n of its white pixels show)"
  n=$(luma equip/frame004960 $LAST_ROW_BOX)
  awk -v l="$n" 'BEGIN { exit !(l > 185) }' || fail "screens: the status page's last row runs onto the plate's edge (luminance $n)"
  n=$(luma equip/frame004960 $PAGE_ARROW_GAP_BOX)
  awk -v l="$n" 'BEGIN { exit !(l > 200) }' || fail "screens: the status page's left arrow runs into its captions (luminance $n)"
  legible "$work/equip/frame005160.png" $UNITE_ENTRY_BOX 8 6 || fail "screens: the second member's unite page shows $seen"
  legible "$work/shop/frame005300.png" $SELL_SACK_ITEMS_BOX 10 6 || fail "screens: Sell's sack items beside the member list show $seen"
  for f in 4800 5120; do
    n=$(colour_pixels "$work/party/frame00$f.png" $DATE_PLATE_BOX)
    [ "$n" -eq 0 ] || fail "screens: frame $f of the party screens shows $n pixels of the date plate under their windows"
  done
  n=$(awk '$1 == 4440 && $3 == 42 && $2 >= 400' "$work/party.text")
  [ -n "$n" ] && [[ $n != *CROSS* ]] || fail "screens: the camp's Items view has the key guide \"${n#* * * }\""
  legible "$work/party/frame005120.png" $SKILL_COST_BOX 3 2 || fail "screens: the skill list's cost shows $seen on its plate"
}

# Nothing the screens ask for is missing, and what they show is the game's
# state: every pad script of scripts/ plays with GS drawing off (no pixel is
# looked at) and prints no "missing " line and no "effect data ... left out"
# line, but for the items the README's "Not done" column names (in
# backticks, with the reason), so that the two cannot drift; the same runs
# write the text and state logs, which tests/app/screen_state.awk compares
# (the member lists, the unit panel's and the equipment's figures, the
# companion dialogs, the save lists' and the title cards' chapters, the free
# space the save screen shows after its write, figures clear of the words
# before them, the game-over screen's words and where its choice leads
# (battle-menus.pad loses the battle and fights on), and what
# every open window and drawn plate holds, from the frame it opens). MISSING_RUNS gives each script its frames; runs joined by +
# play in turn on one card (load.pad needs save.pad's save; cleared-card
# writes a cleared game's save with mksave); a third field plays the run
# in that console language (--language: camp-equip.pad's equipment and
# status screens in French, whose menu pictures the README names). A script of
# scripts/ not in it fails the check. The two parts take every other run.
MISSING_RUNS=(battle.pad:3970 battle-menus.pad:7600 battle-rune.pad:4150 battle-screens.pad:3700 camp-equip.pad:6360
  camp-equip.pad:5200:2 cast-start.pad:4150 movie-skip.pad:440 new-game.pad:4170 save.pad:5670+load.pad:2690
  title-empty-card.pad:2300 world-map-shop.pad:6430 cleared-card+cleared-skip.pad:3300)
missing_items() {
  local first=$1 scripts readme allowed i run step pad frames lang name out running=0 listed
  scripts="$(dirname "$0")/../../scripts"
  readme="$(dirname "$0")/../../README.md"
  listed=" ${MISSING_RUNS[*]//+/ } "
  for pad in "$scripts"/*.pad; do
    [[ $listed == *" $(basename "$pad"):"* ]] || fail "missing: $(basename "$pad") has no entry in MISSING_RUNS"
  done
  # The "Not done" column: the fourth field of the README's table rows.
  allowed=$(awk -F'|' '/^\| / && NF >= 6 { print $4 }' "$readme" | grep -o '`[^`]*`' | tr -d '`' |
    grep -E '^missing |^effect data .* left out$' || true)
  for ((i = first; i < ${#MISSING_RUNS[@]}; i += 2)); do
    run=${MISSING_RUNS[$i]}
    (
      mkdir "$work/card$i"
      IFS=+ read -ra steps <<<"$run"
      for step in "${steps[@]}"; do
        if [ "$step" = cleared-card ]; then
          "$mksave" --chapter 25 "$work/card$i" >/dev/null || { echo "FAILED: missing, mksave --chapter 25"; exit 1; }
          continue
        fi
        IFS=: read -r pad frames lang <<<"$step"
        name=$pad
        [ -z "$lang" ] || name=${pad%.pad}-language$lang.pad
        "$game" --disc "$disc" --card0 "$work/card$i" --pad "$scripts/$pad" --frames "$frames" --no-drawing \
          --language "${lang:-1}" --text-log "$work/$name.text" --state-log "$work/$name.state" \
          >"$work/$name.out" 2>&1 || { echo "FAILED: missing, $name: $(cat "$work/$name.out")"; exit 1; }
      done
    ) &
    # Two at a time, as the other parts run.
    running=$((running + 1))
    if [ "$running" -ge 2 ]; then
      wait -n || exit 1
      running=$((running - 1))
    fi
  done
  for ((; running > 0; running--)); do wait -n || exit 1; done
  # What the screens show agrees with the game's state (screen_state.awk);
  # load.pad's save lists show the chapter save.pad saved. The disc's builder
  # names its plates and the words on its title cards.
  local screens=""
  "$mkdemodisc" --plates >"$work/plates" && "$mkdemodisc" --card-captions >"$work/cards" ||
    fail "missing: mkdemodisc cannot list the plates and title cards"
  for f in "$work"/*.pad.state; do
    local saved=""
    [ "$(basename "$f")" = load.pad.state ] && saved=$(awk '$2 == "chapter" { c = $3 } END { print c }' "$work/save.pad.state")
    while read -r line; do
      # The Buy screen's Armour list stands empty, as
      # the README's "Not done" says: the first shop's fixed stock holds none
      # of the demo's armour.
      [ "$(basename "$f")" = world-map-shop.pad.state ] && [[ $line == *": the window at 296, 72 (336 x 272) holds nothing" ]] &&
        continue
      screens+="  $(basename "$f" .state): $line"$'\n'
    done < <(awk -v saved="$saved" -v plates="$work/plates" -v cards="$work/cards" -f "$(dirname "$0")/screen_state.awk" \
      "$f" "${f%.state}.text")
  done
  # The save screen's header, once the save is written, gives the free space
  # that the load screen then reads from the card.
  if [ -f "$work/load.pad.text" ]; then
    local written read_back
    written=$(awk '$2 == 42 && $3 == 16 && $NF == "free" { v = $(NF - 1) } END { print v }' "$work/save.pad.text")
    read_back=$(awk '$2 == 42 && $3 == 16 && $NF == "free" { print $(NF - 1); exit }' "$work/load.pad.text")
    [ -n "$read_back" ] && [ "$written" = "$read_back" ] ||
      screens+="  save.pad: the save screen's header reads \"$written\" free after the write, the card \"$read_back\""$'\n'
  fi
  out=""
  for f in "$work"/*.pad.out; do
    while read -r line; do
      grep -qxF -- "$line" <<<"$allowed" || out+="  $(basename "$f" .out): $line"$'\n'
    done < <(grep -E '^missing |^effect data .* left out$' "$f" | sort -u)
  done
  [ -z "$out" ] || out="the screens asked for what the disc lacks (the README's \"Not done\" names no reason):"$'\n'"$out"
  [ -z "$screens" ] || out+="the screens disagree with the game's state:"$'\n'"$screens"
  [ -z "$out" ] || fail "$out"
}

case $part in
frames | refusals | interrupt | readable | battle | cards | workers | movies | particles | magic | menus | screens_battle | screens_menus) "$part" ;;
missing1) missing_items 0 ;;
missing2) missing_items 1 ;;
*) fail "no part '$part' (frames, refusals, interrupt, readable, battle, cards, workers, movies, particles, magic, menus, screens_battle, screens_menus, missing1, missing2)" ;;
esac
echo "game run, $part: passed"
