// Values written to a general GS register since the record was last cleared,
// in order, after the queued transfers have run.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gs/gs_regs.h"
#include "src/sys/s_task.h"

inline std::vector<uint64_t> GsRegWrites(int reg) {
    TaskPause();
    TaskStart();
    std::vector<uint64_t> v;
    for (const GsWrite& w : GsRecordCurrent().writes)
        if (!w.priv && w.reg == reg) v.push_back(w.value);
    return v;
}
