// The hunter guild's tests: the town's world with a quest table, dispatch
// rows and speech records of the test's own (the guild's builder), the
// guild's list table, and the event dialogs the guild queues.
#pragma once
#include <vector>

#include "src/game/menu/menu_window.h"
#include "tests/src/game/slg_town/town_fixture.h"
#include "tools/lib/hunterquest_builder.h"

using mk::HunterDispatchRow;

// The event dialogs the guild queued.
struct HunterDialogs {
    std::vector<int> lost;      // item, count
    std::vector<int> nakama;    // companions who joined
    std::vector<int> skill;     // skill points
    int level_up = 0;
};
HunterDialogs& Hunted();

class HunterTest : public TownTest {
protected:
    static constexpr int CHARA = 3;          // joins battles, level above 0
    static constexpr int ITEM = 31;          // a plain item
    static constexpr u_int START_FLAG = 1500;

    void SetUp() override;
    void TearDown() override;
    // An unused record of quest `no` with its own title id (no + 1).
    static SlgWmap_HunterQuestData Record(int no);
    static std::vector<HunterDispatchRow> SampleDispatch() { return mk::SampleHunterDispatchRows(); }
    // Registers the tables (replacing those of an earlier call).
    void Load(const std::vector<SlgWmap_HunterQuestData>& quests,
              const std::vector<HunterDispatchRow>& rows = mk::SampleHunterDispatchRows(),
              const std::vector<SlgWmap_HunterQuest_Serifu_Data>& serifu = {});
    static void SetState(int quest, int state);
    static int State(int quest);
    // The entries a list builder writes (the guild's table allocated by the
    // first frame of a visit when no visit has).
    std::vector<MenuItemWork> List(int (*build)());
    std::vector<MenuItemWork> Request() { return List(SlgHQ_MenuRequestListDataMake0); }
    // Ends a visit the test left open, as a soft reset would.
    void Abandon();

private:
    void* archive_ = nullptr;
};
