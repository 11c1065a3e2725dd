/*
 * Sets up the scene the character-effect tests run in and turns the packets they queue into values
 * a test can compare. A wrapper around TaskAddDmaSend decodes each non-null packet queued on
 * channel 1 into the global sentChains before handing it to the real function, and the stamp
 * helpers read from there. SetUp creates the control work before the holder that is registered in
 * it; TearDown removes the holder first, then the control work, then the characters, and frees
 * their shared model only after them.
 */
#include "tests/src/game/efct/chara/chara_fixture.h"

#include <cstring>

#include "platform/gs/gs_regs.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_global.h"
#include "src/game/g_draw.h"
#include "src/game/g_effect.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_model.h"
#include "src/sys/s_task.h"
#include "tests/support/wrap_real.h"
#include "tools/lib/model_builder.h"
#include "zu/sys/zu_memory.h"

std::vector<PktChain> sentChains;

TEST_WRAP_REAL(TaskAddDmaSend);

extern "C" {
void __real__Z14TaskAddDmaSendiiPvi(int chno, int tte, void* packet, int buf_flag);
// The linker sends calls of TaskAddDmaSend here by its mangled name, which spells out the
// parameters (int, int, void*, int). A change to that signature needs both names changed too.
void __wrap__Z14TaskAddDmaSendiiPvi(int chno, int tte, void* packet, int buf_flag) {
    if (chno == 1 && packet) sentChains.push_back(PktDecodeChain(packet));
    __real__Z14TaskAddDmaSendiiPvi(chno, tte, packet, buf_flag);
}
}

void CharaEfctTest::SetUp() {
    DrawTest::SetUp();
    gDrawInit();
    lock_fail_from = -1;
    lock_calls = 0;
    CameraLookSwitch(1);
    SetCameraCenterXYZ(0, 0, 0);
    zuFVec look{0, 0, 100, 1};
    SetCameraLookCenter(&look);
    CallViewManagerVSync();
    EfctControlWorkCreate();
    holder_ = EfctCharaEffectWorkCreate();
    EfctBasicControlWorkSetCharaEffectWork(holder_);
    const std::vector<u8> b = mk::BuildModel(mk::QuadModel());
    quad_ = zuMalloc(static_cast<int>(b.size()));
    std::memcpy(quad_, b.data(), b.size());
    // Cleared last, so whatever the set-up itself queued is not counted as a test's output.
    sentChains.clear();
}

void CharaEfctTest::TearDown() {
    EfctBasicControlWorkSetCharaEffectWork(nullptr);
    // Null when a test has already destroyed the holder itself.
    if (holder_) EfctCharaEffectWorkDestroy(holder_);
    EfctControlWorkDestroy();
    FreeBlocks();
    gEffectBlurQuit();
    TaskPause();
    TaskStart();
    // s->next is read after SCDeleteCharacter(s), so the walk relies on that call leaving the node
    // in place until SCExecDeleteAll.
    for (SubCharacter* s = SCGetHeadCharacter(); s; s = s->next) SCDeleteCharacter(s);
    SCExecDeleteAll();
    zuFree(quad_);
    gDrawQuit();
    DrawTest::TearDown();
}

SubCharacter* CharaEfctTest::Chara(float x, float y, float z) {
    SubCharacter* s = SCCreateCharacter(0x6000, quad_, nullptr);
    EXPECT_NE(s, nullptr);
    SCSetPosXYZ(s, x, y, z);
    SCUpdate(s);
    SCAnimeMatrixUpdate(s);
    // Without an animation nothing poses the root: stand it at the origin.
    SubCharacterDisp* disp = reinterpret_cast<SubCharacterDisp*>(s);
    if (disp->work && disp->work->matrices) disp->work->matrices[0] = mk::Unit();
    return s;
}

SubCharacter* CharaEfctTest::NoModelChara() {
    SubCharacter* s = SCCreateNoModelCharacter(0x6000);
    SCSetPosXYZ(s, 0, 0, 500);
    SCUpdate(s);
    return s;
}

EfctCharaEffectWork* CharaEfctTest::Work() { return reinterpret_cast<EfctCharaEffectWork*>(holder_); }

void CharaEfctTest::DrawHooks(SubCharacter* scp) {
    if (scp->post_draw_function) scp->post_draw_function(scp);
}

std::vector<CharaEfctTest::Stamp> CharaEfctTest::Stamps(const PktChain& c) {
    std::vector<Stamp> out;
    for (const PktBlock& b : c.blocks) {
        if (b.id != 3 || b.tags.empty()) continue;
        const PktGifTag& t = b.tags[0];
        // Six register writes make one stamp: the colour at offset 0, one corner at 3 and the
        // other at 5, with x in bits 0-15 and y in bits 16-31. An x of 0x1000 is 4096, or pixel
        // 256 in 12.4. An incomplete group at the end is dropped: 14 writes give two stamps.
        for (size_t i = t.first_write; i + 6 <= t.first_write + static_cast<size_t>(t.nloop); i += 6) {
            const auto xy = [&](size_t k, int shift) { return static_cast<int>((c.writes[k].value >> shift) & 0xFFFF); };
            out.push_back({xy(i + 3, 0), xy(i + 3, 16), xy(i + 5, 0), xy(i + 5, 16), c.writes[i].value});
        }
        break;
    }
    return out;
}

std::vector<CharaEfctTest::Stamp> CharaEfctTest::AllStamps() {
    std::vector<Stamp> all;
    for (const PktChain& c : sentChains)
        for (const Stamp& s : Stamps(c)) all.push_back(s);
    return all;
}

// Searches from the newest chain back. The result points into sentChains, so it holds only until
// another packet is queued or the list is cleared; null means no chain has that PRIM.
const PktChain* CharaEfctTest::MainChain() {
    for (auto c = sentChains.rbegin(); c != sentChains.rend(); ++c)
        for (uint64_t prim : c->Values(GS_PRIM))
            if (prim == 0x156) return &*c;
    return nullptr;
}
