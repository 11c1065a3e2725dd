// The unit block of the battle suspend data as a memory card hands it over
// (52 records of 24 bytes; a shorter input leaves the rest zero): the units
// rebuilt from it on a full battle grid with the sample character and
// monster tables, the block written back, the unit map and look-ups.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/cdvd/cd_darfile.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_monster.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/sys/s_dar.h"
#include "tools/lib/mapelem_builder.h"
#include "tools/lib/slgdata_builder.h"
#include "zu/sys/zu_memory.h"

namespace {
void* tables;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    tables = FuzzDarAdd({{SLG_CHARA_DATA_ID, 0, mk::CharaTable(mk::SampleCharaRecords())},
                         {SLG_MONSTER_DATA_ID, 0, mk::MonsterTable(mk::SampleMonsterRecords())}});
    if (!tables) return 0;
    SlgChara_Init();
    SlgGrid_Init();
    const std::vector<uint8_t> grid = mk::SampleGridFile(80, 80);
    void* data = zuMalloc(static_cast<int>(grid.size()));
    std::memcpy(data, grid.data(), grid.size());
    MapGridInitMain(data, static_cast<u32>(grid.size()));
    zuFree(data);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SlgUnitSaveData* save = SlgSavedataGetUnit();
    std::memset(save, 0, sizeof *save);
    std::memcpy(save, data, size < sizeof *save ? size : sizeof *save);
    SlgMonster_Init();
    SlgUnit_Init();
    SlgUnit_ResumeData();
    long sum = 0;
    for (int i = 0; i < SLGUNIT_MAX; i++) {
        SLGGRID_POS p{-1, -1};
        SlgUnit_GetPos(i, &p);
        sum += SlgUnit_GetUnitIndex(&p) + SlgUnit_GetDir(i) + SlgUnit_GetUnitType(i) + SlgUnit_GetCharaID(i, 1);
    }
    SlgUnit_MakeSuspendData();
    for (const SLGUNIT_SAVEDATA& r : save->unit_data) sum += r.unit_index + r.gpos.v;
    SlgUnit_Quit();
    SlgMonster_Quit();
    fuzz_sink = static_cast<int>(sum);
    return 0;
}
