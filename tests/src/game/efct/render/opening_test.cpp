// The opening title type: the character table built from two message lines,
// the characters' and the effect's stages with their ripples, the drawing
// order, and picture mode's fade-in.
#include <string>
#include <vector>

#include "src/game/efct/efct_opening.h"
#include "src/game/efct/efct_opening_epu.h"
#include "src/game/g_font.h"
#include "src/game/g_message.h"
#include "src/game/g_option.h"
#include "src/game/g_waveefct.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/efct/render/screen_types_fixture.h"
#include "tests/support/font_fixture.h"
#include "tools/lib/msg_builder.h"

namespace {

using screentypes::ScreenTypeTest;

// Texts of the opening's messages 0 to 14 (line indices 1 to 13 name
// messages 0 to 12, index 35 message 14), in grid glyphs: the opening's
// fonts have no proportional ones.
#define G(n) "{code 00" #n "}"
// The array index is the message number, and a newline parts a message into two text lines. The
// tests count on the lengths: four characters in messages 0 and 1, three in 2 and five in 14. The
// digits are read as hex, so G(11) gives the code 0x11.
const char* const TEXTS[] = {G(11) G(12) "\n" G(13) G(14), G(15) G(16) "\n" G(17) G(18), G(21) G(22) G(23),
                             G(31), G(32), G(33), G(34), G(35), G(36), G(37), G(38), G(39), G(40), G(41),
                             G(51) G(52) G(53) G(54) G(55)};

// Plays the effect against a message table built here and the test font. heap_ keeps the font and
// the message data, works_ the effects made, so that TearDown can take them away in an order in
// which nothing loses memory it still uses.
class Opening : public ScreenTypeTest {
protected:
    void SetUp() override {
        ScreenTypeTest::SetUp();
        font_ = FontFixtureStart();
        ASSERT_NE(font_, nullptr);
        heap_.push_back(font_);
        std::vector<mk::MsgCodes> msgs;
        for (const char* t : TEXTS) msgs.push_back(mk::MsgMessage({Text(t)}));
        gMessageSetDataAddress(EFCT_OPENING_MSG_TYPE, Heap(mk::BuildMsg(100, {msgs})));
    }
    // The effects go first, while messages and font are still there. The buffers are freed after
    // the message and font code has been shut down, since that code was given their addresses.
    void TearDown() override {
        for (EfctOpeningWork* w : works_) EfctOpeningDestroy(&w->header);
        gMessageQuit();
        GFontcodeUnbindTables();
        DarQuit();
        for (void* p : heap_) zuFree(p);
        ScreenTypeTest::TearDown();
    }
    // Copies the bytes into engine memory with 16 zero bytes behind them. The block belongs to
    // heap_, so a caller must not free it.
    void* Heap(const std::vector<unsigned char>& b) {
        void* p = zuMalloc(static_cast<int>(b.size() + 16));
        std::memset(p, 0, b.size() + 16);
        std::memcpy(p, b.data(), b.size());
        heap_.push_back(p);
        return p;
    }
    // The check is an EXPECT because an ASSERT returns without a value and does not compile in a
    // function that returns one. A text that fails is reported, and its codes are used as they
    // are.
    static mk::MsgCodes Text(const std::string& s) {
        mk::MsgCodes c;
        std::string error;
        EXPECT_TRUE(mk::MsgText(s, c, error)) << error;
        return c;
    }
    // Two lines, each of one message, over the whole screen.
    EfctOpeningInitData* TextData(int id0, int id1) {
        auto* d = blocks_.New<EfctOpeningInitData>();
        d->flg = EFCT_OPENING_LINE0 | EFCT_OPENING_LINE1;
        d->id0 = id0;
        d->id1 = id1;
        // The second line starts 10 below the first, less than one text line's pitch, so their
        // text lines interleave: 100, 110, then both again one pitch lower.
        d->offset_x0 = 100;
        d->offset_y0 = 100;
        d->offset_x1 = 300;
        d->offset_y1 = 110;
        d->w = 640;
        d->h = 448;
        // In seconds: a character starts every 0.1 s, swells in for 0.2 s, stays for 0.3 s and
        // goes in 0.2 s, with the wave's times on top. The sums in the stage test are built from
        // these values.
        d->disp_int_time = 0.1f;
        d->upper_time = 0.2f;
        d->on_time = 0.3f;
        d->under_time = 0.2f;
        d->upper_scale = 1.0f;
        d->under_scale = 0.5f;
        d->wave_disp_time = 0.5f;
        d->wave_stop_time = 0.4f;
        return d;
    }
    // The work is put on works_ before it is started, so TearDown destroys it whatever the test
    // does afterwards.
    EfctOpeningWork* Started(EfctOpeningInitData* d) {
        auto* w = reinterpret_cast<EfctOpeningWork*>(EfctOpeningCreate(d));
        works_.push_back(w);
        EfctOpeningStart(&w->header);
        return w;
    }
    // Adds up the absolute heights of whichever of the two buffers is current, so crests and
    // troughs do not cancel out. The result is 0 for a flat wave and also for one without buffers.
    static float Heights(const gWaveWork* gw) {
        float sum = 0.0f;
        const float* cur = gw->current ? gw->h1 : gw->h0;
        for (int n = 0; cur && n < gw->dw * gw->dh; n++) sum += cur[n] < 0 ? -cur[n] : cur[n];
        return sum;
    }
    std::vector<EfctOpeningWork*> works_;
    std::vector<void*> heap_;
    void* font_ = nullptr;
};

TEST_F(Opening, RegisteredAsTypeSixty) {
    EfctOpeningAttachECW();
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(EFCT_TYPE_OPENING);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->createFunc, EfctOpeningCreate);
    EXPECT_STREQ(EfctControlWorkGetFilePrefix(EFCT_TYPE_OPENING), "op00");
}

