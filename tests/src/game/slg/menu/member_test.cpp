// Member selection: a long list's rows and scroll arrows, the status screen
// following the cursor, the refusal of a character who may not be swapped,
// and the hunter guild with nobody to send.
#include <gtest/gtest.h>

#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/slg_data.h"
#include "tests/src/game/slg/menu/party_menu.h"

namespace {

// Runs the selection as a caller would: Init, Open until it reports 1, one step per frame, then
// Quit until it reports the result. The inherited SetUp clears the fakes before each test.
class Member : public PartyMenuTest {
protected:
    // Characters who may fight, from id 1 up, until n are.
    static std::vector<int> JoinUntil(int n) {
        std::vector<int> ids;
        for (int id = 1; id < 143 && static_cast<int>(ids.size()) < n; id++) {
            // The flag has to be up before the check is asked. An id that fails gets it lowered
            // again, so among the ids tried just the returned ones keep it. The result is shorter
            // than n when ids run out at 142.
            SlgData_SetCharaFlag(id, 1, 1);
            if (SlgMenu_CheckJoinBattle(id)) ids.push_back(id);
            else SlgData_SetCharaFlag(id, 1, 0);
        }
        return ids;
    }
    // at() throws on an empty list, so call this while the selection is open.
    static MenuWindowData* List() { return MenuWindowGlobalList().at(0); }
    // Packs row and texture into one number, in row order: 16454 on row 9 gives 916454, and 16457
    // on row 0 stays 16457.
    static std::vector<int> Arrows(MenuWindowData* list) {
        std::vector<int> out;   // row * 100000 + texture of each arrow
        int k = 0;
        for (MenuWindowData* row : MenuWindowList(list->cursor_window_top)) {
            for (int t : Textures(row))
                if (t == 16457 || t == 16454) out.push_back(k * 100000 + t);
            k++;
        }
        return out;
    }
    // A failed ASSERT leaves this helper but not the test that called it.
    static void Open() {
        ASSERT_EQ(SlgMenu_SelectMember_Init(), 1);
        ASSERT_EQ(Until(SlgMenu_SelectMember_Open), 1);
    }
};

TEST_F(Member, TwelveMembersShowTenRowsWithScrollArrows) {
    const std::vector<int> ids = JoinUntil(12);
    ASSERT_EQ(ids.size(), 12u);
    Open();
    EXPECT_EQ(MenuWindowList(List()->cursor_window_top).size(), 10u);
    EXPECT_EQ(Arrows(List()), (std::vector<int>{9 * 100000 + 16454}));
    menu_input.on = true;
    // Ten presses go from entry 0 to entry 10. Ten rows fit, so the window now shows entries 1 to
    // 10, with one entry hidden at either end and hence both arrows.
    for (int i = 0; i < 10; i++) Key(SlgMenu_SelectMember, PAD_DOWN);
    EXPECT_EQ(List()->menu_y_base, 1);
    EXPECT_EQ(SlgMenu_SelectMember_GetCharaID(), ids[10]);
    EXPECT_EQ(Arrows(List()), (std::vector<int>{16457, 9 * 100000 + 16454}));
    Key(SlgMenu_SelectMember, PAD_DOWN);
    EXPECT_EQ(Arrows(List()), (std::vector<int>{16457})) << "the last row reached";
    EXPECT_EQ(Press(SlgMenu_SelectMember, false, true), -1);
    EXPECT_EQ(Until(SlgMenu_SelectMember_Quit), -1);
}

TEST_F(Member, TheStatusScreenFollowsTheCursorOnItsPage) {
    const std::vector<int> ids = JoinUntil(3);
    Open();
    EXPECT_EQ(SlgMenu_DispStatus_GetCharaID(), ids[0]);
    menu_input.on = true;
    Key(SlgMenu_SelectMember, PAD_RIGHT);   // the status screen turns a page
    Key(SlgMenu_SelectMember, PAD_DOWN);
    EXPECT_EQ(SlgMenu_SelectMember_GetCharaID(), ids[1]);
    // One more frame runs before the status screen's character is compared with the list's.
    SlgMenu_SelectMember();
    EXPECT_EQ(SlgMenu_DispStatus_GetCharaID(), ids[1]);
    EXPECT_EQ(Press(SlgMenu_SelectMember, true), ids[1]);
    EXPECT_EQ(Until(SlgMenu_SelectMember_Quit), ids[1]);
    EXPECT_TRUE(MenuWindowGlobalList().empty()) << "the status screen quit with the list";
}

TEST_F(Member, ACharacterWhoMayNotBeSwappedSpeaksItsRefusal) {
    const std::vector<int> ids = JoinUntil(2);
    // The refusal needs both parts: flag 2 on the character and a line for it in the fake.
    SlgData_SetCharaFlag(ids[0], 2, 1);
    fakes.refusal_line[ids[0]] = 77;
    Open();
    menu_input.on = true;
    // The faked status and draw calls both return this value, so the line counts as showing until
    // the test sets it to 0.
    fakes.subtitle_status = 1;
    EXPECT_EQ(Press(SlgMenu_SelectMember, true), 0);
    EXPECT_EQ(LastSound(), List()->se_error);
    SlgMenu_SelectMember();
    ASSERT_EQ(fakes.subtitles.size(), 1u);
    EXPECT_EQ(fakes.subtitles[0].name_id, ids[0]);
    EXPECT_EQ(fakes.subtitles[0].msg_id, 77);
    EXPECT_EQ(Press(SlgMenu_SelectMember, true), 0) << "the line holds the list";
    // With status 0 the next step closes the line, which the faked quit call records in
    // subtitle_open.
    fakes.subtitle_status = 0;
    SlgMenu_SelectMember();
    EXPECT_FALSE(fakes.subtitle_open);
    Key(SlgMenu_SelectMember, PAD_DOWN);
    EXPECT_EQ(Press(SlgMenu_SelectMember, true), ids[1]) << "the list is active again";
    EXPECT_EQ(Until(SlgMenu_SelectMember_Quit), ids[1]);
}

TEST_F(Member, TheGuildWithNobodyToSendOpensNothing) {
    EXPECT_EQ(SlgMenu_SelectMember_HunterQuest_Init(), 0);
    EXPECT_TRUE(MenuWindowGlobalList().empty());
    const std::vector<int> ids = JoinUntil(1);
    ASSERT_EQ(SlgMenu_SelectMember_HunterQuest_Init(), 1);
    EXPECT_EQ(Until(SlgMenu_SelectMember_Open), 1);
    EXPECT_EQ(List()->cursor_window_top->y_end, 96 - 24);
    // The guild's list has a frame step of its own, but shares Open and Quit with the ordinary
    // selection.
    EXPECT_EQ(Press(SlgMenu_SelectMember_Wmap, false, true), -1);
    EXPECT_EQ(LastSound(), List()->se_cancel);
    EXPECT_EQ(Until(SlgMenu_SelectMember_Quit), -1);
}

}  // namespace
