// Effect binaries run as the effect types see them: the binary as an archive
// entry, checked and made usable in place, its root created, given two
// sources and three targets (damage, recovery, status change), second
// initialisation, started and updated 30 frames with reaction starts and the
// hit test on, destroyed; then the same over a heap copy of a fresh stored
// binary. A battle-map magic gets a row of cells with those targets and its
// casters' cells instead. Binaries of the other types run the same, without
// characters. The data headers the ball-lightning controls attach as they
// are created are there, each naming resources over a sample binary, so
// that their attaches inside a creation are run.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "src/game/efct/efct_after3d_render.h"
#include "src/game/efct/efct_after_sea_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_pre_characters_render.h"
#include "src/game/efct/efct_pre_shadow_render.h"
#include "src/game/efct/slg/efct_mc_slg.h"
#include "src/game/g_camera.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_dar.h"
#include "tools/lib/efct_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr uint32_t BINARY_ENTRY = 9000;
constexpr int FRAMES = 30;
constexpr int SOURCES = 2;
constexpr u16 TARGET_REACTIONS[] = {EMC_DAMAGE, EMC_RECOVER, EMC_STATUS_CHANGE};
constexpr int CHARAS = SOURCES + 3;
// What types 58 and 59 attach while they are created: the ball, the leaf,
// the five charge levels, the two ball kinds; their binaries from 26900 on.
constexpr int BALL_HEADERS[] = {26795, 17737, 46352, 46340, 46334, 46332, 46315, 48839, 48831};
constexpr uint32_t BALL_BINARY_ENTRY = 26900;

SubCharacter* charas;

// How many holders the shared resources have (the data lists' counts): an
// attach made for an instance is given back by its destruction, or by its
// creation when that is refused.
uint32_t resource_holders() {
    EfctControlWork* w = EfctControlWorkGetWork();
    uint32_t n = 0;
    for (EfctDataList* top : {&w->texDataListTop, &w->animDataListTop, &w->modelDataListTop,
                              &w->motionDataListTop, &w->eventDataListTop, &w->boneDataListTop})
        for (EfctDataList* l = top->next; l && l != top; l = l->next == l ? nullptr : l->next) n += l->count;
    return n;
}

void run_instance(EfctInitData* root);

void run(EfctInitData* root) {
    const uint32_t holders = resource_holders();
    run_instance(root);
    if (resource_holders() != holders) {
        std::fprintf(stderr, "an instance's data-header attach outlives it\n");
        __builtin_trap();
    }
}

void run_instance(EfctInitData* root) {
    const u32 uncharged = zuMemUnchargedCount();
    EfctHeader* h = EfctBasicCreate(root);
    if (!h) return;
    if (EMCSlgOf(h)) {
        // The battle's set-up of a rune: a row of cells, one empty, the
        // casters on cells of their own, the target centre and the second
        // initialisation.
        for (int i = 0; i < 3; i++)
            EMCSlgAddGridAndTargetChara(h, static_cast<short>(i), 0, &charas[SOURCES + i], TARGET_REACTIONS[i]);
        EMCSlgAddGridAndTargetChara(h, 3, 0, nullptr, 0);
        for (int i = 0; i < SOURCES; i++) EMCSlgAddSourceChara(h, &charas[i], EMC_DAMAGE);
        EMCSlgSetTargetCenterGrid(h, 1, 0);
        EMCSlg2ndInit(h);
    } else if (EfctMagicControl* mc = EfctMagicControlOf(h)) {
        for (int i = 0; i < SOURCES; i++) EMCAddSourceChara(h, &charas[i]);
        for (int i = 0; i < 3; i++) {
            const int at = EMCAddTargetChara(h, &charas[SOURCES + i]);
            if (at >= 0) mc->charaControl[mc->sourceMaxNums + at].reaction = TARGET_REACTIONS[i];
        }
        mc->hitTargetEfct = h;
        mc->hitTargetRange = 50.0f;
        h->core.flg |= EMC_FLG_HIT_CHECK;
        EMC2ndInit(h);
    }
    EfctBasicStart(h);
    EfctBasicStartInst(h);
    for (int f = 0; f < FRAMES; f++) {
        EMCDamageEfctStart(h, f & 1, f % 4);
        EMCRecoverEfctStart(h, f & 1, f % 3);
        fuzz_sink = fuzz_sink ^ EMCCheckDamageEfctEnd(h, 1, f % 4);
        EfctBasicUpdate(h, 1.0f / 30.0f);
    }
    zuFVec p;
    for (int kind = 0; kind < EFCT_INST_CHARA_SIDE_NUMS; kind++) {
        fuzz_sink = fuzz_sink ^ EMCGetCharaPos(h, kind, 0, &p) ^ EMCGetCharaCenterPos(h, kind, &p);
        EMCAttachFrameToTargetNull(h, kind, -kind, kind & 1);
    }
    EfctBasicDestroy(h, 1, 0);
    // The frame's passes as the next frame runs them: a list entry the
    // destruction left behind would be read here.
    EfctPreShadowRender();
    EfctPreCharactersRender();
    EfctAfterSeaRender();
    EfctAfter3DRender();
    FuzzExpectCharged(uncharged, "an instance's life and the passes after");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    // The display as the boot leaves it: the slash reads the frame buffer's
    // width as it starts and sets the screen mode as it ends.
    FuzzStartDisplay();
    gInitCameraContext();
    EfctControlWorkCreate();
    std::vector<CdDarEntry> entries;
    uint32_t bin = BALL_BINARY_ENTRY;
    for (int id : BALL_HEADERS) {
        mk::EfctDataHeaderDesc d;
        d.efctDarID = static_cast<int32_t>(bin);
        const std::string n = "b" + std::to_string(id);
        d.anims = {{n + "a", -1, 27990}};
        d.models = {{n + "m", 27991}};
        d.motions = {{n + "o", 27992}};
        entries.push_back({static_cast<uint32_t>(id), 0, mk::BuildEfctDataHeader(d)});
        entries.push_back({bin++, 0, mk::EfctSampleBinary(0)});
    }
    FuzzDarAdd(entries);
    charas = static_cast<SubCharacter*>(zuCalloc(CHARAS, sizeof(SubCharacter)));
    for (int i = 0; i < CHARAS; i++) {
        for (int r = 0; r < 4; r++) charas[i].mat.m[r][r] = 1.0f;
        charas[i].pos = zuFVec{static_cast<float>(i) * 20.0f, 0.0f, 0.0f, 1.0f};
        charas[i].mat.v[3] = charas[i].pos;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEachEffectTree(data, size, BINARY_ENTRY, run);
    return 0;
}
