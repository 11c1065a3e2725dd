// The unit turn's neighbours as its tests script them: the pad's function
// keys and the stick, the command chosen from the command list, the AI's
// action list, the field's answers on moves and attacks, unit statuses and
// sizes, the turn order and the AI speed; recorders of sounds, moves,
// attacks, bookings and the break and retry requests.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "src/game/slg/slg_ai.h"
#include "src/game/slg/sys/slg_savedata.h"

struct TurnFake {
    std::set<int> push;                 // function keys newly pressed this frame
    std::set<int> repeat, press;        // function keys repeating / held
    float stick_x = 0, stick_y = 0;
    std::map<int, int> select;          // menu -> the next answer of SlgMenu_GetSelect (used once)
    std::set<int> scripted_menus{0};    // menus whose answers come from `select`
    std::function<int(SLG_AI_RESULT_WORK*)> ai;   // null: one WAIT at once
    int ai_calls = 0;
    std::set<long> bad_cells;           // cells (v * 256 + h) no move may end on
    std::set<int> no_attack;            // targets that may not be attacked
    int move_frames = 2;                // frames a move lasts
    std::map<int, int> status;          // unit -> status bits
    std::map<int, int> size, chara;     // unit -> size (0), leading character (1)
    int ai_speed = 2;
    int suspend_answer = 0;             // SlgMcStepSuspendResumeMain's answer
    SLG_TURN_PRIM entry{};              // the current turn entry
    std::vector<int> turn_order;
    std::vector<int> se;
    std::vector<std::pair<int, int>> moves, attacks, dir_attacks;   // (unit, cell or target or dir)
    std::vector<int> booked;            // units whose turn was booked
    int breaks = 0, retries = 0, title_selection = -1, simulation_change = -1;
    std::map<int, int> move_area, attack_area;   // unit -> last area switch
};
extern TurnFake tf;
