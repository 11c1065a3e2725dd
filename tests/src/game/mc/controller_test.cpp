// Save files and the card controllers on a host card: names, the check of a
// load, writes, listings, the unformatted-card check and the attribute mark.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/cdvd/cd_clock.h"
#include "src/nr/nr_digest.h"
#include "tests/src/game/mc/mc2_fixture.h"
#include "tools/lib/save_builder.h"

using GMc2::SaveLoadController;
using GMc2::SuspendResumeController;

namespace {

void flip(const std::string& path, size_t offset) {
    std::string bytes = mctest::read_file(path);
    ASSERT_LT(offset, bytes.size());
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x40);
    mctest::write_file(path, bytes);
}

sceMcStDateTime at(int h, int m, int s) {
    return {0, static_cast<unsigned char>(s), static_cast<unsigned char>(m), static_cast<unsigned char>(h), 3, 4, 2005};
}

}  // namespace

TEST_F(Mc2Test, GameSaveWritesItsDirectoryAndLoadsBack) {
    auto& c = *make<SaveLoadController>();
    c.m_idSaveFile = 5;
    ASSERT_EQ(check_card(c), 1);
    fill(c, 3);
    ASSERT_EQ(write(c), 1);
    EXPECT_EQ(mctest::read_file(host("DERAZI-68417-05/DERAZI-68417-05")).size(), 54960u);
    EXPECT_EQ(mctest::read_file(host("DERAZI-68417-05/mox.ico")).size(), 61738u);
    std::string icon = mctest::read_file(host("DERAZI-68417-05/icon.sys"));
    ASSERT_EQ(icon.size(), 964u);
    EXPECT_EQ(icon.substr(192 + 32, 4), "\x81\x6B\x82\x4F");   // 〔０ of "〔０５〕"

    // The header as stored: version 0, region 1, the id, and the reversed MD5.
    std::string file = mctest::read_file(host("DERAZI-68417-05/DERAZI-68417-05"));
    GMcHeadaerType_ h;
    std::memcpy(&h, file.data(), 32);
    EXPECT_EQ(h.version, 0u);
    EXPECT_EQ(h.region, 1u);
    EXPECT_EQ(h.no, 5);
    char hex[33];
    NRDigestMD5Hex(file.data() + 32, file.size() - 32, hex);
    char last[3];
    std::snprintf(last, sizeof(last), "%02x", h.md5sum[0]);
    EXPECT_EQ(std::string(hex + 30), last) << "byte 0 of the stored sum is the digest's last byte";

    auto& back = *make<SaveLoadController>();
    back.m_idSaveFile = 5;
    ASSERT_EQ(check_card(back), 1);
    ASSERT_EQ(load(back), 1);
    EXPECT_EQ(std::memcmp(&back.m_SaveData, &c.m_SaveData, sizeof(c.m_SaveData)), 0);
}

TEST_F(Mc2Test, HeaderFieldsOutsideTheCheckStillLoad) {
    auto& c = *make<SaveLoadController>();
    ASSERT_EQ(check_card(c), 1);
    fill(c, 1);
    ASSERT_EQ(write(c), 1);
    const std::string path = host("DERAZI-68417-00/DERAZI-68417-00");
    for (size_t offset : {0u, 4u, 8u, 10u}) flip(path, offset);   // version, region, no, is_2nd
    EXPECT_EQ(load(c), 1);
}

