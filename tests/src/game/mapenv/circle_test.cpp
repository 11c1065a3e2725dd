// Circle shadows: the colour pulse over its period, quads tilted to the grid
// cell under a character, units over sky cells left out by the setting, and
// root-bone circles at the battle grid's height.
#include <cmath>

#include "env_fixture.h"
#include "src/game/g_map_grid.h"
#include "src/game/g_shadow.h"
#include "src/game/g_shadow_circle.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dt.h"
#include "src/gl/gl4zu.h"
#include "tests/src/game/draw/draw_fixture.h"

namespace {

// Filled by the GL wrappers below and read by the tests. Circle::Frame clears the two lists, while
// sky and grid_height are answers a test sets and keep their value from frame to frame.
struct Seen {
    std::vector<zuFVec> colors;
    std::vector<zuFVec> vertices;   // w: 1 drawn, 0 position only
    bool sky = false;
    float grid_height = 0.0f;
} seen;

}  // namespace

extern "C" {
// The wrappers pass each call on to the real function after noting it, so drawing goes on as
// without them.
void __real__Z9glColor4fffff(float r, float g, float b, float a);
void __real__Z11glVertex3fvPKf(const float* v);
void __real__Z13glVertex3fvkcPKf(const float* v);

void __wrap__Z9glColor4fffff(float r, float g, float b, float a) {
    seen.colors.push_back({r, g, b, a});
    __real__Z9glColor4fffff(r, g, b, a);
}
void __wrap__Z11glVertex3fvPKf(const float* v) {
    seen.vertices.push_back({v[0], v[1], v[2], 1.0f});
    __real__Z11glVertex3fvPKf(v);
}
// Stored with w = 0, which lets a test tell vertices that just set a position from those that
// draw.
void __wrap__Z13glVertex3fvkcPKf(const float* v) {
    seen.vertices.push_back({v[0], v[1], v[2], 0.0f});
    __real__Z13glVertex3fvkcPKf(v);
}
// Both grid questions are answered from seen whatever the position, so no battle grid has to be
// loaded for them.
int __wrap__Z29SlgGrid_IsSkyGridFromWorldPosPK6zuFVec(const zuFVec*) { return seen.sky; }
float __wrap__Z24SlgGrid_GetHeightFromPosPK6zuFVec(const zuFVec*) { return seen.grid_height; }
}

namespace {

using namespace mk;

class Circle : public DrawTest {
protected:
    // Sets up one visible character of radius 10 at (15, 0, 15) with a circle shadow of density
    // 0.5 and colour type 1. The shadow system has to be running before the density and the
    // character are given to it. The unit_shadow setting is written back to 0 here, because a test
    // may have left it at 1.
    void SetUp() override {
        DrawTest::SetUp();
        seen = {};
        DarInit();
        _gl4zu_init();
        const Bytes m = mk::BuildModel(GroupModel(1, 0.0f, 0.0f, 0.0f));
        model = zuMalloc(static_cast<int>(m.size()));
        std::memcpy(model, m.data(), m.size());
        sc = SCCreateCharacter(SC_PRI_CHARA, model, nullptr);
        SCDisplaySwitch(sc, 1);
        sc->radius = 10;
        SCSetPosXYZ(sc, 15.0f, 0.0f, 15.0f);
        gInitShadow();
        gSetShadowDensity(0.5f);
        gAddShadowCharacterID(sc, 0, nullptr);
        gSetShadowColorTypeSCID(sc, 0, 1);
        SlgSavedataGetSystem()->unit_shadow = 0;
    }
    // The grid is released before the archive that holds its data, and the model is freed after
    // the character made from it has been deleted. The base class comes last, the reverse of
    // SetUp.
    void TearDown() override {
        gMapGridRelease();
        archive.reset();
        gQuitShadow();
        SCDeleteCharacter(sc);
        SCExecDeleteAll();
        zuFree(model);
        DarQuit();
        DrawTest::TearDown();
    }
    // One frame of circles; the quads drawn.
    int Frame() {
        // Clears the lists first, so the count covers this frame alone. A quad takes four
        // vertices, counting those that only set a position.
        seen.colors.clear();
        seen.vertices.clear();
        DrawShadowCirclePre();
        DrawShadowCircle();
        DrawShadowCirclePost();
        return static_cast<int>(seen.vertices.size()) / 4;
    }
    void* model = nullptr;
    SubCharacter* sc = nullptr;
    std::unique_ptr<envtest::Archive> archive;
};

// Runs the pulse at 60 and 30 frames per second to show that it depends on time and not on the
// number of frames. The blue part goes up for one second and down for one.
TEST_F(Circle, ColourPulsesOverTwicePeriod) {
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f}) {
        SCOPED_TRACE(dt);
        gShadowWork()->color_timer = 0.0f;
        gSetDT(dt);
        // Frames in one second. The division may come out slightly off 60 or 30, so it is rounded
        // and not truncated.
        const int half = static_cast<int>(std::lround(1.0f / dt));
        std::vector<float> blue;
        for (int f = 1; f <= 2 * half; f++) {
            ASSERT_EQ(Frame(), 1);
            blue.push_back(seen.colors[0].z);
            EXPECT_EQ(seen.colors[0].x, 0.0f);
            EXPECT_EQ(seen.colors[0].w, 0.5f) << "alpha is the density";
        }
        // Frame f is stored at index f - 1. At 60 frames per second the four checks look at frames
        // 30, 60, 90 and 120, that is 0.5, 1, 1.5 and 2 seconds.
        EXPECT_NEAR(blue[half / 2 - 1], 0.5f, 1e-3f);
        EXPECT_NEAR(blue[half - 1], 1.0f, 1e-3f) << "full blue after one period";
        EXPECT_NEAR(blue[3 * half / 2 - 1], 0.5f, 1e-3f);
        EXPECT_NEAR(blue[2 * half - 1], 0.0f, 1e-3f) << "back to black after two";
        const zuFVec* c = gShadowCircleColors();
        EXPECT_EQ(c[2].x, c[1].z) << "red pulses alike";
        EXPECT_EQ(c[0].x + c[0].y + c[0].z, 0.0f);
    }
}

