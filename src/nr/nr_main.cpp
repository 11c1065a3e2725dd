/*
 * Steps a fixed-size list of cooperative processes. A pass collects the listed processes into a
 * priority tree, steps those that are still the same process, and erases the ones that reported
 * their end once the walk is over. Steps may create or erase processes meanwhile, so handles are
 * checked by slot, id and a mask of refilled slots. The root process passes a destroy request on
 * to the others and leaves when alone; the soft reset drives that same path.
 */
#include "src/nr/nr_main.h"

#include <new>

#include "src/nr/nr_fixed_list.h"
#include "src/nr/nr_helper.h"
#include "src/nr/nr_message.h"
#include "src/nr/nr_tree.h"
#include "src/sys/s_reset_func.h"
#include "zu/libc/zu_libc.h"

namespace {

// Passes a soft reset runs before it gives up on processes that never end.
constexpr int RESET_PASS_MAX = 600;

struct ProcessLess {
    bool operator()(const ProcessInstance& a, const ProcessInstance& b) const { return a.s.data.id < b.s.data.id; }
};

typedef NR::FixedList<ProcessInstance, NR_PROCESS_MAX, ProcessLess> PList;

struct ProcessEraseDataType__ {
    NRint list[NR_PROCESS_MAX];   // ids of processes that finished in this pass
    NRint num;
};

// The id is copied because the entry behind the handle can be erased and refilled while the pass
// runs.
struct ProcessExecDataType__ {
    ProcessEraseDataType__* p_erase;
    NRProcessType* p_process;
    NRint id;   // the process's id when the pass began
};

struct Work {
    PList PListData_;
    // Zero between steps; NRMessageSend stamps it on messages as their sender.
    NRint RunningProcessID_;
    // Slots that received a new process since the current pass began: a
    // process erased during the pass may have handed its slot to one.
    u_int created_in_pass;
};

Work d;

void ResetFunc_();

NRint slot_of(NRProcessType* p) { return p ? d.PListData_.SlotOf(p->p_instance) : -1; }

// Whether the handle still holds the process the pass collected under `id`.
bool still_same(NRProcessType* p, NRint id) {
    NRint slot = slot_of(p);
    // Slot 3 tests mask value 8. Without the mask, a new process that got both the old slot and
    // the old id would pass the lookup below and be taken for the collected one.
    if (slot < 0 || (d.created_in_pass & (1u << slot))) return false;
    return NRProcessFind(id) == p;
}

NRbool ProcessLessByPrio_(NRTreeDataType* p_l, NRTreeDataType* p_r) {
    auto* l = static_cast<ProcessExecDataType__*>(p_l->p);
    auto* r = static_cast<ProcessExecDataType__*>(p_r->p);
    return l->p_process->GetPriority() < r->p_process->GetPriority() ? 1 : 0;
}

NRbool ExecProcess_(NRTreeDataType* p_data) {
    auto* exec = static_cast<ProcessExecDataType__*>(p_data->p);
    NRProcessType* p = exec->p_process;
    // A step earlier in this pass may have erased this process.
    if (!still_same(p, exec->id)) return 0;
    // Read at step time, so a SetProc by an earlier step counts in this same pass.
    NRProcessProcType proc = p->GetProc();
    if (!proc) return 0;
    d.RunningProcessID_ = exec->id;
    NRProcessStatType stat = proc(p);
    d.RunningProcessID_ = 0;
    // Erasing waits for the end of the walk; messages sent to the process until then are dropped
    // with it. The saved id is used because the step may have erased its own entry.
    if (stat == NR_PROCESS_STAT_EXIT) {
        ProcessEraseDataType__* erase = exec->p_erase;
        erase->list[erase->num++] = exec->id;
    }
    return 0;
}

// Empties its queue at each step, folding several destroy requests into one flag and dropping
// other messages. With one other process that ends on request, the first pass sends that request
// and the root exits in the next one, when it finds itself alone.
NRProcessStatType RootProcessProc_(NRProcessType* p) {
    NRMessageDataType_ msg;
    bool destroy = false;
    while (NRMessagePop(p, &msg)) {
        if (msg.type != NR_MESSAGE_DESTROY) continue;
        destroy = true;
        if (msg.d.i == NR_MESSAGE_TYPE_NEED_REPLY_MODE) NRMessageSend(NR_MESSAGE_DESTROY_OK, msg.from, nullptr);
    }
    if (!destroy) return NR_PROCESS_STAT_NORMAL;

    NRMessageUnionDataType no_reply{};
    no_reply.i = NR_MESSAGE_TYPE_NO_NEED_REPLY_MODE;
    int others = 0;
    for (NRint pos = 0; pos < d.PListData_.Num(); pos++) {
        NRint id = d.PListData_.At(pos)->s.data.id;
        if (id == NR_ROOT_PROCESS_ID) continue;
        NRMessageSend(NR_MESSAGE_DESTROY, id, &no_reply);
        others++;
    }
    if (others == 0) return NR_PROCESS_STAT_EXIT;
    // Ask again next pass, until the others have gone.
    NRMessageSend(NR_MESSAGE_DESTROY, NR_ROOT_PROCESS_ID, &no_reply);
    return NR_PROCESS_STAT_NORMAL;
}

// Soft reset: the framework must be empty before the heap goes. Paused
// helpers are resumed first, since they refuse a destroy request while paused
// and nothing else could resume them now; processes that still have not ended
// after a bounded number of passes are erased with their helpers.
void ResetFunc_() {
    NRMessageUnionDataType no_reply{};
    no_reply.i = NR_MESSAGE_TYPE_NO_NEED_REPLY_MODE;
    // Queues are read oldest first, so this resume is handled before the destroy request the root
    // sends in the passes below.
    for (NRint pos = 0; pos < d.PListData_.Num(); pos++) {
        NRint id = d.PListData_.At(pos)->s.data.id;
        if (id != NR_ROOT_PROCESS_ID) NRMessageSend(NR_MESSAGE_RESUME, id, &no_reply);
    }
    for (int pass = 0; pass < RESET_PASS_MAX; pass++) {
        NRMessageSend(NR_MESSAGE_DESTROY, NR_ROOT_PROCESS_ID, &no_reply);
        // On zero the list is empty and NRMain has already detached this hook; the forced path
        // below has to detach it itself.
        if (!NRMain()) return;
    }
    zulibc::printf("ResetFunc_: %d processes did not end; erased\n", static_cast<int>(d.PListData_.Num()));
    while (d.PListData_.Num() > 0) {
        ProcessInstance* inst = d.PListData_.At(0);
        // The helper goes first, since it is found through the data word of the entry being
        // erased.
        NR::ProcessHelperBase::DestroyHelperOf(&inst->process);
        NRProcessErase(inst->s.data.id);
    }
    ResetFuncDetach(ResetFunc_);
}

}  // namespace

