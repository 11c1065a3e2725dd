// Faults beyond the single failing call the journal sweep tries: a call that
// fails with an error saying a name is not there, a card the host loses for
// one look, a name with a space, two faults in one operation, a fault in the
// undo, and the next look's recovery failing. After each, every slot holds
// its earlier state or its new one whole, and "done" only with the new one.
//
// FINDING tests: each test whose name begins with "Finding" failed on the
// branch it was written against; they stay as normal tests, to pass once
// mended.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "tests/support/host_disk.h"
#include "tests/support/mc_fixture.h"

using namespace mctest;

namespace whole_faults {

namespace fs = std::filesystem;

Set fault_set(char fill) {
    Set set("SAVE", {{"icon.sys", 0}, {"SAVE", 3000 + (fill - 'a') * 1500}, {"icon_1", 100}}, fill);
    set.make_icon(0, "icon_1", "icon_1", "icon_1");
    return set;
}

// What the card shows: every entry with its bytes, and the whole index
// (the clock is the same from run to run, so its times are too).
std::string shown(const std::string& root) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).string();
        if (it->path().filename().string()[0] == '.') {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        entries[rel] = it->is_directory() ? std::string("<dir>") : read_file(it->path().string());
    }
    std::ostringstream out;
    for (const auto& [path, bytes] : entries) out << path << " " << std::hash<std::string>()(bytes) << "\n";
    out << read_file(root + "/.mccard");
    return out.str();
}

class McFaults : public McTest {
protected:
    std::string shm;

    // The sweeps' flushes go to a disk in memory where the host has one.
    void SetUp() override {
        McTest::SetUp();
        char tmpl[] = "/dev/shm/mc_faults_XXXXXX";
        if (fs::is_directory("/dev/shm") && mkdtemp(tmpl)) {
            shm = tmpl;
            card[0] = shm + "/card0";
            fs::create_directory(card[0]);
            McHostSetSlotDir(0, card[0]);
            ASSERT_EQ(McHostFormat(0), 0);
            new_run();
        }
    }

    void TearDown() override {
        HostDiskReset();
        McTest::TearDown();
        if (!shm.empty()) fs::remove_all(shm);
    }

public:
    const std::string& slot_dir() const { return card[0]; }
    std::string base() const { return shm.empty() ? tmp : shm; }

    // A new run of the program: the card looked at anew.
    void new_run() {
        zuMcQuit();
        McHostReset();
        HostDiskReset();
        zuMcInit(2, 0);
        do frame();
        while (zuMcBusy());
    }