TEST_F(Opening, InterleavedLinesAreRevealedInYOrderAcrossBoth) {
    EfctOpeningWork* w = Started(TextData(1, 2));   // messages 0 and 1, two text lines each
    ASSERT_EQ(w->num, 8);
    // Messages 0 and 1 hold 11 12 / 13 14 and 15 16 / 17 18. Sorted by y, the first text lines of
    // both come before the second text line of either, which gives this order.
    const u16 order[] = {0x11, 0x12, 0x15, 0x16, 0x13, 0x14, 0x17, 0x18};
    std::vector<int> ys;
    for (int i = 0; i < w->num; i++) {
        EXPECT_EQ(w->data2[i].code[0], order[i]) << i;
        // An entry is a string of one character: its code, then the end mark 0xFFFF.
        EXPECT_EQ(w->data2[i].code[1], 0xFFFF);
        EXPECT_EQ(w->data2[i].font, 8);
        ys.push_back(w->data2[i].y);
    }
    // Line 0 from y 100, line 1 from 110, their second text lines one pitch lower.
    EXPECT_EQ(ys[0], 100);
    EXPECT_EQ(ys[2], 110);
    // The pitch must exceed the 10 between the two lines; with a smaller one the order checked
    // above would be another.
    EXPECT_GT(ys[4], 110);
    EXPECT_EQ(ys[6] - ys[4], 10);
    for (size_t i = 1; i < ys.size(); i++) EXPECT_LE(ys[i - 1], ys[i]) << i;
    // Revealed one by one in that order.
    EfctOpeningUpdate(&w->header, 0.35f);
    // 0.35 s covers the starts at 0, 0.1, 0.2 and 0.3 s, so four characters are at stage 1. The
    // first is there too, although 0.35 s is more than its 0.2 s of swelling in: one update does
    // not take it two stages on.
    for (int i = 0; i < w->num; i++) EXPECT_EQ(w->data2[i].flg, i < 4 ? 1 : 0) << i;
}

TEST_F(Opening, LayoutsPlaceTheLineLeftRightOrCentred) {
    const int width = gMessageGetWidth(EFCT_OPENING_MSG_TYPE, 8, 2, 0);   // three glyphs
    ASSERT_GT(width, 0);
    for (int layout = 0; layout < 3; layout++) {
        EfctOpeningInitData* d = TextData(3, 0);
        d->flg = EFCT_OPENING_LINE0;
        d->layout0 = static_cast<u8>(layout);
        EfctOpeningWork* w = Started(d);
        ASSERT_EQ(w->num, 3);
        // Layout 0 starts the line at the offset of 100, 1 ends it there and 2 centres it there,
        // with the half width rounded down.
        const int shift = layout == 0 ? 0 : layout == 1 ? width : width / 2;
        EXPECT_EQ(w->data2[0].x, 100 - shift) << layout;
        EXPECT_EQ(w->data2[1].x, 100 - shift + w->data2[0].w) << layout;
    }
}

TEST_F(Opening, LineIndexZeroIsTheTitleLineShiftedRight) {
    EfctOpeningInitData* d = TextData(0, 0);
    d->flg = EFCT_OPENING_LINE0;
    // Both rounds use one record. Were the shift of 50 written back to it, the second effect would
    // start at 200 instead of 150.
    for (int i = 0; i < 2; i++) {
        EfctOpeningWork* w = Started(d);
        EXPECT_EQ(w->num, 5) << "message 14";
        EXPECT_EQ(w->data2[0].x, 150) << "shifted once for each instance: " << i;
    }
    EXPECT_EQ(d->id0, 0) << "the shared record is not written";
    EXPECT_EQ(d->offset_x0, 100);
}

