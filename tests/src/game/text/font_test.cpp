// The font printer: sprites on the GS record and in pixels, alignment,
// colours, texture changes, bounds of the work's tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gs/gs_draw.h"
#include "src/sys/s_sprpk.h"
#include "tests/src/game/text/text_fixture.h"

namespace {

// A test fills the code buffer with Set, prints, and examines the sprites recorded on the GS.
// Sprite positions are in sixteenths of a pixel and lie 8, half a pixel, before the pen, which is
// why most expected values end in - 8.
class Font : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        GFontWorkInit(&g, GsX(320), GsY(100));
    }
    // The vector is taken by value so the end code can be added to the copy. Nothing is cut here:
    // codes and end must fit g.buff.
    void Set(std::vector<u_short> codes) {
        codes.push_back(FONTCODE_END);
        std::copy(codes.begin(), codes.end(), g.buff);
    }
    std::vector<GsPrim> Print() {
        // The record is cleared first, so the result holds the sprites of this print alone.
        GsRecordClear();
        EXPECT_EQ(GFontPrintCode(&g), 0);
        return Sprites();
    }
    GFontWork g;
};

constexpr u_short GRID_A = 0x0001, PROP_A = 0x8A21;

// W of the proportional 'A' in the demo font: its record's width + 1.
int PropAW() {
    std::vector<mk::FontPChar> ascii, latin1;
    std::string error;
    EXPECT_TRUE(mk::FontPropRecords(ascii, latin1, error)) << error;
    // The records start at the space, 0x20, so 'A', 0x41, is at index 0x21, the low byte of
    // PROP_A.
    return ascii.at(0x21).w + 1;
}

TEST_F(Font, RightAndCentreAlignment) {
    Set({GRID_A, GRID_A});
    GFontSetFlag(&g, GFONT_FLAG_RIGHT, 1);
    std::vector<GsPrim> s = Print();
    ASSERT_EQ(s.size(), 2u);
    // A grid glyph is 21 x 16 = 336 wide, so two of them start 672 left of the pen when
    // right-aligned and 336 left of it when centred.
    EXPECT_EQ(s[0].v[0].x, g.pos.x - 672 - 8);
    EXPECT_EQ(s[1].v[0].x, g.pos.x - 336 - 8);
    EXPECT_EQ(s[0].v[1].x - s[0].v[0].x, 21 * 16);
    GFontSetFlag(&g, GFONT_FLAG_RIGHT, 0);
    GFontSetFlag(&g, GFONT_FLAG_CENTER, 1);
    s = Print();
    EXPECT_EQ(s[0].v[0].x, g.pos.x - 336 - 8);
    EXPECT_EQ(g.align_end, 1);
    GFontSetFlag(&g, GFONT_FLAG_CENTER, 0);
    GFontSetCenteringX(&g, 0, GsX(10));
    EXPECT_EQ(Print()[0].v[0].x, GsX(10) - 8) << "no alignment: the line start as set";
}

TEST_F(Font, LinesMoveDownAndBlockCentresVertically) {
    Set({GRID_A, FONTCODE_NEWLINE, GRID_A, FONTCODE_NEWLINE, GRID_A, FONTCODE_PAGE, GRID_A});
    std::vector<GsPrim> s = Print();
    ASSERT_EQ(s.size(), 4u);
    const int line_h = (21 + 3 - 3) * 16;
    EXPECT_EQ(s[0].v[0].y, g.pos.y - 8);
    EXPECT_EQ(s[1].v[0].y, g.pos.y + line_h - 8);
    EXPECT_EQ(s[2].v[0].y, g.pos.y + 2 * line_h - 8);
    EXPECT_EQ(s[3].v[0].y, g.pos.y - 8) << "a page break returns to the first line";
    EXPECT_EQ(s[3].v[0].x, g.pos.x - 8);
    GFontSetFlag(&g, GFONT_FLAG_VCENTER, 1);
    Set({GRID_A, FONTCODE_NEWLINE, GRID_A, FONTCODE_NEWLINE, GRID_A});
    s = Print();
    // Each line raises the block by half of 21 in whole pixels, which is 10, so three lines start
    // 30 pixels higher. The distance between the lines is unchanged.
    EXPECT_EQ(s[0].v[0].y, g.pos.y - 30 * 16 - 8) << "three lines of 21 pixels: 10 x 3 up";
    EXPECT_EQ(s[2].v[0].y, g.pos.y + 2 * line_h - 30 * 16 - 8);
}