    int save_over(char fill) {
        Set set = fault_set(fill);
        zuMcResult r{};
        EXPECT_EQ(zuMcSave(&set.file, SLOT0, &r, ZU_MC_IGNORE_EXIST), 1);
        return run(r);
    }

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
        Set set = fault_set('a');
        zuMcResult r{};
        EXPECT_EQ(zuMcDelete(&set.file, SLOT0, &r, 0), 1);
        return run(r);
    }

    // The card with save 'a' on it, as a new run finds it.
    std::string with_save_a() {
        EXPECT_EQ(save_over('a'), ZU_MC_OK);
        new_run();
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

    void keep_copy(const std::string& to) { copy_card(card[0], to); }
    void restore(const std::string& from) { copy_card(from, card[0]); }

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

// FINDING: a call that fails with ENOENT (the slot directory's stat, as a
// card that left for one look and is back, or the index's open) makes the
// layer report "no card" or "no index"; the game asks the card again, finds
// it there, takes the failed request as done, and reports the save, the
// rename or the delete done while the card holds the earlier state, a mix,
// or an index emptied of every entry's attributes and times.
TEST_F(McFaults, FindingEveryCallFailingWithNoSuchEntryLeavesOneStateWhole) {
    struct Op {
        const char* name;
        std::function<int(McFaults&)> run;
    };
    const Op ops[] = {
        {"save over an earlier one", [](McFaults& t) { return t.save_over('b'); }},
        {"rename", [](McFaults&) { return rename_save("NEW"); }},
        {"delete", [](McFaults&) { return delete_save(); }},
    };
    const std::string before = base() + "/before";
    const std::string earlier = with_save_a();
    keep_copy(before);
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

// FINDING: the close of a save's file answers "no card" once (the card
// library's answer, the card still in the slot): the game asks again, the
// card is there, and the close is taken as done. The save is reported done
// while the file it closed was never written.
TEST_F(McFaults, FindingACloseAnsweringNoCardIsNoWrittenSave) {
    const std::string before = base() + "/before";
    const std::string earlier = with_save_a();
    keep_copy(before);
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
    t.restore(before);
    t.new_run();
    HostDiskCount();
    op();
    const long changes = HostDiskChanges();
    int broken = 0;
    for (long c = 1; c <= changes; c++) {
        t.restore(before);
        t.new_run();
        HostDiskCount();
        HostDiskStopAtChange(c);
        op();
        t.new_run();
        const std::string now = shown(t.slot_dir());
        EXPECT_TRUE(now == earlier || now == later) << name << ": stopped at change " << c << "\n" << now;
        broken += now == earlier || now == later ? 0 : 1;
    }
    return broken;
}

// FINDING: a new name holding a space. The journal's rename line "r PATH
// NAME" is split at its last space, so the undo of a rename to "A B" looks
// for "B" and puts it back as "SAVE A": a crash before the rename is kept
// leaves the save under its new name with the index's old lines (its
// attributes and times lost), and a save of another name "B" beside it is
// renamed by the recovery.
TEST_F(McFaults, FindingARenameToANameWithASpaceIsUndoneWhole) {
    Set other("B", {{"B", 200}}, 'x');
    ASSERT_EQ(save(other), ZU_MC_OK);
    const std::string before = base() + "/before";
    const std::string earlier = with_save_a();
    keep_copy(before);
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
    t.restore(before);
    t.new_run();
    HostDiskCount();
    op();
    const long calls = HostDiskCalls();
    std::vector<int> kinds;
    for (long n = 1; n <= calls; n++) kinds.push_back(HostDiskCallKind(n));
    int broken = 0;
    for (long n = 1; n <= calls && broken < 12; n++) {
        if (kinds[static_cast<size_t>(n - 1)] != kind) continue;
        t.restore(before);
        t.new_run();
        HostDiskCount();
        HostDiskFailCall(n, EIO);
        op();
        const long from = HostDiskFailedAtChange(), to = HostDiskChanges();
        if (from < 0) continue;
        for (long c = from + 1, here = broken; c <= to && broken == here; c++) {
            t.restore(before);
            t.new_run();
            HostDiskCount();
            HostDiskFailCall(n, EIO);
            HostDiskStopAtChange(c);
            const int code = op();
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

// FINDING: an open for writing looks at the file with a status call, and
// takes any failure of it (EIO) for "no such file": the save's file that is
// there is journaled as a new one ("n PATH"). Nothing is lost while the save
// goes on to be kept, but any undo removes the earlier save's file: a crash
// before the save is kept, or a later write failing, leaves the earlier
// save without its icon description (or data).
TEST_F(McFaults, FindingAStatusThatFailsAtAnOpenIsNoNewFile) {
    const std::string before = base() + "/before";
    const std::string earlier = with_save_a();
    keep_copy(before);
    auto op = [this] { return save_over('b'); };
    const std::string later = clean_result(before, op);
    // Then the world stops.
    EXPECT_EQ(fail_then_stop_sweep(*this, before, op, earlier, later, "save over", HOST_STAT), 0);
    // Then the last file's write fails: the save fails, so the earlier one
    // stays whole.
    restore(before);
    new_run();
    HostDiskCount();
    op();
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

// FINDING: the commit's flush of the slot directory after the journal's
// removal fails: the operation is put back, but from memory with the journal
// already gone from the disk. The world stopping during that undo, or an
// undo step failing, leaves a card the next look cannot roll either way: a
// format leaves the save's files listed with an emptied index (or, with an
// undo step failing, the save swept away), a rename or a save leaves half
// of each.
TEST_F(McFaults, FindingAFailedCommitIsUndoneWithTheJournalStillOnTheDisk) {
    const std::string before = base() + "/before";
    const std::string earlier = with_save_a();
    keep_copy(before);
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

// FINDING: the next card check after a crash in a save over an earlier one,
// with one of its calls failing with ENOENT (the journal's open: "no
// journal"). The check takes the card as needing no undo and sweeps the
// versions the journal keeps; the run after it undoes the journal with
// nothing left to put back. The earlier save is left mixed with the new one
// for good.
TEST_F(McFaults, FindingACardCheckThatCannotSeeTheJournalLeavesOneStateWhole) {
    const std::string before = base() + "/before", crashed = base() + "/crashed";
    const std::string earlier = with_save_a();
    keep_copy(before);
    auto op = [this] { return save_over('b'); };
    const std::string later = clean_result(before, op);
    restore(before);
    new_run();
    HostDiskCount();
    op();
    const long changes = HostDiskChanges();
    int broken = 0;
    for (long c = 1; c <= changes && broken < 3; c++) {
        restore(before);
        new_run();
        HostDiskCount();
        HostDiskStopAtChange(c);
        op();
        keep_copy(crashed);
        // The check after the stop, counted.
        new_run();
        restore(crashed);
        zuMcQuit();
        McHostReset();
        HostDiskReset();
        HostDiskCount();
        zuMcInit(2, 0);
        do frame();
        while (zuMcBusy());
        const long calls = HostDiskCalls();
        for (long n = 1; n <= calls && broken < 3; n++) {
            restore(crashed);
            zuMcQuit();
            McHostReset();
            HostDiskReset();
            HostDiskCount();
            HostDiskFailCall(n, ENOENT);
            zuMcInit(2, 0);
            do frame();
            while (zuMcBusy());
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

// FINDING: a first save stopped part way, and a journal the next check
// cannot read (the host refuses to open it: EACCES, whatever its cause).
// The card refuses changes, but lists the half save: the save directory
// with some of its files, which the game also loads.
TEST_F(McFaults, FindingAJournalThatCannotBeReadListsNoHalfSave) {
    auto op = [this] { return save_over('a'); };
    const std::string before = base() + "/before";
    keep_copy(before);
    HostDiskCount();
    op();
    const long changes = HostDiskChanges();
    int broken = 0;
    for (long c = 1; c <= changes && broken < 2; c++) {
        restore(before);
        new_run();
        HostDiskCount();
        HostDiskStopAtChange(c);
        op();
        zuMcQuit();
        McHostReset();
        HostDiskReset();
        HostDiskDenyFile(".mcjournal");
        zuMcInit(2, 0);
        do frame();
        while (zuMcBusy());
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

// FINDING: a journal left by a stopped save, and a run of an earlier version
// of the program, which knows no journal: it sweeps the kept versions and
// saves again, whole. The next run of this version undoes the stale
// journal over that later save: its "n" lines remove the files the later
// save wrote, and the later save is left without them.
TEST_F(McFaults, FindingAJournalLeftUnderAnEarlierVersionsSaveLeavesThatSaveWhole) {
    const std::string before = base() + "/before";
    keep_copy(before);
    HostDiskCount();
    save_over('a');
    const long changes = HostDiskChanges();
    int broken = 0;
    for (long c = 1; c <= changes && broken < 2; c++) {
        restore(before);
        new_run();
        HostDiskCount();
        HostDiskStopAtChange(c);
        save_over('a');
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

// FINDING: a write answering "no card" makes the game ask the card again
// part way through the save; that information request ended (kept) the
// operation running, so a later failure of the same save puts back only
// what came after it: the save reported failed leaves a mix of the new
// files and the old ones.
TEST_F(McFaults, FindingACardAskedAgainPartWayKeepsNoPartOfTheSave) {
    const std::string before = base() + "/before";
    const std::string earlier = with_save_a();
    keep_copy(before);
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