TEST_F(Opening, LineAndFontIndicesOutsideTheTablesShowNothing) {
    struct Case {
        int id0, font0;
    } cases[] = {{36, 0}, {-1, 0}, {1, 3}, {1, 255}};
    for (const Case& c : cases) {
        EfctOpeningInitData* d = TextData(c.id0, 2);
        d->font0 = static_cast<u8>(c.font0);
        EfctOpeningWork* w = Started(d);
        EXPECT_EQ(w->num, 4) << "only line 1: " << c.id0 << " " << c.font0;
    }
}

TEST_F(Opening, StagesRunOnTheirTimesAndEachArrivalRipples) {
    EfctOpeningInitData* d = TextData(1, 2);
    EfctOpeningWork* w = Started(d);   // 8 characters
    const float n = 8.0f;
    // For 8 characters this makes 0.8 + 0.2 + 0.5 = 1.5 s until shown, 1.6 + 0.2 + 0.3 + 0.2 + 0.5
    // = 2.8 s until leaving and 3.2 s until the end.
    const float toShown = n * 0.1f + 0.2f + 0.5f;
    const float toLeave = 2.0f * n * 0.1f + 0.2f + 0.3f + 0.2f + 0.5f;
    const float toEnd = toLeave + 0.4f;
    float shown = -1, leave = -1, end = -1, firstRipple = -1;
    // 80 frames of 0.05 s are 4 s, more than the 3.2 s needed. A stage that is not reached keeps
    // its time of -1 and fails the checks below.
    for (int k = 1; k <= 80 && end < 0; k++) {
        EfctOpeningUpdate(&w->header, 0.05f);
        const float t = w->time;
        if (firstRipple < 0 && Heights(w->data) > 0.0f) firstRipple = t;
        if (shown < 0 && w->stat == EFCT_OPENING_STAT_SHOWN) {
            shown = t;
            EXPECT_EQ(w->data->stopFlg, 1) << "the ripple fades out";
            for (int i = 0; i < w->num; i++) EXPECT_EQ(w->data2[i].flg, 2) << i;
        }
        if (leave < 0 && w->stat == EFCT_OPENING_STAT_LEAVE) leave = t;
        if (end < 0 && w->stat == EFCT_OPENING_STAT_END) end = t;
    }
    // The first character starts at the first frame and swells in for 0.2 s.
    EXPECT_GE(firstRipple, 0.25f - 1e-4f);
    EXPECT_LE(firstRipple, 0.30f + 1e-4f);
    // A stage begins in the first frame past its time, so strictly later, but by one frame of 0.05
    // s at most. The 1e-4 allows for the rounding of the summed frame times.
    EXPECT_GT(shown, toShown);
    EXPECT_LE(shown, toShown + 0.05f + 1e-4f);
    EXPECT_GT(leave, toLeave);
    EXPECT_LE(leave, toLeave + 0.05f + 1e-4f);
    EXPECT_GT(end, toEnd);
    EXPECT_LE(end, toEnd + 0.05f + 1e-4f);
    for (int i = 0; i < w->num; i++) EXPECT_EQ(w->data2[i].flg, 4) << i;
    // Finished: nothing more moves or draws.
    const float t = w->time;
    EfctOpeningUpdate(&w->header, 0.05f);
    EXPECT_EQ(w->time, t);
    sentChains.clear();
    EfctOpeningRender(&w->header);
    EXPECT_TRUE(sentChains.empty());
}

TEST_F(Opening, ShownCharactersUnderTheRippleArrivingOnesOverIt) {
    EfctOpeningInitData* d = TextData(1, 2);
    d->w = 100;
    d->h = 60;   // a small rectangle: its copy goes through a temporary texture
    EfctOpeningWork* w = Started(d);
    EfctOpeningUpdate(&w->header, 0.35f);   // four swelling in
    EfctOpeningUpdate(&w->header, 0.25f);   // those four shown, two more swelling in
    int on = 0, upper = 0;
    // Counting the stages keeps the checks below independent of the seventh character, whose start
    // at 6 times 0.1 s falls right on the 0.6 s reached here.
    for (int i = 0; i < w->num; i++) {
        on += w->data2[i].flg == 2;
        upper += w->data2[i].flg == 1;
    }
    ASSERT_GT(on, 0);
    ASSERT_GT(upper, 0);
    sentChains.clear();
    EfctOpeningRender(&w->header);
    int copy = -1;
    // The screen copy is the chain whose first TEX0 value names the draw buffer. Its index is also
    // the number of chains sent before it, which is why it can be compared with the count of shown
    // characters.
    for (size_t i = 0; i < sentChains.size(); i++)
        if (!Chain(GS_TEX0_1, static_cast<int>(i)).empty() &&
            Chain(GS_TEX0_1, static_cast<int>(i)).front() == gGetDrawBufTex0())
            copy = static_cast<int>(i);
    ASSERT_EQ(copy, on) << "one print per shown character before the screen copy";
    // The copy, the mesh, then the arriving characters.
    EXPECT_EQ(static_cast<int>(sentChains.size()), on + 2 + upper);
}

