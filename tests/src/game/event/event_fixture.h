// The event modules over archives registered from the engine heap, with the
// neighbouring layers they call replaced by small fakes (wrap.txt).
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/ee/ee_printf.h"
#include "src/game/g_event.h"
#include "src/game/g_event_data.h"
#include "src/game/g_event_dialog.h"
#include "src/game/g_event_load.h"
#include "src/game/g_func_object.h"
#include "src/game/slg/slg_item.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_dar.h"
#include "tools/lib/event_builder.h"
#include "zu/sys/zu_memory.h"

// What the fakes answer and record.
struct EventFakes {
    std::map<u32, int> flags;
    std::vector<int> mode_changes;
    int pending_mode = 0;
    int current_mode = 0;
    int language = 0;
    std::map<int, int> item_num;
    std::map<int, SLG_ITEM_DATA> items;
    int stage_id = 0;
    int battle_active = 0;
    int decide = 0;               // gPadPushF(0, 0)
    std::vector<int> se;
    float dt = 1.0f / 30.0f;
    std::vector<std::pair<int (*)(void*), void*>> tasks;
    std::vector<int> message_binds;   // msb entries bound to type 2
    int middle_frames = 0;            // frames a battle-map event lasts
    std::vector<int> middle_inits;
    int wmap_start_type = 0;
    std::vector<std::pair<int, int>> streams;   // (channel, stream) played
    std::map<int, int> chara_flags;
    std::vector<std::pair<int, int>> sack;      // (item, count) added or removed
    int potch = 0;
    int place = 0;
    int shop_mode = 0;
    int cip_level = 0;
    std::map<int, int> vell_fellow, vell_dead;
    int select_result = -1;
    std::vector<int> subtitle_inits;
    int check_direct = 0;                            // SlgGame_CheckDirect's answer
    std::vector<std::array<int, 4>> direct_checks;   // and what it was asked
};
extern EventFakes fakes;

// Whether a console line since the last clear holds `part`.
inline bool Printed(const std::string& part) {
    for (const std::string& s : EePrintfLog())
        if (s.find(part) != std::string::npos) return true;
    return false;
}

// The event layers as play starts and ends them.
inline void EventLayersInit() {
    fakes = EventFakes{};
    gEventInit();
    gEventSubInit();
    gEventDialogInit();
    EePrintfClear();
}

inline void EventLayersQuit() {
    gEventQuit();
    gEventSubQuit();
    gEventDialogQuit();
    gEventDataSetInfoList(nullptr, 0);
    gEventDataSetStageList(nullptr, 0);
}

// Registers an archive built from an event source in an engine-heap block.
inline void RegisterEventArchive(const std::string& source, std::vector<void*>& blocks) {
    mk::Bytes bytes;
    std::string error;
    ASSERT_TRUE(mk::BuildEventArchive(source, 0, bytes, error)) << error;
    void* p = zuMalloc(static_cast<int>(bytes.size()));
    std::memcpy(p, bytes.data(), bytes.size());
    blocks.push_back(p);
    ASSERT_EQ(DarAddSize(p, static_cast<u_int>(bytes.size())), 0);
}

class EventTest : public ::testing::Test {
protected:
    std::vector<void*> blocks;

    void SetUp() override {
        zuInitHeap();
        DarInit();
        gInitRefreshRate();
        gSetIPF(2);
        EventLayersInit();
    }

    void TearDown() override {
        EventLayersQuit();
        DarQuit();
        for (void* p : blocks) zuFree(p);
        blocks.clear();
    }

    // Registers an archive; its block stays until the test ends.
    void Register(const std::string& source) { RegisterEventArchive(source, blocks); }

    // A script as archive entry `no`.
    const u8* Script(u_int no, const std::string& text) {
        Register("script " + std::to_string(no) + "\n" + text + "\nend\n");
        return static_cast<const u8*>(DarDataAddress(no));
    }
};
