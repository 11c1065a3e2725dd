/*
 * Gives the lens tests their setup and replaces the packet builders, captures and 2D animation
 * calls with recorders. SetUp resets the record and the engine state, Particles and Work make the
 * input of a render, and TearDown destroys the work and checks for leftovers. While a render runs,
 * the linker's --wrap option leads its calls into the __wrap_ functions, which note their
 * arguments in Rec() and give packet pointers back unchanged. Tests read Rec() afterwards. It is
 * one object shared by all recorders, so a test with several renders has to clear it whenever it
 * wants counts for one alone.
 */
#include "tests/src/game/efct/lens/lens_fixture.h"

#include "platform/pkt/libpkt.h"
#include <string>

#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/g_camera.h"
#include "src/sys/s_main.h"

namespace lens {

// Created on first use and then kept for the whole run, so the extern "C" recorders can reach it
// without a fixture. Assigning Record{} empties it in place.
Record& Rec() {
    static Record r;
    return r;
}

void LensTest::SetUp() {
    Rec() = Record{};
    // Counted before the init calls, so a block that one of them leaves behind also shows in
    // TearDown's comparison.
    heap_ = zuMemBlockCount();
    EfctSpadStackInit();
    gInitCameraContext();
    EfctKernelInit();
    // A fixed seed makes random draws, such as the refraction spread, repeat from run to run.
    InitRand(11);
}

void LensTest::TearDown() {
    // The work goes before the blocks, so that its destroy does not meet freed records, and both
    // go before the heap count is compared.
    if (made_) EfctParticleRenderWorkDestroy(&renderWork_);
    for (void* b : blocks_) zuFree(b);
    // A depth other than 0 means that a push on the scratch stack had no matching pop during the
    // test.
    EXPECT_EQ(EfctSpadStackDepth(), 0) << "scratch blocks left pushed";
    EXPECT_EQ(zuMemBlockCount(), heap_) << "engine heap blocks left";
}

// Builds n visible particles in a row along x at 0, 1, 2 and so on, linked in index order. Each
// call replaces the previous particles, so lists from earlier calls must not be used again.
EfctParticle* LensTest::Particles(int n, float t, u16 baseScale) {
    // Sized in full before the loop: growing the vector later would move the particles and break
    // the next pointers.
    particles_.assign(static_cast<size_t>(n), EfctParticle{});
    for (int i = 0; i < n; i++) {
        EfctParticle& p = particles_[static_cast<size_t>(i)];
        p.timer = t;
        p.baseScale = baseScale;
        p.fadeAlpha = 255;
        p.pos = zuFVec{static_cast<float>(i), 0.0f, 0.0f, 1.0f};
        p.vel = zuFVec{0.0f, 1.0f, 0.0f, 0.0f};
        p.next = i + 1 < n ? &particles_[static_cast<size_t>(i + 1)] : nullptr;
    }
    // An empty vector's data() need not be null, so the empty list is returned as null explicitly.
    return n ? particles_.data() : nullptr;
}

// Wraps the type's record in init data and builds the fixture's one render work from it. A
// previous work has to be destroyed first, since this initialises the same object again.
EfctParticleRenderWork* LensTest::Work(int type, void* record) {
    auto* init = Block<EfctParticleRenderInitData>();
    init->type = type;
    init->renderInitData.set(record);
    EfctParticleRenderWorkInit(&renderWork_, init, nullptr, 256);
    // Tells TearDown that there is a work to destroy.
    made_ = true;
    return &renderWork_;
}

}  // namespace lens

using lens::Rec;

