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
#include <string>
#include <vector>

#include "src/game/g_2d.h"
#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_menu.h"
#include "src/game/slg/slg_menu_info.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/sys/g_dt.h"
#include "zu/graph/zu_graphic.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_memory.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_step.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/mapelem_builder.h"
#include "tools/lib/slgdata_builder.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"
#include "src/game/slg/sys/slg_savedata.h"

using Ints = std::vector<int>;

struct TurnFake {
    std::set<int> push;                 // function keys newly pressed this frame
    std::set<int> repeat, press;        // function keys repeating / held
    float stick_x = 0, stick_y = 0;
    std::map<int, int> select;          // menu -> the next answer of SlgMenu_GetSelect (used once)
    std::set<int> scripted_menus;       // menus whose answers come from `select`
    int sub = 0;                        // the next answer of the menu window's input step (used once)
    u16 pad_repeat = 0;                 // pad 0's repeating buttons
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
    int sub_move = 0;                   // rows the menu window's input step moves the cursor
    int unite_id = -1;                  // the unite attack in every unit's first slot
    std::set<int> announced;            // unite attacks announced
    std::vector<std::pair<int, int>> balloons;   // (unit, talk type)
    int preview_resets = 0;
    std::set<int> riding;               // units riding a mount
    int first_move_event = 0;           // the first-move tutorial event is pending
    int event_frames = 0;               // frames the tutorial event runs
    int tutorial_main = 0, tutorial_end = 0;
    // The end of the turn.
    std::vector<std::pair<int, int>> points;   // (kind: 0 leave added, 1 leave reset, 2 love added; unit)
    std::map<int, int> up_level;        // unit -> levels gained
    std::vector<int> levelup_shown;     // units whose level-up window opened
    std::vector<std::pair<int, int>> dialogs;   // item-get dialogs (item, count)
    int drop_attacker = -1;             // the unit that attacked every unit this turn
    // Magic commands: the rune and item menus' answers (kept until changed),
    // the magic's chant turns and usability, and what was cast and paid.
    bool periphery = false;             // the periphery tests' screens and drawing stand in
    std::set<int> closed_menus;         // sub-menus that end at once (their answers are scripted)
    bool scripted_selects = false;      // the sub-menus' answers below stand in for theirs
    int magic = 0, rune = 0, item = 0, item_pos = 0, magic_asks = 0;
    int chant_turns = 0;
    bool usable = true;
    int usable_checks = 0;
    std::set<int> kept_items;           // items with trait 0x40
    std::vector<Ints> casts;            // (rune, magic, unit, cell, dir)
    std::map<int, int> dead_magic;      // unit -> the magic it casts as it falls
    int move_after_acting = 0;          // every unit moves 4 and has the skill to move after acting
    int support_frames = 0;             // frames the turn-end support grid effect runs (0: none)
    int support_ended_unbooked = -1;    // whether it ended before the turn was booked
    std::vector<std::pair<int, int>> paid_runes;   // (unit, rune)
    Ints item_slots_used, sack_items_used, ai_items_used;
    Ints chant_starts, chant_stops, chant_cancels;
    SLG_ITEM_USE_DATA* item_use = nullptr;   // every item's use record
    // Talk, change, ride and unite attacks: the events and choices, and a
    // log of what happened in order ("learn 12", "event 900", ...).
    int unite_event = 0, event_talk = 0, event_unite = -1;
    int change_chara = 0, ride_chara = 0, unite_pick = 0;
    std::vector<std::string> log;
    // The unite attack: boot direction, boot position type, the direction
    // the d-pad gives (-2: the real conversion), the cells of the effect
    // area by direction, whether the area holds a target.
    bool boot_dir = false;
    int boot_pos_type = 0, pad_dir = -2, unite_dir = -1;
    std::map<int, int> area_cells;
    bool unite_target = true;
    int unite_starts = 0;
};
extern TurnFake tf;

inline SLGGRID_POS P(int v, int h) { return {static_cast<s8>(v), static_cast<s8>(h)}; }
inline int Cell(SLGGRID_POS p) { return p.v * 256 + p.h; }

