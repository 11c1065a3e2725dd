// The battle model table (archive entry 52237) read in place: every model
// id's validity, data entries of every kind and type, the model files it
// names and the map-object entry walk.
#include "fuzz/fuzz_support.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzDarWrap(data, size, SLG_MODELDATA_ID, 0)) return 0;
    gSlgModelInit();
    int sum = 0;
    for (int id = -1; id <= SLG_MODEL_TABLE_NUM + 1; id++) {
        sum += gSlgModelIsValidID(id) + gSlgModelGetModelType(id);
        for (int kind = -1; kind <= SLG_MODEL_DATA_TYPE_MAX; kind++) {
            const u16 no = gSlgModelGetDataID(id, kind);
            sum += no;
            if (no && DarDataAddress(no)) sum++;
        }
    }
    sum += gSlgModelIsValidID(0x7FFF) + gSlgModelGetDataID(-32768, 0);
    gSlgModelQuit();
    FuzzDarRelease();
    fuzz_sink = sum;
    return 0;
}