// One changed byte anywhere behind the header, a short file or a wrong sum:
// the load reports a broken file and the live game stays as it was.
TEST_F(Mc2Test, DamagedSavesAreBrokenAndNeverReachTheLiveImage) {
    auto& save = *make<SaveLoadController>();
    auto& sus = *make<SuspendResumeController>();
    ASSERT_EQ(check_card(save), 1);
    ASSERT_EQ(check_card(sus), 1);
    fill(save, 5);
    fill(sus, 9);
    ASSERT_EQ(write(save), 1);
    ASSERT_EQ(write(sus), 1);
    const std::string game = host("DERAZI-68417-00/DERAZI-68417-00");
    const std::string suspend = host("DERAZI-68417+99/DERAZI-68417+99");
    const std::string good_game = mctest::read_file(game), good_sus = mctest::read_file(suspend);

    auto* live = reinterpret_cast<unsigned char*>(SlgMcSuspendDataGet());
    std::memset(live, 0x5A, sizeof(SlgMcSuspendFileType));
    struct Case {
        const char* what;
        bool suspend;
        size_t offset;   // byte flipped; 0 cuts the file short instead
    } cases[] = {
        {"first body byte", false, 32},          {"last body byte", false, 54959},
        {"crc", false, 12},                      {"md5 last byte", false, 31},
        {"suspend block", true, 54960 + 1234},   {"picture", true, 154848 + 71679},
        {"game state of suspend", true, 40},     {"short game save", false, 0},
        {"short suspend", true, 0},
    };
    for (const Case& k : cases) {
        const std::string& path = k.suspend ? suspend : game;
        if (k.offset) {
            flip(path, k.offset);
        } else {
            std::string bytes = mctest::read_file(path);
            mctest::write_file(path, bytes.substr(0, bytes.size() - 100));
        }
        int code = k.suspend ? load(sus) : load(save);
        EXPECT_EQ(code, ZU_MC_FILEBROKEN) << k.what;
        mctest::write_file(path, k.suspend ? good_sus : good_game);
        EXPECT_EQ(k.suspend ? load(sus) : load(save), 1) << k.what;
    }
    for (size_t i = 0; i < sizeof(SlgMcSuspendFileType); i++)
        if (live[i] != 0x5A) FAIL() << "live image changed at " << i;
}

TEST_F(Mc2Test, NamesAndIconOfEachController) {
    auto& save = *make<SaveLoadController>();
    save.m_idSaveFile = 12;
    EXPECT_STREQ(save.GetPrefix(), "DERAZI-68417-12");
    EXPECT_STREQ(save.GetSearchPrefix(), "DERAZI-68417-*");
    auto& sus = *make<SuspendResumeController>();
    EXPECT_STREQ(sus.GetPrefix(), "DERAZI-68417+99");
    EXPECT_STREQ(sus.GetSearchPrefix(), "DERAZI-68417+99*");
    EXPECT_EQ(sus.GetSaveFileID(), 99);

    // An overflowed play time shows as the longest one.
    fill(save, 0);
    save.m_SaveData.savedata.system.playtime_overflow = 1;
    save.MakeIconSys();
    EXPECT_EQ(std::string(save.m_IconSys.TitleName + 52, 12), "\x82\x58\x82\x58\x82\x58\x81\x46\x82\x54\x82\x58");

    fill(sus, 0);
    sus.m_SaveData.savedata.system.is_reloaded = 0;
    sus.MakeIconSys();
    EXPECT_EQ(std::string(sus.m_IconSys.TitleName + 32), "\x82\x72\x82\x95\x82\x93\x82\x90\x82\x85\x82\x8E\x82\x84\x82\x85\x82\x84");
    sus.m_SaveData.savedata.system.is_reloaded = 1;
    sus.MakeIconSys();
    EXPECT_EQ(std::string(sus.m_IconSys.TitleName + 32, 4), "\x82\x68\x82\x8E");   // Ｉｎ of "Ｉｎｖａｌｉｄ"
    EXPECT_EQ(sus.m_IconSys.TitleName[62], '\0');
}

TEST_F(Mc2Test, ListingFindsTheMostRecentSave) {
    auto& c = *make<SaveLoadController>();
    ASSERT_EQ(check_card(c), 1);
    c.RequestSearchFiles();
    EXPECT_EQ(settle(c), 1);
    EXPECT_EQ(c.GetSaveFileNum(), 0);
    EXPECT_EQ(c.GetMostRecentryIndex(), 0);
    EXPECT_EQ(c.GetMcTablePtr(), nullptr);

    // Slots 0, 1, 2 written at T, T and T - 1: ties keep the lower index.
    const sceMcStDateTime times[] = {at(10, 0, 0), at(10, 0, 0), at(9, 59, 59)};
    for (int i = 0; i < 3; i++) {
        McHostSetClock(times[i]);
        c.m_idSaveFile = i;
        fill(c, i);
        ASSERT_EQ(write(c), 1);
    }
    McHostSetClock(at(9, 0, 0));
    c.RequestSearchFiles();
    ASSERT_EQ(settle(c), 1);
    ASSERT_EQ(c.GetSaveFileNum(), 3);
    EXPECT_EQ(c.GetMostRecentryIndex(), 0);

    // Saving over slot 2 later makes it the most recent: the directory's
    // time follows the files written into it.
    McHostSetClock(at(11, 0, 0));
    c.m_idSaveFile = 2;
    ASSERT_EQ(write(c), 1);
    c.RequestSearchFiles();
    ASSERT_EQ(settle(c), 1);
    EXPECT_STREQ(c.GetMcTablePtr()[c.GetMostRecentryIndex()].EntryName, "DERAZI-68417-02");
}

