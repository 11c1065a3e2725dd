// The battle windows' neighbours as their tests script them: the turn queue,
// units and their characters, the turn step, the forecasts, the grid cell
// under the cursor, the pad and the battle mode; recorders of the 2D objects,
// faces, texts and messages drawn and of the sounds played.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "src/game/slg/sys/slg_savedata.h"
#include "tests/support/menu_harness.h"
#include "tests/support/slg_task_fake.h"

struct Obj {
    int tex, x, y, a;
    float sx;
};
struct Face {
    int chara, x, y;
};
struct Str {
    int x, y, right;
    std::string s;
    int a = 128;
};
struct Msg {
    int type, id, x, y, align;
};

struct WinFake {
    // The turn queue: units in order, and their wait types.
    std::vector<int> queue;
    std::map<int, int> wait_type;
    int battle_units = 2;
    int mode = 1;                                   // battle mode
    float help_bar = 1.0f;                          // help bar hidden
    // Units: unit -> character, type, attribute of the character.
    std::map<int, int> chara, type, attr, hp, max_hp, lv, exp, status;
    std::map<int, int> swallowed_by;                // unit -> the unit that swallowed it
    int cursor_unit = -1;                           // unit under the map cursor
    int current = -1;                               // acting unit
    int step = 0;                                   // turn step
    int ai_turn = 0, ai_speed = 2, chanting = 0;
    int event = 0;
    // Forecasts.
    int hit = 0, damage = 0, status_per = 0, counter_per = 0, counter_hit = 0, counter_damage = 0;
    std::set<int> areas;                            // areas the target stands in
    int magic = 0, magic_efct = 0, target_attr = 0;
    // The cell under the cursor.
    int cell_attr = 0, cell_kind = 0, cell_height = 0, cursor_only = 0;
    // Pad: buttons repeating and held this frame; functions newly pressed.
    unsigned short repeat = 0, press = 0;
    std::set<int> push;
    // Recorders.
    std::vector<Obj> objects;
    std::vector<Face> faces;
    std::vector<Str> texts;
    std::vector<Msg> msgs;
    std::vector<int> se;
    // Level-up snapshot: unit parameters 0 (HP) to 8 and their rises.
    std::map<int, int> param, rise;
    int level = 1, up_level = 0;
    std::vector<int> balloons;                      // units given a level-up line
    // Result: the rank, rewards, earnings and the found items (id, count).
    int rank = 0, rank_item = 0, sp_item = 0, sp_pass = 0, s_rank_item = 0;
    int potch = 0, skill = 0, base_potch[4] = {}, base_skill[4] = {};
    std::vector<std::pair<int, int>> found;
    std::vector<int> dialogs, sack;                 // reward dialogs queued, items added
    int dialog_frames = 0;                          // frames the dialogs still run
    std::vector<int> loads, frees;                  // data files
    std::map<int, int> flags;
    // Stage title: the map, the camera's length in frames, the fade.
    int map_id = 320, camera_frames = 100, camera_calls = 0, fade_out = 0, fade_done = 0;
    int game_mode = -1;                             // the last mode set
    // Tutorial: the subtitle page, calls into the turn strip, the cursor,
    // the grid's attribute cells (v * 256 + h) and the units given balloons.
    int page = 0;
    std::vector<std::string> strip;                 // "alpha f x y", "move f x y", "cursor n", "switch n"
    int cursor_lock = 0;
    std::vector<std::pair<int, int>> cursor_set;    // (v, h)
    int grid_v = 8, grid_h = 8;
    std::set<int> attr_cells;
    std::vector<int> balloon_units;
    int exist_tutorial = 1;
    int sub = 0;                                    // the question window's answer
    SLG_TURN_PRIM prim[130]{};
};
extern WinFake wf;

// Menu system, 2D pools and messages with the fakes reset; Draw runs the
// frame's 2D and 3D tasks into the recorders (cleared first).
class WinTest : public MenuTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void Draw();
    // The objects drawn of one texture.
    std::vector<Obj> Drawn(int tex) const;
    // Whether a text was drawn at (x, y).
    const Str* TextAt(int x, int y) const;
};
