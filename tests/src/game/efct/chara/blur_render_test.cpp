// The blur type drawn: records built by the tool and made usable, a magic
// control naming the character, the stamps' alphas and their order.
#include <cstring>

#include "src/game/efct/efct_blur.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/g_draw.h"
#include "tests/src/game/efct/chara/chara_fixture.h"
#include "tests/support/efct_node.h"
#include "tools/lib/efct_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

// Builds blur effects from tool-made records, runs them under a magic control that names a
// character, and reads back the alphas of the stamps. A test passes a Desc and a Control to Blur,
// which loads the record, creates the effect, links it and starts it; the test then calls
// EfctBlurUpdate before EfctBlurRender and compares Alphas with what it expects. The heap copies
// stay in blocks_ until FreeBlocks, and blurs_ keeps the started effects so that TearDown can
// destroy them before the base class cleans up.
class EfctBlurDrawn : public CharaEfctTest {
protected:
    void TearDown() override {
        // A blur lives under its magic control: it goes first.
        for (EfctHeader* h : blurs_) EfctBasicDestroy(h, 1, 0);
        CharaEfctTest::TearDown();
    }
    // The pointers stay in blocks_ after being freed, so this may run only once per test.
    void FreeBlocks() override {
        for (void* b : blocks_) zuFree(b);
    }
    // The builders return temporary bytes, which are gone once the calling statement ends. The
    // copy gives unserializing a writable record that lasts as long as the effect.
    void* Heap(const mk::Bytes& b) {
        void* p = zuMalloc(static_cast<int>(b.size()));
        std::memcpy(p, b.data(), b.size());
        blocks_.push_back(p);
        return p;
    }
    // A magic control whose first target is `target`.
    EfctHeader* Control(SubCharacter* target) {
        mk::EfctMagicControlDesc d;
        d.sourceNums = 1;
        d.targetNums = 1;
        EfctInitData* n = EfctTestNode(blocks_, 8, "mc", {}, {});
        n->initData.set(EfctMagicControlUnserialize(Heap(mk::BuildEfctMagicControlRecord(d)), 0));
        EfctHeader* h = EfctBasicCreate(n);
        EXPECT_NE(h, nullptr);
        EMCAddTargetChara(h, target);
        return h;
    }
    EfctBlurWork* Blur(const mk::EfctBlurDesc& d, EfctHeader* mc) {
        void* rec = EfctBlurUnserialize(Heap(mk::EfctBlurRecord(d)), 0);
        EXPECT_NE(rec, nullptr);
        EfctInitData* n = EfctTestNode(blocks_, EFCT_BLUR_TYPE, "blur", {}, {});
        n->initData.set(rec);
        EfctHeader* h = EfctBasicCreate(n);
        EXPECT_NE(h, nullptr);
        // Linked before the start, so that the blur can already reach its control when it starts.
        h->magicControl = mc;
        EfctBlurStart(h);
        blurs_.push_back(h);
        // The header opens the work structure, so both share one address.
        return reinterpret_cast<EfctBlurWork*>(h);
    }
    static mk::EfctBlurDesc Desc(int mode, int n) {
        mk::EfctBlurDesc d;
        d.mode = static_cast<uint8_t>(mode);
        d.blurNums = static_cast<uint8_t>(n);
        d.target = 1;
        // Each table holds a single key, which therefore applies to the whole run. The first
        // number of a key is its interpolation, and the last of the colour is the alpha, 128.
        d.color = {{0, 0, 200, 100, 50, 128}};
        d.captureSize = {{0, 0, {60, 60}}};
        d.texSize = {{0, 0, {130, 130}}};
        return d;
    }
    // Keeps the order of sending, chain by chain, so the result shows the drawing order as well as
    // the alphas.
    std::vector<uint64_t> Alphas() {
        std::vector<uint64_t> a;
        for (const PktChain& c : sentChains)
            for (const Stamp& s : Stamps(c)) a.push_back(s.rgba >> 24 & 0xFF);
        return a;
    }

    std::vector<void*> blocks_;
    std::vector<EfctHeader*> blurs_;
};

