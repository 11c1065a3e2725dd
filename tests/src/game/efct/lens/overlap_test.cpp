// The overlapped 2D-animation sprite renderer: layer batches, mirror, clamp
// modes and loop ends, over fake 2D animations and recording builders.
#include <gtest/gtest.h>

#include <numeric>

#include "src/game/efct/efct_p_r_overlap_anim.h"
#include "tests/src/game/efct/lens/lens_fixture.h"

namespace lens {
namespace {

// Each test builds a render record in heap blocks, hands it with a particle list to the renderer's
// own entry point, and reads the recorded builder calls back from Rec(). Data keeps the animation
// key within reach in keys_, so a test can alter it before rendering. Render makes the render work
// only while made_ is false and then goes on using it, so Reset has to come between two records.
class OverlapTest : public LensTest {
protected:
    // A record showing the named animation: one white colour key, one scale
    // key of 1024, one animation key.
    EfctPOverlap2DAnimRenderInitData* Data(const char* anim, u16 flags = 0) {
        auto* d = Block<EfctPOverlap2DAnimRenderInitData>();
        d->animInitFlg = flags;
        auto* col = Block<EfctRGBAKey>();
        *col = EfctRGBAKey{0, 0.0f, 255, 255, 255, 255};
        d->keys.colorKey.set(col);
        d->keys.colorKeyNums = 1;
        auto* sc = Block<EfctIntKey>();
        *sc = EfctIntKey{0, 0.0f, 1024};
        d->keys.scaleKey.set(sc);
        d->keys.scaleKeyNums = 1;
        keys_ = Block<EfctAnimKey>();
        *keys_ = EfctAnimKey{0, 1.0f, 0, -1, 0.0f, 1.5f};
        d->keys.animNoKey.set(keys_);
        d->keys.animNoKeyNums = 1;
        auto* tex = Block<EfctPOverlap2DTexData>();
        // Eight zeroed bytes hold a name of at most seven letters and its end.
        char* name = Block<char>(8);
        std::strcpy(name, anim);
        tex->texDataName.set(name);
        // The block is zeroed, so the entry after the one texture stays null.
        auto* table = Block<EePtr32<EfctPOverlap2DTexData>>(2);
        table[0].set(tex);
        d->texDataTable.set(table);
        return d;
    }
    void Render(EfctPOverlap2DAnimRenderInitData* d, EfctParticle* list) {
        if (!made_) Work(EFCT_P_OVERLAP_ANIM, d);
        EfctParticleRenderWorkRender(&renderWork_, nullptr, list, static_cast<int>(particles_.size()));
    }
    // The work is destroyed before the recording is cleared, so whatever its destruction records
    // is wiped as well and the next case starts from nothing.
    void Reset() {
        if (made_) EfctParticleRenderWorkDestroy(&renderWork_);
        made_ = false;
        Rec() = Record{};
    }
    EfctAnimKey* keys_ = nullptr;
};

// Three layers reach the limit exactly, 32 x 3 = 96, and leave 8 of the 40 particles; with one
// layer the 97th particle opens a second batch.
TEST_F(OverlapTest, LayerBatchesStayWithinNinetySix) {
    struct Case {
        const char* anim;
        int particles;
        std::vector<u32> batches;
    };
    // Five layers: a 20th particle would make 100, so the batch goes at 19.
    for (const Case& c : {Case{"three", 40, {32, 8}}, Case{"five", 25, {19, 6}}, Case{"one", 97, {96, 1}}}) {
        SCOPED_TRACE(c.anim);
        Reset();
        Render(Data(c.anim), Particles(c.particles));
        std::vector<u32> batches;
        for (const OverlapCall& o : Rec().overlaps) {
            batches.push_back(o.nums);
            // The limit applies to layers summed over the particles of a batch, not to the
            // particles themselves.
            EXPECT_LE(std::accumulate(o.layers.begin(), o.layers.end(), 0), 96);
        }
        EXPECT_EQ(batches, c.batches);
        EXPECT_EQ(Rec().animsMade, 1);
    }
    Reset();
    EXPECT_EQ(Rec().animsDestroyed, 0);
}

TEST_F(OverlapTest, MirrorFlipsEveryLayer) {
    EfctParticle* list = Particles(2);
    particles_[1].renderFlag |= EFCT_P_OVERLAP_MIRROR;
    Render(Data("three"), list);
    ASSERT_EQ(Rec().overlaps.size(), 1u);
    const std::vector<zuFVec>& st = Rec().overlaps[0].st;
    // Two particles of three layers give six rectangles: 0 to 2 belong to the plain particle, 3 to
    // 5 to the mirrored one.
    ASSERT_EQ(st.size(), 6u);
    for (int l = 0; l < 3; l++) {
        EXPECT_EQ(st[static_cast<size_t>(l)].x, static_cast<float>(l));
        // Mirroring swaps x and z: layer 2's (2, 0, 12, 1) comes out with x 12 and z 2.
        EXPECT_EQ(st[static_cast<size_t>(3 + l)].x, static_cast<float>(l + 10));
        EXPECT_EQ(st[static_cast<size_t>(3 + l)].z, static_cast<float>(l));
    }
}

TEST_F(OverlapTest, ClampModesAndForms) {
    struct Case {
        u16 flags;
        int u, v;
        const char* builder;
    };
    // With no flags both clamp modes are 1, not 0. The bit 0x0040 changes only u, to 2, and 0x0180
    // changes only v, to 3; the rotated flag picks the "view" builder.
    const Case cases[] = {
        {0, 1, 1, "facing"},
        {0x0040, 2, 1, "facing"},
        {0x0180 | EFCT_P_OVERLAP_ROTATED, 1, 3, "view"},
        {0x0020 | 0x0080, 0, 0, "facing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Reset();
        Render(Data("one", c.flags), Particles(1));
        ASSERT_EQ(Rec().overlaps.size(), 1u);
        EXPECT_STREQ(Rec().overlaps[0].builder, c.builder);
        EXPECT_EQ(Rec().overlaps[0].uClamp, c.u);
        EXPECT_EQ(Rec().overlaps[0].vClamp, c.v);
    }
}

// A loop ending at 0 plays to the animation's last frame, and the stored
// key, which other effects may share, stays as stored.
TEST_F(OverlapTest, LoopEndAtZeroPlaysToTheLastFrameWithoutRewritingTheKey) {
    EfctPOverlap2DAnimRenderInitData* d = Data("one");
    keys_->loopEndTime = 0.0f;
    EfctParticle* list = Particles(2);
    // Age 6 is past the fake animation's end at 5 while the first particle stays at age 0, so just
    // one of them may get the end flag.
    particles_[1].timer = 6.0f;
    Render(d, list);
    EXPECT_EQ(keys_->loopEndTime, 0.0f);
    EXPECT_EQ(particles_[0].flag & EFCT_P_OVERLAP_ANIM_END, 0);
    EXPECT_NE(particles_[1].flag & EFCT_P_OVERLAP_ANIM_END, 0);
}

TEST_F(OverlapTest, MissingKeysOrAnimationsDrawNothing) {
    for (int missing = 0; missing < 3; missing++) {
        SCOPED_TRACE(missing);
        Reset();
        // The record is spoilt before Render, because the work is made from it there.
        EfctPOverlap2DAnimRenderInitData* d = Data("one");
        if (missing == 0) {
            d->keys.scaleKeyNums = 0;
        } else if (missing == 1) {
            d->keys.animNoKeyNums = 0;
        } else {
            keys_->objNo = 4;  // past the one-entry table
        }
        Render(d, Particles(3));
        EXPECT_TRUE(Rec().overlaps.empty());
        EXPECT_EQ(renderWork_.renderFunc, nullptr);
    }
}

}  // namespace
}  // namespace lens
