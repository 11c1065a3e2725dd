// The turn block and the game-work record of the battle suspend data as a
// memory card hands them over (2,328 bytes of turn block, then the 128-byte
// game-work record; a shorter input leaves the rest zero): the turn queue
// resumed from them and advanced, its previews, and the game-work look-ups.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/sys/slg_savedata.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SlgTurnSaveData* turn = SlgSavedataGetTurn();
    SlgGameWorkSuspendData* work = SlgSavedataGetGameWorkSuspendData();
    std::memset(turn, 0, sizeof *turn);
    std::memset(work, 0, sizeof *work);
    const size_t n = size < sizeof *turn ? size : sizeof *turn;
    if (n) std::memcpy(turn, data, n);
    if (size > n) std::memcpy(work, data + n, size - n < sizeof *work ? size - n : sizeof *work);

    SlgUnit_Init();
    SlgTask_Init();
    SlgTurn_Init();
    SlgGame_SetMode(SLG_GAME_MODE_BATTLE);
    SlgTurn_ResumeData();
    long sum = 0;
    for (int t = 0; t < 4; t++) {
        SlgTurn_Update(nullptr);
        sum += SlgTurn_GetCurrentUnitIndex();
        SlgTurn_SetCurrentTurnEnd(SlgTurn_GetCurrentUnitIndex(), -1);
        SlgTurn_SetTurnEndFlag(0);
    }
    for (int i = -1; i <= SLG_TURN_SORT_PRIM_MAX; i++) sum += SlgTurn_GetUnitIndex(i);
    // A unit's look-ups walk the queues alike for every unit the input does
    // not hold: the ones its entries name and the ends of the range.
    // (The block is rewritten only by the suspend below.)
    bool asked[SLGUNIT_MAX + 2] = {};
    auto ask = [&](const SLG_TURN_PRIM& p) {
        if (p.unit_index >= -1 && p.unit_index <= SLGUNIT_MAX) asked[p.unit_index + 1] = true;
    };
    for (const SLG_TURN_PRIM& p : turn->prim) ask(p);
    for (const SLG_TURN_PRIM& p : turn->sp_prim) ask(p);
    ask(turn->current_prim);
    for (int u : {-1, 0, 1, SLGUNIT_MAX - 1, SLGUNIT_MAX}) asked[u + 1] = true;
    for (int u = -1; u <= SLGUNIT_MAX; u++) {
        if (!asked[u + 1]) continue;
        int no = 0;
        sum += SlgTurn_GetUnitTurn(u, &no) ? no : 0;
        // The chant turn is the file's float as stored: any value, so only
        // whether it is set goes into the sum (a conversion could overflow).
        sum += SlgTurn_GetMagicID(u) + (SlgTurn_GetChantTurn(u) != 0.0f ? 1 : 0);
    }
    sum += SlgTurn_GetAfterOrderStatus(0);
    SlgTurn_GetAfterOrderStatusSort(0);
    SlgTurn_GetAfterOrderStatusSortReset();
    SlgTurn_MakeSuspendData();

    for (int i = -1; i <= SLG_GAMEWORK_GET_ITEM_MAX; i++)
        sum += SlgGameWork_GetStageItemID(i) + SlgGameWork_GetStageItemNums(i);
    for (int bit = 0; bit < 32; bit++) sum += SlgGameWork_GetStatusParam(1 << bit);
    sum += SlgGameWork_GetAverageEnemyLevel() + SlgGameWork_CheckGroupCreateFlag(work->create_group_flag & 31);

    SlgGame_SetMode(SLG_GAME_MODE_NONE);
    SlgTurn_Quit();
    SlgTask_Quit();
    SlgUnit_Quit();
    fuzz_sink = static_cast<int>(sum);
    return 0;
}
