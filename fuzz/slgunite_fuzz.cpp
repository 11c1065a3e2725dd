// The unite data file (archive entry 52812) read in place: every record
// accessor of ids around the file's range, the unite lists of the sample
// characters and the magic look-up.
#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_unite_attack.h"
#include "src/sys/s_dar.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzDarWrap(data, size, SLG_UNITE_DATA_DAR_ID, 0)) return 0;
    int sum = 0;
    for (int id = -1; id <= SLG_UNITE_ID_MAX + 2; id++) {
        if (const SLG_UNITE_INFO_MAIN* u = SlgUnite_GetInfo(id)) sum += u->unite_id + u->fix_chara_id;
        sum += SlgUnite_GetMagicID(id) + SlgUnite_GetActionTurn(id) + SlgUnite_GetBootPosType(id) +
               SlgUnite_GetFormationType(id) + SlgUnite_GetSubFormationType(id) + SlgUnite_GetFixFormationType(id) +
               SlgUnite_GetJoinCharaNums(id) + SlgUnite_IsBootDirSelect(id);
        for (int no = -1; no <= SLG_UNITE_MEMBER_MAX; no++) sum += SlgUnite_GetJoinCharaID(id, no);
    }
    for (int chara = 0; chara <= 3; chara++)
        for (int no = 0; no < SLG_UNITE_MEMBER_MAX; no++) sum += SlgUnite_GetUniteAttackIDByCharaID(chara, no);
    sum += SlgUnite_MagicID2UniteID(401) + SlgUnite_MagicID2UniteID(-1);
    FuzzDarRelease();
    fuzz_sink = sum;
    return 0;
}
