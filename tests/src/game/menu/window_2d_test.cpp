// The menu sprite layer: the clip test, the vertex data, and the GS state of
// single-sprite and frame packets.
#include <gtest/gtest.h>

#include "src/game/menu/menu_window_2d.h"
#include "tests/support/menu_harness.h"

namespace {

// The tests set up one sprite object and then read back the register writes recorded from its
// packets.
class MenuWindow2d : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        obj = MenuWindow2d_InitWork();
        Make({TEX, 32, 16, 0});
        OBJECT2D_TEXINFO t = {TEX, 0, 0, 32, 16};
        MenuWindow2d_SetTexInfo(obj, &t);
        gObject2d_SetColRGBA(obj, 10, 20, 30, 64);
        // Comes last, so that the record holds only what the test itself sends.
        GsRecordClear();
    }
    // A frame packet of one piece drawn with `flag`.
    void FramePiece(int flag, int clamp = -1) {
        sceVif1Packet pk;
        MenuWindow2d_Open(&pk);
        MenuWindow2d_SetTex0(obj, &pk);
        // Has to sit between the texture and the draw to apply to this piece. With -1 nothing is
        // added and the default clamp stays in force.
        if (clamp >= 0) MenuWindow2d_SetClamp(obj, &pk, clamp);
        MenuWindow2d_DrawSingleTex(obj, &pk, flag);
        MenuWindow2d_CloseTex0(&pk);
        MenuWindow2d_Send(&pk);
    }
    static constexpr u_int TEX = 16201;
    OBJECT2D_W* obj = nullptr;
};

TEST_F(MenuWindow2d, ClipBounds) {
    struct Case {
        short x, y, w, h;
        int want;
    };
    // Bounds are 50.5 pixels left and above, 709.5 right and 561.5 below.
    for (Case c : {Case{-61, 0, 10, 10, 1}, Case{-60, 0, 10, 10, 0}, Case{-200, -200, 10, 10, 1}, Case{711, 0, 10, 10, 2},
                   Case{710, 0, 10, 10, 0}, Case{0, -61, 10, 10, 3}, Case{0, 563, 10, 10, 4}, Case{0, 562, 10, 10, 0},
                   Case{-100, 100, 200, 10, 0}}) {
        // The results are 1 left, 2 right, 3 above and 4 below, with left tested before above. The
        // limits fit once the half pixel is taken off: x -60 with width 10 ends at -50.5 and
        // stays, -61 ends at -51.5 and goes; 710 starts at 709.5 and stays.
        MenuWindow2d_SetPosXYZWH(obj, c.x, c.y, 0, c.w, c.h);
        EXPECT_EQ(MenuWindow2d_Clip(obj), c.want) << c.x << "," << c.y;
    }
    MenuWindow2d_SetPosXYZWH(obj, -61, 0, 0, 10, 10);
    // Draw returns 1 for a clipped sprite, 0 for one sent and -1 for no object.
    EXPECT_EQ(MenuWindow2d_Draw(obj), 1);
    EXPECT_TRUE(PrimsNow().empty()) << "an off-screen sprite sends nothing";
    EXPECT_EQ(MenuWindow2d_Draw(nullptr), -1);
}

TEST_F(MenuWindow2d, SingleSpritePacket) {
    MenuWindow2d_SetPosXYZWH(obj, 100, 50, 7, 64, 16);
    EXPECT_EQ(MenuWindow2d_Draw(obj), 0);
    EXPECT_EQ(Writes(GS_CLAMP_1), std::vector<uint64_t>{5});
    EXPECT_EQ(Writes(GS_TEX1_1), std::vector<uint64_t>{0x61});
    EXPECT_EQ(Writes(GS_TEST_1), std::vector<uint64_t>{0x3000D});
    EXPECT_EQ(Writes(GS_ALPHA_1), std::vector<uint64_t>{0x44}) << "(Cs - Cd) x As + Cd";
    EXPECT_EQ(Writes(GS_ZBUF_1), std::vector<uint64_t>{gGraphicGetZBufferMask(1)});
    std::vector<uint64_t> xyz = Writes(GS_XYZ2);
    ASSERT_EQ(xyz.size(), 4u);
    // Positions are in sixteenths of a pixel, so the 8 taken off is half a pixel. Vertex 0 is the
    // top left and vertex 3 the bottom right, at 100 + 64 = 164 and 50 + 16 = 66.
    EXPECT_EQ(xyz[0] & 0xFFFF, static_cast<uint64_t>(GsX(100) - 8));
    EXPECT_EQ(xyz[3] & 0xFFFF, static_cast<uint64_t>(GsX(164) - 8)) << "stretched over 64 pixels";
    EXPECT_EQ(xyz[3] >> 16 & 0xFFFF, static_cast<uint64_t>(GsY(66) - 8));
    EXPECT_EQ(xyz[0] >> 32, 7u);
    std::vector<uint64_t> uv = Writes(GS_UV);
    ASSERT_EQ(uv.size(), 4u);
    // The texture corner stays at its own size while the sprite is twice as wide: 32 x 16 = 512
    // and 16 x 16 = 256.
    EXPECT_EQ(uv[3], 512u | 256u << 16) << "texel (32, 16) in 12.4";
    EXPECT_EQ(Writes(GS_RGBAQ)[0], 10u | 20u << 8 | 30u << 16 | 64u << 24 | 1ul << 32);
    std::vector<GsPrim> prims = PrimsNow();
    ASSERT_EQ(prims.size(), 2u) << "the two triangles of the strip";
    EXPECT_EQ(prims[0].prim, 0x15C);
}

