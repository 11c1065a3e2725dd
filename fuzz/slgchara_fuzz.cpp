// The character table (archive entry 52666) bound in place: every
// character's table reads, then the saved-record operations (experience,
// level replays, equipment, skills, spheres) on the ids whose records take
// their own paths, and the battle members.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

namespace {

// The first and last records, the two whose magic counts grow by their own
// rules (57 by magic, 85 the child), and the ids either side of the table. A
// level replay walks every level's growth, so running it for all 143
// characters would cost a hundred times more per input and reach no other
// code: the fuzzer moves what it mutates into these records.
constexpr int kLevelledIds[] = {-1, 0, 57, 85, SLG_CHARA_NUM - 1, SLG_CHARA_NUM};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzDarWrap(data, size, SLG_CHARA_DATA_ID, 0)) return 0;
    // What the last input left in the saved records and the growth stream
    // would change this one's level replays.
    std::memset(SlgSavedataGetChara(), 0, sizeof *SlgSavedataGetChara());
    SlgInitRand(0, 1);
    SlgChara_Init();
    int sum = 0;
    for (int id = -1; id <= SLG_CHARA_NUM; id++) {
        sum += SlgChara_GetCharaNameID(id) + SlgChara_GetModelIDNow(id) + SlgChara_GetFaceTexID(id, 3);
        sum += SlgChara_GetWeaponName(id, 7) + SlgChara_GetAttackArea(id) + SlgChara_GetEquipSkillNums(id);
        sum += SlgChara_CheckEquipSphere(id, 0, 5) + SlgChara_GetLevel(id);
    }
    for (int id : kLevelledIds) {
        sum += SlgChara_SetPreData(id);
        // The last record grows a level or two; the others to the top.
        const bool top = id != SLG_CHARA_NUM - 1;
        sum += SlgChara_SetExp(id, top ? 12345 : 2345) + SlgChara_AddExp(id, top ? 40000 : 1500);
        sum += SlgChara_GetLevel(id);
        sum += SlgChara_SetEquipItem(id, 3, 7) + SlgChara_SetSkill(id, 3, 1) + SlgChara_CheckEquipSphere(id, 0, 5);
    }
    for (int id : {85, 2, 3, 4, 5}) SlgChara_SetFlag(id, SLG_CHARA_FLAG_PARTY, 1);
    sum += SlgChara_GetBattleCharaNums() + SlgChara_GetBattleChara(3);
    SlgChara_Quit();
    FuzzDarRelease();
    fuzz_sink = sum;
    return 0;
}
