// The display, task layer, texture manager, 3D library and game draw
// environment brought up for the frame-draw tests, GS drawing off (the tests
// read the GS record), with helpers that find register writes.
#pragma once
#include <vector>

#include "platform/gs/gs_draw.h"
#include "src/game/g_camera.h"
#include "src/game/g_rcpk.h"
#include "src/game/sys/g_graphics.h"
#include "src/map3d/m3_map3d.h"
#include "tests/src/sys/tex/tex_fixture_local.h"
#include "zu/scene/zu_scene.h"

class DrawTest : public TexTest {
protected:
    void SetUp() override {
        TexTest::SetUp();
        GsDrawSetEnabled(false);
        gInitCameraContext();
        InitMap3D();
        zuSetCrtSize(640, 448);
        zuSetFoceClipSize(640, 448);
        gGraphicInitEnvironment();
        gRcInit();
    }
    void TearDown() override {
        QuitMap3D();
        GsDrawSetEnabled(true);
        TexTest::TearDown();
    }

    // Values written to `reg` in the current GS record, in order.
    static std::vector<uint64_t> Writes(int reg) {
        std::vector<uint64_t> v;
        for (const GsWrite& w : GsRecordCurrent().writes)
            if (!w.priv && w.reg == reg) v.push_back(w.value);
        return v;
    }
    static uint64_t Scissor(int x0, int x1, int y0, int y1) {
        return static_cast<uint64_t>(x0) | static_cast<uint64_t>(x1) << 16 | static_cast<uint64_t>(y0) << 32 |
               static_cast<uint64_t>(y1) << 48;
    }
};
