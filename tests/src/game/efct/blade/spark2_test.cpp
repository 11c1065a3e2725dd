/*
 * Draws lists of particles through the spark2 blade renderer and checks the values it hands to the
 * packet builders and the GS registers it writes. The three builders are replaced at link time by
 * wraps that copy their arguments into one shared list, while Draw collects the register writes of
 * the same run. A test first edits the init records, then calls Make, which builds the render work
 * from them, and then Draw. Changing such a record later calls for destroying the work and making
 * it again. The last test stands apart and turns a stored record's offsets into pointers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "platform/pkt/libpkt.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_r_sonic_b.h"
#include "src/game/efct/efct_p_r_spark.h"
#include "src/game/efct/efct_p_r_spark2.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/sys/g_graphics.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/efct/packets/packets_fixture.h"
#include "tests/support/dar_fixture.h"
#include "tests/support/wrap_real.h"
#include "tools/lib/twodo_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

// One builder call as the renderer hands it over.
struct Call {
    // Tells the two New builders apart: true for the one with side fade.
    bool fade;
    bool old;   // the older builder
    bool tagClosed;   // no DMA tag of the renderer's left open over the blocks
    u32 n;
    int texFlg;
    // Parallel lists: entry i of each belongs to blade i, and each has n entries, except that
    // right stays empty for the older builder.
    std::vector<float> upperWide, lowerWide, upperH, upperFStartH, lowerH, lowerFStartH, angle;
    std::vector<zuFVec> right, normal, pos;
    // Kept beside the copied values, so a test can check that the renderer passes the address of a
    // particle's own velocity.
    std::vector<const zuFVec*> normalPtr;
    std::vector<u32> rgba;
};
// One list for the wraps and the tests. It outlives a single test, so the fixture empties it
// during set-up, and a test that draws several times clears it in between.
std::vector<Call>& Calls() {
    static std::vector<Call> calls;
    return calls;
}

// Copies every array during the call, as the next batch may reuse the renderer's buffers. It
// returns the packet as it came, so the renderer carries on as if the builder had added nothing.
EfctGifPacket* Record(bool fade, EfctGifPacket* pk, zuFVec* const* normal, zuFVec* const* right, const zuFVec* pos,
                      const float* upperWide, const float* lowerWide, const float* upperH, const float* upperFStartH,
                      const float* lowerH, const float* lowerFStartH, const float* sSheeta, const u32* rgba, u32 n,
                      int texFlg) {
    // The members are filled by position, the twelve empty braces being the lists, so a field
    // added to Call needs its place here too. A null pDmaTag means that no DMA tag is open at the
    // moment of the call.
    Call c{fade, false, pk->packet.pDmaTag == nullptr, n, texFlg, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    for (u32 i = 0; i < n; i++) {
        c.upperWide.push_back(upperWide[i]);
        c.lowerWide.push_back(lowerWide[i]);
        c.upperH.push_back(upperH[i]);
        c.upperFStartH.push_back(upperFStartH[i]);
        c.lowerH.push_back(lowerH[i]);
        c.lowerFStartH.push_back(lowerFStartH[i]);
        c.angle.push_back(sSheeta[i]);
        // The older builder is called with a null right, which must not be read.
        if (right) c.right.push_back(*right[i]);
        c.normal.push_back(*normal[i]);
        c.normalPtr.push_back(normal[i]);
        c.pos.push_back(pos[i]);
        c.rgba.push_back(rgba[i]);
    }
    Calls().push_back(c);
    return pk;
}

// A texture upload leaves a count tag open behind it, as a real one does.
bool& UploadsLeaveATagOpen() {
    // Off by default, so the other tests go through the real upload.
    static bool on = false;
    return on;
}

}  // namespace

// The blade builders, recorded instead of run.
extern "C" {
u64 __real__Z21EfctTexTransferGetTagP13EfctGifPacketj(EfctGifPacket*, u32);
u64 __wrap__Z21EfctTexTransferGetTagP13EfctGifPacketj(EfctGifPacket* pk, u32 texid) {
    if (!UploadsLeaveATagOpen()) return __real__Z21EfctTexTransferGetTagP13EfctGifPacketj(pk, texid);
    // Opens a count tag and fills the two VIF code words that complete its quadword. No terminate
    // follows, so the tag is still open when the renderer goes on.
    sceVif1PkCnt(&pk->packet, 0);
    sceVif1PkAddCode(&pk->packet, 0);
    sceVif1PkAddCode(&pk->packet, 0);
    return 0x1234;
}
EfctGifPacket* __real__Z22EfctSpark2PacketSetNewP13EfctGifPacketPKP6zuFVecS4_PKS1_PKfS8_S8_S8_S8_S8_S8_S6_PKjjPKmi(
    EfctGifPacket*, zuFVec* const*, zuFVec* const*, const zuFVec*, const float*, const float*, const float*,
    const float*, const float*, const float*, const float*, const zuFVec*, const u32*, u32, const u64*, int);
EfctGifPacket* __real__Z28EfctSpark2NoFadePacketSetNewP13EfctGifPacketPKP6zuFVecS4_PKS1_PKfS8_S8_S8_S8_S8_S8_S6_PKjjPKmi(
    EfctGifPacket*, zuFVec* const*, zuFVec* const*, const zuFVec*, const float*, const float*, const float*,
    const float*, const float*, const float*, const float*, const zuFVec*, const u32*, u32, const u64*, int);
// The parameter list has to match the real builder exactly, since the link is by mangled name
// alone. The unnamed parameters are accepted but not recorded.
EfctGifPacket* __wrap__Z22EfctSpark2PacketSetNewP13EfctGifPacketPKP6zuFVecS4_PKS1_PKfS8_S8_S8_S8_S8_S8_S6_PKjjPKmi(
    EfctGifPacket* pk, zuFVec* const* normal, zuFVec* const* right, const zuFVec* pos, const float* upperWide,
    const float* lowerWide, const float* upperH, const float* upperFStartH, const float* lowerH,
    const float* lowerFStartH, const float* sSheeta, const zuFVec*, const u32* rgba, u32 n, const u64*, int texFlg) {
    return Record(true, pk, normal, right, pos, upperWide, lowerWide, upperH, upperFStartH, lowerH, lowerFStartH,
                  sSheeta, rgba, n, texFlg);
}
EfctGifPacket* __wrap__Z28EfctSpark2NoFadePacketSetNewP13EfctGifPacketPKP6zuFVecS4_PKS1_PKfS8_S8_S8_S8_S8_S8_S6_PKjjPKmi(
    EfctGifPacket* pk, zuFVec* const* normal, zuFVec* const* right, const zuFVec* pos, const float* upperWide,
    const float* lowerWide, const float* upperH, const float* upperFStartH, const float* lowerH,
    const float* lowerFStartH, const float* sSheeta, const zuFVec*, const u32* rgba, u32 n, const u64*, int texFlg) {
    return Record(false, pk, normal, right, pos, upperWide, lowerWide, upperH, upperFStartH, lowerH, lowerFStartH,
                  sSheeta, rgba, n, texFlg);
}
EfctGifPacket* __real__Z19EfctSpark2PacketSetP13EfctGifPacketPKP6zuFVecS4_PKS1_PKfS8_S8_S8_S8_S8_S8_S6_PKjjPKmi(
    EfctGifPacket*, zuFVec* const*, zuFVec* const*, const zuFVec*, const float*, const float*, const float*,
    const float*, const float*, const float*, const float*, const zuFVec*, const u32*, u32, const u64*, int);
EfctGifPacket* __wrap__Z19EfctSpark2PacketSetP13EfctGifPacketPKP6zuFVecS4_PKS1_PKfS8_S8_S8_S8_S8_S8_S6_PKjjPKmi(
    EfctGifPacket* pk, zuFVec* const* normal, zuFVec* const* right, const zuFVec* pos, const float* upperWide,
    const float* lowerWide, const float* upperH, const float* upperFStartH, const float* lowerH,
    const float* lowerFStartH, const float* sSheeta, const zuFVec*, const u32* rgba, u32 n, const u64*, int texFlg) {
    // The fade value true says nothing for this builder: the older form also uses it when the side
    // fade is switched off.
    Record(true, pk, normal, right, pos, upperWide, lowerWide, upperH, upperFStartH, lowerH, lowerFStartH, sSheeta,
           rgba, n, texFlg);
    // Marks the entry that Record has just appended, so it has to follow that call directly.
    Calls().back().old = true;
    EXPECT_EQ(right, nullptr) << "the older builder takes no width axes";
    return pk;
}
}
TEST_WRAP_REAL(EfctSpark2PacketSet);
TEST_WRAP_REAL(EfctTexTransferGetTag);
TEST_WRAP_REAL(EfctSpark2PacketSetNew);
TEST_WRAP_REAL(EfctSpark2NoFadePacketSetNew);

namespace {

// Holds one complete set of init records and forty particles, so a test changes only what it is
// about.
class EfctSpark2 : public EfctPacketTest {
protected:
    void SetUp() override {
        EfctPacketTest::SetUp();
        Calls().clear();
        // Zeroed, so whatever the set-up does not name starts at 0, such as the blend mode and the
        // texture name.
        mem = static_cast<Mem*>(zuCalloc(1, sizeof(Mem)));
        colour = mem->colour;
        wide = mem->wide;
        hk = mem->hk;
        init = &mem->init;
        rinit = &mem->rinit;
        // Each list gets a single key, so its value does not depend on a particle's age and the
        // expected numbers can be read off here.
        colour[0] = EfctRGBAKey{0, 0.0f, 255, 128, 64, 0x80};
        // The two widths, and the two pairs of heights below, all differ, so values that landed at
        // the wrong end of the blade would show.
        wide[0] = EfctSonicBoomWKeyData{0, 0, 0.0f, 8.0f};
        wide[1] = EfctSonicBoomWKeyData{0, 0, 0.0f, 4.0f};
        hk[0] = EfctSparkHKeyData{0, 0, 0.0f, -10.0f, -6.0f};
        hk[1] = EfctSparkHKeyData{0, 0, 0.0f, 20.0f, 12.0f};
        // Untextured by default, which keeps texture uploads out of the packets.
        init->flg = EFCT_SPARK2_NO_TEX;
        init->colorKey.set(colour);
        init->colorKeyNums = 1;
        init->topWide.set(&wide[0]);
        init->topWideKeyNums = 1;
        init->bottomWide.set(&wide[1]);
        init->bottomWideKeyNums = 1;
        init->topH.set(&hk[0]);
        init->topHKeyNums = 1;
        init->bottomH.set(&hk[1]);
        init->bottomHKeyNums = 1;
        rinit->type = EFCT_P_SPARK2;
        rinit->renderInitData.set(init);
        std::memset(static_cast<void*>(particles), 0, sizeof particles);
        for (int i = 0; i < 40; i++) {
            particles[i].id = static_cast<u16>(i);
            // 512 is a scale of 1: the key values reach the builder unchanged. 256 halves them.
            particles[i].baseScale = 512;
            particles[i].fadeAlpha = 0x80;
            // The x position equals the index, which lets a test tell which particle ended up in
            // which place of a batch.
            particles[i].pos = zuFVec{static_cast<float>(i), 0.0f, 1000.0f, 1.0f};
            // The velocity gives the blade its direction, the same for all particles here.
            particles[i].vel = zuFVec{0.0f, 1.0f, 0.0f, 0.0f};
        }
    }
    void TearDown() override {
        // The work goes before the records it was made from, and the engine memory before the base
        // fixture is taken down.
        EfctParticleRenderWorkDestroy(&rw);
        zuFree(mem);
        EfctPacketTest::TearDown();
    }
    EfctSpark2Work* Make() {
        // Fills rw from the current records. A test that makes a second work destroys the first
        // one beforehand, as this would overwrite it.
        EfctParticleRenderWorkInit(&rw, rinit, nullptr, 40);
        return static_cast<EfctSpark2Work*>(rw.renderWork);
    }
    // The first n particles as one list.
    EfctParticle* List(int n) {
        // Relinks on every call and ends the list at the nth particle, so a short list can follow
        // a longer one.
        for (int i = 0; i < n; i++) particles[i].next = i + 1 < n ? &particles[i + 1] : nullptr;
        return particles;
    }
    // The pause and start pair comes once before the record is cleared and once before it is read,
    // so the result holds this draw's writes and not those of an earlier one.
    EfctPacketResult Draw(EfctParticle* list, bool org = false) {
        EfctPacketResult r;
        TaskPause();
        TaskStart();
        GsRecordClear();
        // The work's renderFunc points at the New form, so the older form has to be called
        // directly.
        if (org)
            EXPECT_EQ(EfctSpark2RenderOrg(rw.renderWork, nullptr, list, 0), 0);
        else
            EXPECT_EQ(EfctParticleRenderWorkRender(&rw, nullptr, list, 0), 0);
        TaskPause();
        TaskStart();
        // Leaves out the privileged registers, which have addresses of their own and would mix
        // with the drawing registers the tests ask for.
        for (const GsWrite& w : GsRecordCurrent().writes)
            if (!w.priv) r.writes.push_back(w);
        return r;
    }
    // One entry per builder call: a 0 means that an empty batch was handed over, whereas an empty
    // result means no call at all.
    std::vector<u32> Counts() const {
        std::vector<u32> v;
        for (const Call& c : Calls()) v.push_back(c.n);
        return v;
    }

    // The records the work points at by 32-bit addresses live in engine memory.
    struct Mem {
        EfctRGBAKey colour[1];
        EfctSonicBoomWKeyData wide[2];
        EfctSparkHKeyData hk[2];
        EfctSpark2InitData init;
        EfctParticleRenderInitData rinit;
        char name[8];
    };
    Mem* mem = nullptr;
    EfctRGBAKey* colour = nullptr;
    EfctSonicBoomWKeyData* wide = nullptr;
    EfctSparkHKeyData* hk = nullptr;
    EfctSpark2InitData* init = nullptr;
    EfctParticleRenderInitData* rinit = nullptr;
    EfctParticleRenderWork rw{};
    EfctParticle particles[40];
};

// Batches of 27; an alpha-0 particle does not advance the batch; the end of
// the list always hands over, also an empty batch.
TEST_F(EfctSpark2, BatchesOf27) {
    EfctSpark2Work* w = Make();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rw.renderFunc, EfctSpark2Render);
    // 28 is one more than a batch holds, so the last particle goes into a second call.
    Draw(List(28));
    EXPECT_EQ(Counts(), (std::vector<u32>{27, 1}));
    Calls().clear();
    Draw(List(1));
    EXPECT_EQ(Counts(), (std::vector<u32>{1}));
    // 27 drawn, then a last particle of alpha 0: a second call with nothing.
    Calls().clear();
    // The full batch has already gone out when the 28th particle is reached. That one adds no
    // blade, and the end of the list hands over the empty rest.
    particles[27].fadeAlpha = 0;
    Draw(List(28));
    EXPECT_EQ(Counts(), (std::vector<u32>{27, 0}));
    // An alpha-0 particle in the middle leaves no hole.
    Calls().clear();
    particles[1].fadeAlpha = 0;
    Draw(List(3));
    ASSERT_EQ(Counts(), (std::vector<u32>{2}));
    // Particle 2 has moved up into the place of the skipped particle 1.
    EXPECT_EQ(Calls()[0].pos[1].x, 2.0f);
    // From the top byte down the word holds alpha 0x40, blue 64, green 128 and red 255.
    EXPECT_EQ(Calls()[0].rgba[0], 0x404080FFu);   // key alpha 0x80 x fadeAlpha 0x80 / 256
    EXPECT_EQ(Calls()[0].texFlg, 0);
    // Without a local matrix the builder reads the particles' own velocities.
    EXPECT_EQ(Calls()[0].normalPtr[0], &particles[0].vel);
}

// The first lists shape the lower end, the second the upper end; baseScale
// scales all six; cRot / 256 is the angle.
TEST_F(EfctSpark2, EndsScaleAndAngle) {
    Make();
    // A scale of 256 / 512 = 0.5 for the first blade and 1 for the second, which gives the pairs
    // below: width 8 becomes 4 and 8, height -10 becomes -5 and -10.
    particles[0].baseScale = 256;
    particles[0].cRot = 256;
    particles[1].baseScale = 512;
    Draw(List(2));
    ASSERT_EQ(Calls().size(), 1u);
    const Call& c = Calls()[0];
    EXPECT_EQ(c.lowerWide, (std::vector<float>{4.0f, 8.0f}));
    EXPECT_EQ(c.upperWide, (std::vector<float>{2.0f, 4.0f}));
    EXPECT_EQ(c.lowerH, (std::vector<float>{-5.0f, -10.0f}));
    EXPECT_EQ(c.lowerFStartH, (std::vector<float>{-3.0f, -6.0f}));
    EXPECT_EQ(c.upperH, (std::vector<float>{10.0f, 20.0f}));
    EXPECT_EQ(c.upperFStartH, (std::vector<float>{6.0f, 12.0f}));
    // The first blade has 256 / 256 = 1, the second has no rotation.
    EXPECT_EQ(c.angle, (std::vector<float>{1.0f, 0.0f}));
}

// Lists without keys give 0 for what they shape; without colour keys nothing
// is drawn.
TEST_F(EfctSpark2, MissingKeys) {
    // Here only the count is 0 while the pointer stays set; for the heights both are cleared. The
    // count alone is enough to switch a list off.
    init->topWideKeyNums = 0;
    init->bottomH.set(nullptr);
    init->bottomHKeyNums = 0;
    EfctSpark2Work* w = Make();
    EXPECT_EQ(w->topWideControl, nullptr);
    Draw(List(1));
    ASSERT_EQ(Counts(), (std::vector<u32>{1}));
    EXPECT_EQ(Calls()[0].lowerWide[0], 0.0f);
    // One height key carries both the height and the fade start, so the missing list sets both to
    // 0.
    EXPECT_EQ(Calls()[0].upperH[0], 0.0f);
    EXPECT_EQ(Calls()[0].upperFStartH[0], 0.0f);
    // The other width list still has its key and is not affected.
    EXPECT_EQ(Calls()[0].upperWide[0], 4.0f);
    EfctParticleRenderWorkDestroy(&rw);
    init->colorKeyNums = 0;
    Make();
    Calls().clear();
    Draw(List(3));
    // All three particles are skipped, yet the end of the list still hands over once.
    EXPECT_EQ(Counts(), (std::vector<u32>{0}));
}

// flg bits: 2 picks the builder without side fade; 0 the depth-write mask;
// 3 turns the width axis toward the camera, else every blade shares the
// frame's z axis.
TEST_F(EfctSpark2, FlagBits) {
    init->flg = EFCT_SPARK2_NO_TEX | EFCT_SPARK2_NO_SIDE_FADE;
    Make();
    EfctPacketResult r = Draw(List(1));
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_FALSE(Calls()[0].fade);
    // Without EFCT_SPARK2_FACE_CAMERA the width axis is the z axis of the frame, and no frame is
    // passed here.
    EXPECT_EQ(Calls()[0].right[0].z, 1.0f) << "the unit frame's z axis";
    EXPECT_EQ(r.Values(GS_ZBUF_1), (std::vector<uint64_t>{gGraphicGetZBufferMask(1)}));
    // These two registers belong to the state block and are written even when nothing is textured.
    EXPECT_EQ(r.Values(GS_TEX1_1), (std::vector<uint64_t>{0x61}));
    EXPECT_EQ(r.Values(GS_CLAMP_1), (std::vector<uint64_t>{0}));
    EfctParticleRenderWorkDestroy(&rw);

    // Leaving out the side-fade bit brings back the fading builder, and the two new bits switch
    // depth writes and the width axis.
    init->flg = EFCT_SPARK2_NO_TEX | EFCT_SPARK2_ZWRITE | EFCT_SPARK2_FACE_CAMERA;
    init->blendMode = 9;   // out of range: entry 0
    Make();
    Calls().clear();
    r = Draw(List(1));
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_TRUE(Calls()[0].fade);
    EXPECT_EQ(r.Values(GS_ZBUF_1), (std::vector<uint64_t>{gGraphicGetZBufferMask(0)}));
    EXPECT_EQ(r.Values(GS_ALPHA_1), (std::vector<uint64_t>{efct_alpha_table[0]}));
    const zuFVec cz = CameraMatrixR()->v[2];
    // The width axis is the camera's z axis crossed with the velocity and brought to unit length.
    // The order of the factors matters, since swapping them turns the axis round.
    const zuFVec want = EfctKernelNormalize(EfctKernelCross(cz, zuFVec{0.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_NEAR(Calls()[0].right[0].x, want.x, 1e-6f);
    EXPECT_NEAR(Calls()[0].right[0].y, want.y, 1e-6f);
    EXPECT_NEAR(Calls()[0].right[0].z, want.z, 1e-6f);
}

// The older form hands a batch over when it is full and after the list only
// when it holds a blade; the drawing state goes before every batch as A+D
// writes; the same per-blade values as the New form.
TEST_F(EfctSpark2, OlderFormBatchesAndState) {
    // The side fade is off on purpose: the older form must still end up in its one builder.
    init->flg = EFCT_SPARK2_NO_TEX | EFCT_SPARK2_NO_SIDE_FADE | EFCT_SPARK2_FACE_CAMERA;
    init->blendMode = 1;
    Make();
    particles[0].baseScale = 256;
    particles[0].cRot = 256;
    EfctPacketResult r = Draw(List(28), true);
    ASSERT_EQ(Counts(), (std::vector<u32>{27, 1}));
    for (const Call& c : Calls()) EXPECT_TRUE(c.old);
    EXPECT_EQ(Calls()[0].lowerWide[0], 4.0f);
    EXPECT_EQ(Calls()[0].upperH[0], 10.0f);
    EXPECT_EQ(Calls()[0].angle[0], 1.0f);
    EXPECT_EQ(Calls()[0].normalPtr[0], &particles[0].vel);
    // The round brackets make a list of two equal entries, one for each of the two batches; braces
    // would read the 2 as a value.
    EXPECT_EQ(r.Values(GS_ALPHA_1), (std::vector<uint64_t>(2, efct_alpha_table[1])));
    EXPECT_EQ(r.Values(GS_ZBUF_1), (std::vector<uint64_t>(2, gGraphicGetZBufferMask(1))));
    EXPECT_EQ(r.Values(GS_TEST_1).size(), 2u);
    // The New form does write this register, so its absence shows that the state went out another
    // way.
    EXPECT_TRUE(r.Values(GS_TEX1_1).empty()) << "no direct state block";
    // 27 drawn and a last one of alpha 0: no empty hand-over, unlike the New form.
    Calls().clear();
    particles[27].fadeAlpha = 0;
    Draw(List(28), true);
    EXPECT_EQ(Counts(), (std::vector<u32>{27}));
    Calls().clear();
    // The same list through the New form, to set the two rules side by side.
    Draw(List(28));
    EXPECT_EQ(Counts(), (std::vector<u32>{27, 0}));
    Calls().clear();
    // With no visible blade in the list the older form does not call its builder at all.
    particles[0].fadeAlpha = 0;
    Draw(List(1), true);
    EXPECT_TRUE(Calls().empty());
    EfctParticleRenderWorkDestroy(&rw);
    init->flg |= EFCT_SPARK2_ZWRITE;
    Make();
    r = Draw(List(3), true);
    // Three blades make one batch, hence a single write.
    EXPECT_EQ(r.Values(GS_ZBUF_1), (std::vector<uint64_t>{gGraphicGetZBufferMask(0)}));
}

// The state block is a DMA transfer of its own: the tag the texture uploads
// left open is closed before it, not stretched over it.
TEST_F(EfctSpark2, StateBlockClosesTheUploadsTagFirst) {
    constexpr u32 ENTRY = 9420;
    DarInit();
    EfctControlWorkCreate();
    void* archive = DarFixtureAdd({CdDarEntry{ENTRY, 0, mk::BuildTwoDo(mk::TwoDoSampleDesc(1, 2))}});
    // The texture data has to be registered under its name before Make, which looks it up through
    // texDataName.
    EfctBasicControlWorkAddAnimData(DarDataAddress(ENTRY), "blade", static_cast<int>(ENTRY));
    std::strcpy(mem->name, "blade");
    init->flg = 0;
    init->texDataName.set(mem->name);
    EfctSpark2Work* w = Make();
    // A count above 0 proves that the name was found; otherwise the draw would be untextured and
    // the upload never happen.
    ASSERT_GT(w->objNoNums, 0);
    // Switched on for this one draw only, as the flag is shared and would carry over into later
    // tests.
    UploadsLeaveATagOpen() = true;
    Draw(List(2));
    UploadsLeaveATagOpen() = false;
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].texFlg, 1);
    EXPECT_TRUE(Calls()[0].tagClosed);
    EfctParticleRenderWorkDestroy(&rw);
    // TearDown destroys rw once more, so it must be back in its empty state by then.
    rw = {};
    // The control work goes after the render work that used its texture data, and the archive with
    // the data itself goes last.
    EfctControlWorkDestroy();
    DarFixtureRelease(archive);
}

// Textured without a texture name draws untextured.
TEST_F(EfctSpark2, TexturedWithoutNameDrawsUntextured) {
    // Clearing the flags asks for a texture, while the name is still unset. The work then has no
    // texture objects, and the builder is told so through texFlg.
    init->flg = 0;
    EfctSpark2Work* w = Make();
    EXPECT_EQ(w->efctCtrl2D, nullptr);
    EXPECT_EQ(w->objNoNums, 0);
    Draw(List(2));
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].texFlg, 0);
}

// The stored record: in place and copied, offsets to pointers, lists of
// count 0 null, a name offset of 0 stays 0.
TEST(EfctSpark2Unserialize, InPlaceAndCopied) {
    struct Stored {
        // These 16 bytes put the record at offset 16, since offset 0 stands for no record and
        // would give null.
        u32 lead[4];
        EfctSpark2InitData d;
        EfctSparkHKeyData h;
        EfctSonicBoomWKeyData w;
        EfctRGBAKey c;
        EfctAnimKey a;
    };
    // 0 converts the record where it lies, 1 makes copies.
    for (int allocFlg : {0, 1}) {
        auto* s = static_cast<Stored*>(zuCalloc(1, sizeof(Stored)));
        // The stored offsets count from the start of the record itself, not from the start of the
        // block.
        auto off = [&](size_t at) { return static_cast<u32>(at - offsetof(Stored, d)); };
        s->d.topH.addr = off(offsetof(Stored, h));
        s->d.topHKeyNums = 1;
        s->d.bottomH.addr = off(offsetof(Stored, h));   // count 0: null
        s->d.topWide.addr = off(offsetof(Stored, w));
        s->d.topWideKeyNums = 1;
        s->d.colorKey.addr = off(offsetof(Stored, c));
        s->d.colorKeyNums = 1;
        s->d.animNoKey.addr = off(offsetof(Stored, a));
        s->d.animNoKeyNums = 1;
        s->h.h = 5.0f;
        // Declares the range in which the record and its lists lie. It is withdrawn below before
        // the block is freed.
        EfctBasicUnserializeSetSpan(s, sizeof(Stored));
        char* top = reinterpret_cast<char*>(s);
        // An offset of 0 gives null in both modes.
        EXPECT_EQ(EfctSpark2Unserialize(0, top, allocFlg), nullptr);
        auto* d = reinterpret_cast<EfctSpark2InitData*>(EfctSpark2Unserialize(16, top, allocFlg));
        ASSERT_NE(d, nullptr);
        // In place the result is the stored record itself; copied, it must be a different address.
        EXPECT_EQ(d == &s->d, allocFlg == 0);
        ASSERT_NE(d->topH.get(), nullptr);
        EXPECT_EQ(d->topH.get()->h, 5.0f);
        EXPECT_EQ(d->topH.get() == &s->h, allocFlg == 0);
        EXPECT_EQ(d->bottomH.get(), nullptr);
        EXPECT_EQ(d->bottomWide.get(), nullptr);
        EXPECT_NE(d->topWide.get(), nullptr);
        EXPECT_NE(d->colorKey.get(), nullptr);
        EXPECT_NE(d->animNoKey.get(), nullptr);
        EXPECT_EQ(d->texDataName.get(), nullptr);
        // In the copied case the record and each of its lists are separate allocations. In the
        // other case they lie inside s and go with it.
        if (allocFlg) {
            zuFree(d->topH.get());
            zuFree(d->topWide.get());
            zuFree(d->colorKey.get());
            zuFree(d->animNoKey.get());
            zuFree(d);
        }
        EfctBasicUnserializeSetSpan(nullptr, 0);
        zuFree(s);
    }
}

}  // namespace
