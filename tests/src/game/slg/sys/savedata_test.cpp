// The game-state block: where each accessor points inside the live image, the
// new-game defaults, the status written before a save, the restore after a
// load with the restart of a cleared game, and the inherited record. The
// battle and world-map services it calls are scripted through the linker.
#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "src/game/g_flag.h"
#include "src/game/g_timer.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/sys/s_main.h"
#include "zu/sys/zu_memory.h"

namespace {

std::vector<std::string> log_;           // calls into the neighbours, in order
std::map<int, int> chara_flags;          // character id -> flag bits
std::map<int, int> sack;                 // item id -> count held
std::map<int, SLG_ITEM_DATA> items;      // the item table
std::string player_name_passed;

}  // namespace

// The linker's wrap option sends calls of a symbol X to __wrap_X, and __real_X reaches the
// replaced function. The names contain the mangled C++ symbol, so extern "C" is needed to keep
// them from being mangled a second time. Any one of the requested bits is enough for a 1, and an
// unlisted character has none.
extern "C" int __wrap__Z22SlgData_CheckCharaFlagii(int id, int flag) {
    auto it = chara_flags.find(id);
    return it != chara_flags.end() && (it->second & flag) ? 1 : 0;
}
extern "C" void __wrap__Z22SlgMenu_EquipAllRemovei(int id) { log_.push_back("equip off " + std::to_string(id)); }
extern "C" int __wrap__Z18SlgItem_GetItemNumi(int id) { return sack.count(id) ? sack[id] : 0; }
// The pointer leads into the map itself and stays good until the map is cleared, since map nodes
// do not move. Ids without an entry give null, so the caller has to cope with gaps in the table.
extern "C" SLG_ITEM_DATA* __wrap__Z22SlgItem_GetItemPointeri(int id) {
    return items.count(id) ? &items[id] : nullptr;
}
// Only logs the call: neither the map nor the image's sack changes, which is why the restart test
// can expect the sack to come back byte for byte.
extern "C" int __wrap__Z19SlgItem_SubItemSackii(int id, int num) {
    log_.push_back("sub " + std::to_string(id) + " " + std::to_string(num));
    return 0;
}
// Characters 1 and 85 get different levels so that the status test can tell whose level was
// written.
extern "C" int __wrap__Z16SlgData_GetLeveli(int id) { return id == 1 ? 40 : id == 85 ? 7 : 0; }
extern "C" int __wrap__Z20SlgGameWork_GetMapIDv() { return 321; }
extern "C" short __wrap__Z22SlgWmap_GetPlaceNameIDi(int place) { return static_cast<short>(1000 + place); }
extern "C" short __wrap__Z18SlgWmap_GetPlaceIDv() { return 12; }
extern "C" void __wrap__Z21gMessageSetNamePlayerPKci(const char* name, int) { player_name_passed = name; }
// The battle side's new game starts the records it owns afresh.
extern "C" void __real__Z19SlgMain_NewGameInitv();
// Runs the real function and then clears the sections listed here. Without the clearing, old bytes
// that were simply left in place would pass for data carried over by the restore.
extern "C" void __wrap__Z19SlgMain_NewGameInitv() {
    log_.push_back("new game");
    __real__Z19SlgMain_NewGameInitv();
    SlgSavedataType* s = &SlgMcDataGet()->savedata;
    memset(&s->chara, 0, sizeof s->chara);
    memset(&s->hunter, 0, sizeof s->hunter);
    memset(&s->item_obj, 0, sizeof s->item_obj);
    memset(&s->item_sack, 0, sizeof s->item_sack);
    memset(&s->option, 0, sizeof s->option);
}

namespace {

// The system is started once for the whole suite, so the image outlives a single test and SetUp
// must clear it each time.
class Savedata : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Init(); }
    static void TearDownTestSuite() { Tini(); }
    void SetUp() override {
        log_.clear();
        chara_flags.clear();
        sack.clear();
        items.clear();
        player_name_passed.clear();
        memset(SlgMcSuspendDataGet(), 0, sizeof(SlgMcSuspendFileType));
        gGameTimerInit();
    }

    static SlgSavedataType& S() { return SlgMcDataGet()->savedata; }

    // A loaded save: every byte of the image set from its offset.
    static void FillLoaded() {
        u_char* p = reinterpret_cast<u_char*>(SlgMcSuspendDataGet());
        // The pattern runs 3, 10, 17 and so on, wrapping at 256: byte 37 holds 262 - 256 = 6.
        // Neighbouring bytes differ, so data copied to a slightly wrong place shows up in a
        // comparison.
        for (size_t i = 0; i < sizeof(SlgMcSuspendFileType); i++) p[i] = static_cast<u_char>(i * 7 + 3);
        // The pattern would otherwise switch on arbitrary flags, and the restore chooses its path
        // by flags. The fields set below get plain values for the same reason: the tests check
        // them by number.
        memset(&S().flag, 0, sizeof S().flag);
        S().system.is_reloaded = 0;
        S().system.round_time = 5;
        S().system.playtime = {3600, 0.25f};
        S().system.playtime_overflow = 0;
        strcpy(S().inherit.name.player, "Alice");
    }
};

