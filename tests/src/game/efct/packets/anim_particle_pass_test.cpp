#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "platform/dma/libdma.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/g_particle.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_mpg_control.h"
#include "src/sys/s_task.h"
#include "tests/src/game/efct/packets/packets_fixture.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/particle_builder.h"
#include "tools/lib/twodo_builder.h"
#include "zu/sys/zu_memory.h"

namespace anim_pass {

constexpr u32 ENTRY = 9410;
constexpr int SPRITES = 400;
// The sprite renderer's option bits (its header and the kernels' name the
// same renderer types, so they cannot share a unit).
constexpr u16 QUATER = 0x0008, COLOR_2D = 0x0200, POINT = 0x0800, STRETCH = 0x4000;

// FNV-1a over what the pass sent.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& v) {
        Add(&v, sizeof v);
    }
};

class AnimParticlePass : public EfctPacketTest {
protected:
    void SetUp() override {
        EfctPacketTest::SetUp();
        DarInit();
        EfctControlWorkCreate();
        SetCurrentMpg1Code(-1);
        gParticleInit();
        archive_ = DarFixtureAdd({CdDarEntry{ENTRY, 0, mk::BuildTwoDo(mk::TwoDoSampleDesc(2, 5))}});
        EfctBasicControlWorkAddAnimData(DarDataAddress(ENTRY), "fx", static_cast<int>(ENTRY));
    }
    void TearDown() override {
        for (EfctParticleWork* w : works_) EfctParticleWorkDestroy(w);
        for (void* b : blocks_) zuFree(b);
        EfctControlWorkDestroy();
        DarFixtureRelease(archive_);
        EfctPacketTest::TearDown();
    }

    EfctParticleWork* Make(u16 flg) {
        mk::SpriteRenderDesc r;
        r.animInitFlg = flg;
        r.colors = {{0, 0.0f, 255, 128, 64, 255}, {0, 0.6f, 32, 255, 128, 96}};
        // Two keys: a counted loop of the first object, then the second
        // looping for ever.
        r.anims = {{0, 0.0f, 0, 2, 0.0f, 0.05f}, {0, 0.5f, 1, -1, 0.55f, -1.0f}};
        r.scales = {{1, 0.0f, 512}, {0, 0.8f, 2048}};
        r.animName = "fx";
        const mk::Bytes record = mk::BuildParticleWorkRecord(
            mk::BuildParticleData(mk::ParticleSampleDesc(30, SPRITES)), mk::BuildEmitterRecord(mk::SquareEmitterDesc()),
            mk::BuildSpriteRenderRecord(r));
        void* stored = zuMalloc(static_cast<int>(record.size()));
        std::memcpy(stored, record.data(), record.size());
        blocks_.push_back(stored);
        EfctParticleWork* w = EfctParticleWorkCreateFromInitData(
            reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(stored, 0)));
        if (!w) return nullptr;
        works_.push_back(w);
        for (int i = 0; i < SPRITES; i++) {
            EfctParticle* p = &w->particleTable[i];
            std::memset(static_cast<void*>(p), 0, sizeof *p);
            p->flag = PARTICLE_ALIVE | PARTICLE_RENDER | PARTICLE_UPDATE;
            p->fadeAlpha = static_cast<u8>(i % 7 ? 255 : 100);
            p->baseScale = static_cast<u16>(256 + i % 5 * 128);
            // Times from before the first frame to past the last key, some
            // particles sharing a frame, in no order.
            p->timer = static_cast<float>((i * 37) % 97) / 90.0f - 0.02f;
            p->dt = 1.0f / 60.0f;
            p->vel = zuFVec{static_cast<float>(i % 3), 1.0f, static_cast<float>(i % 4 - 2), 0.0f};
            p->pos = zuFVec{static_cast<float>(i % 40 - 20) * 5, static_cast<float>(i / 40 - 5) * 5, 300.0f, 1.0f};
            p->next = i + 1 < SPRITES ? p + 1 : nullptr;
        }
        return w;
    }

    // The digest of one draw of the work: the VIF1 chain's tags and what the
    // GS was given; the particles' animation cursors and end flags after it.
    uint64_t Draw(EfctParticleWork* w) {
        TaskPause();
        TaskStart();
        GsRecordClear();
        EeDmaLogEnable(true);
        EfctParticleRenderWorkRender(&w->renderWork, nullptr, w->particleTable, SPRITES);
        TaskPause();
        TaskStart();
        Digest d;
        for (const EeDmaLogEntry& e : EeDmaLog()) {
            if (e.channel != 1) continue;
            d.Add(e.kind);
            d.Add(e.id);
            d.Add(e.qwc);
            d.Add(e.tag[2]);
            d.Add(e.tag[3]);
        }
        EeDmaLogEnable(false);
        writes_ = GsRecordCurrent().writes.size();
        for (const GsWrite& g : GsRecordCurrent().writes) {
            d.Add(g.reg);
            d.Add(g.value);
        }
        for (int i = 0; i < SPRITES; i++) {
            const EfctParticle& p = w->particleTable[i];
            d.Add(p.dispNo);
            d.Add(p.colNo);
            d.Add(p.noIndex);
            d.Add(p.flag);
        }
        return d.h;
    }

    std::vector<EfctParticleWork*> works_;
    std::vector<void*> blocks_;
    void* archive_ = nullptr;
    size_t writes_ = 0;   // GS writes of the last draw
};

// The bytes of a pass over many sprites of an animation with loops, in each
// form, pinned: a faster pass must send the same.
TEST_F(AnimParticlePass, ManySpritesSendTheSameBytes) {
    const struct {
        u16 flg;
        uint64_t first, second;
    } cases[] = {
        // The first draw of the run also uploads the VU1 program.
        {0, 0x47056c032442f026, 0xb90ef4807aac2bc9},
        {QUATER, 0xc6b61aaa22ba4542, 0xc6b61aaa22ba4542},
        {POINT, 0x8d96318720dfa052, 0x8d96318720dfa052},
        {POINT | STRETCH, 0x250897762b2bdba4, 0x250897762b2bdba4},
        {COLOR_2D, 0x544ec6723a607319, 0x544ec6723a607319},
    };
    for (const auto& c : cases) {
        EfctParticleWork* w = Make(c.flg);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->renderWork.renderFunc, nullptr) << c.flg;
        // Twice: the second draw starts from the cursors the first left.
        const uint64_t first = Draw(w);
        EXPECT_GT(writes_, static_cast<size_t>(SPRITES)) << "the sprites reached the GS";
        const uint64_t second = Draw(w);
        EXPECT_EQ(first, c.first) << c.flg;
        EXPECT_EQ(second, c.second) << c.flg;
    }
}

// A time far past the end (its frame number saturated) under a later key
// still finds its picture: the last frame, the animation ended.
TEST_F(AnimParticlePass, FarTimesUnderALaterKey) {
    EfctParticleWork* w = Make(0);
    ASSERT_NE(w, nullptr);
    EfctParticle* p = &w->particleTable[0];
    p->next = nullptr;
    p->dispNo = 1;
    p->timer = 3e9f;
    Draw(w);
    EXPECT_TRUE(p->flag & PARTICLE_ANIM_END);
    EXPECT_EQ(p->dispNo, 1);
}

}  // namespace anim_pass
