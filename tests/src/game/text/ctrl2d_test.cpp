// 2D layout controls: frames applied to parts, colours and scrolls, the
// refused data, and the single control's self-running animation.
#include <gtest/gtest.h>

#include "src/game/g_ctrl2d.h"
#include "tests/src/game/text/text_fixture.h"
#include "tools/lib/layout_builder.h"

namespace {

// The tests build layout data in memory, bind it to a control and look at the result in the
// control, in its 2D objects or on the GS record. Objects come from a shared pool of OBJECT2D_MAX,
// so a binding that fails or ends is checked by counting what is free.
class Ctrl2d : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        ctrl = std::make_unique<GCtrl2DObj>();
    }
    // Part 0 textured (64 x 32 of texels 0..63 x 0..31), part 1 plain; three
    // frames moving both right by 10 per frame.
    std::vector<unsigned char> Sample(int frames = 3) {
        // The first argument decides whether a part is textured: 0x3D92 makes part 0 textured, 0
        // makes part 1 plain.
        std::vector<mk::LayoutPart> parts = {mk::LayoutQuad(0x3D92, 64, 32, 0, 0, 63, 31),
                                            mk::LayoutQuad(0, 40, 20, 0, 0, 0, 0)};
        std::vector<std::vector<mk::LayoutFrame>> f;
        // Frame 2, for example, has part 0 at (120, 50) and part 1 at (20, 5). With frames at 0
        // the parts remain but no frame follows, which is one of the refused cases.
        for (int i = 0; i < frames; i++) f.push_back({mk::LayoutAt(100.0f + 10 * i, 50), mk::LayoutAt(10.0f * i, 5)});
        return mk::BuildLayout(parts, f);
    }
    // Counts by taking objects until the pool answers null, then gives every one back, so the pool
    // is unchanged afterwards. The pointers are kept because the objects can only be cleared once
    // the count is done.
    int FreeObjects() {
        std::vector<OBJECT2D_W*> t;
        while (OBJECT2D_W* o = gObject2d_SearchWork()) t.push_back(o);
        for (OBJECT2D_W* o : t) gObject2d_ClearWork(o);
        return static_cast<int>(t.size());
    }
    std::unique_ptr<GCtrl2DObj> ctrl;
};

TEST_F(Ctrl2d, FramesPlaceThePartsAndTheLastFrameHolds) {
    std::vector<unsigned char> b = Sample();
    mk::LayoutFrame turned = mk::LayoutAt(77, 5);
    turned.rot[2] = 1.0f;
    std::vector<std::vector<mk::LayoutFrame>> f = {{mk::LayoutAt(100, 50), mk::LayoutAt(0, 5)},
                                                  {mk::LayoutAt(110, 50), mk::LayoutAt(10, 5)},
                                                  {mk::LayoutAt(120, 50), turned}};
    b = mk::BuildLayout({mk::LayoutQuad(0x3D92, 64, 32, 0, 0, 63, 31), mk::LayoutQuad(0, 40, 20, 0, 0, 0, 0)}, f);
    ASSERT_EQ(GCtrl2DDataInit(ctrl.get(), Heap(b)), 1);
    EXPECT_EQ(FreeObjects(), OBJECT2D_MAX - 1) << "one object for the textured part only";
    OBJECT2D_W* o = GCtrl2DGetObject2DWork(ctrl.get(), 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->pos.x, 100);
    EXPECT_EQ(o->pos.z, static_cast<int>(zuGraphicBufferZmax()) - 32);
    EXPECT_EQ(GCtrl2DGetObject2DWork(ctrl.get(), 1), nullptr);
    float w, h;
    GCtrl2DGetObjectSize(ctrl.get(), 1, &w, &h);
    EXPECT_EQ(w, 40.0f);
    EXPECT_EQ(h, 20.0f);
    GCtrl2DSetDataFrame(ctrl.get(), 9);
    // The parts of a frame lie next to each other, so with two parts frame 2 starts at entry 2 *
    // 2. Frame 9 is held to that last frame.
    EXPECT_EQ(ctrl->pframe[0], ctrl->top_pframe + 2 * 2) << "beyond the last frame: the last";
    EXPECT_EQ(ctrl->p_pos[1].x, 77) << "a plain part follows the translation, not the rotation";
    // The offset is added to the frame's own position at once, without setting the frame again:
    // 120 + 5 gives 125.
    GCtrl2DSetObjectOffsetPos(ctrl.get(), 0, 5, 0);
    EXPECT_EQ(o->pos.x, 125);
    GCtrl2DSetDataFrame(ctrl.get(), -3);
    EXPECT_EQ(ctrl->pframe[0], ctrl->top_pframe);
    EXPECT_EQ(GCtrl2DGetObjectPos(ctrl.get(), 2), nullptr) << "index past the parts";
    GCtrl2DDataQuit(ctrl.get());
    EXPECT_EQ(FreeObjects(), OBJECT2D_MAX);
}

