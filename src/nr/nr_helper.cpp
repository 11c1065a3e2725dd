#include "src/nr/nr_helper.h"

#include <vector>

#include "src/nr/nr_allocator.h"
#include "zu/sys/zu_memory.h"

namespace {

// Live helpers, so that a soft reset can destroy the helper of a process it
// has to erase: a data word alone does not tell whether it holds a helper.
struct Work {
    NR::ProcessHelperBase* helpers[NR_PROCESS_MAX];
};

// Named apart from the helpers' own data word `d`.
Work helper_work;

void register_helper(NR::ProcessHelperBase* helper) {
    for (auto& h : helper_work.helpers) {
        if (!h) {
            h = helper;
            return;
        }
    }
}

void unregister_helper(NR::ProcessHelperBase* helper) {
    for (auto& h : helper_work.helpers)
        if (h == helper) h = nullptr;
}

bool is_system_type(NRint type) { return type >= NR_MESSAGE_SYS_GROUP_BEGIN && type < NR_MESSAGE_SYS_GROUP_END; }

// What PopMessage hands to the step function: answers, process-change
// notices and everything outside the system group.
bool is_for_step(NRint type) {
    switch (type) {
        case NR_MESSAGE_DESTROY_OK:
        case NR_MESSAGE_DESTROY_NG:
        case NR_MESSAGE_PAUSE_OK:
        case NR_MESSAGE_PAUSE_NG:
        case NR_MESSAGE_RESUME_OK:
        case NR_MESSAGE_RESUME_NG:
        case NR_MESSAGE_PROC_CHANGE:
            return true;
        default:
            return !is_system_type(type);
    }
}

}  // namespace

