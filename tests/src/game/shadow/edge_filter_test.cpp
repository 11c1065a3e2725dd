// The edge filter: ids, the one-sprite passes of a part frame, edges in
// pixels and the temporary.
#include "src/game/g_edge_filter.h"
#include "src/sys/s_tex_tmp.h"
#include "tests/src/game/shadow/shadow_fixture.h"

namespace {

using Edge = ShadowTest;

TEST_F(Edge, IdsRunThroughTheRangeByTheStep) {
    EXPECT_EQ(gEdgeFilterID(), -1) << "mode 0";
    EXPECT_EQ(gEdgeFilterIDCheck(140), -1);
    gEdgeFilterMode(G_EDGE_AUTO_ID);
    std::vector<int> ids;
    // The range 130 to 255 holds 126 ids, so index 125 is the last of them and index 126 starts
    // again at 130.
    for (int i = 0; i < 128; i++) ids.push_back(gEdgeFilterID());
    EXPECT_EQ(ids[0], 130);
    EXPECT_EQ(ids[125], 255);
    EXPECT_EQ(ids[126], 130);
    gEdgeFilterSetIDRange(130, 135);
    gEdgeFilterSetIDStep(3);
    // In this mode the argument is ignored. The loop above ended on 131, so getting 130 here also
    // shows that a new range or step restarts the count.
    EXPECT_EQ(gEdgeFilterIDCheck(7), 130);
    EXPECT_EQ(gEdgeFilterIDCheck(7), 133);
    EXPECT_EQ(gEdgeFilterIDCheck(7), 130) << "136 is past the range";
    gEdgeFilterMode(G_EDGE_OWN_ID);
    EXPECT_EQ(gEdgeFilterIDCheck(-1), 130);
    // An id given by the caller is kept although 200 lies outside 130 to 135, while -1 takes the
    // start of the range.
    EXPECT_EQ(gEdgeFilterIDCheck(200), 200);
}

TEST_F(Edge, APartFrameDrawsEachPassAsOneSprite) {
    gEdgeFilterMode(G_EDGE_OWN_ID);
    for (int part : {0, 1}) {
        SCOPED_TRACE(part);
        gGraphicSetPartFrame(part);
        gEdgeFilterExecPre();
        PrimsNow();
        GsRecordClear();
        gEdgeFilterExec();
        size_t n = PrimsNow().size();
        int bw = gGraphicBufferW();
        // In a full frame one pass is cut into columns of 32 pixels and two passes into columns of
        // 64, rounded up: a width of 640 would give 20 + 2 * 10 = 40 sprites. In a part frame the
        // three passes take one sprite each.
        EXPECT_EQ(n, part ? 3u : static_cast<size_t>((bw + 31) / 32 + 2 * ((bw + 63) / 64)));
    }
    gGraphicSetPartFrame(0);
}

TEST_F(Edge, EdgesWhereIdsDifferOnly) {
    GsDrawSetEnabled(true);
    // Edge pixels lie on both sides of a border between ids; in id colours
    // only the side of an id with a colour changes (id 0 has none).
    struct Case {
        int mode, id, edges;
    };
    const Case cases[] = {
        {G_EDGE_OWN_ID, 140, 2},
        {G_EDGE_OWN_ID, 100, 0},   // below the range: counts as id 0
        {G_EDGE_ID_COLOR, 140, 1},
        {G_EDGE_OFF, 140, 0},
    };
    zuFVec red{1, 0, 0, 1};
    gEdgeFilterIDColor(140, &red);
    zuFVec edge{0, 1, 0, 1};
    gEdgeFilterColor(&edge);
    int w = gGraphicDrawBufferW(), h = gGraphicDrawBufferH();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.id);
        gEdgeFilterMode(c.mode);
        Wall(1000, 40, 40, 40);
        PrimsNow();
        gEdgeFilterExecPre();
        // The square has the wall's colour, so a pixel that differs from 0x282828 was changed by
        // the filter. 40 is a multiple of 8 and therefore reads back exactly from a 16-bit frame
        // too. The id travels in the alpha.
        Fill(w / 2 - 40, h / 2 - 40, w / 2 + 40, h / 2 + 40, 500, 40, 40, 40, c.id);
        PrimsNow();
        int before = TexTmpCount();
        gEdgeFilterExec();
        PrimsNow();
        EXPECT_EQ(TexTmpCount(), before);
        int changed = 0, first = -1;
        for (int x = 0; x < w; x++) {
            uint32_t p = Pixel(x, h / 2) & 0xFFFFFF;
            if (p == 0x282828) continue;
            changed++;
            if (first < 0) first = x;
            if (c.mode == G_EDGE_OWN_ID) {
                EXPECT_GT((p >> 8) & 0xff, 200u) << "the edge colour";
            } else {
                EXPECT_GT(p & 0xff, 200u) << "the id's colour";
            }
        }
        EXPECT_EQ(changed, c.edges);
        if (c.edges) {
            EXPECT_NEAR(first, w / 2 - 40, 1);
        }
    }
}

TEST_F(Edge, AFailedLockSkipsTheFrameAndReturnsTheTemporary) {
    gEdgeFilterMode(G_EDGE_OWN_ID);
    gEdgeFilterExecPre();
    PrimsNow();
    int before = TexTmpCount();
    // Set after gEdgeFilterExecPre so that the failure hits gEdgeFilterExec. The single lock call
    // expected below means that the filter gives up at the first failure.
    lock_fail_from = 0;
    GsRecordClear();
    gEdgeFilterExec();
    EXPECT_EQ(PrimsNow().size(), 0u);
    EXPECT_EQ(TexTmpCount(), before);
    EXPECT_EQ(lock_calls, 1);
}

}  // namespace
