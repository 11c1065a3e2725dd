// The camp's unite list: only attacks whose members are all companions, and
// an empty list with an empty status window when none is usable.
#include <gtest/gtest.h>

#include "src/game/slg/slg_data.h"
#include "src/game/slg_wmap/slg_wmap_camp_party_unite.h"
#include "tests/src/game/slg/menu/party_menu.h"

namespace {

class CampUnite : public PartyMenuTest {};

TEST_F(CampUnite, OnlyAttacksOfCompanionsAreListed) {
    // Clears the companion flag for every id used here, so only the members set below count.
    for (int id = 0; id < 143; id++) SlgData_SetCharaFlag(id, 1, 0);
    fakes.learned = {2, 5, 9};
    fakes.unite_members = {{2, {3, 4}}, {5, {3, 6}}, {9, {4, 3}}};
    for (int c : {3, 4}) SlgData_SetCharaFlag(c, 1, 1);
    SlgCamp_BuildUniteData();
    EXPECT_EQ(SlgCamp_GetLearnUniteNum(), 3);
    ASSERT_EQ(SlgCamp_GetUniteNum(), 2) << "attack 5 has a member who is no companion";
    EXPECT_EQ(SlgCamp_GetUniteData(0), 2);
    EXPECT_EQ(SlgCamp_GetUniteData(1), 9);
    // Reading past the last entry gives 0, which is also what the empty list passes to the status
    // window further down.
    EXPECT_EQ(SlgCamp_GetUniteData(2), 0);

    // Character 4 belongs to both remaining attacks, 2 and 9, so losing this one companion empties
    // the list. The list is only brought up to date by building it again.
    SlgData_SetCharaFlag(4, 1, 0);
    SlgCamp_BuildUniteData();
    EXPECT_EQ(SlgCamp_GetUniteNum(), 0);
    MenuWindowData* list = SlgCamp_UniteListInit(0, -16);
    MenuWindowData* status = SlgCamp_UniteStatusInit();
    SlgCamp_UniteStatusRemake(status, SlgCamp_GetUniteData(0));
    EXPECT_EQ(list->cursor_window_top, nullptr) << "no rows";
    EXPECT_EQ(status->child_window_top, nullptr) << "an empty status window";
    EXPECT_EQ(status->str_window_top, nullptr);
    MenuWindowFree(list);
    MenuWindowFree(status);
}

}  // namespace
