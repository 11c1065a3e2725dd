// The battle spine as the stage, condition and clear-rank tests script it:
// the prepared party with its placement, created groups, the stage's
// statistics, turn counts, the acting unit and the day of the week.
#pragma once
#include <map>
#include <set>

#include "src/game/slg/slg_grid.h"

struct SpineFake {
    struct Slot {
        int chara = 0, mount = 0;
        SLGGRID_POS pos{-1, -1};
        int dir = -1;
        unsigned flags = 0;   // 1 forced, 2 placed, 4 left out
    };
    Slot party[12];
    std::set<int> created_groups;
    int total_turn = 0, week = 1;
    int current_unit = -1;           // the unit whose turn it is
    std::map<int, int> unit_turns;   // unit -> turns it has taken
    int friend_damage = 0, enemy_damage = 0, exp = 0, good_atr = 0;
    int friend_num = 0, enemy_num = 0, attack_num = 0;
    int clear_rank_num[4] = {};
};
extern SpineFake sfake;
