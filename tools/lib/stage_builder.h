// Stage data on the host side: the per-stage data file and the all-stages
// file as archive entries, and the stage messages, built for mkslgdata and
// the tests. Layouts in docs/battle-field.md.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "src/game/slg/slg_stage_data.h"

namespace mk {

// A unit group: its unit records and, when `has_layout`, its placement cells.
struct StageGroup {
    std::vector<STAGE_UNIT_DATA> units;
    bool has_layout = false;
    std::vector<STAGE_LAYOUT_DATA> layout;
};

// An item record: where it lies, whether in a treasure box, what it holds.
struct StageItem {
    SLGGRID_POS gpos{};
    int treasure = 0;
    int dir = 0;
    std::vector<STAGE_ITEM_KIND> kinds;
};

// A stage file's contents; blocks without their `has_` flag are left out
// (offset 0).
struct StageFile {
    int map_id = 0;
    int party_min = 1;
    int party_max = 6;
    int enemy_level = 1;
    int potch = 0;
    int skill_point = 0;
    int bgm_id = 0;
    std::vector<StageGroup> groups;
    bool has_items = false;
    std::vector<StageItem> items;
    bool has_conditions = false;
    STAGE_BCONDITION_DATA win{};
    STAGE_BCONDITION_DATA lose{};
    std::vector<STAGE_GCONDITION_DATA> events;
    bool has_rank = false;
    STAGE_RANK_INFO rank{};
};

// Where the built file put its blocks, for tests that damage one.
struct StageFileLayout {
    uint32_t unit_block = 0;
    std::vector<uint32_t> group_headers;
    std::vector<uint32_t> layout_headers;
    uint32_t item_block = 0;
    std::vector<uint32_t> item_records;
    uint32_t condition_block = 0;
    uint32_t rank_info = 0;
};

// A unit record of character `chara_id` on cell (v, h) facing `dir`.
STAGE_UNIT_DATA StageUnit(int chara_id, int v, int h, int dir = 0);
STAGE_LAYOUT_DATA StageLayoutCell(int v, int h, int dir = 0);
// A condition record: up to four (type, p0, p1, p2) and the relation masks.
STAGE_BCONDITION_DATA StageCondition(const std::vector<STAGE_CONDITION>& conditions,
                                     const std::vector<int>& relations);
// A grid cell as a condition parameter (row x 256 + column).
int StagePosParam(int v, int h);

std::vector<uint8_t> BuildStageFile(const StageFile& stage, StageFileLayout* layout = nullptr);
std::vector<uint8_t> BuildStageAllData(const std::vector<STAGE_ALLDATA>& rows);
// The stage messages: one English message per text.
std::vector<uint8_t> BuildStageMessages(const std::vector<std::string>& texts);

// The sample stage of the demo disc and the tests: stage 2000 on map 314,
// the party (group 0) with one forced member and six layout cells, one enemy
// group, an item box, the default conditions spelled out and rank criteria.
StageFile SampleStage();
std::vector<STAGE_ALLDATA> SampleStageRows();
std::vector<std::string> SampleStageTexts();

}  // namespace mk