TEST_F(MenuWindow2d, FramePieceVerticesAndClamp) {
    MenuWindow2d_SetPosXYZWH(obj, 0, 0, 0, 20, 10);
    struct Case {
        int flag;
        std::vector<int> xs;   // pixel X of each vertex sent
    };
    // Flags 0 and 1 send two opposite corners, flags 2 and 5 all four. Flag 1 starts at the bottom
    // edge, y 10, and so draws the piece upside down.
    for (const Case& c : {Case{0, {0, 20}}, Case{1, {0, 20}}, Case{2, {0, 20, 0, 20}}, Case{5, {0, 20, 0, 20}}}) {
        GsRecordClear();
        FramePiece(c.flag);
        std::vector<uint64_t> xyz = Writes(GS_XYZ2);
        ASSERT_EQ(xyz.size(), c.xs.size()) << "flag " << c.flag;
        for (size_t i = 0; i < xyz.size(); i++) EXPECT_EQ(xyz[i] & 0xFFFF, static_cast<uint64_t>(GsX(c.xs[i]) - 8));
        const uint64_t y0 = xyz[0] >> 16 & 0xFFFF;
        EXPECT_EQ(y0, static_cast<uint64_t>(GsY(c.flag == 1 ? 10 : 0) - 8)) << "flag " << c.flag;
    }
    GsRecordClear();
    FramePiece(2, 1);
    EXPECT_EQ(Writes(GS_CLAMP_1), (std::vector<uint64_t>{5, 1})) << "the piece's clamp after the default";
    EXPECT_TRUE(Writes(GS_ZBUF_1).empty()) << "the frame packet leaves the Z buffer alone";
    EXPECT_EQ(Writes(GS_TEST_1), std::vector<uint64_t>{0x3000D});
}

TEST_F(MenuWindow2d, SetUpOperations) {
    OBJECT2D_TEXINFO t = {TEX, 4, 2, 8, 6};
    MenuWindow2d_SetTexInfoLR(obj, &t);
    // The corners run top left, bottom left, top right, bottom right. Corner 1 has v 2 + 6 = 8 and
    // corner 2 has u 4 + 8 = 12.
    EXPECT_EQ(obj->vinfo[1].u, 4);
    EXPECT_EQ(obj->vinfo[1].v, 8);
    EXPECT_EQ(obj->vinfo[2].u, 12);
    MenuWindow2d_SetPosXYZWHLR(obj, 1, 2, 3, 30, 40);
    // The corners are kept relative to the sprite's position: the bottom is 40, not 2 + 40.
    EXPECT_EQ(obj->vinfo[1].pos.y, 40.0f);
    EXPECT_EQ(obj->vinfo[2].pos.x, 30.0f);
    const u_char a[4] = {1, 2, 3, 4};
    // The colour is shared while each corner takes its own alpha, so corner 3 gets a[3].
    MenuWindow2d_SetColRGBAAAA(obj, 5, 6, 7, a);
    EXPECT_EQ(obj->vinfo[3].col.w, 4);
    EXPECT_EQ(obj->vinfo[3].col.x, 5);
    // There is a single work object: a second call returns the same pointer and resets it, so
    // settings made through an earlier pointer are lost.
    OBJECT2D_W* again = MenuWindow2d_InitWork();
    EXPECT_EQ(again, obj);
    EXPECT_EQ(again->flag, static_cast<u32>(O2D_FLAG_DEFAULT));
    EXPECT_EQ(again->pos.z, static_cast<int>(zuGraphicBufferZmax()) - 128);
    EXPECT_EQ(again->vinfo[0].col.w, 0);
}

}  // namespace
