#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_ostrale2.h"
#include "src/game/efct/efct_p_r_ostrale.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/sys/s_buf.h"
#include "tests/src/game/efct/packets/packets_fixture.h"
#include "zu/sys/zu_memory.h"

namespace {


class EfctOstrale2 : public EfctPacketTest {
protected:
    void SetUp() override {
        EfctPacketTest::SetUp();
        EfctOstrale2ModuleInit();
        mem = static_cast<Mem*>(zuCalloc(1, sizeof(Mem)));
        keys = mem->keys;
        init = &mem->init;
        init->pointNums = 6;
        init->maxInterNums = 2;
        init->blendMode = 1;
        keys[0] = EfctRGBAKey{0, 0.0f, 200, 100, 0, 0x80};
        keys[1] = EfctRGBAKey{0, 0.0f, 0, 50, 200, 0x80};
        init->topColorKey.set(&keys[0]);
        init->topColorKeyNums = 1;
        init->bottomColorKey.set(&keys[1]);
        init->bottomColorKeyNums = 1;
    }
    void TearDown() override {
        EfctOstrale2Destroy(work);
        zuFree(mem);
        EfctPacketTest::TearDown();
    }
    EfctOstrale2Work* Started() {
        work = EfctOstrale2Create(init);
        EfctOstrale2Start(work);
        return work;
    }
    void Feed(const zuFVec& p, float h = 10.0f) {
        EfctOstrale2CulcPos(work, &p, h);
        EfctOstrale2Update(work, 1.0f / 60.0f);
    }
    size_t RenderPrims() {
        TaskPause();
        TaskStart();
        GsRecordClear();
        EfctOstrale2Render(work);
        TaskPause();
        TaskStart();
        return GsRecordCurrent().prims.size();
    }

    // The records the work points at by 32-bit addresses live in engine memory.
    struct Mem {
        EfctOstrale2InitData init;
        EfctRGBAKey keys[2];
        EfctPOstraleInitData pinit;
        EfctParticleRenderInitData rinit;
    };
    Mem* mem = nullptr;
    EfctRGBAKey* keys = nullptr;
    EfctOstrale2InitData* init = nullptr;
    EfctOstrale2Work* work = nullptr;
};

// A trail needs two points: fewer leave the work without arrays, and every
// operation on it then does nothing.
TEST_F(EfctOstrale2, InitRefusesFewerThanTwoPoints) {
    EXPECT_EQ(EfctOstrale2Create(nullptr), nullptr);
    for (int p : {0, 1}) {
        init->pointNums = static_cast<u8>(p);
        work = EfctOstrale2Create(init);
        ASSERT_NE(work, nullptr);
        EXPECT_EQ(work->point1, nullptr);
        EfctOstrale2Start(work);
        Feed({1.0f, 2.0f, 3.0f, 1.0f});
        EXPECT_EQ(work->currentPointNums, 0);
        EXPECT_EQ(EfctOstrale2GetPos(work, 0, 0), nullptr);
        EfctOstrale2Render(work);
        EfctOstrale2Destroy(work);
    }
    work = nullptr;
}

// A straight path keeps lastVec at (1, 0, 0): edge 2 lies h along x. The
// history shifts newest first; positions outside the trail read the newest.
TEST_F(EfctOstrale2, StraightPathPutsEdgeTwoAlongX) {
    Started();
    // Along view z from the zeroed history: every pair of segments parallel.
    const auto at = [](int f) { return zuFVec{0.0f, 0.0f, Z + 10.0f * static_cast<float>(f), 1.0f}; };
    for (int f = 0; f < 8; f++) Feed(at(f), 7.0f);
    EXPECT_EQ(work->currentPointNums, 6);
    EXPECT_EQ(work->lastVec.x, 1.0f);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(work->point1[i].z, at(7 - i).z) << i;
        EXPECT_EQ(work->point2[i].x, 7.0f) << i;
        EXPECT_EQ(work->point2[i].z, work->point1[i].z) << i;
    }
    for (int pNo : {6, 7, -1}) EXPECT_EQ(EfctOstrale2GetPos(work, 1, pNo), &work->point2[0]) << pNo;
    EXPECT_EQ(EfctOstrale2GetPos(work, 0, 5), &work->point1[5]);
    // A turn takes the normal of the two segments into lastVec.
    Feed({10.0f, 0.0f, Z + 70.0f, 1.0f});
    EXPECT_NEAR(work->lastVec.x, 0.70710677f, 1e-6f);
    EXPECT_NEAR(work->lastVec.y, -0.70710677f, 1e-6f);
}

