// Card slots in a fresh temporary directory, the library started on them, and
// helpers to run frames and to build file sets.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ee/ee_kernel.h"
#include "platform/mc/libmc.h"
#include "platform/mc/mc_host_dirs.h"
#include "zu/mc/zu_mc.h"

namespace mctest {

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A card directory copied whole to `to` (which it replaces), its files'
// times too: the card's journal tells the files it made by them.
inline void copy_card(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
    for (const auto& e : fs::recursive_directory_iterator(from))
        if (e.is_regular_file()) fs::last_write_time(fs::path(to) / fs::relative(e.path(), from), e.last_write_time());
}

inline bool exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

// Host names in a directory, sorted (hidden files included).
inline std::vector<std::string> host_names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

inline std::string pattern(char c, size_t n) { return std::string(n, c); }

// One file set with its own buffers.
struct Set {
    zuMcFile file{};
    std::vector<zuMcFileData> data;
    std::vector<std::vector<char>> bytes;

    // The records point into the buffers: a set moves, it is never copied.
    Set(const Set&) = delete;
    Set& operator=(const Set&) = delete;
    Set(Set&&) = default;

    Set(const char* name, std::vector<std::pair<std::string, int>> files, char fill = 'a') {
        data.resize(files.size());
        bytes.resize(files.size());
        for (size_t i = 0; i < files.size(); i++) {
            int size = files[i].second;
            bytes[i].assign(size > 0 ? static_cast<size_t>(size) : 1, static_cast<char>(fill + i));
            zuMcSetFileData(&data[i], files[i].first.c_str(), bytes[i].data(), size);
        }
        zuMcSetFile(&file, name, data.data(), static_cast<int>(data.size()));
    }
    std::string content(size_t i) const { return std::string(bytes[i].data(), static_cast<size_t>(data[i].size)); }
    void fill(char c) {
        for (auto& b : bytes) std::fill(b.begin(), b.end(), c);
    }
    // Makes file `i` an icon description naming `view`, `copy` and `del`.
    void make_icon(size_t i, const char* view, const char* copy, const char* del) {
        bytes[i].assign(sizeof(sceMcIconSys), 0);
        auto* icon = reinterpret_cast<sceMcIconSys*>(bytes[i].data());
        zuMcDefaultIconSys(icon, "title", 0);
        zuMcSetIconFileName(icon, ZU_MC_VIEWICON, view);
        zuMcSetIconFileName(icon, ZU_MC_COPYICON, copy);
        zuMcSetIconFileName(icon, ZU_MC_DELETEICON, del);
        data[i].data = bytes[i].data();
        data[i].size = static_cast<int>(sizeof(sceMcIconSys));
    }
};

constexpr zuPadSlot SLOT0 = {0, 0};
constexpr zuPadSlot SLOT1 = {1, 0};

class McTest : public testing::Test {
protected:
    std::string tmp;
    std::string card[2];

    void SetUp() override {
        char tmpl[] = "/tmp/mc_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        tmp = tmpl;
        card[0] = tmp + "/card0";
        card[1] = tmp + "/card1";   // left missing: an empty slot
        std::filesystem::create_directory(card[0]);
        McHostSetSlotDir(0, card[0]);
        McHostSetSlotDir(1, card[1]);
        McHostReset();
        ASSERT_EQ(McHostFormat(0), 0);
        zuMcInit(2, 0);
        // The watch machine searches both slots once after start-up.
        do frame();
        while (zuMcBusy());
        McHostClearHistory();
    }

    void TearDown() override {
        zuMcQuit();
        McHostReset();
        McHostSetSlotDir(0, "");
        McHostSetSlotDir(1, "");
        std::filesystem::remove_all(tmp);
    }

    static void next_blank() {
        uint32_t v = EeVblankCount();
        while (EeVblankCount() == v) EeSpin();
    }

    // One frame: the server step, then the vertical blank.
    static void frame() {
        zuMcServer();
        next_blank();
    }

    // Runs frames until the result has its code (or a frame limit passes).
    static int run(zuMcResult& result, int limit = 2000) {
        for (int i = 0; i < limit; i++) {
            zuMcServer();
            if (result.code != 0) {
                EXPECT_EQ(zuMcBusy(), 0);
                return result.code;
            }
            next_blank();
        }
        ADD_FAILURE() << "operation did not finish";
        return 0;
    }

    // Runs frames until the request `func` is registered (before it is collected).
    static bool run_until_pending(int func, int limit = 2000) {
        for (int i = 0; i < limit; i++) {
            zuMcServer();
            if (McHostPendingFunc() == func) return true;
            next_blank();
        }
        return false;
    }

    int save(Set& set, u_int ignore = 0, zuPadSlot slot = SLOT0) {
        zuMcResult r{};
        EXPECT_EQ(zuMcSave(&set.file, slot, &r, ignore), 1);
        return run(r);
    }

    std::string host(const std::string& rel, int slot = 0) const { return card[slot] + "/" + rel; }

    std::vector<std::string> history_names(int func) const {
        std::vector<std::string> out;
        for (const McHostRecord& r : McHostHistory())
            if (r.func == func) out.push_back(r.name);
        return out;
    }
    std::vector<int> history_modes(int func) const {
        std::vector<int> out;
        for (const McHostRecord& r : McHostHistory())
            if (r.func == func) out.push_back(r.mode);
        return out;
    }
};

}  // namespace mctest
