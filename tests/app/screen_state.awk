# Compares what a run's screens show (game --text-log) with the game's state
# (game --state-log) and prints one line a disagreement, the first frame
# each is seen at:
# - every member of the party has a name;
# - a member list (a column of level figures at the left, each row's name
#   36 pixels right of its figure), once it stands still, shows a row a
#   member, each named, as many rows as members (up to six);
# - the unit panel at the top right (name, level below it) shows a party
#   member's level, and the status figures under it (HP now and maximum, the
#   eight figures in two columns, attack and defence) and the equipment's
#   comparison column (figures 1 to 8, attack, defence) the unit's, once
#   they stand still;
# - "X became a companion." and "X joined the party." name a character
#   who is a member when it shows, was not 120 frames before, and was not
#   before a row of a member list or the unit in the unit panel;
# - the battle's decide window's answers each start with a button's icon;
# - a memory card question that a choice opens follows a help line that
#   speaks of a save, a load or a card;
# - "Chapter N" (the save lists) is the chapter of the game running, or
#   with no game running (chapter 0) the saved one (-v saved=N);
# - a menu window that stands open holds a text, a picture or a window (a
#   window of texts alone draws one of them inside it), and
#   a plate drawn whole (a 2D object with a window texture that holds
#   nothing of its own, -v plates=FILE from mkdemodisc --plates) has a
#   text, another object or a menu window inside it;
# - a title card drawn (the state's card: data file and picture) shows the
#   chapter of the game running, by the words its picture was made with
#   (-v cards=FILE from mkdemodisc --card-captions);
# - a window holds its contents from the first frame it stands open, not
#   from the frame after.
# - a figure does not start inside the words before it on its row (at 6
#   pixels a letter, less than any glyph but an icon takes);
# - two pictures with words of their own (the game-over screen's, data file
#   15 in the same list) are not drawn over each other;
# - the game-over choice the player keeps (the one drawn alone after both
#   were) says what follows: "...title" play's end (mode 2), any other a
#   battle again (mode 4).
# Usage: awk -v saved=N -v plates=FILE -v cards=FILE -f screen_state.awk STATE TEXT
function fail(key, what) {
  if (!(key in failed)) {
    failed[key] = 1
    print what
  }
}
# The state at frame f: the last snapshot that starts at or before it.
function snap_at(f,   k) {
  for (k = nsnap; k >= 1; k--) if (snap_frame[k] <= f) return k
  return 0
}
function is_member(k, name,   i) {
  for (i = 1; i <= nmem[k]; i++) if (mem_name[k, i] == name) return i
  return 0
}
# Frame checks, once a frame's lines are all read.
function check_frame(f,   k, i, j, n, y, x, name, rows, named, m, col, cmp, sig, kv, still) {
  if (f < 0) return
  k = snap_at(f)
  check_plates(f)
  check_window_texts(f)
  check_openings(f)
  check_game_over(f)
  check_figures(f)
  # The member list: level figures at x 40..64, the name 30..44 pixels right.
  rows = 0; named = 0
  for (i = 1; i <= nline; i++) {
    if (lx[i] < 40 || lx[i] > 64 || lt[i] !~ /^[0-9]+$/) continue
    y = ly[i]; name = ""
    for (j = 1; j <= nline; j++)
      if (ly[j] == y && lx[j] - lx[i] >= 30 && lx[j] - lx[i] <= 44 && lt[j] !~ /^[0-9]+$/) name = lt[j]
    row_y[++rows] = y; row_name[rows] = name
    if (name != "") named++
  }
  # Checked once the list has stood still for ten frames (its rows open one
  # a frame).
  sig = ""
  for (i = 1; i <= rows; i++) sig = sig row_y[i] ":" row_name[i] ";"
  if (sig != list_sig) { list_sig = sig; list_since = f }
  if (rows >= 2 && named >= 1 && f - list_since >= 10) {
    for (i = 1; i <= rows; i++) {
      if (row_name[i] == "") {
        fail("nameless " row_y[i], "frame " f ": the member list's row at y " row_y[i] " has a level and no name")
        continue
      }
      listed[row_name[i]] = 1
      if (!is_member(k, row_name[i])) fail("listed " row_name[i], "frame " f ": the member list shows " row_name[i] ", who is not in the party")
    }
    n = nmem[k] < 6 ? nmem[k] : 6
    if (rows != n) fail("rows " rows " " n, "frame " f ": the member list has " rows " rows for a party of " nmem[k])
  }
  # The unit panel: a name at x 570..600, its level 22 pixels below; a unit
  # shown there is one of the party's side. Its figures are right-aligned in
  # their fields (the log gives where each starts: 16 pixels further right
  # for each figure fewer), and checked once the panels stand still, not
  # while they slide past the columns.
  sig = ""
  for (i = 1; i <= nline; i++) if (lt[i] ~ /^[0-9]+$/) sig = sig lx[i] "," ly[i] ";"
  still = sig == figures_sig
  figures_sig = sig
  for (i = 1; i <= nline && still; i++) {
    if (lx[i] < 570 || lx[i] > 600 || lt[i] ~ /^[0-9]+$/) continue
    y = ly[i]
    for (j = 1; j <= nline; j++) if (lx[j] >= 560 && lx[j] <= 592 && ly[j] == y + 22 && lt[j] ~ /^[0-9]+$/) listed[lt[i]] = 1
    m = is_member(k, lt[i])
    if (!m) continue
    for (j = 1; j <= nline; j++) {
      if (lx[j] < 560 || lx[j] > 592 || ly[j] != y + 22) continue
      if (lt[j] != mem_level[k, m]) fail("level " lt[i], "frame " f ": the unit panel shows " lt[i] " at level " lt[j] ", the unit's is " mem_level[k, m])
    }
    # The equipment's comparison column (x 520..545, rows of 24 from 72 below
    # the name) or else the status figures.
    cmp = 0
    for (j = 1; j <= nline; j++)
      if (lx[j] >= 520 && lx[j] <= 545 && (ly[j] == y + 72 || ly[j] == y + 264) && lt[j] ~ /^[0-9]+$/) cmp++
    # (the status panel has nothing there)
    for (j = 1; j <= nline; j++) {
      if (lt[j] !~ /^[0-9]+$/) continue
      x = lx[j]; col = ""
      if (cmp >= 2) {
        # Its rows: figures 1 to 8, attack, defence.
        n = (ly[j] - y - 72) / 24
        if (x >= 520 && x <= 545 && n == int(n) && n >= 0 && n < 8) col = "figure " (n + 1) "=" mem_p[k, m, n + 1]
        if (x >= 520 && x <= 545 && n == 8) col = "attack=" mem_atk[k, m]
        if (x >= 520 && x <= 545 && n == 9) col = "defence=" mem_def[k, m]
      } else {
        # Status: HP now and maximum 72 below the name, attack and defence
        # 192 below, the eight figures 240 below in two columns of four.
        if (ly[j] == y + 72 && x >= 530 && x <= 552) col = "hp now=" mem_hp[k, m]
        if (ly[j] == y + 72 && x >= 595 && x <= 615) col = "maximum HP=" mem_p[k, m, 0]
        if (ly[j] == y + 192 && x >= 490 && x <= 512) col = "attack=" mem_atk[k, m]
        if (ly[j] == y + 192 && x >= 595 && x <= 615) col = "defence=" mem_def[k, m]
        if (ly[j] >= y + 240 && ly[j] <= y + 312 && (ly[j] - y - 240) % 24 == 0) {
          n = (ly[j] - y - 240) / 24
          if (x >= 490 && x <= 512) col = "figure " (n + 1) "=" mem_p[k, m, n + 1]
          if (x >= 595 && x <= 615) col = "figure " (n + 5) "=" mem_p[k, m, n + 5]
        }
      }
      if (col == "") continue
      n = split(col, kv, "=")
      if (lt[j] != kv[2]) fail("figure " lt[i] " " kv[1], "frame " f ": " lt[i] "'s " kv[1] " shows " lt[j] ", the unit's is " kv[2])
    }
  }
}
BEGIN {
  while (plates != "" && (getline line < plates) > 0) plate[line + 0] = 1
  while (cards != "" && (getline line < cards) > 0) {
    split(line, w, " ")
    caption[w[1] " " w[2]] = substr(line, length(w[1]) + length(w[2]) + 3)
    if (w[1] == 15) over_words[w[2]] = caption[w[1] " " w[2]]
  }
}
# Whether x, y lies inside object j.
function inside(x, y, j) { return x >= ox[j] && x < ox[j] + ow[j] && y >= oy[j] && y < oy[j] + oh[j] }
# A plate drawn whole and opaque for ten frames with nothing inside it. The
# result screen's item panel is let be: it lists the items the stage gave,
# and no unit of the demo's one battle drops any.
function check_plates(f,   j, i, held, key) {
  for (j = 1; j <= nobj; j++) {
    if (!(ot[j] in plate) || oa[j] < 128 || ow[j] < 64 || oh[j] < 32 || ot[j] == 17726 || ot[j] == 18165) continue
    held = 0
    for (i = 1; i <= nline && !held; i++) held = inside(lx[i], ly[i], j)
    for (i = 1; i <= nobj && !held; i++) held = i != j && oa[i] > 0 && !(ot[i] in plate) && inside(ox[i], oy[i], j)
    for (i = 1; i <= nwin && !held; i++) held = inside(wx[i], wy[i], j)
    key = ot[j] " " ox[j] " " oy[j] " " ow[j] " " oh[j]
    if (held) { empty_plate[key] = 0; continue }
    if (++empty_plate[key] == 10)
      fail("plate " key, "frame " f ": the plate " ot[j] " at " ox[j] ", " oy[j] " (" ow[j] " x " oh[j] ") holds nothing")
  }
}
# A figure logged inside the words before it on its row.
function check_figures(f,   i, j, words) {
  for (j = 1; j <= nline; j++) {
    if (lt[j] !~ /^[0-9]+$/) continue
    for (i = 1; i <= nline; i++) {
      if (ly[i] != ly[j] || lx[i] >= lx[j] || lt[i] ~ /^[0-9 ]*$/) continue
      words = lt[i]
      gsub(/\{[0-9a-f]+\}/, "XX", words)
      if (lx[j] < lx[i] + 6 * length(words))
        fail("inside " lt[i] " " lx[j], "frame " f ": the figure " lt[j] " at " lx[j] ", " ly[j] " starts inside \"" lt[i] "\" (from x " lx[i] ")")
    }
  }
}
# The game-over pictures drawn this frame: words over words, and which
# choice stands alone once both were shown.
function check_game_over(f,   i, j, shown, one) {
  shown = 0
  for (j = 1; j <= nobj; j++) {
    if (!(ot[j] in over_words) || oa[j] <= 0) continue
    if (ot[j] == 18131 || ot[j] == 18132) { shown++; one = ot[j] }
    if (over_words[ot[j]] == "") continue
    for (i = 1; i < j; i++)
      if (ot[i] in over_words && over_words[ot[i]] != "" && oa[i] > 0 && ot[i] != ot[j] &&
          ox[i] < ox[j] + ow[j] && ox[j] < ox[i] + ow[i] && oy[i] < oy[j] + oh[j] && oy[j] < oy[i] + oh[i])
        fail("words " ot[i] " " ot[j], "frame " f ": the picture \"" over_words[ot[j]] "\" is drawn over \"" over_words[ot[i]] "\"")
  }
  if (shown == 2) both_choices = 1
  if (shown == 1 && both_choices) { kept = one; kept_frame = f }
}
# The mode the game-over choice led to: the first after the screen's.
function check_choice(   k, want) {
  if (kept == "") return
  for (k = 1; k <= nsnap; k++) if (snap_frame[k] > kept_frame && snap_mode[k] != 8) break
  if (k > nsnap) return
  want = over_words[kept] ~ /title$/ ? 2 : 4
  if (snap_mode[k] != want)
    fail("choice " kept, "frame " kept_frame ": the game-over choice \"" over_words[kept] "\" led to mode " snap_mode[k])
}
# A window that holds only texts, open for ten frames with none of them
# drawn inside it (texts whose strings are empty). One slid wholly off the
# screen's left or top lays out no text.
function check_window_texts(f,   j, i, held, key) {
  for (j = 1; j <= nwin; j++) {
    if (ww[j] <= 0 || wh[j] <= 0 || wt[j] == 0 || wo[j] > 0 || wx[j] + ww[j] <= 0 || wy[j] + wh[j] <= 0) continue
    held = 0
    for (i = 1; i <= nline && !held; i++)
      held = lx[i] >= wx[j] && lx[i] < wx[j] + ww[j] && ly[i] >= wy[j] && ly[i] < wy[j] + wh[j]
    key = wx[j] " " wy[j] " " ww[j] " " wh[j]
    if (held || blank_last[key] != f - 1) blank_window[key] = 0
    blank_last[key] = f
    if (held) continue
    if (++blank_window[key] == 10)
      fail("blank " key, "frame " f ": the window at " wx[j] ", " wy[j] " (" ww[j] " x " wh[j] ") draws none of its texts")
  }
}
# A window that stands open empty on its first frame and holds something
# on the next: its contents were set a frame late, so that frame shows a
# bare plate.
function check_openings(f,   key) {
  for (key in now_open)
    if (key in opened_empty && opened_empty[key] == last_frame && now_open[key])
      fail("late " key, "frame " last_frame ": the window at " win_at[key] " opens empty, its contents a frame later")
  delete opened_empty
  for (key in now_open) if (!(key in was_open) && !now_open[key]) opened_empty[key] = f
  delete was_open
  for (key in now_open) was_open[key] = 1
  delete now_open
  last_frame = f
}
FNR == NR {
  if ($2 == "card") { snap_card[nsnap] = $3 " " $4; snap_card_tex[nsnap] = $4; next }
  if ($2 == "mode") { snap_mode[nsnap] = $3; next }
  # The state: "FRAME chapter N" starts a snapshot, "FRAME member ID LEVEL HP
  # P0..P8 ATTACK DEFENCE NAME" adds a member to it.
  if ($2 == "chapter") {
    snap_frame[++nsnap] = $1; snap_chapter[nsnap] = $3; nmem[nsnap] = 0
  } else if ($2 == "member") {
    m = ++nmem[nsnap]
    mem_level[nsnap, m] = $4; mem_hp[nsnap, m] = $5
    for (p = 0; p < 9; p++) mem_p[nsnap, m, p] = $(6 + p)
    mem_atk[nsnap, m] = $15; mem_def[nsnap, m] = $16
    name = ""
    for (i = 17; i <= NF; i++) name = name (i > 17 ? " " : "") $i
    mem_name[nsnap, m] = name
    if (name == "") fail("nameless member " $3, "frame " $1 ": party member " $3 " has no name")
  }
  next
}
FNR == 1 { frame = -1 }
$1 != frame {
  check_frame(frame)
  frame = $1; nline = 0; nobj = 0; nwin = 0
}
# An open window with nothing in it, seen for ten frames (one without a size
# draws nothing). The battle tutorial's status-effect page (a window of no
# size at 0, 0 that holds its ten boxes and its picture) leaves the boxes
# past its last status empty: the page's picture over them, which the log
# does not list, holds the words.
$2 == "window" {
  wx[++nwin] = $3; wy[nwin] = $4; ww[nwin] = $5; wh[nwin] = $6; wt[nwin] = $7; wo[nwin] = $8 + $9
  key = $3 " " $4 " " $5 " " $6
  if ($5 > 0 && $6 > 0) now_open[key] = now_open[key] || $7 + $8 + $9 > 0
  win_at[key] = $3 ", " $4 " (" $5 " x " $6 ")"
  if ($3 == 0 && $4 == 0 && $5 == 0 && $6 == 0 && $7 + $8 == 0 && $9 == 11) status_page = $1
  if (status_page == $1 && $5 == 292 && $6 == 80) next
  if ($5 > 0 && $6 > 0 && $7 + $8 + $9 == 0 && ++empty_window[key] == 10)
    fail("window " key, "frame " $1 ": the window at " $3 ", " $4 " (" $5 " x " $6 ") holds nothing")
  next
}
# A 2D object drawn; the title card set up, once drawn, names the game's
# chapter.
$2 == "object" {
  ox[++nobj] = $3; oy[nobj] = $4; ow[nobj] = $5; oh[nobj] = $6; ot[nobj] = $7; oa[nobj] = $8
  k = snap_at(frame)
  if ($8 > 0 && snap_card[k] != "" && snap_card_tex[k] == $7) {
    if (!(snap_card[k] in caption)) fail("card " snap_card[k], "frame " frame ": the title card " snap_card[k] " has no known words")
    else if (caption[snap_card[k]] != "Chapter " snap_chapter[k])
      fail("card " snap_card[k], "frame " frame ": the title card shows \"" caption[snap_card[k]] "\", the game's chapter is " snap_chapter[k])
  }
  next
}
{
  text = $0
  sub(/^[^ ]* [^ ]* [^ ]* /, "", text)
  lx[++nline] = $2; ly[nline] = $3; lt[nline] = text
  # The help line begins at 32, 16: a figure or a letter there alone is the
  # value of a line whose words are missing.
  if ($2 == 32 && $3 == 16 && text ~ /^([0-9]+|[A-Z])$/)
    fail("bare help " text, "frame " frame ": the help line reads only \"" text "\"")
  # A help line stands at 32 or 40, 16. A memory card question opened
  # by a choice (a help line shown up to 120 frames before) follows one
  # whose help line says it saves, loads or uses a card.
  if ($3 == 16 && ($2 == 32 || $2 == 40)) { help = text; help_frame = frame }
  if (text == "Please select MEMORY CARD slot." && help_frame != "" && frame - help_frame <= 120 &&
      help !~ /[Ss]ave|[Ll]oad|card/)
    fail("card question " help, "frame " frame ": the memory card question follows \"" help "\", which says nothing of a save")
  # The battle's decide window, slid in, prints its answers at x 21, y 119
  # and 143 (131 alone); it has no cursor, so each names its button.
  if ($2 == 21 && ($3 == 119 || $3 == 131 || $3 == 143) && text !~ /^\{e00[0-3]\}/)
    fail("answer " text, "frame " frame ": the decide window's answer \"" text "\" names no button")
  k = snap_at(frame)
  if (match(text, / (became a companion|joined the party)\.$/)) {
    who = substr(text, 1, RSTART - 1)
    if (!(who in joined)) {
      joined[who] = frame
      if (who in listed) fail("joined " who, "frame " frame ": \"" text "\", but " who " was in the member list or the unit panel before")
      if (is_member(snap_at(frame - 120), who)) fail("joined " who, "frame " frame ": \"" text "\", but " who " was in the party before")
    }
    if (!is_member(k, who)) fail("joined not " who, "frame " frame ": \"" text "\", but " who " is not in the party")
  }
  if (match(text, /^Chapter [0-9]+$/)) {
    n = substr(text, 9) + 0
    want = snap_chapter[k] + 0 ? snap_chapter[k] : saved
    if (n != want) fail("chapter " n, "frame " frame ": \"" text "\", the " (snap_chapter[k] + 0 ? "game's" : "save's") " chapter is " want)
  }
}
END { check_frame(frame); check_choice() }