// Scales beyond any screen are held to 64 (NaN to 0), so a print's widths,
// pen steps and line heights stay ints.
TEST_F(Font, ScalesAreHeldWhereAPrintStaysInsideAnInt) {
    // NaN needs its own case because it fails every comparison and would slip through a plain
    // range check. 2.5 shows that ordinary scales pass unchanged.
    const struct {
        float scale, held;
    } cases[] = {{1e30f, 64.0f}, {-1e30f, -64.0f}, {__builtin_nanf(""), 0.0f}, {2.5f, 2.5f}};
    for (const auto& c : cases) {
        GFontSetScale(&g, c.scale, c.scale);
        EXPECT_EQ(g.sx, c.held) << c.scale;
        EXPECT_EQ(g.sy, c.held) << c.scale;
        Set({GRID_A, GRID_A, FONTCODE_NEWLINE, GRID_A});
        EXPECT_EQ(Print().size(), 3u) << c.scale;
    }
}

TEST_F(Font, ColourCodeRecoloursOnlyWhatFollows) {
    // The literals are split because a hex escape takes every hex digit that follows; "\x8FFF8000"
    // would be read as one number.
    const std::string two = "\x81\x8F" "FF8000" "\x81\x8F" "0040C0";
    u_short tmp[GFONT_BUFF_MAX];
    // The codes written to tmp are not used. The call matters because it stores the two colours,
    // FF8000 in slot 0 and 0040C0 in slot 1, which 0xB801 then selects.
    GFontcodeGetStr(reinterpret_cast<const u_char*>(two.c_str()), tmp, 3);
    Set({PROP_A, 0xB801, PROP_A, 0xB8FF, PROP_A});
    std::vector<GsPrim> s = Print();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(std::vector<int>({s[0].v[0].r, s[0].v[0].g, s[0].v[0].b}), std::vector<int>({37, 28, 14}));
    EXPECT_EQ(std::vector<int>({s[1].v[0].r, s[1].v[0].g, s[1].v[0].b, s[1].v[0].a}),
              std::vector<int>({0x00, 0x40, 0xC0, 128}));
    EXPECT_EQ(s[2].v[0].b, 0xC0) << "a slot beyond the 16 changes nothing";
}

TEST_F(Font, TextureUploadOnlyOnChangeAndTestRestored) {
    Set({GRID_A, GRID_A, PROP_A, PROP_A, FONTCODE_SPACE, GRID_A});
    std::vector<GsPrim> s = Print();
    ASSERT_EQ(s.size(), 5u);
    // Three uploads for six codes: the grid font, the change to the proportional one and the
    // change back. Repeated glyphs of one font cause none, and the space draws no sprite.
    EXPECT_EQ(Writes(GS_TEX0_1).size(), 3u);
    std::vector<uint64_t> test = Writes(GS_TEST_1);
    // The first write sets the test for printing and the second puts the usual one back, so later
    // drawing is not affected.
    ASSERT_EQ(test.size(), 2u);
    EXPECT_EQ(test[0], 0x3000Du);
    EXPECT_EQ(test[1], 0x5000Du);
    EXPECT_EQ(Writes(GS_CLAMP_1).back(), 5u);
    EXPECT_EQ(Writes(GS_ALPHA_1).back(), 0x44u);
    // Proportional glyphs advance by W + 1 + spacing; a space after one is 7.
    const int w = PropAW();
    EXPECT_EQ(s[3].v[0].x - s[2].v[0].x, (w + 1) * 16);
    EXPECT_EQ(s[4].v[0].x - s[3].v[0].x, (w + 1 + 7) * 16);
}

TEST_F(Font, ShadowsFirstAndNotForIcons) {
    GFontSetFlag(&g, GFONT_FLAG_SHADOW, 1);
    Set({GRID_A, 0xE000, 0xE700});
    std::vector<GsPrim> s = Print();
    ASSERT_EQ(s.size(), 5u) << "glyph with shadow, icon alone, group-7 icon with shadow";
    // The shadow is recorded before its glyph so that the glyph covers it. It lies 2 pixels to the
    // right and 1 down, in black.
    EXPECT_EQ(s[0].v[0].x, s[1].v[0].x + 2 * 16);
    EXPECT_EQ(s[0].v[0].y, s[1].v[0].y + 1 * 16);
    EXPECT_EQ(s[0].v[0].r, 0);
    EXPECT_EQ(s[2].v[0].r, 128) << "icons print white";
}

