// A card operation is whole or not made: every host call of a save over an
// earlier one, a first save, a delete, a rename and a format fails in turn,
// and the world stops at every call that changes the card (and again during
// the next look's undo); after the next card check each holds its earlier
// state or its new one, and "done" only with the new one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "tests/support/host_disk.h"
#include "tests/support/mc_fixture.h"
#include "tests/zu/mc/card_runs.h"

using namespace mctest;
using namespace card_runs;

namespace {

namespace fs = std::filesystem;

// A request made on the card's library directly, collected at once.
int collect(int issued) {
    int cmd = 0, result = 0;
    return issued == 0 && sceMcSync(0, &cmd, &result) == 1 ? result : 1;
}

// What the card shows: every entry under the slot directory with its bytes
// (the layer's own files aside), and the paths the index lists.
std::string card_state(const std::string& root) {
    std::ostringstream out;
    out << card_entries(root);
    // The index's paths: each line's last field (times change with each run).
    std::istringstream index(read_file(root + "/.mccard"));
    for (std::string line; std::getline(index, line);) out << "index " << line.substr(line.rfind(' ') + 1) << "\n";
    return out.str();
}

// The layer's own files left beside the entries (the index aside).
std::vector<std::string> leftovers(const std::string& root) {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (name[0] == '.' && name != ".mccard") out.push_back(fs::relative(it->path(), root).string());
    }
    return out;
}

}  // namespace

class McWhole : public McRuns {
protected:
    struct Op {
        const char* name;
        std::function<void(McWhole&)> setup;
        std::function<int(McWhole&)> run;
    };

    // Fails each call of `op` in turn with each of `errs`; fails each call
    // again (with the first of them) and stops the world at each change made
    // after it; stops the world at each change alone, and at each change of
    // the next look's undo of that stop. The rule is asserted after the next
    // card check of each.
    void sweep(const Op& op, std::initializer_list<int> errs, bool no_links = false) {
        const std::string base = this->base();
        const std::string saved = base + "/saved";
        fs::remove_all(saved);
        blank_card();
        new_run();
        op.setup(*this);
        new_run();
        copy_card(card[0], saved);
        const std::string earlier = card_state(card[0]);

        // A clean run counts the calls and gives the new state.
        HostDiskNoLinks(no_links);
        HostDiskCount();
        ASSERT_EQ(op.run(*this), ZU_MC_OK) << op.name;
        const long calls = HostDiskCalls(), changes = HostDiskChanges();
        new_run();
        const std::string later = card_state(card[0]);
        ASSERT_NE(earlier, later) << op.name;
        EXPECT_EQ(leftovers(card[0]), std::vector<std::string>{}) << op.name;

        auto check = [&](int code, const std::string& what) {
            new_run();
            const std::string now = card_state(card[0]);
            if (code == ZU_MC_OK)
                EXPECT_EQ(now, later) << what << ": done, so the new state whole";
            else
                EXPECT_EQ(now, earlier) << what << ": failed (" << code << "), so the earlier state whole";
            EXPECT_EQ(leftovers(card[0]), std::vector<std::string>{}) << what;
        };
        // The changes each failing call leaves after it (its undo's, or the
        // rest of the operation's): where a second fault can stop the world.
        std::vector<std::pair<long, long>> after_fault(static_cast<size_t>(calls) + 1, {0, 0});
        for (int err : errs)
            for (long n = 1; n <= calls; n++) {
                restore(saved);
                new_run();
                HostDiskNoLinks(no_links);
                HostDiskCount();
                HostDiskFailCall(n, err);
                const int code = op.run(*this);
                if (err == *errs.begin())
                    after_fault[static_cast<size_t>(n)] = {HostDiskFailedAtChange(), HostDiskChanges()};
                check(code, std::string(op.name) + ": call " + std::to_string(n) + " (" +
                                HostCallName(HostDiskFailedKind()) + ") fails with " + strerror(err));
            }
        for (long n = 1; n <= calls; n++) {
            const auto [from, to] = after_fault[static_cast<size_t>(n)];
            for (long c = from + 1; from >= 0 && c <= to; c++) {
                restore(saved);
                new_run();
                HostDiskNoLinks(no_links);
                HostDiskCount();
                HostDiskFailCall(n, *errs.begin());
                HostDiskStopAtChange(c);
                const int code = op.run(*this);
                const std::string what = std::string(op.name) + ": call " + std::to_string(n) + " (" +
                                         HostCallName(HostDiskFailedKind()) + ") fails, then the world stops at change " +
                                         std::to_string(c);
                if (!HostDiskStopped()) {
                    check(code, what + " (not reached)");
                    continue;
                }
                new_run();
                const std::string now = card_state(card[0]);
                EXPECT_TRUE(now == earlier || now == later) << what;
                EXPECT_EQ(leftovers(card[0]), std::vector<std::string>{}) << what;
            }
        }
        for (long c = 1; c <= changes; c++) {
            restore(saved);
            new_run();
            HostDiskNoLinks(no_links);
            HostDiskCount();
            HostDiskStopAtChange(c);
            op.run(*this);
            ASSERT_TRUE(HostDiskStopped()) << op.name << " change " << c;
            const std::string crashed = base + "/crashed";
            fs::remove_all(crashed);
            copy_card(card[0], crashed);
            // The look after the stop, counted, then stopped at each of its
            // own changes and looked at once more.
            new_run([&] { HostDiskCount(); });
            const long undo_changes = HostDiskChanges();
            const std::string after = card_state(card[0]);
            EXPECT_TRUE(after == earlier || after == later) << op.name << ": stopped at change " << c;
            for (long u = 1; u <= undo_changes; u++) {
                restore(crashed);
                new_run([&] {
                    HostDiskCount();
                    HostDiskStopAtChange(u);
                });
                new_run();
                EXPECT_EQ(card_state(card[0]), after)
                    << op.name << ": stopped at change " << c << ", then at its undo's change " << u;
            }
        }
    }
};