TEST_F(Ctrl2d, ScrollAndColourOfAFrame) {
    mk::LayoutFrame f = mk::LayoutAt(0, 0);
    f.offset_u = 0.5f;
    f.shading_type = 0;
    f.mcol[0] = 128;
    f.mamb[0] = 200;
    f.transparency = 0.5f;
    ASSERT_EQ(GCtrl2DDataInit(ctrl.get(), Heap(mk::BuildLayout({mk::LayoutQuad(0x3D92, 64, 32, 0, 0, 63, 31)}, {{f}}))), 1);
    OBJECT2D_W* o = GCtrl2DGetObject2DWork(ctrl.get(), 0);
    // The offset is a fraction of the rectangle: 0.5 x 64 = 32 is added to both sides. The right
    // side goes from 64, one past texel 63, to 96.
    EXPECT_EQ(o->vinfo[0].u, 32) << "half of a 64-texel rectangle";
    EXPECT_EQ(o->vinfo[1].u, 96);
    // Diffuse and ambient are added in eight bits: 328 - 256 = 72. Transparency is scaled to 128
    // as opaque, so 0.5 gives 64.
    EXPECT_EQ(o->vinfo[0].col.x, 72) << "128 + 200 wraps";
    EXPECT_EQ(o->vinfo[0].col.w, 64);
    GsRecordClear();
    GCtrl2DDrawMain(ctrl.get());
    // The textured part goes out as two primitives that are not sprites, so the sprite list stays
    // empty.
    EXPECT_EQ(Sprites().size(), 0u);
    EXPECT_EQ(PrimsNow().size(), 2u) << "drawn through the scratchpad";
}

TEST_F(Ctrl2d, DataThatCannotBeBoundIsRefused) {
    // Refusals are reported on stderr. The capture ends where the text is fetched, so the null
    // case at the end checks the return value only.
    testing::internal::CaptureStderr();
    std::vector<mk::LayoutPart> many(257, mk::LayoutQuad(0x3D92, 8, 8, 0, 0, 7, 7));
    // The frame also has 257 entries, so the data is consistent and only the number of parts is
    // refused.
    std::vector<std::vector<mk::LayoutFrame>> f1(1, std::vector<mk::LayoutFrame>(257));
    EXPECT_EQ(GCtrl2DDataInit(ctrl.get(), Heap(mk::BuildLayout(many, f1))), 0) << "257 parts";
    EXPECT_EQ(GCtrl2DDataInit(ctrl.get(), Heap(Sample(0))), 0) << "no frame";
    // An archive entry shorter than its parts and frames.
    std::vector<unsigned char> b = Sample();
    // The cut data is loaded through an archive, so it has an entry number that both the full and
    // the single control can be given.
    b.resize(b.size() - 96);
    std::vector<unsigned char> dar;
    std::string error;
    ASSERT_TRUE(CdDarBuild({{52000, 0, b}}, 0, dar, error));
    void* p = Heap(dar);
    ASSERT_EQ(DarAdd(p), 0);
    EXPECT_EQ(GCtrl2DDataInit(ctrl.get(), DarDataAddress(52000)), 0);
    GCtrl2DSingleObj single;
    EXPECT_EQ(GCtrl2DSingleInitByDarID(&single, 52000), 0);
    EXPECT_EQ(GCtrl2DSingleInitByDarID(&single, 52001), 0) << "not loaded";
    DarDel(p);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
    EXPECT_EQ(FreeObjects(), OBJECT2D_MAX);
    EXPECT_EQ(GCtrl2DDataInit(ctrl.get(), nullptr), 0);
}

TEST_F(Ctrl2d, FailedBindingReturnsItsObjects) {
    std::vector<OBJECT2D_W*> t;
    // One object is left free for three textured parts, so the binding fails midway. The free
    // count must be 1 again, which shows that an object taken before the failure was returned.
    for (int i = 0; i < OBJECT2D_MAX - 1; i++) t.push_back(gObject2d_SearchWork());
    std::vector<mk::LayoutPart> three(3, mk::LayoutQuad(0x3D92, 8, 8, 0, 0, 7, 7));
    std::vector<std::vector<mk::LayoutFrame>> f(1, std::vector<mk::LayoutFrame>(3));
    EXPECT_EQ(GCtrl2DDataInit(ctrl.get(), Heap(mk::BuildLayout(three, f))), 0);
    EXPECT_EQ(FreeObjects(), 1);
    for (OBJECT2D_W* o : t) gObject2d_ClearWork(o);
}

