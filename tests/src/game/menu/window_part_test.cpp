// Drawing of window parts: numbers and texts as they reach the font layer,
// the scroll bar's pieces, fades of textures and faces, and the clip test of
// texts.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "src/game/g_fontcode.h"
#include "src/game/slg/slg_data.h"
#include "tests/src/game/menu/menu_input.h"
#include "tests/support/menu_harness.h"
#include "tests/support/wrap_real.h"

namespace {

// Texts handed to the font code conversion, and the face texture answered.
std::vector<std::string>& texts = menu_drawn.texts;
// The answer of the replaced face look-up below; 0 stands for a face without a texture.
int face_tex = 0;

}  // namespace

// The linker redirects calls by symbol name, so the mangled name is spelled out and declared
// extern "C" to keep it from being mangled again. The trailing ii encodes the two int parameters
// and has to match the real function's signature.
extern "C" int __real__Z20SlgData_GetFaceTexIDii(int, int);
extern "C" int __wrap__Z20SlgData_GetFaceTexIDii(int, int) { return face_tex; }
TEST_WRAP_REAL(__real__Z20SlgData_GetFaceTexIDii);

namespace {

// Parts are hung on one window by hand and drawn directly, without the window's own draw pass. The
// results are read back from the recorded GS register writes or from the captured texts.
class MenuWindowPart : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The texts, the face answer and the input are shared between tests, so each test has to
        // start by resetting them.
        texts.clear();
        face_tex = 0;
        menu_input = {};
        wd = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 100, 50, 200, 100);
        // Parts are placed from the window's current x and y, which are set here by hand because
        // no window draw runs first. The record is cleared last so that only the test's own
        // drawing is counted.
        wd->x = 100;
        wd->y = 50;
        GsRecordClear();
    }
    // The new part replaces both ends of the list, so the window has just this one. A part hung
    // there earlier is no longer reachable from the window, and the test has to free it itself.
    MenuWindowDataTex* Tex(int disp_type, int tex_id) {
        MenuWindowDataTex* t = MenuWindowDataTexBufferGet();
        t->root_window = wd;
        t->disp_type = static_cast<s8>(disp_type);
        t->tex_id = tex_id;
        t->pos_type = 1;
        t->r = t->g = t->b = t->a = 128;
        wd->tex_window_top = wd->tex_window = t;
        return t;
    }
    MenuWindowDataStr* Str() {
        MenuWindowDataStr* s = MenuWindowDataStrBufferGet();
        s->root_window = wd;
        s->pos_type = 1;
        s->r = s->g = s->b = s->a = 128;
        wd->str_window_top = wd->str_window = s;
        return s;
    }
    // Pixel X of each sprite's corners (vertex 0 and 3) and the vertices' alphas.
    struct Sprite {
        int x0, x1, y0, y1;
        std::vector<int> alpha;
    };
    // Takes four vertices for a sprite and pairs each position with the colour write of the same
    // index, so it relies on every vertex having its own colour write. An incomplete group at the
    // end is left out.
    std::vector<Sprite> Drawn() {
        std::vector<uint64_t> xyz = Writes(GS_XYZ2), col = Writes(GS_RGBAQ);
        std::vector<Sprite> out;
        for (size_t i = 0; i + 3 < xyz.size(); i += 4) {
            // Positions are in sixteenths of a pixel, X in the low 16 bits and Y in the next 16.
            // Adding 8 before the division rounds to the nearest pixel, and subtracting the
            // drawing origin gives screen coordinates.
            auto px = [&](size_t k) { return static_cast<int>((xyz[k] & 0xFFFF) + 8) / 16 - gGraphicDrawX0(); };
            auto py = [&](size_t k) { return static_cast<int>((xyz[k] >> 16 & 0xFFFF) + 8) / 16 - gGraphicDrawY0(); };
            Sprite s{px(i), px(i + 3), py(i), py(i + 3), {}};
            for (size_t k = i; k < i + 4; k++) s.alpha.push_back(static_cast<int>(col[k] >> 24 & 0xFF));
            out.push_back(s);
        }
        return out;
    }
    MenuWindowData* wd = nullptr;
};

