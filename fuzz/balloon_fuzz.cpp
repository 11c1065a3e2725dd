// The balloon data file as archive entry 14974: the first two models of its
// index searched for every balloon data type, toward the second model at bond
// levels 0 and 9 and toward nobody (the later searches walk the records the
// first one rewrote in place); two absent models searched for one type.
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
    auto search = [&](int type, int model) {
        if (const SlgFukidashiInfo* i = slgFukidashiData_SearchModel(type, model, second, 0)) sum += i->tex_id;
        if (const SlgFukidashiInfo* i = slgFukidashiData_SearchModel(type, model, second, 9)) sum += i->msg_id;
        if (const SlgFukidashiInfo* i = slgFukidashiData_SearchModel(type, model, 0, 0)) sum += i->msg_id;
    };
    // A model's list is walked alike for every type but the ones its records
    // name; a model the index lacks is refused before its type is read.
    for (int type = 0; type < FUKIDASHI_TYPE_MAX; type++) {
        search(type, first);
        search(type, second);
    }
    search(0, 1);
    search(0, -1);
    fuzz_sink = static_cast<int>(sum);
    FuzzDarRelease();
    return 0;
}
