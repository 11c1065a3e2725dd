// Rune and magic selection: the opening rune row, the rune and magic steps
// with their cancels and refusals, the long explanation, and the slot texts
// of the display types.
#include <gtest/gtest.h>

#include "src/game/slg/menu/slg_menu_rune.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "tests/src/game/slg/menu/party_menu.h"

namespace {

// Drives the battle menu for choosing a rune and one of its magics, a second menu that returns a
// rune alone, and the functions that draw a character's rune slots. The fixture fills the fakes
// with three spheres and two magics, and tests adjust these to set up their case. Open runs the
// opening to its end, Press, Key and Help feed input to the per-frame function, and Quit hands
// back the outcome: an id, or -1 after a cancel. Until then 0 means that the menu is still
// running.
constexpr int CHARA = 3, UNIT = 5;
constexpr int SPHERE_A = 1, SPHERE_B = 2, SPHERE_C = 3;

class Rune : public PartyMenuTest {
protected:
    void SetUp() override {
        PartyMenuTest::SetUp();
        fakes.unit_of[CHARA] = UNIT;
        fakes.spheres[{CHARA, 0}] = SPHERE_A;
        fakes.spheres[{CHARA, 1}] = SPHERE_B;
        fakes.spheres[{CHARA, 2}] = SPHERE_C;
        // Keyed by sphere and magic row; the first figure is the magic's id and the second its
        // uses left, so 21 can be chosen and 22 is shown grey. Spheres 1 and 3 start without
        // magics.
        fakes.magics[{SPHERE_B, 0}] = {21, 2, 3};
        fakes.magics[{SPHERE_B, 1}] = {22, 0, 1};   // no use left
    }
    // The windows are told apart by their order in the global list, runes first and magics second;
    // at() throws when the menu has not been opened.
    static MenuWindowData* RuneWindow() { return MenuWindowGlobalList().at(0); }
    static MenuWindowData* MagicWindow() { return MenuWindowGlobalList().at(1); }
    void Open() {
        ASSERT_EQ(SlgMenu_SelectMagic_Init(CHARA), 1);
        ASSERT_EQ(Until(SlgMenu_SelectMagic_Open), 1);
    }
    static int Quit() { return Until(SlgMenu_SelectMagic_Quit); }
};

// No rune is marked usable, so the opening search finds nothing: the cursor goes to row 0 while
// the reported sphere is still the last one examined, 3. A frame of the menu replaces it with the
// sphere under the cursor, 1.
TEST_F(Rune, AllRunesUnusableOpensOnRowZeroAndRefuses) {
    Open();
    EXPECT_EQ(SlgMenu_GetSelectMagic_GetRuneIDCursor(), 0);
    EXPECT_EQ(SlgMenu_SelectMagic_GetRuneID(), SPHERE_C) << "the last slot looked at";
    for (MenuWindowDataStr* s : Texts(RuneWindow())) EXPECT_TRUE(Grey(s)) << s->msg_id;
    const int error = RuneWindow()->se_error;
    EXPECT_EQ(Press(SlgMenu_SelectMagic, true), 0);
    EXPECT_EQ(LastSound(), error);
    EXPECT_EQ(SlgMenu_SelectMagic_GetRuneID(), SPHERE_A) << "follows the cursor";
    EXPECT_EQ(Press(SlgMenu_SelectMagic, false, true), -1);
    EXPECT_EQ(Quit(), -1);
}

TEST_F(Rune, MagicStepCancelsBackAndChoosesOnlyMagicsWithUses) {
    fakes.usable_runes = {SPHERE_B};
    Open();
    EXPECT_EQ(SlgMenu_GetSelectMagic_GetRuneIDCursor(), 1) << "the first usable rune";
    EXPECT_EQ(SlgMenu_SelectMagic_GetRuneID(), SPHERE_B);
    EXPECT_EQ(Texts(MagicWindow()).size(), 2u) << "rows without a magic show no name";
    EXPECT_TRUE(Grey(Text(MagicWindow(), 8, gSlgMagicGetNameMsgID(22)))) << "no use left";

    EXPECT_EQ(Press(SlgMenu_SelectMagic, true), 0);
    EXPECT_NE(Text(RuneWindow(), 9, 99), nullptr) << "key help shown";
    EXPECT_EQ(MagicWindow()->cursor_on, WINCUR_CURSOR);
    EXPECT_EQ(Press(SlgMenu_SelectMagic, false, true), 0) << "cancel returns to the rune step";
    EXPECT_EQ(Text(RuneWindow(), 9, 99), nullptr);
    EXPECT_EQ(SlgMenu_SelectMagic_GetMagicID(), 0);

    EXPECT_EQ(Press(SlgMenu_SelectMagic, true), 0);
    EXPECT_EQ(SlgMenu_SelectMagic(), 0);
    EXPECT_EQ(SlgMenu_SelectMagic_GetMagicID(), 21);
    Key(SlgMenu_SelectMagic, PAD_DOWN);
    const int error = MagicWindow()->se_error;
    EXPECT_EQ(Press(SlgMenu_SelectMagic, true), 0) << "no use left";
    EXPECT_EQ(LastSound(), error);
    // The cursor is on row 1 here; rows 2 and 3 hold no magic, so down wraps to row 0, whose magic
    // 21 has two uses left and is accepted.
    Key(SlgMenu_SelectMagic, PAD_DOWN);
    EXPECT_EQ(Press(SlgMenu_SelectMagic, true), 21) << "down steps over the empty rows to the top";
    EXPECT_EQ(Text(RuneWindow(), 9, 99), nullptr);
    EXPECT_EQ(Quit(), 21);
}

TEST_F(Rune, HelpExplainsAMagicAndIgnoresAnEmptyRow) {
    fakes.usable_runes = {SPHERE_A, SPHERE_B};
    Open();
    Press(SlgMenu_SelectMagic, true);
    EXPECT_EQ(Help(SlgMenu_SelectMagic), 0);
    EXPECT_TRUE(fakes.subtitles.empty()) << "a rune without magics has nothing to explain";
    EXPECT_EQ(SlgMenu_GetHelpMessageFlag(), 0);
    Press(SlgMenu_SelectMagic, false, true);
    Key(SlgMenu_SelectMagic, PAD_DOWN);
    Press(SlgMenu_SelectMagic, true);

    // The status says that the explanation is still being shown, and it is set before Help so that
    // the menu does not find it finished at once. While it is 1, the three confirms below return 0
    // instead of choosing magic 21.
    fakes.subtitle_status = 1;
    Help(SlgMenu_SelectMagic);
    EXPECT_EQ(SlgMenu_GetHelpMessageFlag(), 1);
    EXPECT_EQ(Text(RuneWindow(), 9, 99), nullptr);
    for (int i = 0; i < 3; i++) EXPECT_EQ(Press(SlgMenu_SelectMagic, true), 0) << "the explanation holds the keys";
    ASSERT_EQ(fakes.subtitles.size(), 1u);
    EXPECT_EQ(fakes.subtitles[0].name_id, gSlgMagicGetNameMsgID(21));
    EXPECT_EQ(fakes.subtitles[0].msg_id, gSlgMagicGetLongExplainMsgID(21));
    fakes.subtitle_status = 0;
    SlgMenu_SelectMagic();
    EXPECT_EQ(SlgMenu_GetHelpMessageFlag(), 0);
    EXPECT_FALSE(fakes.subtitle_open);
    EXPECT_NE(Text(RuneWindow(), 9, 99), nullptr) << "key help back";
    EXPECT_EQ(Press(SlgMenu_SelectMagic, true), 21);
    EXPECT_EQ(Quit(), 21);
}

// The magic cursor stands only on rows that show a magic: it steps over the
// blank levels both ways, and a row kept from a rune with more levels moves
// to the first magic of the next.
TEST_F(Rune, MagicCursorKeepsToTheRowsThatShowAMagic) {
    fakes.usable_runes = {SPHERE_B, SPHERE_C};
    fakes.magics[{SPHERE_B, 1}] = {};
    fakes.magics[{SPHERE_B, 2}] = {23, 1, 1};   // rows 1 and 3 blank
    fakes.magics[{SPHERE_C, 1}] = {31, 1, 1};   // row 0 blank
    Open();
    Press(SlgMenu_SelectMagic, true);
    // From row 0, down skips 1 to reach 2, and down again skips 3 and wraps to 0; up makes the
    // same jumps in reverse. The last step has to end on row 2, as the move to a rune without a
    // magic there is checked next.
    const struct {
        uint16_t pad;
        int row, magic;
    } steps[] = {{PAD_DOWN, 2, 23}, {PAD_DOWN, 0, 21}, {PAD_UP, 2, 23}, {PAD_UP, 0, 21}, {PAD_UP, 2, 23}};
    for (const auto& st : steps) {
        Key(SlgMenu_SelectMagic, st.pad);
        EXPECT_EQ(MagicWindow()->cursor_y, st.row) << st.pad;
        EXPECT_EQ(SlgMenu_SelectMagic_GetMagicID(), st.magic) << st.pad;
    }
    Press(SlgMenu_SelectMagic, false, true);
    Key(SlgMenu_SelectMagic, PAD_DOWN);
    Press(SlgMenu_SelectMagic, true);
    EXPECT_EQ(MagicWindow()->cursor_y, 1) << "row 2 is blank for this rune";
    EXPECT_EQ(Press(SlgMenu_SelectMagic, true), 31);
    EXPECT_EQ(Quit(), 31);
}

// Unlike the magic cursor, this one stops on an empty slot: the first down lands on slot 1, where
// confirm gives 0, and the second on slot 2. No rune is marked usable, yet sphere 3 is returned.
TEST_F(Rune, RuneSelectionGivesTheSphereOfAFilledSlot) {
    fakes.spheres.erase({CHARA, 1});
    ASSERT_EQ(SlgMenu_SelectRune_Init(CHARA), 1);
    ASSERT_EQ(Until(SlgMenu_SelectRune_Open), 1);
    Key(SlgMenu_SelectRune, PAD_DOWN);
    EXPECT_EQ(Press(SlgMenu_SelectRune, true), 0) << "empty slot";
    Key(SlgMenu_SelectRune, PAD_DOWN);
    EXPECT_EQ(Press(SlgMenu_SelectRune, true), SPHERE_C) << "usable or not";
    EXPECT_EQ(Until(SlgMenu_SelectRune_Quit), SPHERE_C);
}

// The slot texts of the display types: (type, what the slot holds) -> grey.
TEST_F(Rune, SlotTextsByDisplayType) {
    fakes.spheres = {{{CHARA, 0}, SPHERE_A}, {{CHARA, 1}, 56}};   // slot 1 a debug sphere, slot 2 empty
    fakes.no_slot = {};
    // In a case, refuse_chosen makes the fake refuse the chosen rune and fixed locks slots 0 and
    // 1. The rest is expected output: whether slot 0's name is grey, the number of empty texts and
    // how many of those are grey.
    struct Case {
        int type;
        bool refuse_chosen, fixed;
        bool slot0_grey;
        int empty_texts, grey_empty;
    };
    const int chosen = 40;
    // The chosen rune is kept outside the fixture, so it is set back to 0 before the last check.
    SlgWmap_SetSelectRuneID(chosen);
    // Sphere 1 has an item form in the sample tables; the rune master greys
    // it only for a slot it may not leave or a chosen rune it cannot take.
    ASSERT_GT(SlgItem_RuneToSphereID(SPHERE_A), 0);
    const Case cases[] = {
        {SLG_RUNE_DISP_STATUS, false, false, false, 2, 2},   // the debug sphere counts as empty
        {SLG_RUNE_DISP_STATUS, false, true, true, 2, 2},     // slot 0 may not be emptied
        {SLG_RUNE_DISP_DETACH, false, false, false, 2, 2},
        {SLG_RUNE_DISP_DETACH, false, true, true, 2, 2},
        {SLG_RUNE_DISP_ATTACH, false, false, false, 2, 0},   // the chosen rune fits the empty slots
        {SLG_RUNE_DISP_ATTACH, true, false, true, 2, 2},
        {SLG_RUNE_DISP_PLAIN, false, true, false, 2, 2},
    };
    for (const Case& c : cases) {
        fakes.refused_spheres = c.refuse_chosen ? std::set<int>{chosen} : std::set<int>{};
        fakes.fixed_slot = c.fixed ? std::set<std::pair<int, int>>{{CHARA, 0}, {CHARA, 1}} : std::set<std::pair<int, int>>{};
        MenuWindowData* w = SlgMenu_DispRuneInit(0, 0, 0, c.type);
        SlgMenu_DispRuneRemake(w, CHARA, 0, c.type);
        MenuWindowDataStr* name = Text(w, 7, gSlgSphereGetNameMsgID(SPHERE_A));
        ASSERT_NE(name, nullptr) << c.type;
        EXPECT_EQ(Grey(name), c.slot0_grey) << c.type;
        int empty = 0, grey = 0;
        for (MenuWindowDataStr* s : Texts(w))
            if (s->msg_type == 9 && s->msg_id == 18) empty++, grey += Grey(s);
        EXPECT_EQ(empty, c.empty_texts) << c.type;
        EXPECT_EQ(grey, c.grey_empty) << c.type << " " << c.refuse_chosen;
        EXPECT_EQ(Textures(w).size(), c.type == SLG_RUNE_DISP_STATUS ? 3u : 1u) << "background and page arrows";
        MenuWindowFree(w);
    }
    SlgWmap_SetSelectRuneID(0);
    // With slot 2 taken away, the two texts left are the name of sphere 1 and the empty text of
    // slot 1, which holds the debug sphere.
    fakes.no_slot = {{CHARA, 2}};
    MenuWindowData* w = SlgMenu_DispRuneInit(0, 0, 0, SLG_RUNE_DISP_STATUS);
    SlgMenu_DispRuneRemake(w, CHARA, 0, SLG_RUNE_DISP_STATUS);
    EXPECT_EQ(Texts(w).size(), 2u) << "a slot the character lacks shows nothing";
    MenuWindowFree(w);
}

}  // namespace
