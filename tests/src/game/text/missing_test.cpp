// Messages and glyphs the data lack: each is named on the console output
// the first time a text asks for it, once however often it is asked again.
#include <gtest/gtest.h>

#include "platform/ee/ee_printf.h"
#include "tests/src/game/text/text_fixture.h"

namespace {

class Missing : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        EePrintfClear();
    }
};

TEST_F(Missing, MessagesTheArchivesDoNotHold) {
    std::vector<unsigned char> dar;
    std::string error;
    ASSERT_TRUE(CdDarBuild({{51000, 0, mk::BuildMsg(100, {{mk::MsgMessage({Text("A")})}})}}, 0, dar, error)) << error;
    void* p = Heap(dar);
    ASSERT_EQ(DarAddSize(p, static_cast<u_int>(dar.size())), 0);
    GMessageData m;
    for (int i = 0; i < 2; i++) {
        gMessageSetDarAddress(3, 59999);   // no archive holds the entry
        gMessageSetDarAddress(4, 51000);
        EXPECT_NE(gMessageGetCodeAddress(4, 0), nullptr);
        EXPECT_EQ(gMessageGetCodeAddress(4, 5), nullptr);     // beyond the entry's table
        EXPECT_EQ(gMessageGetLineNum(6, 2), 0);               // a type with nothing bound
        EXPECT_EQ(gMessageDraw(&m, 6, 2, 0, 0, 1.0f, 1.0f, 0, 0), 1);
        EXPECT_EQ(gMessageGetCodeAddress(4, -1), nullptr);    // -1 asks for no message
    }
    EXPECT_EQ(EePrintfLog(), (std::vector<std::string>{"missing message entry 59999\n",
                                                       "missing message 5 of entry 51000\n",
                                                       "missing message 2 of message type 6 (nothing bound)\n"}));
    gMessageDeleteDarAddress(4);
    DarDel(p);
}

TEST_F(Missing, GlyphsTheFontLacks) {
    u_short out[8];
    GFontWork g;
    for (int i = 0; i < 2; i++) {
        // A character the character table does not hold becomes the white square.
        GFontcodeGetStr(reinterpret_cast<const u_char*>("A\x88\x9F"), out, 0);
        EXPECT_EQ(out[1], FONTCODE_UNKNOWN);
        // A proportional code past the font's records draws nothing.
        GFontWorkInit(&g, GsX(320), GsY(100));
        const u_short codes[] = {0x8A21, 0x8AFF, FONTCODE_END};
        std::copy(std::begin(codes), std::end(codes), g.buff);
        GsRecordClear();
        EXPECT_EQ(GFontPrintCode(&g), 0);
        EXPECT_EQ(Sprites().size(), 1u);
    }
    EXPECT_EQ(EePrintfLog(), (std::vector<std::string>{"missing glyph for character 0x889f of font type 0\n",
                                                       "missing glyph 0x8aff of font type 0\n"}));
}

}  // namespace
