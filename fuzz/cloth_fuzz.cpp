// Cloth parameter blocks: one archive entry set up as a character's cloth,
// stepped through every simulation space and ground mode, rebuilt with other
// object choices and removed; the engine heap must be back to its count.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "src/game/g_cloth.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_dar.h"
#include "tools/lib/model_builder.h"
#include "zu/sys/zu_memory.h"

namespace {
void* model;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartScene();
    gClothInit();
    const std::vector<u8> m = mk::BuildModel(mk::CapeModel(3, 4));
    model = FuzzCopyIn(m.data(), m.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    void* block = FuzzDarWrap(data, size, 1, 0);
    SubCharacter* s = SCCreateCharacter(SC_PRI_CHARA, model, nullptr);
    const int heap = zuMemBlockCount();
    if (block && s && gClothAddCharacter(s, block) == CS_SUCCESS) {
        gClothSetCalcMode(s, 3);
        gClothSetWind(0.7f, 80.0f);
        for (int coord = 0; coord < CS_COORD_MAX; coord++) {
            gClothSetCalcCoord(s, coord);
            gClothSetGroundMode(s, coord);
            SCAddRotY(s, 1.0f);
            SCUpdateMatrix(s);
            for (int f = 0; f < 4; f++) gClothExec();
        }
        gClothSelectCalcObject(s, CS_CALC_OBJ_PART);
        gClothSetCalcObject(s, 0x5);
        gClothExec();
        gClothDelCharacter(s);
    }
    // Set-up, refused or not, and removal give back every block.
    if (zuMemBlockCount() != heap) std::abort();
    if (s) SCDeleteCharacter(s);
    SCExecDeleteAll();
    FuzzDarRelease();
    return 0;
}
