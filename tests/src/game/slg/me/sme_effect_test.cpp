/*
 * Checks how battle events start, place, stop, clear and forget effects. The wrappers replace the
 * battle's effect, unit and ground services: they hand out slot numbers from g_fx, take characters
 * from g_chara and write most of their calls to smetest::g_calls. A test puts a script through
 * Start, steps it with Frame and compares that log; between frames it sets g_fx.free to let an
 * effect end. The fixture resets this shared state before each of its tests. A test that plays a
 * second script first destroys the engine and then frees the old data.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/me/action/sme_effect_action.h"
#include "src/game/slg/me/sme_effect.h"
#include "tests/src/game/slg/me/sme_fixture.h"
#include "tests/support/wrap_real.h"
#include "zu/zu_vector.h"

struct SubCharacter;

namespace {

// The battle's event-effect slots as the tests see them: a start takes the
// next index; a slot is busy until the test frees it.
struct FakeEffects {
    int next = 0;
    bool fail = false;
    // Slot index to the answer of the free check: 0 while busy, 1 once ended. An index missing
    // from the map counts as free, so a slot made up by hand has to be entered as 0 to last
    // through Run.
    std::map<int, int> free;
    // The last position and rotation set, by whichever slot; the wrappers ignore the index.
    zuFVec pos{};
    zuFVec rot{};
};
FakeEffects g_fx;
// Characters of battle units: (unit, slot) -> a stand-in pointer.
std::map<std::pair<int, int>, int> g_chara;
// Eight cells whose addresses serve as SubCharacter pointers. The values in g_chara are cell
// numbers, so they must lie in 0 to 7.
alignas(16) char g_chara_mem[8][16];
// The ground height at x 100.
float g_ground = 0.0f;

void Log(const std::string& s) { smetest::g_calls.push_back(s); }
std::string S(int v) { return std::to_string(v); }
int Start(int efct, const char* table) {
    // A failed start returns before it takes an index or logs, so it leaves no trace in g_calls.
    if (g_fx.fail) return -1;
    const int i = g_fx.next++;
    g_fx.free[i] = 0;
    Log(std::string(table) + " " + S(efct) + " -> " + S(i));
    return i;
}
// Turns a pointer back into its cell number: cell 2 begins 32 bytes in, and 32 / 16 = 2. This
// holds only for pointers into g_chara_mem.
int CharaNo(SubCharacter* sc) { return static_cast<int>((reinterpret_cast<char*>(sc) - g_chara_mem[0]) / 16); }

}  // namespace

// Both kinds of start draw on the same index counter; the first word of the log entry tells which
// function was called.
WRAP(int, _Z27SlgEventCommonEfctStartEfcti, (int e), { return Start(e, "Common"); })
WRAP(int, _Z21SlgEventEfctStartEfcti, (int e), { return Start(e, "Event"); })
WRAP(void, _Z27SlgEventEfctSetCommonEfctIDi, (int id), { Log("Table " + S(id)); })
WRAP(void, _Z20SlgEventEfctStopEfcti, (int i), { Log("Stop " + S(i)); })
WRAP(void, _Z21SlgEventEfctClearEfcti, (int i), { Log("Clear " + S(i)); })
WRAP(int, _Z21SlgEventEfctCheckFreei, (int i), { return g_fx.free.count(i) ? g_fx.free[i] : 1; })
WRAP(void, _Z23SlgEventEfctSetWorldPosiPK6zuFVec, (int, const zuFVec* p), { g_fx.pos = *p; })
WRAP(void, _Z21SlgEventEfctSetRotateiPK6zuFVec, (int, const zuFVec* r), { g_fx.rot = *r; })
WRAP(void, _Z26SlgEventEfctSetSourceCharaiP12SubCharacter, (int i, SubCharacter* sc), {
    Log("Source " + S(i) + " " + S(CharaNo(sc)));
})
WRAP(void, _Z26SlgEventEfctSetTargetCharaiP12SubCharacter, (int i, SubCharacter* sc), {
    Log("Target " + S(i) + " " + S(CharaNo(sc)));
})
WRAP(SubCharacter*, _Z14SlgUnit_GetSCPii, (int unit, int slot), {
    auto it = g_chara.find({unit, slot});
    return it == g_chara.end() ? nullptr : reinterpret_cast<SubCharacter*>(g_chara_mem[it->second]);
})
WRAP(float, _Z24SlgGrid_GetHeightFromPosPK6zuFVec, (const zuFVec* p), { return p->x == 100.0f ? g_ground : 0.0f; })

namespace {

using Calls = std::vector<std::string>;

class EventEffects : public smetest::Play {
protected:
    void SetUp() override {
        Play::SetUp();
        g_fx = FakeEffects{};
        g_chara.clear();
        g_ground = 0.0f;
    }
    // Needs a live engine, so call it only between Start and Destroy.
    SME::Effect* Fx() { return SME::Engine::GetInstance()->GetEffect(); }
};

TEST(EventEffectTable, EventsFindTheirTable) {
    EXPECT_EQ(SME::EffectTable::GetDataTableID({0, 999}), 2);
    EXPECT_EQ(SME::EffectTable::GetDataTableID({3, 16}), 30);
    EXPECT_EQ(SME::EffectTable::GetDataTableID({180, 109}), 45);
    EXPECT_EQ(SME::EffectTable::GetDataTableID({999, 0}), -1);
}

TEST_F(EventEffects, OnlyAnEventWithATableSelectsOne) {
    Start("event 5 2\ntimeline 0\n");
    // No frame has run yet: the table is chosen while the engine is being created.
    EXPECT_EQ(smetest::g_calls, (Calls{"Table 3"}));
    // One instance at a time.
    EXPECT_EQ(SME::Effect::Create({0, 999}), Fx());
    SME::Engine::GetInstance()->Destroy();
    EXPECT_EQ(SME::Effect::GetInstance(), nullptr);
    // Start overwrites ed_, so the first event has to be freed here or the block count in TearDown
    // would not match.
    smetest::Free(ed_);
    ed_ = nullptr;
    smetest::g_calls.clear();
    Start("event 5 3\ntimeline 0\n");
    EXPECT_EQ(smetest::g_calls, Calls{});
}

// The end of the engine stops what still runs, handle by handle, the later
// of a handle first; Run forgets what has ended.
TEST_F(EventEffects, RecordForgetsEndedEffectsAndStopsTheRestAtTheEnd) {
    Start("timeline 0\n");
    SME::Effect* fx = Fx();
    ASSERT_NE(fx, nullptr);
    // Pairs of handle and slot index. Handle 3 gets two slots, so that both the order within a
    // handle and the removal of one of its entries can be seen.
    for (auto [handle, index] : {std::pair{3, 5}, {3, 6}, {1, 2}, {4, 8}}) {
        g_fx.free[index] = 0;
        fx->Insert(handle, index);
    }
    EXPECT_EQ(fx->Size(3), 2);
    EXPECT_EQ(fx->At(3, 1), 6);
    EXPECT_EQ(fx->At(3, 2), -1);
    EXPECT_EQ(fx->Size(7), 0);
    g_fx.free[5] = 1;
    g_fx.free[8] = 1;
    // Slot 5 has ended, so slot 6 moves up to position 0 of handle 3. Handle 4 loses its only slot
    // and with it its key in effect_list.
    fx->Run();
    EXPECT_EQ(fx->Size(3), 1);
    EXPECT_EQ(fx->At(3, 0), 6);
    EXPECT_EQ(fx->effect_list.count(4), 0u);
    fx->Insert(3, 9);
    SME::Engine::GetInstance()->Destroy();
    // Handle 1 comes before handle 3, and within 3 the later slot 9 goes before 6. Slot 9 was
    // never marked busy, yet it is cleared too: the end does not leave out a slot that the free
    // check would call free.
    EXPECT_EQ(smetest::g_calls, (Calls{"Clear 2", "Clear 9", "Clear 6"}));
}

TEST_F(EventEffects, StartsPlaceTheEffectAndStopsFindItByIdInStartOrder) {
    Start(
        "timeline 0\nmcontainer 0\n"
        "MAEffectStart 0 5 3 100.0 200.0 2 190 -540 540\n"
        "MAEffectStartSP 0 6 3 0.0 0.0 0 0 0 0\n"
        "MAWait 0 0.5\n"
        "MAEffectStop 0 3\n"
        "MAEffectClear 0 4\n"
        "MAEffectClear 0 3\n");
    EXPECT_TRUE(Frame());
    EXPECT_EQ(smetest::g_calls, (Calls{"Common 5 -> 0", "Event 6 -> 1"}));
    // Over in their first frame; the effects play on.
    EXPECT_EQ(ed_->timeline_data[0].containers[0]->running_list.size(), 1u);
    SME::ActionData* a = ed_->timeline_data[0].containers[0]->At(0);
    // The action's own arguments hold the wrapped angles: 190 - 360 = -170, -540 + 360 = -180 and
    // 540 - 360 = 180.
    EXPECT_EQ(a->Arg(5)->d.i, -170);
    EXPECT_EQ(a->Arg(6)->d.i, -180);
    EXPECT_EQ(a->Arg(7)->d.i, 180);
    smetest::g_calls.clear();
    EXPECT_TRUE(Frame());
    EXPECT_FALSE(Frame());   // local 0.5: the stop, a clear of an unknown id, a clear
    // Both starts used id 3, so one stop reaches the common and the event effect alike. The clear
    // of id 4 finds nothing and logs nothing.
    EXPECT_EQ(smetest::g_calls, (Calls{"Stop 0", "Stop 1", "Clear 0", "Clear 1"}));
    EXPECT_EQ(Fx()->Size(3), 2);   // the entries stay until the effects end
}

TEST_F(EventEffects, PlacementUsesTheGroundHeightAndHalfUnitsBelowHalf) {
    Start(
        "timeline 0\nmcontainer 0\nMAEffectStart 0 5 3 100.0 200.0 2 10 20 30\nMAWait 0 0.25\n"
        "MAEffectStart 0 5 3 100.0 200.0 -4 0 0 0\n");
    Frame();
    EXPECT_FLOAT_EQ(g_fx.pos.x, 100.0f);
    // Height 2 over ground 0 gives 2 * 0.49999997 = 0.99999994. The comparison is exact because
    // EXPECT_FLOAT_EQ would also accept 1.0, which is what a plain factor of 0.5 yields.
    EXPECT_EQ(g_fx.pos.y, 0.99999994f);
    EXPECT_FLOAT_EQ(g_fx.pos.z, 200.0f);
    EXPECT_FLOAT_EQ(g_fx.rot.x, 10.0f);
    EXPECT_FLOAT_EQ(g_fx.rot.y, 20.0f);
    EXPECT_FLOAT_EQ(g_fx.rot.z, 30.0f);
    // The ground rises between the two starts; the second one, let through by the 0.25 wait, must
    // read the new height.
    g_ground = 5.0f;
    Frame();
    EXPECT_EQ(g_fx.pos.y, 5.0f - 4.0f * 0.49999997f);
}

TEST(EventEffectAngles, MapStartsWrapIntoPlusMinus180) {
    // Whole turns are taken off or added only until the angle lies within -180 to 180. Both ends
    // belong to the range, so 180 and -180 stay as they are, while 181 becomes 181 - 360 = -179.
    const std::pair<int, int> cases[] = {{190, -170}, {-540, -180}, {540, 180}, {180, 180}, {181, -179}, {-180, -180}, {-181, 179}, {0, 0}};
    for (auto [in, want] : cases) EXPECT_EQ(SME::EffectWrapAngle(in), want) << in;
}

TEST_F(EventEffects, AnEffectThatDoesNotWaitStillHoldsItsContainerUntilItEnds) {
    Start(
        "timeline 0\nmcontainer 0\n"
        "MAEffect 0 5 1 0.0 0.0 0 0 0 0 0\n"
        "MAGroupDisp 0 2 1\n");
    EXPECT_TRUE(Frame());
    // The last argument of MAEffect is 0 here, so the group action plays in the same frame.
    EXPECT_EQ(smetest::g_calls, (Calls{"Common 5 -> 0", "Group 2 1"}));
    EXPECT_TRUE(Frame());
    // Only the busy slot still holds the container; once it is free, the next frame ends the
    // event.
    g_fx.free[0] = 1;
    EXPECT_FALSE(Frame());
}

TEST_F(EventEffects, AWaitingEffectHoldsTheNextActionAFailedStartIsPassedOver) {
    Start(
        "timeline 0\nmcontainer 0\n"
        "MAEffectSP 0 5 1 0.0 0.0 0 0 0 0 1\n"
        "MAGroupDisp 0 2 1\n");
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(smetest::g_calls, (Calls{"Event 5 -> 0"}));
    g_fx.free[0] = 1;
    // One frame sees the slot free, ends the effect action, plays the group action and finishes
    // the event.
    EXPECT_FALSE(Frame());
    EXPECT_EQ(smetest::g_calls.back(), "Group 2 1");
    SME::Engine::GetInstance()->Destroy();
    smetest::Free(ed_);
    ed_ = nullptr;
    // The script asks to wait again, but without a slot there is nothing to wait for, so the group
    // action plays in the first frame.
    g_fx.fail = true;
    smetest::g_calls.clear();
    Start("timeline 0\nmcontainer 0\nMAEffect 0 5 1 0.0 0.0 0 0 0 0 1\nMAGroupDisp 0 2 1\n");
    EXPECT_FALSE(Frame());
    EXPECT_EQ(smetest::g_calls, (Calls{"Group 2 1"}));
}

// Event unit k is battle unit 10 + k; unit 2 has no record, so no battle unit.
TEST_F(EventEffects, UnitEffectsBindSourceAndTargetCharacters) {
    g_chara[{10, 0}] = 1;
    g_chara[{11, 1}] = 2;
    Start(
        "unit 0 0 0 0 1 0 -1\nunit 1 0 0 0 1 0 -1\ntimeline 0\nucontainer 0 0\n"
        "UAEffectStart 0 0 7 4 0 1 1\n"      // source unit 0 slot 0, target unit 1 slot 1
        "UAEffectStartSP 0 0 8 4 0 2 0\n"    // target unbound: no target
        "UAEffectStart 0 0 9 4 1 1 0\n"      // no character in source slot 1: passed over
        "UAEffectStop 0 0 4\n");
    Frame();
    // "Source 0 1" reads: effect 0, character cell 1. Effect 9 does not even log a start, so a
    // missing source character stops the action before it asks for a slot.
    EXPECT_EQ(smetest::g_calls, (Calls{"Common 7 -> 0", "Source 0 1", "Target 0 2", "Event 8 -> 1", "Source 1 1",
                                       "Stop 0", "Stop 1"}));
}

TEST(EventEffectFactory, UnitFormsNeedAUnitContainerMapFormsAnyArgumentsChecked) {
    // The count is compared at the end, so each action created below needs its matching Destroy.
    const int blocks = zuMemBlockCount();
    SME::UnitActionContainer* u = NR::ZuMallocNew<SME::UnitActionContainer>(0);
    SME::ActionArgData args[9];
    EXPECT_EQ(SMEUAEffectStopCreate(nullptr, args), nullptr);
    SME::ActionData* stop = SMEUAEffectStopCreate(u, args);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->GetType(), 38);
    EXPECT_TRUE(SMEUAEffectStopDestroy(stop));
    // MAEffect: x and z are floats.
    EXPECT_EQ(SMEMAEffectCreate(nullptr, args), nullptr);
    // The same untouched arguments that satisfied UAEffectStop were refused by MAEffect until
    // these two became floats.
    args[2].type = args[3].type = SME::ARG_REAL;
    SME::ActionData* m = SMEMAEffectCreate(nullptr, args);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(SMEMAEffectDestroy(m));
    // The default form takes neither container nor arguments, and the action it makes waits.
    SME::ActionData* d = SMEMAEffectCreateDefault(nullptr);
    EXPECT_TRUE(d->IsNeedWait());
    EXPECT_EQ(d->Arg(9), nullptr);
    EXPECT_TRUE(SMEMAEffectDestroy(d));
    SME::ActionData* ud = SMEUAEffectSPCreateDefault(u);
    ASSERT_NE(ud, nullptr);
    EXPECT_EQ(ud->GetType(), 35);
    EXPECT_EQ(ud->Arg(5)->d.i, 1);
    EXPECT_TRUE(SMEUAEffectSPDestroy(ud));
    EXPECT_EQ(SMEUAEffectSPCreateDefault(nullptr), nullptr);
    // The container came from ZuMallocNew, so it is destroyed by hand and its memory returned with
    // zuFree.
    u->~UnitActionContainer();
    zuFree(u);
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

}  // namespace
