// The title bar: texts set, rewritten, recentred and removed by id 0; the
// composite help lines with their figure counts; nothing without a bar.
#include <gtest/gtest.h>

#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "tests/support/dar_fixture.h"
#include "tests/support/menu_harness.h"

namespace {

class Titlebar : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Kind 10: texts of growing width; message 22..24 the member line.
        std::vector<mk::MsgCodes> texts;
        // Message n is n + 1 letters long, so each id has its own width and a position worked out
        // from the wrong message shows up.
        for (int n = 0; n < 25; n++) texts.push_back(mk::MsgMessage({Text(std::string(static_cast<size_t>(n + 1), 'W'))}));
        archive = DarFixtureAdd({{TEXTS_ID, 0, mk::BuildMsg(100, {texts})}});
        gMessageSetDarAddress(10, TEXTS_ID);
    }
    void TearDown() override {
        // The bar goes first, while the messages its strings refer to still exist. A test may
        // already have deleted it, so this call also has to work without a bar.
        SlgMenu_DeleteTitlebar();
        gMessageDeleteDarAddress(10);
        DarFixtureRelease(archive);
        MenuTest::TearDown();
    }
    // Returns the strings in list order, and an empty vector when there is no bar. The pointers
    // are the bar's own records, which lets tests check whether a record was reused.
    static std::vector<MenuWindowDataStr*> Texts() {
        std::vector<MenuWindowDataStr*> out;
        MenuWindowData* tb = SlgMenu_GetTitlebar();
        for (MenuWindowDataStr* s = tb ? tb->str_window_top : nullptr; s; s = s->next_window) out.push_back(s);
        return out;
    }
    static int W(int id) { return gMessageGetWidth(10, 0, id, 0); }
    static constexpr u32 TEXTS_ID = 54587;
    void* archive = nullptr;
};

TEST_F(Titlebar, SetsNothingWithoutABar) {
    // The second round starts after a delete, so it also shows that the setters fall silent again
    // and that a new bar begins without the old texts.
    for (int round = 0; round < 2; round++) {
        SlgMenu_SetTitlebar_TitleMsg(10, 1);
        SlgMenu_SetTitlebar_KeyMsg(10, 2);
        SlgMenu_SetTitlebar_HelpMsg(10, 3);
        SlgMenu_SetTitlebar_HelpMsg_MemberNums(1, 5);
        SlgMenu_SetTitlebar_HelpMsg_NumBetween(10, 1, 4, 10, 2);
        SlgMenu_SetTitlebar_HelpMsg_LevelBetween(10, 1, 3, 10, 2);
        EXPECT_EQ(SlgMenu_GetTitlebar(), nullptr);
        EXPECT_EQ(SlgMenu_GetTitlebar1(), nullptr);
        EXPECT_TRUE(MenuWindowGlobalList().empty());
        MenuWindowData* tb = SlgMenu_CreateTitlebar();
        EXPECT_EQ(tb->ry, -128);
        EXPECT_EQ(tb->y_start, -128);
        EXPECT_EQ(tb->y_speed, 16);
        SlgMenu_SetTitlebar_TitleMsg(10, 1);
        SlgMenu_SetTitlebar_HelpMsg_MemberNums(1, 5);
        // One title and the five strings of the member line.
        EXPECT_EQ(Texts().size(), 6u);
        EXPECT_EQ(SlgMenu_DeleteTitlebar(), nullptr);
    }
}

TEST_F(Titlebar, SingleTextsRewrittenRecentredAndRemoved) {
    SlgMenu_CreateTitlebar();
    SlgMenu_SetTitlebar_TitleMsg(10, 0);
    EXPECT_TRUE(Texts().empty()) << "id 0 while not shown: nothing";
    SlgMenu_SetTitlebar_TitleMsg(10, 3);
    SlgMenu_SetTitlebar_KeyMsg(10, 1);
    SlgMenu_SetTitlebar_HelpMsgL(10, 2);
    std::vector<MenuWindowDataStr*> t = Texts();
    ASSERT_EQ(t.size(), 3u);
    // Three ways of placing are checked: the title is centred on 128, the key text ends at 628
    // through its right flag, and the help text starts at 32.
    EXPECT_EQ(t[0]->rx, 128 - W(3) / 2);
    EXPECT_EQ(t[0]->ry, 42);
    EXPECT_EQ((std::vector<int>{t[0]->r, t[0]->g, t[0]->b}), (std::vector<int>{37, 28, 24}));
    EXPECT_EQ((std::vector<int>{t[1]->rx, t[1]->ry, t[1]->right, t[1]->shadow, t[1]->r}),
              (std::vector<int>{628, 42, 1, 1, 128}));
    EXPECT_EQ((std::vector<int>{t[2]->rx, t[2]->ry, t[2]->b}), (std::vector<int>{32, 16, 14}));

    SlgMenu_SetTitlebar_TitleMsg(10, 11);
    ASSERT_EQ(Texts().size(), 3u);
    EXPECT_EQ(Texts()[0], t[0]) << "rewritten in place";
    EXPECT_EQ(t[0]->msg_id, 11);
    EXPECT_EQ(t[0]->rx, 128 - W(11) / 2) << "centred again";
    // Id 0 takes out this one record and leaves the other two in order. From here on t[1] must not
    // be followed.
    SlgMenu_SetTitlebar_KeyMsg(10, 0);
    EXPECT_EQ(Texts(), (std::vector<MenuWindowDataStr*>{t[0], t[2]}));
}

