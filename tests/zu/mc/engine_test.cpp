// The operation engine: one operation at a time, the watch machine, card
// state changes, waits with their re-checks of a silent card, refused and
// mismatched requests, and what a card's refusal and a full card end every
// step with.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/support/mc_fixture.h"

using namespace mctest;

class McEngine : public McTest {};

TEST_F(McEngine, OneOperationAtATime) {
    zuMcResult first{}, second{};
    second.code = 77;
    ASSERT_EQ(zuMcSearchCard(SLOT0, &first), 1);
    EXPECT_EQ(zuMcBusy(), 1);
    EXPECT_EQ(zuMcSearchCard(SLOT1, &second), 0);
    Set set("S", {{"S", 10}});
    EXPECT_EQ(zuMcSave(&set.file, SLOT0, &second, 0), 0);
    EXPECT_EQ(zuMcGetDir("/*", SLOT0, &second), 0);
    EXPECT_EQ(second.code, 77) << "a refused start leaves its result alone";
    EXPECT_EQ(run(first), ZU_MC_OK);
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.pointer, zuMcInfoAddress(SLOT0));
    EXPECT_EQ(zuMcSearchCard(SLOT1, &second), 1);
    EXPECT_EQ(second.code, 0);
    EXPECT_EQ(run(second), ZU_MC_OK);
}

TEST_F(McEngine, CardStateTransitions) {
    zuMcInfo* info = zuMcInfoAddress(SLOT0);
    zuMcResult r{};
    // The start-up search saw a new formatted card.
    EXPECT_EQ(zuMcInfoChange(SLOT0), ZU_MC_STATUS_NEW);
    EXPECT_EQ(zuMcInfoChange(SLOT0), 0) << "reading clears the bits";

    // First answer 0 ("same card") from a card present since start-up.
    info->format = -1;
    McHostForceResult(MC_FUNC_GETINFO, 0);
    ASSERT_EQ(zuMcSearchCard(SLOT0, &r), 1);
    run(r);
    EXPECT_EQ(info->format, 1);
    EXPECT_EQ(zuMcInfoChange(SLOT0), ZU_MC_STATUS_NEW);

    // An unformatted card reported twice marks one change.
    ASSERT_EQ(McHostUnformat(0), 0);
    ASSERT_EQ(zuMcSearchCard(SLOT0, &r), 1);
    run(r);
    EXPECT_EQ(info->format, 2);
    EXPECT_EQ(zuMcInfoChange(SLOT0), ZU_MC_STATUS_NEW);
    McHostForceResult(MC_FUNC_GETINFO, -2);
    ASSERT_EQ(zuMcSearchCard(SLOT0, &r), 1);
    run(r);
    EXPECT_EQ(info->format, 2);
    EXPECT_EQ(info->status, 0);

    // The card leaves: no card, bit 0; it comes back formatted: bit 1.
    McHostPullCard(0);
    ASSERT_EQ(zuMcSearchCard(SLOT0, &r), 1);
    run(r);
    EXPECT_EQ(info->type, 0);
    EXPECT_EQ(info->format, -1);
    EXPECT_EQ(info->free, 0);
    EXPECT_EQ(zuMcInfoChange(SLOT0), ZU_MC_STATUS_LOST);
    ASSERT_EQ(McHostFormat(0), 0);
    McHostInsertCard(0);
    McHostSetCardType(0, 1);   // a first-generation card reports 8-KB units
    ASSERT_EQ(zuMcSearchCard(SLOT0, &r), 1);
    run(r);
    EXPECT_EQ(info->type, 1);
    EXPECT_EQ(info->format, 1);
    EXPECT_EQ(info->free, 7999 / 8 * 8);
    EXPECT_EQ(zuMcInfoChange(SLOT0), ZU_MC_STATUS_NEW);
}