TEST_F(MenuWindowPart, NumbersAndTextsAsWritten) {
    struct Case {
        int figure, number;
        const char* want;
    };
    MenuWindowDataStr* s = Str();
    MFontPrintCodeStart();
    // The figure count pads with spaces on the left and the sign is dropped. INT_MIN shows that a
    // number longer than its figures is not cut, and that its magnitude, too large for an int,
    // still comes out right. A count of 12 is held to 9 characters.
    for (Case c : {Case{3, 7, "  7"}, Case{3, -7, "  7"}, Case{1, 0, "0"}, Case{9, INT_MIN, "2147483648"},
                   Case{12, 5, "        5"}}) {
        texts.clear();
        s->figure = static_cast<s8>(c.figure);
        s->number = c.number;
        MenuWindowDispStrSub(s);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], c.want) << "figure " << c.figure << " number " << c.number;
    }
    EXPECT_EQ(s->x, 100) << "placed on the window";
    const zuCVec white = {128, 128, 128, 128};
    struct Fixed {
        int number, figure;
        const char* want;
    };
    // Unlike the part above, this function cuts to the figure count and keeps the lowest digits:
    // 12345 in 3 figures becomes 345.
    for (Fixed c : {Fixed{305, 4, " 305"}, Fixed{0, 4, "   0"}, Fixed{12345, 3, "345"}, Fixed{-40, 3, " 40"}}) {
        texts.clear();
        MenuWindowDispNumber(0, 0, 0, 0, 0, &white, c.number, c.figure);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], c.want);
    }
    texts.clear();
    // Texts outside the limits are dropped before conversion, so nothing reaches the capture. The
    // pair -271 and -270 pins down the exact limit on one side.
    MenuWindowDispMessageSimple(0, -271, 0, 0, 0, &white, "off");
    MenuWindowDispMessage(0, 711, 0, 0, &white, "%s", "off");
    MenuWindowDispMessage(0, 0, 563, 0, &white, "%s", "off");
    EXPECT_TRUE(texts.empty()) << "off screen: not laid out";
    MenuWindowDispMessageSimple(0, -270, 0, 0, 0, &white, "on");
    ASSERT_EQ(texts.size(), 1u);
    // The formatted text goes through a buffer of 1024 characters, terminator included, so 3000
    // characters are cut to 1023 without writing past it.
    const std::string longer(3000, 'a');
    texts.clear();
    MenuWindowDispMessage(0, 0, 0, 0, &white, "%s", longer.c_str());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].size(), 1023u) << "cut at the buffer's end";
    MFontPrintCodeEnd();
}

TEST_F(MenuWindowPart, ScrollBarPieces) {
    for (int t : {9534, 9535, 9536}) Make({static_cast<u_int>(t), 8, 8, 0});
    const zuCVec c = {128, 128, 128, 128};
    // The thumb moves by whole pages: 10 items at 4 a page make 3 pages, and 100 / 3 gives 33
    // pixels for each. Item 4 is on the second page, so the thumb starts at 10 + 33 = 43. Two caps
    // of 8 leave 33 - 16 = 17 for the middle.
    MenuWindowDispScrollBar(10, 20, 0, 100, 4, 10, 4, &c);
    std::vector<Sprite> s = Drawn();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].x0, 43) << "pos 33";
    EXPECT_EQ(s[0].x1, 51) << "cap 8";
    EXPECT_EQ(s[1].x1, 68) << "middle 17";
    EXPECT_EQ(s[2].x1, 76);
    EXPECT_EQ(s[2].y1 - s[2].y0, 8);
    GsRecordClear();
    // Three pages on 30 pixels give a thumb of 10, too short for two caps of 8, so each cap
    // shrinks to half the thumb.
    MenuWindowDispScrollBar(0, 0, 0, 30, 0, 3, 1, &c);
    s = Drawn();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].x1 - s[0].x0, 5) << "a 10-pixel thumb: caps of 5";
    EXPECT_EQ(s[1].x1 - s[1].x0, 0) << "no middle";
    GsRecordClear();
    // Page size and item count both take part in the division into pages, so a 0 in either has to
    // end the call before anything is computed or drawn.
    MenuWindowDispScrollBar(0, 0, 0, 30, 0, 3, 0, &c);
    MenuWindowDispScrollBar(0, 0, 0, 30, 0, 0, 4, &c);
    EXPECT_TRUE(Drawn().empty()) << "no page or no items: nothing";
}

