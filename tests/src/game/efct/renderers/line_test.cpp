// The streak renderer's camera-distance shell.
#include <gtest/gtest.h>

#include "src/game/efct/efct_p_r_line.h"
#include "src/map3d/m3_view.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "zu/scene/zu_scene.h"

namespace {

class LineDistance : public DrawTest {};

// A camera at (cx, 0, 0) looking along world axes.
void PlaceCamera(float cx) {
    zuMat* now = CameraNowMatrix();
    zuMat* back = CameraMatrixR();
    *now = zu_unit_matrix;
    *back = zu_unit_matrix;
    now->m[3][0] = -cx;
    back->m[3][0] = cx;
}

TEST_F(LineDistance, PositionsArePulledIntoTheShellAlongTheLineOfSight) {
    const struct {
        float camera, x, minDist, maxDist, drawnX;
    } cases[] = {
        {0.0f, 2.0f, 5.0f, 50.0f, 5.0f},       // too near: out to 5
        {0.0f, 100.0f, 5.0f, 50.0f, 50.0f},    // too far: in to 50
        {0.0f, 10.0f, 5.0f, 50.0f, 10.0f},     // inside the shell: as it is
        {10.0f, 12.0f, 5.0f, 50.0f, 15.0f},    // the shell goes with the camera
        {0.0f, 0.0f, 5.0f, 50.0f, 0.0f},       // on the camera: no line of sight, kept
    };
    for (const auto& c : cases) {
        PlaceCamera(c.camera);
        const zuFVec pos = {c.x, 0.0f, 0.0f, 1.0f};
        const zuFVec drawn = EfctPLineClampDistance(pos, nullptr, nullptr, c.minDist, c.maxDist);
        EXPECT_FLOAT_EQ(drawn.x, c.drawnX) << "camera " << c.camera << ", particle " << c.x;
        EXPECT_FLOAT_EQ(drawn.y, 0.0f);
        EXPECT_FLOAT_EQ(pos.x, c.x) << "the particle keeps its own position";
    }
}

TEST_F(LineDistance, LocalParticlesComeBackInTheirOwnSpace) {
    PlaceCamera(0.0f);
    // Local space shifted by (0, 0, 10): local (0, 0, -8) is world (0, 0, 2).
    zuMat l = zu_unit_matrix, inv = zu_unit_matrix;
    l.m[3][2] = 10.0f;
    inv.m[3][2] = -10.0f;
    const zuFVec drawn = EfctPLineClampDistance(zuFVec{0.0f, 0.0f, -8.0f, 1.0f}, &l, &inv, 5.0f, 50.0f);
    EXPECT_FLOAT_EQ(drawn.z, -5.0f);
}

}  // namespace
