// Balloons on their strings: the pull of the string, contacts between
// balloons, and the zero distances that must not turn positions into NaN.
#include <cmath>

#include "src/game/efct/efct_balloon.h"
#include "tests/src/game/efct/slg/slg_fixture.h"

namespace slgefct {
namespace {

class Balloon : public SlgEfctTest {
protected:
    EfctBalloon Make(SubCharacter* owner, int no = 0) {
        EfctBalloon b;
        EfctBalloonInit(&b, owner, no);
        EfctBalloonDisp(&b, 1);
        return b;
    }
    static bool Finite(const zuFVec& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
};

TEST_F(Balloon, InitFromTheRandomValues) {
    SubCharacter* owner = Chara(1);
    rec.rand = 0.0f;
    EfctBalloon a = Make(owner);
    EXPECT_FLOAT_EQ(a.m, 0.5f);
    EXPECT_FLOAT_EQ(a.length, 50.0f);
    EXPECT_FLOAT_EQ(a.radius, 12.5f);
    EXPECT_FLOAT_EQ(a.balloon->pos.y, rec.anchor.y - 25.0f) << "half its string above the head";
    EXPECT_EQ(a.balloon->parent, owner);
    rec.rand = 1.0f;
    EfctBalloon b = Make(owner, 2);
    EXPECT_FLOAT_EQ(b.m, 1.0f);
    EXPECT_FLOAT_EQ(b.length, 30.0f);
    EfctBalloonClear(&a);
    EfctBalloonClear(&b);
    EfctBalloon none;
    EfctBalloonInit(&none, nullptr, 0);   // nothing for a null character
}

TEST_F(Balloon, BeyondItsStringItIsPutBackAndGainsThePullUnlessHeld) {
    SubCharacter* owner = Chara(1);
    for (int held : {0, 1}) {
        EfctBalloon b = Make(owner);
        b.length = 40.0f;
        b.balloon->speed = zuFVec{};
        b.balloon->pos = zuFVec{60.0f, rec.anchor.y, 0.0f, 1.0f};   // 60 to the side
        const float dt = 0.1f;
        EfctBalloonUpdate(&b, dt, held);
        const zuFVec& p = b.balloon->pos;
        const float dist = std::hypot(p.x - rec.anchor.x, p.y - rec.anchor.y, p.z - rec.anchor.z);
        EXPECT_NEAR(dist, 40.0f, 1e-3f) << "back on its string";
        EXPECT_TRUE(b.flg & EFCT_BALLOON_PULLED);
        EXPECT_LT(b.tention.x, -100.0f) << "pulled towards the head";
        zuFVec lift;
        EfctBalloonGetLift(&b, &lift);
        EXPECT_FLOAT_EQ(lift.x, -b.tention.x);
        // The free motion: force (v * -3 + up) over the mass, then the pull.
        const float vy = -400.0f * dt / b.m;
        EXPECT_NEAR(b.balloon->speed.y, vy + (held ? 0.0f : b.tention.y), 1e-2f) << "held " << held;
        EXPECT_NEAR(b.balloon->speed.x, held ? 0.0f : b.tention.x, 1e-2f) << "held " << held;
        EfctBalloonClear(&b);
    }
}

TEST_F(Balloon, EqualMassesOverlappingByFourMoveTwoApartEach) {
    SubCharacter* owner = Chara(1);
    EfctBalloon a = Make(owner), b = Make(owner);
    a.m = b.m = 0.75f;
    a.balloon->pos = zuFVec{0.0f, -150.0f, 0.0f, 1.0f};
    b.balloon->pos = zuFVec{21.0f, -150.0f, 0.0f, 1.0f};   // radii 12.5 + 12.5: 4 of overlap
    a.balloon->speed = zuFVec{1.0f, 0.0f, 0.0f, 0.0f};
    b.balloon->speed = zuFVec{-1.0f, 0.0f, 0.0f, 0.0f};
    EfctBalloonBoundingCheck(&a, &b);
    EXPECT_FLOAT_EQ(a.balloon->pos.x, -2.0f);
    EXPECT_FLOAT_EQ(b.balloon->pos.x, 23.0f);
    // Closing at 2: impulse (-1 - 1) x 1.9 / (2 / 0.75) sends them apart.
    EXPECT_NEAR(a.balloon->speed.x, 1.0f - 1.9f, 1e-5f);
    EXPECT_NEAR(b.balloon->speed.x, -1.0f + 1.9f, 1e-5f);
    // A balloon held by its string stays; the other is put beside it.
    a.flg |= EFCT_BALLOON_PULLED;
    b.balloon->pos = zuFVec{10.0f, -150.0f, 0.0f, 1.0f};
    EfctBalloonBoundingCheck(&a, &b);
    EXPECT_FLOAT_EQ(a.balloon->pos.x, -2.0f);
    EXPECT_FLOAT_EQ(b.balloon->pos.x, 23.0f);
    EfctBalloonClear(&a);
    EfctBalloonClear(&b);
}

TEST_F(Balloon, ZeroDistancesKeepPositionsFinite) {
    SubCharacter* owner = Chara(1);
    EfctBalloon a = Make(owner), b = Make(owner);
    // On the anchor itself with no motion left over.
    a.balloon->pos = rec.anchor;
    a.m = 1e30f;   // the step leaves it where it is
    EfctBalloonUpdate(&a, 1.0f / 60.0f, 0);
    EXPECT_TRUE(Finite(a.balloon->pos));
    EXPECT_TRUE(Finite(a.balloon->speed));
    // Two balloons at one point.
    b.balloon->pos = a.balloon->pos;
    EfctBalloonBoundingCheck(&a, &b);
    EXPECT_TRUE(Finite(a.balloon->pos) && Finite(b.balloon->pos));
    EXPECT_FLOAT_EQ(b.balloon->pos.x - a.balloon->pos.x, 25.0f);
    // A step of no time moves nothing.
    const zuFVec before = a.balloon->pos;
    EfctBalloonUpdate(&a, 0.0f, 0);
    EXPECT_FLOAT_EQ(a.balloon->pos.y, before.y);
    EfctBalloonClear(&a);
    EfctBalloonClear(&b);
}

TEST_F(Balloon, ShowingIsRefusedWhileForcedHiddenAndFollowsTheOwner) {
    SubCharacter* owner = Chara(1);
    EfctBalloon b = Make(owner);
    EXPECT_TRUE(SCGetDisplaySwitch(b.balloon));
    b.flg |= EFCT_BALLOON_HIDE;
    EfctBalloonDisp(&b, 0);
    EfctBalloonDisp(&b, 1);
    EXPECT_FALSE(b.flg & EFCT_BALLOON_DISP);
    b.flg = EFCT_BALLOON_DISP;
    owner->status = 0;   // the owner hidden
    const zuFVec before = b.balloon->pos;
    EfctBalloonUpdate(&b, 0.1f, 0);
    EXPECT_FALSE(SCGetDisplaySwitch(b.balloon));
    EXPECT_FLOAT_EQ(b.balloon->pos.y, before.y) << "nothing moves while the owner is hidden";
    EfctBalloonClear(&b);
    EXPECT_EQ(b.balloon, nullptr);
}

}  // namespace
}  // namespace slgefct