TEST_F(MenuWindowPart, FadesAndFaces) {
    Make({16300, 64, 32, 0});
    MenuWindowDataTex* t = Tex(WINTEX_1, 16300);
    // Vertices 0 and 1 are the top edge and 2 and 3 the bottom one. A downward fade keeps the
    // part's alpha of 100 on the first pair and puts 0 on the second.
    t->fade_type = WINTEX_FADE_DOWN;
    t->w = 64;
    t->h = 32;
    t->a = 100;
    t->rx = 4;
    MenuWindowDispTexSub3(t);
    std::vector<Sprite> s = Drawn();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].alpha, (std::vector<int>{100, 100, 0, 0})) << "top opaque, bottom faded out";
    EXPECT_EQ(s[0].x0, 104);

    face_tex = 16301;
    Make({16301, 128, 128, 0});
    GsRecordClear();
    const zuCVec c = {128, 128, 128, 90};
    // The face is drawn in two pieces: a solid one of 96 from x 20 to 116 and a fading strip of 32
    // from there to 148. In the strip the left vertices, 0 and 2, keep alpha 90 and the right ones
    // get 0.
    MenuWindowDispFaceSlgFade(1, 0, 1, WINTEX_FADE_RIGHT, 20, 30, &c);
    s = Drawn();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].x0, 20);
    EXPECT_EQ(s[0].x1, 116) << "a 96 x 64 solid piece";
    EXPECT_EQ(s[0].y1, 94);
    EXPECT_EQ(s[1].x0, 116) << "the strip starts at x + 96";
    EXPECT_EQ(s[1].x1, 148);
    EXPECT_EQ(s[1].alpha, (std::vector<int>{90, 0, 90, 0}));
    std::vector<uint64_t> uv = Writes(GS_UV);
    // Texture coordinates are in sixteenths of a texel with V in the upper half, so row 32 is
    // written as 32 * 16.
    EXPECT_EQ(uv[0] >> 16, 32u * 16) << "character 1's crop starts at v 32";

    GsRecordClear();
    MenuWindowDispFaceSlg(1, 0, 0, 0, 0, &c, 64, 64);
    s = Drawn();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].x1, 64) << "the whole face stretched";
    face_tex = 0;
    GsRecordClear();
    MenuWindowDispFaceSlg(1, 0, 0, 0, 0, &c, 64, 64);
    EXPECT_TRUE(Drawn().empty()) << "no face texture: nothing";
}

TEST_F(MenuWindowPart, ArrowLitOnlyWhenPolledAndRepeating) {
    Make({16455, 16, 16, 0});
    MenuWindowDataTex* t = Tex(WINTEX_1, 16455);
    t->w = t->h = 16;
    MenuWindowDispTexSub(t);
    std::vector<uint64_t> col = Writes(GS_RGBAQ);
    ASSERT_FALSE(col.empty());
    EXPECT_EQ(col[0] & 0xFF, 128u) << "no repeat pulse: plain";
    struct Case {
        int repeat, active;
        uint64_t want;
    };
    // The arrow lights up to 200 only when its own repeat bit is set and the window is being
    // polled. The second case removes the polling and the third sends a different bit; both must
    // stay at the plain 128.
    for (Case c : {Case{0x8000, 1, 200}, Case{0x8000, 0, 128}, Case{0x2000, 1, 128}}) {
        menu_input.on = true;
        menu_input.repeat = static_cast<uint16_t>(c.repeat);
        wd->active_flag = static_cast<s8>(c.active);
        GsRecordClear();
        MenuWindowDispTexSub(t);
        EXPECT_EQ(Writes(GS_RGBAQ)[0] & 0xFF, c.want) << "repeat " << c.repeat << " polled " << c.active;
    }
    // The input is shared state, so it is cleared before the remaining draws.
    menu_input = {};
    EXPECT_EQ(MenuWindowBlinkArrow(16300), 0) << "not an arrow";
    MenuWindowDataTex* locked = Tex(WINTEX_2, 16455);
    // The drawn size dw x dh is separate from the source rectangle w x h, so a 16-pixel source is
    // stretched to 32.
    locked->dw = 32;
    locked->dh = 8;
    locked->w = locked->h = 16;
    wd->cursor_lock = 1;
    GsRecordClear();
    MenuWindowDispTexSub2(locked);
    std::vector<Sprite> s = Drawn();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].x1 - s[0].x0, 32);
    EXPECT_EQ(Writes(GS_RGBAQ)[0] & 0xFF, 64u) << "a locked window halves the colour";
    // The parts came straight from the buffer call. The list is emptied before they are freed, or
    // the window's own free would release the second one again. The first was already pushed out
    // of the list when the second was hung there.
    wd->tex_window_top = wd->tex_window = nullptr;
    MenuWindowDataTexBufferFree(t);
    MenuWindowDataTexBufferFree(locked);
}

}  // namespace
