// Pad directions through the camera: the identity camera, a camera turned
// half and a quarter way, ties, opposite keys and the stick.
#include <gtest/gtest.h>

#include <cmath>

#include "src/game/slg/slg_pad.h"
#include "src/map3d/m3_view.h"
#include "tests/src/game/slg/turn/turn_fakes.h"

namespace {

constexpr u16 UP = 0x1000, RIGHT = 0x2000, DOWN = 0x4000, LEFT = 0x8000;

// A camera turned by `deg` about the vertical axis.
void Heading(float deg) {
    const float a = deg * 3.14159265f / 180.0f;
    zuMat* m = CameraMatrixR();
    *m = zuMat{};
    m->m[0][0] = std::cos(a);
    m->m[0][2] = -std::sin(a);
    m->m[1][1] = 1.0f;
    m->m[2][0] = std::sin(a);
    m->m[2][2] = std::cos(a);
    m->m[3][3] = 1.0f;
}

class Pad : public testing::Test {
protected:
    void SetUp() override {
        Heading(0);
        tf = TurnFake{};
    }
    void TearDown() override { tf = TurnFake{}; }
};

TEST_F(Pad, ButtonsThroughTheCamera) {
    struct Case {
        float heading;
        u16 pad, want;
        s8 dir;
    } cases[] = {
        {0, UP, UP, 0},
        {0, DOWN, DOWN, 1},
        {0, LEFT, LEFT, 2},
        {0, RIGHT, RIGHT, 3},
        {0, UP | DOWN, UP, 0},           // up wins over down
        {0, LEFT | RIGHT, RIGHT, 3},     // right wins over left
        {0, UP | RIGHT, UP | RIGHT, 0},  // a diagonal keeps both axes
        {0, 0x0123, 0x0123, -1},         // other buttons pass, no direction
        {90, UP, RIGHT, 3},              // a quarter turn: up is the grid's right
        {180, UP, DOWN, 1},
        {45, UP, RIGHT, 3},              // equal components: the x axis wins
        {30, UP, UP, 0},                 // the larger component wins
        {60, UP, RIGHT, 3},
        {45, UP | RIGHT, RIGHT, 3},      // the turned diagonal lies on one axis
        {0, UP | 0x0800, UP | 0x0800, 0},
    };
    for (const Case& c : cases) {
        Heading(c.heading);
        EXPECT_EQ(SlgPad_ConvertCameraDir(c.pad), c.want) << c.heading << " " << std::hex << c.pad;
        EXPECT_EQ(SlgPad_GetDir(c.pad), c.dir) << c.heading << " " << std::hex << c.pad;
    }
}

TEST_F(Pad, StickThroughTheCamera) {
    struct Case {
        float heading, x, y;
        u16 want;
    } cases[] = {
        {0, 0, 0, 0},                 // idle
        {0, 1, 0, RIGHT},
        {0, -1, 0, LEFT},
        {0, 0, -1, UP},               // the stick's up is negative
        {0, 0, 1, DOWN},
        {0, 0.7f, -0.7f, UP | RIGHT}, // equal deflection: two bits
        {0, 0.2f, 0, 0},              // near a diagonal and under the threshold
        {90, 0, -1, RIGHT},
    };
    for (const Case& c : cases) {
        Heading(c.heading);
        tf.stick_x = c.x;
        tf.stick_y = c.y;
        EXPECT_EQ(SlgPad_ConvertCameraDir_Stick(), c.want) << c.heading << " " << c.x << "," << c.y;
    }
}

}  // namespace