// Distance in bytes from the start of the suspend image, which begins at the same address as the
// ordinary save data.
template <typename T>
long Offset(T* p) {
    return reinterpret_cast<const char*>(p) - reinterpret_cast<const char*>(SlgMcSuspendDataGet());
}

// Pins the layout in absolute numbers, so a member that changes size fails the rows of what lies
// behind it. The save data follows a 32-byte header, the flags start at 48664 and the suspend part
// at 54960. The names are 17 bytes apart: player at 0, homebase at 17 and military at 34 within
// the inherited record.
TEST_F(Savedata, AccessorsPointIntoTheLiveImage) {
    struct Case {
        long got, want;
    };
    const Case cases[] = {
        {Offset(SlgMcDataGet()), 0},
        {Offset(SlgSavedataGetSystem()), 32},
        {Offset(SlgSavedataGetInherit()), 32 + 56},
        {Offset(SlgSavedataGetWorldmap()), 32 + 220},
        {Offset(SlgSavedataGetHunterQuest()), 32 + 708},
        {Offset(SlgSavedataGetShop()), 32 + 4016},
        {Offset(SlgSavedataGetOption()), 32 + 8880},
        {Offset(SlgSavedataGetChara()), 32 + 8888},
        {Offset(SlgSavedataGetGameWork()), 32 + 43776},
        {Offset(SlgSavedataGetItemObject()), 32 + 43968},
        {Offset(SlgSavedataGetItemSack()), 32 + 48624},
        {Offset(SlgSavedataGetGameFlagData()), 48664},
        {Offset(SlgSavedataGetMonster()), 54960},
        {Offset(SlgSavedataGetGrid()), 54960 + 10192},
        {Offset(SlgSavedataGetUnit()), 54960 + 35792},
        {Offset(SlgSavedataGetAI()), 54960 + 37040},
        {Offset(SlgSavedataGetTurn()), 54960 + 51392},
        {Offset(SlgSavedataGetGameWorkSuspendData()), 54960 + 53720},
        {Offset(SlgSavedataGetCamera()), 54960 + 53856},
        {Offset(SlgSavedataGetCursor()), 54960 + 53888},
        {Offset(SlgSavedataGetPTurn()), 54960 + 53892},
        {Offset(SlgSavedataGetAISpObjData()), 54960 + 53896},
        {Offset(SlgSavedataGetSoundData()), 54960 + 54000},
        {Offset(SlgSavedataGetCharaBackup()), 54960 + 54016},
        {Offset(SlgSavedataGetGameWorkStartData()), 54960 + 54016 + 34888},
        {Offset(SlgSavedataGetItemObjectStartData()), 54960 + 54016 + 34912},
        {Offset(SlgSavedataGetItemSackStartData()), 54960 + 54016 + 39568},
        {Offset(SlgSavedataGetGameFlagStartData()), 54960 + 54016 + 39576},
        {Offset(SlgMcGetVellHomebaseName()), 32 + 56 + 17},
        {Offset(SlgMcGetVellMilitaryName()), 32 + 56 + 34},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) EXPECT_EQ(cases[i].got, cases[i].want) << i;
}

TEST_F(Savedata, NewGameDefaults) {
    // Starts from a filled image, so the zeros and names checked below must have been written by
    // the initialisation.
    FillLoaded();
    SlgSavedataInit();
    const u_char* sys = reinterpret_cast<const u_char*>(SlgSavedataGetSystem());
    for (int i = 0; i < 56; i++) EXPECT_EQ(sys[i], 0) << i;
    // The array's remaining 11 bytes are zero, so comparing all 17 also checks that nothing of the
    // old name is left behind the new one.
    const char want[17] = "Tolmar";
    EXPECT_EQ(memcmp(SlgMcGetVellPlayerName(), want, 17), 0);
    EXPECT_STREQ(SlgMcGetVellHomebaseName(), "The ship of RUDA");
    EXPECT_STREQ(SlgMcGetVellMilitaryName(), "Daro");
    EXPECT_EQ(SlgMcGetVellShuVoiceType(), 0);
    EXPECT_EQ(player_name_passed, "Tolmar");
}