TEST_F(McEngine, SearchOfBothSlotsWithoutCards) {
    McHostPullCard(0);
    zuMcResult r{};
    ASSERT_EQ(zuMcSearchCard(zuNotAssignedSlot(), &r), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(r.number, 2);
    EXPECT_EQ(r.pointer, zuMcInfoAddressByNumber(0));
    EXPECT_EQ(r.status, 0);
    for (int i = 0; i < 2; i++) {
        const zuMcInfo* info = zuMcInfoAddressByNumber(i);
        EXPECT_EQ(info->type, 0) << i;
        EXPECT_EQ(info->format, -1) << i;
        EXPECT_EQ(info->status & ZU_MC_STATUS_LOST, ZU_MC_STATUS_LOST) << i;
    }
    // Each silent slot is asked once more (it is not known as unformatted).
    std::vector<int> ports;
    for (const McHostRecord& rec : McHostHistory()) ports.push_back(rec.port);
    EXPECT_EQ(ports, (std::vector<int>{0, 0, 1, 1}));

    // One slot that no record watches: found nothing, asked nothing.
    McHostClearHistory();
    ASSERT_EQ(zuMcSearchCard(zuPadSlot{1, 2}, &r), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(r.pointer, nullptr);
    EXPECT_TRUE(McHostHistory().empty());

    // Without a result record the search only refreshes the records.
    McHostInsertCard(0);
    ASSERT_EQ(zuMcSearchCard(SLOT0, nullptr), 1);
    do frame();
    while (zuMcBusy());
    EXPECT_EQ(zuMcInfoType(SLOT0), 2);
}

TEST_F(McEngine, SilentCardIsCheckedAgainAndTheAnswerReplacesTheResult) {
    Set set("SAVE", {{"SAVE", 3000}});
    ASSERT_EQ(save(set), ZU_MC_OK);
    std::vector<char> buf(3000, 0);

    // A read failing with -12 counts as "no card"; the same card answers, so
    // the read sees 0 bytes, which is a short read, and reads again.
    McHostClearHistory();
    McHostForceResult(MC_FUNC_READ, -12);
    zuMcResult r{};
    ASSERT_EQ(zuMcLoad3("SAVE", "SAVE", SLOT0, &r, buf.data(), 0, 3000), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(std::string(buf.data(), 3000), set.content(0));
    EXPECT_EQ(McHostCount(MC_FUNC_READ), 2);
    EXPECT_EQ(McHostCount(MC_FUNC_OPEN), 2);
    EXPECT_EQ(McHostCount(MC_FUNC_GETINFO), 2) << "the operation's own and one re-check";

    // A seek answered "no card" may not have moved, though the same card
    // answers again: the load fails rather than read from the wrong place.
    McHostForceResult(MC_FUNC_SEEK, -10);
    std::vector<char> part(1000, 0);
    ASSERT_EQ(zuMcLoad3("SAVE", "SAVE", SLOT0, &r, part.data(), 2000, 1000), 1);
    EXPECT_NE(run(r), ZU_MC_OK);
    EXPECT_EQ(McHostOpenFiles(), 0);

    // An answer that makes no sense becomes a fatal failure.
    McHostForceResult(MC_FUNC_READ, -10);
    McHostForceResult(MC_FUNC_GETINFO, -5, 1, 1);
    ASSERT_EQ(zuMcLoad3("SAVE", "SAVE", SLOT0, &r, buf.data(), 0, 3000), 1);
    EXPECT_EQ(run(r), ZU_MC_FATAL);
    EXPECT_EQ(McHostOpenFiles(), 0) << "the failed load closed its file";

    // The card leaves while the read runs: no card, and the record says so.
    ASSERT_EQ(zuMcLoad3("SAVE", "SAVE", SLOT0, &r, buf.data(), 0, 3000), 1);
    ASSERT_TRUE(run_until_pending(MC_FUNC_READ));
    McHostPullCard(0);
    EXPECT_EQ(run(r), ZU_MC_NOCARD);
    EXPECT_EQ(zuMcInfoFormat(SLOT0), -1);
    EXPECT_EQ(zuMcInfoType(SLOT0), 0);
    EXPECT_EQ(McHostOpenFiles(), 0);
}

TEST_F(McEngine, UnformattedCardIsCheckedAtMostThreeTimes) {
    ASSERT_EQ(McHostUnformat(0), 0);
    McHostForceResult(MC_FUNC_FORMAT, -10);
    McHostForceResult(MC_FUNC_GETINFO, -10, 3, 1);
    zuMcResult r{};
    ASSERT_EQ(zuMcFormat(nullptr, SLOT0, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_FATAL);
    EXPECT_EQ(McHostCount(MC_FUNC_GETINFO), 1 + 3);
}

TEST_F(McEngine, RefusedRequestsAreIssuedAgainEachFrame) {
    McHostSetLatency(3);
    McHostRefuseRequests(5);
    zuMcResult r{};
    ASSERT_EQ(zuMcSearchCard(SLOT0, &r), 1);
    int frames = 0;
    while (r.code == 0 && frames < 100) {
        frame();
        frames++;
    }
    EXPECT_EQ(r.code, ZU_MC_OK);
    EXPECT_GE(frames, 5 + 3);
    EXPECT_EQ(McHostCount(MC_FUNC_GETINFO), 1);
}

TEST_F(McEngine, LostOrForeignRequestIsIssuedAgain) {
    Set set("SAVE", {{"SAVE", 100}});
    ASSERT_EQ(save(set), ZU_MC_OK);
    McHostClearHistory();
    zuMcResult r{};
    ASSERT_EQ(zuMcLoad(&set.file, SLOT0, &r, 0), 1);
    auto steal_open = [] {
        int cmd = 0, fd = 0;
        ASSERT_EQ(sceMcSync(0, &cmd, &fd), 1);
        ASSERT_EQ(cmd, MC_FUNC_OPEN);
        ASSERT_EQ(sceMcClose(fd), 0);
        ASSERT_EQ(sceMcSync(0, &cmd, &fd), 1);
    };
    ASSERT_TRUE(run_until_pending(MC_FUNC_OPEN));
    steal_open();
    zuMcServer();   // nothing registered: the open is issued again
    EXPECT_EQ(McHostPendingFunc(), MC_FUNC_OPEN);

    steal_open();
    int type, free, format, cmd, res;
    ASSERT_EQ(sceMcGetInfo(0, 0, &type, &free, &format), 0);
    zuMcServer();   // another function runs: back to the open, refused while it is registered
    EXPECT_EQ(McHostPendingFunc(), MC_FUNC_GETINFO);
    ASSERT_EQ(sceMcSync(0, &cmd, &res), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(McHostCount(MC_FUNC_OPEN), 3);
    EXPECT_EQ(McHostCount(MC_FUNC_READ), 1);
}

TEST_F(McEngine, WatchModeOneSearchesContinuously) {
    EXPECT_EQ(McHostCount(MC_FUNC_GETINFO), 0) << "mode 0 searched once at start-up";
    for (int i = 0; i < 10; i++) frame();
    EXPECT_EQ(McHostCount(MC_FUNC_GETINFO), 0);

    zuMcWatchModeSlot(1, SLOT0);
    EXPECT_EQ(zuMcBusy(), 1);
    for (int i = 0; i < 3; i++) frame();
    EXPECT_GE(McHostCount(MC_FUNC_GETINFO), 1);
    // A search takes two frames: the frame that releases one starts the next.
    for (int i = 0; i < 10; i++) {
        zuMcServer();
        if (McHostPendingFunc() == MC_FUNC_GETINFO) break;
        next_blank();
    }
    next_blank();
    int before = McHostCount(MC_FUNC_GETINFO);
    for (int i = 0; i < 20; i++) frame();
    EXPECT_EQ(McHostCount(MC_FUNC_GETINFO) - before, 10);
    EXPECT_EQ(zuMcBusy(), 1);
    zuMcWatchMode(0);
    do frame();
    while (zuMcBusy());
    before = McHostCount(MC_FUNC_GETINFO);
    for (int i = 0; i < 5; i++) frame();
    EXPECT_EQ(McHostCount(MC_FUNC_GETINFO), before);
}

TEST_F(McEngine, SlotThatNoRecordWatchesHasNoCard) {
    const zuPadSlot multitap = {1, 1};
    Set set("S", {{"S", 10}});
    zuMcResult r{};
    ASSERT_EQ(zuMcSave(&set.file, multitap, &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_NOCARD);
    ASSERT_EQ(zuMcFormat(nullptr, zuNotAssignedSlot(), &r, 0), 1);
    EXPECT_EQ(run(r), ZU_MC_NOCARD);
    EXPECT_TRUE(McHostHistory().empty());
}

TEST_F(McEngine, QuitEndsARunningOperation) {
    zuMcResult r{};
    ASSERT_EQ(zuMcSearchCard(zuNotAssignedSlot(), &r), 1);
    zuMcServer();
    zuMcQuit();
    EXPECT_EQ(r.code, ZU_MC_FATAL);
    EXPECT_EQ(zuMcBusy(), 0);
    for (int i = 0; i < 3; i++) frame();
    EXPECT_EQ(McHostPendingFunc(), -1);
    zuMcInit(2, 0);
}

TEST_F(McEngine, ARefusedRequestIsNoPermitAndAWriteWithoutRoomNoFreeAtEveryStep) {
    // Every request of every operation the card refuses (-5): the card is
    // there, whatever the step; every request that writes and finds no room
    // (-3): the card is full.
    Set saved("SAVE", {{"SAVE", 3000}, {"b", 100}});
    ASSERT_EQ(save(saved), ZU_MC_OK);
    auto save_new = [this] {
        Set set("NEW", {{"NEW", 3000}, {"b", 100}});
        const int code = save(set);
        std::filesystem::remove_all(host("NEW"));
        return code;
    };
    auto save_over = [&] { return save(saved, ZU_MC_IGNORE_EXIST | ZU_MC_IGNORE_BROKEN); };
    // Its directory's listing says it is no directory: removed, then saved as new.
    auto save_over_broken = [&] {
        McHostForceResult(MC_FUNC_GETDIR, -6, 1, 1);
        return save_over();
    };
    auto load = [] {
        Set back("SAVE", {{"SAVE", 3000}, {"b", 100}});
        zuMcResult r{};
        EXPECT_EQ(zuMcLoads(&back.file, SLOT0, &r, 0), 1);
        return run(r);
    };
    auto list = [] {
        zuMcResult r{};
        EXPECT_EQ(zuMcGetDir("/*", SLOT0, &r), 1);
        return run(r);
    };
    auto format = [] {
        zuMcResult r{};
        EXPECT_EQ(zuMcFormat(nullptr, SLOT0, &r, 0), 1);
        return run(r);
    };
    auto remove = [&] {
        zuMcResult r{};
        EXPECT_EQ(zuMcDelete(&saved.file, SLOT0, &r, 0), 1);
        return run(r);
    };
    auto rename = [] {
        zuMcResult r{};
        EXPECT_EQ(zuMcRename("SAVE", "SAVE", "MOVED", SLOT0, &r, 0), 1);
        return run(r);
    };
    struct Case {
        const char* what;
        std::function<int()> op;
        int func, skip, result, code;
    } cases[] = {
        {"save: listing", save_new, MC_FUNC_GETDIR, 0, -5, ZU_MC_NOPERMIT},
        {"save: entry space", save_new, MC_FUNC_GETENTSPACE, 0, -5, ZU_MC_NOPERMIT},
        {"save: directory", save_new, MC_FUNC_MKDIR, 0, -5, ZU_MC_NOPERMIT},
        {"save: directory", save_new, MC_FUNC_MKDIR, 0, -3, ZU_MC_NOFREE},
        {"save: open", save_new, MC_FUNC_OPEN, 1, -5, ZU_MC_NOPERMIT},
        {"save: open", save_new, MC_FUNC_OPEN, 1, -3, ZU_MC_NOFREE},
        {"save: write", save_new, MC_FUNC_WRITE, 1, -5, ZU_MC_NOPERMIT},
        {"save: write", save_new, MC_FUNC_WRITE, 1, -3, ZU_MC_NOFREE},
        {"save: close", save_new, MC_FUNC_CLOSE, 1, -5, ZU_MC_NOPERMIT},
        {"save: close", save_new, MC_FUNC_CLOSE, 1, -3, ZU_MC_NOFREE},
        {"save over: its files", save_over, MC_FUNC_GETDIR, 1, -5, ZU_MC_NOPERMIT},
        {"save over: removing it", save_over_broken, MC_FUNC_DELETE, 0, -5, ZU_MC_NOPERMIT},
        {"save over: removing it", save_over_broken, MC_FUNC_DELETE, 0, -3, ZU_MC_NOFREE},
        {"load: listing", load, MC_FUNC_GETDIR, 0, -5, ZU_MC_NOPERMIT},
        {"load: open", load, MC_FUNC_OPEN, 1, -5, ZU_MC_NOPERMIT},
        {"load: read", load, MC_FUNC_READ, 1, -5, ZU_MC_NOPERMIT},
        {"load: close", load, MC_FUNC_CLOSE, 1, -5, ZU_MC_NOPERMIT},
        {"listing: count", list, MC_FUNC_GETDIR, 0, -5, ZU_MC_NOPERMIT},
        {"listing: final", list, MC_FUNC_GETDIR, 1, -5, ZU_MC_NOPERMIT},
        {"format", format, MC_FUNC_FORMAT, 0, -5, ZU_MC_NOPERMIT},
        {"format", format, MC_FUNC_FORMAT, 0, -3, ZU_MC_NOFREE},
        {"delete: listing", remove, MC_FUNC_GETDIR, 0, -5, ZU_MC_NOPERMIT},
        {"delete: its files", remove, MC_FUNC_GETDIR, 1, -5, ZU_MC_NOPERMIT},
        {"delete", remove, MC_FUNC_DELETE, 0, -5, ZU_MC_NOPERMIT},
        {"delete", remove, MC_FUNC_DELETE, 0, -3, ZU_MC_NOFREE},
        {"rename", rename, MC_FUNC_RENAME, 0, -5, ZU_MC_NOPERMIT},
        {"rename", rename, MC_FUNC_RENAME, 0, -3, ZU_MC_NOFREE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.result));
        McHostForceResult(c.func, c.result, 1, c.skip);
        EXPECT_EQ(c.op(), c.code);
        EXPECT_EQ(McHostOpenFiles(), 0);
        EXPECT_EQ(read_file(host("SAVE/SAVE")), saved.content(0)) << "the forced answers changed nothing";
    }
}