// The nearly-parallel limit is the single 0x3A83126E: a turn whose measure
// is exactly that value already takes the new normal.
TEST_F(EfctOstrale2, NearlyParallelLimitIsItsOwnSingle) {
    Started();
    const float b = std::bit_cast<float>(0x3D0186E2u);   // b * b is 0x3A83126E
    ASSERT_EQ(std::bit_cast<u32>(b * b), 0x3A83126Eu);
    work->point1[0] = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
    work->point1[1] = zuFVec{0.0f, -b, 0.0f, 1.0f};
    const zuFVec next{1.0f, 0.0f, 0.0f, 1.0f};
    EfctOstrale2CulcPos(work, &next, 1.0f);
    EXPECT_NEAR(work->lastVec.x, 0.70710677f, 1e-6f);
    EXPECT_NEAR(work->lastVec.z, 0.70710677f, 1e-6f);
}

// Colours from the head and tail keys; the head's alpha is scaled by
// 1 - 2/n; without keys the colour is 0.
TEST_F(EfctOstrale2, ColoursFromKeysAndNoKeysGiveZero) {
    Started();
    for (int f = 0; f < 6; f++) Feed({0.0f, 10.0f * static_cast<float>(f), Z, 1.0f});
    EXPECT_EQ(work->rgba[5], 0x80C83200u);   // the tail: bottom colour, full alpha
    EXPECT_EQ(work->rgba[0] & 0xFFFFFFu, 0x0064C8u);
    EXPECT_EQ(work->rgba[0] >> 24, 0x55u);    // 128 x 128 x (2/3) / 128
    init->topColorKeyNums = 0;
    init->bottomColorKey.set(nullptr);
    Feed({0.0f, 60.0f, Z, 1.0f});
    for (int i = 0; i < 6; i++) EXPECT_EQ(work->rgba[i], 0u) << i;
}

// Minimum length: the first short segment is stretched to L; the billboard
// form moves every later point by that vector unmeasured, the two-edge form
// moves and measures again. A segment of length 0 is not moved.
TEST_F(EfctOstrale2, MinimumLengthStretchesShortSegments) {
    init->minLength = 0.2f;   // L = 10
    struct Case {
        u32 flg;
        std::vector<float> y;
    };
    for (const Case& c : {Case{0u, {36, 26, 16, 26, 10}}, Case{EFCT_OSTRALE2_INIT_BILLBOARD, {36, 26, 22, 20, -10}}}) {
        init->flg = c.flg;
        Started();
        for (float y : {0.0f, 30.0f, 32.0f, 34.0f}) Feed({0.0f, y, Z, 1.0f});
        init->flg |= EFCT_OSTRALE2_INIT_MIN_LENGTH;
        Feed({0.0f, 36.0f, Z, 1.0f});
        ASSERT_EQ(work->currentPointNums, 5);
        for (int i = 0; i < 5; i++) EXPECT_FLOAT_EQ(work->point1[i].y, c.y[i]) << c.flg << " " << i;
        if (c.flg) {
            EXPECT_FLOAT_EQ(work->point2[0].y, -1.0f) << "the stretched segment's direction";
        }
        EfctOstrale2Destroy(work);
        work = nullptr;
    }
    init->flg = EFCT_OSTRALE2_INIT_MIN_LENGTH;
    Started();
    for (int f = 0; f < 3; f++) Feed({5.0f, 5.0f, Z, 1.0f});
    for (int i = 0; i < 3; i++) EXPECT_EQ(work->point1[i].y, 5.0f) << i;
}