TEST_F(Titlebar, CompositeHelpLines) {
    SlgMenu_CreateTitlebar();
    SlgMenu_SetTitlebar_HelpMsg_MemberNums(3, 12);
    std::vector<MenuWindowDataStr*> t = Texts();
    ASSERT_EQ(t.size(), 5u);
    // The line is text, number, text, number, text, at 21 pixels a figure. The numbers are
    // right-aligned, so each shares its x with the text after it: 3 takes one figure (21) and 12
    // takes two (42).
    const int x1 = 32 + W(22) + 21, x3 = x1 + W(23) + 42;
    EXPECT_EQ((std::vector<int>{t[0]->rx, t[1]->rx, t[2]->rx, t[3]->rx, t[4]->rx}),
              (std::vector<int>{32, x1, x1, x3, x3}));
    EXPECT_EQ((std::vector<int>{t[1]->number, t[1]->figure, t[3]->number, t[3]->figure, t[3]->font_type, t[3]->right}),
              (std::vector<int>{3, 1, 12, 2, 0, 1}));
    // The second getter gives the first number of the line, not the bar, and null once the line is
    // gone.
    EXPECT_EQ(SlgMenu_GetTitlebar1(), t[1]);

    SlgMenu_SetTitlebar_HelpMsg_MemberNums(4, 20);
    EXPECT_EQ(Texts(), t) << "only numbers and places change";
    EXPECT_EQ(t[3]->figure, 3) << "20 counts three figures";
    // Three figures of 21 pixels put the last text at 63, even though 20 has two digits.
    EXPECT_EQ(t[4]->rx, x1 + W(23) + 63);
    // The line is removed when the first number is above the second or both are 0. Each round sets
    // a valid line first, so that there is something to remove.
    for (auto [nums, nums0] : {std::pair{5, 3}, std::pair{0, 0}}) {
        SlgMenu_SetTitlebar_HelpMsg_MemberNums(1, 5);
        SlgMenu_SetTitlebar_HelpMsg_MemberNums(nums, nums0);
        EXPECT_TRUE(Texts().empty()) << nums << " of " << nums0;
        EXPECT_EQ(SlgMenu_GetTitlebar1(), nullptr);
    }

    SlgMenu_SetTitlebar_HelpMsg_NumBetween(10, 4, 7, 10, 5);
    t = Texts();
    ASSERT_EQ(t.size(), 3u);
    // Here the number is left-aligned and starts where the first text ends, and only the closing
    // text moves: one figure adds 21 for 7, two add 42 for 15.
    EXPECT_EQ((std::vector<int>{t[1]->rx, t[1]->right, t[2]->rx}), (std::vector<int>{32 + W(4), 0, 32 + W(4) + 21}));
    SlgMenu_SetTitlebar_HelpMsg_NumBetween(10, 4, 15, 10, 9);
    EXPECT_EQ(t[2]->rx, 32 + W(4) + 42);
    EXPECT_EQ(t[2]->msg_id, 5) << "the texts stay as first set";
    // Clears the number line, so that the three strings counted next belong to the level line.
    SlgMenu_DeleteTitlebar_HelpMsg_Nums();

    // A letter has no fixed width as the figures do, so it is measured with a font work of the
    // same type 0.
    GFontWork gfw;
    GFontWorkInit(&gfw, 0, 0);
    GFontSetFontType(&gfw, 0);
    SlgMenu_SetTitlebar_HelpMsg_LevelBetween(10, 4, 3, 10, 5);
    t = Texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_STREQ(t[1]->str, "C");
    EXPECT_EQ(t[2]->rx, 32 + W(4) + GFontGetWide(&gfw, 0, "C"));
    // The same string record is refilled, so t[1] is still valid here.
    SlgMenu_SetTitlebar_HelpMsg_LevelBetween(10, 4, 9, 10, 5);
    EXPECT_STREQ(t[1]->str, " ") << "a level past the letters reads blank";
}

}  // namespace
