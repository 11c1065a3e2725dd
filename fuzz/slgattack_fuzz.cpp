// The attack data file (archive entry 53979) read in place: the record of
// the models of the sample characters and monsters, of a model no record
// names, and of ids around them.
#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_attack.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_monster.h"
#include "src/sys/s_dar.h"
#include "tools/lib/slgdata_builder.h"

namespace {
void* tables = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    tables = FuzzDarAdd({{SLG_CHARA_DATA_ID, 0, mk::CharaTable(mk::SampleCharaRecords())},
                         {SLG_MONSTER_DATA_ID, 0, mk::MonsterTable(mk::SampleMonsterRecords())}});
    SlgChara_Init();
    SlgMonster_Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzDarWrap(data, size, SLG_ATTACK_INFO_DATA_ID, 0)) return 0;
    long sum = 0;
    for (int id : {0, 1, 2, 0x10000000, 0x10000001, -1, 999}) {
        SLG_ATTACK_INFO_PRIM r;
        _slgunit_get_attackinfo(id < 0 || id == 999 ? id : SlgData_GetModelID(id, 0), &r);
        sum += r.chara_id + static_cast<long>(r.flag) + r.m0_frame + r.se_type;
        for (const SLG_ATTACK_INFO_PARAM& p : r.PARAM) sum += p.damage_frame + p.away_frame;
    }
    FuzzDarRelease();
    fuzz_sink = static_cast<int>(sum);
    return 0;
}
