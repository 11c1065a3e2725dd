// Campaign records: calendar, ranks and customer levels, shop rows, indices
// from cards and scripts, and the new-game state.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/cdvd/cd_clock.h"
#include "src/game/g_flag.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/sys/s_dar.h"
#include "tests/support/dar_fixture.h"

namespace {

constexpr u_int QUEST_FLAG_BASE = 2048;  // byte flags: a quest state is 0..7

// Starts each test from zeroed map, hunter and shop records and cleared flags. A quest table
// exists only if the test adds one, and the tests that change the clock do so through SetClock.
class WmapData : public testing::Test {
protected:
    void SetUp() override {
        std::memset(SlgSavedataGetWorldmap(), 0, sizeof(SlgWorldmapSaveData));
        std::memset(SlgSavedataGetHunterQuest(), 0, sizeof(SlgHunterQuestSaveData));
        std::memset(SlgSavedataGetShop(), 0, sizeof(SlgShopSaveData));
        gFlagInit();
        DarInit();
    }
    void TearDown() override {
        DarFixtureRelease(archive_);
        gFlagInit();
        // Puts the clock back to a fixed date, so that a test which moved it does not affect later
        // ones.
        EeCdSetClock(sceCdCLOCK{0, 0x00, 0x00, 0x12, 0, 0x01, 0x01, 0x01});
    }
    // The quest table with each quest's state in byte flag 2048 + quest and
    // the given time limits; `quests` records (86 for the whole table).
    // `edit` changes each record after it is filled in.
    void AddQuestTable(int quests, short timelimit = 0, void (*edit)(SlgWmap_HunterQuestData&) = nullptr) {
        std::vector<unsigned char> bytes(static_cast<size_t>(quests) * sizeof(SlgWmap_HunterQuestData));
        for (int i = 0; i < quests; i++) {
            SlgWmap_HunterQuestData q{};
            // The number has to equal the record's position, because a record carrying another id
            // is not read. An edit that changes it makes that one quest unreadable.
            q.no = static_cast<int16_t>(i);
            q.timelimit = timelimit;
            q.status_flag = static_cast<int32_t>(QUEST_FLAG_BASE + i);
            if (edit) edit(q);
            // Records are packed one after another without a header, so quest i starts at byte i
            // times the record size.
            std::memcpy(&bytes[i * sizeof q], &q, sizeof q);
        }
        archive_ = DarFixtureAdd({{SLG_HUNTERQUEST_DATA_NO, 0, bytes}});
    }
    static void SetToday(int day, int month, int week, int year) {
        // Sets the four parts one by one. SlgWmap_SetDate would compare with the date already
        // there and might move the year on.
        SlgWmap_SetDay(static_cast<char>(day));
        SlgWmap_SetMonth(static_cast<char>(month));
        SlgWmap_SetWeek(static_cast<char>(week));
        SlgWmap_SetYear(year);
    }
    static void SetClock(u_char day, u_char month) {
        // Day and month are binary-coded decimal, as the console's clock gives them: 0x25 means
        // the 25th and 0x11 November.
        EeCdSetClock(sceCdCLOCK{0, 0, 0, 0x12, 0, day, month, 0x26});
    }