TEST_F(Mc2Test, WriteKeepsTheClockTime) {
    auto& c = *make<SaveLoadController>();
    ASSERT_EQ(check_card(c), 1);
    EeCdSetClock({0, 0x59, 0x07, 0x23, 0, 0x31, 0x12, 0x04});
    fill(c, 0);
    ASSERT_EQ(write(c), 1);
    const sceMcStDateTime& t = c.GetModifiedTime();
    EXPECT_EQ(t.Sec, 59);
    EXPECT_EQ(t.Min, 7);
    EXPECT_EQ(t.Hour, 23);
    EXPECT_EQ(t.Day, 31);
    EXPECT_EQ(t.Month, 12);
    EXPECT_EQ(t.Year, 2004);
}

TEST_F(Mc2Test, UnformattedCardIsReadTwiceThenReported) {
    auto& c = *make<SaveLoadController>();
    ASSERT_EQ(check_card(c), 1);
    ASSERT_EQ(McHostUnformat(0), 0);
    check_card(c);
    // Each unformatted answer uses one retry: the first read and one more.
    std::vector<int> retries;
    c.RequestCheckUnformatedCard();
    retries.push_back(c.m_numRemainRetry);
    for (int i = 0; i < 3000 && !c.IsStable(); i++) {
        c.Update();
        if (c.m_numRemainRetry != retries.back()) retries.push_back(c.m_numRemainRetry);
        frame();
    }
    EXPECT_EQ(c.GetLastErrorCode(), ZU_MC_UNFORMAT);
    EXPECT_EQ(retries, (std::vector<int>{2, 1, 0}));
}

TEST_F(Mc2Test, RequestWhileTheCardLayerIsBusyIsNotStarted) {
    auto& c = *make<SaveLoadController>();
    ASSERT_EQ(check_card(c), 1);
    zuMcResult other{};
    ASSERT_EQ(zuMcGetDir("*", mctest::SLOT0, &other, 0), 1);
    c.RequestSearchFiles();
    c.RequestLoadFile();
    c.RequestFormat();
    EXPECT_TRUE(c.IsStable());
    EXPECT_EQ(c.GetLastErrorCode(), 0);
    run(other);
    zuMcFreeResult(&other);
}

// A card without room, and a write that fails half way: the save over an
// existing slot leaves the previous save loadable.
TEST_F(Mc2Test, FailedWritesLeaveThePreviousSave) {
    auto& c = *make<SaveLoadController>();
    ASSERT_EQ(check_card(c), 1);
    fill(c, 1);
    ASSERT_EQ(write(c), 1);
    const std::string old = mctest::read_file(host("DERAZI-68417-00/DERAZI-68417-00"));

    fill(c, 2);
    McHostForceResult(MC_FUNC_WRITE, MC_RES_FULL);
    EXPECT_LT(write(c), 0);
    EXPECT_EQ(load(c), 1);
    EXPECT_TRUE(mctest::read_file(host("DERAZI-68417-00/DERAZI-68417-00")) == old);

    // Pulled during the write of the data file.
    fill(c, 3);
    c.RequestWriteFile();
    ASSERT_TRUE(run_until_pending(MC_FUNC_WRITE));
    McHostPullCard(0);
    EXPECT_LT(settle(c), 0);
    McHostInsertCard(0);
    ASSERT_EQ(check_card(c), 1);
    EXPECT_EQ(load(c), 1);
    EXPECT_TRUE(mctest::read_file(host("DERAZI-68417-00/DERAZI-68417-00")) == old);

    // No room for a new slot.
    McHostSetCapacity(0, 100);
    c.m_idSaveFile = 1;
    fill(c, 4);
    EXPECT_EQ(write(c), ZU_MC_NOFREE);
    EXPECT_GE(c.GetNeedSize(), 54 + 61 + 1);
}

