/*
 * Checks the order in which the event engine starts, runs and ends actions, and the rules of its
 * timelines, containers and action factory. The Engine fixture builds the event data by hand
 * instead of from a script: AddMap makes timelines and containers, Map makes actions whose
 * behaviour a Plan fixes, and SME::Engine::Create takes the finished data. Each Frame then returns
 * what the actions logged during one Exec. The tests after the fixture's own work on timelines,
 * containers and the factory directly, without an engine.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/me/sme_action.h"
#include "src/game/slg/me/sme_engine.h"
#include "src/nr/nr_allocator.h"
#include "tests/src/game/slg/me/sme_fixture.h"
#include "zu/sys/zu_memory.h"

namespace {

using smetest::g_log;
using smetest::Plan;
using smetest::TestAction;

SME::MapActionData* Map(const Plan& p) { return new TestAction<SME::MapActionData>(p); }

// Inside this namespace the plain name Engine means the fixture, so the tested class is written
// SME::Engine throughout.
class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        blocks_ = zuMemBlockCount();
        g_log.clear();
        ed_ = NR::ZuMallocNew<SME::ExecData>();
    }
    void TearDown() override {
        // The engine goes before the data it plays. Some tests have destroyed it already, hence
        // the check.
        if (SME::Engine::GetInstance()) SME::Engine::GetInstance()->Destroy();
        ed_->~ExecData();
        zuFree(ed_);
        EXPECT_EQ(zuMemBlockCount(), blocks_);
    }
    SME::MapActionContainer* AddMap(int timeline) {
        // Fills timeline_data up to the wanted index, giving each new entry its own position as
        // its number. A second call for the same timeline adds another container beside the first.
        while (static_cast<int>(ed_->timeline_data.size()) <= timeline) {
            ed_->timeline_data.emplace_back();
            ed_->timeline_data.back().no = static_cast<int>(ed_->timeline_data.size()) - 1;
        }
        auto* c = new SME::MapActionContainer();
        ed_->timeline_data[timeline].containers.push_back(c);
        return c;
    }
    // The log of one engine frame.
    std::vector<std::string> Frame(bool* more = nullptr) {
        // Clearing first leaves just this frame's calls, and the log is returned as a copy that
        // the next frame cannot change.
        g_log.clear();
        bool r = SME::Engine::GetInstance()->Exec();
        if (more) *more = r;
        return g_log;
    }
    SME::ExecData* ed_ = nullptr;
    int blocks_ = 0;
};

using Log = std::vector<std::string>;

TEST_F(Engine, WaitingActionsPlayOneAfterAnotherTheNextStartingInTheFrameOfTheQuit) {
    SME::MapActionContainer* c = AddMap(0);
    c->Add(Map({"A", true, 2}));
    c->Add(Map({"B", true, 2}));
    ASSERT_TRUE(SME::Engine::Create(ed_));
    EXPECT_EQ(Frame(), (Log{"A.Init", "A.Run"}));
    // A was given 2 frames, so its second Run brings left to 0 and returns false. Quit follows at
    // once, and B starts without losing a frame.
    EXPECT_EQ(Frame(), (Log{"A.Run", "A.Quit", "B.Init", "B.Run"}));
    bool more = true;
    EXPECT_EQ(Frame(&more), (Log{"B.Run", "B.Quit"}));
    EXPECT_FALSE(more);   // the last timeline has ended
    EXPECT_FALSE(SME::Engine::GetInstance()->Exec());
    EXPECT_FALSE(SME::Engine::GetInstance()->Cancel());   // no timeline left to cut
}

TEST_F(Engine, InstantActionsAllPlayInTheFirstFrameWithoutRunOrQuit) {
    SME::MapActionContainer* c = AddMap(0);
    // The false is Init's answer: the action is done with its Init, so the container goes straight
    // on to the next one.
    c->Add(Map({"A", false}));
    c->Add(Map({"B", false}));
    c->Add(Map({"C", false}));
    ASSERT_TRUE(SME::Engine::Create(ed_));
    bool more = true;
    EXPECT_EQ(Frame(&more), (Log{"A.Init", "B.Init", "C.Init"}));
    EXPECT_FALSE(more);
    // Init set left to 1, so the actions' own IsEnd still answers false. The container counts them
    // as over because of what Init returned.
    EXPECT_TRUE(c->IsEnd());
}

TEST_F(Engine, AnActionThatDoesNotWaitLetsTheNextRunBesideIt) {
    SME::MapActionContainer* c = AddMap(0);
    // The last value says that A does not wait, so B starts beside it although A has frames left.
    c->Add(Map({"A", true, 3, false}));
    c->Add(Map({"B", true, 3}));
    ASSERT_TRUE(SME::Engine::Create(ed_));
    EXPECT_EQ(Frame(), (Log{"A.Init", "A.Run", "B.Init", "B.Run"}));
    EXPECT_EQ(c->running_list.size(), 2u);
}

TEST_F(Engine, EmptyContainersAndTimelinesNeverBlock) {
    AddMap(0);                  // an empty container: ended from the start
    AddMap(1)->Add(Map({"A", true, 2}));
    AddMap(1);
    ASSERT_TRUE(SME::Engine::Create(ed_));
    // Timeline 0 ends in its first frame and timeline 1 starts in the same one.
    EXPECT_EQ(Frame(), (Log{"A.Init", "A.Run"}));
    EXPECT_EQ(SME::Engine::GetInstance()->GetTimeline().idx, 1);
    // Moving to another timeline resets the local time but keeps the total. That both are equal
    // shows that timeline 0 was passed without any time being counted.
    EXPECT_FLOAT_EQ(SME::Engine::GetInstance()->GetTimeline().local_time,
                    SME::Engine::GetInstance()->GetTimeline().total_time);
}

TEST_F(Engine, OneEngineAtATimeAndNothingToPlayWithoutData) {
    // An engine without data can be created and is finished from the start. It still counts as the
    // one engine, so the next Create is refused.
    ASSERT_TRUE(SME::Engine::Create(nullptr));
    EXPECT_FALSE(SME::Engine::Create(ed_));
    EXPECT_TRUE(SME::Engine::GetInstance()->IsFinished());
    EXPECT_FALSE(SME::Engine::GetInstance()->Exec());
    EXPECT_FALSE(SME::Engine::GetInstance()->Cancel());
    SME::Engine::GetInstance()->Destroy();
    EXPECT_EQ(SME::Engine::GetInstance(), nullptr);
}

TEST_F(Engine, CancelCutsShortOnlyWhenEveryRunningActionAllows) {
    SME::MapActionContainer* a = AddMap(0);
    a->Add(Map({"A", true, 100, true, true}));
    // B may not be cut short either, but it has not started when Cancel is called, and only
    // running actions are asked.
    a->Add(Map({"B", true, 2}));
    SME::MapActionContainer* b = AddMap(0);
    b->Add(Map({"C", true, 100, true, false}));
    ASSERT_TRUE(SME::Engine::Create(ed_));
    Frame();
    EXPECT_FALSE(SME::Engine::GetInstance()->Cancel());
    // C's refusal leaves A untouched at 100 - 1 = 99 frames: nothing is cut before all running
    // actions have agreed.
    EXPECT_EQ(static_cast<TestAction<SME::MapActionData>*>(a->At(0))->left, 99);
    b->Erase(0);   // C gone: the container has ended
    b->Init();
    EXPECT_TRUE(SME::Engine::GetInstance()->Cancel());
    // The cut action ends and the next starts as usual.
    EXPECT_EQ(Frame(), (Log{"A.Quit", "B.Init", "B.Run"}));
}

TEST(EngineTimeline, IndexAndTimeRules) {
    SME::Engine::Timeline t(0, 0.0f, 0.0f);
    EXPECT_EQ(t.next_idx, 1);
    t.AddTime(0.5f);
    // Negative and NaN steps are dropped, so the total stays at 0.5.
    t.AddTime(-0.1f);
    t.AddTime(__builtin_nanf(""));
    EXPECT_FLOAT_EQ(t.total_time, 0.5f);
    // A negative index is refused and the current one returned. Setting the current index again is
    // no change either, and keeps the local time.
    EXPECT_EQ(t.SetIndex(-1), 0);
    EXPECT_EQ(t.SetIndex(0), 0);
    EXPECT_FLOAT_EQ(t.local_time, 0.5f);
    EXPECT_EQ(t.SetIndex(3), 3);
    EXPECT_EQ(t.next_idx, 4);
    EXPECT_FLOAT_EQ(t.local_time, 0.0f);
    EXPECT_EQ(t.IncIndex(), 4);
    EXPECT_FLOAT_EQ(t.total_time, 0.5f);
}

TEST(EngineContainer, EditingRules) {
    const int blocks = zuMemBlockCount();
    {
        // The containers live in an inner block so that their destructors have run before the
        // blocks are counted.
        SME::MapActionContainer c;
        SME::UnitActionContainer u(3);
        auto* ua = new TestAction<SME::UnitActionData>(Plan{"U"}, u);
        EXPECT_EQ(ua->GetUnitNo(), 3);
        // A refused action stays with the caller: ua is added to u further down, and b goes in at
        // 0 after its refusal at the end.
        EXPECT_FALSE(c.Add(ua));   // the other family
        EXPECT_FALSE(c.Add(nullptr));
        EXPECT_TRUE(c.Add(Map({"A"})));
        SME::MapActionData* b = Map({"B"});
        EXPECT_FALSE(c.Insert(c.Size(), b));   // not at the end
        EXPECT_TRUE(c.Insert(0, b));
        EXPECT_EQ(c.At(0), b);
        EXPECT_FALSE(c.ReplaceAt(1, ua));   // the old action stays
        EXPECT_NE(c.At(1), nullptr);
        EXPECT_TRUE(u.Add(ua));
        // The container now holds B and C, so index 2 is out of range, and erasing index 0 leaves
        // C alone.
        EXPECT_TRUE(c.ReplaceAt(1, Map({"C"})));
        EXPECT_FALSE(c.Erase(2));
        EXPECT_TRUE(c.Erase(0));
        EXPECT_EQ(c.Size(), 1);
        EXPECT_EQ(c.At(-1), nullptr);
    }
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

TEST(EngineFactory, TypesFamiliesAndArguments) {
    const int blocks = zuMemBlockCount();
    {
    SME::ActionArgData args[12];
    SME::UnitActionContainer u(0);
    SME::MapActionContainer m;
    // Types run from 0 to 65; the numbers just outside give null.
    EXPECT_EQ(SME::ActionCreate(66, &u, args), nullptr);
    EXPECT_EQ(SME::ActionCreate(-1, &u, args), nullptr);
    EXPECT_EQ(SME::ActionData::Category(66), SME::ACTION_DATA_CATEGORY_ERROR);
    EXPECT_EQ(SME::ActionData::Category(65), SME::UNIT_ACTION_DATA);
    EXPECT_EQ(SME::ActionData::Category(12), SME::MAP_ACTION_DATA);
    // UASetUnitDir (type 6): one integer; a unit action needs a unit container.
    EXPECT_EQ(SME::ActionCreate(6, &u, nullptr), nullptr);
    EXPECT_EQ(SME::ActionCreate(6, &m, args), nullptr);
    EXPECT_EQ(SME::ActionCreate(6, nullptr, args), nullptr);
    args[0].type = SME::ARG_REAL;
    EXPECT_EQ(SME::ActionCreate(6, &u, args), nullptr);   // an integer argument given as a float
    // MAWait (type 12): one float, only in a map container.
    EXPECT_EQ(SME::ActionCreate(12, &u, args), nullptr);
    SME::ActionData* w = SME::ActionCreate(12, &m, args);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(m.Add(w));
    // Other map actions ignore the container.
    args[0].type = SME::ARG_INT;
    SME::ActionData* bgm = SME::ActionCreate(47, nullptr, args);   // MABgmStart
    ASSERT_NE(bgm, nullptr);
    EXPECT_EQ(bgm->GetType(), 47);
    // This action never went into a container, so the test deletes it itself.
    delete bgm;
    // Only the upper byte of the second value comes back: 0x1234 >> 8 = 0x12.
    EXPECT_EQ(SME::ActionCommon::GetSPMotionDarID(7, 0x1234), 0x12);
    EXPECT_EQ(SME::ActionCommon::GetGameUnitNo(0), -1);   // no engine
    }
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

}  // namespace