    void* archive_ = nullptr;
};

// Months have 30 days, years 12 months and weeks five days, all counted from 1. Adding 690 days to
// the first day of year 0 is one year of 360 plus 330, or eleven months, which gives day 1 of
// month 12 in year 1. The weekday stays because 690 divides by five.
TEST_F(WmapData, CalendarWrapsDaysMonthsWeeksAndYears) {
    struct Case {
        const char* what;
        int day, month, week, year;   // before
        int add;                      // -1: IncDate
        int eday, emonth, eweek, eyear;
    } cases[] = {
        {"inc within a month", 5, 3, 2, 0, -1, 6, 3, 3, 0},
        {"inc past the year's last day", 30, 12, 5, 0, -1, 1, 1, 1, 1},
        {"add 30 from the last month", 1, 12, 1, 0, 30, 1, 1, 1, 1},
        {"add 690 from the year's start", 1, 1, 1, 0, 690, 1, 12, 1, 1},
        {"add 0", 17, 4, 3, 2, 0, 17, 4, 3, 2},
    };
    for (const Case& c : cases) {
        SetToday(c.day, c.month, c.week, c.year);
        if (c.add < 0) {
            SlgWmap_IncDate();
        } else {
            SlgWmap_AddDate(c.add);
        }
        EXPECT_EQ(SlgWmap_GetDay(), c.eday) << c.what;
        EXPECT_EQ(SlgWmap_GetMonth(), c.emonth) << c.what;
        EXPECT_EQ(SlgWmap_GetWeek(), c.eweek) << c.what;
        EXPECT_EQ(SlgWmap_GetYear(), c.eyear) << c.what;
    }
}

// Each call compares with the date left by the one before. From 10/6 in year 3, 9/6 is earlier and
// gives year 4, then 1/5 gives year 5. The last step, 2/5, lies later and keeps it.
TEST_F(WmapData, SetDateNeverGoesBackInTime) {
    SetToday(10, 6, 1, 3);
    SlgWmap_SetDate(10, 6, 4);
    EXPECT_EQ(SlgWmap_GetYear(), 3) << "the same day keeps the year";
    EXPECT_EQ(SlgWmap_GetWeek(), 4);
    SlgWmap_SetDate(9, 6, 1);
    EXPECT_EQ(SlgWmap_GetYear(), 4) << "an earlier day of the month is next year";
    SlgWmap_SetDate(1, 5, 1);
    EXPECT_EQ(SlgWmap_GetYear(), 5) << "an earlier month is next year";
    SlgWmap_SetDate(2, 5, 1);
    EXPECT_EQ(SlgWmap_GetYear(), 5);

    SlgWmap_SetYear(128);
    // 128 does not fit a signed byte and wraps to 128 - 256 = -128, while the record itself still
    // holds 128.
    EXPECT_EQ(SlgWmap_GetYear(), -128) << "the year reads back as a signed byte";
    EXPECT_EQ(SlgSavedataGetWorldmap()->year, 128u);
}

TEST_F(WmapData, CustomerLevelAndHunterRankThresholds) {
    // The pairs sit on both sides of each threshold, so a comparison that is off by one fails.
    const int cip[][2] = {{199, 0}, {200, 1}, {499, 1}, {500, 2}, {999, 2}, {1000, 3}};
    for (const auto& c : cip) {
        SlgShop_ItemShopSetCHPPoint(c[0]);
        EXPECT_EQ(SlgWmap_GetCIPLevel(), c[1]) << c[0] << " customer points";
    }
    // The rank is one per full 1000 points, held between 0 and 5: 4999 gives 4, 90000 stops at 5
    // and negative points give 0.
    const int rank[][2] = {{-5, 0}, {999, 0}, {1000, 1}, {4999, 4}, {5000, 5}, {90000, 5}};
    for (const auto& c : rank) {
        SlgWmap_HunterQuestSetPoint(c[0]);
        EXPECT_EQ(SlgWmap_HunterQuestCalcRank(), c[1]) << c[0] << " hunter points";
    }
    SlgShop_ItemShopSetCHPPoint(10);
    // Both calls answer the new total: 10 - 30 = -20, then -20 + 25 = 5.
    EXPECT_EQ(SlgShop_ItemShopAddSubPoint(30), -20) << "no clamp";
    EXPECT_EQ(SlgShop_ItemShopAddCHPPoint(25), 5);
}

TEST_F(WmapData, ShopRowsAndRareSlotsCountFromOne) {
    // -1 stands for no shop, both for a valid place without one and for 26, the first number past
    // the places. Callers have to test for it before using the row as an index.
    EXPECT_EQ(SlgShop_GetShopNo(4), -1) << "place without an item shop";
    EXPECT_EQ(SlgShop_GetShopNo(1), 0);
    EXPECT_EQ(SlgShop_GetShopNo(6), 0) << "places 1 and 6 share shop 1";
    EXPECT_EQ(SlgShop_GetShopNo(20), 10);
    EXPECT_EQ(SlgShop_GetShopNo(26), -1);

    EXPECT_EQ(SlgShop_ItemShopSetRareitemID(6, 1, 203), 203);
    EXPECT_EQ(SlgShop_ItemShopSetRareitemNum(6, 10, 3), 3);
    // The value needs more than 32 bits, so a time cut to an int anywhere on the way would show.
    EXPECT_EQ(SlgShop_ItemShopSetRareitemCheckTime(6, 1, 0x123456789ULL), 0x123456789ULL);
    const SlgShop_ItemShopWork* shop = SlgShop_ItemShopGetSaveData(0);
    EXPECT_EQ(shop->rareitem_work[0].id, 203) << "slot 1 is entry 0";
    EXPECT_EQ(shop->rareitem_work[9].num, 3);
    EXPECT_EQ(SlgShop_ItemShopGetRareitemID(1, 1), 203) << "the same record through place 1";
}

// Places, routes, quests, slots and flags come from cards and scripts.
TEST_F(WmapData, IndicesOutOfRangeReadZeroAndWriteNothing) {
    // A date other than zero makes the record differ from its cleared state, so an unwanted reset
    // would show in the comparison.
    SetToday(3, 4, 2, 1);
    SlgWorldmapSaveData world;
    SlgHunterQuestSaveData hunter;
    SlgShopSaveData shop;
    // Whole records are copied and not just the fields addressed. A bad index that lands in a
    // neighbouring field is found as well.
    std::memcpy(&world, SlgSavedataGetWorldmap(), sizeof world);
    std::memcpy(&hunter, SlgSavedataGetHunterQuest(), sizeof hunter);
    std::memcpy(&shop, SlgSavedataGetShop(), sizeof shop);

    // Places run from 0 to 25, so 26 is the first one outside. A setter refuses by answering 0,
    // which differs from the nonzero value passed in.
    for (int bad : {-1, 26, 1000}) {
        EXPECT_EQ(SlgWmap_SetPlaceFlag(bad, 3), 0) << bad;
        EXPECT_EQ(SlgWmap_SetPlaceStep(bad, 3), 0) << bad;
        SlgWmap_SetCommandMask(bad, 1);
        SlgWmap_ClearCommandMask(bad, -1);
        EXPECT_EQ(SlgWmap_SetTownFlag(bad, 0, 7), 0) << bad;
        EXPECT_EQ(SlgShop_ItemShopSetRareitemID(bad, 1, 5), 0) << bad;
    }
    // The command mask has bits 0 to 15. A shift by 16 or by a negative number must not reach the
    // record.
    for (int bad : {-1, 16, 40}) {
        SlgWmap_SetCommandMask(2, bad);
        EXPECT_EQ(SlgWmap_CheckCommandMask(2, bad), 0) << bad;
    }
    for (int bad : {-1, 9}) EXPECT_EQ(SlgWmap_SetTownFlag(2, bad, 7), 0) << bad;
    // Routes run from 0 to 23.
    for (int bad : {-1, 24, 0x7FFF}) EXPECT_EQ(SlgWmap_SetRouteFlag(bad, 2), 0) << bad;
    for (int bad : {-1, 100}) {
        EXPECT_EQ(SlgWmap_HunterQuestSetState(bad, 4), 0) << bad;
        EXPECT_EQ(SlgWmap_HunterQuestSetCharaID(bad, 4), 0) << bad;
        EXPECT_EQ(SlgWmap_HunterQuestSetHistoryFlag(bad, 1), 0) << bad;
        SlgWmap_HunterQuestSetStartDate(bad);
        EXPECT_EQ(SlgWmap_HunterQuestGetSaveData(bad), nullptr);
    }
    // Slots count from 1 to 10, so 0 is out of range here although it is a valid index elsewhere.
    for (int bad : {0, 11, -3}) EXPECT_EQ(SlgShop_ItemShopSetRareitemNum(1, bad, 4), 0) << "slot " << bad;
    for (int bad : {-1, 28}) EXPECT_EQ(SlgShop_ItemShopSetCHPItem(bad, 9), 0) << bad;
    EXPECT_EQ(SlgShop_ItemShopGetSaveData(30), nullptr);

    EXPECT_EQ(std::memcmp(&world, SlgSavedataGetWorldmap(), sizeof world), 0);
    EXPECT_EQ(std::memcmp(&hunter, SlgSavedataGetHunterQuest(), sizeof hunter), 0);
    EXPECT_EQ(std::memcmp(&shop, SlgSavedataGetShop(), sizeof shop), 0);

    // Back to valid input, including the highest bit: bits 15 and 3 give 0x8008, and resetting bit
    // 15 leaves 8.
    SlgWmap_SetCommandMask(2, 15);
    SlgWmap_SetCommandMask(2, 3);
    EXPECT_EQ(SlgWmap_CheckCommandMask(2, 15), 1);
    SlgWmap_ResetCommandMask(2, 15);
    EXPECT_EQ(SlgSavedataGetWorldmap()->place_work[2].mask, 8);
    // 200 is above 127 and would come back as -56 if the byte were read as signed.
    EXPECT_EQ(SlgWmap_SetTownFlag(2, 8, 200), 200) << "town bytes read unsigned";
}

TEST_F(WmapData, QuestDatesAndTimeLimit) {
    AddQuestTable(SLG_HUNTERQUEST_NUM, 10);
    SetToday(28, 12, 1, 2);
    SlgWmap_HunterQuestSetStartDate(5);
    EXPECT_EQ(SlgWmap_HunterQuestCheckStartDate(5), 0);
    // From 28/12, three days lead to 1/1 of the next year. The elapsed days must come from the
    // whole date, not from the day numbers alone.
    SlgWmap_AddDate(3);
    EXPECT_EQ(SlgWmap_HunterQuestCheckStartDate(5), 1);
    EXPECT_EQ(SlgWmap_HunterQuestCheckStartSub(5), 3) << "across the year's end";

    // The limit is 10 days and 3 have passed, so 7 remain. Only the running states count down;
    // before and after them the answer is 0, which is not the same as a limit reached.
    const struct { u_char state; int left; } cases[] = {{1, 0}, {2, 7}, {5, 7}, {6, 0}};
    for (const auto& c : cases) {
        gFlagSetValue(QUEST_FLAG_BASE + 5, c.state);
        EXPECT_EQ(SlgWmap_HunterQuestCheckTimeLimit(5), c.left) << "state " << int(c.state);
    }
    gFlagSetValue(QUEST_FLAG_BASE + 5, SLG_HUNTERQUEST_STATE_ACTIVE);
    SlgWmap_AddDate(12);
    // 3 + 12 = 15 days have passed, and 10 - 15 = -5. Overdue days are not cut off at zero.
    EXPECT_EQ(SlgWmap_HunterQuestCheckTimeLimit(5), -5) << "past the limit";
    EXPECT_EQ(SlgWmap_HunterQuestCheckTimeLimit(86), 0) << "no such quest";
}

// One missing record makes the whole table unusable: quest 0 is refused although its own record is
// present and intact.
TEST_F(WmapData, ShortQuestTableIsNotRead) {
    AddQuestTable(SLG_HUNTERQUEST_NUM - 1, 10);
    EXPECT_EQ(SlgWmap_HunterQuestGetData(0), nullptr);
    gFlagSetValue(QUEST_FLAG_BASE + 3, 2);
    EXPECT_EQ(SlgWmap_HunterQuestCheckTimeLimit(3), 0);
    SlgWmap_DataInit();
    // DataInit learns from the table which flags hold quest states. Without it the old 2 stays,
    // and quest 0 does not get its starting state of 6 either.
    EXPECT_EQ(gFlagGetValue(QUEST_FLAG_BASE + 3), 2) << "no quest flag written";
    EXPECT_EQ(gFlagGetValue(QUEST_FLAG_BASE), 0);
}

TEST_F(WmapData, QuestRecordsThatDoNotFitAreNotRead) {
    // Quest 5 names bit flag 100, quest 6 carries another id, quest 7 names
    // a flag past the byte flags.
    AddQuestTable(SLG_HUNTERQUEST_NUM, 0, [](SlgWmap_HunterQuestData& q) {
        if (q.no == 5) q.status_flag = 100;
        if (q.no == 6) q.no = 9;
        if (q.no == 7) q.status_flag = 4096;
    });
    // Both flags are set beforehand because DataInit writes 0 for most quests, and such a write
    // would go unnoticed on a clear flag.
    gFlagSetValue(100, 1);
    gFlagSetValue(4096, 1);
    SlgWmap_DataInit();
    EXPECT_EQ(gFlagGetValue(100), 1) << "a story flag is not written";
    EXPECT_EQ(gFlagGetValue(4096), 1);
    for (int q : {5, 6, 7}) EXPECT_EQ(SlgWmap_HunterQuestGetData(q), nullptr) << q;
    // Quest 8 is intact and still read, so bad records are refused one at a time and do not spoil
    // the table.
    EXPECT_NE(SlgWmap_HunterQuestGetData(8), nullptr);
}

TEST_F(WmapData, DataInitSetsTheNewGame) {
    AddQuestTable(SLG_HUNTERQUEST_NUM);
    SlgWorldmapSaveData* w = SlgSavedataGetWorldmap();
    // Leaves nonzero values in the first, middle and last entries, so that the checks show where
    // the clearing starts and ends. Place 0 lies outside it, while route 23, quest 85 and customer
    // item 27 are the last of their kind.
    w->place_work[0].flag = 2;
    w->place_work[7].flag = 3;
    w->place_work[7].mask = 0x7FF;
    w->route_work[23].flag = 3;
    w->year = 9;
    for (int q : {1, 85}) gFlagSetValue(QUEST_FLAG_BASE + q, 4);
    SlgWmap_HunterQuestSetResult(4, 1);
    SlgWmap_HunterQuestSetHistoryFlag(4, 1);
    SlgShop_ItemShopSetRareitemID(3, 2, 134);
    SlgShop_ItemShopSetCHPItem(27, 9);
    SetClock(0x25, 0x11);

    SlgWmap_DataInit();

    EXPECT_EQ(w->place_work[0].flag, 2) << "place 0 keeps its values";
    EXPECT_EQ(w->place_work[7].flag, 0);
    EXPECT_EQ(w->place_work[7].mask, 0);
    EXPECT_EQ(SlgWmap_GetPlaceFlag(1), SLG_WMAP_PLACE_DONE);
    EXPECT_EQ(SlgWmap_GetPlaceFlag(2), SLG_WMAP_PLACE_DONE);
    EXPECT_EQ(SlgWmap_GetRouteFlag(23), 0);
    EXPECT_EQ(SlgWmap_GetPlaceID(), 2);
    EXPECT_EQ(SlgWmap_GetCursor(), 2);
    EXPECT_EQ(SlgWmap_GetDay(), 25);
    EXPECT_EQ(SlgWmap_GetMonth(), 11);
    EXPECT_EQ(SlgWmap_GetWeek(), 1);
    EXPECT_EQ(SlgWmap_GetYear(), 0);
    EXPECT_EQ(SlgWmap_GetMapMode(), -1);
    EXPECT_EQ(SlgWmap_GetShopMode(), -1);
    EXPECT_EQ(SlgShop_ItemShopGetRareitemID(3, 2), 0);
    EXPECT_EQ(gFlagGetValue(QUEST_FLAG_BASE), 6);
    EXPECT_EQ(gFlagGetValue(QUEST_FLAG_BASE + 1), 0);
    EXPECT_EQ(gFlagGetValue(QUEST_FLAG_BASE + 85), 0);
    // Quest 40 was never started, yet it carries today's date, since DataInit stamps the start
    // dates as well.
    EXPECT_EQ(SlgWmap_HunterQuestGetStartDay(40), 25);
    EXPECT_EQ(SlgWmap_HunterQuestGetStartMonth(40), 11);
    EXPECT_EQ(SlgWmap_HunterQuestGetHistoryFlag(4), 0);
    EXPECT_EQ(SlgWmap_HunterQuestGetResult(4), 1) << "results are kept";
    // Level 1 means that a new game starts with between 200 and 499 customer points.
    EXPECT_EQ(SlgWmap_GetCIPLevel(), 1);
    EXPECT_EQ(SlgShop_ItemShopGetCHPItem(0), 1);
    EXPECT_EQ(SlgShop_ItemShopGetCHPItem(1), 2);
    EXPECT_EQ(SlgShop_ItemShopGetCHPItem(27), 0);

    // The date left in the record lies later in the year than the clock.
    SetClock(0x31, 0x03);
    SlgWmap_DataInit();
    EXPECT_EQ(SlgWmap_GetDay(), 30) << "day 31 is limited to 30";
    EXPECT_EQ(SlgWmap_GetMonth(), 3);
    // The record still holds 25/11 from the first run. 30/3 comes earlier in the year, so the year
    // goes from 0 to 1 under the same rule as SetDate. The first run started from a zeroed date
    // and stayed in year 0.
    EXPECT_EQ(SlgWmap_GetYear(), 1);
}

}  // namespace
