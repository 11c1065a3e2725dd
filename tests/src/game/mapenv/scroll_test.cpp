// Key-frame curves and texture scrolls: interpolation by key type, frames
// outside the keys and going back, the frame loop and its past-frame tests,
// records refused, handles checked, and the matrix a water scroll writes.
#include "env_fixture.h"
#include "src/game/g_tex_scroll.h"
#include "src/game/sys/g_dt.h"
#include "src/maplibs/water/zu_water.h"

using namespace mk;
using fcurves::KeyInfo;

namespace {

// A curve in the engine heap (the evaluator reads its keys after it).
struct Curve {
    fcurves::CurveData* c;
    explicit Curve(const std::vector<KeyInfo>& keys) {
        // One block holds a 16-byte head with the 20-byte keys right behind it. The evaluator
        // finds the keys by that position, so they cannot live in a separate allocation.
        c = static_cast<fcurves::CurveData*>(zuMalloc(static_cast<int>(16 + 20 * keys.size())));
        *c = {0, static_cast<s32>(16 + 20 * keys.size()), static_cast<s32>(keys.size()), 0};
        std::memcpy(c + 1, keys.data(), 20 * keys.size());
    }
    ~Curve() { zuFree(c); }
    // Starts with a fresh cache each time, so the result does not depend on earlier calls.
    float At(float f) {
        fcurves::EvalCurveCache cache = {0.0f, 0};
        return c->getValue(f, cache);
    }
};

class Scroll : public testing::Test {
protected:
    void SetUp() override {
        zuInitHeap();
        gTexScrollInit();
        // Scroll frames run at 30 a second, so this step moves a scroll by one frame per update.
        gSetDT(1.0f / 30.0f);
    }
    void TearDown() override {
        // Scrolls use their records in place, so they are released before the heap copies are
        // freed.
        gTexScrollRelease();
        Heap.Free();
    }
    envtest::HeapCopies Heap;
};

// The key at the start of a segment decides its type. Frame 15 is halfway from 2 to 4 and gives 3.
// Frame 35 starts from the unknown type 7 and gives 0, not a blend of 10 and -1. Past the last key
// its value holds, and a frame before the first key also gives the last key's value.
TEST_F(Scroll, CurveTypes) {
    // Hermite from 0 to 10 with slopes 4 (start) and 2 (end), unscaled.
    Curve c({{fcurves::tConstant, 0, 1.0f, 0, 0},
             {fcurves::tLinear, 10, 2.0f, 0, 0},
             {fcurves::tHermit, 20, 4.0f, 4.0f, 2.0f},
             {7, 30, 10.0f, 0, 0},
             {fcurves::tLinear, 40, -1.0f, 0, 0}});
    // Frame 22.5 is a quarter of the way from key 20 to key 30. Both slopes come from the key at
    // 20 and apply to t from 0 to 1, not to frames; the sum is -0.09375 + 0.5 + 1 + 4 = 5.40625.
    const float t = 0.25f, p0 = 4.0f, p1 = 10.0f, l = 4.0f, r = 2.0f;
    const float hermite = (2 * p0 - 2 * p1 + l + r) * t * t * t + (-3 * p0 + 3 * p1 - 2 * l - r) * t * t + l * t + p0;
    struct Case {
        float frame, value;
    } cases[] = {{5.0f, 1.0f},   {10.0f, 2.0f},   {15.0f, 3.0f},  {22.5f, hermite}, {35.0f, 0.0f},
                 {40.0f, -1.0f}, {99.0f, -1.0f},  {-3.0f, -1.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frame);
        EXPECT_FLOAT_EQ(c.At(k.frame), k.value);
    }
    Curve one({{fcurves::tLinear, 5, 7.0f, 0, 0}});
    EXPECT_EQ(one.At(-100.0f), 7.0f);
}

// The cache keeps the key found last, so a search can go on from there. Frame 15 lies past key 1
// and gives 10 + 0.5 * 20 = 20; frame 5 is earlier, so a search from key 1 would miss its segment.
TEST_F(Scroll, GoingBackRestartsTheSearch) {
    Curve c({{fcurves::tLinear, 0, 0.0f, 0, 0}, {fcurves::tLinear, 10, 10.0f, 0, 0}, {fcurves::tLinear, 20, 30.0f, 0, 0}});
    fcurves::EvalCurveCache cache = {0.0f, 0};
    EXPECT_FLOAT_EQ(c.c->getValue(15.0f, cache), 20.0f);
    EXPECT_EQ(cache.current_key, 1);
    EXPECT_FLOAT_EQ(c.c->getValue(5.0f, cache), 5.0f);
    EXPECT_EQ(cache.current_key, 0);
    EXPECT_EQ(cache.frame, 5.0f);
}

TEST_F(Scroll, LoopAndPastFrames) {
    ScrollDesc d;
    d.start = 0;
    d.end = 60;
    zuWaterVU1* water = new zuWaterVU1;
    gTexScrollBindBinaryForMapWater(water, Heap(BuildScroll(d)));
    ASSERT_EQ(gTexScrollGetNum(), 1);
    // Nearly to the end of the loop, then one more frame.
    gSetDT(59.5f / 30.0f);
    gTexScrollUpdate();
    EXPECT_FLOAT_EQ(gTexScrollGetFrameF(0), 59.5f);
    EXPECT_EQ(gTexScrollCheckPastFrame(0, 59), 1);
    gSetDT(1.0f / 30.0f);
    // 59.5 + 1 = 60.5 wraps at the end frame 60 to 0.5. This one step passes both the end and the
    // start, so frames 60 and 0 count as passed while 1 is still ahead.
    gTexScrollUpdate();
    EXPECT_NEAR(gTexScrollGetFrameF(0), 0.5f, 1e-4f);
    EXPECT_EQ(gTexScrollGetFrame(0), 0);
    EXPECT_EQ(gTexScrollCheckPastFrame(0, 60), 1);
    EXPECT_EQ(gTexScrollCheckPastFrame(0, 0), 1);
    EXPECT_EQ(gTexScrollCheckPastFrame(0, 1), 0);
    // The float test returns how many frames ago the given frame was passed, or -1 if the last
    // step did not pass it: 60 was half a frame ago, and 0.25 lies a quarter behind 0.5.
    EXPECT_NEAR(gTexScrollCheckPastFrameF(0, 60.0f), 0.5f, 1e-4f);
    EXPECT_NEAR(gTexScrollCheckPastFrameF(0, 0.25f), 0.25f, 1e-4f);
    EXPECT_EQ(gTexScrollCheckPastFrameF(0, 10.0f), -1.0f);
    // Paused and slowed.
    gTexScrollSetUpdateFlag(0, 2);
    EXPECT_EQ(gTexScrollGetUpdateFlag(0), 0);
    gTexScrollUpdate();
    EXPECT_NEAR(gTexScrollGetFrameF(0), 0.5f, 1e-4f);
    gTexScrollSetUpdateFlag(0, 1);
    // Half speed turns the one-frame step into half a frame, from 0.5 to 1.0.
    gTexScrollSetSpeed(0, 0.5f);
    gTexScrollUpdate();
    EXPECT_NEAR(gTexScrollGetFrameF(0), 1.0f, 1e-4f);
    delete water;
}

// Curve 0 is the u offset and curve 2 the u scale. Ten frames along a rise of 3 in 30 give offset
// 1; scale 2 turns that into 1 / 2 on the diagonal and -1 / 2 in the last row. Curves left out act
// as offset 0 and scale 1.
TEST_F(Scroll, WaterScrollWritesTheWholeBaseMatrix) {
    ScrollDesc d;
    d.curves[0] = {{fcurves::tLinear, 0, 0.0f, 0, 0}, {fcurves::tLinear, 30, 3.0f, 0, 0}};
    d.curves[2] = {{fcurves::tConstant, 0, 2.0f, 0, 0}};
    zuWaterVU1* water = new zuWaterVU1;
    // A stray value in a cell the scroll has no curve for, to show that the update writes it too.
    water->m_matTextureBase[2][0] = 9.0f;
    gTexScrollBindBinaryForMapWater(water, Heap(BuildScroll(d)));
    gSetDT(10.0f / 30.0f);
    gTexScrollUpdate();
    const collision::Matrix4& m = water->m_matTextureBase;
    EXPECT_FLOAT_EQ(m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(m[3][0], -0.5f) << "u offset 1 at frame 10, over scale 2";
    EXPECT_FLOAT_EQ(m[3][1], 0.0f);
    EXPECT_EQ(m[2][0], 0.0f) << "the rest is the identity";
    EXPECT_EQ(m[3][3], 1.0f);
    delete water;
}

TEST_F(Scroll, HandlesAndRecords) {
    ScrollDesc d;
    d.texture = 77;
    d.curves[1] = {{fcurves::tLinear, 0, 0.0f, 0, 0}, {fcurves::tLinear, 30, 3.0f, 0, 0}};
    const Bytes good = BuildScroll(d);
    zuWaterVU1* water = new zuWaterVU1;
    // One bind more than there are entries; the extra one is dropped without disturbing the
    // others.
    for (int i = 0; i < TEX_SCROLL_MAX + 1; i++) gTexScrollBindBinaryForMapWater(water, Heap(good));
    EXPECT_EQ(gTexScrollGetNum(), TEX_SCROLL_MAX) << "a 33rd scroll finds no entry";
    // The second argument picks the nth scroll with that texture, counted from 0. All 32 share
    // texture 77, so 31 is the last match.
    EXPECT_EQ(gTexScrollGetHandleFromTexID(77, 31), 31);
    EXPECT_EQ(gTexScrollGetHandleFromTexID(77, 32), -1);
    EXPECT_EQ(gTexScrollGetHandleFromTexID(78, 0), -1);
    gTexScrollRelease();
    EXPECT_EQ(gTexScrollGetNum(), 0);
    // Handles below, just past and far past the table: the getters answer with their failure
    // value, and the setters have to leave the table alone.
    for (int h : {-1, 32, 1000}) {
        EXPECT_EQ(gTexScrollGetFrame(h), -1);
        EXPECT_EQ(gTexScrollGetFrameF(h), -1.0f);
        EXPECT_EQ(gTexScrollGetEndFrame(h), -1);
        EXPECT_EQ(gTexScrollCheckPastFrame(h, 1), 0);
        EXPECT_EQ(gTexScrollIsValidHandle(h), 0);
        EXPECT_EQ(gTexScrollGetUpdateFlag(h), -1);
        gTexScrollSetSpeed(h, 2.0f);
        gTexScrollSetUpdateFlag(h, 0);
    }
    EXPECT_EQ(gTexScrollGetFrame(0), -1) << "a free entry";

    // Changes to the head go through info, which is copied back last; a direct write to b
    // therefore has to lie behind the head. Curve 1 is the only one in the file and starts at byte
    // 48, with its key count 8 bytes in.
    auto bad = [&](auto change) {
        Bytes b = good;
        TexScrollInfo info;
        std::memcpy(&info, b.data(), sizeof info);
        change(info, b);
        std::memcpy(b.data(), &info, sizeof info);
        return b;
    };
    const Bytes cases[] = {
        bad([](TexScrollInfo& i, Bytes&) { i.offset_table[1] = i.sizeTotal; }),       // curve past the record
        bad([](TexScrollInfo& i, Bytes&) { i.offset_table[1] = 8; }),                  // curve inside the head
        bad([](TexScrollInfo& i, Bytes&) { i.offset_table[1] = 50; }),                 // misaligned
        bad([](TexScrollInfo& i, Bytes&) { i.sizeTotal = 40; }),                       // shorter than its head
        bad([](TexScrollInfo&, Bytes& b) { const s32 n = 9; std::memcpy(&b[48 + 8], &n, 4); }),   // keys past it
        bad([](TexScrollInfo&, Bytes& b) { const s32 n = 0; std::memcpy(&b[48 + 8], &n, 4); }),   // no key
    };
    // The table was emptied above, so a count of 0 means that none of the damaged records took an
    // entry.
    for (const Bytes& b : cases) gTexScrollBindBinaryForMapWater(water, Heap(b));
    EXPECT_EQ(gTexScrollGetNum(), 0);
    EXPECT_EQ(gTexScrollIsValidHandle(0), 0);
    delete water;
}

}  // namespace