TEST_F(Font, GlyphReachesTheFrameBuffer) {
    GsDrawSetEnabled(true);   // reads drawn pixels
    GFontSetColor(&g, 128, 128, 128, 128);
    GFontSetPosition(&g, GsX(100), GsY(60), 0);
    Set({GRID_A});
    // The environment is sent first so that the frame buffer and offset registers read below are
    // set when the glyph is drawn.
    Draw([](sceVif1Packet* pk) { gGraphicMakeEnvironmentPacket(pk, 0, 0); });
    Print();
    uint64_t regs[GS_REG_MAX];
    const GsFrame& f = GsRecordCurrent();
    GsRegsAt(f, static_cast<uint32_t>(f.writes.size()), regs);
    // FRAME_1 gives the buffer's base in pages in its low 9 bits, and a page is 32 blocks. Width
    // and pixel format follow at bits 16 and 24.
    uint32_t fbp = static_cast<uint32_t>(regs[GS_FRAME_1] & 0x1FF) * 32;
    uint32_t fbw = static_cast<uint32_t>((regs[GS_FRAME_1] >> 16) & 63);
    int psm = static_cast<int>((regs[GS_FRAME_1] >> 24) & 63);
    int ox = static_cast<int>(regs[GS_XYOFFSET_1] & 0xFFFF) / 16;
    int oy = static_cast<int>((regs[GS_XYOFFSET_1] >> 32) & 0xFFFF) / 16;
    // Turns a screen pixel into a frame buffer position by adding the drawing origin and removing
    // the XYOFFSET, which is held in sixteenths. The mask leaves the colour without alpha.
    auto px = [&](int x, int y) {
        return GsMemReadPixel(psm, fbp, fbw, static_cast<uint32_t>(gGraphicDrawX0() + x - ox),
                              static_cast<uint32_t>(gGraphicDrawY0() + y - oy)) & 0xFFFFFF;
    };
    // The full-width A: strokes, not a filled or empty cell, and nothing
    // beyond its cell.
    int lit = 0;
    for (int y = 0; y < 21; y++)
        for (int x = 0; x < 21; x++) lit += (px(100 + x, 60 + y) & 0xFF) >= 0x60u;
    EXPECT_GE(lit, 20) << "the glyph's strokes";
    // The cell has 441 pixels, so at most 147 may be lit. The pixel tested after this, at x 130,
    // is 9 pixels past the cell's right edge.
    EXPECT_LE(lit, 21 * 21 / 3) << "not a filled cell";
    EXPECT_EQ(px(100 + 30, 60 + 2), 0u) << "beyond the glyph";
}

TEST_F(Font, TablesOfTheWorkStayInBounds) {
    // The page has no end code of its own, so the copy has to stop by count and write the end
    // itself.
    std::vector<u_short> page(1100, GRID_A);
    GFontSetCodeBuffer(&g, page.data());
    EXPECT_EQ(g.buff[1023], GRID_A);
    EXPECT_EQ(g.buff[1024], FONTCODE_END) << "a page of 1,024 codes and its end";
    GFontSetCenteringX(&g, 32, 5);
    GFontSetCenteringX(&g, -1, 5);
    // Indexes 32 and -1 are both ignored: every entry still has the line start set with the work,
    // and none has become 5.
    for (u_short c : g.cx) EXPECT_EQ(c, static_cast<u_short>(g.pos.x));
    std::vector<u_short> lines;
    for (int i = 0; i < 40; i++) lines.insert(lines.end(), {GRID_A, FONTCODE_NEWLINE});
    Set(lines);
    GFontSetFlag(&g, GFONT_FLAG_CENTER, 1);
    EXPECT_EQ(Print().size(), 40u);
    EXPECT_EQ(get_align_pos_x(&g, 39), g.cx[31]) << "lines past the 32nd share the last entry";
    EXPECT_EQ(get_line_num(&g), 41);
    GFontSetColorType(&g, 5);
    // 37 is the red a fresh work prints with, so type 5 leads to no new colour, while type 4 does
    // change it to 200.
    EXPECT_EQ(g.col.r, 37);
    GFontSetColorType(&g, 4);
    EXPECT_EQ(g.col.r, 200);
}

TEST_F(Font, FormattedTextIsCutToTheBuffer) {
    GFontSetFontType(&g, 3);
    std::string text(5000, 'A');
    GsRecordClear();
    GFontPrint(&g, "%s", text.c_str());
    EXPECT_EQ(g.buff_num, GFONT_TEXT_MAX - 1);
    EXPECT_EQ(g.buff[1023], PROP_A);
    EXPECT_EQ(g.buff[1024], FONTCODE_END);
    const int w = PropAW();
    EXPECT_EQ(GFontGetWide(&g, 0, "%s", "AA"), 2 * (w + 1));
    EXPECT_EQ(GFontGetWide(&g, 1, "%s", "A\nA A"), (w + 1) + 7 + (w + 1));
    // A work without any text answers 1, as a null one does, where a finished print answers 0.
    GFontWork empty;
    GFontWorkInit(&empty, 0, 0);
    EXPECT_EQ(GFontPrintCode(&empty), 1);
    EXPECT_EQ(GFontPrintCode(nullptr), 1);
}