TEST_F(Mc2Test, CopyProtectionMarkGoesOnTheSuspendDirectory) {
    auto& c = *make<SuspendResumeController>();
    ASSERT_EQ(check_card(c), 1);
    // Nothing listed: nothing to mark.
    c.RequestSearchFiles();
    ASSERT_EQ(settle(c), 1);
    c.RequestChangeAttribute_OR(MC_ATTR_PROTECT);
    EXPECT_EQ(McHostCount(MC_FUNC_SETFILEINFO), 0);

    fill(c, 0);
    ASSERT_EQ(write(c), 1);
    c.RequestSearchFiles();
    ASSERT_EQ(settle(c), 1);
    ASSERT_EQ(c.GetSaveFileNum(), 1);
    c.RequestChangeAttribute_OR(MC_ATTR_PROTECT);
    c.RequestSearchFiles();
    ASSERT_EQ(settle(c), 1);
    EXPECT_EQ(c.GetMcTablePtr()[0].AttrFile & MC_ATTR_PROTECT, MC_ATTR_PROTECT);
}

// Cards written by the save builder (mksave) load as the game wrote them,
// and its damaged variants are refused.
TEST_F(Mc2Test, BuiltCardsLoadAndTheirDamagedVariantsAreBroken) {
    struct Case {
        mk::SaveOptions save;
        int code;
    };
    std::vector<Case> cases(5);
    cases[0].code = 1;
    cases[1].save.id = 1, cases[1].save.damage = 40000, cases[1].code = ZU_MC_FILEBROKEN;
    cases[2].save.id = 2, cases[2].save.cut = 1, cases[2].code = ZU_MC_FILEBROKEN;
    cases[3].save.suspend = true, cases[3].save.reloaded = true, cases[3].code = 1;
    cases[4].save.id = 4, cases[4].save.icon = false, cases[4].code = 1;
    std::string error;
    for (const Case& c : cases) ASSERT_TRUE(mk::SaveWriteCard(card[0], c.save, error)) << error;

    auto& save = *make<SaveLoadController>();
    ASSERT_EQ(check_card(save), 1);
    save.RequestSearchFiles();
    ASSERT_EQ(settle(save), 1);
    EXPECT_EQ(save.GetSaveFileNum(), 4);
    auto& sus = *make<SuspendResumeController>();
    ASSERT_EQ(check_card(sus), 1);
    for (const Case& c : cases) {
        if (c.save.suspend) {
            EXPECT_EQ(load(sus), c.code);
            EXPECT_EQ(sus.m_SaveData.savedata.system.is_reloaded, 1);
        } else {
            save.m_idSaveFile = c.save.id;
            EXPECT_EQ(load(save), c.code) << c.save.id;
        }
    }
    EXPECT_EQ(save.m_SaveData.savedata.system.player_level, 12);
}

// The rewrite after a resume: the suspend save is written again with its
// resumed mark, and its icon title says it can no longer be used.
TEST_F(Mc2Test, SuspendRewrittenAfterResumeShowsTheInvalidTitle) {
    auto& c = *make<SuspendResumeController>();
    ASSERT_EQ(check_card(c), 1);
    fill(c, 7);
    c.m_SaveData.savedata.system.is_reloaded = 0;
    ASSERT_EQ(write(c), 1);
    const std::string icon = host("DERAZI-68417+99/icon.sys");
    EXPECT_EQ(mctest::read_file(icon).substr(192 + 32, 4), "\x82\x72\x82\x95");   // Ｓｕ of "Ｓｕｓｐｅｎｄｅｄ"

    ASSERT_EQ(load(c), 1);
    c.m_SaveData.savedata.system.is_reloaded = 1;
    ASSERT_EQ(write(c), 1);
    ASSERT_EQ(load(c), 1);
    EXPECT_EQ(c.m_SaveData.savedata.system.is_reloaded, 1);
    EXPECT_EQ(mctest::read_file(icon).substr(192 + 32, 4), "\x82\x68\x82\x8E");   // Ｉｎ of "Ｉｎｖａｌｉｄ"
}