// A stored scale far beyond the screen: the swelling characters' corners are
// held where the drawing offset still adds inside an int, and they print.
TEST_F(Opening, AHugeScaleStaysInsideAnInt) {
    EfctOpeningInitData* d = TextData(1, 2);
    // A glyph's size times 1e30 is far outside an int, and C++ leaves the conversion of such a
    // float undefined, so the corners have to be limited before it.
    d->upper_scale = 1e30f;
    EfctOpeningWork* w = Started(d);
    EfctOpeningUpdate(&w->header, 0.35f);   // four swelling in
    sentChains.clear();
    EfctOpeningRender(&w->header);
    EXPECT_FALSE(sentChains.empty());
}

TEST_F(Opening, ZeroTimesAndANarrowRectangleStillPlay) {
    EfctOpeningInitData* d = TextData(1, 2);
    d->w = 7;   // no ripple: the wave refuses the rectangle
    d->upper_time = d->on_time = d->under_time = d->disp_int_time = 0.0f;
    EfctOpeningWork* w = Started(d);
    EXPECT_EQ(w->data->h0, nullptr);
    // 40 frames make 2 s. With the character times at 0, the wave's 0.5 s and 0.4 s are what is
    // left, so the end is due after about 0.9 s.
    for (int k = 0; k < 40 && w->stat != EFCT_OPENING_STAT_END; k++) {
        EfctOpeningUpdate(&w->header, 0.05f);
        EfctOpeningRender(&w->header);
    }
    EXPECT_EQ(w->stat, EFCT_OPENING_STAT_END);
}

TEST_F(Opening, PictureFadesInThroughRipplesThenStays) {
    // The texture has to exist before the effect is created and started, as the picture takes its
    // size of 256 by 128 from it.
    Make({static_cast<u32>(EFCT_OPENING_TEX), 256, 128, 0});
    auto* d = blocks_.New<EfctOpeningInitData>();
    d->flg = EFCT_OPENING_PICTURE;
    d->disp_int_time = 0.3f;
    d->upper_time = 0.5f;
    d->on_time = 1.5f;
    d->wave_stop_time = 1.0f;
    EfctOpeningWork* w = Started(d);
    EXPECT_EQ(w->w, 256);
    EXPECT_EQ(w->h, 128);
    EXPECT_EQ(w->data->alpha, 0);
    EXPECT_EQ(gWaveEfctCheckFlg(w->data, GWAVE_FLG_TEXTURE), GWAVE_FLG_TEXTURE);
    EfctOpeningUpdate(&w->header, 0.25f);
    // At 0.25 s the first ripple, due after disp_int_time of 0.3 s, has not come yet.
    EXPECT_EQ(Heights(w->data), 0.0f);
    EfctOpeningUpdate(&w->header, 0.1f);   // 0.35 s: the first ripple, at the centre
    EXPECT_GT(Heights(w->data), 0.0f);
    EXPECT_EQ(w->data->alpha, 0);
    EfctOpeningUpdate(&w->header, 0.65f);   // 1.0 s: half-way through the fade-in
    // The fade runs from upper_time at 0.5 s to on_time at 1.5 s, so at 1.0 s the alpha is half of
    // 128.
    EXPECT_NEAR(w->data->alpha, 64, 1);
    EfctOpeningUpdate(&w->header, 0.6f);
    EXPECT_EQ(w->stat, EFCT_OPENING_STAT_SHOWN);
    EXPECT_EQ(w->data->alpha, 128);
    EXPECT_EQ(w->data->stopFlg, 1);
    sentChains.clear();
    EfctOpeningRender(&w->header);
    ASSERT_EQ(sentChains.size(), 1u) << "the picture's mesh, no screen copy";
    for (const PktVertex& v : Vertices()) ASSERT_EQ(v.alpha(), 128u);
}

TEST_F(Opening, PictureWithoutItsTextureDrawsNothing) {
    auto* d = blocks_.New<EfctOpeningInitData>();
    d->flg = EFCT_OPENING_PICTURE;
    d->on_time = 1.0f;
    EfctOpeningWork* w = Started(d);
    EXPECT_EQ(w->w, 0);
    // 30 frames are 1.5 s, longer than on_time. sentChains is not cleared in between, so a packet
    // from any of the frames would still show at the end.
    for (int k = 0; k < 30; k++) {
        EfctOpeningUpdate(&w->header, 0.05f);
        EfctOpeningRender(&w->header);
    }
    EXPECT_TRUE(sentChains.empty());
}

}  // namespace