// The text log's observer: a line each, at its drawn start in screen pixels,
// in UTF-8; lines without a glyph are not handed over.
std::vector<std::string> observed;
// The observer is a plain function without a context argument, so it collects into the global
// list, which a test must clear before use.
void Observe(int x, int y, const char* text) {
    observed.push_back(std::to_string(x) + " " + std::to_string(y) + " " + text);
}

TEST_F(Font, ObserverGetsEachLineWhereAndAsItIsDrawn) {
    // Latin-1 codes count from 160, so é, 0xE9, becomes 0xEF00 + 73 = 0xEF49.
    constexpr u_short LATIN1_E_ACUTE = 0xEF00 + 0xE9 - 160, PROP_B = 0x8A22;
    Set({PROP_A, FONTCODE_SPACE, PROP_B, FONTCODE_NEWLINE, FONTCODE_NEWLINE, LATIN1_E_ACUTE, GRID_A});
    observed.clear();
    GFontSetPrintObserver(Observe);
    GFontSetFlag(&g, GFONT_FLAG_RIGHT, 1);
    std::vector<GsPrim> s = Print();
    // Taken away before the ASSERTs, which leave the test on failure and would otherwise keep the
    // observer set for later tests.
    GFontSetPrintObserver(nullptr);
    ASSERT_EQ(s.size(), 4u);
    ASSERT_EQ(observed.size(), 2u) << "the empty line is left out";
    // Undoes the sprite position: 8 added back, sixteenths to pixels, and the drawing origin
    // removed.
    const int x0 = (s[0].v[0].x + 8) / 16 - gGraphicDrawX0();
    EXPECT_EQ(observed[0], std::to_string(x0) + " 100 A B");
    EXPECT_LT(x0, 320) << "right-aligned: the line's start, left of the pen";
    // The search for the second space skips the two coordinates, leaving only the text of the
    // line.
    EXPECT_EQ(observed[1].substr(observed[1].find(' ', observed[1].find(' ') + 1) + 1), "\xc3\xa9" "A") << "Latin-1 and a full-width letter";
    Print();
    EXPECT_EQ(observed.size(), 2u) << "nothing once the observer is taken away";
    const u_short name[] = {PROP_A, FONTCODE_SPACE_HALF, 0xE001, FONTCODE_PAGE, PROP_B};
    // Five codes are passed, but the page break at the fourth stops the text, so PROP_B does not
    // appear. The half space is written as an ordinary one.
    EXPECT_STREQ(GFontCodesToText(name, 5, 0), "A {e001}") << "an icon as its code; the page break ends it";
}

}  // namespace

namespace {

TEST_F(Font, ScratchpadPacketOfAFullPage) {
    std::vector<u_short> codes;
    // Every third glyph is proportional, so the font changes throughout the page and the packet
    // carries texture changes as well as sprites.
    for (int i = 0; i < 300; i++) codes.push_back(i % 3 ? GRID_A : PROP_A);
    Set(codes);
    GFontSetFlag(&g, GFONT_FLAG_SHADOW, 1);
    GsRecordClear();
    sceVif1Packet pk;
    // 0x70000000 is the EE's scratchpad. The packet is built there in halves, so 300 glyphs with
    // shadows test the change between halves.
    SprPkInit(1, 1, &pk, reinterpret_cast<u_long128*>(0x70000000), 4096, nullptr, 4096);
    GFontPrintCodeMakePacket(&g, &pk, 1);
    // The sprites are read only after this call, which sends what is still waiting in the
    // scratchpad.
    SprPkExec();
    std::vector<GsPrim> s = Sprites();
    ASSERT_EQ(s.size(), 600u) << "every glyph and its shadow through the scratchpad halves";
    EXPECT_EQ(Writes(GS_TEST_1).back(), 0x5000Du);
}

TEST_F(Font, MessageDrawnByAGameTask) {
    BindMessages(1, 100, {{mk::MsgMessage({Text("AA")})}});
    GMessageData w;
    // The call only queues the text; the 2D tasks print it later, so w has to live until they have
    // run.
    EXPECT_EQ(gMessageDraw(&w, 1, 0, 10, 20, 1.0f, 1.0f, 1, 4), 0);
    GsRecordClear();
    EXPECT_TRUE(Sprites().empty()) << "nothing until the 2D tasks run";
    gTaskExec(TID_2D);
    std::vector<GsPrim> s = Sprites();
    ASSERT_EQ(s.size(), 4u) << "two glyphs with shadows";
    // The last sprite is the second glyph, which starts one advance, W + 1 pixels, left of the
    // right edge at x 10.
    EXPECT_EQ(s[3].v[0].x, GsX(10) - (PropAW() + 1) * 16 - 8) << "right-aligned at x 10";
    EXPECT_EQ(gMessageDraw(&w, 1, 5, 10, 20, 1.0f, 1.0f, 0, 0), 1) << "no such message";
}

}  // namespace
