// 2D animation objects: frame selection with loops, the values computed at
// binding, queries, shared fake textures, depth order, and the blocks that
// are not bound.
#include <bit>

#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_key.h"
#include "tests/src/game/efct/sprite/sprite_fixture.h"

namespace sprite {
namespace {

using TwoDAnim = SpriteTest;

// Objects bound to blocks in memory.
class TwoDAnimMem : public SpriteTest {
protected:
    // The block belongs to the fixture and the object to objs_, so a test destroys neither. Each
    // call builds a new block, so two bindings made here share no data.
    EfctCtrl2DObj* Bind(const mk::TwoDoDesc& d) {
        void* block = Place(mk::BuildTwoDo(d));
        objs_.push_back(EfctCtrl2DObjCreateOnMemData(block));
        return objs_.back();
    }
    // Objects go first because they point into blocks that the base class frees, and because the
    // base class then counts the remaining heap blocks.
    void TearDown() override {
        for (EfctCtrl2DObj* o : objs_) EfctCtrl2DObjDestroyDirect(o);
        SpriteTest::TearDown();
    }
    std::vector<EfctCtrl2DObj*> objs_;
};

// Aims at the middle of a frame's sixtieth of a second: At(3) is 3.5 / 60, which cuts back to
// frame 3. At exactly 3 / 60, float rounding could fall just short and select frame 2.
float At(int frame) { return (static_cast<float>(frame) + 0.5f) / 60.0f; }

TEST_F(TwoDAnimMem, LoopedFrameSelection) {
    EfctCtrl2DObj* obj = Bind(mk::TwoDoSampleDesc(1, 10));
    ASSERT_EQ(obj->total_frame, 10);
    // Loop start frame 6; a loop end at or above 0 loops to the last frame
    // (10), a loop of 4 frames counted as 5 steps.
    const struct {
        // start 0.1 s is frame 6. Two loops of 4 frames delay the end from frame 10 to 10 + 2 x 4
        // = 18, and 19 shows 19 - 8 = 11. Frame 13 lies five steps before 18 and so shows 10 too.
        // Endless loops repeat from the start in five steps: for 23, (23 - 6) % 5 = 2, giving 6 +
        // 2 = 8.
        int frame, loopNums;
        float start, end;
        int expected;
        const char* what;
    } cases[] = {
        {30, 0, 0.1f, 0.0f, 30, "no loop: linear"},
        {3, 2, 0.1f, 0.0f, 3, "before the loop start: linear"},
        {6, 2, 0.1f, 0.0f, 6, "at the loop start"},
        {12, 2, 0.1f, 0.0f, 9, "inside the counted loops"},
        {13, 2, 0.1f, 0.0f, 10, "a loop ends on the end frame"},
        {17, 2, 0.1f, 0.0f, 9, "the last loop"},
        {18, 2, 0.1f, 0.0f, 10, "the loops end exactly on the end frame"},
        {19, 2, 0.1f, 0.0f, 11, "then the animation runs on"},
        {10, -1, 0.1f, 0.0f, 10, "endless"},
        {11, -1, 0.1f, 0.0f, 6, "endless wraps to the start"},
        {23, -1, 0.1f, 0.0f, 8, "endless, later"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetLoopedFrame(obj, 0, At(c.frame), c.loopNums, c.start, c.end), c.expected) << c.what;
}

// The return value tells whether the time lies within the animation, not whether something is
// shown: past the end it is 0 while the last frame stays in the slots.
TEST_F(TwoDAnimMem, UpdateShowsTheLastFrameBeyondTheEndAndRebuildsOnlyOnChange) {
    EfctCtrl2DObj* obj = Bind(mk::TwoDoSampleDesc(2, 3));
    // -1 marks a binding for which no frame has been chosen yet.
    EXPECT_EQ(obj->currentFrame, -1);
    EXPECT_EQ(EfctCtrl2DObjUpdate(obj, At(1), 0, 0, 0, 0), 1);
    // A frame is a row of records, one per part, so adding 1 to the row's start gives the record
    // of part 1.
    EXPECT_EQ(obj->currentPFrame[1], EfctCtrl2DObjGetTopFrame(obj, 1) + 1);
    // The same frame again: the slots are not touched.
    obj->currentPFrame[1] = nullptr;
    // A rebuild would refill the slot cleared above, so finding it still null shows that the
    // update left the slots alone.
    EXPECT_EQ(EfctCtrl2DObjUpdate(obj, At(1), 0, 0, 0, 0), 1);
    EXPECT_EQ(obj->currentPFrame[1], nullptr);
    EXPECT_EQ(EfctCtrl2DObjUpdate(obj, At(7), 0, 0, 0, 0), 0) << "past the end";
    EXPECT_EQ(obj->currentFrame, 2);
    EXPECT_EQ(obj->currentTopFrame, EfctCtrl2DObjGetTopFrame(obj, 2));
    EXPECT_EQ(obj->currentPFrame[1], EfctCtrl2DObjGetTopFrame(obj, 2) + 1);
    // Frame 99 of a three-frame animation gives the row of frame 2, so the lookup itself stays
    // inside the table.
    EXPECT_EQ(EfctCtrl2DObjGetTopFrame(obj, 99), EfctCtrl2DObjGetTopFrame(obj, 2));
    EXPECT_EQ(EfctCtrl2DObjUpdateByFrameNo(obj, 5, 0, 0, 0, 0), 0);
    // The update by time stores the clamped number 2, this one stores 5. currentFrame is therefore
    // no index into the frame table after an update by number.
    EXPECT_EQ(obj->currentFrame, 5) << "the number as passed";
}

// Frame -1 (a time just before the start) on a fresh binding is the first
// frame, as it is later: the slots are filled, not left empty.
TEST_F(TwoDAnimMem, AFreshObjectBeforeItsStartShowsTheFirstFrame) {
    // A fresh object already holds currentFrame -1, so merely comparing it with the requested -1
    // would report no change and leave the slots null. Each pass needs its own binding, because
    // the first update ends that state.
    for (bool byNumber : {false, true}) {
        EfctCtrl2DObj* obj = Bind(mk::TwoDoSampleDesc(2, 3));
        EXPECT_EQ(byNumber ? EfctCtrl2DObjUpdateByFrameNo(obj, -1, 0, 0, 0, 0)
                           : EfctCtrl2DObjUpdate(obj, -1.5f / 60.0f, 0, 0, 0, 0),
                  1);
        EXPECT_EQ(obj->currentPFrame[1], EfctCtrl2DObjGetTopFrame(obj, 0) + 1) << byNumber;
    }
    EfctCtrl2DObj* obj = Bind(mk::TwoDoSampleDesc(2, 3));
    zuFVec st{}, diff{};
    zuSVec crop{};
    // The query selects the frame itself, with no update call before it. -0.01 s is 0.6 of a frame
    // before the start and must still read frame 0.
    EfctCtrl2DGetSTAnimData2(obj, 1, -0.01f, 0, 0, 0, &st, &diff, &crop);
    EXPECT_EQ(st.x, EfctCtrl2DObjGetTopFrame(obj, 0)[1].s1);
}

TEST_F(TwoDAnimMem, NegativeLoopEndsNeverLeaveTheFrameTable) {
    EfctCtrl2DObj* obj = Bind(mk::TwoDoSampleDesc(2, 3));
    // A loop end of -0.5 s is 30 frames long, ten times the whole animation, so it cannot name a
    // frame of this table. Whatever the loop count, the chosen frame has to stay within 0 to 2.
    for (int loops : {-1, 1, 3})
        for (int f = 0; f < 200; f += 7) {
            zuFVec st;
            EfctCtrl2DGetSTAnimData4(obj, 1, At(f), loops, 0.01f, -0.5f, &st);
            ASSERT_GE(obj->currentFrame, 0);
            ASSERT_LT(obj->currentFrame, 3);
        }
    EXPECT_GE(GetLoopedFrame(obj, 0, At(40), -1, 0.1f, -0.5f), 0) << "a loop of one frame from the start";
    zuFVec st[4];
    EfctCtrl2DGetSTAnimDataByFrame(obj, 1, -2, 4, st);   // frames -2 .. 1, clamped
    // The four entries stand for frames -2, -1, 0 and 1. Entry 0 is clamped to frame 0, which is
    // what entry 2 holds anyway.
    EXPECT_FLOAT_EQ(st[0].x, st[2].x);
    EfctCtrl2DGetSTAnimDataByFrame(obj, 2, 0, 4, st);    // part out of range: nothing read
}

TEST_F(TwoDAnimMem, BindingPlacesSTOneTexelInsideWithMasksAndOffsets) {
    mk::TwoDoDesc d = mk::TwoDoSampleDesc(2, 2);
    d.parts[1].texW = 48;               // GS width 64
    d.parts[1].u[0] = 0.25f;
    d.parts[1].u[1] = 0.5f;
    d.frames[1][1].offsetU = 0.125f;
    d.frames[1][1].scaleX = 2.0f;
    d.frames[1][1].scaleY = 3.0f;
    EfctCtrl2DObj* obj = Bind(d);
    const EfctCtrl2DParts& p = obj->top_parts[1];
    EXPECT_EQ(p.gs_tex_w, 64);
    EXPECT_EQ(p.gs_tex_h, 64);
    const EfctCtrl2DFrame& fr = EfctCtrl2DObjGetTopFrame(obj, 1)[1];
    const float uL = 0.375f;
    // The crop runs from 0.25 + 0.125 = 0.375 to 0.5 + 0.125 = 0.625 of 48 texels, that is 18 to
    // 30. Over the width of 64 this is 0.28125 to 0.46875, and one texel inwards gives 0.296875 to
    // 0.453125. The margin keeps filtering from blending in texels next to the crop.
    EXPECT_FLOAT_EQ(fr.s1, uL * 48 / 64 + 1.0f / 64);
    EXPECT_FLOAT_EQ(fr.s2, 0.625f * 48 / 64 - 1.0f / 64);
    EXPECT_FLOAT_EQ(fr.t1, 1.0f / 64);
    EXPECT_FLOAT_EQ(fr.t2, 1.0f - 1.0f / 64);
    // The crop is 30 - 18 = 12 texels wide, rounded up to the power of two 16, so the mask is 15.
    // The fixed part below is 18 & ~15 = 16.
    EXPECT_EQ(fr.umask, 15) << "P(12) - 1";
    EXPECT_EQ(fr.vmask, 63);
    EXPECT_EQ(fr.ufix, 16) << "18 with the mask bits cleared";
    EXPECT_EQ(fr.vfix, 0);
    EXPECT_FLOAT_EQ(fr.uvVec.x, 18.0f);
    EXPECT_FLOAT_EQ(fr.uvVec.z, 30.0f);
    EXPECT_FLOAT_EQ(fr.scale.z, 2.0f);
    EXPECT_FLOAT_EQ(fr.scale.w, 3.0f);
    // Offsets by the program's 0.1, one unit below the nearest float.
    const float tenth = std::bit_cast<float>(0x3DCCCCCCu);
    // Compared exactly on purpose: ten times this tenth falls one float below 1, while ten times
    // the nearest float to 0.1 rounds to 1. EXPECT_FLOAT_EQ would accept both.
    EXPECT_EQ(p.diff.z, 10.0f * tenth);
    EXPECT_NE(p.diff.z, 1.0f);

    zuFVec st, diff;
    zuSVec crop;
    EXPECT_EQ(EfctCtrl2DGetSTAnimData2(obj, 1, At(1), 0, 0, 0, &st, &diff, &crop), 1);
    EXPECT_EQ(st.x, fr.s1);
    EXPECT_EQ(crop.x, 18);
    EXPECT_EQ(crop.z, 30);
    // The part's diff is kept unscaled and the query applies the frame's scale: x by 2 gives about
    // -1, w by 3 about 3.
    EXPECT_FLOAT_EQ(diff.x, -5.0f * tenth * 2.0f);
    EXPECT_FLOAT_EQ(diff.w, 10.0f * tenth * 3.0f);
    // With repeat counts 3 and 2 the right edge moves out to three crop widths, 0.296875 + 3 x
    // 0.15625 = 0.765625. crop then carries the mask 15 and the fixed part 16 in place of the
    // texel range 18 to 30.
    EfctCtrl2DGetSTAnimData3(obj, 1, At(1), 0, 0, 0, &st, &diff, &crop, 3, 2);
    EXPECT_FLOAT_EQ(st.z, fr.s1 + (fr.s2 - fr.s1) * 3);
    EXPECT_EQ(crop.x, 15);
    EXPECT_EQ(crop.z, 16);
    int uv[4];
    float d4[4];
    EfctCtrl2DGetUVAnimData(obj, 1, At(1), 0, 0, 0, uv, d4);
    EXPECT_EQ(uv[0], 24) << "crop 0..63: (0.25 + 0.125) x 64";
    EXPECT_EQ(uv[2], 16);
}

TEST_F(TwoDAnimMem, ColoursAndTheirDefaults) {
    mk::TwoDoDesc d = mk::TwoDoSampleDesc(1, 1);
    d.frames[0][0].mcol[0] = 200;
    d.frames[0][0].mamb[0] = 100;   // 300 kept to 8 bits
    EfctCtrl2DObj* obj = Bind(d);
    EfctCtrl2DObjUpdate(obj, 0, 0, 0, 0, 0);
    u32 rgba = 0;
    EfctCtrl2DGetCurrentColorAnimDataTag(obj, 0, &rgba, 255);
    // Red is 200 + 100 = 300, and 300 - 256 = 44 remains in its byte. Alpha is 128 x 255 times a
    // factor just under 1/255, which lands just below 128 and is cut to 127. Red sits in the
    // lowest byte, alpha in the highest.
    EXPECT_EQ(rgba, 44u | 128u << 8 | 128u << 16 | 127u << 24) << "1/255 is one unit below: 127";
    EfctColorVector c;
    EfctCtrl2DGetCurrentEfctColorAnimData(obj, 0, &c);
    // This query returns the sum at full width, so values above 255 reach the caller.
    EXPECT_EQ(c.r, 300);
    EXPECT_EQ(c.a, 128);
    EfctCtrl2DGetCurrentColorAnimDataTag(obj, 1, &rgba, 255);
    EXPECT_EQ(rgba, 0x80808080u) << "out of range: the default";
    // A null object is accepted too and yields the default colour.
    EfctCtrl2DGetCurrentEfctColorAnimData(nullptr, 0, &c);
    EXPECT_EQ(c.g, 128);
}

// Both objects point at the same block, and the texture numbers live in its parts. A fake set
// through one object therefore shows through the other, and binding a third object to the block
// undoes it for them all.
TEST_F(TwoDAnimMem, FakeTexturesAreSharedAndANewBindingRestoresThem) {
    const mk::TwoDoDesc d = mk::TwoDoSampleDesc(2, 1);
    void* block = Place(mk::BuildTwoDo(d));
    EfctCtrl2DObj a{}, b{};
    EfctCtrl2DObjInitOnMemData(&a, block);
    EfctCtrl2DObjInitOnMemData(&b, block);
    EXPECT_EQ(EfctCtrl2DSetFakeTex(&a, 1, 77), 2) << "returns the part's own texture";
    EXPECT_EQ(EfctCtrl2DGetObjectTexID(&b, 1), 77u);
    // Neither texture 0 nor part 2 of a two-part block is accepted. Both calls return 0, and the
    // 77 read back below shows that the earlier fake survived.
    EXPECT_EQ(EfctCtrl2DSetFakeTex(&a, 1, 0), 0);
    EXPECT_EQ(EfctCtrl2DSetFakeTex(&a, 2, 5), 0);
    u32 ids[4] = {};
    EXPECT_EQ(EfctCtrl2DGetObjectTexIDs(&b, ids, 4), 1u);
    EXPECT_EQ(ids[1], 77u);
    EXPECT_EQ(ids[2], 0u) << "no more than the parts";
    EfctCtrl2DObj c{};
    EfctCtrl2DObjInitOnMemData(&c, block);
    EXPECT_EQ(EfctCtrl2DGetObjectTexID(&b, 1), 2u) << "binding resets the real textures";
    EfctCtrl2DSetFakeTex(&a, 0, 9);
    // Returns the fake that was in force, 9, and puts the part's own texture 1 back. Set through a
    // and reset through b, it is gone for a as well.
    EXPECT_EQ(EfctCtrl2DResetFakeTex(&b, 0), 9u);
    EXPECT_EQ(EfctCtrl2DGetObjectTexID(&a, 0), 1u);
}

TEST_F(TwoDAnimMem, DepthOrderKeepsIndexOrderForEqualDepths) {
    mk::TwoDoDesc d = mk::TwoDoSampleDesc(4, 1);
    const float depth[] = {1.0f, 0.0f, 1.0f, -2.0f};
    for (int o = 0; o < 4; o++) d.frames[0][o].trans.z = depth[o];
    // The sort is given the parts as well as the frames. Zeroing this z leaves part 2 at depth 1,
    // level with part 0, which creates the tie.
    d.parts[2].luPos.z = 0.0f;
    EfctCtrl2DObj* obj = Bind(d);
    int order[4];
    // order[i] is the part at place i, by rising depth: part 3 at -2, part 1 at 0, then parts 0
    // and 2, both at 1, lower index first.
    EfctCtrl2DSortObjNo(EfctCtrl2DObjGetTopFrame(obj, 0), obj->top_parts, order, 4);
    EXPECT_EQ(order[0], 3);
    EXPECT_EQ(order[1], 1);
    EXPECT_EQ(order[2], 0);
    EXPECT_EQ(order[3], 2);
    zuFVec st[4], diff[4];
    zuSVec crop[4];
    // The results follow the sorted order as well, so st[0] belongs to part 3, not part 0.
    EfctCtrl2DGetSTAnimDatas(obj, 4, 0.0f, 0, 0, 0, st, diff, crop);
    EXPECT_EQ(obj->currentParts[0], obj->top_parts + 3) << "slots in depth order";
    EXPECT_EQ(st[0].x, EfctCtrl2DObjGetTopFrame(obj, 0)[3].s1);
}

TEST_F(TwoDAnim, BlocksThatDoNotFitAreNotBound) {
    const mk::TwoDoDesc d = mk::TwoDoSampleDesc(2, 3);
    const struct {
        mk::TwoDoBreak how;
        const char* what;
    } cases[] = {
        {mk::TwoDoBreak::Short, "one byte short of its counts"},
        {mk::TwoDoBreak::TooManyParts, "33 parts"},
        {mk::TwoDoBreak::NoFrames, "no frames"},
        {mk::TwoDoBreak::NegativeParts, "-1 parts"},
    };
    for (const auto& c : cases) {
        AddAnim(mk::BuildTwoDo(d, c.how));
        EfctCtrl2DObj* obj = EfctCtrl2DObjCreate("fx");
        // Creation by name returns an object even when its block is refused; obj_num 0 is the sign
        // that nothing was bound. Callers can't rely on a null check here.
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->obj_num, 0) << c.what;
        // The nines are markers: a query on an unbound object returns 0 and must leave the output
        // as it was.
        zuFVec st{9, 9, 9, 9};
        EXPECT_EQ(EfctCtrl2DGetSTAnimData4(obj, 0, 0.0f, 0, 0, 0, &st), 0) << c.what;
        EXPECT_EQ(st.x, 9.0f) << c.what;
        EXPECT_EQ(EfctCtrl2DGetObjectTexID(obj, 0), 0u) << c.what;
        EfctCtrl2DObjDestroy(obj);
        // Each case registers "fx" anew, so the control work holding the old entry goes before its
        // archive, and a new one is ready for the next AddAnim. Clearing archive_ keeps TearDown
        // from releasing the same archive twice.
        EfctControlWorkDestroy();
        DarFixtureRelease(archive_);
        archive_ = nullptr;
        EfctControlWorkCreate();
    }
    AddAnim(mk::BuildTwoDo(d));
    EfctCtrl2DObj* obj = EfctCtrl2DObjCreate("fx");
    EXPECT_EQ(obj->obj_num, 2) << "the good block through the list";
    EXPECT_STREQ(obj->name, "fx");
    EXPECT_NE(obj->list, nullptr);
    EfctCtrl2DObjDestroy(obj);
    // Creation by entry number returns null for 0 and for a number not in the archive, unlike
    // creation by name. An object made this way has an empty name and is destroyed with the Direct
    // variant.
    EXPECT_EQ(EfctCtrl2DObjCreateDirect(0), nullptr);
    EXPECT_EQ(EfctCtrl2DObjCreateDirect(12345), nullptr);
    EfctCtrl2DObj* direct = EfctCtrl2DObjCreateDirect(static_cast<int>(FX_ENTRY));
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->obj_num, 2);
    EXPECT_EQ(direct->name[0], '\0');
    EfctCtrl2DObjDestroyDirect(direct);
}

TEST_F(TwoDAnim, ReloadedDataIsBoundAgain) {
    // The two entries differ in their number of parts, 2 and 1, so obj_num shows which block the
    // object is bound to.
    archive_ = DarFixtureAdd({CdDarEntry{FX_ENTRY, 0, mk::BuildTwoDo(mk::TwoDoSampleDesc(2, 3))},
                              CdDarEntry{FX_ENTRY + 1, 0, mk::BuildTwoDo(mk::TwoDoSampleDesc(1, 1))}});
    EfctBasicControlWorkAddAnimData(DarDataAddress(FX_ENTRY), "fx", static_cast<int>(FX_ENTRY));
    EfctCtrl2DObj* obj = EfctCtrl2DObjCreate("fx");
    ASSERT_EQ(obj->obj_num, 2);
    EfctCtrl2DCheckRefresh(obj);
    EXPECT_EQ(obj->anim, DarDataAddress(FX_ENTRY)) << "unchanged: not bound again";
    // The entry reloaded elsewhere: the list is marked and the object follows.
    EfctDataListSetDarID(obj->list, static_cast<int>(FX_ENTRY + 1));
    EfctDataListSetInvalidData(obj->list, 1);
    EfctCtrl2DCheckRefresh(obj);
    EXPECT_EQ(obj->anim, DarDataAddress(FX_ENTRY + 1));
    EXPECT_EQ(obj->obj_num, 1);
    // Rebinding returns to -1, so the next update fills the slots from the new block whichever
    // frame was shown before.
    EXPECT_EQ(obj->currentFrame, -1);
    EfctCtrl2DObjDestroy(obj);
}

TEST(TwoDAnimNames, FileNamesAreBounded) {
    char file[128];
    EXPECT_STREQ(Efct2DAnimAnimDataFileFullPassName("fx", file), "works/conv/menu/fx/fx.2do");
    EXPECT_STREQ(Efct2DAnimTexDataFileFullPassName("fx", file), "works/conv/dar/fx_2do.dar");
    const std::string longName(300, 'a');
    // A 300-character name is cut so that 127 characters and the terminator fill the 128-byte
    // buffer exactly. Callers have to supply a buffer of that size.
    EXPECT_EQ(std::strlen(Efct2DAnimAnimDataFileFullPassName(longName.c_str(), file)), 127u);
}

}  // namespace
}  // namespace sprite
