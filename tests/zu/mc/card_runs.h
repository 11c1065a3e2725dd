// What the card's fault tests share: a save as the game makes it, the card's
// entries as they compare them, and a fixture whose card lives on a disk in
// memory (the sweeps' flushes are many) and whose runs look at it anew.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/host_disk.h"
#include "tests/support/mc_fixture.h"

namespace card_runs {

// A save as the game makes it: an icon description, the data and one icon.
inline mctest::Set game_set(char fill) {
    mctest::Set set("SAVE", {{"icon.sys", 0}, {"SAVE", 3000 + (fill - 'a') * 1500}, {"icon_1", 100}}, fill);
    set.make_icon(0, "icon_1", "icon_1", "icon_1");
    return set;
}

// Every entry under the slot directory with a hash of its bytes, one a line
// (the layer's own dot files aside).
inline std::string card_entries(const std::string& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).string();
        if (it->path().filename().string()[0] == '.') {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        entries[rel] = it->is_directory() ? std::string("<dir>") : mctest::read_file(it->path().string());
    }
    std::ostringstream out;
    for (const auto& [path, bytes] : entries) out << path << " " << std::hash<std::string>()(bytes) << "\n";
    return out.str();
}

class McRuns : public mctest::McTest {
protected:
    std::string shm;

    void SetUp() override {
        McTest::SetUp();
        char tmpl[] = "/dev/shm/mc_runs_XXXXXX";
        if (std::filesystem::is_directory("/dev/shm") && mkdtemp(tmpl)) {
            shm = tmpl;
            card[0] = shm + "/card0";
            McHostSetSlotDir(0, card[0]);
        }
        blank_card();
        new_run();
    }

    void TearDown() override {
        HostDiskReset();
        McTest::TearDown();
        if (!shm.empty()) std::filesystem::remove_all(shm);
    }

public:
    const std::string& slot_dir() const { return card[0]; }
    std::string base() const { return shm.empty() ? tmp : shm; }

    void blank_card() {
        std::filesystem::remove_all(card[0]);
        std::filesystem::create_directory(card[0]);
        ASSERT_EQ(McHostFormat(0), 0);
    }

    // A new run of the program: nothing kept in memory, the card looked at
    // anew (its first look undoes what a run left unfinished). `faults`, once
    // the earlier run's are cleared, sets what that first look meets.
    void new_run(const std::function<void()>& faults = {}) {
        zuMcQuit();
        McHostReset();
        HostDiskReset();
        if (faults) faults();
        zuMcInit(2, 0);
        do frame();
        while (zuMcBusy());
    }

    // `op` on the card as `from` holds it, in a new run, the host's calls
    // counted from there and the faults `faults` sets.
    int run_on(const std::string& from, const std::function<int()>& op, const std::function<void()>& faults = {}) {
        restore(from);
        new_run();
        HostDiskCount();
        if (faults) faults();
        return op();
    }

    void restore(const std::string& from) { mctest::copy_card(from, card[0]); }
    void keep_copy(const std::string& to) { mctest::copy_card(card[0], to); }

    // The game's save of game_set(fill) over what the card holds.
    int save_over(char fill) {
        mctest::Set set = game_set(fill);
        zuMcResult r{};
        EXPECT_EQ(zuMcSave(&set.file, mctest::SLOT0, &r, ZU_MC_IGNORE_EXIST), 1);
        return run(r);
    }
};

}  // namespace card_runs
