// The demo disc's walks through the world map's town and camp, as
// scripts/world-map-shop.pad and scripts/camp-equip.pad play them: a
// purchase in the item shop of place 1 and an item worn from the camp, with
// the money, the sack and the engine heap checked around each visit.
#include <gtest/gtest.h>

#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_main.h"
#include "src/game/g_message.h"
#include "src/game/g_mode.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_main.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/sys/g_dataload.h"
#include "tests/src/game/story/story_fixture.h"
#include "tools/lib/battle_builder.h"
#include "tools/lib/story_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int MEDICINE = 1;
constexpr int CHARA_JOINED = 1;   // the character flag a script's JoinIn sets

class DemoWorldMap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        StoryBoot(false, true);
        // The resident archive start-up keeps: the item tables and the texts.
        SlgMain_DataLoad();
        while (gDataIsLoading()) StoryFrames(1);
        SlgMain_Init();
    }
    static void TearDownTestSuite() {
        SlgMain_Quit();
        SlgMain_DataFree();
        StoryShutdown();
    }
    void SetUp() override {
        story = StoryRecord{};
        gGameModeInit();
        // A new game's campaign as its first chapter leaves it: the hero
        // kept in the party (the second member is in it from the new game
        // on), places 1 and 2 known, route 0 open, item 1 x 3 and 500 more
        // money.
        SlgMain_NewGameInit();
        gFlagSetValue(GFLAG_CHAPTER, 1);
        SlgData_SetCharaFlag(mk::DEMO_HERO, CHARA_JOINED, 1);
        SlgWmap_SetPlaceFlag(1, SLG_WMAP_PLACE_DONE);
        SlgWmap_SetPlaceFlag(2, SLG_WMAP_PLACE_DONE);
        SlgWmap_SetRouteFlag(0, SLG_WMAP_ROUTE_PASSAGE);
        SlgWmap_SetDate(1, 1, 1);
        SlgItem_AddItemSack(MEDICINE, 3);
        SlgGameWork_AddPotch(500);
    }

    // Runs the world map from `place` with the presses and closes it at
    // `back_by` seconds. Heap blocks are counted while the map's main menu
    // waits at that place in the second before `leave_at` (the press that
    // leaves it) and again when the map closes, the menu back.
    void Run(int place, const std::vector<std::pair<double, const char*>>& presses, double leave_at, double back_by) {
        gEventSetWorldMapChange(place, 0);
        story.on_frame = [&](double sec) {
            const bool menu = SlgWmap_GetMainStep() == STEP_WMAP_WORLDMAP_MENU_SELECT && SlgWmap_GetPlaceID() == place;
            if (menu && sec > leave_at - 1.0 && sec < leave_at) blocks_before = zuMemBlockCount();
            if (menu && sec > leave_at) {
                blocks_after = zuMemBlockCount();
                if (back_at < 0) back_at = sec;
            }
            if (sec >= back_by) gGameModeChange(GMODE_QUIT);
        };
        ASSERT_EQ(StoryRun(gGameWorldMap, back_by + 5.0, presses), GMODE_STAT_MODECHANGE);
        story.on_frame = nullptr;
        gGameModeInit();
        gEventFreeChapterScript();
        StoryFrames(2);
        StoryExpectReleased();
    }

    int blocks_before = -1, blocks_after = -1;
    double back_at = -1.0;
};

TEST_F(DemoWorldMap, PartyListsHoldTheHeroAndTheSecondMemberWithTheirOwnNamesAndFaces) {
    // The camp's and the shops' lists: a new game's party flags take in
    // characters the demo casts no one as, who must not show as nameless rows.
    slg_menu_data_init();
    ASSERT_EQ(SlgMenu_GetCharaMax(), 2);
    EXPECT_EQ(SlgMenu_GetCharaData(0), mk::DEMO_HERO) << "the hero who fought the first battle leads";
    EXPECT_EQ(SlgMenu_GetCharaData(1), mk::DEMO_SECOND_MEMBER);
    for (int chara : {mk::DEMO_HERO, mk::DEMO_SECOND_MEMBER}) {
        EXPECT_GT(gMessageGetWidth(4, 0, SlgData_GetCharaNameID(chara), 0), 0) << "character " << chara << " has a name";
        EXPECT_GT(SlgData_GetFaceTexID(chara, 0), 0) << "character " << chara << " has a face";
    }
    EXPECT_NE(SlgData_GetFaceTexID(mk::DEMO_HERO, 0), SlgData_GetFaceTexID(mk::DEMO_ENEMY, 0));
    EXPECT_NE(SlgData_GetFaceTexID(mk::DEMO_HERO, 0), SlgData_GetFaceTexID(mk::DEMO_SECOND_MEMBER, 0));
}