// ---- NR::Process --------------------------------------------------------------

NRProcessProcType NR::Process::GetProc() { return p_instance->s.p_proc; }

NRProcessProcType NR::Process::SetProc(NRProcessProcType proc) {
    p_instance->s.p_proc = proc;
    return proc;
}

NRint NR::Process::GetType() { return p_instance->s.data.type; }
NRint NR::Process::GetID() { return p_instance->s.data.id; }
NRint NR::Process::GetPriority() { return p_instance->s.data.priority; }

NR::Process* NR::Process::SetPriority(NRint priority) {
    p_instance->s.data.priority = priority;
    return this;
}

NRSingleDataUnionType_ NR::Process::GetUnionData() { return p_instance->s.data.d; }

NRSingleDataUnionType_ NR::Process::SetUnionData(const NRSingleDataUnionType_* data) {
    p_instance->s.data.d = *data;
    return p_instance->s.data.d;
}

NRMessageDataType_* NR::Process::PopMessage(NRMessageDataType_* out) { return NRMessagePop(this, out); }

// Null for an empty queue, with the iterator left untouched. Otherwise it points at a live queue
// node, so that message must not be popped during the walk.
NRMessageIterator_* NR::Process::GetBeginMessageIterator(NRMessageIterator_* it) {
    MessageInstanceType_* head = p_instance->s.p_begin_message;
    if (!head) return nullptr;
    it->p_instance = head;
    return it;
}

ProcessInstanceType_* NR::ProcessInstanceGetStruct(Process* p) { return p ? &p->p_instance->s : nullptr; }

// ---- Main pass ------------------------------------------------------------------

NRbool NRMainInit() {
    NRProcessInit();
    NRRootProcessCreate();
    ResetFuncAttach(ResetFunc_);
    return 1;
}

NRbool NRMain() {
    NRTreeType tree = NRTreeCreate(ProcessLessByPrio_);
    ProcessEraseDataType__ erase;
    erase.num = 0;
    // The tree is given pointers into these arrays, so they must last until the walk ends.
    ProcessExecDataType__ exec[NR_PROCESS_MAX];
    NRTreeNodeType nodes[NR_PROCESS_MAX];

    d.created_in_pass = 0;
    // Taken before any step runs: a process created during the pass has no entry here and first
    // steps in the next pass.
    NRint n = d.PListData_.Num();
    for (NRint pos = 0; pos < n; pos++) {
        ProcessInstance* inst = d.PListData_.At(pos);
        exec[pos] = ProcessExecDataType__{&erase, &inst->process, inst->s.data.id};
        nodes[pos].data.p = &exec[pos];
        tree.Insert(&tree, &nodes[pos]);
    }
    tree.Each(&tree, ExecProcess_);

    for (NRint k = 0; k < erase.num; k++) {
        // Leave alone a process that took over the id during the pass.
        for (NRint pos = 0; pos < n; pos++) {
            // If process 7 erased itself and created another 7, the new one has a different handle
            // or sits in a marked slot, so it stays.
            if (exec[pos].id == erase.list[k] && still_same(exec[pos].p_process, exec[pos].id)) {
                NRProcessErase(erase.list[k]);
                break;
            }
        }
    }
    d.created_in_pass = 0;

    // After this, NRMainInit is needed to bring back the root and the hook.
    if (d.PListData_.Num() == 0) {
        ResetFuncDetach(ResetFunc_);
        return 0;
    }
    return 1;
}

