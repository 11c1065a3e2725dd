/*
 * Stands fakes in for the 2D animation and texture upload calls and sets up the view in which the
 * streak and fog tests draw. The wrapped functions answer from one shared Fake2D and log object
 * numbers and texture ids there, so a test changes the answers before drawing and reads the logs
 * after. SetUp resets that state, and Draw sends the work's packet so that the GS record holds
 * just that draw.
 */
#include "tests/src/game/efct/renderers/spad_fixture.h"

#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_spad.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_task.h"
#include "tests/support/efct_packet.h"
#include "zu/sys/zu_memory.h"

namespace spad {

Fake2D& Fake() {
    static Fake2D fake;
    return fake;
}

}  // namespace spad

extern "C" {
void __wrap__Z17EfctCtrl2DObjInitP13EfctCtrl2DObjPKc(EfctCtrl2DObj* obj, const char*) {
    obj->obj_num = spad::Fake().objNums;
}
void __wrap__Z19EfctCtral2DObjClearP13EfctCtrl2DObj(EfctCtrl2DObj*) {}
int __wrap__Z24EfctCtrl2DGetSTAnimData2P13EfctCtrl2DObjififfP6zuFVecS2_P6zuSVec(EfctCtrl2DObj*, int, float, int,
                                                                                  float, float, zuFVec* st,
                                                                                  zuFVec* diff, zuSVec* crop) {
    *st = spad::Fake().st;
    *diff = spad::Fake().diff;
    *crop = spad::Fake().crop;
    return spad::Fake().inside;
}
// The track's alpha is scaled by the caller's and rounded down, while the colour bits stay: 0x80
// with alpha 127 gives 128 x 127 / 255 = 63.
void __wrap__Z36EfctCtrl2DGetCurrentColorAnimDataTagP13EfctCtrl2DObjiPjh(EfctCtrl2DObj*, int objNo, u32* rgba,
                                                                        u8 alpha) {
    spad::Fake().colorObjs.push_back(objNo);
    *rgba = (spad::Fake().color & 0x00FFFFFFu) | static_cast<u32>((spad::Fake().color >> 24) * alpha / 255) << 24;
}
u64 __wrap__Z21TexMakeLoadPacketVif1P13sceVif1Packetj(sceVif1Packet*, u32 texID) {
    spad::Fake().uploads.push_back(texID);
    return 0x5000u + texID;
}
}

void SpadRenderTest::SetUp() {
    DrawTest::SetUp();
    heap_ = zuMemBlockCount();
    spad::Fake() = spad::Fake2D{};
    EfctSpadStackInit();
    EfctPacketFixedCamera();
    *CameraNowMatrix() = zu_unit_matrix;
    *CameraMatrixR() = zu_unit_matrix;
    // The effect pass's clip transform, as the control work makes it.
    zuMat g;
    const zuMat* vc = zuGetViewClipMatrix();
    EfctKernelGuardMatrix(&g, vc);
    zuMat24& c = *EfctClipMat24();
    c = zuMat24{};
    // The x and y scales come from the guard matrix, the depth terms straight from the view clip
    // matrix.
    c.d[0][0] = g.m[0][0];
    c.d[0][1] = g.m[1][1];
    c.d[0][2] = vc->m[2][2];
    c.d[0][3] = 1.0f;
    c.d[1][2] = vc->m[3][2];
}

void SpadRenderTest::TearDown() {
    EXPECT_EQ(EfctSpadStackDepth(), 0);
    EXPECT_EQ(zuMemBlockCount(), heap_) << "engine heap blocks left";
    DrawTest::TearDown();
}

void SpadRenderTest::Draw(EfctParticleRenderWork* rw, EfctParticle* first, zuMat* lMat) {
    // Sends what was still queued, so that it cannot land in the record cleared next; the same
    // pair after the render sends the new packet.
    TaskPause();
    TaskStart();
    GsRecordClear();
    EfctParticleRenderWorkRender(rw, lMat, first, 0);
    TaskPause();
    TaskStart();
}

// Refills parts_, so pointers into an earlier list go stale. The last particle's next is null, and
// n 0 leaves no first particle.
void SpadRenderTest::MakeList(int n, float z) {
    parts_.assign(static_cast<size_t>(n), EfctParticle{});
    for (int i = 0; i < n; i++) {
        EfctParticle& p = parts_[static_cast<size_t>(i)];
        p.id = static_cast<u16>(i);
        p.fadeAlpha = 255;
        p.baseScale = 512;
        p.pos = zuFVec{0.0f, 0.0f, z, 1.0f};
        p.next = i + 1 < n ? &parts_[static_cast<size_t>(i + 1)] : nullptr;
    }
}

// GS coordinates count sixteenths of a pixel, so they are divided by 16 before the screen matrix's
// centre offset is taken off.
float SpadRenderTest::ScreenX(const GsVertex& v) {
    return static_cast<float>(v.x) / 16.0f - zuGetViewScreenMatrix24()->d[1][0];
}

float SpadRenderTest::ScreenY(const GsVertex& v) {
    return static_cast<float>(v.y) / 16.0f - zuGetViewScreenMatrix24()->d[1][1];
}