TEST_F(DemoWorldMap, EveryMemberHasARuneSlotToShow) {
    // The rune pages (the battle's setup, the camp's Status, the rune
    // master) print a row for a worn rune or an open slot alone: a member
    // with neither gets a bare plate.
    for (int chara : {mk::DEMO_HERO, mk::DEMO_SECOND_MEMBER}) {
        int rows = 0;
        for (int slot = 0; slot < 3; slot++)
            rows += SlgData_GetEquipSphere(chara, slot) > 0 || SlgData_CheckEquipSphereParam(chara, slot);
        EXPECT_GT(rows, 0) << "character " << chara << " shows a row on the rune page";
    }
}

TEST_F(DemoWorldMap, ShopPurchaseAtPlaceOnePaysThePriceAndFillsTheSack) {
    // The talk has been heard: the map opens its menu at place 1 at once.
    gFlagSetValue(mk::TALK_START_FLAG, 1);
    const int price = SlgItem_GetItemPochi(MEDICINE), money = SlgGameWork_GetPotch();
    ASSERT_GT(price, 0) << "the item table is on the disc";
    Run(1,
        {// Enter Old Mill (the menu's third entry); Item shop; Buy; the goods.
         {3.0, "down"}, {4.0, "down"}, {5.0, "cross"}, {8.0, "cross"}, {11.0, "cross"}, {13.0, "down"}, {14.0, "down"},
         {15.0, "cross"},
         // Medicine, one unit.
         {17.0, "cross"}, {19.0, "cross"},
         // Back out of the list, Buy and the shop; Leave the town, Yes.
         {21.0, "triangle"}, {23.0, "triangle"}, {25.0, "triangle"}, {28.0, "down"}, {29.0, "down"}, {30.0, "down"},
         {31.0, "cross"}, {33.0, "left"}, {34.0, "cross"}},
        5.0, 38.0);
    EXPECT_EQ(SlgGameWork_GetPotch(), money - price) << "the price is paid";
    EXPECT_EQ(SlgItem_GetItemNum(MEDICINE), 4) << "one more in the sack";
    EXPECT_GT(back_at, 0.0) << "the town closes back into the map's menu";
    EXPECT_EQ(blocks_after, blocks_before) << "the town and its shop freed what they took";
}

TEST_F(DemoWorldMap, CampEquipsTheArmourTheTalkPackedOnTheFirstMember) {
    // At place 2 the narrator's talk packs the armour quietly and waits for
    // CROSS; then the map's menu.
    gFlagSetValue(mk::TALK_START_FLAG, 0);
    gFlagSetValue(mk::BATTLE_CLOSED_FLAG, 1);   // the first battle is behind the party
    ASSERT_EQ(SlgItem_GetItemNum(mk::TALK_ITEM), 0);
    for (int chara : {mk::DEMO_HERO, mk::DEMO_SECOND_MEMBER})
        ASSERT_LE(SlgData_GetEquipItem(chara, 0), 0) << "the position is empty";
    Run(2,
        {{10.0, "cross"},
         // Camp (the menu's second entry); Party; Equipment (its second).
         {13.0, "down"}, {14.0, "cross"}, {17.0, "cross"}, {19.0, "down"}, {20.0, "cross"},
         // The first member, the body position, Equip, the armour.
         {23.0, "cross"}, {25.0, "cross"}, {27.0, "cross"}, {29.0, "cross"},
         // Back out of the positions, the members and the party menu; Break
         // camp (the fifth entry), Yes.
         {31.0, "triangle"}, {33.0, "triangle"}, {35.0, "triangle"}, {37.0, "down"}, {38.0, "down"}, {39.0, "down"},
         {40.0, "down"}, {41.0, "cross"}, {43.0, "left"}, {44.0, "cross"}},
        14.0, 48.0);
    const int first = SlgMenu_GetCharaData(0);   // the party list's first member
    EXPECT_GT(first, 0);
    EXPECT_EQ(SlgData_GetEquipItem(first, 0), mk::TALK_ITEM) << "the first member wears the armour";
    EXPECT_EQ(SlgItem_GetItemNum(mk::TALK_ITEM), 0) << "taken out of the sack";
    EXPECT_EQ(SlgItem_GetItemNum(MEDICINE), 3);
    EXPECT_GT(back_at, 0.0) << "the camp closes back into the map's menu";
    EXPECT_EQ(blocks_after, blocks_before) << "the camp and its party menus freed what they took";
}

}  // namespace