TEST_F(Ctrl2d, SingleControlAnimatesByItselfAndWraps) {
    std::vector<std::vector<mk::LayoutFrame>> f;
    for (int i = 0; i < 12; i++) f.push_back({mk::LayoutAt(static_cast<float>(i), 0)});
    GCtrl2DSingleObj s;
    ASSERT_EQ(GCtrl2DSingleDataInit(&s, Heap(mk::BuildLayout({mk::LayoutQuad(0x3D92, 8, 8, 0, 0, 7, 7)}, f))), 1);
    // These settings make one draw advance the animation by one frame, which the ASSERT confirms;
    // otherwise the frame numbers below would not hold.
    gSetIPF(1);
    gSetMaxIPF(1);
    gSetDF();
    ASSERT_EQ(gGetDF() * gGetIPF(), 1);
    std::vector<int> seen;
    for (int i = 0; i < 13; i++) {
        // The frame is noted before each draw, so 13 draws give 0 to 11 and then 0 again.
        seen.push_back(s.frame);
        GCtrl2DSingleDrawAutoAnimeFunc(&s);
    }
    EXPECT_EQ(seen[11], 11);
    EXPECT_EQ(seen[12], 0) << "wraps from 11 to 0";
    GCtrl2DSingleSetAlpha(&s, 0.5f);
    // The bound data was built from the earlier frames, so the change takes effect only with the
    // layout built and bound again. The control is quit first to return its object.
    f[0][0].shading_type = 0;
    GCtrl2DSingleDataQuit(&s);
    ASSERT_EQ(GCtrl2DSingleDataInit(&s, Heap(mk::BuildLayout({mk::LayoutQuad(0x3D92, 8, 8, 0, 0, 7, 7)}, f))), 1);
    GCtrl2DSingleSetAlpha(&s, 0.5f);
    GCtrl2DSingleSetDataFrame(&s, 30);
    EXPECT_EQ(s.pframe, s.top_pframe + 11) << "beyond the last frame: the last";
    // Setting the frame computes the colour from the frame and the alpha: 1 x 0.5 x 128 = 64. The
    // corners lie around the centre, so a part 8 wide starts at -4.
    GCtrl2DSingleSetDataFrame(&s, 0);
    EXPECT_EQ(s.p_obj2d->vinfo[0].col.w, 64) << "transparency 1 x alpha 0.5";
    EXPECT_EQ(s.p_obj2d->vinfo[0].pos.x, -4.0f);
    EXPECT_EQ(gObject2d_ZTestType(s.p_obj2d), 1);
    GCtrl2DSingleDataQuit(&s);
    EXPECT_EQ(FreeObjects(), OBJECT2D_MAX);
}

TEST_F(Ctrl2d, SingleControlSwitchingToAPlainPartReturnsItsObject) {
    std::vector<mk::LayoutPart> parts = {mk::LayoutQuad(0x3D92, 8, 8, 0, 0, 7, 7), mk::LayoutQuad(0, 30, 10, 0, 0, 0, 0)};
    std::vector<std::vector<mk::LayoutFrame>> f(2, std::vector<mk::LayoutFrame>(2));
    GCtrl2DSingleObj s;
    ASSERT_EQ(GCtrl2DSingleDataInit(&s, Heap(mk::BuildLayout(parts, f))), 1);
    // 0 stands both for no change and for no such part; 1 means that the part was switched.
    EXPECT_EQ(GCtrl2DSingleSetObjectNo(&s, 0), 0) << "already current";
    EXPECT_EQ(GCtrl2DSingleSetObjectNo(&s, 2), 0) << "no such part";
    EXPECT_EQ(GCtrl2DSingleSetObjectNo(&s, 1), 1);
    // A plain part needs no object, so the pool is full while the control is still bound. The size
    // now comes from part 1, and switching back takes an object again.
    EXPECT_EQ(s.p_obj2d, nullptr);
    EXPECT_EQ(FreeObjects(), OBJECT2D_MAX);
    float w, h;
    GCtrl2DSingleGetObjectSize(&s, &w, &h);
    EXPECT_EQ(w, 30.0f);
    EXPECT_EQ(GCtrl2DSingleSetObjectNo(&s, 0), 1);
    EXPECT_NE(s.p_obj2d, nullptr);
    GCtrl2DSingleDataQuit(&s);
}

}  // namespace
