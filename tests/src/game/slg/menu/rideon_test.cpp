// Ride-on selection: the list of the mounts a unit may take, the mount shown
// on the unit following the cursor once loads end, and the opening mount
// back after a cancel.
#include <gtest/gtest.h>

#include "src/game/slg/menu/slg_menu_select.h"
#include "src/game/slg/slg_data.h"
#include "tests/src/game/slg/menu/party_menu.h"

namespace {

constexpr int UNIT = 4, RIDER = 3, HORSE = 77, OWL = 81, OTHER_OWL = 82;

// Follows the mount through the faked ride calls: fakes.rides keeps their order, and slot 1 of the
// unit holds the one shown now.
class Rideon : public PartyMenuTest {
protected:
    // The base SetUp empties the fakes, so they are filled after it.
    void SetUp() override {
        PartyMenuTest::SetUp();
        // Type 1 has no ride character; the second owl is not allowed.
        fakes.ride_chara = {{0, HORSE}, {2, OWL}, {3, OTHER_OWL}};
        fakes.ride_able = {{UNIT, HORSE}, {UNIT, OWL}};
        fakes.unit_chara[{UNIT, 0}] = RIDER;
    }
    // The mount has to be in slot 1 before Init, because opening takes it off and a cancel brings
    // it back. 0 opens with no mount.
    void Open(int mount) {
        if (mount) fakes.unit_chara[{UNIT, 1}] = mount;
        ASSERT_EQ(SlgMenu_SelectRideon_Init(UNIT), 1);
        ASSERT_EQ(Until(SlgMenu_SelectRideon_Open), 1);
    }
    // Checks for the entry first, since operator[] alone would add one to the fake.
    static int Shown() { return fakes.unit_chara.count({UNIT, 1}) ? fakes.unit_chara[{UNIT, 1}] : 0; }
    static int Quit() { return Until(SlgMenu_SelectRideon_Quit); }
};

TEST_F(Rideon, ListsTheAllowedMountsWithNamesAndRideMarks) {
    EXPECT_EQ(SlgMenu_GetRideonNum(UNIT), 2);
    Open(0);
    MenuWindowData* list = MenuWindowGlobalList().at(0);
    EXPECT_EQ(list->cursor_y_max, 2);
    EXPECT_EQ(SlgMenu_SelectRideon_GetRCharaID(0), HORSE);
    // Rows are packed: ride types 0 and 2 become rows 0 and 1, with no gap for the skipped type
    // between them.
    EXPECT_EQ(SlgMenu_SelectRideon_GetRCharaID(1), OWL);
    MenuWindowData* row0 = MenuWindowGetCursorWindow(list, 0, 0);
    MenuWindowData* row1 = MenuWindowGetCursorWindow(list, 0, 1);
    ASSERT_NE(row0, nullptr);
    ASSERT_NE(row1, nullptr);
    EXPECT_NE(Text(row0, 4, SlgData_GetCharaNameID(HORSE)), nullptr);
    EXPECT_NE(Text(row1, 4, SlgData_GetCharaNameID(OWL)), nullptr);
    EXPECT_EQ(Textures(row0), std::vector<int>{16438});
    EXPECT_EQ(Textures(row1), std::vector<int>{16439});
    EXPECT_EQ(row1->y_start, 96 + 32);
    Press(SlgMenu_SelectRideon, false, true);
    EXPECT_EQ(Until(SlgMenu_SelectRideon), -1);
    EXPECT_EQ(Quit(), -1);
}

TEST_F(Rideon, AUnitThatMayRideNothingGetsNoList) {
    fakes.ride_able.clear();
    EXPECT_EQ(SlgMenu_GetRideonNum(UNIT), 0);
    EXPECT_EQ(SlgMenu_SelectRideon_Init(UNIT), 0);
    EXPECT_TRUE(MenuWindowGlobalList().empty());
    // The other steps stay callable after a refused Init. Open reports done and the step ends with
    // -1, so a caller running the usual sequence does not hang.
    EXPECT_EQ(SlgMenu_SelectRideon_Open(), 1);
    EXPECT_EQ(SlgMenu_SelectRideon(), -1) << "the battle's menu ends at once";
    EXPECT_EQ(SlgMenu_SelectRideon_Quit(), -1);
}

TEST_F(Rideon, CursorSwapsTheShownMountAfterLoadsAndCancelTakesItOff) {
    fakes.data_fake = true;
    Open(0);
    EXPECT_TRUE(fakes.rides.empty()) << "nothing to take off";
    // Two steps find the load still running, at 2 and then 1. The third gets 0 and puts on the
    // mount under the cursor.
    fakes.loading_frames = 2;
    EXPECT_EQ(SlgMenu_SelectRideon(), 0);
    EXPECT_EQ(SlgMenu_SelectRideon(), 0);
    EXPECT_EQ(Shown(), 0) << "waits for the load";
    EXPECT_EQ(SlgMenu_SelectRideon(), 0);
    EXPECT_EQ(Shown(), HORSE);
    // Reports 1 after the step that put a mount on and 0 again after the next one.
    EXPECT_EQ(SlgMenu_SelectRideon_Change(), 1);
    EXPECT_EQ(SlgMenu_SelectRideon(), 0);
    EXPECT_EQ(SlgMenu_SelectRideon_Change(), 0);

    // The swap takes two frames: the old mount goes with the key, and the new one comes on the
    // next step as no load is pending.
    Key(SlgMenu_SelectRideon, PAD_DOWN);
    EXPECT_EQ(Shown(), 0) << "off on the frame the cursor moves";
    SlgMenu_SelectRideon();
    EXPECT_EQ(Shown(), OWL);
    EXPECT_EQ(SlgMenu_SelectRideon_Change(), 1);

    // A cancel does not end the menu at once. It takes the mount off and returns 0, then waits for
    // the pending load before giving -1.
    EXPECT_EQ(Press(SlgMenu_SelectRideon, false, true), 0);
    EXPECT_EQ(Shown(), 0);
    fakes.loading_frames = 1;
    EXPECT_EQ(SlgMenu_SelectRideon(), 0);
    EXPECT_EQ(SlgMenu_SelectRideon(), -1);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(fakes.rides, (std::vector<int>{HORSE, -HORSE, OWL, -OWL}));
    EXPECT_EQ(Quit(), -1);
}

TEST_F(Rideon, TheMountRiddenAtOpeningIsPutOnAgainAndMayBeConfirmed) {
    Open(HORSE);
    // Opening itself takes the ridden mount off, which is logged before any step has run.
    EXPECT_EQ(fakes.rides, std::vector<int>{-HORSE});
    EXPECT_EQ(Press(SlgMenu_SelectRideon, true), HORSE) << "put on again before the first input";
    EXPECT_EQ(fakes.rides, (std::vector<int>{-HORSE, HORSE}));
    EXPECT_EQ(Quit(), HORSE);
    // Quitting after a confirm leaves the chosen mount on.
    EXPECT_EQ(Shown(), HORSE);
}

TEST_F(Rideon, CancelPutsTheOpeningMountBack) {
    // The cursor starts on row 0, not on the ridden owl, so the first step shows the horse. The
    // cancel has to remove it before the owl returns a frame later.
    Open(OWL);
    SlgMenu_SelectRideon();
    EXPECT_EQ(Shown(), HORSE) << "the row under the cursor";
    EXPECT_EQ(Press(SlgMenu_SelectRideon, false, true), 0);
    EXPECT_EQ(SlgMenu_SelectRideon(), -1);
    EXPECT_EQ(Shown(), OWL);
    EXPECT_EQ(fakes.rides, (std::vector<int>{-OWL, HORSE, -HORSE, OWL}));
    EXPECT_EQ(Quit(), -1);
}

}  // namespace
