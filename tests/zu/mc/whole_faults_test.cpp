// Faults beyond the single failing call the journal sweep tries: a call that
// fails with an error saying a name is not there, a card the host loses for
// one look, a name with a space, two faults in one operation, a fault in the
// undo, and the next look's recovery failing. After each, every slot holds
// its earlier state or its new one whole, and "done" only with the new one.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "tests/support/host_disk.h"
#include "tests/support/mc_fixture.h"
#include "tests/zu/mc/card_runs.h"

using namespace mctest;
using namespace card_runs;

namespace whole_faults {

namespace fs = std::filesystem;

// What the card shows: every entry with its bytes, and the whole index
// (the clock is the same from run to run, so its times are too).
std::string shown(const std::string& root) { return card_entries(root) + read_file(root + "/.mccard"); }

class McFaults : public McRuns {
public:
// The names a game listing of `pattern` returns ("<code>" when it fails).
    static std::vector<std::string> game_listing(const char* pattern) {
        zuMcResult r{};
        EXPECT_EQ(zuMcGetDir(pattern, SLOT0, &r), 1);
        const int code = run(r);
        std::vector<std::string> out;
        if (code != ZU_MC_OK) {
            out.push_back("<" + std::to_string(code) + ">");
            return out;
        }
        const auto* table = static_cast<const sceMcTblGetDir*>(r.pointer);
        for (int i = 0; i < r.number; i++) {
            const std::string name = reinterpret_cast<const char*>(table[i].EntryName);
            if (name != "." && name != "..") out.push_back(name);
        }
        zuMcFreeResult(&r);
        return out;
    }

    static int rename_save(const char* to) {
        zuMcResult r{};
        EXPECT_EQ(zuMcRename("SAVE", "SAVE", to, SLOT0, &r, 0), 1);
        return run(r);
    }

    static int delete_save() {
        Set set = game_set('a');
        zuMcResult r{};
        EXPECT_EQ(zuMcDelete(&set.file, SLOT0, &r, 0), 1);
        return run(r);
    }

    // Where with_save_a keeps its card.
    std::string before_copy() const { return base() + "/before"; }

    // The card with save 'a' on it, as a new run finds it, kept at
    // before_copy().
    std::string with_save_a() {
        EXPECT_EQ(save_over('a'), ZU_MC_OK);
        new_run();
        keep_copy(before_copy());
        return shown(card[0]);
    }

    // The state `op` leaves without faults, from the card as `before` copied.
    std::string clean_result(const std::string& before_copy, const std::function<int()>& op) {
        restore(before_copy);
        new_run();
        EXPECT_EQ(op(), ZU_MC_OK);
        new_run();
        return shown(card[0]);
    }


    // The rule after the next card check.
    bool expect_whole(int code, const std::string& earlier, const std::string& later, const std::string& what) {
        new_run();
        const std::string now = shown(card[0]);
        if (code == ZU_MC_OK) {
            EXPECT_EQ(now, later) << what << ": reported done, so the new state whole";
            return now == later;
        }
        EXPECT_EQ(now, earlier) << what << ": reported " << code << ", so the earlier state whole";
        return now == earlier;
    }
};

// A call failing with "no such entry" (the slot directory's status, as a
// card gone for one look and back; the index's open) is not taken for an
// absence: a save, a rename and a delete each fail or are done whole, and
// no index is written anew from nothing.
TEST_F(McFaults, EveryCallFailingWithNoSuchEntryLeavesOneStateWhole) {
    struct Op {
        const char* name;
        std::function<int(McFaults&)> run;
    };
    const Op ops[] = {
        {"save over an earlier one", [](McFaults& t) { return t.save_over('b'); }},
        {"rename", [](McFaults&) { return rename_save("NEW"); }},
        {"delete", [](McFaults&) { return delete_save(); }},
    };
    const std::string earlier = with_save_a(), before = before_copy();
    for (const Op& op : ops) {
        const std::string later = clean_result(before, [&] { return op.run(*this); });
        restore(before);
        new_run();
        HostDiskCount();
        op.run(*this);
        const long calls = HostDiskCalls();
        int failures = 0;
        for (long n = 1; n <= calls && failures < 3; n++) {
            restore(before);
            new_run();
            HostDiskCount();
            HostDiskFailCall(n, ENOENT);
            const int code = op.run(*this);
            const std::string what = std::string(op.name) + ": call " + std::to_string(n) + " (" +
                                     HostCallName(HostDiskFailedKind()) + ") fails with ENOENT";
            // A few reports of each operation are enough to show it.
            if (!expect_whole(code, earlier, later, what)) failures++;
        }
    }
}

// A close answering "no card" once while the card is still in the slot was
// not done: the game asks again, finds the card there, and still reports the
// save failed with the earlier one whole.
TEST_F(McFaults, ACloseAnsweringNoCardIsNoWrittenSave) {
    const std::string earlier = with_save_a(), before = before_copy();
    const std::string later = clean_result(before, [&] { return save_over('b'); });
    for (int skip = 0; skip < 3; skip++) {
        restore(before);
        new_run();
        McHostForceResult(MC_FUNC_CLOSE, -10, 1, skip);
        const int code = save_over('b');
        expect_whole(code, earlier, later, "close " + std::to_string(skip + 1) + " answers no card");
    }
}

}  // namespace whole_faults

