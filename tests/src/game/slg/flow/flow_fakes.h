// The battle flow's neighbours as its tests script them: the decide button,
// the decide window, units with speed and magic parameters, item limits and
// the placement calls.
#pragma once
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

// Two vertical blanks at 59.94 Hz: one game frame of the battle.
constexpr float kGameFrameDT = 2.0f / 59.94f + 2e-7f;

struct FlowFakes {
    int decide = 0;      // the decide button's new press this frame
    int end_loop = 0;    // SlgMenu_EndLoop calls
    // Units: when on, the listed units exist with these parameters.
    bool units = false;
    std::map<int, int> unit_type;               // unit -> type (0 friend ...)
    std::map<int, int> speed, magic;            // parameters 7 and 3
    std::map<int, int> chant;                   // magic id -> chant turns
    std::set<int> keep_chant;                   // units with status 0x20000
    int action_bits = 0;                        // the acting unit's actions this turn
    std::map<int, int> item_max;                // item -> carry limit (default 99)
    int setup_area = 0, setup_menu = 0;         // placement calls
    // The step machine's neighbours.
    std::function<int(int run)> event;          // gEventCheck's answer (null: no event)
    std::function<int()> result;                // SlgGame_CheckResult's answer (null: go on)
    int tutorial = 0;                           // SlgTutorial_CheckStart's answer
    std::vector<std::pair<int, int>> bgm;       // SlgSound_ChangeBGM (type, id)
    std::vector<int> turns;                     // units whose turn was played
    std::function<void(int unit)> on_turn;      // run as a unit's turn is played
    int retry_restores = 0, backup_restores = 0;
    int event_calls = 0;
    void Reset() { *this = FlowFakes{}; }
};
extern FlowFakes flow;
