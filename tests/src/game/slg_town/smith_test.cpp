// The smith: the price ladder by weapon level, the cap by the smith's
// number, refusals that change nothing, the special smith's free forgings,
// and the weapon raised only after the forge's pause.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_smith.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg_town/town_fixture.h"

namespace {

// Runs the smith's screen frame by frame and checks the price, the weapon level, the sounds and
// the windows. The place decides which smith is met, so each test sets it, and the weapon level,
// before OpenMembers. From the member list a confirm leads to the question, and Yes takes the
// money at once, while the level rises only when the forging step ends. Forge therefore waits for
// the member list to return before anything is checked.
constexpr int SE_FORGE = 29;
constexpr int CHARA = 3;
constexpr int SELECT = 6, MEMBERS = 11, QUESTION = 14, FORGING = 16;
// Holds the number of free forgings left at the special smith; each one takes 1 off.
constexpr int FREE_FLAG = 2050;

class Smith : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        SlgData_SetCharaFlag(CHARA, 1, 1);
        SlgGameWork_SetPotch(100000);
    }
    static int Run() { return SlgShop_SmithMain(); }
    // The limit of 600 frames leaves room for the forging pause, which alone lasts 133.
    void To(int step) { ASSERT_TRUE(While(Run, [step] { return SubStep() != step; }, 600)) << "step " << step; }
    void OpenMembers() {
        To(SELECT);
        Frame(Run, true);
        To(MEMBERS);
    }
    // Confirms the member and answers Yes; waits for the member list again.
    void Forge() {
        // The member must be one this smith can forge for: a refused confirm stays in the member
        // list and the wait for the question fails. The cursor of the question starts on Yes, so a
        // plain confirm accepts.
        Frame(Run, true);
        To(QUESTION);
        Frame(Run, true);
        To(MEMBERS);
    }
    void Leave() {
        To(MEMBERS);
        Frame(Run, false, true);
        To(SELECT);
        Frame(Run, false, true);
        EXPECT_EQ(Until(Run, 600), 1);
        // The date display must be taken down before the check, or its window would count as one
        // left open.
        SlgWmapQuitDateMessage();   // the world map's date display, back on leaving
        EXPECT_TRUE(MenuWindowGlobalList().empty()) << "every window freed";
        EXPECT_EQ(gFlagGetValue(163), 0);
    }
    int Count(int se) const { return static_cast<int>(std::count(Town().se.begin(), Town().se.end(), se)); }
};

TEST_F(Smith, PriceLadderUpToTheHighestSmith) {
    SlgWmap_SetPlaceID(20);   // smith number 7: raises up to level 6
    SlgData_SetWeaponLv(CHARA, 0);
    OpenMembers();
    // The price goes by the level before forging. The six add up to 28300 out of 100000, so money
    // never runs short and the refusal at the end can only come from the cap.
    const int ladder[] = {300, 1500, 3000, 5000, 7500, 11000};
    for (int level = 0; level < 6; level++) {
        SCOPED_TRACE(level);
        const int money = SlgGameWork_GetPotch();
        Forge();
        EXPECT_EQ(money - SlgGameWork_GetPotch(), ladder[level]);
        EXPECT_EQ(SlgData_GetWeaponLv(CHARA), level + 1);
    }
    Town().se.clear();
    Frame(Run, true);   // level 6 is this smith's cap
    EXPECT_EQ(Town().se, std::vector<int>{SE_ERROR});
    Leave();
}

TEST_F(Smith, RefusalsChangeNothing) {
    struct Case {
        const char* what;
        int level, money;
    };
    // The first case has exactly the price and ends with 0, the last is one short. The middle one
    // has plenty of money, so only the cap can refuse it.
    const Case cases[] = {
        {"smith 4 raises level 2 for 3000", 2, 3000},
        {"level 3 is smith 4's cap", 3, 100000},
        {"money below the price", 2, 2999},
    };
    SlgWmap_SetPlaceID(13);   // smith number 4
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlgData_SetWeaponLv(CHARA, c.level);
        SlgGameWork_SetPotch(c.money);
        OpenMembers();
        Town().se.clear();
        const bool allowed = c.level == 2 && c.money >= 3000;
        if (allowed) {
            Forge();
            EXPECT_EQ(SlgData_GetWeaponLv(CHARA), 3);
            EXPECT_EQ(SlgGameWork_GetPotch(), 0);
        } else {
            Frame(Run, true);
            EXPECT_EQ(SubStep(), MEMBERS);
            EXPECT_EQ(Count(SE_ERROR), 1);
            EXPECT_EQ(SlgData_GetWeaponLv(CHARA), c.level);
            EXPECT_EQ(SlgGameWork_GetPotch(), c.money);
        }
        Leave();
        // Leaving ends the screen, so the step goes back to 0 for the next case to start afresh.
        StepSetValue(0);
    }
}

TEST_F(Smith, NoInTheQuestionChangesNothing) {
    SlgWmap_SetPlaceID(13);
    SlgData_SetWeaponLv(CHARA, 0);
    OpenMembers();
    Frame(Run, true);
    To(QUESTION);
    // Cancel in the question counts as No.
    Frame(Run, false, true);
    To(MEMBERS);
    EXPECT_EQ(SlgGameWork_GetPotch(), 100000);
    EXPECT_EQ(SlgData_GetWeaponLv(CHARA), 0);
    Leave();
}

TEST_F(Smith, SpecialSmithForgesFreeWhileTheFlagCounts) {
    SlgWmap_SetPlaceID(5);
    // Two free forgings, which would otherwise cost 300 and 1500.
    gFlagSetValue(FREE_FLAG, 2);
    SlgData_SetWeaponLv(CHARA, 0);
    OpenMembers();
    Forge();
    Forge();
    EXPECT_EQ(SlgData_GetWeaponLv(CHARA), 2);
    EXPECT_EQ(SlgGameWork_GetPotch(), 100000) << "two forgings for nothing";
    EXPECT_EQ(gFlagGetValue(FREE_FLAG), 0);
    // Back to level 0, so the first paid forging costs 300 again.
    SlgData_SetWeaponLv(CHARA, 0);
    Forge();
    EXPECT_EQ(SlgGameWork_GetPotch(), 100000 - 300);
    // Only that each event was started is checked, not the order.
    for (int ev : {791, 792, 795}) EXPECT_NE(std::find(Town().events_started.begin(), Town().events_started.end(), ev), Town().events_started.end()) << ev;
    Leave();
}

TEST_F(Smith, WeaponIsRaisedOnlyAfterTheForgePause) {
    SlgWmap_SetPlaceID(13);
    SlgData_SetWeaponLv(CHARA, 0);
    OpenMembers();
    Frame(Run, true);
    To(QUESTION);
    Frame(Run, true);
    EXPECT_EQ(SlgGameWork_GetPotch(), 100000 - 300) << "paid on Yes";
    To(FORGING);
    EXPECT_EQ(Count(SE_FORGE), 1);
    int frames = 0;
    // The level is read before every frame, so it may change only in the frame that leaves the
    // forging step. The frame limit keeps a stuck step from looping for ever.
    while (SubStep() == FORGING && frames < 600) {
        EXPECT_EQ(SlgData_GetWeaponLv(CHARA), 0);
        Frame(Run);
        frames++;
    }
    EXPECT_EQ(SlgData_GetWeaponLv(CHARA), 1);
    EXPECT_EQ(frames, 133) << "the pause is summed from the real frame time";
    Leave();
}

}  // namespace