TEST_F(Savedata, StatusBeforeASave) {
    struct Case {
        bool hero_level, cleared, worldmap;
        int level, map_name, is_2nd;
    };
    // With flag 39 clear the level comes from character 85, otherwise from character 1. The map
    // name is the map id 321, or on the world map the place name for place 12, which is 1000 + 12
    // = 1012.
    const Case cases[] = {
        {false, false, false, 7, 321, 0},
        {true, true, true, 40, 1012, 1},
    };
    for (const Case& c : cases) {
        // Set beforehand so that the 0 expected after the call shows that saving clears it.
        SlgSavedataGetSystem()->is_reloaded = 1;
        gFlagSetValue(39, c.hero_level);
        gFlagSetValue(85, c.cleared);
        // Flag 2048 holds a number rather than a single bit, and that number is stored as the
        // chapter.
        gFlagSetValue(2048, 17);
        *gGameTimerGetTruePlaytime() = {99, 0.5f};
        gGameTimerSetOverflow(1);
        SlgMcSetCurrentStatus(c.worldmap);
        const SlgSystemData* s = SlgSavedataGetSystem();
        EXPECT_EQ(s->player_level, c.level);
        EXPECT_EQ(s->map_name_message_id, c.map_name);
        EXPECT_EQ(s->chapter_flag, 17);
        EXPECT_EQ(s->playtime.sec, 99u);
        EXPECT_EQ(s->playtime_overflow, 1);
        EXPECT_EQ(s->is_reloaded, 0);
        EXPECT_EQ(SlgMcDataGet()->header.is_2nd, c.is_2nd);
    }
}

TEST_F(Savedata, LoadOfAnUnclearedGameRestoresThePlayTimeOnly) {
    FillLoaded();
    // With 24 the game counts as not cleared, while the next test uses 25 and gets the restart, so
    // the two values mark the border.
    gFlagSetValue(2048, 24);
    gFlagSetValue(300, 1);
    SlgMcSuspendFileType before;   // compared whole, never addressed by the system
    memcpy(&before, SlgMcSuspendDataGet(), sizeof before);
    EXPECT_EQ(SlgMcRestoreStatus(), 0);
    EXPECT_EQ(gGameTimerGetSecond(), 3600u);
    // The play time goes to the game timer, outside the image, so the image must match in every
    // byte.
    EXPECT_EQ(memcmp(&before, SlgMcSuspendDataGet(), sizeof before), 0);
    EXPECT_EQ(player_name_passed, "Alice");
    EXPECT_TRUE(log_.empty());
}

