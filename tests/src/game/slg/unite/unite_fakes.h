// A small battle field for the unite attacks and the talk events, answered
// through the linker: units with a leading character, a cell, a side, a
// mount, statuses and unite points; cell heights; formations; game and
// character flags; the rune start the unite attack asks for.
#pragma once
#include <map>
#include <set>
#include <vector>

#include "src/game/slg/slg_grid.h"

struct UniteFakeUnit {
    int chara = 0;
    int v = 0, h = 0;
    int type = 0;        // 0 player
    int ride_type = 0;   // the mount's ride type, 0 none
    int partner = 0;     // character in slot 1
    unsigned long status = 0;
    int points[4] = {};
};

struct UniteFake {
    std::map<int, UniteFakeUnit> units;
    std::map<int, int> heights;               // v * 100 + h
    std::map<int, int> flags;                 // game flags
    std::set<long> chara_flags;               // chara * 10000 + flag
    std::map<long, int> chara_points;         // chara * 10 + no
    std::map<int, int> effect_cells;          // unite -> cells of its area in the forced direction (default 1)
    std::vector<SLGGRID_POS> rune_cells;      // cells the unite start aimed at
    int unit_changed = -1, joined = 0, friends_added = 0;
};

extern UniteFake uf;
void UniteFakeReset();
