// The battle's effect tables. The first byte chooses what the rest is: 0 the
// top-level common-effect table (entry 14102), whose entries then name
// tables 7000 and 7001 of the fixed archive; 1 common-effect table 7000
// under a fixed top level; 2 the effect record of character 43 (entry
// 48242). Each is read the way the battle reads it: every table and effect
// number around the counts, the hit-mark entries of every kind, and the
// record's choice by character and model.
#include "fuzz/fuzz_support.h"
#include "src/game/efct/slg/slg_btl_common_efct.h"
#include "src/game/efct/slg/slg_chara_efct_data.h"
#include "src/sys/s_dar.h"
#include "tools/lib/slgefct_builder.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int which = data[0] % 3;
    const uint32_t entry = which == 0 ? mk::SLG_COMMON_EFCT_TOP_ENTRY : which == 1 ? 7000 : 48242;
    std::vector<CdDarEntry> fixed;
    if (which == 0)
        fixed = {{7000, 0, mk::BuildSlgEfctTable({{500, 2}, {501, 1}})}, {7001, 0, mk::BuildSlgEfctTable({{510, 0}})}};
    else if (which == 1)
        fixed = {{mk::SLG_COMMON_EFCT_TOP_ENTRY, 0, mk::BuildSlgEfctTable({{7000, 0}, {7001, 0}})}};
    void* archive = fixed.empty() ? nullptr : FuzzDarAdd(fixed);
    if (!FuzzDarWrap(data + 1, size - 1, entry, 0)) {
        if (archive) {
            DarDel(archive);
            zuFree(archive);
        }
        return 0;
    }
    long sum = 0;
    if (which < 2) {
        for (int table = -1; table < 4; table++)
            for (int id = -2; id < 70; id++)
                sum += SlgCommonEfctHeaderGetDarID(table, id) + static_cast<long>(SlgCommonEfctHeaderGetFlag(table, id));
    } else {
        for (int kind = -1; kind < 4; kind++) sum += SlgCharaSpecificEfctDataGetBashiEfctDarID(43, kind);
        sum += SlgCharaSpecificEfctDataGetInitDataDarID(43) + SlgCharaSpecificEfctDataGetInitDataDarID(44);
    }
    fuzz_sink = static_cast<int>(sum);
    FuzzDarRelease();
    if (archive) {
        DarDel(archive);
        zuFree(archive);
    }
    return 0;
}
