// Cooperative process framework: up to 32 processes stepped once per pass in
// ascending priority (ties in ascending id), a root process (id 1) that tears
// the others down on request, and the soft-reset hook that forces that
// teardown. The layer that uses the framework calls NRMainInit once and then
// NRMain once per frame until it returns 0.
#pragma once
#include "src/nr/nr_types.h"

constexpr int NR_PROCESS_MAX = 32;
constexpr NRint NR_ROOT_PROCESS_ID = 1;

struct ProcessInstance;

// What the process list holds for one process, after its `NR::Process` view.
struct ProcessInstanceType_ {
    NRProcessProcType p_proc;
    NRProcessDataType_ data;
    MessageInstanceType_* p_begin_message;   // message queue, oldest first
    MessageInstanceType_* p_tail_message;
};

namespace NR {

// The handle of a process: the first field of its list entry.
class Process {
public:
    NRProcessProcType GetProc();
    NRProcessProcType SetProc(NRProcessProcType proc);
    NRint GetType();
    NRint GetID();
    NRint GetPriority();
    Process* SetPriority(NRint priority);
    NRSingleDataUnionType_ GetUnionData();
    NRSingleDataUnionType_ SetUnionData(const NRSingleDataUnionType_* d);
    NRMessageDataType_* PopMessage(NRMessageDataType_* out);
    NRMessageIterator_* GetBeginMessageIterator(NRMessageIterator_* it);

    ProcessInstance* p_instance;   // the entry this view belongs to
};

// The record part of a process's entry; null for null.
ProcessInstanceType_* ProcessInstanceGetStruct(Process* p);

}  // namespace NR

// One entry of the process list. Copying an entry points the copy's view at
// the copy, which is how an inserted entry learns its slot.
struct ProcessInstance {
    NR::Process process;
    ProcessInstanceType_ s;

    ProcessInstance() : process{this}, s() {}
    ProcessInstance(const ProcessInstance& o) : process{this}, s(o.s) {}
    ProcessInstance& operator=(const ProcessInstance& o) {
        process.p_instance = this;
        s = o.s;
        return *this;
    }
};

typedef NRProcessType* NRProcessIterator;

NRbool NRMainInit();
NRbool NRMain();
NRint NRMainGetRunningProcessID();

NRbool NRProcessInit();
NRProcessType* NRProcessCreate(const NRProcessDataType_* data, NRProcessProcType proc);
NRbool NRProcessErase(NRint id);
NRProcessType* NRProcessFind(NRint id);
NRProcessIterator* NRProcessIteratorBegin(NRProcessIterator* it);
NRProcessIterator* NRProcessIteratorNext(NRProcessIterator* it);
NRProcessType* NRProcessIteratorGet(NRProcessIterator* it);

NRProcessProcType NRProcessGetProc(NRProcessType* p);
NRProcessProcType NRProcessSetProc(NRProcessType* p, NRProcessProcType proc);
NRint NRProcessGetType(NRProcessType* p);
NRint NRProcessGetID(NRProcessType* p);
NRint NRProcessGetPriority(NRProcessType* p);
NRProcessType* NRProcessSetPriority(NRProcessType* p, NRint priority);
NRSingleDataUnionType_ NRProcessGetUnionData(NRProcessType* p);
NRSingleDataUnionType_ NRProcessSetUnionData(NRProcessType* p, const NRSingleDataUnionType_* d);
NRMessageDataType_* NRProcessPopMessage(NRProcessType* p, NRMessageDataType_* out);

NRbool NRRootProcessCreate();
