// Map water: surfaces from the water file with their settings, the 33rd
// surface, drops by position, pitching, the point test,
// handles outside the table, and entries (and their scrolls) cleared on
// delete.
#include "env_fixture.h"
#include "src/game/g_map_water.h"
#include "src/game/g_tex_scroll.h"
#include "src/game/sys/g_dt.h"
#include "src/maplibs/water/zu_water.h"

using namespace mk;

namespace {

// Sum of |velocity| over the displayed points: 0 while nothing stirred it.
float stir(const zuWaterVU1* w) {
    // Magnitudes are added, so points moving up and down by the same amount cannot cancel to a
    // false 0.
    float sum = 0.0f;
    for (int v = 0; v < w->GetStepV(); v++)
        for (int u = 0; u < w->GetStepU(); u++) sum += std::fabs(w->GetVelocity(u, v));
    return sum;
}

// Gives each test an empty water table and an empty scroll table on a fresh heap, and fails the
// test if a heap block is still held after both are released.
class MapWater : public testing::Test {
protected:
    void SetUp() override {
        zuInitHeap();
        // Counted before the two inits, so the blocks they take are expected back as well.
        blocks = zuMemBlockCount();
        gMapWaterInit();
        gTexScrollInit();
        gSetDT(1.0f / 30.0f);
    }
    void TearDown() override {
        // The water goes first, while the scroll table still stands, because deleting a surface
        // also clears its scroll. The record copies are freed after that, because entries keep
        // pointers into them.
        gMapWaterRelease();
        gTexScrollRelease();
        Heap.Free();
        EXPECT_EQ(zuMemBlockCount(), blocks);
    }
    envtest::HeapCopies Heap;
    int blocks = 0;
};

TEST_F(MapWater, RecordSettingsReachTheSurface) {
    WaterDesc d;
    d.u = 8;
    d.v = 3;
    d.spacing = 4.0f;
    d.pos = {10, -2, 20, 0};
    d.masking = true;
    d.base_texture = 0x2000;
    d.env_texture = 0;
    d.pinned = {{0, 0}};
    Bytes rec = BuildWaterMesh(d);
    WaterMeshInfo* info = static_cast<WaterMeshInfo*>(Heap(rec));
    gMapWaterBindBinary(info);
    ASSERT_EQ(gMapWaterGetNum(), 1);
    const MapWaterEntry& e = gMapWaterGetWork()->tblWater[0];
    // The entry keeps the caller's pointer and no copy of the record, so the record has to outlive
    // the surface.
    EXPECT_EQ(e.info, info);
    EXPECT_EQ(e.bDisplay, 1);
    zuWaterVU1* w = gdMapWaterGetObjectFormIndex(0);
    ASSERT_EQ(w, e.pWater);
    EXPECT_EQ(w->m_stepDisplayMeshU, 8);
    EXPECT_EQ(w->m_stepDisplayMeshV, 3);
    EXPECT_EQ(w->m_stepfDistance, 4.0f);
    EXPECT_EQ(w->m_vecDrawOffset[2], 20.0f);
    EXPECT_EQ(w->m_idTextureBase, 0x2000);
    EXPECT_EQ(w->m_idTextureEnvMap, 0) << "texture 0 is not used";
    EXPECT_EQ(w->m_vecAmbient[3], 1.0f);
    EXPECT_EQ(w->m_vecColorEnvMap[3], 0.5f);
    EXPECT_TRUE(w->m_bUseDestinationAlpha);
    EXPECT_NE(w->Mask(0, 0), 0u) << "the mask table is the surface's own";
    EXPECT_EQ(w->Mask(1, 0), 0u);
    EXPECT_EQ(gdMapWaterGetObjectFormIndex(1), nullptr);

    // A record too short for its head, or with no mesh, is refused.
    Bytes shorter = rec;
    // Bytes 4 to 7 hold the record's total size, set here below what the head needs; the buffer
    // itself keeps its full length.
    const s32 total = 100;
    std::memcpy(&shorter[4], &total, 4);
    Bytes empty = rec;
    const s16 zero = 0;
    // Bytes 8 and 9 are the 16-bit mesh count.
    std::memcpy(&empty[8], &zero, 2);
    // A width the renderer cannot stream in quadwords is refused too.
    WaterDesc odd = d;
    // 6 is not a multiple of four, unlike the widths 4 and 8 that the tests use with success.
    odd.u = 6;
    gMapWaterBindBinary(Heap(shorter));
    gMapWaterBindBinary(Heap(empty));
    gMapWaterBindBinary(Heap(BuildWaterMesh(odd)));
    EXPECT_EQ(gMapWaterGetNum(), 1);
    // Creation at run time keeps the same width rule and reports it with -1. No entry is taken, so
    // the count stays at 1.
    EXPECT_EQ(gMapWaterCreate(6, 4, 1.0f), -1);
    EXPECT_EQ(gMapWaterGetNum(), 1);
}

TEST_F(MapWater, ThirtyThirdSurfaceFindsNoEntry) {
    // Handles are given out from 0 upwards, so the loop index doubles as the expected handle.
    for (int i = 0; i < MAP_WATER_MAX; i++) EXPECT_EQ(gMapWaterCreate(4, 4, 10.0f), i);
    EXPECT_EQ(gMapWaterCreate(4, 4, 10.0f), -1);
    // Binding gives no handle to test here, so the refusal shows in the unchanged count.
    gMapWaterBindBinary(Heap(BuildWaterMesh(WaterDesc())));
    EXPECT_EQ(gMapWaterGetNum(), MAP_WATER_MAX);
    EXPECT_EQ(gMapWaterGetDisplayFlag(3), 0) << "made at run time: hidden until shown";
    // The flag is stored as 0 or 1, so 5 reads back as 1.
    gMapWaterSetDisplayFlag(3, 5);
    EXPECT_EQ(gMapWaterGetDisplayFlag(3), 1);
}

TEST_F(MapWater, DropsByPosition) {
    const int h = gMapWaterCreate(8, 8, 2.0f);
    float corner[4] = {100, 0, 50, 0};
    gMapWaterSetPosition(h, corner);
    zuWaterVU1* w = gdMapWaterGetObjectFormIndex(0);
    // The point lies 2.4 past the corner in x and 5 past it in z, which at a spacing of 2 is 1.2
    // and 2.5 steps. The full 3.0 lands on (2, 1), so z picks the first index, x the second, and
    // both fractions are dropped. The diagonal neighbour (3, 2) gets half.
    float pos[3] = {100 + 1.2f * 2.0f, 0, 50 + 2.5f * 2.0f};
    gMapWaterDropByPosition(h, pos, 3.0f);
    EXPECT_EQ(w->GetVelocity(2, 1), 3.0f);
    EXPECT_EQ(w->GetVelocity(3, 2), 1.5f);
    const float once = stir(w);
    // Off the surface: no mesh point to drop at.
    float off[3] = {100 + 9 * 2.0f, 0, 50};
    float before[3] = {90, 0, 50};
    gMapWaterDropByPosition(h, off, 1.0f);
    gMapWaterDropByPosition(h, before, 1.0f);
    // Indices run from 0 to 7 here, so 8 and -1 are the nearest values outside on either side.
    gMapWaterDrop(h, 8, 0, 1.0f);
    gMapWaterDrop(h, 0, -1, 1.0f);
    EXPECT_EQ(stir(w), once);
    // The last corner is still a valid point although some of its neighbours would lie off the
    // mesh.
    gMapWaterDrop(h, 7, 7, 1.0f);
    EXPECT_GT(stir(w), once);
}

TEST_F(MapWater, UpdatePitchesAndSteps) {
    WaterDesc still, pitching;
    pitching.auto_pitching = true;
    pitching.pitching = 0.75f;
    gMapWaterBindBinary(Heap(BuildWaterMesh(still)));
    gMapWaterBindBinary(Heap(BuildWaterMesh(pitching)));
    gMapWaterCreate(4, 4, 1.0f);
    // Replaces the fixture's step of 1/30, so the two updates below cover one full second.
    gSetDT(0.5f);
    gMapWaterUpdate();
    gMapWaterUpdate();
    zuWaterVU1* a = gdMapWaterGetObjectFormIndex(0);
    zuWaterVU1* b = gdMapWaterGetObjectFormIndex(1);
    zuWaterVU1* c = gdMapWaterGetObjectFormIndex(2);
    EXPECT_EQ(stir(a), 0.0f);
    EXPECT_GT(stir(b), 0.0f) << "pitching ripples";
    gMapWaterSetForcePitchingFlag(9);
    EXPECT_EQ(gMapWaterGetForcePitchingFlag(), 1);
    // The force flag overrides the entry's own setting: the first surface now ripples although its
    // record did not ask for it.
    gMapWaterUpdate();
    EXPECT_GT(stir(a), 0.0f) << "forced";
    EXPECT_EQ(stir(c), 0.0f) << "a surface without a record has no ripple strength";
}

TEST_F(MapWater, PointCrossingASurface) {
    gMapWaterCreate(4, 4, 10.0f);   // x 0..30, z 0..30 at y 0
    const int h = gMapWaterCreate(4, 4, 10.0f);
    float corner[4] = {100, -5, 0, 0};
    gMapWaterSetPosition(h, corner);
    // The point travels from pos to pos + velo, and negative y is up. From -3 by 6 it ends at 3
    // and crosses the first surface at 0; from -8 by 6 it ends at -2 and crosses the second at -5;
    // from -3 by 2 it stops at -1, short of 0.
    struct Case {
        float pos[3], velo[3];
        int hit;
    } cases[] = {
        {{10, -3, 10}, {0, 6, 0}, 0},       // through the first
        {{110, -8, 5}, {0, 6, 0}, 1},       // through the second
        {{10, -3, 10}, {0, 2, 0}, -1},      // stays above
        {{10, 3, 10}, {0, 2, 0}, -1},       // stays below
        {{40, -3, 10}, {0, 6, 0}, -1},      // beside
    };
    // The answer is the handle of the surface, so 0 is a hit and -1 means none.
    for (Case& c : cases) EXPECT_EQ(gMapWaterCheckWaterByPoint(c.pos, c.velo), c.hit);
    // With the table gone the point test has to answer -1. TearDown releases once more, so a
    // repeated release must do no harm.
    gMapWaterRelease();
    float p[3] = {10, -3, 10}, v[3] = {0, 6, 0};
    EXPECT_EQ(gMapWaterCheckWaterByPoint(p, v), -1);
}

TEST_F(MapWater, DeleteClearsTheEntryAndItsScroll) {
    WaterDesc d;
    d.auto_pitching = true;
    gMapWaterBindBinaryWithTexScroll(Heap(BuildWaterMesh(d)), Heap(BuildScroll(ScrollDesc())));
    ASSERT_EQ(gTexScrollIsValidHandle(0), 1);
    gMapWaterDelete(0);
    EXPECT_EQ(gMapWaterGetNum(), 0);
    const MapWaterEntry& e = gMapWaterGetWork()->tblWater[0];
    EXPECT_EQ(e.info, nullptr);
    EXPECT_EQ(e.bDisplay, 0);
    EXPECT_EQ(e.bAutoPitching, 0);
    EXPECT_EQ(gTexScrollIsValidHandle(0), 0) << "the scroll went with its surface";
    // Steps the scroll table after the delete, when the surface its scroll belonged to no longer
    // exists.
    gTexScrollUpdate();

    // The entry made again at run time starts clean: not drawn, not pitching.
    EXPECT_EQ(gMapWaterCreate(4, 4, 1.0f), 0);
    EXPECT_EQ(gMapWaterGetDisplayFlag(0), 0);
    gMapWaterUpdate();
    EXPECT_EQ(stir(gdMapWaterGetObjectFormIndex(0)), 0.0f);
}

TEST_F(MapWater, HandlesOutsideTheTableAreRefused) {
    float v[4] = {1, 2, 3, 4};
    // One below the first handle, one past the last (31), and one far outside the table.
    for (int h : {-1, 32, 1 << 20}) {
        gMapWaterDelete(h);
        gMapWaterSetPosition(h, v);
        gMapWaterSetBaseColor(h, v);
        gMapWaterSetEnvColor(h, v);
        gMapWaterSetAmbient(h, v);
        gMapWaterSetBaseTexture(h, 1);
        gMapWaterSetEnvTexture(h, 1);
        gMapWaterDrop(h, 0, 0, 1.0f);
        gMapWaterDropByPosition(h, v, 1.0f);
        gMapWaterSetDisplayFlag(h, 1);
        EXPECT_EQ(gMapWaterGetDisplayFlag(h), 0);
    }
    // Handle 5 is in range, so a range check is not enough: the setter must also notice that the
    // entry has no surface. The delete must likewise leave the count at 0 and not take it below.
    gMapWaterSetEnvTexture(5, 9);   // a free entry
    gMapWaterDelete(5);
    EXPECT_EQ(gMapWaterGetNum(), 0);
}

}  // namespace