extern "C" {
// Gives back only the bits asked for, so a test that sets 0x100 answers just the callers that
// check that bit.
u32 __wrap__Z23EfctControlWorkCheckFlgj(u32 bits) { return Rec().controlFlg & bits; }
u64 __wrap__Z33EfctControlWorkGetCapturedTex0Tagv() {
    // Counted so that a test can tell a read of the frame's capture from the making of an own one,
    // which the next recorder counts.
    Rec().tagReads++;
    return lens::FRAME_CAPTURE_TAG;
}
u64 __wrap__Z36EfctControlWorkSetCurrentCapturedTexii(int w, int h) {
    Rec().captures++;
    Rec().captureW = w;
    Rec().captureH = h;
    return lens::OWN_CAPTURE_TAG;
}
void __wrap__Z40EfctControlWorkReleaseCurrentCapturedTexv() { Rec().releases++; }
// The caller keeps its own packet pointer and the size is ignored; the count shows how many
// packets a render opens.
EfctGifPacket* __wrap__Z18EfctSpadPacketInitP13EfctGifPacketi(EfctGifPacket* pk, int) {
    Rec().packetsOpened++;
    return pk;
}
EfctGifPacket* __wrap__Z21EfctSPadPacketDestroyP13EfctGifPacket(EfctGifPacket* pk) {
    // A destroy counts as a send, so opened and sent should match after a render.
    Rec().packetsSent++;
    return pk;
}
void __wrap__Z21EfctPacketOpenGifTag2P13EfctGifPacket(EfctGifPacket*) {}
void __wrap__Z25EfctSPadPacketCloseGifTagP13EfctGifPacket(EfctGifPacket*) {}
EfctGifPacket* __wrap__Z23EfctAlphaBlendPacketSetP13EfctGifPacketi(EfctGifPacket* pk, int mode) {
    // Modes are kept in call order, which shows both the value and how often it was set.
    Rec().blend.push_back(mode);
    return pk;
}
EfctGifPacket* __wrap__Z19EfctZWritePacketSetP13EfctGifPacketi(EfctGifPacket* pk, int mode) {
    Rec().zWrite.push_back(mode);
    return pk;
}
EfctGifPacket* __wrap__Z21EfctTestModePacketSetP13EfctGifPacket(EfctGifPacket* pk) { return pk; }
void __wrap__Z20EfctBasicTestModeSetj(unsigned mode) { Rec().testModes.push_back(mode); }
}

namespace {

// Common end of the distortion recorders. The arrays are copied because the test reads them only
// after the render is over, when the caller may have reused its buffers. The tag is read even with
// texOn 0, so the pointer has to be valid then too.
EfctGifPacket* record(const char* builder, EfctGifPacket* pk, const zuFVec* point, const float* sheeta,
                      zuFVec* const* vel, const float* size, const float* refraction, const u32* rgba, u32 n,
                      const u64* tag, int texOn) {
    lens::BuilderCall c{
        builder, n,    {point, point + n}, {size, size + n}, {refraction, refraction + n}, {}, {rgba, rgba + n}, {},
        *tag,    texOn};
    // Builders without angles or velocities pass null, which leaves these vectors empty; tests use
    // their size to see which inputs were given.
    if (sheeta) c.sheeta.assign(sheeta, sheeta + n);
    // Copies the pointers, not the velocities, so the particles have to be alive when a test
    // follows them.
    if (vel) c.vel.assign(vel, vel + n);
    Rec().calls.push_back(std::move(c));
    return pk;
}

}  // namespace

