// Shared fixture of the process framework tests: a fresh framework with its
// root, an empty reset-function list, and a check that the engine heap is
// back where it was once everything is torn down.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "src/nr/nr_main.h"
#include "src/nr/nr_message.h"
#include "src/sys/s_reset_func.h"
#include "zu/sys/zu_memory.h"

namespace nrtest {

// Ids of the processes in the order their steps ran.
inline std::vector<NRint>& StepLog() {
    static std::vector<NRint> log;
    return log;
}

inline NRProcessDataType_ Data(NRint id, NRint priority, NRint type = 100) {
    NRProcessDataType_ data{};
    data.type = type;
    data.id = id;
    data.priority = priority;
    return data;
}

// A step that logs its id and goes on.
inline NRProcessStatType LogStep(NRProcessType* p) {
    StepLog().push_back(p->GetID());
    return NR_PROCESS_STAT_NORMAL;
}

// A step that logs its id and ends once it has seen a destroy request.
inline NRProcessStatType DestroyableStep(NRProcessType* p) {
    StepLog().push_back(p->GetID());
    NRMessageDataType_ msg;
    bool destroy = false;
    while (p->PopMessage(&msg))
        if (msg.type == NR_MESSAGE_DESTROY) destroy = true;
    return destroy ? NR_PROCESS_STAT_EXIT : NR_PROCESS_STAT_NORMAL;
}

inline NRProcessType* Create(NRint id, NRint priority, NRProcessProcType proc = LogStep) {
    NRProcessDataType_ data = Data(id, priority);
    return NRProcessCreate(&data, proc);
}

inline int LiveProcesses() {
    int n = 0;
    NRProcessIterator it;
    for (NRProcessIterator* p = NRProcessIteratorBegin(&it); p; p = NRProcessIteratorNext(p)) n++;
    return n;
}

class Framework : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFuncInit();
        heap_blocks_ = zuMemBlockCount();
        StepLog().clear();
        NRMainInit();
    }
    void TearDown() override {
        // A soft reset ends whatever a test left running.
        ResetFuncTini();
        EXPECT_EQ(LiveProcesses(), 0);
        EXPECT_EQ(NRMessageFreeNum(), NR_MESSAGE_MAX);
        EXPECT_EQ(zuMemBlockCount(), heap_blocks_);
    }

private:
    int heap_blocks_ = 0;
};

}  // namespace nrtest
