// Velocities, accelerations and computed flights: the 1/50 units, the
// starting velocity that lands at T, the waits, and the cases that give no
// finite velocity or find no point.
#include "src/game/efct/efct_basic.h"
#include "src/map3d/m3_sc.h"
#include "tests/src/game/efct/inst/inst_fixture.h"

namespace efctinst {
namespace {

using VelMove = InstTest;

// The state a case expects after one update. moveTime is relative: 0 asks for a field of exactly
// 0, any other value for the instance's time plus that value.
struct State {
    zuFVec vel, acc;
    float moveTime;   // from the instance's time
    bool velMove;
};

TEST_F(VelMove, Table) {
    struct Case {
        const char* what;
        std::vector<std::vector<u32>> insts;
        State want;
    };
    const zuFVec z = {};
    const zuFVec gravity = {0.0f, -10.0f, 0.0f, 0.0f};
    // -0.2 in script units is -0.2 * 50 = -10, the gravity vector above.
    const std::vector<u32> fall = inst(138, 0.0f, -0.2f, 0.0f);
    // The flights solve v = d / T - a * T / 2. For CulcVel, d is 2 * 50 = 100 along x, T is 1 and
    // a is -10 along y, which gives vx = 100 and vy = 0 + 10 / 2 = 5.
    const Case cases[] = {
        {"SetVel", {inst(134, 1.0f, 0.0f, -0.5f)}, {{50.0f, 0.0f, -25.0f, 0.0f}, z, 0.0f, true}},
        {"SetAcc alone starts no velocity move", {fall}, {z, gravity, 0.0f, false}},
        {"CulcVel", {fall, inst(151, 2.0f, 0.0f, 0.0f, 1.0f)}, {{100.0f, 5.0f, 0.0f, 0.0f}, gravity, 1.0f, true}},
        {"CulcVelForDirectPos in world units", {fall, inst(177, 100.0f, 0.0f, 0.0f, 1.0f)},
         {{100.0f, 5.0f, 0.0f, 0.0f}, gravity, 1.0f, true}},
        {"CulcVelForAddPos", {inst(204, 10.0f, 0.0f, 20.0f, 2.0f)}, {{5.0f, 0.0f, 10.0f, 0.0f}, z, 2.0f, true}},
        {"a flight of no time keeps the state", {fall, inst(151, 2.0f, 0.0f, 0.0f, 0.0f)}, {z, gravity, 0.0f, false}},
        {"a flight of negative time too", {inst(204, 10.0f, 0.0f, 20.0f, -1.0f)}, {z, z, 0.0f, false}},
        // The fixture's target 0 stands at (0, 0, 100).
        {"velocity toward a character", {inst(136, 1, 0, 2, 0, 2.0f)}, {{0.0f, 0.0f, 100.0f, 0.0f}, z, 0.0f, true}},
        {"acceleration toward a character", {inst(140, 1, 0, 2, 0, 1.0f)}, {z, {0.0f, 0.0f, 50.0f, 0.0f}, 0.0f, true}},
        {"a flight to a character", {inst(153, 1, 0, 2, 0, 2.0f)}, {{0.0f, 0.0f, 50.0f, 0.0f}, z, 2.0f, true}},
        {"a character not found leaves everything", {fall, inst(136, 1, 5, 2, 0, 2.0f), inst(153, 1, 5, 2, 0, 1.0f)},
         {z, gravity, 0.0f, false}},
        {"the centre cell at speed 2, 300 away: T = 3", {inst(240, 2.0f)}, {{0.0f, 0.0f, 100.0f, 0.0f}, z, 3.0f, true}},
        {"the centre cell at speed 0 keeps the state", {inst(240, 0.0f)}, {z, z, 0.0f, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<u32>> words = c.insts;
        words.push_back(inst(0));
        std::vector<u32> all;
        for (const auto& w : words) all.insert(all.end(), w.begin(), w.end());
        EfctHeader* h = Run(all);
        EfctMagicControl* emc = MagicControl(efcttest::TYPE_MAGIC, 1, 1);
        emc->charaControl[1].subChara->pos = {0.0f, 0.0f, 100.0f, 1.0f};
        Own(h, emc);
        // The centre-cell case takes its point from here, 300 away, while the character cases
        // measure to subChara at 100. A flight of 2 s to the character therefore has speed 50;
        // this point would give 150.
        calls.charaPos = {0.0f, 0.0f, 300.0f, 1.0f};
        // Nothing moves the instance before the script runs in its first update.
        h->vel = zuFVec{};
        h->core.statusFlg &= ~EFCT_STATUS_VEL_MOVE;
        // A step of zero runs the script without advancing the motion, so gravity has not yet
        // changed the starting velocity when it is compared.
        EfctBasicUpdate(h, 0.0f);
        EXPECT_EQ(h->vel.x, c.want.vel.x);
        EXPECT_EQ(h->vel.y, c.want.vel.y);
        EXPECT_EQ(h->vel.z, c.want.vel.z);
        EXPECT_EQ(h->vel.w, 0.0f);
        EXPECT_EQ(h->acc.x, c.want.acc.x);
        EXPECT_EQ(h->acc.y, c.want.acc.y);
        EXPECT_EQ(h->acc.z, c.want.acc.z);
        // The field holds the time of arrival, not the length of the flight.
        EXPECT_EQ(h->moveTime, c.want.moveTime == 0.0f ? 0.0f : h->core.time + c.want.moveTime);
        EXPECT_EQ((h->core.statusFlg & EFCT_STATUS_VEL_MOVE) != 0, c.want.velMove);
    }
}

TEST_F(VelMove, AFlightLandsOnItsPointAfterT) {
    EfctHeader* h = Run(script({inst(138, 0.0f, -0.2f, 0.0f), inst(151, 2.0f, 0.0f, 0.0f, 1.0f), inst(0)}));
    EfctBasicUpdate(h, 0.0f);
    // The 64 frames cover T = 1. With vy = 5 and an acceleration of -10, y climbs to 1.25 at half
    // time and is back at 5 - 10 / 2 = 0 on landing.
    Frames(h, 64, STEP64);
    const zuFVec p = Local(h);
    EXPECT_NEAR(p.x, 100.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
}

TEST_F(VelMove, Waits) {
    struct Case {
        const char* what;
        std::vector<u32> wait;
        int children;
        std::function<void(EfctHeader*, int)> poke;
        int marker;
    };
    // A flight that arrives at 2.0 s.
    const auto flight = [](EfctHeader* h, int f) {
        // Set once, in frame 1; after that the wait sees only what the updates make of the flag
        // and the time.
        if (f != 1) return;
        h->core.statusFlg |= EFCT_STATUS_VEL_MOVE;
        h->moveTime = 2.0f;
    };
    // In steps of 0.5 s the flight case reaches 2.5 exactly, which is not enough, so its marker
    // comes one step later, at 3.0: the sixth step.
    const Case cases[] = {
        {"nothing moving", inst(243, 0.5f), 0, nullptr, 1},
        {"a flight with a margin of 0.5 ends once time exceeds 2.5", inst(243, 0.5f), 0, flight, 6},
        {"child 0 waits on every child", inst(244, 0, 0.0f), 2, ChildMovingUntil3, 3},
        {"child 1 waits on that child", inst(244, 1, 0.0f), 2, ChildMovingUntil3, 3},
        {"a missing child ends at once", inst(244, 2, 0.0f), 2, ChildMovingUntil3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mark stands right behind the wait, so the frame it shows up in is the frame the wait
        // let go.
        EfctHeader* h = Run(script({c.wait, mark(), inst(0)}), c.children);
        EXPECT_EQ(Follow(h, 8, 0.5f, c.poke).marker, c.marker);
    }
}

}  // namespace
}  // namespace efctinst
