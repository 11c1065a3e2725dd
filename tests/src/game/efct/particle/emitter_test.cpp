// Emitters: the seeds of fixed emission points, the square, sphere and
// cuboid shapes, their key lookup, frames by type and the stored record in
// place and copied.
#include <cmath>

#include "src/game/efct/efct_e_cuboid.h"
#include "src/game/efct/efct_e_sphere.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_e_square.h"
#include "tests/src/game/efct/particle/particle_fixture.h"

namespace ptest {
namespace {

// Checks emitters from stored bytes down to single emissions. Most cases describe a shape, let the
// fixture's Emitter place and load the record and create the work, and then draw positions and
// velocities through Emit. The draws are random, so they are held against ranges or identities,
// and against fixed values only where a zero size, range or resolution leaves one result. The last
// two cases call the loader directly and work out the record's base and offset themselves.
class Emitters : public EmitterTest {
protected:
    // One emission in emitter space (local particles).
    int Emit(EfctEmitterWork* ew, zuFVec* pos, zuFVec* vel, float speed = 1.0f, float cone = 0.0f) {
        // The empty braces zero the fields not set below. The local type keeps the result in
        // emitter space, so neither the frame's matrix nor the emitter's own velocity enters the
        // checks.
        EfctEmitterFuncParam param{};
        param.pType = PARTICLE_TYPE_LOCAL;
        param.emitterWork = ew;
        param.birthVel = speed;
        param.birthVelEmission = cone;
        return EfctEmitterWorkEmit(ew, &param, pos, vel);
    }
};

TEST_F(Emitters, SquareEmitsInsideItsRectangleAlongY) {
    EfctEmitterWork* ew = Emitter(mk::SquareEmitterDesc(2.0f, 4.0f));
    ASSERT_NE(ew, nullptr);
    // A 2 by 4 rectangle centred on the origin gives x in [-1, 1) and z in [-2, 2), the upper
    // edges left out. Many draws are taken because a single one would rarely come near an edge.
    for (int i = 0; i < 200; i++) {
        zuFVec pos, vel;
        ASSERT_EQ(Emit(ew, &pos, &vel, 3.0f), 1);
        EXPECT_TRUE(pos.x >= -1.0f && pos.x < 1.0f) << pos.x;
        EXPECT_TRUE(pos.z >= -2.0f && pos.z < 2.0f) << pos.z;
        EXPECT_EQ(pos.y, 0.0f);
        EXPECT_EQ(vel.y, 3.0f);
        EXPECT_EQ(vel.x, 0.0f);
    }
}

TEST_F(Emitters, WorldParticlesTakeTheFrameAndTheEmitterVelocity) {
    // A square without size can only emit at its origin, so the position checked below is the
    // frame's translation alone.
    mk::EmitterDesc e = mk::SquareEmitterDesc(0.0f, 0.0f);
    e.rotate = {0.0f, 0.0f, 90.0f, 0.0f};
    EfctEmitterWork* ew = Emitter(e);
    // Row 3 of the matrix holds the translation. It is written after the work was created, so the
    // frame is updated before the emission uses it.
    ew->emitterFrame->matrix.v[3] = {5.0f, 0.0f, 0.0f, 1.0f};
    EfctFrameUpdateObjects(ew->emitterFrame);
    // The 7 lies along z, the axis of the rotation, so it cannot mix with the birth velocity,
    // which the quarter turn moves from y to x.
    ew->vel = {0.0f, 0.0f, 7.0f, 0.0f};
    EfctEmitterFuncParam param{};
    param.pType = PARTICLE_TYPE_NORMAL;
    param.emitterWork = ew;
    param.birthVel = 1.0f;
    zuFVec pos, vel;
    ASSERT_EQ(EfctEmitterWorkEmit(ew, &param, &pos, &vel), 1);
    EXPECT_NEAR(pos.x, 5.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(vel.x), 1.0f, 1e-5f) << "up turned a quarter about z";
    EXPECT_NEAR(vel.y, 0.0f, 1e-5f);
    EXPECT_EQ(vel.z, 7.0f);
}

TEST_F(Emitters, SphereShells) {
    // A zero sphere emits at its origin without speed: no NaN.
    EfctEmitterWork* zero = Emitter(Shape<EfctSphereEmitterKey>(EMITTER_TYPE_SPHERE, {{0, 0.0f, 0.0f, 0.0f, 100}}));
    zuFVec pos, vel;
    ASSERT_EQ(Emit(zero, &pos, &vel, 5.0f), 1);
    EXPECT_EQ(pos.x, 0.0f);
    EXPECT_EQ(pos.y, 0.0f);
    EXPECT_EQ(vel.x, 0.0f);
    EXPECT_EQ(vel.y, 0.0f);
    EXPECT_EQ(vel.z, 0.0f);

    // Outer radius below the inner: inward, between the two.
    EfctEmitterWork* in = Emitter(Shape<EfctSphereEmitterKey>(EMITTER_TYPE_SPHERE, {{0, 0.0f, 2.0f, 1.0f, 65535}}));
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(Emit(in, &pos, &vel, 2.0f), 1);
        const float r = std::sqrt(pos.x * pos.x + pos.y * pos.y + pos.z * pos.z);
        EXPECT_TRUE(r > 0.999f && r <= 2.001f) << r;
        // An inward velocity is -2 times the unit vector of the position, so the dot product is
        // -2r: a point at r = 1.5 gives -3, an outward velocity would give +3.
        EXPECT_NEAR(pos.x * vel.x + pos.y * vel.y + pos.z * vel.z, -2.0f * r, 1e-3f);
    }

