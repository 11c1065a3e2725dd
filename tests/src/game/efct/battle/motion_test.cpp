// Instance motion: timed moves and their end, moves at a speed, velocity
// moves, rotations with the angle wrap, scaling from the unit axes, and the
// ring of sound calls.
#include <cmath>

#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_motion.h"
#include "src/game/g_bezier.h"
#include "tests/src/game/efct/battle/battle_fixture.h"

namespace efctbattle {
namespace {

// Works on one plain effect. Row 3 of its frame matrix is the position, rows 0 to 2 are the axes.
class Motion : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        h_ = EfctBasicCreate(Node(TYPE_PLAIN, "M"));
        ASSERT_NE(h_, nullptr);
    }
    const zuFVec& Pos() const { return h_->frame->matrix.v[3]; }
    // The length of an axis row is the scale along that axis, whatever the rotation.
    float RowLength(int row) const {
        const float* r = h_->frame->matrix.m[row];
        return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    }
    EfctHeader* h_ = nullptr;
};

TEST_F(Motion, TimedMoveEndsInTheUpdateThatReachesTheTarget) {
    const zuFVec target = {10.0f, 0.0f, 0.0f, 1.0f};
    // Set beforehand to show that a timed move also ends a velocity move.
    h_->core.statusFlg |= EFCT_STATUS_VEL_MOVE;
    EfctBasicMoveByTime(h_, &target, 0.0f);
    EXPECT_EQ(Pos().x, 10.0f) << "time 0 places at once";
    EXPECT_FALSE(h_->core.statusFlg & (EFCT_STATUS_MOVE | EFCT_STATUS_VEL_MOVE));

    const zuFVec back = {0.0f, 0.0f, 0.0f, 1.0f};
    // Two updates of 0.25 add up to exactly 0.5 in binary, so the end of the move can be compared
    // without a tolerance.
    EfctBasicMoveByTime(h_, &back, 0.5f);
    EXPECT_TRUE(h_->core.statusFlg & EFCT_STATUS_MOVE);
    EfctBasicMoveUpdate(h_, 0.25f);
    EXPECT_TRUE(h_->core.statusFlg & EFCT_STATUS_MOVE);
    EXPECT_GT(Pos().x, 0.0f);
    EXPECT_LT(Pos().x, 10.0f);
    EfctBasicMoveUpdate(h_, 0.25f);
    EXPECT_FALSE(h_->core.statusFlg & EFCT_STATUS_MOVE) << "cleared in the update that reaches 0.5";
    EXPECT_EQ(Pos().x, 0.0f);
    EXPECT_EQ(Pos().w, 1.0f);
}

TEST_F(Motion, MoveAtASpeed) {
    const zuFVec target = {0.0f, 0.0f, 100.0f, 1.0f};
    // A speed of 0 or below gives no usable travel time, so no move may start.
    for (float vel : {0.0f, -1.0f}) {
        EfctBasicMoveByVel(h_, &target, vel);
        EXPECT_FALSE(h_->core.statusFlg & EFCT_STATUS_MOVE) << vel;
    }
    h_->core.statusFlg |= EFCT_STATUS_VEL_MOVE;
    EfctBasicMoveByVel(h_, &target, 2.0f);
    EXPECT_EQ(h_->core.statusFlg & (EFCT_STATUS_MOVE | EFCT_STATUS_VEL_MOVE), EFCT_STATUS_MOVE);
    // The second key ends the move. Its time is the length divided by the scaled speed: 100 / (2 x
    // 50) = 1.
    EXPECT_NEAR(h_->posKey->keyTable[1].time, 1.0f, 1e-4f) << "length 100 at speed 2 x 5 x 10";
}

// From rest, y moves by 0 x 0.5 + 0.5 x -10 x 0.25 = -1.25, and only then does the velocity become
// -5. Using the new velocity for the move would give -3.75.
TEST_F(Motion, VelocityMoveUsesTheOldVelocity) {
    h_->vel = {0.0f, 0.0f, 0.0f, 0.0f};
    h_->acc = {0.0f, -10.0f, 0.0f, 0.0f};
    EfctBasicMoveDynamicsUpdate(h_, 0.5f);
    EXPECT_FLOAT_EQ(Pos().y, -1.25f);
    EXPECT_FLOAT_EQ(h_->vel.y, -5.0f);
    EXPECT_EQ(Pos().w, 1.0f);
}