extern "C" {
EfctGifPacket* __wrap__Z23EfctDistortionPacketSetP13EfctGifPacketPK6zuFVecPKfS5_PKjjPKmi(
    EfctGifPacket* pk, const zuFVec* point, const float* size, const float* refraction, const u32* rgba, u32 n,
    const u64* tag, int texOn) {
    // The two nulls say that this builder has neither angles nor velocities.
    return record("plain", pk, point, nullptr, nullptr, size, refraction, rgba, n, tag, texOn);
}
EfctGifPacket* __wrap__Z31EfctViewZRotDistortionPacketSetP13EfctGifPacketPK6zuFVecPKfS5_S5_PKjjPKmi(
    EfctGifPacket* pk, const zuFVec* point, const float* sheeta, const float* size, const float* refraction,
    const u32* rgba, u32 n, const u64* tag, int texOn) {
    return record("view", pk, point, sheeta, nullptr, size, refraction, rgba, n, tag, texOn);
}
// In the labels the first letter after vel is the axis and the second the rotation, as in the
// wrapped name: X axis with X rotation gives "velXX".
EfctGifPacket* __wrap__Z35EfctVelXAxisXRotDistortionPacketSetP13EfctGifPacketPK6zuFVecPKfPKPS1_S5_S5_PKjjPKmi(
    EfctGifPacket* pk, const zuFVec* point, const float* sheeta, zuFVec* const* vel, const float* size,
    const float* refraction, const u32* rgba, u32 n, const u64* tag, int texOn) {
    return record("velXX", pk, point, sheeta, vel, size, refraction, rgba, n, tag, texOn);
}
EfctGifPacket* __wrap__Z35EfctVelXAxisZRotDistortionPacketSetP13EfctGifPacketPK6zuFVecPKfPKPS1_S5_S5_PKjjPKmi(
    EfctGifPacket* pk, const zuFVec* point, const float* sheeta, zuFVec* const* vel, const float* size,
    const float* refraction, const u32* rgba, u32 n, const u64* tag, int texOn) {
    return record("velXZ", pk, point, sheeta, vel, size, refraction, rgba, n, tag, texOn);
}
EfctGifPacket* __wrap__Z35EfctVelZAxisZRotDistortionPacketSetP13EfctGifPacketPK6zuFVecPKfPKPS1_S5_S5_PKjjPKmi(
    EfctGifPacket* pk, const zuFVec* point, const float* sheeta, zuFVec* const* vel, const float* size,
    const float* refraction, const u32* rgba, u32 n, const u64* tag, int texOn) {
    return record("velZZ", pk, point, sheeta, vel, size, refraction, rgba, n, tag, texOn);
}
}

namespace {

// Common end of the two spherical recorders; scaled tells which one was called, also when the
// other values agree.
EfctGifPacket* shell(bool scaled, EfctGifPacket* pk, const zuMat* mats, const float* radius, const float* upperGamma,
                     const float* lowerGamma, const float* sSheeta, const u32* rgba, u32 n, int texFlg, int topFadeFlg,
                     int bottomFadeFlg, int uMode, int vMode, int ymode, const float* divideSheeta,
                     const zuFVec* scale) {
    // Filled by position, so the order has to follow the fields of ShellCall. The two empty braces
    // keep places for divideSheeta and scale, which are set below only if given.
    lens::ShellCall c{scaled,
                      n,
                      {mats, mats + n},
                      {radius, radius + n},
                      {upperGamma, upperGamma + n},
                      {lowerGamma, lowerGamma + n},
                      {sSheeta, sSheeta + n},
                      {},
                      {rgba, rgba + n},
                      {},
                      texFlg,
                      topFadeFlg,
                      bottomFadeFlg,
                      uMode,
                      vMode,
                      ymode};
    if (divideSheeta) c.divideSheeta.assign(divideSheeta, divideSheeta + n);
    if (scale) c.scale.assign(scale, scale + n);
    Rec().shells.push_back(std::move(c));
    return pk;
}

}  // namespace

