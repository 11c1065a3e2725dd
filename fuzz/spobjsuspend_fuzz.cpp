// The special stage objects' block of the battle suspend data as a memory
// card hands it over (104 bytes; a shorter input leaves the rest zero): the
// ship table and floor state resumed from it, the ship look-ups over every
// route point, and the record saved again.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/sys/slg_savedata.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SlgAISpObjData* d = SlgSavedataGetAISpObjData();
    std::memset(d, 0, sizeof *d);
    if (size) std::memcpy(d, data, size < sizeof *d ? size : sizeof *d);

    SlgUnit_Init();
    SlgAI_InitSpObjWork();
    SlgAI_ResumeData();
    int sum = 0;
    for (int ns = 0; ns < 2; ns++)
        for (int no = 0; no < 5; no++) {
            SLGGRID_POS p{};
            if (!SlgAI_GetShipMovePos(no, ns, &p)) continue;
            const int ship = SlgAI_GetShipUnitIndex(&p);
            sum += ship + SlgAI_IsShipUnitDispOn(ship) + SlgAI_GetShipUnitPosIndex(ship) + SlgAI_GetShipUnitPosNS(ship);
            SlgAI_SetShipUnitPosIndex(ship, no);
        }
    SLGGRID_POS at{};
    sum += SlgAI_GetShipPresetPos(SLGUNIT_MAX - 1, &at);
    SlgAI_MakeSuspendData();
    fuzz_sink = sum + d->a_work.now_atr;
    SlgAI_QuitSpObjWork();
    SlgUnit_Quit();
    return 0;
}