// Fade in stops at 0x80 once the byte reaches 128; a step wrapping past 255
// keeps it fading. FadeOut(0) makes the trail invisible but keeps it running;
// a completed fade out stops and empties it.
TEST_F(EfctOstrale2, FadesInAndOut) {
    Started();
    work->alpha = 100;
    EfctOstrale2SetFlg(work, EFCT_OSTRALE2_FLG_FADE_IN, 1);
    work->fadeRate = 20.0f;
    EfctOstrale2Update(work, 1.0f);
    EXPECT_EQ(work->alpha, 120);
    EfctOstrale2Update(work, 1.0f);
    EXPECT_EQ(work->alpha, 0x80);
    EXPECT_EQ(EfctOstrale2CheckFlg(work, EFCT_OSTRALE2_FLG_FADE_IN), 0);
    work->alpha = 100;
    EfctOstrale2SetFlg(work, EFCT_OSTRALE2_FLG_FADE_IN, 1);
    work->fadeRate = 200.0f;   // 300 wraps to 44
    EfctOstrale2Update(work, 1.0f);
    EXPECT_EQ(work->alpha, 44);
    EXPECT_NE(EfctOstrale2CheckFlg(work, EFCT_OSTRALE2_FLG_FADE_IN), 0);

    EfctOstrale2FadeOut(work, 0.0f);
    EXPECT_EQ(work->alpha, 0);
    EXPECT_NE(EfctOstrale2CheckFlg(work, EFCT_OSTRALE2_FLG_RUN), 0);
    EfctOstrale2Start(work);
    for (int f = 0; f < 3; f++) Feed({0.0f, 10.0f * static_cast<float>(f), Z, 1.0f});
    EfctOstrale2FadeOut(work, 1.0f);
    EXPECT_EQ(work->fadeRate, 128.0f);
    EfctOstrale2Update(work, 1.0f);
    EXPECT_EQ(work->currentPointNums, 0);
    EXPECT_EQ(EfctOstrale2CheckFlg(work, EFCT_OSTRALE2_FLG_STOP_MASK), 0);
}

// The history's colours pinned from the channel-at-a-time form: blended
// head and tail keys at random times, every point count from 2 to 12,
// alphas and fades in and out. The channels in lanes must give the same.
TEST_F(EfctOstrale2, ColourHistoryPinned) {
    PacketRand rnd{2718u};
    uint64_t h = 1469598103934665603ull;
    for (int run = 0; run < 40; run++) {
        init->pointNums = static_cast<u8>(2 + run % 11);
        keys[0] = EfctRGBAKey{1, 0.0f, static_cast<u8>(rnd(0.0f, 255.0f)), static_cast<u8>(rnd(0.0f, 255.0f)),
                              static_cast<u8>(rnd(0.0f, 255.0f)), static_cast<u8>(rnd(0.0f, 255.0f))};
        keys[1] = EfctRGBAKey{1, 0.0f, static_cast<u8>(rnd(0.0f, 255.0f)), static_cast<u8>(rnd(0.0f, 255.0f)),
                              static_cast<u8>(rnd(0.0f, 255.0f)), static_cast<u8>(rnd(0.0f, 255.0f))};
        EfctOstrale2Destroy(work);
        Started();
        work->alpha = static_cast<u_char>(rnd(0.0f, 255.0f));
        if (run % 3 == 1) EfctOstrale2FadeOut(work, rnd(0.5f, 3.0f));
        if (run % 3 == 2) {
            EfctOstrale2SetFlg(work, EFCT_OSTRALE2_FLG_FADE_IN, 1);
            work->fadeRate = rnd(1.0f, 300.0f);
        }
        for (int f = 0; f < 14; f++) {
            const zuFVec p = {rnd(-50.0f, 50.0f), rnd(-50.0f, 50.0f), Z, 1.0f};
            EfctOstrale2CulcPos(work, &p, 10.0f);
            EfctOstrale2Update(work, rnd(0.0f, 0.1f));
            for (int i = 0; i < work->currentPointNums; i++) h = (h ^ work->rgba[i]) * 1099511628211ull;
        }
    }
    EXPECT_EQ(h, 0x9af8a1e75b9a41f7ull);
}

// Drawn from three points on, in all four kernel forms; curve mode builds
// keys only from three points.
TEST_F(EfctOstrale2, DrawsFromThreePointsInEveryForm) {
    for (u32 flg : {0u, static_cast<u32>(EFCT_OSTRALE2_INIT_BILLBOARD)}) {
        for (u8 inter : {0, 1}) {
            init->flg = flg;
            init->interType = inter;
            Started();
            Feed({-50.0f, 0.0f, Z, 1.0f});
            Feed({0.0f, 0.0f, Z, 1.0f});
            EXPECT_EQ(RenderPrims(), 0u) << flg << " " << int(inter);
            Feed({50.0f, 0.0f, Z, 1.0f});
            EXPECT_GT(RenderPrims(), 0u) << flg << " " << int(inter);
            EfctOstrale2SetFlg(work, EFCT_OSTRALE2_FLG_DISP, 0);
            EXPECT_EQ(RenderPrims(), 0u);
            EfctOstrale2Destroy(work);
            work = nullptr;
        }
    }
}