TEST_F(Savedata, ClearedGameRestartsAsANewGameKeepingWhatCarriesOver) {
    struct Case {
        int round_time, want_round_time;
    };
    // The second case is the upper limit of the round count: 32767 goes to 0 instead of on to
    // 32768.
    for (const Case& c : {Case{5, 6}, Case{32767, 0}}) {
        // Called by hand because the framework runs it only once per test, and the second round
        // must not see the first one's log, maps or image.
        SetUp();
        FillLoaded();
        S().system.round_time = static_cast<u_short>(c.round_time);
        gFlagSetValue(2048, 25);
        for (u_int f : {162u, 94u, 108u, 117u, 6656u, 6674u}) gFlagSetValue(f, 1);
        gFlagSetValue(109, 1);    // between the kept runs: dropped
        gFlagSetValue(4000, 9);   // a byte flag: dropped
        // Equipment is taken off characters that have bit 0x1 without bit 0x200. That selects 1
        // and 140, while 5 is ruled out by 0x200 and 7 lacks 0x1.
        chara_flags = {{1, 0x1}, {5, 0x1 | 0x200}, {140, 0x1}, {7, 0x200}};
        // Items with trait bit 0x100 or 0x80 are removed with their full count. Item 9 has neither
        // and stays, and item 296 has both but must be removed only once.
        sack = {{3, 2}, {7, 1}, {9, 4}, {296, 1}, {297, 1}};
        items[3].trait_info = 0x100;
        items[7].trait_info = 0x80;
        items[9].trait_info = 0x200;
        items[296].trait_info = 0x180;
        items[297].trait_info = 0x180;   // past the ids walked
        SlgSavedataType old;
        memcpy(&old, &S(), sizeof old);
        // Taken before the restore so that the comparison afterwards catches temporary copies that
        // were not released.
        int blocks = zuMemBlockCount();

        ASSERT_EQ(SlgMcRestoreStatus(), 1);

        EXPECT_EQ(zuMemBlockCount(), blocks);
        // The order is part of the check: equipment comes off before the new game starts, and the
        // items are removed only after it.
        const std::vector<std::string> want_log = {"equip off 1", "equip off 140", "new game", "sub 3 2", "sub 7 1",
                                                   "sub 296 1"};
        EXPECT_EQ(log_, want_log);
        EXPECT_EQ(gFlagGetValue(2048), 1);
        EXPECT_EQ(gFlagGetValue(85), 1);
        for (u_int f : {162u, 94u, 108u, 117u, 6656u, 6674u}) EXPECT_EQ(gFlagGetValue(f), 1) << f;
        EXPECT_EQ(gFlagGetValue(109), 0);
        EXPECT_EQ(gFlagGetValue(4000), 0);
        EXPECT_EQ(gFlagGetValue(36), 1) << "the battle side's defaults";

        // The old system record with only the round count changed, so any other field altered by
        // the restart fails the comparison.
        SlgSystemData want_system = old.system;
        want_system.round_time = static_cast<u_short>(c.want_round_time);
        EXPECT_EQ(memcmp(&S().system, &want_system, sizeof want_system), 0);
        EXPECT_EQ(memcmp(&S().inherit, &old.inherit, sizeof old.inherit), 0);
        EXPECT_EQ(memcmp(&S().option, &old.option, sizeof old.option), 0);
        EXPECT_EQ(memcmp(&S().item_obj, &old.item_obj, sizeof old.item_obj), 0);
        EXPECT_EQ(memcmp(&S().item_sack, &old.item_sack, sizeof old.item_sack), 0);
        EXPECT_EQ(memcmp(S().hunter.histry_flag, old.hunter.histry_flag, 100), 0);
        EXPECT_EQ(S().hunter.hunter_point, 0) << "the rest of the guild record starts afresh";
        // Two separate records show that the copy runs over the character array. Only love, love
        // level and skill level come back; experience and the other fields keep the zeros of the
        // new game.
        for (int i : {0, 88}) {
            const SCharaData& now = S().chara.chara_work[i];
            const SCharaData& was = old.chara.chara_work[i];
            EXPECT_EQ(memcmp(now.love, was.love, 12), 0);
            EXPECT_EQ(memcmp(now.love_level, was.love_level, 12), 0);
            EXPECT_EQ(memcmp(now.skill_level, was.skill_level, 40), 0);
            EXPECT_EQ(now.exp, 0u);
            EXPECT_EQ(now.unite_attack_point[0], 0);
            EXPECT_EQ(now.pad3[3], 0);
        }
        EXPECT_EQ(gGameTimerGetSecond(), 3600u);
        EXPECT_EQ(player_name_passed, "Alice");
    }
}

// The image counts as resumable while is_reloaded is 0, which SetUp's clearing provides. The last
// check fixes where that bit lies in the stored record.
TEST_F(Savedata, SuspendImageResumesOnce) {
    EXPECT_EQ(SlgMcIsValidSuspendData(SlgMcSuspendDataGet()), 1);
    SlgSavedataGetSystem()->is_reloaded = 1;
    EXPECT_EQ(SlgMcIsValidSuspendData(SlgMcSuspendDataGet()), 0);
    EXPECT_EQ(reinterpret_cast<const u_char*>(SlgSavedataGetSystem())[34] & 1, 1) << "bit 0 of the word at 34";
}

TEST_F(Savedata, InheritedRecordReaders) {
    SlgInheritData* in = SlgSavedataGetInherit();
    // The low four bits hold the dead state and bit 4 the membership: 0x1A is 0x10 + 10. In 0xE3
    // bit 4 is clear and the low bits give 3, so the three upper bits must not leak into either
    // answer.
    reinterpret_cast<u_char*>(in->star108)[0] = 0x1A;     // member, dead state 10
    reinterpret_cast<u_char*>(in->star108)[108] = 0xE3;   // not a member, state 3
    in->voice_type = -2;
    struct Case {
        int id, member, dead;
    };
    // Valid ids run from 0 to 108. The ids -1 and 109 on either side must give 0 for both readers.
    const Case cases[] = {{0, 1, 10}, {108, 0, 3}, {1, 0, 0}, {-1, 0, 0}, {109, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(SlgMcGetVellCharaFellowshipFlag(c.id), c.member) << c.id;
        EXPECT_EQ(SlgMcGetVellCharaDeadState(c.id), c.dead) << c.id;
    }
    EXPECT_EQ(SlgMcGetVellShuVoiceType(), -2);
}

TEST_F(Savedata, NamesFillingTheirFieldReachTheMessagesBounded) {
    FillLoaded();
    // Fills all 17 bytes and leaves no terminator, so the name must be cut to 16 characters before
    // it is passed on as a string.
    memset(S().inherit.name.player, 'A', 17);
    gFlagSetValue(2048, 3);
    SlgMcRestoreStatus();
    EXPECT_EQ(player_name_passed, std::string(16, 'A'));
}

}  // namespace