extern "C" {
void __wrap__Z16sceVif1PkAddGsADP13sceVif1Packetjm(sceVif1Packet*, u_int addr, u_long data) {
    // Keeps register and value as a pair in call order, so a test can check which GS registers
    // were written, with what and in which sequence.
    Rec().gsAD.emplace_back(addr, data);
}
EfctGifPacket*
__wrap__Z30EfctSphericalSonicPacketSetNewP13EfctGifPacketPK5zuMatPK6zuFVecPKfS8_S8_S8_S6_PK6zuSVecPKjjiiPKmiiiiiiS8_(
    EfctGifPacket* pk, const zuMat* mats, const zuFVec*, const float* radius, const float* upperGamma,
    const float* lowerGamma, const float* sSheeta, const zuFVec*, const zuSVec*, const u32* rgba, u32 n, int, int,
    const u64*, int texFlg, int topFadeFlg, int bottomFadeFlg, int uMode, int vMode, int ymode,
    const float* divideSheeta) {
    // Has no scale array, so the null leaves the record's scale empty.
    return shell(false, pk, mats, radius, upperGamma, lowerGamma, sSheeta, rgba, n, texFlg, topFadeFlg, bottomFadeFlg,
                 uMode, vMode, ymode, divideSheeta, nullptr);
}
EfctGifPacket*
__wrap__Z36EfctScaledSphericalSonicPacketSetNewP13EfctGifPacketPK5zuMatPK6zuFVecPKfS8_S8_S8_S6_PK6zuSVecPKjjiiPKmiiiiiiS8_S6_(
    EfctGifPacket* pk, const zuMat* mats, const zuFVec*, const float* radius, const float* upperGamma,
    const float* lowerGamma, const float* sSheeta, const zuFVec*, const zuSVec*, const u32* rgba, u32 n, int, int,
    const u64*, int texFlg, int topFadeFlg, int bottomFadeFlg, int uMode, int vMode, int ymode,
    const float* divideSheeta, const zuFVec* scale) {
    // Scale comes last here, after the arguments that both builders share.
    return shell(true, pk, mats, radius, upperGamma, lowerGamma, sSheeta, rgba, n, texFlg, topFadeFlg, bottomFadeFlg,
                 uMode, vMode, ymode, divideSheeta, scale);
}
}

namespace {

// Common end of the four ring recorders; the builder label keeps them apart in one list.
EfctGifPacket* ring(const char* builder, EfctGifPacket* pk, const float* upperR, const float* lowerR, u32 n,
                    const float* dSheeta1, const float* divideSheeta, int top, int bottom, int side) {
    lens::RingCall c{builder, n, {upperR, upperR + n}, {lowerR, lowerR + n}, {}, {}, top, bottom, side, false, {}};
    // Looked up during the call, because the current batch may have changed by the time the test
    // reads the record. Without a batch viewLoaded stays false and wv empty, which shows that the
    // builder ran with no view set up.
    if (const EfctVuBatch* b = EfctVuBatchCurrent()) {
        c.viewLoaded = true;
        c.wv = b->wv;
    }
    if (dSheeta1) c.dSheeta1.assign(dSheeta1, dSheeta1 + n);
    if (divideSheeta) c.divideSheeta.assign(divideSheeta, divideSheeta + n);
    Rec().rings.push_back(std::move(c));
    return pk;
}

}  // namespace