// A trail's packet is sized by its points: six points of every form take the
// pool's smallest block, not the 32 KiB a ribbon request was served with.
TEST_F(EfctOstrale2, PacketSizedByItsPoints) {
    for (u32 flg : {0u, static_cast<u32>(EFCT_OSTRALE2_INIT_BILLBOARD)}) {
        for (u8 inter : {0, 1}) {
            init->flg = flg;
            init->interType = inter;
            Started();
            for (int i = 0; i < 6; i++)
                Feed({-50.0f + 20.0f * static_cast<float>(i), 5.0f * static_cast<float>(i % 2), Z, 1.0f});
            TaskPause();
            EeDmaLogEnable(true);
            TaskStart();
            EXPECT_GT(RenderPrims(), 0u);
            size_t pool = 0;
            for (const EeDmaLogEntry& e : EeDmaLog())
                if (e.channel == 1 && e.kind == DMA_LOG_TAG && !pool)
                    pool = static_cast<size_t>(BufBlockRest(EePtr(e.tag_addr)));
            EeDmaLogEnable(false);
            EXPECT_EQ(pool, 2048u) << flg << " " << int(inter);
            EfctOstrale2Destroy(work);
            work = nullptr;
        }
    }
}

// The pairs a curve trail inserts are lowered to fit its packet.
TEST_F(EfctOstrale2, CurveTrailFitsItsPacket) {
    init->pointNums = 255;
    init->maxInterNums = 255;
    init->interType = 1;
    Started();
    for (int f = 0; f < 255; f++) Feed({static_cast<float>(f % 50) - 25.0f, static_cast<float>(f) * 0.1f, Z, 1.0f});
    EXPECT_GT(RenderPrims(), 0u);
}

// ---- Render type 13 ----------------------------------------------------------

class EfctPOstrale : public EfctOstrale2 {
protected:
    void SetUp() override {
        EfctOstrale2::SetUp();
        pinit = &mem->pinit;
        rinit = &mem->rinit;
        pinit->h = 8.0f;
        pinit->ostraleData.set(init);
        rinit->type = EFCT_P_OSTRALE;
        rinit->renderInitData.set(pinit);
        std::memset(static_cast<void*>(particles), 0, sizeof particles);
        for (int i = 0; i < 4; i++) {
            particles[i].id = static_cast<u16>(i);
            particles[i].baseScale = 512;
        }
    }
    void TearDown() override {
        EfctParticleRenderWorkDestroy(&rw);
        EfctOstrale2::TearDown();
    }
    EfctPOstraleWork* Make() {
        EfctParticleRenderWorkInit(&rw, rinit, nullptr, 4);
        return static_cast<EfctPOstraleWork*>(rw.renderWork);
    }
    size_t Draw(EfctParticle* list) {
        TaskPause();
        TaskStart();
        GsRecordClear();
        EfctParticleRenderWorkRender(&rw, nullptr, list, 0);
        TaskPause();
        TaskStart();
        return GsRecordCurrent().prims.size();
    }

    EfctPOstraleInitData* pinit = nullptr;
    EfctParticleRenderInitData* rinit = nullptr;
    EfctParticleRenderWork rw{};
    EfctParticle particles[4];
};