TEST_F(Motion, RotationKeepsTheAngleAndBuildsFromTheWrappedOne) {
    const zuFVec rot = {0.0f, 7.0f, 0.0f, 0.0f};
    EfctBasicRotateByTime(h_, &rot, 0.0f);
    // The stored angle stays 7, while the matrix is built from 7 - 2 pi = 0.7168.
    EXPECT_EQ(h_->currentRot.y, 7.0f);
    const float wrapped = EfctMotionWrapAngle(7.0f);
    EXPECT_NEAR(wrapped, 0.7168f, 1e-4f);
    EXPECT_NEAR(h_->frame->matrix.m[0][0], std::cos(wrapped), 1e-5f);

    struct Case {
        float in, out;
    };
    // The middle case lies just below -pi as a float, so it comes out at the positive end of the
    // range.
    for (Case c : {Case{0.0f, 0.0f}, Case{-3.1415927f, 3.1415925f}, Case{7.0f, 0.7168147f}}) {
        EXPECT_NEAR(EfctMotionWrapAngle(c.in), c.out, 1e-5f) << c.in;
    }

    // A timed rotation stores the wrapped angle as it runs.
    const zuFVec add = {0.0f, 1.0f, 0.0f, 0.0f};
    // Adds to the stored 7, so the rotation ends at 8, which is stored as 8 - 2 pi = 1.7168.
    EfctBasicRotateAddByTime(h_, &add, 1.0f);
    EXPECT_TRUE(h_->core.statusFlg & EFCT_STATUS_ROTATE);
    EfctBasicRotateUpdate(h_, 1.0f);
    EXPECT_FALSE(h_->core.statusFlg & EFCT_STATUS_ROTATE);
    EXPECT_NEAR(h_->currentRot.y, EfctMotionWrapAngle(8.0f), 1e-5f);
}

TEST_F(Motion, ScalingStartsFromTheUnitAxes) {
    // Starts with axes of length 3. A scale of 2 must then give 2 and not 6, as it replaces the
    // old scale.
    for (int row = 0; row < 3; row++)
        for (int e = 0; e < 3; e++) h_->frame->matrix.m[row][e] = row == e ? 3.0f : 0.0f;
    const zuFVec two = {2.0f, 2.0f, 2.0f, 1.0f};
    EfctBasicScaleByTime(h_, &two, 0.0f);
    EXPECT_EQ(RowLength(0), 3.0f) << "nothing until the next update";
    EXPECT_EQ(h_->core.statusFlg & (EFCT_STATUS_SCALE | EFCT_STATUS_SCALE2), EFCT_STATUS_SCALE2);
    EfctBasicScaleUpdate(h_, 0.1f);
    for (int row = 0; row < 3; row++) EXPECT_FLOAT_EQ(RowLength(row), 2.0f) << row;
    zuFVec s;
    EfctBasicGetCurrentScale(h_, &s);
    EXPECT_EQ(s.y, 2.0f);

    // flg 0x4 keeps the matrix as it is.
    h_->core.flg |= 0x4;
    const zuFVec one = {1.0f, 1.0f, 1.0f, 1.0f};
    EfctBasicScaleByTime(h_, &one, 0.0f);
    // The target scale is 1, yet the rows keep their length of 2.
    EfctBasicScaleUpdate(h_, 0.1f);
    EXPECT_FLOAT_EQ(RowLength(0), 2.0f);
}

// The ring holds six sounds. Seven calls and one clear make eight records, and the clear of the
// oldest comes before the new call.
TEST_F(Motion, SeventhSoundCallReplacesTheFirst) {
    for (int i = 1; i <= 7; i++) EfctBasicSetSDCall(h_, i);
    // Numbers 100 to 106 were handed out; the ring starts at slot 1.
    EXPECT_EQ(rec.calls.size(), 8u);
    EXPECT_EQ(rec.calls[6], "clear 100");
    EXPECT_EQ(rec.calls[7], "call 7");
    EXPECT_EQ(h_->efctSdIndex[1], 106);
    rec.calls.clear();
    EfctBasicClearAllSDCall(h_);
    EXPECT_EQ(rec.calls.size(), 6u);
}

}  // namespace
}  // namespace efctbattle
