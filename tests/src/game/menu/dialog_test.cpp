// Common event dialogs: the line each kind builds, the box around it with and
// without counts and the button mark, nothing drawn for unknown items, names
// and unite attacks, and lines cut at their buffer's end.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "src/game/g_font.h"
#include "src/game/menu/menu_dialog.h"
#include "tests/src/game/menu/menu_slg.h"
#include "tests/support/wrap_real.h"
#include "zu/scene/zu_scene.h"

namespace {

std::map<int, int> unite_names;   // unite attack -> name message (else -1)

}  // namespace

extern "C" int __real__Z21SlgUnite_GetNameMsgIDi(int);
// Linked in place of SlgUnite_GetNameMsgID(int), so the map alone decides which unite attacks have
// a name. An attack that is not in it answers -1, which the dialogs must take as "draw nothing".
extern "C" int __wrap__Z21SlgUnite_GetNameMsgIDi(int unite_id) {
    auto it = unite_names.find(unite_id);
    return it == unite_names.end() ? -1 : it->second;
}
TEST_WRAP_REAL(__real__Z21SlgUnite_GetNameMsgIDi);

namespace {

class MenuDialog : public MenuSlgTest {
protected:
    // The base SetUp calls this before it starts the tables, so the archives are in place when
    // they load. Each message's text carries its own number, so a printed line shows which message
    // was picked: "M26 Item5 x0. " can only come from message 26.
    void AddEntries() override {
        // Dialog texts "M<n>" (message 0 the button mark), item names
        // "Item<n>" with item 7's far past a line.
        std::vector<mk::MsgCodes> dialog, items, names;
        for (int n = 0; n < 30; n++) dialog.push_back(Msg(n ? "M" + std::to_string(n) : "[B]"));
        for (int n = 0; n < 41; n++) items.push_back(Msg(n == 7 ? std::string(600, 'L') : "Item" + std::to_string(n)));
        for (int n = 0; n < 10; n++) names.push_back(Msg("Chara" + std::to_string(n)));
        tables.entries[MENU_DIALOG_MSG_DAR_ID] = mk::BuildMsg(100, {dialog});
        tables.entries[SLG_ITEM_MSG_ID] = mk::BuildMsg(100, {items});
        tables.entries[NAMES_ID] = mk::BuildMsg(100, {names});
        tables.entries[UNITE_NAMES_ID] = mk::BuildMsg(100, {{Msg("Cross"), Msg("Storm")}});
    }
    // The base SetUp has to run first, since it loads the archives that types 4 and 8 are then
    // pointed at. Attack 3 gets message 1, the second of the two names: "Storm", not "Cross".
    void SetUp() override {
        MenuSlgTest::SetUp();
        gMessageSetDarAddress(4, NAMES_ID);
        gMessageSetDarAddress(8, UNITE_NAMES_ID);
        unite_names = {{3, 1}};
    }
    // Type 16, the dialog texts, is dropped here too although SetUp does not set it. All three go
    // before the base TearDown stops the tables.
    void TearDown() override {
        gMessageDeleteDarAddress(4);
        gMessageDeleteDarAddress(8);
        gMessageDeleteDarAddress(16);
        MenuSlgTest::TearDown();
    }
    static constexpr u32 NAMES_ID = 90004, UNITE_NAMES_ID = 90008;
    static mk::MsgCodes Msg(const std::string& s) { return mk::MsgMessage({Text(s)}); }
    // Measures with a font work of its own in font type 10, so the expected box widths follow the
    // font and are not fixed numbers.
    static int Wide(const std::string& s) {
        GFontWork gfw;
        GFontWorkInit(&gfw, 0, 0);
        GFontSetFontType(&gfw, 10);
        return GFontGetWide(&gfw, 0, "%s", s.c_str());
    }
    // The one box drawn since the last look, with its text and button mark.
    struct Box {
        int left, y, w;   // the text's left edge, the centre line, the text room
        std::string text;
        int mark_x = -1;
    };
    // Every drawing call needs its own Drawn(): the record is emptied at the end, and a second box
    // left in it would fail the frame count.
    static Box Drawn() {
        Box b{};
        EXPECT_EQ(menu_drawn.frames.size(), 1u);
        if (menu_drawn.frames.size() != 1 || menu_drawn.texts.empty()) return b;
        const MenuDrawn::Frame& f = menu_drawn.frames[0];
        EXPECT_EQ(f.tex_type, 1);
        EXPECT_EQ(f.h, 53);
        // Undoes the box's margins: 16 on either side of the text, hence 32 off the width, and 26
        // down to the middle of the 53 high frame. The assignment leaves mark_x at -1, which stays
        // when no message was drawn.
        b = {f.x + 16, f.y + 26, f.w - 32, menu_drawn.texts.back()};   // after a count measured
        for (const MenuDrawn::Message& m : menu_drawn.messages) {
            EXPECT_EQ(m.msg_type, 16);
            EXPECT_EQ(m.msg_id, 0);
            EXPECT_EQ(m.y, b.y - 10);
            b.mark_x = m.x;
        }
        menu_drawn = {};
        return b;
    }
};

// A count of 1 is left out and 3 is printed; the "full" line leaves out even 5, while the steel
// line prints a 0. The potch amount is wider than 32 bits, so a cut to int anywhere on its way
// would show. The kinds 6 and -1, passed straight to the underscore functions, both give message
// 29.
TEST_F(MenuDialog, LinesOfEachKind) {
    struct Case {
        int (*draw)();
        const char* text;
    };
    const Case cases[] = {
        {[] { return MenuDialogDispItemGet(5, 1); }, "M1 Item5. "},
        {[] { return MenuDialogDispItemGet(5, 3); }, "M1 Item5 x3. "},
        {[] { return MenuDialogDispItemFull(5, 5); }, "M2 Item5. "},
        {[] { return MenuDialogDispItemSteel(5, 0); }, "M26 Item5 x0. "},
        {[] { return DispItemDialog_(5, 1, 6, 320, 224, 1); }, "M29 Item5. "},
        {[] { return MenuDialogDispNakamaIn(3); }, "Chara3 M8"},
        {[] { return DispPartyDialog_(3, -1); }, "Chara3 M29"},
        {[] { return MenuDialogDispPotchGet(1234567890123LL); }, "1234567890123 M9"},
        {[] { return MenuDialogDispPotchFull(500); }, "M12"},
        {[] { return MenuDialogDispSkillPointGet(-4); }, "-4 M22"},
        {[] { return MenuDialogDispDungeonEscape(); }, "M28"},
        {[] { return MenuDialogDispUniteLevelUP(3); }, "Storm M17"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.draw(), 1) << c.text;
        EXPECT_EQ(Drawn().text, c.text);
    }
}

TEST_F(MenuDialog, BoxWidthsCountsAndButtonMark) {
    const zuScene* scene = zu_scene_global_work.current;
    // Default boxes are centred on the current scene, or on (320, 224) when there is none.
    const int cx = (scene ? scene->width : 640) / 2, cy = (scene ? scene->height : 448) / 2;
    ASSERT_EQ(MenuDialogDispItemGet(5, 1), 1);
    const Box one = Drawn();
    EXPECT_EQ(one.y, cy);
    EXPECT_EQ(one.left, cx - one.w / 2) << "centred";
    EXPECT_EQ(one.mark_x, one.left + one.w - 21) << "the mark 21 from the right text edge";

    ASSERT_EQ(MenuDialogDispItemGet(5, 3), 1);
    // A printed count widens the text room by its own width and a gap of 7.
    EXPECT_EQ(Drawn().w, one.w + Wide("x3") + 7);
    ASSERT_EQ(MenuDialogDispItemFull(5, 3), 1);
    const Box full = Drawn();
    ASSERT_EQ(MenuDialogDispItemFull(5, 1), 1);
    EXPECT_EQ(Drawn().w, full.w) << "cannot carry: no count";

    // The Ex calls take the box's centre, here (100, 80). The last argument 0 leaves out the
    // button mark and, with it, the 21 of room kept for it.
    ASSERT_EQ(MenuDialogDispItemGetEx(5, 1, 100, 80, 0), 1);
    const Box bare = Drawn();
    EXPECT_EQ(bare.w, one.w - 21);
    EXPECT_EQ(bare.mark_x, -1);
    EXPECT_EQ(bare.left, 100 - bare.w / 2);
    EXPECT_EQ(bare.y, 80);

    ASSERT_EQ(MenuDialogDispPotchFullEx(999, 50, 60, 0), 1);
    const Box purse = Drawn();
    EXPECT_EQ(purse.w, Wide("") + 7 + gMessageGetWidth(16, 0, 12, 0)) << "no amount";
}

// Party member 0 is refused although the name table has a text for it, and attack 4 is refused
// because the map lacks it. All the calls run while the list is built, before the first check, so
// the empty record at the end covers every one of them.
TEST_F(MenuDialog, NothingForUnknownItemsNamesAndAttacks) {
    for (int drawn : {MenuDialogDispItemGet(300, 1), MenuDialogDispItemLost(-1, 1), MenuDialogDispPartyIn(0),
                      MenuDialogDispPartyOut(142), MenuDialogDispPartyOut(-5), MenuDialogDispUniteLearn(4),
                      DispDialog_(nullptr, 10, 0, 0, 1)})
        EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(menu_drawn.frames.empty());
    EXPECT_TRUE(menu_drawn.texts.empty());
}

TEST_F(MenuDialog, LongNamesAreCutAtTheLineEnd) {
    // Far wider than the screen: placed again so that the text starts on it.
    ASSERT_EQ(MenuDialogDispItemGetEx(7, 12, 0, 100, 0), 1);
    ASSERT_EQ(menu_drawn.frames.size(), 1u);
    // Centred on 0, half of the long line lies left of the screen, so left is negative. Centring
    // the second box on -left moves the text's start to about 0. The record is emptied in between
    // because Drawn() accepts a single frame.
    const int left = menu_drawn.frames[0].x + 16;
    menu_drawn = {};
    ASSERT_EQ(MenuDialogDispItemGetEx(7, 12, -left, 100, 0), 1);
    const std::string text = Drawn().text;
    // 255 characters are what a 256 byte buffer holds beside its closing zero.
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(0, 4), "M1 L");
}

}  // namespace