// Draws the same circle first without and then with a sloping grid, and compares the corners with
// geometry worked out here.
TEST_F(Circle, QuadLiesOnTheGridCellUnderTheCharacter) {
    gSetDT(1.0f / 60.0f);
    // Flat ground without a grid: a square of side 2r at pos.y - 0.99999994.
    ASSERT_EQ(Frame(), 1);
    // A copy, since the next Frame clears the list.
    const std::vector<zuFVec> flat = seen.vertices;
    EXPECT_EQ(flat[0].w + flat[1].w, 0.0f) << "the strip restarts at the circle";
    EXPECT_EQ(flat[2].w + flat[3].w, 2.0f);
    for (const zuFVec& v : flat) {
        EXPECT_FLOAT_EQ(v.y, -0.99999994f);
        // The corners of a square of side 20 lie 10 * sqrt(2) = 14.142 from its centre.
        EXPECT_NEAR(std::hypot(v.x - 15.0f, v.z - 15.0f), 10.0f * 1.4142135f, 1e-3f);
    }
    EXPECT_NEAR(flat[0].z, 15.0f + 14.142135f, 1e-3f) << "corner 0 straight ahead";

    // A grid sloping along x: the quad tilts to the cell's normal.
    GridDesc g;
    g.nx = g.nz = 3;
    // The height changes by -5 per column and not at all along z. Up is negative y, so the ground
    // rises with x and its upward normal leans towards negative x.
    g.corner_y = [](int ix, int) { return -5.0f * static_cast<float>(ix); };
    void* data;
    archive = envtest::Entry(900, BuildGrid(g), &data);
    gMapGridBindBinary(data);
    ASSERT_EQ(Frame(), 1);
    zuFVec n[2];
    gMapGridCellGetNormals(gMapGridGetCellInfo(1, 1), n);
    // Makes sure that the cell really slopes. On a flat cell an untilted quad would pass the plane
    // check below as well.
    ASSERT_LT(n[0].x, -0.1f);
    const zuFVec c = {15.0f, -0.99999994f, 15.0f, 1.0f};
    for (const zuFVec& v : seen.vertices) {
        // The offset from the centre has no part along the normal. Together with the unchanged
        // corner distance below, this shows that the quad was turned and not stretched.
        EXPECT_NEAR(n[0].x * (v.x - c.x) + n[0].y * (v.y - c.y) + n[0].z * (v.z - c.z), 0.0f, 1e-3f) << "in the plane";
        EXPECT_NEAR(std::sqrt((v.x - c.x) * (v.x - c.x) + (v.y - c.y) * (v.y - c.y) + (v.z - c.z) * (v.z - c.z)),
                    14.142135f, 1e-3f);
    }
}

// The steps build on each other: the setting stays at 1 after the sky is cleared, and the draw
// flag is put back before the character is hidden, so the last 0 comes from the hiding alone.
TEST_F(Circle, SkyCellsAndTheUnitShadowSetting) {
    gSetDT(1.0f / 60.0f);
    seen.sky = true;
    EXPECT_EQ(Frame(), 1) << "setting 0: drawn over sky";
    SlgSavedataGetSystem()->unit_shadow = 1;
    EXPECT_EQ(Frame(), 0) << "setting 1: none over sky";
    seen.sky = false;
    EXPECT_EQ(Frame(), 1);
    gSetShadowDrawFlagSCID(sc, 0, 0);
    EXPECT_EQ(Frame(), 0);
    gSetShadowDrawFlagSCID(sc, 0, 1);
    SCDisplaySwitch(sc, 0);
    EXPECT_EQ(Frame(), 0) << "a hidden character";
}

// With position type 1 the height comes from the battle grid and not from the character, whose y
// is 0. The quad ends up at about -7 - 2.5 - 1 = -10.5, which is 2.5 higher above its base than a
// circle of the default type.
TEST_F(Circle, RootBoneCirclesSitAtTheBattleGridHeight) {
    gSetDT(1.0f / 60.0f);
    seen.grid_height = -7.0f;
    gSetShadowPosTypeSCID(sc, 0, 1);
    ASSERT_EQ(Frame(), 1);
    for (const zuFVec& v : seen.vertices) EXPECT_FLOAT_EQ(v.y, -7.0f - 2.4999998f - 0.99999994f);
}

}  // namespace
