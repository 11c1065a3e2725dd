// 2D objects and extended 2D objects: placement, the pool, clamping, the
// hide bit, GS state (ST coordinates, write mask, region clamp), and the wipe
// fades of the grid-drawn objects.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/src/game/text/text_fixture.h"

namespace {

using Object2d = TextTest;

// Takes an object from the pool and gives it a texture rectangle as large as the quad, so one
// texel covers one pixel. The colour 128 leaves texels unchanged on the GS, and Z is 100. The
// position is the quad's centre unless a test changes the anchor. A full pool fails the EXPECT but
// does not stop the function.
OBJECT2D_W* Quad(int x, int y, float w, float h) {
    OBJECT2D_W* o = gObject2d_SearchWork();
    EXPECT_NE(o, nullptr);
    OBJECT2D_TEXINFO t{0x3D92, 0, 0, static_cast<s16>(w), static_cast<s16>(h)};
    gObject2d_SetTexInfo(o, &t);
    gObject2d_SetColRGBA(o, 128, 128, 128, 128);
    gObject2d_SetPosXYZWH(o, x, y, 100, w, h);
    return o;
}

TEST_F(Object2d, CentredQuadCoversItsRectangle) {
    // Centred on y = 368 with height 160, the quad runs from 288 to 448, and in x from 0 to 640.
    OBJECT2D_W* o = Quad(320, 368, 640, 160);
    GsRecordClear();
    gObject2d_Draw(o);
    std::vector<GsPrim> p = PrimsNow();
    ASSERT_EQ(p.size(), 2u) << "a strip of four vertices";
    EXPECT_EQ(p[0].v[0].x, GsX(0) - 8);
    EXPECT_EQ(p[0].v[0].y, GsY(288) - 8);
    // The strip's second triangle ends with its fourth vertex, so p[1].v[2] is the corner opposite
    // p[0].v[0].
    EXPECT_EQ(p[1].v[2].x, GsX(640) - 8);
    EXPECT_EQ(p[1].v[2].y, GsY(448) - 8);
    EXPECT_EQ(p[1].v[2].u, 640 << 4) << "whole texels shifted by 4";
    EXPECT_EQ(p[0].v[0].z, 100u);
    std::vector<uint64_t> test = Writes(GS_TEST_1);
    ASSERT_EQ(test.size(), 2u);
    // Both values discard pixels with alpha 0. They differ in the Z test: the object draws at any
    // depth, while the default asks for greater or equal.
    EXPECT_EQ(test[0], 0x3000Du);
    EXPECT_EQ(test[1], 0x5000Du) << "the default put back";
    // 0x44 is the usual blend: source less destination, times source alpha, plus destination.
    EXPECT_EQ(Writes(GS_ALPHA_1).back(), 0x44u);
}

TEST_F(Object2d, RotatedTopLeftAnchorStaysAndOptionsReachTheGs) {
    OBJECT2D_W* o = Quad(100, 100, 100, 20);
    gObject2d_SetDrawPosType(o, 0);
    gObject2d_SetRotationFlag(o, 1);
    gObject2d_SetRotation(o, static_cast<float>(M_PI / 2));
    // Works out the corners without drawing. They are relative to the anchor: a quarter turn takes
    // (x, y) to (-y, x), so the far corner (100, 20) goes to (-20, 100) while the anchor corner
    // stays at 0.
    UpdateO2DVInfoPos(o);
    EXPECT_NEAR(o->vinfo[0].pos.x, 0.0f, 1e-4);
    EXPECT_NEAR(o->vinfo[0].pos.y, 0.0f, 1e-4);
    EXPECT_NEAR(o->vinfo[3].pos.x, -20.0f, 1e-4);
    EXPECT_NEAR(o->vinfo[3].pos.y, 100.0f, 1e-4);
    gObject2d_SetZTestType(o, 1);
    gObject2d_SetDrawZeroAlphaPixel(o, 1);
    gObject2d_SetAlphaBlend(o, 0, 2, 2, 1, 64);
    GsRecordClear();
    gObject2d_Draw(o);
    EXPECT_EQ(Writes(GS_TEST_1)[0], 0x70003u) << "alpha always, Z greater";
    // The four selectors pack into two bits each: 0 + 2 * 4 + 2 * 16 + 1 * 64 = 0x68, with the
    // fixed factor 64 in the upper word.
    EXPECT_EQ(Writes(GS_ALPHA_1)[0], 0x68ul | (64ul << 32));
}

// Normalised ST coordinates (u / 16 / width), a frame write mask around the
// vertices, and the region clamp over the texture rectangle.
TEST_F(Object2d, StCoordinatesWriteMaskAndClampReachTheGs) {
    Make({0x3D93, 64, 32, TEX_PSMCT32});
    OBJECT2D_W* o = gObject2d_SearchWork();
    ASSERT_NE(o, nullptr);
    const OBJECT2D_TEXINFO t{0x3D93, 8, 4, 32, 16};
    gObject2d_SetTexInfo(o, &t);
    gObject2d_SetColRGBA(o, 128, 128, 128, 128);
    gObject2d_SetPosXYZWH(o, 100, 100, 100, 32, 16);
    gObject2d_SetTexMapType(o, 1);
    gObject2d_SetDrawMaskRGBA(o, 0, 0, 0, 0xFF);
    GsRecordClear();
    gObject2d_Draw(o);
    std::vector<GsPrim> p = PrimsNow();
    ASSERT_EQ(p.size(), 2u);
    // In PRIM, bit 4 turns texturing on and bit 8 chooses UV over ST coordinates, so the mask
    // 0x110 must leave 0x10.
    EXPECT_EQ(p[0].prim & 0x110, 0x10) << "textured, ST (no FST)";
    EXPECT_FLOAT_EQ(p[0].v[0].s, 8.0f / 16 / 64);
    EXPECT_FLOAT_EQ(p[0].v[0].t, 4.0f / 16 / 32);
    // The right edge is 8 + 32 = 40 and the bottom edge 4 + 16 = 20. The clamp below ends one
    // texel earlier, at 39 and 19, because its limits are inclusive.
    EXPECT_FLOAT_EQ(p[1].v[2].s, 40.0f / 16 / 64);
    EXPECT_FLOAT_EQ(p[1].v[2].t, 20.0f / 16 / 32);
    EXPECT_FLOAT_EQ(p[1].v[2].q, 1.0f);
    // Region clamp over u 8..39 and v 4..19.
    EXPECT_EQ(Reg(p[0], GS_CLAMP_1), 2ul | 2ul << 2 | 8ul << 4 | 39ul << 14 | 4ul << 24 | 19ul << 34);
    // The upper word of FRAME_1 is the write mask, where a set bit keeps the pixel's old value. It
    // has to be cleared after the object, or later drawing would not write alpha either.
    EXPECT_EQ(Reg(p[0], GS_FRAME_1) >> 32, 0xFF000000u) << "alpha kept while drawing";
    EXPECT_EQ(Writes(GS_FRAME_1).back() >> 32, 0u) << "no mask afterwards";

    // A texture that is not loaded gives the middle of whatever is bound.
    const OBJECT2D_TEXINFO absent{0x3D94, 8, 4, 32, 16};
    gObject2d_SetTexInfo(o, &absent);
    // Takes the mask off again, so that the check for no FRAME_1 write at all can hold.
    gObject2d_SetDrawMask(o, 0);
    GsRecordClear();
    gObject2d_Draw(o);
    p = PrimsNow();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FLOAT_EQ(p[1].v[2].s, 0.5f);
    EXPECT_FLOAT_EQ(p[1].v[2].t, 0.5f);
    EXPECT_TRUE(Writes(GS_FRAME_1).empty()) << "no mask: FRAME_1 is not touched";
    gObject2d_ClearWork(o);
}

TEST_F(Object2d, PoolOf256) {
    std::vector<OBJECT2D_W*> taken;
    for (int i = 0; i < OBJECT2D_MAX; i++) taken.push_back(gObject2d_SearchWork());
    for (OBJECT2D_W* o : taken) ASSERT_NE(o, nullptr);
    EXPECT_EQ(gObject2d_SearchWork(), nullptr) << "the 257th";
    // With the pool full, this is the one free place, so the next search has to return it, with
    // its flags back at the default.
    gObject2d_ClearWork(taken[17]);
    EXPECT_EQ(gObject2d_SearchWork(), taken[17]);
    EXPECT_EQ(taken[17]->flag, static_cast<u32>(O2D_FLAG_DEFAULT));
}

TEST_F(Object2d, NegativePositionsClampToZeroAndHideBitHidesAll) {
    OBJECT2D_W* o = Quad(-5000, -5000, 64, 64);
    GsRecordClear();
    gObject2d_Draw(o);
    std::vector<GsPrim> p = PrimsNow();
    ASSERT_EQ(p.size(), 2u);
    // So far to the left the position would be negative, which the unsigned GS coordinate cannot
    // hold; it stops at 0 and does not wrap round to the far side.
    EXPECT_EQ(p[0].v[0].x, 0);
    EXPECT_EQ(p[0].v[0].y, 0);
    // This bit belongs to the head shared by the objects, so it hides an object whose own display
    // flag is still on. It is cleared again before that flag is tested, since either one alone
    // stops the drawing.
    gObject2dHead_SetFlag(O2D_HEAD_FLAG_HIDE, 1);
    GsRecordClear();
    gObject2d_Draw(o);
    EXPECT_TRUE(PrimsNow().empty());
    EXPECT_EQ(gObject2dHead_Flag(O2D_HEAD_FLAG_HIDE), 1);
    gObject2dHead_SetFlag(O2D_HEAD_FLAG_HIDE, 0);
    gObject2d_SetDispFlag(o, 0);
    GsRecordClear();
    gObject2d_Draw(o);
    EXPECT_TRUE(PrimsNow().empty());
}

TEST_F(Object2d, ExchangedVerticesMirrorTopToBottom) {
    OBJECT2D_W* o = Quad(100, 100, 64, 32);
    gObject2d_SetUReverse(o, 1);
    GsRecordClear();
    gObject2d_Draw(o);
    std::vector<GsPrim> p = PrimsNow();
    ASSERT_EQ(p.size(), 2u);
    // The quad is centred on y = 100 and 32 high, so its lower edge is at 116. The vertex moves
    // there but keeps v = 0, which turns the picture upside down.
    EXPECT_EQ(p[0].v[0].y, GsY(100 + 16) - 8) << "vertex 0 at vertex 2's place";
    EXPECT_EQ(p[0].v[0].v, 0) << "its texture coordinates stay";
}

TEST_F(Object2d, WipeFades) {
    OBJECT2DEX_W* o = gObject2dEx_SearchWork();
    ASSERT_NE(o, nullptr);
    struct Case {
        const char* what;
        bool in;
        float timer, timemax;
        int lr;
        u32 col0, col1, col15;
    };
    // The wipe gives each of the 16 columns a slice of 1.6 / 16 = 0.1 s. From the left, column 0
    // is half in after 0.05 s: 128 / 2 = 64. From the right, column 0 only starts at 1.6 s and is
    // done at 1.7 s. Fading in as a whole takes a single slice, but fading out as a whole takes
    // the full time: 0.4 of 1.6 s leaves 128 * 0.75 = 96.
    const Case cases[] = {
        {"in from the left, early", true, 0.05f, 1.6f, 1, 64, 0, 0},
        {"in from the left, done", true, 1.6f, 1.6f, 1, 128, 128, 128},
        {"in from the right: column 0 last", true, 1.6f, 1.6f, 0, 0, 128, 128},
        {"in from the right, done a slice later", true, 1.7f, 1.6f, 0, 128, 128, 128},
        {"in as a whole, done after a slice", true, 0.1f, 1.6f, 2, 128, 128, 128},
        {"out as a whole", false, 0.4f, 1.6f, 2, 96, 96, 96},
        {"out to the left, done", false, 1.6f, 1.6f, 1, 0, 0, 0},
        {"out to the left, half a slice", false, 0.05f, 1.6f, 1, 64, 128, 128},
    };
    for (const Case& c : cases) {
        // One object serves for all the cases, so each call has to set the alphas from its own
        // arguments, whatever the previous case left.
        if (c.in) gObject2dEx_SetAlphaFadeIn(o, c.timer, c.timemax, c.lr);
        else gObject2dEx_SetAlphaFadeOut(o, c.timer, c.timemax, c.lr);
        // The first index is the column, the second the row. The three checks use different rows,
        // as alpha depends on the column alone.
        EXPECT_EQ(o->ainfo[0][3].alpha, c.col0) << c.what;
        EXPECT_EQ(o->ainfo[1][7].alpha, c.col1) << c.what;
        EXPECT_EQ(o->ainfo[15][0].alpha, c.col15) << c.what;
    }
}

TEST_F(Object2d, ExtendedObjectDrawsItsGrid) {
    OBJECT2DEX_W* o = gObject2dEx_SearchWork();
    OBJECT2DEX_TEXINFO t{0x3D92, 0, 0, 150, 70};
    gObject2dEx_SetTexInfo(o, &t);
    gObject2dEx_SetColRGB(o, 128, 64, 32);
    gObject2dEx_SetPosXYZWH(o, 320, 224, 100, 150, 70);
    gObject2dEx_SetAlphaFadeIn(o, 0.05f, 1.6f, 1);
    GsRecordClear();
    gObject2dEx_Draw(o);
    std::vector<GsPrim> p = PrimsNow();
    // A strip joins two rows of 16 vertices, and 32 vertices make 30 triangles. Seven strips span
    // eight rows.
    ASSERT_EQ(p.size(), 7u * 30u) << "seven strips of 32 vertices";
    EXPECT_EQ(p[0].v[0].x, GsX(320 - 75) - 8);
    EXPECT_EQ(p[0].v[0].a, 64) << "column 0 half in";
    // Vertices alternate between the strip's two rows, so v[2] is the first one of column 1. Alpha
    // is set per vertex, and the GS blends it across the 10 pixels between columns.
    EXPECT_EQ(p[0].v[2].a, 0) << "column 1 not yet";
    EXPECT_EQ(p[0].v[0].g, 64) << "the colour of corner 3";
    // 16 columns leave 15 gaps: 150 / 15 = 10 pixels, or 160 units.
    EXPECT_EQ(p[0].v[2].x, GsX(320 - 75) - 8 + 150 * 16 / 15);
    EXPECT_EQ(p[0].v[2].u, (150 / 15) << 4);
    // The last vertex of the last strip is the bottom right corner, so rounding in the grid steps
    // must not leave the object short of its full size.
    EXPECT_EQ(p.back().v[2].x, GsX(320 + 75) - 8);
    EXPECT_EQ(p.back().v[2].y, GsY(224 + 35) - 8);
}

}  // namespace
