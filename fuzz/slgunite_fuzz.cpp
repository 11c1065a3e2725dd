// The unite data file (archive entry 52812) read in place: every record
// accessor of ids around the file's range, the unite lists of the sample
// characters and the magic look-up.
#include <initializer_list>

#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_unite_attack.h"
#include "src/sys/s_dar.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzDarWrap(data, size, SLG_UNITE_DATA_DAR_ID, 0)) return 0;
    // The values come from the file: summed without overflow.
    unsigned sum = 0;
    auto add = [&sum](int v) { sum += static_cast<unsigned>(v); };
    for (int id = -1; id <= SLG_UNITE_ID_MAX + 2; id++) {
        if (const SLG_UNITE_INFO_MAIN* u = SlgUnite_GetInfo(id)) {
            add(u->unite_id);
            add(u->fix_chara_id);
        }
        for (int v : {SlgUnite_GetMagicID(id), SlgUnite_GetActionTurn(id), SlgUnite_GetBootPosType(id),
                      SlgUnite_GetFormationType(id), SlgUnite_GetSubFormationType(id),
                      SlgUnite_GetFixFormationType(id), SlgUnite_GetJoinCharaNums(id), SlgUnite_IsBootDirSelect(id)})
            add(v);
        for (int no = -1; no <= SLG_UNITE_MEMBER_MAX; no++) add(SlgUnite_GetJoinCharaID(id, no));
    }
    // Every list position walks the whole file again: the first and the last
    // position, for no one and two of the sample characters, take every
    // path the others do.
    for (int chara : {0, 1, 3})
        for (int no : {0, SLG_UNITE_MEMBER_MAX - 1}) add(SlgUnite_GetUniteAttackIDByCharaID(chara, no));
    add(SlgUnite_MagicID2UniteID(401));
    add(SlgUnite_MagicID2UniteID(-1));
    FuzzDarRelease();
    fuzz_sink = static_cast<int>(sum);
    return 0;
}
