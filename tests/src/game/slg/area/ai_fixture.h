// The battle AI on the area tests' field: the weight file beside the area
// data, the AI works brought up, and scripted answers of the formulas, the
// turn queue and the unit facade where a test pins a value (anything not
// pinned goes to the real function).
#pragma once
#include <map>
#include <utility>
#include <vector>

#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_ai_data.h"
#include "tests/src/game/slg/area/area_fakes.h"
#include "tools/lib/ai_weight_builder.h"

struct AIFake {
    int wait_type = -1;                      // >= 0: the current turn entry's
    std::map<int, int> hp, max_hp, defense, skill25, attack_area, catch_type, model, change_magic;
    std::map<std::pair<int, int>, int> efct_type;   // (magic, type)
    std::map<int, int> hit, counter, damage, avg_damage, magic_damage;   // by target
    std::map<int, unsigned long> change_status;                         // by target
    unsigned long recover_status = 0;
    std::map<int, int> state;                // change condition kind -> holds
    std::map<int, int> sphere;               // unit -> a sphere it wears
    std::map<std::pair<int, int>, int> check_chara;   // (win 0 / lose 1, condition) -> character
    bool real_state = false;                 // the real state conditions instead of `state`
    std::map<int, int> group;                // unit -> stage unit group
    std::map<int, int> magic_count;          // magic level -> uses left (every unit)
    // Means: the magic of each level of the sphere `rune_sphere` in slot 0,
    // items by equipment position, each item's use magic.
    int rune_sphere = 5;
    std::map<int, std::vector<int>> runes;             // unit -> magic per level
    std::map<int, std::map<int, int>> items;           // unit -> position -> item
    std::map<int, int> item_magic;                     // item -> use magic
    std::map<int, int> unusable;                       // magic -> refused by the unit's state
    int aim_ok = 1;                                    // answer of the aim check
    std::map<int, int> move_cost;                      // cell v * 256 + h -> cost from the acting unit
    int chant_magic = 0;
    std::map<int, int> magic_attr;                     // magic -> its element attribute
    std::map<int, int> air;                            // unit -> an air unit                               // magic being chanted, with wait_type 3
};
extern AIFake aif;

class AIField : public Field {
protected:
    void SetUp() override;
    void TearDown() override;
    // The field with `weights` as entry 54610 (none when empty) and the AI up.
    void LoadAI(const std::vector<uint8_t>& weights, std::vector<mk::AreaShape> shapes = {});
    // Takes the field and the AI down again, for a test that loads another file.
    void UnloadAI();
    // A unit of `type` on `pos` with AI records of weight set `set`.
    int AddAIUnit(int type, SLGGRID_POS pos, int set = 1);
    // Frames of SlgAI_AIMain (the unit layer and the task list run after each) until it answers 1; -1 at `cap`.
    int Think(SLG_AI_RESULT_WORK* work, int unit, int cap = 400);
    std::vector<SLGUNIT_STATUS*> statuses;   // status records of the AI units
};

// A weight file of the five agents whose sets weigh every agent `agent` and
// every criterion `eval` (no random spread).
std::vector<uint8_t> FlatWeights(int agent, int eval, int inst = 0);
