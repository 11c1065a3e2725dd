// The host entry point's command line.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "app/app_options.h"

TEST(AppOptions, ParsesEveryOptionAndTheConsoleArguments) {
    // What follows the bare "--" goes to console_args in order, and the "--" itself is dropped.
    // The 18 passed below is the full length of this array.
    const char* argv[] = {"game", "--disc", "d", "--host", "h", "--card0", "c0", "--card1", "c1",
                          "--frames", "30", "--pal", "--gs-threads", "3", "--no-drawing",
                          "--", "atfile:1.2.3.4,x", "shot"};
    AppOptions o;
    std::string error;
    ASSERT_TRUE(AppParseOptions(18, argv, o, error)) << error;
    EXPECT_EQ(o.gs_threads, 3);
    EXPECT_TRUE(o.no_drawing);
    EXPECT_EQ(o.disc_dir, "d");
    EXPECT_EQ(o.host_dir, "h");
    EXPECT_EQ(o.card_dir[0], "c0");
    EXPECT_EQ(o.card_dir[1], "c1");
    EXPECT_EQ(o.frames, 30);
    EXPECT_TRUE(o.pal);
    EXPECT_EQ(o.console_args, (std::vector<std::string>{"atfile:1.2.3.4,x", "shot"}));
}

TEST(AppOptions, RefusesBadCommandLines) {
    // "5x" shows that the whole text must be a number, not just its start; 0 and 65 are refused
    // thread counts. A null third entry stands for an option that comes last without its value.
    const char* cases[][3] = {
        {"game", "--frames", "ten"}, {"game", "--frames", "-1"}, {"game", "--frames", "5x"},
        {"game", "--colour", "red"}, {"game", "--disc", nullptr}, {"game", "--gs-threads", "0"},
        {"game", "--gs-threads", "65"},
    };
    for (auto& c : cases) {
        int argc = c[2] ? 3 : 2;
        AppOptions o;
        std::string error;
        EXPECT_FALSE(AppParseOptions(argc, c, o, error)) << c[1];
        EXPECT_FALSE(error.empty());
    }
}

TEST(AppOptions, DefaultsRunUntilStopped) {
    const char* argv[] = {"game"};
    AppOptions o;
    std::string error;
    ASSERT_TRUE(AppParseOptions(1, argv, o, error));
    // -1 means no frame limit. It is reached only by leaving the option out, since "--frames -1"
    // is refused above.
    EXPECT_EQ(o.frames, -1);
    EXPECT_EQ(o.gs_threads, 0);   // one per host core
    EXPECT_FALSE(o.no_drawing);
    EXPECT_FALSE(o.pal);
    EXPECT_TRUE(o.console_args.empty());
}

TEST(AppOptions, DisplayOptionsAndTheirCombinations) {
    const char* argv[] = {"game", "--dump-frames", "out", "--dump-every", "5", "--window", "--record-pad", "rec.txt"};
    AppOptions o;
    std::string error;
    ASSERT_TRUE(AppParseOptions(8, argv, o, error)) << error;
    EXPECT_EQ(o.dump_dir, "out");
    EXPECT_EQ(o.dump_every, 5);
    EXPECT_TRUE(o.window);
    EXPECT_EQ(o.record_pad, "rec.txt");

    // Besides bad values, these pin the dependencies: --dump-every needs --dump-frames,
    // --record-pad needs --window and excludes --pad, and --no-drawing excludes both dumping and
    // the window.
    const std::vector<std::vector<const char*>> bad = {
        {"game", "--dump-frames", "out", "--dump-every", "0"},
        {"game", "--dump-frames", "out", "--dump-every", "x"},
        {"game", "--dump-every", "2"},
        {"game", "--record-pad", "rec.txt"},
        {"game", "--window", "--record-pad", "rec.txt", "--pad", "in.txt"},
        {"game", "--dump-frames"},
        {"game", "--no-drawing", "--dump-frames", "out"},
        {"game", "--window", "--no-drawing"},
    };
    for (const auto& c : bad) {
        AppOptions b;
        EXPECT_FALSE(AppParseOptions(static_cast<int>(c.size()), c.data(), b, error)) << c[1];
        EXPECT_FALSE(error.empty());
    }
}

TEST(AppOptions, TheConsoleClockStartsAtTheHostsTimeUnlessFixed) {
    // 2024-02-29 23:59:58 in the host's local time.
    struct tm when = {};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 1 mean February 2024.
    when.tm_year = 124;
    when.tm_mon = 1;
    when.tm_mday = 29;
    when.tm_hour = 23;
    when.tm_min = 59;
    when.tm_sec = 58;
    // -1 lets mktime work out daylight saving itself, so the time above is taken as local wall
    // time in any zone.
    when.tm_isdst = -1;
    const std::time_t host_now = std::mktime(&when);
    // Fields are binary-coded decimal, in the order status, second, minute, hour, padding, day,
    // month, year: 58 seconds is 0x58 and 2024 is 0x24.
    const sceCdCLOCK host = {0, 0x58, 0x59, 0x23, 0, 0x29, 0x02, 0x24};
    const sceCdCLOCK given = {0, 0x07, 0x06, 0x05, 0, 0x04, 0x03, 0x02};
    const sceCdCLOCK fixed = EE_CD_CLOCK_DEFAULT;
    // Playing or recording a script selects the fixed clock, but an explicit --clock wins over it.
    // The date and time may be joined by a T or a space.
    struct Case {
        std::vector<const char*> argv;
        sceCdCLOCK want;
    } cases[] = {
        {{"game"}, host},
        {{"game", "--pad", "p.txt"}, fixed},   // a script replays only on the clock it was made on
        {{"game", "--window", "--record-pad", "r.txt"}, fixed},
        {{"game", "--clock", "2002-03-04T05:06:07"}, given},
        {{"game", "--pad", "p.txt", "--clock", "2002-03-04 05:06:07"}, given},
    };
    for (const Case& c : cases) {
        AppOptions o;
        std::string error;
        ASSERT_TRUE(AppParseOptions(static_cast<int>(c.argv.size()), c.argv.data(), o, error)) << error;
        const sceCdCLOCK got = AppStartClock(o, host_now);
        // The comparison covers the whole structure, so the status and padding bytes must be zero
        // too where the expected clock has them zero.
        EXPECT_EQ(std::memcmp(&got, &c.want, sizeof got), 0) << c.argv.back();
    }
    // Each text breaks one rule: no time, a year just before 2000 or just after 2099, 29 February
    // outside a leap year, month 13, hour 24, a wrong separator, a sign inside a field, and a
    // trailing character.
    for (const char* bad : {"2001-01-01", "1999-12-31T23:59:59", "2100-01-01T00:00:00", "2001-02-29T00:00:00",
                            "2001-13-01T00:00:00", "2001-01-01T24:00:00", "2001-01-01x12:00:00",
                            "2001-+1-01T12:00:00", "2001-01-01T12:00:00Z"}) {
        const char* argv[] = {"game", "--clock", bad};
        AppOptions o;
        std::string error;
        EXPECT_FALSE(AppParseOptions(3, argv, o, error)) << bad;
        EXPECT_NE(error.find("--clock"), std::string::npos) << bad;
    }
}
