// The frame draw brought up with a camera at the origin looking along +z,
// a wall drawn straight into the frame (colour and Z) and models built by
// tools/lib/model_builder.h, for the shadow pass and the screen filters.
#pragma once
#include <cstring>
#include <vector>

#include "platform/gs/gs_regs.h"
#include "src/game/g_draw.h"
#include "src/gl/gl4zu.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "tools/lib/model_builder.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0.h"

extern int lock_fail_from;
extern int lock_calls;

class ShadowTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        gDrawInit();
        _gl4zu_init();   // circle mode draws through the GL-like layer
        lock_fail_from = -1;
        lock_calls = 0;
        CameraLookSwitch(1);
        SetCameraCenterXYZ(0, 0, 0);
        zuFVec look{0, 0, 100, 1};
        SetCameraLookCenter(&look);
        CallViewManagerVSync();
        mk::ModelDesc e;
        e.initial.push_back(mk::Translate(0, 0, 0));
        e.parents.push_back(-1);
        empty_ = Heap(mk::BuildModel(e));
        quad_ = Heap(mk::BuildModel(mk::QuadModel()));
    }
    void TearDown() override {
        for (SubCharacter* s = SCGetHeadCharacter(); s; s = s->next) SCDeleteCharacter(s);
        SCExecDeleteAll();
        gDrawQuit();
        zuFree(empty_);
        zuFree(quad_);
        DrawTest::TearDown();
    }
    static void* Heap(const std::vector<u8>& b) {
        void* p = zuMalloc(static_cast<int>(b.size()));
        std::memcpy(p, b.data(), b.size());
        return p;
    }
    // A displayed character at (x, y, z) whose own model draws nothing.
    SubCharacter* Chara(float x, float y, float z) {
        SubCharacter* s = SCCreateCharacter(0x6000, empty_, nullptr);
        EXPECT_NE(s, nullptr);
        SCSetPosXYZ(s, x, y, z);
        SCUpdate(s);
        return s;
    }
    // Screen pixel of a world point (draw buffer coordinates).
    static void ToPixel(float x, float y, float z, int* px, int* py) {
        zuFVec p{x, y, z, 1}, out;
        zuVu0RotTransPers(&out, zuGetWorldScreenMatrix(), &p);
        u_long off = gGraphicGetXYOffset();
        *px = static_cast<int>(out.x) - static_cast<int>(off & 0xffff) / 16;
        *py = static_cast<int>(out.y) - static_cast<int>((off >> 32) & 0xffff) / 16;
    }
    // Fills draw-buffer pixels x0..x1-1, y0..y1-1 with colour (r, g, b, a) at
    // the depth of view z, Z written.
    static void Fill(int x0, int y0, int x1, int y1, float z, int r, int g, int b, int a = 0x80) {
        zuFVec p{0, 0, z, 1}, out;
        zuVu0RotTransPers(&out, zuGetViewScreenMatrix(), &p);
        u_int zv = static_cast<u_int>(out.z);
        u_long off = gGraphicGetXYOffset();
        int ox = static_cast<int>(off & 0xffff), oy = static_cast<int>((off >> 32) & 0xffff);
        SendVif1([&](sceVif1Packet* pk) {
            sceVif1PkCnt(pk, 0);
            sceVif1PkOpenDirectCode(pk, 0);
            sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 1, 6, GIF_PACKED, 1), GIF_REG_AD));
            sceVif1PkAddGsAD(pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0));
            sceVif1PkAddGsAD(pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
            sceVif1PkAddGsAD(pk, GS_XYOFFSET_1, off);
            sceVif1PkAddGsAD(pk, GS_SCISSOR_1, gGraphicGetScissor());
            sceVif1PkAddGsAD(pk, GS_TEST_1, 0x30000);
            sceVif1PkAddGsAD(pk, GS_RGBAQ, static_cast<u_long>(r | g << 8 | b << 16 | a << 24));
            sceVif1PkAddGsAD(pk, GS_XYZ2, gDrawRegXYZ(ox + x0 * 16, oy + y0 * 16));
            sceVif1PkAddGsAD(pk, GS_XYZ2, gDrawRegXYZ(ox + x1 * 16, oy + y1 * 16, zv));
            sceVif1PkAddGsAD(pk, GS_TEST_1, 0x5000D);
            sceVif1PkCloseGifTag(pk);
            sceVif1PkCloseDirectCode(pk);
        });
    }
    static void Wall(float z, int r, int g, int b, int a = 0x80) {
        Fill(0, 0, gGraphicDrawBufferW(), gGraphicDrawBufferH(), z, r, g, b, a);
    }
    // r, g, b, a of a frame pixel (8 bits each).
    static uint32_t Pixel(int x, int y) {
        uint32_t p = 0;
        GsMemReadRect(zuGraphicBufferPsm(), zuGraphicDrawPageAddress() / 64, zuGraphicBufferW() / 64, x, y, 1, 1, &p);
        if (zuGraphicBufferPsm() == 0) return p;
        return (p & 0x1f) << 3 | ((p >> 5) & 0x1f) << 11 | ((p >> 10) & 0x1f) << 19 | ((p >> 15) & 1) << 31;
    }
    static uint32_t PixelAt(float x, float y, float z) {
        int px, py;
        ToPixel(x, y, z, &px, &py);
        return Pixel(px, py);
    }
    void* empty_ = nullptr;
    void* quad_ = nullptr;
};