extern "C" {
EfctGifPacket* __wrap__Z17EfctGifPacketInitP13EfctGifPacketi(EfctGifPacket* pk, int size) {
    // Sizes are kept as a list, one entry for each main packet, so a test can check both the
    // number of packets and the room asked for.
    Rec().mainPacketBytes.push_back(size);
    return pk;
}
EfctGifPacket* __wrap__Z20EfctGifPacketDestroyP13EfctGifPacket(EfctGifPacket* pk) { return pk; }
void __wrap__Z20EfctPacketOpenGifTagP13EfctGifPacket(EfctGifPacket*) {}
void __wrap__Z21EfctPacketCloseGifTagP13EfctGifPacket(EfctGifPacket*) {}
EfctGifPacket*
__wrap__Z22EfctSonicBoomPacketSetP13EfctGifPacketPKP6zuFVecPKS1_PKfS8_S8_S8_S8_S6_PK6zuSVecPKjjiiPKmiiiiiS8_(
    EfctGifPacket* pk, zuFVec* const*, const zuFVec*, const float* upperR, const float* lowerR, const float*,
    const float*, const float*, const zuFVec*, const zuSVec*, const u32*, u32 n, int, int, const u64*, int, int top,
    int bottom, int, int, const float* divideSheeta) {
    // Side is recorded as 0 here and in wave3; the type9 and wave9 recorders take it from their
    // caller.
    return ring("type3", pk, upperR, lowerR, n, nullptr, divideSheeta, top, bottom, 0);
}
EfctGifPacket*
__wrap__Z26EfctWaveSonicBoomPacketSetP13EfctGifPacketPKP6zuFVecPKS1_PKfS8_S8_S8_S8_S6_PK6zuSVecPKjS8_S8_jiiPKmiiiiififiS8_(
    EfctGifPacket* pk, zuFVec* const*, const zuFVec*, const float* upperR, const float* lowerR, const float*,
    const float*, const float*, const zuFVec*, const zuSVec*, const u32*, const float* d1, const float*, u32 n, int,
    int, const u64*, int, int top, int bottom, int, int, float, int, float, int, const float* divideSheeta) {
    // Of the two arrays after the colours only the first is kept, as dSheeta1; the plain ring
    // builders pass null for it.
    return ring("wave3", pk, upperR, lowerR, n, d1, divideSheeta, top, bottom, 0);
}
EfctGifPacket*
__wrap__Z25EfctSonicBoomPacketSetNewP13EfctGifPacketPK5zuMatPK6zuFVecPKfS8_S8_S8_S8_S6_PK6zuSVecPKjjiiPKmiiiiiiS8_(
    EfctGifPacket* pk, const zuMat*, const zuFVec*, const float* upperR, const float* lowerR, const float*,
    const float*, const float*, const zuFVec*, const zuSVec*, const u32*, u32 n, int, int, const u64*, int, int top,
    int bottom, int side, int, int, const float* divideSheeta) {
    // Passes the side flag on, and null for dSheeta1, as this builder has no wave.
    return ring("type9", pk, upperR, lowerR, n, nullptr, divideSheeta, top, bottom, side);
}
EfctGifPacket*
__wrap__Z29EfctWaveSonicBoomPacketSetNewP13EfctGifPacketPK5zuMatPK6zuFVecPKfS8_S8_S8_S8_S6_PK6zuSVecPKjS8_S8_jiiPKmiiiiiififiS8_(
    EfctGifPacket* pk, const zuMat*, const zuFVec*, const float* upperR, const float* lowerR, const float*,
    const float*, const float*, const zuFVec*, const zuSVec*, const u32*, const float* d1, const float*, u32 n, int,
    int, const u64*, int, int top, int bottom, int side, int, int, float, int, float, int, const float* divideSheeta) {
    // The one ring recorder that fills both dSheeta1 and side.
    return ring("wave9", pk, upperR, lowerR, n, d1, divideSheeta, top, bottom, side);
}
}

extern "C" {
// The view: the identity, camera at the origin.
zuMat* __wrap__Z20zuGetViewWorldMatrixv() {
    // With an identity view, view space equals world space, so tests can state expected positions
    // without a transform. The matrix is shared by all tests and has to stay unchanged.
    static zuMat m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    return &m;
}
zuFVec* __wrap__Z9CameraPosv() {
    static zuFVec c{};
    return &c;
}
}

namespace {

// Hands out a static object with the wanted object count, so nothing is allocated and the heap
// check is not affected. The count is also the index, which has to stay within 0 to 5; the same
// count gives the same address again.
EfctCtrl2DObj* fake_anim(int objects) {
    static EfctCtrl2DObj anims[6];
    anims[objects].obj_num = static_cast<s16>(objects);
    return &anims[objects];
}

// Common end of the two overlap recorders. st holds the layers of all sprites one after another,
// so its length is the sum of the layer counts: sprites with 1 and 3 layers have 4 entries.
EfctGifPacket* overlap(const char* builder, EfctGifPacket* pk, const char* overlapNums, const zuFVec* st, u32 n,
                       int uClamp, int vClamp) {
    lens::OverlapCall c{builder, n, {}, {}, uClamp, vClamp};
    int layers = 0;
    for (u32 i = 0; i < n; i++) {
        c.layers.push_back(overlapNums[i]);
        layers += overlapNums[i];
    }
    // Possible only after the loop, which works out how many entries there are.
    c.st.assign(st, st + layers);
    Rec().overlaps.push_back(std::move(c));
    return pk;
}

}  // namespace

