// The character blur type's updates: its stamp count, the recording
// interval and the character kinds it resolves in a magic control.
#include <cmath>
#include <cstring>

#include "src/game/efct/efct_blur.h"
#include "tests/src/game/efct/magic/magic_fixture.h"

namespace mctest {
namespace {

// Builds the three parts each test joins: a blur record, a magic control with characters, and a
// started blur bound to that control. The tests then drive the updates by hand and read the blur's
// work directly.
class EfctBlurTest : public McTest {
protected:
    // A usable blur record: mode 0, character kind `target` number `charano`,
    // one interval key of `interval` seconds.
    EfctBlurInitData* Record(int blurNums, int target, int charano, float interval) {
        auto* d = static_cast<EfctBlurInitData*>(Alloc(sizeof(EfctBlurInitData)));
        d->blurNums = static_cast<u8>(blurNums);
        d->target = static_cast<u8>(target);
        d->charano = static_cast<u8>(charano);
        auto* k = static_cast<EfctFloatKey*>(Alloc(sizeof(EfctFloatKey)));
        *k = EfctFloatKey{0, 0.0f, interval};
        d->intervalKey.set(k);
        d->intervalKeyNums = 1;
        return d;
    }
    // A magic control of one source and targets with these reactions.
    EfctHeader* Control(const std::vector<u16>& reactions) {
        // The source stands at x = -50 and target i at x = 30 * i, so an x coordinate alone tells
        // which character a blur resolved.
        mk::EfctMagicControlDesc d;
        d.sourceNums = 1;
        d.targetNums = static_cast<s16>(reactions.size());
        EfctHeader* h = EfctBasicCreate(McNode(8, "mc", d));
        EMCAddSourceChara(h, Chara(-50, 0, 0));
        for (size_t i = 0; i < reactions.size(); i++) {
            const int at = EMCAddTargetChara(h, Chara(static_cast<float>(i) * 30.0f, 0, 0));
            // Target slots follow all the source slots: with one source, target 2 is slot 3.
            Mc(h)->charaControl[Mc(h)->sourceMaxNums + at].reaction = reactions[i];
        }
        return h;
    }
    EfctBlurWork* Blur(EfctBlurInitData* d, EfctHeader* mc) {
        EfctInitData* n = Node(EFCT_BLUR_TYPE, "blur");
        n->initData.set(d);
        EfctHeader* h = EfctBasicCreate(n);
        EXPECT_NE(h, nullptr);
        // Bound before the start, since the blur finds its characters through this pointer.
        h->magicControl = mc;
        EfctBlurStart(h);
        return reinterpret_cast<EfctBlurWork*>(h);
    }
};

TEST_F(EfctBlurTest, StampCountIsLoweredTo29) {
    EfctBlurInitData* d = Record(40, 0, 0, 0.1f);
    EfctBlurWork* w = Blur(d, Control({EMC_DAMAGE}));
    EXPECT_EQ(w->blurNums, 29);
    EXPECT_EQ(EfctBlurUpdate(&w->header, 0.1f), 1);
    EXPECT_EQ(d->blurNums, 40) << "the shared record is not written";
    EfctBasicDestroy(&w->header, 1, 0);
}

TEST_F(EfctBlurTest, ZeroIntervalRecordsAtMostEvery30msAndOncePerFrame) {
    EfctHeader* mc = Control({EMC_DAMAGE});
    SubCharacter* src = Mc(mc)->charaControl[0].subChara;
    // At 0.01 s, 29 frames count, or 0.29 s: at most 10 records, and at least 7 should float
    // rounding stretch each interval to four frames. At 0.1 s every one of the 9 counted frames is
    // longer than 30 ms and gives exactly one record.
    struct Case {
        float dt;
        int frames, most, least;
    } cases[] = {{0.01f, 30, 10, 7}, {0.1f, 10, 9, 9}};   // frames after the first
    for (const Case& c : cases) {
        EfctBlurWork* w = Blur(Record(3, 0, 0, 0.0f), mc);
        int records = 0;
        for (int f = 0; f < c.frames; f++) {
            // The source moves every frame, so a new stamp always differs from the last one and
            // shows as a change of posWork[0].
            src->mat.v[3].x += 1.0f;
            const float before = w->posWork[0].x;
            EfctBlurUpdate(&w->header, c.dt);
            // The first frame is left out because it fills the history whatever the interval.
            if (f > 0 && w->posWork[0].x != before) records++;
        }
        EXPECT_LE(records, c.most) << c.dt;
        EXPECT_GE(records, c.least) << c.dt;
        EfctBasicDestroy(&w->header, 1, 0);
    }
}

TEST_F(EfctBlurTest, CharacterKinds) {
    // Target 1 is the first damaged one; its recovered neighbour is not.
    EfctHeader* mc = Control({EMC_RECOVER, EMC_DAMAGE, EMC_DAMAGE});
    // The targets stand at 0, 30 and 60. Kind 1 numbers them all, so number 2 is at 60; kind 3
    // numbers the damaged ones only, so number 0 is at 30 and number 1 at 60.
    struct Case {
        int kind, no;
        float x;   // the character's position; NAN: none
    } cases[] = {
        {0, 0, -50}, {1, 0, 0},   {1, 2, 60},  {3, 0, 30},  {4, 0, 30},
        {3, 1, 60},  {5, 0, NAN}, {0, 1, NAN}, {1, 3, NAN}, {7, 0, NAN},
        {8, 0, NAN},
    };
    for (const Case& c : cases) {
        EfctBlurWork* w = Blur(Record(2, c.kind, c.no, 0.1f), mc);
        const int r = EfctBlurUpdate(&w->header, 0.01f);
        // NAN compares unequal even to itself, so the rows without a character need isnan.
        if (std::isnan(c.x)) {
            EXPECT_EQ(r, 0) << c.kind << " " << c.no;
        } else {
            EXPECT_EQ(r, 1) << c.kind << " " << c.no;
            EXPECT_EQ(w->posWork[0].x, c.x) << c.kind << " " << c.no;
            EXPECT_EQ(w->posWork[1].x, c.x) << "the history starts full";
        }
        EfctBasicDestroy(&w->header, 1, 0);
    }
    EfctBlurWork* w = Blur(Record(2, 0, 0, 0.1f), nullptr);
    EXPECT_EQ(EfctBlurUpdate(&w->header, 0.01f), 0) << "no magic control";
    EXPECT_EQ(EfctBlurRender(&w->header), 0);
    EfctBasicDestroy(&w->header, 1, 0);
}

}  // namespace
}  // namespace mctest