namespace whole_faults {

// Stops the world at every change `op` makes, and checks the rule after the
// next card check. Returns how many stops broke it.
int stop_sweep(McFaults& t, const std::string& before, const std::function<int()>& op, const std::string& earlier,
               const std::string& later, const char* name) {
    t.run_on(before, op);
    const long changes = HostDiskChanges();
    int broken = 0;
    for (long c = 1; c <= changes; c++) {
        t.run_on(before, op, [&] { HostDiskStopAtChange(c); });
        t.new_run();
        const std::string now = shown(t.slot_dir());
        EXPECT_TRUE(now == earlier || now == later) << name << ": stopped at change " << c << "\n" << now;
        broken += now == earlier || now == later ? 0 : 1;
    }
    return broken;
}

// A rename to a name holding a space, stopped at each change: the next look
// undoes it whole from its journal line, and the save of another name beside
// it is left alone.
TEST_F(McFaults, ARenameToANameWithASpaceIsUndoneWhole) {
    Set other("B", {{"B", 200}}, 'x');
    ASSERT_EQ(save(other), ZU_MC_OK);
    const std::string earlier = with_save_a(), before = before_copy();
    auto op = [] { return rename_save("A B"); };
    const std::string later = clean_result(before, op);
    ASSERT_NE(later, earlier);
    EXPECT_EQ(stop_sweep(*this, before, op, earlier, later, "rename to \"A B\""), 0);
}

}  // namespace whole_faults

namespace whole_faults {

// Two faults in one operation: each call of `kind` fails in turn (EIO), and the world
// then stops at each change made after it (the undo's, or the rest of the
// operation's). Returns how many pairs broke the rule.
int fail_then_stop_sweep(McFaults& t, const std::string& before, const std::function<int()>& op,
                         const std::string& earlier, const std::string& later, const char* name, int kind) {
    t.run_on(before, op);
    const long calls = HostDiskCalls();
    std::vector<int> kinds;
    for (long n = 1; n <= calls; n++) kinds.push_back(HostDiskCallKind(n));
    int broken = 0;
    for (long n = 1; n <= calls && broken < 12; n++) {
        if (kinds[static_cast<size_t>(n - 1)] != kind) continue;
        t.run_on(before, op, [&] { HostDiskFailCall(n, EIO); });
        const long from = HostDiskFailedAtChange(), to = HostDiskChanges();
        if (from < 0) continue;
        for (long c = from + 1, here = broken; c <= to && broken == here; c++) {
            const int code = t.run_on(before, op, [&] {
                HostDiskFailCall(n, EIO);
                HostDiskStopAtChange(c);
            });
            const bool stopped = HostDiskStopped();
            const std::string kind = HostCallName(HostDiskFailedKind());
            t.new_run();
            const std::string now = shown(t.slot_dir());
            const bool whole = stopped ? now == earlier || now == later : now == (code == ZU_MC_OK ? later : earlier);
            EXPECT_TRUE(whole) << name << ": call " << n << " (" << kind << ") fails, then the world stops at change "
                               << c << " (reported " << code << ")\n"
                               << now;
            broken += whole ? 0 : 1;
        }
    }
    return broken;
}

}  // namespace whole_faults

