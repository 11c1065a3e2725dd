// The earlier product's save image in the transfer buffer: the buffer, the
// block offsets, the accessors' limits and the save-point table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/game/mc/g_chara.h"
#include "src/game/mc/g_mc_data.h"
#include "src/game/mc/g_save_point.h"
#include "src/game/mc/g_savedata.h"
#include "src/game/mc/g_setting.h"
#include "src/game/mc/g_systemdata.h"
#include "src/sys/s_dar.h"
#include "tests/support/dar_fixture.h"
#include "zu/sys/zu_memory.h"

// Checks the 57952-byte transfer buffer through the accessors that point into it, then the
// save-point lookups, which work without it. ImageTest counts heap blocks before each test, frees
// the buffer afterwards and expects the same count again. Within a test the setters, getters and
// raw record pointers share one buffer, so a value written through one is read back through
// another. This vector is global, outlives the tests and collects the volumes that the settings
// code applies.
std::vector<int> g_se_master_volumes;

extern "C" {
void __real__Z23gSoundSESetMasterVolumei(int);
// Named as the linker's --wrap option expects, so calls to gSoundSESetMasterVolume(int) land here.
// The volume is only recorded and not passed on to the real function, which lets the tests count
// how often it is applied.
void __wrap__Z23gSoundSESetMasterVolumei(int vol) { g_se_master_volumes.push_back(vol); }
}

namespace {

class ImageTest : public testing::Test {
protected:
    void SetUp() override { blocks_ = zuMemBlockCount(); }
    void TearDown() override {
        // Freeing comes before the count, or a buffer the test still holds would show up as a
        // leaked block.
        GMcDataFree();
        EXPECT_EQ(zuMemBlockCount(), blocks_);
    }
    int blocks_ = 0;
};

}  // namespace

TEST_F(ImageTest, BufferIsClearedSharedAndFreed) {
    u_char* a = static_cast<u_char*>(GMcDataGet());
    EXPECT_EQ(GMcDataGet(), a);
    // The first 32 bytes lie before the save image. The block offsets in the next test count from
    // the image, not from the start of the buffer.
    EXPECT_EQ(GMcDataGetSavedata(), a + 32);
    EXPECT_EQ(static_cast<void*>(GSavedataGet()), a + 32);
    EXPECT_EQ(GMcDataGetSize(), 57952);
    // ASSERT stops at the first byte that is not zero instead of reporting thousands of them.
    for (int i = 0; i < GMcDataGetSize(); i++) ASSERT_EQ(a[i], 0) << i;
    // Readers of a buffer no save went into see zeros, also after a free:
    // the effects' voice type and the event timer among them.
    std::memset(a, 0xA5, static_cast<size_t>(GMcDataGetSize()));
    // The 0xA5 fill makes stale bytes visible: after this free the getters must see a newly
    // cleared buffer, not the old contents.
    GMcDataFree();
    EXPECT_EQ(GSettingGetSoundPlayerVoiceType(), 0);
    EXPECT_EQ(GSavedataGetV4Data()->evtimer, 0);
}

TEST_F(ImageTest, BlocksLieAtTheirStoredOffsets) {
    const u_char* img = reinterpret_cast<u_char*>(GSavedataGet());
    auto at = [&](const void* p) { return static_cast<const u_char*>(p) - img; };
    EXPECT_EQ(at(GSavedataGetSystemData()), 0);
    // 113 is the last character record. Records of 120 bytes follow the 112-byte system record, so
    // it starts at 13672 and ends at 13792, exactly where the party data begins.
    EXPECT_EQ(at(GSavedataGetCharaData(113)), 112 + 113 * 120);
    EXPECT_EQ(at(GSavedataGetCharaPartyData()), 13792);
    EXPECT_EQ(at(GSavedataGetItemObject()), 13960);
    EXPECT_EQ(at(GSavedataGetItemSack()), 35496);
    EXPECT_EQ(at(GSavedataGetFlagData()), 35512);
    EXPECT_EQ(at(GSavedataGetEtcData()), 41808);
    EXPECT_EQ(at(GSavedataGetShopData()), 44880);
    EXPECT_EQ(at(GSavedataGetV1Data()), 52176);
    EXPECT_EQ(at(GSavedataGetV2Data()), 52224);
    EXPECT_EQ(at(GSavedataGetV4Data()), 52256);
    EXPECT_EQ(at(&GSavedataGetV4Data()->evtimer), 52256 + 352);
    EXPECT_EQ(at(GSavedataGetV6Data()), 52960);
    // The V6 data and its flag data share one address, so a write through either accessor changes
    // the same bytes.
    EXPECT_EQ(at(GSavedataGetV6FlagData()), 52960);
    EXPECT_EQ(GSavedataGetCharaData(114), nullptr);
    EXPECT_EQ(GSavedataGetCharaData(-1), nullptr);
}

