// The screen wave: its grid, bumps, the damped step with its fade and
// stability limit, and the packets of the screen copy and the mesh.
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/ee/ee_printf.h"
#include "src/game/g_waveefct.h"
#include "src/sys/s_tex_tmp.h"
#include "tests/src/game/efct/render/screen_types_fixture.h"
#include "zu/graph/zu_graphic.h"

// A switch shared with the texture fakes: while it is true, locking a temporary texture fails.
extern bool failTmpLocks;

namespace {

using screentypes::ScreenTypeTest;

// Tests take their surfaces from works_, step them and compare either the height grids directly or
// the packets recorded in sentChains.
class Wave : public ScreenTypeTest {
protected:
    void SetUp() override {
        ScreenTypeTest::SetUp();
        gWaveEfctInit();
        failTmpLocks = false;
    }
    void TearDown() override {
        // Refused works are in the list too, so destroying one that has no grids has to be
        // harmless.
        for (gWaveWork& w : works_) gWaveEfctDestroy(&w);
        // The switch is a global and would otherwise carry over into the next test.
        failTmpLocks = false;
        ScreenTypeTest::TearDown();
    }
    // The default is a full screen surface. The set-up result is not returned, so tests about
    // refusal call gWaveEfctInitWork themselves.
    gWaveWork* Work(int w = 640, int h = 448, float c = 3.8f) {
        works_.emplace_back();
        gWaveWork* gw = &works_.back();
        gWaveEfctInitWork(gw, 0, 0, w, h, c);
        return gw;
    }
    // The two height grids swap roles from step to step: current names the newest one, and Prev
    // returns the other.
    static float* Cur(gWaveWork* gw) { return gw->current ? gw->h1 : gw->h0; }
    static float* Prev(gWaveWork* gw) { return gw->current ? gw->h0 : gw->h1; }
    // Copies a grid row by row, so node (i, j) is at j * dw + i. The copy stays as it was when the
    // surface steps on.
    static std::vector<float> Grid(const float* g, const gWaveWork* gw) {
        return std::vector<float>(g, g + gw->dw * gw->dh);
    }
    // Whether every border node of the four grids is 0.
    static bool BordersFlat(gWaveWork* gw) {
        // The velocity grids are checked along with the heights, since a moving border node would
        // lift its height on a later step.
        for (const float* g : {gw->h0, gw->h1, gw->u, gw->v})
            for (int j = 0; j < gw->dh; j++)
                for (int i = 0; i < gw->dw; i++)
                    if ((i == 0 || j == 0 || i == gw->dw - 1 || j == gw->dh - 1) && g[j * gw->dw + i] != 0.0f)
                        return false;
        return true;
    }
    // A deque, because growing it at the end leaves earlier elements in place. Tests hold pointers
    // to several works at once, which a vector could invalidate.
    std::deque<gWaveWork> works_;
};

TEST_F(Wave, GridOfTheRectangleAndTheSmallestOneSetUp) {
    struct Case {
        int w, h, ok, dw, dh;
    } cases[] = {
        {640, 448, 1, 92, 100},   // cells of 7.03 x 4.53 pixels
        {8, 5, 1, 2, 2},
        {7, 448, 0, 0, 0},        // one column: no cell size
        {640, 4, 0, 0, 0},        // one row
        {1025, 448, 0, 0, 0},     // wider than any texture
    };
    for (const Case& c : cases) {
        works_.emplace_back();
        gWaveWork* gw = &works_.back();
        EXPECT_EQ(gWaveEfctInitWork(gw, 0, 0, c.w, c.h, 3.8f), c.ok) << c.w << "x" << c.h;
        EXPECT_EQ(gw->dw, c.dw) << c.w;
        EXPECT_EQ(gw->dh, c.dh) << c.h;
        EXPECT_EQ(gw->h0 != nullptr, c.ok == 1);
        // Accepted works stop here; the calls below are only for the refused ones.
        if (c.ok) continue;
        // A refused work takes no bump, step or draw.
        gWaveEfctMakeWave(gw, 3, 3, 10.0f);
        gWaveEfctUpdate(gw, 0.05f);
        gWaveEfctDraw(gw);
    }
    EXPECT_TRUE(sentChains.empty()) << "a refused work draws nothing";
    EXPECT_FLOAT_EQ(works_[0].mu, 0.15f);
    EXPECT_FLOAT_EQ(works_[0].d, 0.5f);
    EXPECT_EQ(works_[0].alpha, 128);
    // works_[0] is the 640 x 448 case and works_[1] the 8 x 5 one, in the order of the table.
    EXPECT_EQ(works_[0].z16, 0) << "a full screen copies into the Z buffer's memory";
    EXPECT_EQ(works_[1].z16, 1);
}

// A stored position far off the screen (the opening title's rectangle) is
// held, so that the copy's and the mesh's sums in 1/16 pixels stay inside an
// int.
TEST_F(Wave, APositionFarOffTheScreenIsHeldAndDraws) {
    // The first value leaves exactly the rectangle's 64 pixels up to the largest int. The second
    // is the smallest int, written as a difference because 2147483648 is no int literal.
    for (const int at : {2147483647 - 64, -2147483647 - 1}) {
        works_.emplace_back();
        gWaveWork* gw = &works_.back();
        ASSERT_EQ(gWaveEfctInitWork(gw, at, at, 64, 64, 3.8f), 1);
        // The limit is the same on both sides of zero, and since x and y start from the same value
        // they have to end equal.
        EXPECT_EQ(gw->x, at > 0 ? GWAVE_MAX_COORD : -GWAVE_MAX_COORD);
        EXPECT_EQ(gw->y, gw->x);
        gWaveEfctMakeWave(gw, 32, 32, 10.0f);
        gWaveEfctUpdate(gw, 0.05f);
        gWaveEfctDraw(gw);
    }
}

TEST_F(Wave, BumpTableFallsFromTheNode) {
    // The node is at index (2, 2), and each entry is 1 - distance / (2 * sqrt 2). One cell away
    // gives 1 - 1 / 2.828 = 0.646, one cell diagonally 0.5, and the far corner (0, 0), two cells
    // diagonally, 0.
    const float expect[4][4] = {{0, 0.2094306f, 0.2928932f, 0.2094306f},
                                {0.2094306f, 0.5f, 0.6464466f, 0.5f},
                                {0.2928932f, 0.6464466f, 1, 0.6464466f},
                                {0.2094306f, 0.5f, 0.6464466f, 0.5f}};
    for (int b = 0; b < 4; b++)
        for (int a = 0; a < 4; a++) EXPECT_NEAR(gWaveEfctDist(b, a), expect[b][a], 1e-6f) << b << "," << a;
}

TEST_F(Wave, BumpsAtTheCornersLeaveTheBordersStill) {
    gWaveWork* gw = Work(64, 40);
    gWaveEfctMakeWave(gw, 0, 0, 10.0f);
    // The opposite corner: 63 and 39 are the last pixel column and row of the 64 x 40 rectangle.
    gWaveEfctMakeWave(gw, 63, 39, 10.0f);
    // The top-left bump lands on cell (1, 1): the node itself at full strength.
    EXPECT_FLOAT_EQ(Cur(gw)[1 * gw->dw + 1], 10.0f);
    EXPECT_TRUE(BordersFlat(gw));
    // Thirty steps of 1/30 s make a second, long enough for ripples to meet the borders again and
    // again.
    for (int k = 0; k < 30; k++) {
        gWaveEfctUpdate(gw, 1.0f / 30.0f);
        ASSERT_TRUE(BordersFlat(gw)) << "step " << k;
    }
    float moved = 0.0f;
    // Absolute values, as crests and troughs would cancel in a plain sum.
    for (float h : Grid(Cur(gw), gw)) moved += std::fabs(h);
    EXPECT_GT(moved, 0.0f) << "the ripple spreads";
}

TEST_F(Wave, LineAndBlockRaiseTheirCells) {
    gWaveWork* gw = Work(64, 40);   // 10 x 9 nodes
    gWaveEfctMakeWaveLine(gw, 10, 30, 20, 2.0f);
    std::vector<float> line = Grid(Cur(gw), gw);
    int raised = 0;
    // Exact comparison works here: the surface was flat at 0 and has not been stepped, so a raised
    // node holds just the height given.
    for (float h : line) raised += h == 2.0f;
    // Cells are 64 / 9 = 7.11 pixels wide, so x 10 and x 30 lie 1.4 and 4.2 cells in, and the
    // nodes between them are 2, 3 and 4.
    EXPECT_EQ(raised, 3) << "columns 2 to 4 of one row";
    gWaveWork* gb = Work(64, 40);
    gWaveEfctMakeWaveArea(gb, 32, 20, 4, 2, 1.0f);
    raised = 0;
    for (float h : Grid(Cur(gb), gb)) raised += h == 1.0f;
    EXPECT_EQ(raised, 1) << "a block inside one cell raises one node";
}

TEST_F(Wave, FadeScalesEachStepAndFlattensAfterStopTime) {
    gWaveWork* gw = Work(64, 40);
    gWaveWork* ref = Work(64, 40);
    gWaveEfctMakeWave(gw, 30, 20, 10.0f);
    // One step before the stop, so that the fade starts on a surface already in motion. It also
    // leaves gw and ref with different values of current, which is why the copies below go through
    // Cur and Prev.
    gWaveEfctUpdate(gw, 0.05f);
    gWaveEfctStopWave(gw, 2.0f);
    const size_t bytes = sizeof(float) * static_cast<size_t>(gw->dw * gw->dh);
    bool flat_seen = false;
    // 45 steps of 0.05 s reach 2.25 s, past the stop time of 2 s, so the loop sees both the fade
    // and the flat surface.
    for (int k = 0; k < 45; k++) {
        // The reference steps the same surface without the fade.
        std::memcpy(Cur(ref), Cur(gw), bytes);
        std::memcpy(Prev(ref), Prev(gw), bytes);
        gWaveEfctUpdate(ref, 0.05f);
        gWaveEfctUpdate(gw, 0.05f);
        const float t = gw->time;
        // The factor falls with the square of the time since the stop: 1 s into a stop time of 2 s
        // gives 1 - 0.5 * 0.5 = 0.75, and past the stop time it is 0.
        const float s = t > 2.0f ? 0.0f : 1.0f - (t / 2.0f) * (t / 2.0f);
        const std::vector<float> got = Grid(Cur(gw), gw), want = Grid(Cur(ref), ref);
        for (size_t n = 0; n < got.size(); n++) ASSERT_NEAR(got[n], s * want[n], 1e-5f) << "step " << k << " node " << n;
        if (t > 2.0f) {
            flat_seen = true;
            for (float h : got) ASSERT_EQ(h, 0.0f);
        }
    }
    EXPECT_TRUE(flat_seen);
    // A restart lets the surface move undamped again, the fade's time kept.
    gWaveEfctRestartWave(gw);
    EXPECT_EQ(gw->stopFlg, 0);
    EXPECT_GT(gw->time, 2.0f);
}

TEST_F(Wave, LongStepsRunAsTheLargestStableOneAndTinyOnesDoNothing) {
    gWaveWork* a = Work(64, 40);
    gWaveWork* b = Work(64, 40);
    gWaveEfctMakeWave(a, 30, 20, 10.0f);
    gWaveEfctMakeWave(b, 30, 20, 10.0f);
    gWaveEfctUpdate(a, 0.1f);
    // The largest stable step for this grid and wave speed. The 0.1 s step above has to give the
    // same heights, so the excess time is dropped and not made up in further steps.
    gWaveEfctUpdate(b, 0.0833656f);
    const std::vector<float> ga = Grid(Cur(a), a), gb = Grid(Cur(b), b);
    for (size_t n = 0; n < ga.size(); n++) ASSERT_NEAR(ga[n], gb[n], 1e-4f) << n;
    const std::vector<float> before = Grid(Cur(a), a);
    // Both are too close to zero to count as a step, the negative one included.
    gWaveEfctUpdate(a, 0.000005f);
    gWaveEfctUpdate(a, -0.000004f);
    // The long step left current at 1. Two further steps would bring it back to 1, so the heights
    // are compared as well.
    EXPECT_EQ(a->current, 1) << "no step taken";
    EXPECT_EQ(Grid(Cur(a), a), before);
}

TEST_F(Wave, AlphaClampedAndUsedOnlyForTextures) {
    gWaveWork* gw = Work(64, 40);
    gWaveEfctSetAlpha(gw, 300);
    EXPECT_EQ(gw->alpha, 255);
    gWaveEfctSetAlpha(gw, -5);
    EXPECT_EQ(gw->alpha, 0);
    // Alpha is 0 at this point, yet the vertices below have to carry 128, the GS value for 1.0.
    gWaveEfctDraw(gw);
    ASSERT_FALSE(Vertices().empty());
    for (const PktVertex& v : Vertices()) ASSERT_EQ(v.alpha(), 128u) << "a screen copy draws opaque";
    gWaveEfctSetFlg(gw, GWAVE_FLG_TEXTURE, 1);
    // The result is the part of the asked bits that is set, so the unset 0x2 drops out.
    EXPECT_EQ(gWaveEfctCheckFlg(gw, GWAVE_FLG_TEXTURE | 0x2), GWAVE_FLG_TEXTURE);
    // Set by hand: this work began as a screen copy and is turned into a texture one without a new
    // set-up.
    gw->tex_id = static_cast<int>(screentypes::FAKE_TEX);
    gWaveEfctSetAlpha(gw, 77);
    gWaveEfctDraw(gw);
    for (const PktVertex& v : Vertices()) ASSERT_EQ(v.alpha(), 77u);
}

TEST_F(Wave, ScreenCopyIntoATemporaryTextureThenTheMesh) {
    gWaveWork* gw = Work(100, 50);   // 15 x 12 nodes
    // Moved away from the origin after set-up, so that the offsets expected below show the
    // position.
    gw->x = 20;
    gw->y = 10;
    gWaveEfctMakeWave(gw, 50, 25, 10.0f);
    gWaveEfctUpdate(gw, 0.05f);
    ASSERT_EQ(gw->z16, 1);
    gWaveEfctDraw(gw);
    EXPECT_EQ(TexTmpCount(), 0) << "the copy's texture is given back";
    ASSERT_EQ(sentChains.size(), 2u) << "the copy, then the mesh";
    const int W = gGraphicBufferW();
    // Cleared in the rectangle's columns, copied in the draw buffer's.
    const int scissors = static_cast<int>(Chain(GS_SCISSOR_1, 0).size());
    // The rectangle and the buffer are both covered in columns of 32 pixels, one scissor each,
    // rounded up: 100 pixels need (100 + 31) / 32 = 4. The other three are single writes around
    // them.
    EXPECT_EQ(scissors, 2 + (100 + 31) / 32 + (W + 31) / 32 + 1);
    EXPECT_EQ(Chain(GS_TEX0_1, 0).front(), gGetDrawBufTex0());
    // The offset moves the picture so that pixel 20 of the screen lands at the copy's left edge.
    // With a 640 pixel buffer it would be (20 - 320) * 16 + 0x7FF8 = 0x6D38.
    EXPECT_EQ(Chain(GS_XYOFFSET_1, 0).front() & 0xffff, static_cast<uint64_t>((20 - W / 2) * 16 + 0x7FF8));
    // The last write of the copy puts the frame buffer back as the target, or the mesh would be
    // drawn into the copy.
    EXPECT_EQ(Chain(GS_FRAME_1, 0).back(), zuGraphicFrameBufferMask(0));
    // Two strips a band: columns 0..6 and 6..14, two vertices a column.
    const std::vector<PktVertex>& vs = Vertices(1);
    // Column 6 is in both strips of a band, hence dw + 1 columns: 11 bands of 2 * 16 vertices make
    // 352.
    ASSERT_EQ(vs.size(), static_cast<size_t>((gw->dh - 1) * 2 * (gw->dw + 1)));
    EXPECT_EQ(static_cast<int>(Chain(GS_PRIM, 1).size()), 2 * (gw->dh - 1));
    const float cw = 100.0f / 14.0f;
    const int X0 = gGraphicDrawX0();
    EXPECT_FALSE(vs[0].kick()) << "column 0 only starts the strip";
    EXPECT_TRUE(vs[2].kick());
    // Vertex 2 is the first of column 1, one cell of 100 / 14 = 7.14 pixels in from x 20. The 24
    // units taken off are 1.5 pixels.
    EXPECT_EQ(X(vs[2].xyz), static_cast<int>((static_cast<float>(X0 + 20) + cw) * 16.0f - 24.0f));
    // The first strip ends on column 6, the second ends on the last column,
    // one pixel further right.
    const PktVertex& last = vs[2 * 7 + 2 * 9 - 1];
    EXPECT_EQ(X(last.xyz), static_cast<int>((static_cast<float>(X0 + 20) + cw * 14.0f) * 16.0f - 24.0f) + 16);
}

TEST_F(Wave, FullScreenCopiesIntoTheZBufferMemory) {
    gWaveWork* gw = Work(640, 448);
    gWaveEfctDraw(gw);
    EXPECT_EQ(TexTmpCount(), 0);
    ASSERT_GE(sentChains.size(), 2u);
    const u_int A = zuGraphicZBufferAddress();
    // The frame register counts its base in units of 2048 words and the texture register in units
    // of 64, so the same address is divided differently in the two checks.
    EXPECT_EQ(Chain(GS_FRAME_1, 0).front() & 0x1ff, A / 2048);
    EXPECT_EQ((Chain(GS_FRAME_1, 0).front() >> 16) & 0x3f, 640u / 64);
    // The mesh reads the copy as a 1024 x 512 texture at the same memory.
    const uint64_t tex0 = Chain(GS_TEX0_1, 1).front();
    EXPECT_EQ(tex0 & 0x3fff, A / 64);
    EXPECT_EQ((tex0 >> 26) & 0xf, 10u);
    EXPECT_EQ((tex0 >> 30) & 0xf, 9u);
    size_t vertices = 0;
    // Chain 0 is the copy. The mesh may be spread over several chains, so its vertices are added
    // up over the rest.
    for (size_t i = 1; i < sentChains.size(); i++) vertices += Vertices(static_cast<int>(i)).size();
    // 99 bands, two vertices a column, and 92 + 1 columns because the strips of a band share one.
    EXPECT_EQ(vertices, static_cast<size_t>(99 * 2 * 93));
}

TEST_F(Wave, CopyTextureThatCannotBeHadOrLockedSkipsTheDraw) {
    gWaveWork* gw = Work(100, 50);
    failTmpLocks = true;
    // Emptied first, so the last line of the log can only come from this draw.
    EePrintfClear();
    gWaveEfctDraw(gw);
    EXPECT_TRUE(sentChains.empty()) << "no copy into another owner's pages";
    // The texture that was obtained but could not be locked must be released as well.
    EXPECT_EQ(TexTmpCount(), 0);
    ASSERT_FALSE(EePrintfLog().empty());
    EXPECT_EQ(EePrintfLog().back(), "Tbuf lock fail\n");
}

TEST_F(Wave, TextureModeTakesTheTextureSizeAndRefusesAMissingOne) {
    works_.emplace_back();
    gWaveWork* gw = &works_.back();
    ASSERT_EQ(gWaveEfctInitWorkUseTex(gw, 5, 6, 5.7f, static_cast<int>(screentypes::FAKE_TEX)), 1);
    EXPECT_EQ(gw->w, 256);
    EXPECT_EQ(gw->h, 128);
    EXPECT_EQ(gWaveEfctCheckFlg(gw, GWAVE_FLG_TEXTURE), GWAVE_FLG_TEXTURE);
    gWaveEfctDraw(gw);
    EXPECT_EQ(sentChains.size(), 1u) << "no screen copy";
    works_.emplace_back();
    // No texture has this id. The set-up has to fail before it allocates, which the null h0 below
    // shows.
    EXPECT_EQ(gWaveEfctInitWorkUseTex(&works_.back(), 0, 0, 5.7f, 0x7777), 0);
    EXPECT_EQ(works_.back().h0, nullptr);
}

}  // namespace

namespace {

// A 1024 texel width ends at 1024 * 16 = 0x4000, one more than the 14 bits of the U field hold. It
// would wrap to 0 and draw the last cell backwards across the whole picture, so the coordinate is
// held at 0x3FFF.
TEST_F(Wave, AFullWidthTextureKeepsItsLastColumnAtTheEdge) {
    Make({0x2345, 1024, 64, 0});
    works_.emplace_back();
    gWaveWork* gw = &works_.back();
    ASSERT_EQ(gWaveEfctInitWorkUseTex(gw, 0, 0, 5.7f, 0x2345), 1);
    gWaveEfctDraw(gw);
    int zeros = 0;
    uint64_t top = 0;
    for (size_t i = 0; i < sentChains.size(); i++)
        for (uint64_t uv : Chain(GS_UV, static_cast<int>(i))) {
            zeros += (uv & 0x3fff) == 0;
            top = std::max(top, uv & 0x3fff);
        }
    // Column 0 has two vertices in each band. A wrapped last column would add as many zeros again.
    EXPECT_EQ(zeros, 2 * (gw->dh - 1)) << "only column 0 reads texel 0";
    EXPECT_EQ(top, 0x3FFFu);
}

}  // namespace
