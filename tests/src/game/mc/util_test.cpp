// Card messages, time stamps, play-time text, icon descriptions and the
// earlier product's names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/scf/libscf.h"
#include "src/game/mc/g_mc2_util.h"
#include "src/game/mc/g_mc_msg.h"
#include "src/game/slg/mc/g_mc_util.h"
#include "zu/sys/zu_memory.h"

namespace {

// Checks the text and date helpers of both card layers as plain calls, with no card behind them.
// Expected titles are written in ASCII and turned by fw into the two-byte characters the icon
// titles use; a character without a form fails the test, so a wrong expectation cannot slip by
// shortened. stamp does the same service for dates, taking them from the year down. Larger records
// come zeroed from the engine heap and are freed at the end of their test.
std::string fw(const char* ascii) {
    std::string out;
    for (const char* p = ascii; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        // The digits are consecutive, so the second byte is 0x4F plus the digit: '7' gives 0x56.
        // Capitals work alike from 0x60, 'L' giving 0x6B.
        if (c >= '0' && c <= '9') out += {'\x82', static_cast<char>(0x4F + c - '0')};
        else if (c == '[') out += "\x81\x6B";
        else if (c == ']') out += "\x81\x6C";
        else if (c == '/') out += "\x81\x5E";
        else if (c == ':') out += "\x81\x46";
        else if (c >= 'A' && c <= 'Z') out += {'\x82', static_cast<char>(0x60 + c - 'A')};
        else ADD_FAILURE() << "no form for " << c;
    }
    return out;
}

// The structure runs from the reserved byte and the seconds up to the year, the reverse of the
// arguments. The casts are needed because braces do not allow narrowing from int.
sceMcStDateTime stamp(int y, int mo, int d, int h, int mi, int s, int resv = 0) {
    return {static_cast<unsigned char>(resv), static_cast<unsigned char>(s), static_cast<unsigned char>(mi),
            static_cast<unsigned char>(h),    static_cast<unsigned char>(d), static_cast<unsigned char>(mo),
            static_cast<unsigned short>(y)};
}

}  // namespace

TEST(McMessages, LookUpsInsideAndOutsideTheTable) {
    // Valid numbers are 0 to 70. Outside them the text is null and the line count 0, so a caller
    // must check the text before using it.
    EXPECT_EQ(GMcMsgGet(71), nullptr);
    EXPECT_EQ(GMcMsgGet(-1), nullptr);
    EXPECT_EQ(GMcMsgGetLines(-1), 0);
    EXPECT_EQ(GMcMsgGetLines(71), 0);
    EXPECT_STREQ(GMcMsgGet(G_MC_MSG_SL_MENU_INFO_NONE), "\x81\x40");
    EXPECT_EQ(GMcMsgGetLines(19), 1);
    EXPECT_STREQ(GMcMsgGet(0), G_MC_MSG_DATA_[0]);
    EXPECT_STREQ(GMcMsgGet(70), "No available suspended data on memory card(PS2)\nin MEMORY CARD slot%s. \x81\x8F\x81\x7E");
    // Shared texts are stored once.
    EXPECT_EQ(GMcMsgGet(9), GMcMsgGet(10));
    EXPECT_EQ(GMcMsgGet(20), GMcMsgGet(27));
    EXPECT_EQ(GMcMsgGet(29), GMcMsgGet(39));
}

TEST(McMessages, LineCountsMatchTheTexts) {
    // Every count is the number of lines its text prints.
    for (int id = 0; id < G_MC_MSG_TYPE_TOTAL; id++) {
        const char* t = GMcMsgGet(id);
        int lines = 1;
        // A text with n line breaks prints n + 1 lines, so the count starts at 1 and even an empty
        // text has one line.
        for (const char* p = t; *p; p++) lines += *p == '\n';
        EXPECT_EQ(GMcMsgGetLines(id), lines) << "message " << id;
    }
}

