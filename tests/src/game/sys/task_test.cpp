// Game task lists: order, one-shot and staying tasks, the busy guard, limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/sys/g_task.h"

namespace {

std::vector<std::string> calls;
// Not cleared by SetUp, so a test sets the entries its calls will read.
int stay_result[4];
int stay_calls;

// The data must be a null-terminated string, as it goes into the log as text.
int once(void* data) {
    calls.emplace_back(static_cast<const char*>(data));
    return 0;
}

// Takes its results from stay_result in turn; the index wraps, so a fifth call would read entry 0
// again.
int stay(void* data) {
    calls.emplace_back(static_cast<const char*>(data));
    return stay_result[stay_calls++ & 3];
}

// Runs from inside gTaskExec and tries to add, delete and look up tasks in the list being run. The
// level must match the one the test registers it on, or the delete and check would not be aimed at
// itself.
int adder(void* data) {
    calls.emplace_back(gTaskAdd(TID_2D, TLV_2D_0, once, data) == GTASK_BUSY ? "busy" : "added");
    calls.emplace_back(gTaskDel(TID_2D, TLV_2D_3, adder, data) == GTASK_BUSY ? "busy" : "deleted");
    calls.emplace_back(gTaskCheck(TID_2D, TLV_2D_3, adder, data) == GTASK_BUSY ? "busy" : "checked");
    return 0;
}

class Task : public ::testing::Test {
protected:
    void SetUp() override {
        gTaskInit();
        calls.clear();
        stay_calls = 0;
    }
};

}  // namespace

TEST_F(Task, LevelsRunInOrderAndOneShotTasksGo) {
    char a[] = "a", b[] = "b", c[] = "c", d[] = "d";
    // The cursor level is filled first on purpose: the expected a, b, c shows that levels decide
    // the order and that tasks within a level run as they were added.
    EXPECT_EQ(gTaskAdd1(TID_3D, TLV_3D_CURSOR, once, c), GTASK_NOERROR);
    EXPECT_EQ(gTaskAdd1(TID_3D, TLV_3D_0, once, a), GTASK_NOERROR);
    EXPECT_EQ(gTaskAdd1(TID_3D, TLV_3D_0, once, b), GTASK_NOERROR);
    EXPECT_EQ(gTaskAdd1(TID_2D, TLV_2D_7, once, d), GTASK_NOERROR);
    gTaskExec(TID_3D);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
    gTaskExec(TID_3D);
    EXPECT_EQ(calls.size(), 3u) << "one-shot tasks ran once";
    EXPECT_EQ(gTaskCheck(TID_2D, TLV_2D_7, once, d), GTASK_CHK_FOUND);
}

TEST_F(Task, DuplicatesAreRefusedPerLevel) {
    char a[] = "a";
    EXPECT_EQ(gTaskAdd(TID_2D, TLV_2D_1, once, a), GTASK_NOERROR);
    // The same function and data are refused on this level even though the first was added with
    // gTaskAdd and this one with gTaskAdd1.
    EXPECT_EQ(gTaskAdd1(TID_2D, TLV_2D_1, once, a), GTASK_ADD_FAILED);
    EXPECT_EQ(gTaskAdd(TID_2D, TLV_2D_2, once, a), GTASK_NOERROR);
    EXPECT_EQ(gTaskDel(TID_2D, TLV_2D_1, once, a), GTASK_NOERROR);
    EXPECT_EQ(gTaskDel(TID_2D, TLV_2D_1, once, a), GTASK_DEL_NOT_FOUND);
    EXPECT_EQ(gTaskCheck(TID_2D, TLV_2D_1, once, a), GTASK_CHK_NOT_FOUND);
}

TEST_F(Task, StayingTaskEndsWhenItReturnsNonzero) {
    char s[] = "s";
    stay_result[0] = stay_result[1] = stay_result[2] = 0;
    // Three zeros and then a 1: the fourth call ends the task, so the last two of the six runs
    // find nothing to call.
    stay_result[3] = 1;
    gTaskAdd(TID_FRONT, TLV_FRONT_0, stay, s);
    for (int i = 0; i < 6; i++) gTaskExec(TID_FRONT);
    EXPECT_EQ(stay_calls, 4);
    EXPECT_EQ(gTaskCheck(TID_FRONT, TLV_FRONT_0, stay, s), GTASK_CHK_NOT_FOUND);
}

TEST_F(Task, ListsCannotChangeWhileRunning) {
    char x[] = "x";
    gTaskAdd(TID_2D, TLV_2D_3, adder, x);
    gTaskExec(TID_2D);
    EXPECT_EQ(calls, (std::vector<std::string>{"busy", "busy", "busy"}));
    // The refused add was dropped, not kept for after the run.
    EXPECT_EQ(gTaskCheck(TID_2D, TLV_2D_0, once, x), GTASK_CHK_NOT_FOUND);
}

TEST_F(Task, DiscardKeepsStayingTasksOnEveryLevel) {
    // Static storage starts as zeros, so writing one digit leaves each name terminated.
    static char names[10][4];
    for (int level = 0; level < 10; level++) {
        names[level][0] = static_cast<char>('0' + level);
        EXPECT_EQ(gTaskAdd1(TID_2D, level, once, names[level]), GTASK_NOERROR);
    }
    char s[] = "stay";
    stay_result[0] = stay_result[1] = 0;
    gTaskAdd(TID_2D, TLV_2D_WINDOW, stay, s);
    // Drops the ten one-shot tasks, one on each level, and leaves the staying one, which is then
    // the only call logged.
    gTaskDiscard(TID_2D);
    gTaskExec(TID_2D);
    EXPECT_EQ(calls, (std::vector<std::string>{"stay"}));
}

TEST_F(Task, PoolOf128NodesAndRangeChecks) {
    static char data[129];
    // Each task gets its own data address, since equal function and data would be refused as a
    // duplicate before the pool ran out.
    for (int i = 0; i < 128; i++) EXPECT_EQ(gTaskAdd1(TID_BG, TLV_BG_0, once, &data[i]), GTASK_NOERROR);
    EXPECT_EQ(gTaskAdd1(TID_BG, TLV_BG_0, once, &data[128]), GTASK_ADD_FAILED);
    // Running the one-shot tasks returns their nodes to the pool, so the add refused above now
    // succeeds.
    gTaskExec(TID_BG);
    EXPECT_EQ(gTaskAdd1(TID_BG, TLV_BG_0, once, &data[128]), GTASK_NOERROR) << "nodes came back";
    EXPECT_EQ(gTaskAdd1(TID_BG, 1, once, &data[0]), GTASK_ADD_FAILED) << "the background group has one level";
    EXPECT_EQ(gTaskAdd1(TID_MAX, 0, once, &data[0]), GTASK_ADD_FAILED);
    EXPECT_EQ(gTaskAdd1(TID_3D, -1, once, &data[0]), GTASK_ADD_FAILED);
    // Groups outside the range must simply be ignored here; there is no result to compare.
    gTaskExec(TID_MAX);
    gTaskDiscard(-1);
}