// Height h x baseScale / 512; a particle draws from its third update on.
TEST_F(EfctPOstrale, TrailsFromTheThirdUpdateAndScaledHeight) {
    EfctPOstraleWork* w = Make();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->type, 13u);
    EXPECT_EQ(w->nums, 4);
    EXPECT_EQ(rw.renderFunc, EfctPOstraleRender);
    EfctParticle& p = particles[1];
    p.baseScale = 256;
    EfctParticleRenderInitParticle(&rw, &p);
    EfctOstrale2Work* ribbon = w->ostraleWorkTable[1];
    for (int f = 0; f < 3; f++) {
        EXPECT_EQ(Draw(&p), 0u) << f;
        p.pos = zuFVec{30.0f * static_cast<float>(f), 0.0f, Z, 1.0f};
        EXPECT_EQ(EfctParticleRenderWorkRender(&rw, nullptr, nullptr, 0), 0);
        EfctParticleRenderUpdateParticle(&rw, &p, 1.0f / 60.0f);
    }
    EXPECT_EQ(ribbon->h, 4.0f);
    EXPECT_GT(Draw(&p), 0u);
    // The other slots were never fed.
    EXPECT_EQ(w->ostraleWorkTable[0]->currentPointNums, 0);
    // A rebirth restarts the trail empty.
    EfctParticleRenderInitParticle(&rw, &p);
    EXPECT_EQ(ribbon->currentPointNums, 0);
    EXPECT_EQ(Draw(&p), 0u);
}

// The trails of a frame go out in one packet, and the GS gets exactly what
// each trail drawn alone gives it, in list order; a trail too long to share
// (its request cut to 32 KiB) still has its curve pairs fitted as alone.
TEST_F(EfctPOstrale, FrameTrailsShareOnePacket) {
    for (u8 inter : {0, 1}) {
        init->interType = inter;
        Make();
        for (EfctParticle& p : particles) EfctParticleRenderInitParticle(&rw, &p);
        for (int f = 0; f < 6; f++)
            for (int i = 0; i < 4; i++) {
                particles[i].pos = zuFVec{20.0f * static_cast<float>(f) - 60.0f, 15.0f * static_cast<float>(i),
                                          Z + 5.0f * static_cast<float>(f % 2), 1.0f};
                EfctParticleRenderUpdateParticle(&rw, &particles[i], 1.0f / 60.0f);
            }
        // Drawn in the order 2, 0, 3 (slot 1 is not in the list).
        particles[2].next = &particles[0];
        particles[0].next = &particles[3];
        particles[3].next = nullptr;
        auto writes = [&](auto draw) {
            TaskPause();
            TaskStart();
            GsRecordClear();
            EeDmaLogEnable(true);
            draw();
            TaskPause();
            TaskStart();
            size_t sends = 0;
            uint32_t send = ~0u;
            for (const EeDmaLogEntry& e : EeDmaLog())
                if (e.channel == 1 && e.send != send) {
                    send = e.send;
                    sends++;
                }
            EeDmaLogEnable(false);
            std::vector<std::pair<int, uint64_t>> out;
            for (const GsWrite& w : GsRecordCurrent().writes) out.emplace_back(w.reg, w.value);
            return std::make_pair(out, sends);
        };
        auto* w = static_cast<EfctPOstraleWork*>(rw.renderWork);
        const auto alone = writes([&] {
            for (int i : {2, 0, 3}) EfctOstrale2Render(w->ostraleWorkTable[i]);
        });
        const auto batched = writes([&] { EfctParticleRenderWorkRender(&rw, nullptr, &particles[2], 0); });
        EXPECT_EQ(alone.second, 3u);
        EXPECT_EQ(batched.second, 1u) << int(inter);
        EXPECT_FALSE(batched.first.empty());
        EXPECT_EQ(batched.first, alone.first) << int(inter);
        EfctParticleRenderWorkDestroy(&rw);
    }
    // Long curve trails: each is cut to its own 32 KiB packet.
    init->pointNums = 255;
    init->maxInterNums = 255;
    Make();
    auto* w = static_cast<EfctPOstraleWork*>(rw.renderWork);
    particles[0].next = &particles[1];
    particles[1].next = nullptr;
    for (int i = 0; i < 2; i++) EfctParticleRenderInitParticle(&rw, &particles[i]);
    for (int f = 0; f < 255; f++)
        for (int i = 0; i < 2; i++) {
            particles[i].pos = zuFVec{static_cast<float>(f % 50) - 25.0f, static_cast<float>(f) * 0.1f + 10.0f * i, Z, 1.0f};
            EfctParticleRenderUpdateParticle(&rw, &particles[i], 1.0f / 60.0f);
        }
    TaskPause();
    TaskStart();
    GsRecordClear();
    for (int i = 0; i < 2; i++) EfctOstrale2Render(w->ostraleWorkTable[i]);
    TaskPause();
    TaskStart();
    const size_t alonePrims = GsRecordCurrent().prims.size();
    EXPECT_GT(alonePrims, 0u);
    EXPECT_EQ(Draw(&particles[0]), alonePrims);
}

