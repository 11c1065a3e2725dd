// The AI weight file as archive entry 54610: weight sets searched and loaded
// into units' records (the first record's number, the sample numbers and
// absent ones), every weight read back, the suspend image made and resumed.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_ai_data.h"

namespace {

// The weights are read from the unit's work, not the file, bounded alike for
// every function number: the ends of the tables and past them show it.
long ReadWeights(int unit) {
    long sum = SlgAIData_GetWeightDataNoNow(unit);
    for (int k = 0; k < SLG_AI_EVAL_KIND_NUM; k++) {
        sum += SlgAIData_GetAgentWeight(unit, k) + SlgAIData_GetAgentRandWeight(unit, k);
        for (int kind = 0; kind < 2; kind++)
            for (int i : {-1, 0, 1, 9, 19, 20})
                sum += SlgAIData_GetEvalWeight(unit, i, k, kind) + SlgAIData_GetEvalRandWeight(unit, i, k, kind);
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzDarWrap(data, size, SLG_AI_WEIGHT_DATA_ID, 0)) return 0;
    SlgAIData_Init();
    int first = 0;
    if (size >= 4) {
        int32_t agents;
        std::memcpy(&agents, data, 4);
        const size_t at = 8 + 8 * static_cast<size_t>(agents >= 0 && agents <= 10 ? agents : 0);
        if (size >= at + 4) std::memcpy(&first, data + at, 4);
    }
    long sum = 0;
    const int numbers[] = {first, 1, 2, 0, -1};
    for (int u = 0; u < 5; u++) {
        SlgAIData_UnitCreate(u, numbers[u]);
        sum += ReadWeights(u);
    }
    SlgAIData_SetWeightData(0, 2);
    sum += ReadWeights(0);
    SlgAIData_MakeSuspendData();
    SlgAIData_ResumeData();
    sum += ReadWeights(0) + ReadWeights(1);
    fuzz_sink = static_cast<int>(sum);
    SlgAIData_Quit();
    FuzzDarRelease();
    return 0;
}