namespace whole_faults {

// An open for writing whose status call fails (EIO) does not take the file
// that is there for a new one: a crash or a later failure of the save never
// undoes it by removing the earlier save's file.
TEST_F(McFaults, AStatusThatFailsAtAnOpenIsNoNewFile) {
    const std::string earlier = with_save_a(), before = before_copy();
    auto op = [this] { return save_over('b'); };
    const std::string later = clean_result(before, op);
    // Then the world stops.
    EXPECT_EQ(fail_then_stop_sweep(*this, before, op, earlier, later, "save over", HOST_STAT), 0);
    // Then the last file's write fails: the save fails, so the earlier one
    // stays whole.
    run_on(before, op);
    const long calls = HostDiskCalls();
    std::vector<long> stats;
    for (long n = 1; n <= calls; n++)
        if (HostDiskCallKind(n) == HOST_STAT) stats.push_back(n);
    int broken = 0;
    for (long n : stats) {
        restore(before);
        new_run();
        HostDiskCount();
        HostDiskFailCall(n, EIO);
        McHostForceResult(MC_FUNC_WRITE, -5, 1, 2);
        const int code = op();
        McHostReset();
        if (!expect_whole(code, earlier, later, "stat call " + std::to_string(n) + " fails, then the last write") &&
            ++broken >= 3)
            break;
    }
}

// The commit's flush of the slot directory after the journal's removal
// fails: the operation is undone only with its journal on the disk again,
// so the world stopping during that undo, or one of its steps failing,
// leaves a card the next look puts back whole.
TEST_F(McFaults, AFailedCommitIsUndoneWithTheJournalStillOnTheDisk) {
    const std::string earlier = with_save_a(), before = before_copy();
    struct Op {
        const char* name;
        std::function<int()> run;
    };
    const Op ops[] = {
        {"format",
         [] {
             zuMcResult r{};
             EXPECT_EQ(zuMcFormat(nullptr, SLOT0, &r, 0), 1);
             return run(r);
         }},
        {"rename", [] { return rename_save("NEW"); }},
        {"save over", [this] { return save_over('b'); }},
    };
    for (const Op& op : ops) {
        const std::string later = clean_result(before, op.run);
        EXPECT_EQ(fail_then_stop_sweep(*this, before, op.run, earlier, later, op.name, HOST_FLUSH), 0);
        // Or one of the next calls (the undo's) fails too.
        restore(before);
        new_run();
        HostDiskCount();
        op.run();
        std::vector<long> flushes;
        for (long n = 1; n <= HostDiskCalls(); n++)
            if (HostDiskCallKind(n) == HOST_FLUSH) flushes.push_back(n);
        int broken = 0;
        for (long n : flushes) {
            if (broken >= 2) break;
            for (long m = n + 1; m <= n + 3 && broken < 2; m++) {
                restore(before);
                new_run();
                HostDiskCount();
                HostDiskFailCall(n, EIO);
                HostDiskAlsoFailCall(m, EIO);
                const int code = op.run();
                if (!expect_whole(code, earlier, later,
                                  std::string(op.name) + ": flush call " + std::to_string(n) + " and call " +
                                      std::to_string(m) + " fail"))
                    broken++;
            }
        }
    }
}

}  // namespace whole_faults

namespace whole_faults {

// The next card check after a crash in a save over an earlier one, with one
// of its calls failing with "no such entry": neither the journal nor a
// kept version is taken for gone, nothing is swept that the undo needs, and
// the card ends holding one save whole.
TEST_F(McFaults, ACardCheckThatCannotSeeTheJournalLeavesOneStateWhole) {
    const std::string earlier = with_save_a(), before = before_copy(), crashed = base() + "/crashed";
    auto op = [this] { return save_over('b'); };
    const std::string later = clean_result(before, op);
    run_on(before, op);
    const long changes = HostDiskChanges();
    int broken = 0;
    for (long c = 1; c <= changes && broken < 3; c++) {
        run_on(before, op, [&] { HostDiskStopAtChange(c); });
        keep_copy(crashed);
        // The check after the stop, counted.
        new_run();
        restore(crashed);
        new_run([&] { HostDiskCount(); });
        const long calls = HostDiskCalls();
        for (long n = 1; n <= calls && broken < 3; n++) {
            restore(crashed);
            new_run([&] {
                HostDiskCount();
                HostDiskFailCall(n, ENOENT);
            });
            const std::string kind = HostCallName(HostDiskFailedKind());
            new_run();
            const std::string now = shown(slot_dir());
            const bool whole = now == earlier || now == later;
            EXPECT_TRUE(whole) << "save stopped at change " << c << ", then call " << n << " (" << kind
                               << ") of the next check fails with ENOENT\n"
                               << now;
            broken += whole ? 0 : 1;
        }
    }
}

}  // namespace whole_faults