NRint NRMainGetRunningProcessID() { return d.RunningProcessID_; }

// ---- Processes ------------------------------------------------------------------

NRbool NRProcessInit() {
    // The list is rebuilt without popping queues or deleting helpers, so the message pool and the
    // helper table must be reset along with it.
    d.PListData_.~PList();
    new (&d.PListData_) PList();
    d.PListData_.Init();
    d.RunningProcessID_ = 0;
    d.created_in_pass = 0;
    NRMessageInit();
    NR::ProcessHelperBase::ForgetAll();
    return 1;
}

NRProcessType* NRProcessCreate(const NRProcessDataType_* data, NRProcessProcType proc) {
    if (!data || !proc || data->priority < 0) return nullptr;
    ProcessInstance x;
    x.s.p_proc = proc;
    x.s.data = *data;
    x.s.p_begin_message = nullptr;
    x.s.p_tail_message = nullptr;
    ProcessInstance* inst = d.PListData_.Insert(x);
    if (!inst) return nullptr;
    d.created_in_pass |= 1u << d.PListData_.SlotOf(inst);
    // The handle of the list's copy is returned, since the one inside x ends with this call.
    return &inst->process;
}

NRbool NRProcessErase(NRint id) {
    ProcessInstance key;
    key.s.data.id = id;
    PList::Iterator it = d.PListData_.Find(key);
    if (it == d.PListData_.End()) return 0;
    // Popping returns the nodes to the pool that all processes share. A helper in the data word is
    // not deleted here; ProcessExit and ResetFunc_ do that beforehand.
    NRMessageDataType_ msg;
    while (NRMessagePop(&it->process, &msg)) {
    }
    return d.PListData_.Erase(it);
}

NRProcessType* NRProcessFind(NRint id) {
    ProcessInstance key;
    key.s.data.id = id;
    PList::Iterator it = d.PListData_.Find(key);
    if (it == d.PListData_.End()) return nullptr;
    return &it->process;
}

NRProcessIterator* NRProcessIteratorBegin(NRProcessIterator* it) {
    ProcessInstance* first = d.PListData_.At(0);
    if (!it || !first) return nullptr;
    *it = &first->process;
    return it;
}

// Looks up where the current id stands now and takes the next position, so other entries may come
// and go between calls. With ids 1, 4 and 7, the walk goes from 4 at position 1 to 7 at position
// 2.
NRProcessIterator* NRProcessIteratorNext(NRProcessIterator* it) {
    if (!it || !*it) return nullptr;
    ProcessInstance key;
    key.s.data.id = (*it)->GetID();
    PList::Iterator pos = d.PListData_.Find(key);
    if (pos == d.PListData_.End()) return nullptr;
    ProcessInstance* next = d.PListData_.At(pos.pos + 1);
    if (!next) return nullptr;
    *it = &next->process;
    return it;
}

NRProcessType* NRProcessIteratorGet(NRProcessIterator* it) { return it ? *it : nullptr; }

NRProcessProcType NRProcessGetProc(NRProcessType* p) { return p->GetProc(); }
NRProcessProcType NRProcessSetProc(NRProcessType* p, NRProcessProcType proc) { return p->SetProc(proc); }
NRint NRProcessGetType(NRProcessType* p) { return p->GetType(); }
NRint NRProcessGetID(NRProcessType* p) { return p->GetID(); }
NRint NRProcessGetPriority(NRProcessType* p) { return p->GetPriority(); }
NRProcessType* NRProcessSetPriority(NRProcessType* p, NRint priority) { return p->SetPriority(priority); }
NRSingleDataUnionType_ NRProcessGetUnionData(NRProcessType* p) { return p->GetUnionData(); }

NRSingleDataUnionType_ NRProcessSetUnionData(NRProcessType* p, const NRSingleDataUnionType_* data) {
    return p->SetUnionData(data);
}

NRMessageDataType_* NRProcessPopMessage(NRProcessType* p, NRMessageDataType_* out) { return p->PopMessage(out); }

NRbool NRRootProcessCreate() {
    if (NRProcessFind(NR_ROOT_PROCESS_ID)) return 0;
    NRProcessDataType_ data{};
    data.type = NR_PROCESS_TYPE_ROOT_PROCESS;
    data.id = NR_ROOT_PROCESS_ID;
    // The lowest priority NRProcessCreate takes, so processes with a higher value get the root's
    // destroy request within the same pass.
    data.priority = 0;
    data.d.i = 1;
    NRProcessType* p = NRProcessCreate(&data, RootProcessProc_);
    zulibc::printf("in %s():p_process = 0x%x\n", "NRRootProcessCreate", EeAddr(p));
    return p ? 1 : 0;
}
