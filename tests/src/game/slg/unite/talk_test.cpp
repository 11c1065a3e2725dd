// Talk events: unite-learn talks between two units knowing the same unite,
// event talks with a neighbouring monster, the balloon flags.
#include <gtest/gtest.h>

#include <vector>

#include "src/game/slg/slg_talk_unite.h"
#include "src/game/slg/slg_unite.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/slg/unite/unite_fakes.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/slgunite_builder.h"

namespace {

// Both units start side by side on cells (5,5) and (5,6), on side 0 and without mounts, each with
// 3 points for unite 3. No game or character flag is set.
class Talk : public testing::Test {
protected:
    void* archive = nullptr;

    void SetUp() override {
        DarInit();
        UniteFakeReset();
        std::vector<SLG_UNITE_INFO_MAIN> recs = mk::SampleUniteRecords();
        recs[14] = mk::UniteRecord(14, 414, {1, 2}, 0, 1, 0);
        for (int id = 1; id <= SLG_UNITE_ID_MAX; id++)
            if (id != 3 && id != 14) recs[id].chara_id[1] = 5;   // characters 1 and 2 share 3 and 14 only
        archive = DarFixtureAdd({{SLG_UNITE_DATA_DAR_ID, 0, mk::UniteDataFile(recs)}});
        uf.units[0] = {1, 5, 5};
        uf.units[1] = {2, 5, 6};
        // points is indexed by a unite's place among the character's own unites, not by unite id,
        // so the same unite 3 sits at 2 for character 1 and at 0 for character 2.
        uf.units[0].points[2] = 3;   // unite 3 is character 1's third
        uf.units[1].points[0] = 3;
    }
    void TearDown() override {
        DarFixtureRelease(archive);
        DarQuit();
    }
};

// Ids 1 and 4 follow check flag 4358 + 3 * id and event 88 + id; ids 6 and 34 follow 4355 + 3 * id
// and 87 + id. Id 5 fits neither, so no single formula can turn an event back into its unite. The
// balloon flag is 40 + id in these rows.
TEST_F(Talk, TheTableRows) {
    struct Row {
        int id;
        u_int check_flag, event_id;
        int balloon;
    } rows[] = {{1, 4361, 89, 41}, {4, 4370, 92, 44}, {5, 4550, 152, 45}, {6, 4373, 93, 46}, {34, 4457, 121, 74}};
    for (const Row& r : rows) {
        EXPECT_EQ(u_talk[r.id].check_flag, r.check_flag) << r.id;
        EXPECT_EQ(u_talk[r.id].event_id, r.event_id) << r.id;
        EXPECT_EQ(u_talk[r.id].fukidashi_flag, r.balloon) << r.id;
        EXPECT_EQ(SlgTalk_GetEvent2UniteID(static_cast<int>(r.event_id)), r.id);
    }
    EXPECT_EQ(u_talk[0].event_id, 0u);
    EXPECT_EQ(SlgTalk_GetEvent2UniteID(193), -1);
    EXPECT_EQ(SlgTalk_GetEvent2UniteID(821), -1);
}

// Each condition is broken alone and then restored, so a 0 can come only from the one just
// changed.
TEST_F(Talk, AUniteLearnTalkNeedsTheSameUnitePointsAndNoFlags) {
    EXPECT_EQ(SlgTalk_UniteEventCheck(0, 1), 91);   // unite 3's scene
    uf.flags[38] = 1;
    EXPECT_EQ(SlgTalk_UniteEventCheck(0, 1), 0) << "flag 38: no talk";
    uf.flags[38] = 0;
    uf.flags[4367] = 1;   // unite 3's talk has happened
    EXPECT_EQ(SlgTalk_UniteEventCheck(0, 1), 0);
    uf.flags[4367] = 0;
    // Key 21024 is character 2's flag 1024, so a flag on the second unit alone is enough to stop
    // the talk.
    uf.chara_flags.insert(2 * 10000L + 1024);
    EXPECT_EQ(SlgTalk_UniteEventCheck(0, 1), 0);
    uf.chara_flags.clear();
    uf.units[1].points[0] = 2;
    EXPECT_EQ(SlgTalk_UniteEventCheck(0, 1), 0) << "short of points";

    // Both riding horses know only unite 14, which is never talked about.
    uf.units[1].points[0] = 3;
    for (int u : {0, 1}) uf.units[u].ride_type = 1;
    EXPECT_EQ(SlgUnite_GetUniteAttackID(0, 0), 14);
    EXPECT_EQ(SlgTalk_UniteEventCheck(0, 1), 0);
}

TEST_F(Talk, AnEventTalkFindsItsPartnerOnlyOnTheFourSides) {
    uf.flags[27] = 1;
    // Cell (6,6) is one off from unit 0 in both v and h; (4,5), used next, differs in v alone and
    // counts as a side.
    uf.units[1] = {0x10000087, 6, 6};   // diagonal
    EXPECT_EQ(SlgTalk_CheckEventTalk(0), 0);
    EXPECT_EQ(SlgTalk_CheckEnableEventTalk(0, 1), 1) << "no cell check";
    uf.units[1].v = 4;
    uf.units[1].h = 5;
    EXPECT_EQ(SlgTalk_CheckEventTalk(0), 193);
    uf.flags[4673] = 1;
    EXPECT_EQ(SlgTalk_CheckEventTalk(0), 0);
    EXPECT_EQ(SlgTalk_CheckEnableEventTalk(0, 1), 0);

    uf.units[1].type = 1;
    // An event id other than this talk's changes nothing, so unit_changed is still -1 from the
    // reset. Event 193 then moves the monster to side 0 as character 11.
    SlgTalk_EndEventTalk(0, 1, 999);
    EXPECT_EQ(uf.unit_changed, -1);
    SlgTalk_EndEventTalk(0, 1, 193);
    EXPECT_EQ(uf.units[1].type, 0);
    EXPECT_EQ(uf.units[1].chara, 11);
    EXPECT_EQ(uf.friends_added, 1);
}

TEST_F(Talk, BalloonFlags) {
    SlgTalk_SetFukidashiUniteOK(34);
    SlgTalk_SetFukidashiUniteOK(35);
    SlgTalk_SetFukidashiUniteOK(0);
    EXPECT_EQ(SlgTalk_CheckFukidashiUniteOK(34), 1);
    // flags gains an entry on each write, even of 0, and none on a read, so its size counts the
    // flags ever written: only 74 here, as ids 35 and 0 are ignored.
    EXPECT_EQ(uf.flags.size(), 1u);
    SlgTalk_ClearFukidashiUniteOK(34);
    EXPECT_EQ(SlgTalk_CheckFukidashiUniteOK(34), 0);
    SlgTalk_SetFukidashiUniteOK(1);
    SlgTalk_InitFukidashiUniteOK();
    EXPECT_EQ(SlgTalk_CheckFukidashiUniteOK(1), 0);
    EXPECT_EQ(uf.flags.size(), 34u);
}

}  // namespace