TEST(McDateTime, OrderEqualityAndValidity) {
    // The stamps differ only in the reserved byte, which neither equality nor order may look at.
    EXPECT_TRUE(stamp(2001, 1, 1, 12, 0, 0, 5) == stamp(2001, 1, 1, 12, 0, 0, 9));
    EXPECT_FALSE(stamp(2001, 1, 1, 12, 0, 0, 5) < stamp(2001, 1, 1, 12, 0, 0, 9));
    // The first field that differs decides, from the year down.
    EXPECT_TRUE(stamp(2001, 12, 31, 23, 59, 59) < stamp(2002, 1, 1, 0, 0, 0));
    EXPECT_TRUE(stamp(2001, 5, 2, 0, 0, 0) < stamp(2001, 5, 2, 0, 0, 1));
    EXPECT_FALSE(stamp(2001, 5, 2, 0, 1, 0) < stamp(2001, 5, 2, 0, 0, 59));

    // The upper limits are inclusive: hour 24, minute 60 and second 60 still pass, and 25 is the
    // first hour refused.
    EXPECT_TRUE(GMc::IsValidDateTime(stamp(2001, 12, 31, 24, 60, 60)));
    EXPECT_FALSE(GMc::IsValidDateTime(stamp(2001, 0, 1, 0, 0, 0)));
    EXPECT_FALSE(GMc::IsValidDateTime(stamp(2001, 13, 1, 0, 0, 0)));
    EXPECT_FALSE(GMc::IsValidDateTime(stamp(2001, 1, 32, 0, 0, 0)));
    EXPECT_FALSE(GMc::IsValidDateTime(stamp(2001, 1, 1, 25, 0, 0)));
}

TEST(McDateTime, TextFollowsTheDateNotation) {
    const std::string sp = "\x81\x40", co = "\x81\x46";
    char buf[64];
    struct Case {
        int notation;
        std::string date;
    } cases[] = {{0, "2004/03/09"}, {1, "03/09/2004"}, {2, "09/03/2004"}};
    for (const Case& c : cases) {
        // The notation reorders only the date. The time 24:60:05 is printed as it stands, with no
        // carry into the next hour or day.
        ScfHostSetDateNotation(c.notation);
        EXPECT_EQ(GMc::Util::DateTimeToStr(buf, stamp(2004, 3, 9, 24, 60, 5)), c.date + sp + "24" + co + "60" + co + "05");
    }
    // The notation is a setting of the host that outlives the loop, so it is put back to 0.
    ScfHostSetDateNotation(0);
    std::strcpy(buf, "stale");
    // Month 0 is not valid, so the text must come back empty; the "stale" put in before would show
    // if the buffer were returned untouched.
    EXPECT_STREQ(GMc::Util::DateTimeToStr(buf, stamp(2004, 0, 9, 1, 2, 3)), "");
}

TEST(McPlaytime, TextAndClampToTheLongestTime) {
    char buf[32];
    const std::string co = "\x81\x46";
    EXPECT_EQ(GMc::Util::GTimerToStr(buf, {3599999, 0.0f}), "999" + co + "59" + co + "59");
    EXPECT_EQ(GMc::Util::GTimerToStr(buf, {3723, 0.5f}), "001" + co + "02" + co + "03");
    // The time is cut to 3599999 seconds when it is longer or when the overflow flag is set, even
    // at 100 seconds. Exactly at the limit the fraction survives, unlike in
    // GSystemdataGetPlaytime, which drops it there.
    EXPECT_EQ(GMcUtilShownPlaytime({3600000, 0.25f}, 0).sec, 3599999u);
    EXPECT_EQ(GMcUtilShownPlaytime({100, 0.25f}, 1).sec, 3599999u);
    EXPECT_EQ(GMcUtilShownPlaytime({3599999, 0.25f}, 0).ftimer, 0.25f);
}

