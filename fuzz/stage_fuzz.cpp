// A stage data file or the all-stages file as an archive entry (the first
// byte picks which): every accessor of units, layouts, items, conditions and
// rank criteria read through, and the stage's conditions set up from it.
#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_clear_rank.h"
#include "src/game/slg/slg_game_check.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int STAGE = 2000;
constexpr uint32_t STAGE_ENTRY = 59001;

// Expects the caller to have set the stage id and wrapped the input as an archive entry. What the
// look-ups return is folded into one sum, which the caller stores in fuzz_sink so that the reads
// have a visible result.
long ReadStage() {
    // Values from the file are any ints: each is added as long.
    long sum = 0;
    for (long v : {SlgStage_GetMapID(STAGE), SlgStage_GetBasePotch(STAGE), SlgStage_GetBaseSkillPoint(STAGE),
                   SlgStage_GetBGMID(STAGE), SlgStage_GetEnemyLevel(STAGE)})
        sum += v;
    // One zeroed scratch area serves every group. If the allocation fails, the layout reads are
    // skipped and the rest still runs.
    auto* area = static_cast<SLGGRID_AREAINFO*>(zuCalloc(1, sizeof(SLGGRID_AREAINFO)));
    for (int g = -1; g <= SLG_STAGE_GROUP_MAX; g++) {
        const int n = SlgStage_GetGroupUnitNums(STAGE, g);
        // The bound is inclusive to ask for one unit past the group's count: with n = 3 the
        // indices are 0 to 3, and an empty group is still asked for index 0. A null answer adds
        // nothing.
        for (int i = 0; i <= n; i++)
            if (const STAGE_UNIT_DATA* u = SlgStage_GetUnitData(STAGE, g, i))
                sum += static_cast<long>(u->chara_id) + u->gpos.v + u->item_id[9] + u->unit_flag;
        if (area && SlgStage_MakeUnitLayoutArea(STAGE, g, area)) {
            sum += area->pos_nums;
            for (int k = 0; k < area->pos_nums; k++)
                sum += SlgStage_GetUnitLayoutDir(STAGE, g, k) +
                       SlgStage_GetUnitLayoutDirFromPos(STAGE, g, &area->pos[k]);
        }
    }
    zuFree(area);
    const int items = SlgStage_GetItemNums(STAGE);
    for (int i = -1; i <= items; i++) {
        const STAGE_ITEM_DATA* item = SlgStage_GetItemData(STAGE, i);
        // The null test comes first because the bound itself is read from the item. An item with 2
        // kinds is asked for -1, 0, 1 and 2.
        for (int k = -1; item && k <= item->item_kind_nums; k++)
            if (const STAGE_ITEM_KIND* kind = SlgStage_GetItemKind(item, k)) sum += kind->item_id + kind->item_nums;
        sum += SlgStage_CheckItemFlag(STAGE, i);
    }
    SlgGame_InitCheckWork();
    SlgStage_SetBattleCondition(STAGE);
    // The cast on the first term is enough: + groups from the left, so the group number is added
    // as long too.
    for (int e = 0; e < SLG_GAME_EVENT_CHECK_MAX; e++)
        sum += static_cast<long>(SlgGame_GetEventCheckType(e, 0)) + SlgGame_GetGroup(e);
    SlgClearRank_Init();
    SlgStage_RankInfoInit();
    sum += static_cast<long>(SlgClearRank_GetSRankItem()) + SlgClearRank_CheckSp() + SlgClearRank_GetSpRankItem();
    sum += SlgStage_GetStageTitleMsgID(STAGE) + SlgStage_GetWinConditionMsgID(STAGE) + SlgStage_CheckClearFlag(STAGE);
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    SlgGameWork_SetStageID(STAGE);
    // Only the lowest bit counts: a first byte of 2 picks the single stage's entry, 3 the
    // all-stages one. The remaining bytes are the file, which may be empty.
    const uint32_t entry = data[0] & 1 ? SLG_STAGE_ALLDATA_ID : STAGE_ENTRY;
    if (FuzzDarWrap(data + 1, size - 1, entry, 0)) fuzz_sink = static_cast<int>(ReadStage());
    // Runs whether or not the wrap succeeded, and before the archive that the stage data was read
    // from is released.
    SlgStage_DataFree();
    FuzzDarRelease();
    SlgGameWork_SetStageID(0);
    return 0;
}