TEST_F(McWhole, EveryFailingCallAndEveryStopLeavesOneStateWhole) {
    const Op ops[] = {
        {"save over an earlier one", [](McWhole& t) { t.save_over('a'); }, [](McWhole& t) { return t.save_over('b'); }},
        {"first save", [](McWhole&) {}, [](McWhole& t) { return t.save_over('a'); }},
        {"delete", [](McWhole& t) { t.save_over('a'); },
         [](McWhole&) {
             Set set = game_set('a');
             zuMcResult r{};
             EXPECT_EQ(zuMcDelete(&set.file, SLOT0, &r, 0), 1);
             return McTest::run(r);
         }},
        {"rename", [](McWhole& t) { t.save_over('a'); },
         [](McWhole&) {
             zuMcResult r{};
             EXPECT_EQ(zuMcRename("SAVE", "SAVE", "NEW", SLOT0, &r, 0), 1);
             return McTest::run(r);
         }},
        {"format", [](McWhole& t) { t.save_over('a'); },
         [](McWhole&) {
             zuMcResult r{};
             EXPECT_EQ(zuMcFormat(nullptr, SLOT0, &r, 0), 1);
             return McTest::run(r);
         }},
    };
    for (const Op& op : ops) {
        sweep(op, {EIO, ENOENT});
        if (HasFatalFailure()) return;
    }
}

// A host without hard links (a FAT drive) keeps the earlier versions all
// the same: a save over an earlier one, and a format, with any one failing
// call or a stop anywhere.
TEST_F(McWhole, AHostWithoutLinksKeepsTheEarlierVersionsToo) {
    const Op ops[] = {
        {"save over an earlier one, no links", [](McWhole& t) { t.save_over('a'); },
         [](McWhole& t) { return t.save_over('b'); }},
        {"format, no links", [](McWhole& t) { t.save_over('a'); },
         [](McWhole&) {
             zuMcResult r{};
             EXPECT_EQ(zuMcFormat(nullptr, SLOT0, &r, 0), 1);
             return McTest::run(r);
         }},
    };
    for (const Op& op : ops) {
        sweep(op, {ENOSPC}, true);
        if (HasFatalFailure()) return;
    }
}

// A save reported written is through: a later request of the card layer
// that fails, with no information request between, undoes nothing of it.
TEST_F(McWhole, ASaveReportedWrittenStaysWhateverFailsAfter) {
    Set set = game_set('a');
    ASSERT_EQ(save(set), ZU_MC_OK);
    const int fd = collect(sceMcOpen(0, 0, "/SAVE/later", MC_WRONLY | MC_CREAT));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(collect(sceMcWrite(fd, "x", 1)), 1);
    HostDiskFailFileSyncs(EIO);
    EXPECT_EQ(collect(sceMcClose(fd)), MC_RES_DENIED);
    HostDiskReset();
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(read_file(host("SAVE/" + std::string(set.data[i].name))), set.content(i));
    EXPECT_EQ(leftovers(card[0]), std::vector<std::string>{});
}

// A close the card does not answer ("no card") while the same card is there
// when asked again was not done: the save fails and leaves nothing, never
// "written" over a file that was not.
TEST_F(McWhole, AChangeAnsweredNoCardFailsWhenTheCardAnswersAgain) {
    McHostForceResult(MC_FUNC_CLOSE, MC_RES_NOCARD);
    Set set = game_set('a');
    EXPECT_NE(save(set), ZU_MC_OK);
    new_run();
    EXPECT_FALSE(exists(host("SAVE")));
    EXPECT_EQ(leftovers(card[0]), std::vector<std::string>{});
}