namespace whole_faults {

// A first save stopped part way, and a journal the next check cannot read
// (EACCES): until it is undone the card lists and loads nothing, so no empty
// or half save is shown.
TEST_F(McFaults, AJournalThatCannotBeReadListsNoHalfSave) {
    auto op = [this] { return save_over('a'); };
    const std::string before = base() + "/before";
    keep_copy(before);
    HostDiskCount();
    op();
    const long changes = HostDiskChanges();
    int broken = 0;
    for (long c = 1; c <= changes && broken < 2; c++) {
        run_on(before, op, [&] { HostDiskStopAtChange(c); });
        new_run([&] { HostDiskDenyFile(".mcjournal"); });
        const std::vector<std::string> root = game_listing("/*");
        if (std::find(root.begin(), root.end(), "SAVE") == root.end()) continue;
        const std::vector<std::string> files = game_listing("/SAVE/*");
        const bool whole = files == std::vector<std::string>{"icon.sys", "SAVE", "icon_1"};
        EXPECT_TRUE(whole) << "first save stopped at change " << c << ", journal unreadable: SAVE listed with "
                           << testing::PrintToString(files);
        broken += whole ? 0 : 1;
    }
}

}  // namespace whole_faults

namespace whole_faults {

// A journal left by a stopped save under a card a run without the journal
// then swept and saved on whole: the stale journal's undo removes no file
// it did not make, and that later save stays whole.
TEST_F(McFaults, AJournalLeftUnderAnEarlierVersionsSaveLeavesThatSaveWhole) {
    const std::string before = base() + "/before";
    keep_copy(before);
    HostDiskCount();
    save_over('a');
    const long changes = HostDiskChanges();
    int broken = 0;
    for (long c = 1; c <= changes && broken < 2; c++) {
        run_on(before, [this] { return save_over('a'); }, [&] { HostDiskStopAtChange(c); });
        HostDiskReset();
        const std::string journal = slot_dir() + "/.mcjournal", aside = base() + "/journal";
        if (!exists(journal)) continue;
        fs::rename(journal, aside);
        // The earlier version's run: no journal seen, its own files swept at
        // the card's first look, the save made whole (a half save the game
        // calls broken is deleted first, as a player would).
        new_run();
        if (save_over('b') != ZU_MC_OK) {
            delete_save();
            ASSERT_EQ(save_over('b'), ZU_MC_OK) << c;
        }
        new_run();
        const std::string saved = shown(slot_dir());
        fs::rename(aside, journal);
        new_run();
        const std::string now = shown(slot_dir());
        EXPECT_EQ(now, saved) << "first save stopped at change " << c
                              << ", then saved whole by a version without the journal";
        broken += now == saved ? 0 : 1;
    }
}

}  // namespace whole_faults

namespace whole_faults {

// The same under a format of a card that had no index: the stale journal
// leaves the index the later run wrote, and the save it lists.
TEST_F(McFaults, AJournalLeftByAFormatLeavesALaterIndexWhole) {
    auto format = [] {
        zuMcResult r{};
        EXPECT_EQ(zuMcFormat(nullptr, SLOT0, &r, 0), 1);
        return run(r);
    };
    fs::remove(slot_dir() + "/.mccard");
    const std::string before = base() + "/before";
    keep_copy(before);
    new_run();
    HostDiskCount();
    ASSERT_EQ(format(), ZU_MC_OK);
    const long changes = HostDiskChanges();
    int checked = 0;
    for (long c = 1; c <= changes; c++) {
        restore(before);
        new_run([&] {
            HostDiskCount();
            HostDiskStopAtChange(c);
        });
        format();
        HostDiskReset();
        const std::string journal = slot_dir() + "/.mcjournal", aside = base() + "/journal";
        if (!exists(journal)) continue;
        fs::rename(journal, aside);
        new_run();
        if (!exists(slot_dir() + "/.mccard")) {
            ASSERT_EQ(format(), ZU_MC_OK) << c;
        }
        ASSERT_EQ(save_over('b'), ZU_MC_OK) << c;
        new_run();
        const std::string saved = shown(slot_dir());
        fs::rename(aside, journal);
        new_run();
        EXPECT_EQ(shown(slot_dir()), saved) << "format stopped at change " << c
                                            << ", then the card formatted and saved on without the journal";
        checked++;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace whole_faults

namespace whole_faults {

// A write answering "no card" makes the game ask the card again part way
// through the save; that request ends nothing, so a later failure of the
// same save puts back all of it: the earlier save whole.
TEST_F(McFaults, ACardAskedAgainPartWayKeepsNoPartOfTheSave) {
    const std::string earlier = with_save_a(), before = before_copy();
    const std::string later = clean_result(before, [this] { return save_over('b'); });
    for (int skip = 1; skip <= 2; skip++) {
        restore(before);
        new_run();
        McHostForceResult(MC_FUNC_WRITE, -10, 1, skip);
        McHostForceResult(MC_FUNC_WRITE, -5, 1, 0);
        const int code = save_over('b');
        expect_whole(code, earlier, later,
                     "write " + std::to_string(skip + 1) + " answers no card, then its second try fails");
    }
}

}  // namespace whole_faults