// An 8 x 8 battle field with the task list, the units, the cursor and the
// battle menus: a player unit at (2, 2), an enemy at (2, 5), in that turn order.
class TurnField : public testing::Test {
protected:
    void SetUp() override {
        tf = TurnFake{};
        blocks = zuMemBlockCount();
        zuGraphicInit();   // the menu windows read the screen's depth range
        StepInit();
        zuGraphicInit();
        gTaskInit();
        MemoryInit();
        gObject2dHead_InitWork();
        gObject2d_InitWork(MEMORY_OBJECT2D, OBJECT2D_MAX);
        DarInit();
        std::vector<mk::AreaShape> shapes(2);
        shapes[1] = mk::Diamond(1);
        archive = DarFixtureAdd({{SLGGRID_AREA_DATA_ID, 0, mk::AreaData(shapes)}});
        ASSERT_NE(archive, nullptr);
        SlgTask_Init();
        SlgGrid_Init();
        const std::vector<uint8_t> grid = mk::GridFile(8, 8, std::vector<mk::GridCell>(64));
        MapGridInitMain(grid.data(), static_cast<u32>(grid.size()));
        SlgUnit_Init();
        SlgCursor_Init();
        SlgMenu_Init();
        // The turn strip and the unit windows (SlgMenu_UnitInfoMain is
        // intercepted) are tested on their own.
        SlgTrunInfo_SetWindowSwitch(0);
        SlgPTurn_Init();
        gSetIPF(2);
        gSetDT(2.0f / 59.94f + 2e-7f);
        player = AddUnit(SLGUNIT_TYPE_PLAYER, P(2, 2));
        enemy = AddUnit(SLGUNIT_TYPE_ENEMY, P(2, 5));
        tf.turn_order = {player, enemy};
    }
    void TearDown() override {
        SlgPTurn_Quit();
        SlgMenu_Quit();
        SlgCursor_Quit();
        SlgUnit_Quit();
        SlgGrid_Quit();
        SlgTask_Quit();
        DarFixtureRelease(archive);
        DarQuit();
        gObject2d_QuitWork(MEMORY_OBJECT2D);
        gTaskQuit();
        EXPECT_EQ(zuMemBlockCount(), blocks);
        tf = TurnFake{};
    }
    int AddUnit(int type, SLGGRID_POS pos) {
        SLGUNIT_WORK* u = _slgunit_get_blank_unitwork(-1, type);
        EXPECT_NE(u, nullptr);
        u->unit_type = static_cast<s8>(type);
        SlgUnit_SetPos(u->unit_index, &pos);
        return u->unit_index;
    }
    // One battle frame of the unit's turn: the turn's driver, then the task
    // list. `keys` are pressed in this frame only.
    int Frame(int unit, std::set<int> keys = {}) {
        tf.push = std::move(keys);
        const int ret = SlgPTurn_Exec(unit);
        SlgTask_Exec();
        tf.push.clear();
        return ret;
    }
    // Frames until the turn reports its end (the count), or -1 at `cap`; a
    // player confirms the facing it is asked for at the end.
    int RunTurn(int unit, int cap = 300) {
        for (int f = 1; f <= cap; f++) {
            std::set<int> keys;
            if (SlgPTurn_GetStep() == 3 && SlgUnit_GetUnitType(unit) == SLGUNIT_TYPE_PLAYER) keys = {0};
            if (Frame(unit, keys)) return f;
        }
        return -1;
    }
    int RunUntilStep(int unit, int step, int cap = 100) {
        for (int f = 1; f <= cap; f++) {
            Frame(unit);
            if (SlgPTurn_GetStep() == step) return f;
        }
        return -1;
    }
    // Chooses a command from the command list and runs until the step of the
    // command with the list closed (the frames, -1 when not reached).
    int ChooseCommand(int unit, int command, int step) {
        tf.sub = command;
        const int frames = RunUntilStep(unit, step);
        Settle(unit);
        return frames;
    }
    // Frames until the command menu has closed.
    void Settle(int unit) {
        for (int f = 0; f < 10 && !SlgMenu_IsEnd(0); f++) Frame(unit);
    }
    int player = -1, enemy = -1, blocks = 0;
    void* archive = nullptr;
};

