// A fresh kernel, packet pool, task layer, engine heap, scene context and GL
// context per test; what the GL layer queues is read back from the GS record.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_regs.h"
#include "src/gl/gl4zu.h"
#include "src/map3d/light.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_task.h"
#include "src/sys/s_vsync.h"
#include "tests/support/gs_writes.h"
#include "tests/support/system_start.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

class GlTest : public testing::Test {
protected:
    void SetUp() override {
        system_.Start(true);
        zuInitHeap();
        zuGraphicInit();
        std::memset(&scene_, 0, sizeof scene_);
        zuInitSceneContext(&scene_);
        zuSetSceneContext(&scene_);
        zuSetWorldViewMatrix(&zu_unit_matrix);
        LightInit();
        _gl4zu_init();
        TaskStart();
    }
    void TearDown() override {
        system_.Stop();
        zuFreeAll();
        zuSetSceneContext(nullptr);
    }

    // Model-view and projection both the identity: positions are clip
    // coordinates.
    static void ClipSpace() {
        for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
            glMatrixMode(m);
            glPushMatrix();
            glLoadIdentity();
        }
    }

    // Runs what is queued and returns the primitives the GS drew since the
    // record was last cleared.
    static std::vector<GsPrim> Prims() {
        TaskPause();
        TaskStart();
        const GsFrame& f = GsRecordCurrent();
        return std::vector<GsPrim>(f.prims.begin(), f.prims.end());
    }

    // Values written to a general register, in order, after the queue ran.
    static std::vector<uint64_t> Writes(int reg) { return GsRegWrites(reg); }

public:
    // Clip coordinates back from a GS vertex, through the clip-to-screen
    // matrix (a scale and an offset per axis) with w = 1.
    static float ClipX(const GsVertex& v) {
        const zuMat* cs = zuGetClipScreenMatrix();
        return (v.x / 16.0f - cs->m[3][0]) / cs->m[0][0];
    }
    static float ClipY(const GsVertex& v) {
        const zuMat* cs = zuGetClipScreenMatrix();
        return (v.y / 16.0f - cs->m[3][1]) / cs->m[1][1];
    }
    static float ClipZ(const GsVertex& v) {
        const zuMat* cs = zuGetClipScreenMatrix();
        return (static_cast<float>(v.z) - cs->m[3][2]) / cs->m[2][2];
    }
    // GS X and Y (12.4) of a clip-space point with w = 1.
    static int ScreenX(float x) {
        const zuMat* cs = zuGetClipScreenMatrix();
        return static_cast<int>((x * cs->m[0][0] + cs->m[3][0]) * 16.0f);
    }
    static int ScreenY(float y) {
        const zuMat* cs = zuGetClipScreenMatrix();
        return static_cast<int>((y * cs->m[1][1] + cs->m[3][1]) * 16.0f);
    }

protected:
    zuScene scene_;

private:
    TestSystemStart system_;
};
