// The character table (archive entry 52666) bound in place, then every
// character's table reads and saved-record operations run over it.
#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzDarWrap(data, size, SLG_CHARA_DATA_ID, 0)) return 0;
    SlgChara_Init();
    int sum = 0;
    for (int id = -1; id <= SLG_CHARA_NUM; id++) {
        sum += SlgChara_GetCharaNameID(id) + SlgChara_GetModelIDNow(id) + SlgChara_GetFaceTexID(id, 3);
        sum += SlgChara_GetWeaponName(id, 7) + SlgChara_GetAttackArea(id) + SlgChara_GetEquipSkillNums(id);
        sum += SlgChara_SetExp(id, 12345) + SlgChara_AddExp(id, 40000) + SlgChara_GetLevel(id);
        sum += SlgChara_SetEquipItem(id, 3, 7) + SlgChara_SetSkill(id, 3, 1) + SlgChara_CheckEquipSphere(id, 0, 5);
    }
    sum += SlgChara_SetPreDataAll() + SlgChara_GetBattleCharaNums() + SlgChara_GetBattleChara(3);
    SlgChara_Quit();
    FuzzDarRelease();
    fuzz_sink = sum;
    return 0;
}