namespace NR {

ProcessHelperCommonMsgAcceptState* ProcessHelperCommonMsgAcceptState::GetInstance() {
    static ProcessHelperCommonMsgAcceptState instance;
    return &instance;
}

ProcessHelperCommonMsgDenyState* ProcessHelperCommonMsgDenyState::GetInstance() {
    static ProcessHelperCommonMsgDenyState instance;
    return &instance;
}

ProcessHelperCommonMsgWaitState* ProcessHelperCommonMsgWaitState::GetInstance() {
    static ProcessHelperCommonMsgWaitState instance;
    return &instance;
}

namespace {

ProcessHelperCommonMsgState* policy(NRbool accept) {
    if (accept) return ProcessHelperCommonMsgAcceptState::GetInstance();
    return ProcessHelperCommonMsgDenyState::GetInstance();
}

}  // namespace

ProcessHelperBase::ProcessHelperBase(Process* p_process_, NRbool destroy_accept, NRbool pause_accept)
    : p_process(p_process_), d(nullptr), msg_popped(0), it_msg{nullptr} {
    states.is_destroy_now = 0;
    states.p_destroy_state = policy(destroy_accept);
    states.is_paused = 0;
    states.p_pause_state = policy(pause_accept);
    register_helper(this);
}

ProcessHelperBase::~ProcessHelperBase() { unregister_helper(this); }

void* ProcessHelperBase::operator new(std::size_t size) { return ZuMallocAlloc::allocate(size); }
void ProcessHelperBase::operator delete(void* p) { ZuMallocAlloc::deallocate(p); }

ProcessHelperBase* ProcessHelperBase::GetHelperInstance(Process* p) {
    if (!p) return nullptr;
    return static_cast<ProcessHelperBase*>(p->GetUnionData().p);
}

void ProcessHelperBase::SendReplyMsg(const NRMessageDataType_* msg, const ProcessHelperCommonMsgState* state,
                                     NRint ok, NRint ng) {
    if (msg->d.i != NR_MESSAGE_TYPE_NEED_REPLY_MODE || !state->IsReplyable()) return;
    NRMessageSend(state->IsAccepted() ? ok : ng, msg->from, nullptr);
}

void ProcessHelperBase::Exec() {
    // Every answer follows the policy of the request's kind: a refusal forced
    // by the opposite state answers NG, a resume answers OK, and neither is
    // sent when that policy does not reply (Wait).
    NRMessageIterator_ it;
    for (NRMessageIterator_* p = p_process->GetBeginMessageIterator(&it); p; p = NRMessageIteratorNext(&it)) {
        const NRMessageDataType_* msg = NRMessageIteratorGet(&it);
        switch (msg->type) {
            case NR_MESSAGE_DESTROY:
                if (states.is_paused) {
                    states.is_destroy_now = 0;
                    SendReplyMsg(msg, states.p_destroy_state, NR_MESSAGE_DESTROY_NG, NR_MESSAGE_DESTROY_NG);
                } else {
                    states.is_destroy_now = states.p_destroy_state->IsAccepted();
                    SendReplyMsg(msg, states.p_destroy_state, NR_MESSAGE_DESTROY_OK, NR_MESSAGE_DESTROY_NG);
                }
                break;
            case NR_MESSAGE_PAUSE:
                if (states.is_destroy_now) {
                    states.is_paused = 0;
                    SendReplyMsg(msg, states.p_pause_state, NR_MESSAGE_PAUSE_NG, NR_MESSAGE_PAUSE_NG);
                } else {
                    states.is_paused = states.p_pause_state->IsAccepted();
                    SendReplyMsg(msg, states.p_pause_state, NR_MESSAGE_PAUSE_OK, NR_MESSAGE_PAUSE_NG);
                }
                break;
            case NR_MESSAGE_RESUME:
                states.is_paused = 0;
                SendReplyMsg(msg, states.p_pause_state, NR_MESSAGE_RESUME_OK, NR_MESSAGE_RESUME_OK);
                break;
            default:
                break;
        }
    }
}

NRMessageDataType_* ProcessHelperBase::PopMessage(NRMessageDataType_* out) {
    NRMessageIterator_* p;
    if (!msg_popped || !it_msg.p_instance) {
        // The walk starts at the head; a queue that was empty at the first
        // call is looked at again from its head.
        msg_popped = 1;
        p = p_process->GetBeginMessageIterator(&it_msg);
        if (!p) it_msg.p_instance = nullptr;
    } else {
        p = NRMessageIteratorNext(&it_msg);
    }
    for (; p; p = NRMessageIteratorNext(&it_msg)) {
        const NRMessageDataType_* msg = NRMessageIteratorGet(&it_msg);
        if (is_for_step(msg->type)) {
            *out = *msg;
            return out;
        }
    }
    return nullptr;
}

NRint ProcessHelperBase::ProcessExit() {
    if (states.is_destroy_now) {
        // The pass erases the process with whatever is still queued.
        delete this;
        return 1;
    }
    // Messages the process sent itself stay queued: they are sent again, in
    // their order, at every step until the process ends. The rest go, read
    // or not. The pops free their nodes first, so the sends always find room.
    NRint n_self = 0;
    NRMessageIterator_ it;
    for (NRMessageIterator_* p = p_process->GetBeginMessageIterator(&it); p; p = NRMessageIteratorNext(&it)) {
        const NRMessageDataType_* msg = NRMessageIteratorGet(&it);
        if (msg->from == msg->to) n_self++;
    }
    std::vector<NRMessageDataType_, ZuMallocAllocator<NRMessageDataType_>> kept;
    if (n_self > 0) kept.reserve(static_cast<std::size_t>(n_self));
    NRMessageDataType_ msg;
    while (NRMessagePop(p_process, &msg))
        if (msg.from == msg.to) kept.push_back(msg);
    for (const NRMessageDataType_& m : kept) NRMessageSend(m.type, p_process->GetID(), &m.d);
    msg_popped = 0;
    it_msg.p_instance = nullptr;
    return 0;
}

NRint ProcessHelperBase::ProcessExitAndDestroy() {
    states.is_destroy_now = 1;
    return ProcessExit();
}

NRint ProcessHelperBase::ProcessExitWithoutDestroy() {
    states.is_destroy_now = 0;
    return ProcessExit();
}

NRbool ProcessHelperBase::SetDestroyState(NRbool accept) { return SetDestroyState(policy(accept)); }
NRbool ProcessHelperBase::SetPauseState(NRbool accept) { return SetPauseState(policy(accept)); }

NRbool ProcessHelperBase::SetDestroyState(ProcessHelperCommonMsgState* state) {
    if (state) states.p_destroy_state = state;
    return states.p_destroy_state->IsAccepted();
}

NRbool ProcessHelperBase::SetPauseState(ProcessHelperCommonMsgState* state) {
    if (state) states.p_pause_state = state;
    return states.p_pause_state->IsAccepted();
}

NRbool ProcessHelperBase::DestroyHelperOf(Process* p_process) {
    ProcessHelperBase* helper = GetHelperInstance(p_process);
    if (!helper) return 0;
    for (ProcessHelperBase* h : helper_work.helpers) {
        if (h == helper && h->p_process == p_process) {
            delete h;
            return 1;
        }
    }
    return 0;
}

void ProcessHelperBase::ForgetAll() {
    for (auto& h : helper_work.helpers) h = nullptr;
}

}  // namespace NR