    // A resolution of 0 is taken as 1: every number 0, the point (r1, 0, 0).
    EfctEmitterWork* coarse = Emitter(Shape<EfctSphereEmitterKey>(EMITTER_TYPE_SPHERE, {{0, 0.0f, 3.0f, 4.0f, 0}}));
    ASSERT_EQ(Emit(coarse, &pos, &vel), 1);
    EXPECT_EQ(pos.x, 3.0f);
    EXPECT_EQ(pos.z, 0.0f);
}

TEST_F(Emitters, FixedPointsTakeConsecutiveSeedsAndWrap) {
    EfctEmitterWork* ew = Emitter(Shape<EfctCuboidEmitterKey>(EMITTER_TYPE_CUBOID, {{0, 0.0f, 1.0f, 1.0f, 1.0f}}, 3, 4));
    ASSERT_NE(ew->rndSeeds, nullptr);
    bool wrapped = false;
    for (int draw = 0; draw < 40; draw++) {
        float v[3];
        EfctEmitterWorkGetRndReal(ew, v, 3, 65535);
        int start = -1;
        // Each start is tried with its indices taken modulo 4: start 2 reads seeds 2, 3, 0 and
        // start 3 reads 3, 0, 1. The comparison is exact, as a drawn number has to be the seed
        // divided by 2 to the 28th.
        for (int p = 0; p < 4; p++) {
            bool all = true;
            for (int k = 0; k < 3; k++)
                all = all && v[k] == static_cast<float>(ew->rndSeeds[(p + k) % 4]) / 268435456.0f;
            if (all) start = p;
        }
        ASSERT_GE(start, 0) << "three consecutive seeds";
        // Only starts 2 and 3 run past the last seed.
        wrapped = wrapped || start >= 2;
    }
    EXPECT_TRUE(wrapped);
    // The cuboid reads birth type 3 as its Y axis.
    zuFVec pos, vel;
    ASSERT_EQ(Emit(ew, &pos, &vel, 2.0f), 1);
    EXPECT_EQ(vel.y, 2.0f);
    EXPECT_EQ(vel.x, 0.0f);
}

TEST_F(Emitters, IntegerNumbersAndTheirRanges) {
    EfctEmitterWork* ew = Emitter(mk::SquareEmitterDesc());
    // The 9s prove that the slots are written: a range of 0 has to produce zeros, not leave the
    // array as it was.
    int v[4] = {9, 9, 9, 9};
    EfctEmitterWorkGetRnd(ew, v, 4, 0);
    for (int x : v) EXPECT_EQ(x, 0);
    float f[2] = {9, 9};
    EfctEmitterWorkGetRndReal(ew, f, 2, 0);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(f[1], 0.0f);
}

TEST_F(Emitters, CuboidAxesAndCones) {
    // Birth types 0, 1 and 2 pick the x, y and z axis. 7 is outside these and falls back to y.
    const struct {
        u8 birthType;
        float x, y, z;
    } axes[] = {{0, 2, 0, 0}, {1, 0, 2, 0}, {2, 0, 0, 2}, {7, 0, 2, 0}};
    for (const auto& a : axes) {
        EfctEmitterWork* ew =
            Emitter(Shape<EfctCuboidEmitterKey>(EMITTER_TYPE_CUBOID, {{0, 0.0f, 1.0f, 2.0f, 3.0f}}, a.birthType));
        zuFVec pos, vel;
        ASSERT_EQ(Emit(ew, &pos, &vel, 2.0f), 1);
        EXPECT_EQ(vel.x, a.x);
        EXPECT_EQ(vel.y, a.y);
        EXPECT_EQ(vel.z, a.z);
        // The key's 1, 2 and 3 are full side lengths, so y stays within 1 and z within 1.5 of the
        // centre.
        EXPECT_TRUE(std::fabs(pos.y) <= 1.0f && std::fabs(pos.z) <= 1.5f);
        // Inside a cone the speed keeps its size.
        ASSERT_EQ(Emit(ew, &pos, &vel, 2.0f, 30.0f), 1);
        EXPECT_NEAR(vel.x * vel.x + vel.y * vel.y + vel.z * vel.z, 4.0f, 1e-2f);
    }
}

TEST_F(Emitters, ShapeKeysInterpolateAndHold) {
    const EfctEmitterSizeKey keys[] = {{1, 0.0f, 2.0f, 10.0f}, {1, 1.0f, 4.0f, 20.0f}};
    // At 0.5 the width is 2 + (4 - 2) * 0.5 = 3 and the height 10 + (20 - 10) * 0.5 = 15. At 9 the
    // last key is held; its slope is not extended.
    const struct {
        float time, w, h;
    } cases[] = {{0.0f, 2, 10}, {0.5f, 3, 15}, {1.0f, 4, 20}, {9.0f, 4, 20}};
    for (const auto& c : cases) {
        float v[2];
        EfctEmitterShapeKeyLookup(keys, sizeof keys[0], 2, c.time, 2, v);
        EXPECT_FLOAT_EQ(v[0], c.w) << c.time;
        EXPECT_FLOAT_EQ(v[1], c.h) << c.time;
    }
    // Equal times hold instead of dividing by zero.
    const EfctEmitterSizeKey same[] = {{1, 0.0f, 2.0f, 10.0f}, {1, 0.0f, 4.0f, 20.0f}, {1, 0.0f, 6.0f, 30.0f}};
    float v[2];
    // A time before every key selects the segment of key 0, whose length here is 0, and the result
    // is key 0's own value.
    EXPECT_EQ(EfctEmitterShapeKeyLookup(same, sizeof same[0], 3, -0.5f, 2, v), 0);
    EXPECT_EQ(v[0], 2.0f);
}

TEST_F(Emitters, FrameAndAtomicTypesHaveNoFrame) {
    for (s16 type : {EMITTER_TYPE_FRAME, EMITTER_TYPE_ATOMIC}) {
        EfctEmitterInitData data{};
        data.emitterType = type;
        data.version = 1;
        data.rotate.set(&efct_zero_vector);
        EfctEmitterWork* ew = EfctEmitterWorkCreate(&data);
        ASSERT_NE(ew, nullptr);
        EXPECT_EQ(ew->emitterFrame, nullptr);
        // This work is not in the fixture's list, so it is destroyed here; otherwise the heap
        // count would not match at the end.
        EfctEmitterWorkDestroy(ew);
    }
    EXPECT_EQ(EfctEmitterWorkCreate(nullptr), nullptr);
}

TEST_F(Emitters, VersionZeroRotationIsKeptOnlyWhenCopied) {
    mk::EmitterDesc e = mk::SquareEmitterDesc();
    e.version = 0;
    e.rotate = {10.0f, 20.0f, 30.0f, 0.0f};
    const mk::Bytes b = mk::BuildEmitterRecord(e);
    // The loader takes an offset and a base. With the base 4 bytes before the block, offset 4
    // lands on the record's first byte.
    char* top = static_cast<char*>(Place(b)) - 4;

    // The copy is made before the load in place, because that load writes into the record and
    // replaces its rotation with the shared zero vector.
    EfctEmitterInitData* copy = EfctEmitterInitDataUnserialize(4, top, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->version, 2);
    EXPECT_EQ(copy->rotate->y, 20.0f);
    EXPECT_EQ(copy->boneDataName.addr, 0u);
    EXPECT_NE(copy->paramKey.get(), top + 4 + 28) << "keys copied too";

    // In place the result is the record itself, whose block the fixture frees. Only the copy has
    // memory of its own to give back.
    EfctEmitterInitData* inPlace = EfctEmitterInitDataUnserialize(4, top, 0);
    ASSERT_EQ(static_cast<void*>(inPlace), top + 4);
    EXPECT_EQ(inPlace->rotate.get(), &efct_zero_vector);
    EXPECT_EQ(inPlace->paramKeyNums, 1);
    EfctEmitterInitDataDestroy(copy);

    // A version-2 record copies its bone data name.
    mk::EmitterDesc named = mk::SquareEmitterDesc();
    named.version = 2;
    named.boneDataName = "hand";
    char* top2 = static_cast<char*>(Place(mk::BuildEmitterRecord(named))) - 4;
    EfctEmitterInitData* c2 = EfctEmitterInitDataUnserialize(4, top2, 1);
    ASSERT_NE(c2, nullptr);
    EXPECT_STREQ(c2->boneDataName.get(), "hand");
    EfctEmitterInitDataDestroy(c2);
}

TEST_F(Emitters, RecordsOutsideTheirBinaryAreRefused) {
    const mk::Bytes b = mk::BuildEmitterRecord(mk::SquareEmitterDesc());
    char* p = static_cast<char*>(Place(b));
    // The binary ends inside the shape keys.
    EfctBasicUnserializeSetSpan(p, static_cast<u32>(b.size() - 4));
    EXPECT_EQ(EfctEmitterInitDataUnserialize(4, p - 4, 0), nullptr);
    EXPECT_EQ(EfctEmitterInitDataUnserialize(4, p - 4, 1), nullptr);
    EfctBasicUnserializeSetSpan(p, static_cast<u32>(b.size()));
    // The same bytes load once the span covers them whole, so the refused attempts have left the
    // record usable.
    EXPECT_NE(EfctEmitterInitDataUnserialize(4, p - 4, 0), nullptr);
    // The span stays set between calls, so it is cleared before the fixture frees the block it
    // points to.
    EfctBasicUnserializeSetSpan(nullptr, 0);
}

}  // namespace
}  // namespace ptest