TEST_F(EfctBlurDrawn, OneStampHasTheFullAlphaAtTheNewestPosition) {
    SubCharacter* sc = Chara(0, 0, 500);
    EfctBlurWork* w = Blur(Desc(0, 1), Control(sc));
    EXPECT_EQ(EfctBlurUpdate(&w->header, 0.1f), 1);
    EXPECT_EQ(EfctBlurRender(&w->header), 1);
    EXPECT_EQ(Alphas(), std::vector<uint64_t>{128});
    ASSERT_NE(MainChain(), nullptr);
    const std::vector<uint64_t> clamp = MainChain()->Values(GS_CLAMP_1);
    // The 130 from Desc becomes 8 * 16 = 128, and the clamp range is inclusive, hence 0 to 127.
    ASSERT_FALSE(clamp.empty());
    EXPECT_EQ(clamp[0], gDrawRegClampTo(0, 127, 0, 127)) << "texture size lowered to a multiple of 16";
}

TEST_F(EfctBlurDrawn, MissingTablesTakeDefaults) {
    SubCharacter* sc = Chara(0, 0, 500);
    mk::EfctBlurDesc d = Desc(0, 2);
    d.texSize.clear();
    d.interval.clear();
    d.captureSize = {{7, 0, {60, 60}}};   // an unknown interpolation holds
    EfctBlurWork* w = Blur(d, Control(sc));
    EXPECT_EQ(EfctBlurUpdate(&w->header, 0.02f), 1);
    EXPECT_EQ(EfctBlurRender(&w->header), 1);
    const PktChain* main = MainChain();
    ASSERT_NE(main, nullptr);
    const std::vector<uint64_t> clamp = main->Values(GS_CLAMP_1);
    ASSERT_FALSE(clamp.empty());
    EXPECT_EQ(clamp[0], gDrawRegClampTo(0, 255, 0, 255)) << "256 x 256 without a texture size";
    // Both entries are drawn even though the record gives no interval.
    EXPECT_EQ(Alphas().size(), 2u);
}

TEST_F(EfctBlurDrawn, DirectionalOrderFollowsTheDepth) {
    struct Case {
        // The z step between entries. The view looks along growing z, so at 60 the last and
        // faintest entry is the farthest and goes first; at -60 it is the nearest and goes last.
        // Either way the stamps run from far to near.
        float z;
        std::vector<uint64_t> alphas;
    } cases[] = {
        {60.0f, {32, 64, 96, 128}},    // growing z: from the last entry down
        {-60.0f, {128, 96, 64, 32}},
    };
    for (const Case& c : cases) {
        // The blur of the previous case still exists, but only the new one is rendered, so
        // clearing the chains is enough to separate the cases.
        sentChains.clear();
        SubCharacter* sc = Chara(0, 0, 500);
        mk::EfctBlurDesc d = Desc(1, 4);
        d.dir = {{0, 0, {0, 0, c.z}}};
        EfctBlurWork* w = Blur(d, Control(sc));
        // With four entries the alphas are quarters of 128: 128 for the newest, then 96, 64 and
        // 32.
        EfctBlurUpdate(&w->header, 0.1f);
        EfctBlurRender(&w->header);
        EXPECT_EQ(Alphas(), c.alphas) << c.z;
    }
}

TEST_F(EfctBlurDrawn, HiddenWhileRunningAndShownOnStop) {
    SubCharacter* sc = Chara(0, 0, 500);
    mk::EfctBlurDesc d = Desc(0, 3);
    d.flg = EFCT_BLUR_FLG_HIDE;
    d.colorMode = 9;   // unknown: the default formats
    EfctBlurWork* w = Blur(d, Control(sc));
    EfctBlurUpdate(&w->header, 0.1f);
    EfctBlurRender(&w->header);
    // Hiding affects only the character itself; its three stamps are still drawn.
    EXPECT_EQ(SCAlpha(sc), 0.0f);
    EXPECT_EQ(Alphas().size(), 3u);
    EfctBlurStop(&w->header);
    // Checked before TearDown destroys the blur, so the restored alpha is the work of the stop.
    EXPECT_EQ(SCAlpha(sc), 1.0f);
}

}  // namespace