extern "C" {
void __wrap__Z10SprPkFlushv() {}
EfctCtrl2DObj* __wrap__Z19EfctCtrl2DObjCreatePKc(const char* name) {
    Rec().animsMade++;
    const std::string n = name;
    // The name chooses the object count: "five" gives 5, "three" gives 3 and other names 1.
    return fake_anim(n == "five" ? 5 : n == "three" ? 3 : 1);
}
EfctCtrl2DObj* __wrap__Z20EfctCtrl2DObjDestroyP13EfctCtrl2DObj(EfctCtrl2DObj* obj) {
    // Nothing is freed, since the objects are static; the count is there to be matched against
    // animsMade.
    Rec().animsDestroyed++;
    return obj;
}
int __wrap__Z19EfctCtrl2DObjUpdateP13EfctCtrl2DObjfiffi(EfctCtrl2DObj*, float, int, float, float, int) { return 1; }
void __wrap__Z22EfctCtrl2DCheckRefreshP13EfctCtrl2DObj(EfctCtrl2DObj*) {}
void __wrap__Z22EfctTexTransferGetTagsP13EfctGifPacketPKjPmi(EfctGifPacket*, const u32* ids, u64* tags, int n) {
    // Each tag equals its texture id, so a tag seen later still tells which texture it belongs to.
    for (int i = 0; i < n; i++) tags[i] = ids[i];
}
int __wrap__Z24EfctCtrl2DGetSTAnimDatasP13EfctCtrl2DObjififfP6zuFVecS2_P6zuSVec(EfctCtrl2DObj*, int n, float t, int,
                                                                                float, float, zuFVec* st, zuFVec* diff,
                                                                                zuSVec* crop) {
    for (int i = 0; i < n; i++) {
        // Every entry carries its index: entry 2 is (2, 0, 12, 1), so a test can see from the
        // recorded st which layers were used and in what order.
        st[i] = zuFVec{static_cast<float>(i), 0.0f, static_cast<float>(i + 10), 1.0f};
        diff[i] = zuFVec{};
        crop[i] = zuSVec{};
    }
    // Still 1 at exactly 5.0 and 0 after it, which lets a test pick either answer through the
    // time.
    return t > 5.0f ? 0 : 1;
}
u32 __wrap__Z25EfctCtrl2DGetObjectTexIDsP13EfctCtrl2DObjPji(EfctCtrl2DObj*, u32* ids, int n) {
    // Ids start at 100, so object 2 has id 102 and, through the tag recorder above, tag 102 as
    // well.
    for (int i = 0; i < n; i++) ids[i] = static_cast<u32>(100 + i);
    return 0;
}
// A fixed time for every animation, so expected values do not depend on which one a test makes.
float __wrap__Z26Efct2DAnimGetLastFrameTimeP13EfctCtrl2DObj(EfctCtrl2DObj*) { return lens::FAKE_LAST_FRAME_TIME; }
EfctGifPacket* __wrap__Z26EfctOverlapSpritePacketSetP13EfctGifPacketPK6zuFVecPKfPKjPKcPS1_PK6zuSVecS3_jiiiPKm(
    EfctGifPacket* pk, const zuFVec*, const float*, const u32*, const char* overlapNums, zuFVec*, const zuSVec*,
    const zuFVec* st, u32 n, int, int uClamp, int vClamp, const u64*) {
    // Shares its record type with the rotated builder below; the label "facing" or "view" tells
    // which was chosen.
    return overlap("facing", pk, overlapNums, st, n, uClamp, vClamp);
}
EfctGifPacket*
__wrap__Z34EfctViewZRotOverlapSpritePacketSetP13EfctGifPacketPK6zuFVecPKfS5_PS1_PK6zuSVecS3_PKjPKcjiiiPKm(
    EfctGifPacket* pk, const zuFVec*, const float*, const float*, zuFVec*, const zuSVec*, const zuFVec* st, const u32*,
    const char* overlapNums, u32 n, int, int uClamp, int vClamp, const u64*) {
    // The layer counts stand after the colours in this signature, not before the crop data as in
    // the one above, so the arguments have to be picked out separately for each.
    return overlap("view", pk, overlapNums, st, n, uClamp, vClamp);
}
}
