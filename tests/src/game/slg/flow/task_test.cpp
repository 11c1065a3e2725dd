// The battle task list: run order by priority, timed, pad and turn-end
// waits, repeated calls in one frame, a full pool, tasks ending or killing
// themselves, and destructors on quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/sys/g_dt.h"
#include "tests/src/game/slg/flow/flow_fakes.h"

namespace {

std::vector<std::string> calls;

struct Job {
    std::string name;
    int ret = 0;        // what the function answers
    int repeat = 0;     // times it asks to be called again in the same frame
    int destroyed = 0;
};

int RunJob(void* data) {
    Job* j = static_cast<Job*>(data);
    calls.push_back(j->name);
    if (j->repeat > 0) {
        --j->repeat;
        SlgTask_SetContinue(1);
    }
    return j->ret;
}

int Destroy(void* data) {
    static_cast<Job*>(data)->destroyed++;
    return 0;
}

class Task : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        flow.Reset();
        gSetDT(kGameFrameDT);
        SlgTurn_SetTurnEndFlag(0);
        SlgTask_Init();
    }
    void TearDown() override { SlgTask_Quit(); }
    // Frames run until `name` is first called (the frame number, 1-based).
    int FramesUntil(const std::string& name, int cap = 200) {
        for (int f = 1; f <= cap; ++f) {
            SlgTask_Exec();
            for (const auto& c : calls)
                if (c == name) return f;
        }
        return -1;
    }
};

TEST_F(Task, RunsByPriorityWithTiesInOrderAdded) {
    Job a{"first"}, b{"zero"}, c{"second"};
    SlgTask_AddTaskMain(4096, RunJob, &a, "a");
    SlgTask_AddTaskMain(0, RunJob, &b, "b");
    SlgTask_AddTaskMain(4096, RunJob, &c, "c");
    SlgTask_Exec();
    EXPECT_EQ(calls, (std::vector<std::string>{"zero", "first", "second"}));
}

TEST_F(Task, TimedWaitEndsOnTheFrameTheTimesReachIt) {
    // At two vertical blanks a frame, 0.5 s and 1.5 s end on game frames 15 and 45.
    Job half{"half"}, long_wait{"long"};
    SlgTask_AddTaskMain_WaitTime(0, RunJob, &half, "half", 0.5f);
    EXPECT_EQ(FramesUntil("half"), 15);
    calls.clear();
    SlgTask_AddTaskMain_WaitTime(0, RunJob, &long_wait, "long", 1.5f);
    EXPECT_EQ(FramesUntil("long"), 45);
}

TEST_F(Task, PadDecideWaitWithNegativeTimeEndsOnlyOnDecide) {
    struct Waiter {
        static int Start(void*) {
            SlgTask_SetWaitTimeWithPadDecide(-1.0f);
            SlgTask_ChangeFuncMain(After, "After");
            return 0;
        }
        static int After(void*) {
            calls.push_back("after");
            return 1;
        }
    };
    SLGTASK* t = SlgTask_AddTaskMain(0, Waiter::Start, nullptr, "Start");
    for (int f = 0; f < 120; ++f) SlgTask_Exec();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(flow.end_loop, 0);
    flow.decide = 1;
    SlgTask_Exec();
    EXPECT_EQ(calls, std::vector<std::string>{"after"});
    EXPECT_EQ(flow.end_loop, 1);   // the decide window may close
    EXPECT_FALSE(SlgTask_IsRunning(t));
}

TEST_F(Task, TurnEndTaskRunsOnlyInTheTurnEndFrameAndItsTimerWaits) {
    Job j{"turn end"};
    SLGTASK* t = SlgTask_AddTurnEndTaskMain(0, RunJob, &j, "j");
    t->bWaitTime = 1;
    t->time = 0.05f;
    for (int f = 0; f < 10; ++f) SlgTask_Exec();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(t->timer, 0.0f);   // not advanced while skipped
    SlgTurn_SetTurnEndFlag(1);
    SlgTask_Exec();              // one frame of wait passes
    SlgTask_Exec();
    SlgTurn_SetTurnEndFlag(0);
    EXPECT_EQ(calls, std::vector<std::string>{"turn end"});
}

TEST_F(Task, ContinueCallsAgainInTheSameFrame) {
    Job j{"again"};
    j.repeat = 3;
    SlgTask_AddTaskMain(0, RunJob, &j, "j");
    SlgTask_Exec();
    EXPECT_EQ(calls.size(), 4u);
    SlgTask_Exec();
    EXPECT_EQ(calls.size(), 5u);
}

TEST_F(Task, TheTwoHundredFiftySeventhAddIsRefused) {
    std::vector<Job> jobs(257);
    for (int i = 0; i < 256; ++i) ASSERT_NE(SlgTask_AddTaskMain(0, RunJob, &jobs[i], "j"), nullptr);
    EXPECT_EQ(SlgTask_AddTaskMain(0, RunJob, &jobs[256], "j"), nullptr);
    SlgTask_Exec();
    EXPECT_EQ(calls.size(), 256u);
}

SLGTASK* self_handle;

int KillSelf(void*) {
    SlgTask_KillTask(self_handle);   // ignored: a task ends only by returning nonzero
    calls.push_back("self");
    return static_cast<int>(calls.size()) >= 2;
}

TEST_F(Task, EndedTaskReadsNotRunningAndKillingItselfIsIgnored) {
    self_handle = SlgTask_AddTaskMain(0, KillSelf, &calls, "self");
    SlgTask_Exec();
    EXPECT_TRUE(SlgTask_IsRunning(self_handle));
    SlgTask_Exec();
    EXPECT_FALSE(SlgTask_IsRunning(self_handle));
    EXPECT_EQ(SlgTask_GetData(self_handle), nullptr);
    EXPECT_EQ(SlgTask_GetUnitIndex(), -1);   // outside a task
}

TEST_F(Task, QuitRunsEveryDestructorOnce) {
    // A destructor that kills another task must not run that one twice.
    static Job jobs[3] = {{"a"}, {"b"}, {"c"}};
    static SLGTASK* handles[3];
    struct Killer {
        static int Dest(void* data) {
            Destroy(data);
            SlgTask_KillTask(handles[2]);
            return 0;
        }
    };
    for (int i = 0; i < 3; ++i) {
        jobs[i].destroyed = 0;
        handles[i] = SlgTask_AddTaskMain(i, RunJob, &jobs[i], "j");
        SlgTask_SetDestructor(handles[i], i == 0 ? Killer::Dest : Destroy);
    }
    SlgTask_Quit();
    for (const Job& j : jobs) EXPECT_EQ(j.destroyed, 1) << j.name;
    SlgTask_Init();
}

}  // namespace
