// The battle model table (archive entry 52237) read in place: every model
// id's validity, data entries of the kinds at the ends of the row's columns
// and around them, the model files it names and the map-object entry walk.
#include "fuzz/fuzz_support.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

namespace {

// Every column of a row is read alike: the kinds at the ends of the row's
// data columns (the header's count) and of the kind range, and next to
// them, show how a row is bounded.
int entries(int id, int data_num) {
    int sum = 0;
    for (int kind : {-1, 0, 1, data_num - 1, data_num, data_num + 1, SLG_MODEL_DATA_TYPE_MAX - 1,
                     SLG_MODEL_DATA_TYPE_MAX}) {
        const u16 no = gSlgModelGetDataID(id, kind);
        sum += no;
        if (no && DarDataAddress(no)) sum++;
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzDarWrap(data, size, SLG_MODELDATA_ID, 0)) return 0;
    FuzzBytes header(data, size);
    header.u32();
    const int data_num = static_cast<s16>(header.u16());
    gSlgModelInit();
    // The valid ids run from 1 to the count the header claims: the last one
    // is found by halving, and validity and type read at the ends and around.
    int lo = 0, hi = SLG_MODEL_TABLE_NUM + 2;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        (gSlgModelIsValidID(mid) ? lo : hi) = mid;
    }
    const int last_valid = lo;
    int sum = last_valid;
    // Every row is read alike: the rows at the table's ends and around them
    // show how the rows are bounded.
    for (int id : {-1, 0, 1, 2, last_valid - 1, last_valid, last_valid + 1, SLG_MODEL_TABLE_NUM - 1, SLG_MODEL_TABLE_NUM,
                   SLG_MODEL_TABLE_NUM + 1})
        sum += gSlgModelIsValidID(id) + gSlgModelGetModelType(id) + entries(id, data_num);
    sum += gSlgModelIsValidID(0x7FFF) + gSlgModelGetDataID(-32768, 0);
    gSlgModelQuit();
    FuzzDarRelease();
    fuzz_sink = sum;
    return 0;
}
