// The radar: opening and closing with the scene paused, refused and forced
// switches, the cells' colours, faces and gauges of units of every size, and
// the zoom that follows the camera mode.
#include <algorithm>
#include <cmath>

#include "src/game/slg/slg_radar.h"
#include "src/game/slg/slg_task.h"
#include "src/game/sys/g_dt.h"
#include "src/gl/gl4zu.h"
#include "tests/src/game/slg/camera/cam_fakes.h"
#include "tests/src/game/slg/camera/radar_fakes.h"

using camfake::world;
using radarfake::radar;

namespace {

class Radar : public testing::Test {
protected:
    void SetUp() override {
        world = camfake::World{};
        radar = radarfake::Radar{};
        gSetDT(2.0f / 59.94f);
        SlgTask_Init();
        SlgRadar_Init();
        world.camera.v[2] = zuFVec{0, 0, 1, 0};
    }
    void TearDown() override {
        SlgRadar_Quit();
        SlgTask_Quit();
    }
    // Frames until the radar's display flag equals `shown` (-1 past 30).
    int FramesUntil(int shown) {
        for (int n = 1; n <= 30; n++) {
            SlgRadar_Exec(nullptr);
            if (SlgRadar_GetDisplayFlag() == shown) return n;
        }
        return -1;
    }
    const radarfake::Square* SquareAt(int v, int h, float p) {
        for (const auto& s : radar.squares)
            if (s.x0 == h * p && s.y0 == v * p && s.rgba[0] != 1.0f) return &s;
        return nullptr;
    }
};

TEST_F(Radar, OpensAndClosesOverTheirTimeWithTheScenePaused) {
    SlgRadar_SetDisplayFlag(1);
    EXPECT_EQ(radar.exec_pause, 1);
    EXPECT_EQ(radar.draw_pause, 1);
    EXPECT_EQ(world.sounds, std::vector<int>{138});
    EXPECT_EQ(radar.grid_switch, std::vector<int>{1});
    SlgRadar_SetDisplayFlag(0);   // refused while opening
    EXPECT_EQ(FramesUntil(1), 11) << "more than 0.35 s";
    EXPECT_EQ(radar.queued, 11);

    SlgRadar_SetDisplayFlag(1);   // already shown
    SlgRadar_SetDisplayFlag(0);
    EXPECT_EQ(radar.draw_start, 1);
    EXPECT_EQ(radar.exec_start, 1);
    SlgRadar_Exec(nullptr);
    SlgRadar_SetDisplayFlag(1);
    EXPECT_EQ(radar.exec_pause, 1) << "opening is refused while closing";
    EXPECT_EQ(FramesUntil(0), 10);

    // Closing is refused while opening; the forced switch is not.
    SlgRadar_SetDisplayFlag(1);
    SlgRadar_Exec(nullptr);
    SlgRadar_SetDisplayFlag(0);
    EXPECT_EQ(radar.exec_start, 1);
    SlgRadar_ForceDisplayFlag(0);
    EXPECT_EQ(radar.exec_start, 2);
    EXPECT_EQ(FramesUntil(1), -1) << "closed again";
    EXPECT_EQ(world.sounds.size(), 4u);
    EXPECT_EQ(radar.grid_switch, (std::vector<int>{1, 0, 1, 0}));
    SlgRadar_ForceDisplayFlag(1);
    EXPECT_EQ(FramesUntil(1), 11);

    // Outside the turns the radar task does nothing.
    radar.game_mode = 2;
    SlgRadar_ForceDisplayFlag(0);
    EXPECT_EQ(FramesUntil(0), -1);
    radar.game_mode = 1;
    EXPECT_EQ(FramesUntil(0), 11);
}

TEST_F(Radar, CellColoursByAttributeThenKind) {
    world.cursor = {2, 2};
    world.kind[{0, 0}] = SLG_MAP_TYPE_NONE;
    world.kind[{0, 1}] = SLG_MAP_TYPE_EVENT;
    world.kind[{0, 2}] = SLG_MAP_TYPE_WATER;
    world.kind[{0, 3}] = SLG_MAP_TYPE_PATH;
    world.kind[{0, 4}] = SLG_MAP_TYPE_EARTH;
    radar.attr[{0, 4}] = SLG_MAP_ATTRIBUTE_FIRE;
    world.kind[{0, 5}] = SLG_MAP_TYPE_NONE;
    radar.attr[{0, 5}] = SLG_MAP_ATTRIBUTE_WIND;
    for (int i = 0; i < 40; i++) SlgRadar_Draw(nullptr);   // settled at mode 1's cells of 45
    radar.squares.clear();
    SlgRadar_Draw(nullptr);
    const float p = 47.0f;
    EXPECT_EQ(SquareAt(0, 0, p), nullptr) << "neither kind nor attribute";
    EXPECT_EQ(SquareAt(0, 1, p), nullptr) << "event cells";
    struct Want {
        int h;
        float r, g, b, a;
    };
    const Want want[] = {{2, 0.2f, 0.2f, 0.2f, 0.6f}, {3, 0.4f, 0.4f, 0.4f, 0.6f}, {4, 0.85f, 0.25f, 0.1f, 1.0f},
                         {5, 0.6f, 1.0f, 0.7f, 1.0f}, {6, 0.0f, 0.0f, 0.0f, 0.6f}};
    for (const Want& w : want) {
        const radarfake::Square* s = SquareAt(0, w.h, p);
        ASSERT_NE(s, nullptr) << w.h;
        EXPECT_EQ(s->rgba[0], w.r) << w.h;
        EXPECT_EQ(s->rgba[1], w.g) << w.h;
        EXPECT_EQ(s->rgba[2], w.b) << w.h;
        EXPECT_EQ(s->rgba[3], w.a) << w.h;
        EXPECT_FLOAT_EQ(s->x1 - s->x0, 45.0f - 1.0f) << "side c - m/2";
    }
}

TEST_F(Radar, FacesAndGaugesByUnitSize) {
    world.cursor = {3, 3};
    // A 2 x 2 unit, a unit of seven cells in a column, a unit of one cell.
    for (int v = 3; v <= 4; v++)
        for (int h = 3; h <= 4; h++) radar.unit_at[{v, h}] = 1;
    radar.own[1] = {3, 3};
    radar.size[1] = 1;
    for (int v = 0; v < 7; v++) radar.unit_at[{v, 0}] = 2;
    radar.own[2] = {0, 0};
    radar.size[2] = 2;
    radar.type[2] = 2;
    radar.unit_at[{6, 6}] = 3;
    radar.own[3] = {6, 6};
    radar.type[3] = 1;
    SlgRadar_Draw(nullptr);
    int twice = 0, once = 0;
    for (float s : radar.face_scales) {
        if (std::fabs(s - 2 * 0.707f) < 1e-5f) twice++;
        if (std::fabs(s - 0.707f) < 1e-5f) once++;
    }
    EXPECT_EQ(twice, 1);
    EXPECT_EQ(once, 8);
    int plates[3] = {0, 0, 0};
    for (int t : radar.textures) {
        plates[0] += t == 17634;
        plates[1] += t == 17640;
        plates[2] += t == 17633;
    }
    EXPECT_EQ(plates[0], 1) << "the 2 x 2 unit, type 0";
    EXPECT_EQ(plates[1], 1) << "the column's gauge once";
    EXPECT_EQ(plates[2], 1);
}

// While the radar shows, the Z buffer's memory holds the paused scene's
// picture: the radar draws without a Z comparison, then restores the layer's
// usual one. A face whose texture is not loaded is left out; its gauge stays.
TEST_F(Radar, DrawsWithoutZTestAndLeavesOutFacesNotLoaded) {
    world.cursor = {2, 2};
    radar.unit_at[{2, 2}] = 1;
    radar.own[1] = {2, 2};
    SlgRadar_Draw(nullptr);
    EXPECT_EQ(radar.depth_funcs, (std::vector<unsigned>{GL_ALWAYS, GL_GEQUAL}));
    EXPECT_EQ(radar.face_scales.size(), 1u);
    radar = radarfake::Radar{};
    radar.unit_at[{2, 2}] = 1;
    radar.own[1] = {2, 2};
    radar.face_loaded = false;
    SlgRadar_Draw(nullptr);
    EXPECT_TRUE(radar.face_scales.empty());
    EXPECT_EQ(std::count(radar.textures.begin(), radar.textures.end(), 17634), 1) << "the gauge's plate";
}

TEST_F(Radar, ZoomFollowsTheCameraModeAroundTheCursor) {
    world.cursor = {4, 5};
    radar.dist_mode = 1;
    for (int i = 0; i < 40; i++) SlgRadar_Draw(nullptr);
    // The cursor square's side is the cell size.
    auto cursor_side = [] {
        for (const auto& s : radar.squares)
            if (s.rgba[0] == 1.0f && s.rgba[1] == 1.0f) return s.x1 - s.x0;
        return -1.0f;
    };
    radar.squares.clear();
    SlgRadar_Draw(nullptr);
    EXPECT_EQ(cursor_side(), 45.0f);
    radar.dist_mode = 0;
    float prev = 45.0f;
    int steps = 0;
    while (prev < 67.0f && steps < 40) {
        radar.squares.clear();
        SlgRadar_Draw(nullptr);
        const float side = cursor_side();
        EXPECT_GT(side, prev);
        EXPECT_LE(side, 67.0f);
        prev = side;
        steps++;
    }
    EXPECT_EQ(prev, 67.0f);
    EXPECT_GT(steps, 3) << "smoothly, over several frames";
}

}  // namespace
