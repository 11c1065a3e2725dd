// Text codes: conversion of Shift-JIS text, code classes and glyph queries
// over the demo disc's font archive.
#include <gtest/gtest.h>

#include "src/game/mc/g_mc_msg.h"
#include "src/game/slg/mc/g_mc_util.h"
#include "src/sys/s_tex.h"
#include "tests/src/game/text/text_fixture.h"
#include "tools/lib/window_tex_builder.h"

namespace {

using Fontcode = TextTest;

// The Shift-JIS full-width yen sign, which opens the escapes in the texts below. Literals are
// split after a hex escape, as in "\x6B" "A", because C++ would otherwise read the A as one more
// hex digit.
const std::string YEN = "\x81\x8F";

// Returns the codes written before the end code. The buffer is filled with 0x1234 first, so the
// search stops at an end code the conversion itself wrote; resize then cuts that code off, which
// makes an empty text an empty vector.
std::vector<u_short> Convert(const std::string& s, int type) {
    std::vector<u_short> out(GFONT_BUFF_MAX + 8, 0x1234);
    GFontcodeGetStr(reinterpret_cast<const u_char*>(s.c_str()), out.data(), type);
    size_t n = 0;
    while (out[n] != FONTCODE_END) n++;
    out.resize(n);
    return out;
}

TEST_F(Fontcode, ConversionTable) {
    struct Case {
        const char* what;
        std::string in;
        int type;
        std::vector<u_short> out;
    };
    // Proportional codes are 0x8A00 plus the character less 0x20: 'A' is 0x41, giving 0x8A21. A
    // Latin-1 escape gives 0xEF00 plus the number less 160, so 233 becomes 0xEF49. The raw escape
    // takes its two bytes low byte first: 96 B4 becomes 0xB496. Where an escape writes nothing, a
    // following A shows that reading resumes right after it.
    const Case cases[] = {
        {"empty", "", 0, {}},
        {"ASCII in type 0 becomes full-width", "A1/", 0, {0x0001, 0x0060, 0x0020}},
        {"ASCII in type 3 stays proportional", "A1/", 3, {0x8A21, 0x8A11, 0x8A0F}},
        {"line feed, space, full-width space", "\n \x81\x40", 3, {0xC000, 0xC400, 0xC400}},
        {"unknown character: white square", "\x88\x9F", 0, {0x0448}},
        {"colour escape", YEN + "FF8000A", 3, {0xB800, 0x8A21}},
        {"two colours", YEN + "FF8000" + YEN + "00ff00", 3, {0xB800, 0xB801}},
        {"L2", YEN + "\x82\x6B\x82\x51", 0, {0xE201}},
        {"R1", YEN + "\x82\x71\x82\x50", 0, {0xE202}},
        {"L without a digit writes nothing", YEN + "\x82\x6B" "A", 3, {0x8A21}},
        {"unknown escape writes nothing", YEN + "\x82\x60" "A", 3, {0x8A21}},
        {"icon", YEN + "\x81\x9B", 0, {0xE000}},
        {"narrow space", YEN + "\x94\x92", 0, {0xC401}},
        {"raw code", YEN + "\x81\x69\x96\xB4" + YEN + "\x81\x6A", 0, {0xB496}},
        {"Latin-1", "\x81\x97" "233", 0, {0xEF49}},
        {"Latin-1 outside 160..255", "\x81\x97" "100A", 3, {0x8A21}},
        {"lead byte without its second byte", "A\x88", 3, {0x8A21}},
    };
    for (const Case& c : cases) EXPECT_EQ(Convert(c.in, c.type), c.out) << c.what;
}

TEST_F(Fontcode, ColourEscapesFillAtMostSixteenSlots) {
    std::string s;
    // The last digit runs 0 to 9 and starts again, which keeps each colour at six hex digits.
    // Escape 3 is therefore 102033, the colour read back from slot 3 below.
    for (int i = 0; i < 17; i++) s += YEN + "10203" + std::to_string(i % 10);
    std::vector<u_short> out = Convert(s, 3);
    ASSERT_EQ(out.size(), 16u) << "the 17th escape has no slot";
    // The low byte of a colour code is its slot in the colour table.
    for (int i = 0; i < 16; i++) EXPECT_EQ(out[i], 0xB800 + i);
    const GFontColor* c = GFontcodeGetGFontPrintColor(3);
    EXPECT_EQ(c->r, 0x10);
    EXPECT_EQ(c->g, 0x20);
    EXPECT_EQ(c->b, 0x33);
    // Six digits leave no room for alpha, so it comes out as 128.
    EXPECT_EQ(c->a, 128);
    EXPECT_EQ(GFontcodeGetGFontPrintColor(16), nullptr);
    Convert("A", 3);
    EXPECT_EQ(GFontcodeGetGFontPrintColor(3)->r, 128) << "each conversion resets the table";
}

TEST_F(Fontcode, ConversionStopsAfter1024Bytes) {
    // Type 3 turns each 'A' into one code, so 1024 bytes read fill out[0] to out[1023] and the end
    // code lands at index 1024.
    std::vector<u_char> in(3000, 'A');   // no NUL within reach
    std::vector<u_short> out(GFONT_BUFF_MAX + 8, 0);
    GFontcodeGetStr(in.data(), out.data(), 3);
    EXPECT_EQ(out[1023], 0x8A21);
    EXPECT_EQ(out[1024], FONTCODE_END);
    EXPECT_EQ(GFontcodeGetStr(in.data(), nullptr, 3), nullptr);
}

TEST_F(Fontcode, ClassesAndControlValues) {
    // The values sit at or near the edges of the code ranges. 0xEEFF and 0xEF00 are neighbours,
    // yet the first is an icon code of class 3 and the second the first Latin-1 code of class 22.
    EXPECT_EQ(GFontcodeGetCodeType(0x7FFF), 0);
    EXPECT_EQ(GFontcodeGetCodeType(0x9FFF), 1);
    EXPECT_EQ(GFontcodeGetCodeType(0xA000), 5);
    EXPECT_EQ(GFontcodeGetCodeType(0xAA05), 10);
    EXPECT_EQ(GFontcodeGetCodeType(0xBFFF), 20);
    EXPECT_EQ(GFontcodeGetCodeType(0xC100), 2);
    EXPECT_EQ(GFontcodeGetCodeType(0xEEFF), 3);
    EXPECT_EQ(GFontcodeGetCodeType(0xEF00), 22);
    EXPECT_EQ(GFontcodeGetCtrlCodeType(0xC000), 21);
    EXPECT_EQ(GFontcodeGetCtrlCodeType(0xC200), -1);
    // The value is the low byte, returned as an int, so that 0xFF stays distinct from the -1 given
    // for a code that carries no value.
    EXPECT_EQ(GFontcodeGetCtrlValue(0xB8FF), 0xFF);
    EXPECT_EQ(GFontcodeGetCtrlValue(0xC000), -1);
}

TEST_F(Fontcode, GlyphQueries) {
    struct Case {
        const char* what;
        u_short code;
        int type;
        // Expected texture number, texel position and size of the glyph, and its vertical offset.
        int tex, u, v, w, h, off;
    };
    // The proportional records of the demo font: 'A' and two Latin-1 letters.
    std::vector<mk::FontPChar> ascii, latin1;
    std::string error;
    ASSERT_TRUE(mk::FontPropRecords(ascii, latin1, error)) << error;
    // The index of a record is the low byte of its code: 0x8A21 uses record 0x21, 0xEF49 record
    // 0x49 and 0xEF00 record 0.
    const mk::FontPChar a = ascii[0x21], e_acute = latin1[0x49], nbsp = latin1[0];
    // The number fonts' digit '3' (record 3 of their shared table).
    const mk::Glyphs* glyphs = mk::UnifontGlyphs(mk::UNIFONT_HEX, error);
    ASSERT_NE(glyphs, nullptr) << error;
    mk::TexDesc page;
    std::vector<mk::FontPChar> digits;
    // The page is built here for the records it returns in digits, which give the expected
    // position and width of the '3'.
    mk::FontNumberPage(0x4067, 0xFFFFFF, 0, *glyphs, page, digits);
    const mk::FontPChar three = digits[3];
    // A record's v counts rows, hence the factors 21, 24 and 16; the drawn height is one more than
    // that. On the grid, codes run down a column of 32 cells of 21 texels, 1024 codes to a page:
    // 0x0448 is page 1 with 72 left over, which is column 2, row 8, so u is 42 and v is 168.
    const Case cases[] = {
        {"grid", 0x0001, 0, 0x3D92, 0, 21, 21, 21, 0},
        {"grid, page 1", 0x0448, 0, 0x3D85, 42, 168, 21, 21, 0},
        {"proportional A", 0x8A21, 0, 0x3B53, a.u, a.v * 21, a.w + 1, 22, 0},
        {"proportional digit, number font: no +1", 0x8003, 1, 0x4067, three.u, three.v * 24, three.w, 25, 0},
        {"icon", 0xE002, 0, 0x0AA6, 42, 0, 22, 21, 0},
        {"wide icon, per language", 0xE400, 0, 0x4068, 0, 0, 35, 24, 4},
        {"select button", 0xE501, 0, 0x3237, 40, 0, 42, 21, 0},
        {"Latin-1, type 3", 0xEF49, 3, 0x3DAB, e_acute.u, e_acute.v * 16, e_acute.w + 1, 17, 0},
        {"Latin-1, type 0", 0xEF00, 0, 0x3B54, nbsp.u, nbsp.v * 21, nbsp.w + 1, 22, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GFontcodeGetTexID(c.code, c.type), c.tex) << c.what;
        EXPECT_EQ(GFontcodeGetU(c.code, c.type), c.u) << c.what;
        EXPECT_EQ(GFontcodeGetV(c.code, c.type), c.v) << c.what;
        EXPECT_EQ(GFontcodeGetW(c.code, c.type), c.w) << c.what;
        EXPECT_EQ(GFontcodeGetH(c.code, c.type), c.h) << c.what;
        EXPECT_EQ(GFontcodeGetOffsetY(c.code, c.type), c.off) << c.what;
    }
    // Layout and control codes, a group that does not exist, an icon past its
    // table's end and record 93 of a 93-record table.
    for (u_short bad : {u_short(0xC000), u_short(0xB800), u_short(0xEA00), u_short(0xE005), u_short(0x8A5D)})
        EXPECT_EQ(GFontcodeGetW(bad, 0), -1) << std::hex << bad;
    EXPECT_EQ(GFontcodeGetTexID(0x0001, 16), -1) << "no font type 16";
    // 0x2C01 divided by 1024 gives page 11, counted from 0. Type 0 has that page; for type 2 the
    // pages end at 10.
    EXPECT_EQ(GFontcodeGetTexID(0x2C01, 0), 0x2065);
    EXPECT_EQ(GFontcodeGetTexID(0x2C01, 2), -1) << "type 2 has 11 pages";
}

TEST_F(Fontcode, CodesBackToText) {
    // The way back writes the escape form, with 160 + 0x49 = 233 in decimal.
    EXPECT_STREQ(GFontcodeGetCharFromCode(0xEF49, 0), "\x81\x97" "233");
    EXPECT_STREQ(GFontcodeGetCharFromCode(0x0001, 0), "\x82\x60");
    EXPECT_STREQ(GFontcodeGetCharFromCode(0x8A21, 3), "A");
    EXPECT_STREQ(GFontcodeGetCharFromCode(0xC000, 0), "\n");
    // A code without a character gives the Shift-JIS bytes of the white square.
    EXPECT_STREQ(GFontcodeGetCharFromCode(0x7777, 0), "\x81\xA0");
    const u_char a[] = "\x82\x60";
    EXPECT_EQ(GFontcodeGetChar(a, 0), 0x0001);
    EXPECT_EQ(GFontcodeGetChar(a, 16), 0x0448) << "a font type without table";
}

// A code draws when the font gives it a width and its texture is registered.
bool Draws(u_short code, int type) {
    // Both queries return -1 on failure, so the sign of tex is tested before the cast to unsigned;
    // otherwise -1 would be looked up as a huge texture number.
    const int tex = GFontcodeGetTexID(code, type);
    return GFontcodeGetW(code, type) > 0 && tex > 0 && TexAddress(static_cast<u_int>(tex)) != nullptr;
}

// Every character of the texts the game composes itself (the card notices,
// play times and dates, the save list's rows) draws a glyph of the demo
// font: none becomes the white square, and every icon an escape names has
// its picture.
TEST_F(Fontcode, TheGamesOwnTextsDraw) {
    std::vector<std::string> texts;
    for (int id = 0; id < G_MC_MSG_TYPE_TOTAL; id++) texts.push_back(GMcMsgGet(id));
    char buf[128];
    GTimerData_ play = {};
    play.sec = 3 * 3600 + 25 * 60 + 7;
    // Both formatters write to buf. Storing each result as a std::string copies it before the next
    // call overwrites the buffer.
    texts.push_back(GMc::Util::GTimerToStr(buf, play));
    sceMcStDateTime date = {};
    date.Sec = 5;
    date.Min = 4;
    date.Hour = 3;
    date.Day = 2;
    date.Month = 1;
    date.Year = 2001;
    texts.push_back(GMc::Util::DateTimeToStr(buf, date));
    texts.push_back("00\x81\x46\x82\x6B\x82\x96" "02 000\x81\x46" "02\x81\x46" "26");   // a save row
    for (const std::string& t : texts)
        for (u_short code : Convert(t, 0)) {
            EXPECT_NE(code, 0x0448) << "a white square in \"" << t << "\"";
            const int cls = GFontcodeGetCodeType(code);
            // These are the classes with pictures: grid, proportional, icon and Latin-1. Spaces,
            // line feeds and colours have no width, so Draws would fail for them.
            if (cls == 0 || cls == 1 || cls == 3 || cls == 22) {
                EXPECT_TRUE(Draws(code, 0)) << std::hex << code << " of \"" << t << "\"";
            }
        }
}

// Every icon of the ten groups draws from a picture of the font archive,
// and the calendar's figures (font types 12 and 13) from the date digit
// strips of the menu system file.
TEST_F(Fontcode, IconsAndCalendarFiguresDraw) {
    std::vector<unsigned char> menu;
    std::string error;
    ASSERT_TRUE(mk::BuildMenuSystemArchive(303, menu, error)) << error;
    ASSERT_EQ(DarAdd(Heap(menu)), 0);
    const int icons[10] = {4, 4, 4, 4, 1, 2, 5, 2, 2, 1};
    for (int g = 0; g < 10; g++)
        for (int i = 0; i < icons[g]; i++) {
            // Shifts bind tighter than the bitwise or, so group 6, icon 4 is 0xE604.
            const u_short code = static_cast<u_short>(0xE000 | g << 8 | i);
            EXPECT_TRUE(Draws(code, 0)) << std::hex << code;
        }
    for (int type : {12, 13})
        for (char c = '0'; c <= '9'; c++) {
            const u_char ch[2] = {static_cast<u_char>(c), 0};
            EXPECT_TRUE(Draws(GFontcodeGetChar(ch, type), type)) << "type " << type << " '" << c << "'";
        }
}

TEST_F(Fontcode, DamagedTableEntryIsRefusedAndReportedOnce) {
    std::vector<CdDarEntry> e = {{mk::ENTRY_P_MAIN, 0, std::vector<unsigned char>(13, 1)}};
    std::vector<unsigned char> dar;
    std::string error;
    ASSERT_TRUE(CdDarBuild(e, 10, dar, error));
    // The archives the fixture registered must go first, or the lookup could find an intact table
    // instead of the damaged one.
    DarQuit();   // only the damaged archive now
    DarInit();
    void* p = Heap(dar);
    ASSERT_EQ(DarAdd(p), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(GFontcodeBindTables(), 4) << "types 0, 4, 9 and 10 share the table";
    // The second call fails for the same four types again, but must not print the report again.
    EXPECT_EQ(GFontcodeBindTables(), 4);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("entry 1010"), std::string::npos) << err;
    // First and last occurrence being the same means one report. The check above is needed too,
    // since a text that is absent gives npos both times and would pass here.
    EXPECT_EQ(err.find("entry 1010"), err.rfind("entry 1010")) << "reported once";
    EXPECT_EQ(GFontcodeGetW(0x8A21, 0), -1);
    EXPECT_EQ(Convert("A", 0), std::vector<u_short>{0x0448}) << "no character table: white square";
}

}  // namespace