// Slots without a ribbon and ids outside the table are skipped.
TEST_F(EfctPOstrale, SlotsWithoutRibbonAreSkipped) {
    pinit->ostraleData.set(nullptr);
    EfctPOstraleWork* w = Make();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ostraleWorkTable[0], nullptr);
    EfctParticleRenderInitParticle(&rw, &particles[0]);
    EXPECT_EQ(EfctPOstraleUpdate(w, &particles[0], 0.1f), 1);
    EXPECT_EQ(Draw(&particles[0]), 0u);
    EfctParticleRenderWorkDestroy(&rw);
    pinit->ostraleData.set(init);
    w = Make();
    for (u16 id : {u16(4), u16(0x8000), u16(0xFFFF)}) {
        particles[2].id = id;
        EfctParticleRenderInitParticle(&rw, &particles[2]);
        EXPECT_EQ(EfctPOstraleUpdate(w, &particles[2], 0.1f), 1);
        EXPECT_EQ(Draw(&particles[2]), 0u);
    }
    EXPECT_EQ(EfctPOstraleUpdate(w, nullptr, 0.1f), 1);
    EXPECT_EQ(EfctPOstraleDestroy(nullptr), nullptr);
}

// The stored record with its nested ribbon record: fixed in place, or
// copied with the ribbon copied too; a nested record past the binary leaves
// the renderer without ribbons.
TEST(EfctPOstraleUnserialize, InPlaceAndCopied) {
    struct Stored {
        u32 lead[4];
        EfctPOstraleInitData d;
        EfctOstrale2InitData r;
        EfctRGBAKey key;
        char name[8];
    };
    for (int allocFlg : {0, 1}) {
        auto* s = static_cast<Stored*>(zuCalloc(1, sizeof(Stored)));
        s->d.h = 3.0f;
        s->d.ostraleData.addr = offsetof(Stored, r) - offsetof(Stored, d);
        s->r.pointNums = 5;
        s->r.topColorKey.addr = offsetof(Stored, key) - offsetof(Stored, r);
        s->r.topColorKeyNums = 1;
        s->r.bottomColorKey.addr = 4;   // count 0: null
        s->r.texDataName.addr = offsetof(Stored, name) - offsetof(Stored, r);
        std::strcpy(s->name, "rib");
        EfctBasicUnserializeSetSpan(s, sizeof(Stored));
        char* top = reinterpret_cast<char*>(s);
        EXPECT_EQ(EfctPOstraleUnserialize(0, top, allocFlg), nullptr);
        auto* d = reinterpret_cast<EfctPOstraleInitData*>(EfctPOstraleUnserialize(16, top, allocFlg));
        ASSERT_NE(d, nullptr) << allocFlg;
        EXPECT_EQ(d == &s->d, allocFlg == 0);
        EXPECT_EQ(d->h, 3.0f);
        EfctOstrale2InitData* r = d->ostraleData.get();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r == &s->r, allocFlg == 0);
        EXPECT_EQ(r->pointNums, 5);
        ASSERT_NE(r->topColorKey.get(), nullptr);
        EXPECT_EQ(r->topColorKey.get() == &s->key, allocFlg == 0);
        EXPECT_EQ(r->bottomColorKey.get(), nullptr);
        EXPECT_STREQ(r->texDataName.get(), "rib");
        if (allocFlg) {
            zuFree(r->texDataName.get());
            zuFree(r->topColorKey.get());
            zuFree(r);
            zuFree(d);
        }
        // A nested record running past the binary.
        Stored* s2 = static_cast<Stored*>(zuCalloc(1, sizeof(Stored)));
        s2->d.ostraleData.addr = sizeof(Stored) - 16 - 8;
        EfctBasicUnserializeSetSpan(s2, sizeof(Stored));
        d = reinterpret_cast<EfctPOstraleInitData*>(
            EfctPOstraleUnserialize(16, reinterpret_cast<char*>(s2), allocFlg));
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->ostraleData);
        if (allocFlg) zuFree(d);
        EfctBasicUnserializeSetSpan(nullptr, 0);
        zuFree(s2);
        zuFree(s);
    }
}

}  // namespace