TEST(McIconSys, TitleFieldsAndRecordOfBothLayers) {
    auto* icon = static_cast<sceMcIconSys*>(zuCalloc(1, sizeof(sceMcIconSys)));
    EXPECT_EQ(GMc2::Util::InitIconSys(nullptr, 7, 12, {3723, 0}), nullptr);
    ASSERT_EQ(GMc2::Util::InitIconSys(icon, 7, 12, {3723, 0}), icon);
    // The second title line starts at byte 32, the value OffsLF also holds. Its 16 two-byte
    // characters fill another 32 bytes; of 3723 seconds only 001:02 is shown.
    EXPECT_EQ(std::string(icon->TitleName + 32), fw("[07]LVL12/001:02"));
    EXPECT_EQ(std::memcmp(icon->Head, "PS2D", 4), 0);
    EXPECT_EQ(icon->OffsLF, 32);
    EXPECT_EQ(icon->TransRate, 128u);
    EXPECT_EQ(icon->BgColor[3][2], 128);
    // Compared as bits because the stored values are one step nearer zero than the literals: 0.8f
    // is 0x3F4CCCCD, and -0.4f and -0.1f also end in CD. Writing the literals instead would break
    // these three checks.
    EXPECT_EQ(std::bit_cast<unsigned>(icon->LightColor[2][0]), 0x3F4CCCCCu);
    EXPECT_EQ(std::bit_cast<unsigned>(icon->LightDir[1][1]), 0xBECCCCCCu);
    EXPECT_EQ(std::bit_cast<unsigned>(icon->LightDir[1][2]), 0xBDCCCCCCu);
    EXPECT_STREQ(icon->FnameView, "mox.ico");
    EXPECT_STREQ(icon->FnameDel, "mox.ico");

    // The same record is filled again by the earlier layer, so everything checked below must
    // replace what the first call left.
    GMc::Util::InitIconSys(icon, 42, 99, {3599999, 0});
    EXPECT_EQ(std::string(icon->TitleName + 32), fw("[42]LVL99/999:59"));
    EXPECT_EQ(icon->LightColor[0][0], 0.5f);
    EXPECT_EQ(icon->LightColor[1][0], 0.0f);
    EXPECT_STREQ(icon->FnameCopy, "vell.ico");
    zuFree(icon);
}

TEST(McEarlierFiles, FileSetClampsThePlaytimeAndNamesTheDirectory) {
    auto* s = static_cast<GMc::Util::NeedSizeType_*>(zuCalloc(1, sizeof(GMc::Util::NeedSizeType_)));
    unsigned sec = 4000000;
    short lv = 5;
    // The play time's seconds lie at the start of the image and the level 60 bytes in. memcpy
    // writes them without asking the byte array for any alignment.
    std::memcpy(s->mc_file.data, &sec, 4);
    std::memcpy(s->mc_file.data + 60, &lv, 2);
    // Without icon data the whole set is refused, not just its icon file.
    EXPECT_EQ(GMc::Util::InitZuFile(&s->zu_file, s->zu_file_data, &s->icon_sys, nullptr, &s->mc_file, 7), nullptr);
    ASSERT_EQ(GMc::Util::InitZuFile(&s->zu_file, s->zu_file_data, &s->icon_sys, s->icon_data, &s->mc_file, 7),
              &s->zu_file);
    EXPECT_STREQ(s->zu_file.name, "BASLUS-68203vl07");
    EXPECT_STREQ(s->zu_file_data[0].name, "BASLUS-68203vl07");
    EXPECT_EQ(s->zu_file_data[0].size, 57952);
    EXPECT_EQ(s->zu_file_data[1].size, 37764);
    EXPECT_EQ(s->zu_file_data[2].size, 964);
    EXPECT_EQ(std::string(s->icon_sys.TitleName + 32), fw("[07]LVL05/999:59"));
    // Three files and their directory entries, one block at least each.
    EXPECT_GE(GMc::Util::GetMcNeedSize(), 57 + 37 + 1 + 1);
    zuFree(s);
}

TEST(McEarlierFiles, SaveNumberFromDirectoryName) {
    struct {
        const char* name;
        int no;
    } cases[] = {{"BASLUS-68203vl42", 42}, {"BASLUS-68203vl07", 7}, {"BASLUS-68203vl4", -1},
                 {"BASLUS-68203vl", -1}, {"DERAZI-68417-42", -1}, {nullptr, -1}};
    // The null name needs its own label, since a null char pointer must not be streamed into the
    // message.
    for (auto& c : cases) EXPECT_EQ(GMc::Util::GetFileNoFromPath(c.name), c.no) << (c.name ? c.name : "null");
    EXPECT_STREQ(GMc::Util::GetPrefixVell(), GMc::Util::GetPrefix());
}