TEST_F(ImageTest, SystemRecordLimits) {
    GSystemData_* s = GSystemdataGet();
    // The play time is capped at 999:59:59 from that second on or after an
    // overflow; below it the copy is the stored time.
    s->playtime = {3599998, 0.5f};
    EXPECT_EQ(GSystemdataGetPlaytime()->sec, 3599998u);
    EXPECT_EQ(GSystemdataGetPlaytime()->ftimer, 0.5f);
    // 3599999 seconds is 999:59:59. The seconds look the same capped or not; only the fraction
    // dropping from 0.5 to 0 shows that the cap already holds here.
    s->playtime = {3599999, 0.5f};
    EXPECT_EQ(GSystemdataGetPlaytime()->sec, 3599999u);
    EXPECT_EQ(GSystemdataGetPlaytime()->ftimer, 0.0f);
    s->playtime = {10, 0.5f};
    // Any-value flag in, 1 out: the argument 5 comes back as 1. The capped time then hides the
    // stored 10 seconds, which GSystemdataGetTruePlaytime still returns.
    EXPECT_EQ(GSystemdataSetPlaytimeOverflow(5), 1);
    EXPECT_EQ(GSystemdataGetPlaytime()->sec, 3599999u);
    EXPECT_EQ(GSystemdataGetTruePlaytime()->sec, 10u);
    // Names are cut to 16 characters and ended in their 17-byte field.
    std::memset(s->name.homebase, 'x', sizeof s->name.homebase);
    EXPECT_STREQ(GSystemdataSetPlayerName("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(s->name.homebase[0], 'x');
    EXPECT_EQ(GSystemdataSetMilitaryName(nullptr), nullptr);
    // Encounter counts: chapters 0 to 7, counts not negative.
    EXPECT_EQ(GSystemdataSetEncountCount(7, 12), 12);
    // The setter returns the count in force afterwards, so a refused -1 gives the earlier 12,
    // while a chapter outside the range gives 0.
    EXPECT_EQ(GSystemdataSetEncountCount(7, -1), 12);
    EXPECT_EQ(GSystemdataSetEncountCount(8, 3), 0);
    EXPECT_EQ(GSystemdataGetEncountCount(8), 0);
    EXPECT_EQ(GSystemdataGetEncountCount(-1), 0);
    EXPECT_EQ(GSystemdataGetEncountCount(7), 12);
    GSystemdataSetSavepoint(40, 2);
    GSystemdataSetPlayerLv(33);
    s->setting.window_type = 4;
    EXPECT_EQ(GSystemdataInit(), 1);
    EXPECT_EQ(GSystemdataGetEncountCount(7), 0);
    EXPECT_EQ(GSystemdataGetSavepoint()->point_no, 0);
    EXPECT_EQ(GSystemdataGetPlayerLv(), 0);
    EXPECT_EQ(s->name.player[0], '\0');
    EXPECT_EQ(GSettingGetWindowType(), 4);   // the settings are not cleared
}

TEST_F(ImageTest, SettingsStoreValidValuesAndApplyTheCurrentOnes) {
    // Other tests may have left entries in this global, and the sizes below are absolute counts.
    g_se_master_volumes.clear();
    EXPECT_EQ(GSettingInit(), 1);
    EXPECT_EQ(GSettingGetSoundType(), 1);
    EXPECT_EQ(GSettingGetSoundPlayerVoiceType(), 1);
    EXPECT_EQ(GSettingGetSoundSEVolume(), 7);
    EXPECT_EQ(GSettingGetRadarMapMode(), 1);
    EXPECT_EQ(GSettingIsEnablePadActuator(), 1);
    EXPECT_EQ(GSettingGetCameraMode(), 0);
    EXPECT_EQ(g_se_master_volumes.size(), 1u);
    // An invalid volume is not stored, but the current one is applied.
    EXPECT_EQ(GSettingSetSoundSEVolume(8), 7);
    EXPECT_EQ(g_se_master_volumes.size(), 2u);
    EXPECT_EQ(GSettingSetSoundPlayerVoiceType(3), 1);
    EXPECT_EQ(GSettingSetSoundPlayerVoiceType(2), 2);
    EXPECT_EQ(GSettingSetWindowType(10), 0);
    EXPECT_EQ(GSettingSetRadarMapMode(3), 1);
    EXPECT_EQ(GSettingSetEnablePadActuator(5), 1);
    EXPECT_EQ(GSettingSetScreenAdjust(nullptr), nullptr);
    GSettingSetScreenAdjustXY(-3, 4);
    EXPECT_EQ(GSettingGetScreenAdjustX(), -3);
    EXPECT_EQ(GSettingGetScreenAdjustY(), 4);
    EXPECT_EQ(GSettingUpdate(), 1);
    EXPECT_EQ(g_se_master_volumes.size(), 3u);
}

TEST_F(ImageTest, CharacterRecords) {
    GCharaData_* c = GSavedataGetCharaData(5);
    c->flags = 1u << 3;
    c->dead_state = 0x1234;
    // Flag numbers wrap at 32 bits: 35 modulo 32 is 3, the bit set above, while number 4 tests a
    // clear bit.
    EXPECT_EQ(gCharaCheckFlagsNo(5, 35), 1);
    EXPECT_EQ(gCharaCheckFlagsNo(5, 4), 0);
    EXPECT_EQ(gCharaGetDeadState(5), 0x1234);
    // The amount does not fit in 32 bits, so a narrowing anywhere on the way would change it.
    GSavedataGetCharaPartyData()->potch = 1234567890123LL;
    EXPECT_EQ(gCharaGetPlayerPotch(), 1234567890123LL);
    EXPECT_EQ(gCharaGetFaceTexID(5, 0), -1);
    EXPECT_EQ(gCharaGetSubCharacter(5), nullptr);
}

TEST(SavePoints, TableRowsAndLimits) {
    struct Row {
        int no, msg, type, map, room;
    };
    // The rows sit at the edges: 95 and 96 where the type changes, 196 as the last point, 197 and
    // -1 outside. Outside the table the map is 0, which valid points also have, so only the other
    // three getters mark a bad number.
    for (const Row r : {Row{0, 0, 0, 0, 0}, Row{1, 1, 0, 5, 0}, Row{2, 2, 0, 28, 17}, Row{3, 3, 0, 35, 0},
                        Row{95, 95, 0, 0, 0}, Row{96, 96, 1, 0, 0}, Row{100, 100, 1, 175, 0},
                        Row{196, 196, 2, 1, 0}, Row{197, -1, -1, 0, -1}, Row{-1, -1, -1, 0, -1}}) {
        EXPECT_EQ(GSavePointGetMsgID(r.no), r.msg) << r.no;
        EXPECT_EQ(GSavePointGetType(r.no), r.type) << r.no;
        EXPECT_EQ(GSavePointGetMapID(r.no), r.map) << r.no;
        EXPECT_EQ(GSavePointGetRoomIndex(r.no), r.room) << r.no;
    }
}

TEST(SavePoints, PositionsNeedTheWholeArchiveEntry) {
    DarInit();
    EXPECT_EQ(GSavePointGetPlayerPosition(0), nullptr);   // not loaded
    // A position takes 16 bytes. With 196 rows the entry ends at byte 3136, just where point 196
    // would begin, so the lookup must give null; one more row makes it readable.
    for (const size_t rows : {196u, 197u}) {
        std::vector<unsigned char> bytes(rows * 16);
        // Each byte holds its own row number, so the first byte of a returned position tells which
        // row it came from.
        for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<unsigned char>(i / 16);
        void* archive = DarFixtureAdd({{G_SAVE_POINT_POSITION_ARCHIVE_NO, 0, bytes}});
        const zuFVec* p = GSavePointGetPlayerPosition(196);
        if (rows < 197) {
            EXPECT_EQ(p, nullptr);
        } else {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<const unsigned char*>(p)[0], 196);
            EXPECT_EQ(GSavePointGetPlayerPosition(197), nullptr);
        }
        // Released in each round, so the next round's entry of the same number is the only one
        // loaded.
        DarFixtureRelease(archive);
    }
    DarQuit();
}
