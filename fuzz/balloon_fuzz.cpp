// The balloon data file as archive entry 14974: the first models of its index
// and a few absent ones searched for every balloon data type, toward the
// second model and nobody, at bond levels 0 and 9; each search twice, as the
// picture ids are rewritten in place.
#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_fukidashi_data.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzDarWrap(data, size, SLG_FUKIDASHI_DATA_ID, 0)) return 0;
    FuzzBytes in(data, size);
    const int first = static_cast<int>(in.u32());
    in.u32();
    const int second = static_cast<int>(in.u32());
    long sum = 0;
    for (int model : {first, second, 1, -1}) {
        for (int type = 0; type < FUKIDASHI_TYPE_MAX; type++) {
            for (int pass = 0; pass < 2; pass++) {
                if (const SlgFukidashiInfo* i = slgFukidashiData_SearchModel(type, model, second, pass * 9))
                    sum += i->tex_id + i->msg_id;
                if (const SlgFukidashiInfo* i = slgFukidashiData_SearchModel(type, model, 0, 0)) sum += i->msg_id;
            }
        }
    }
    fuzz_sink = static_cast<int>(sum);
    FuzzDarRelease();
    return 0;
}
