// Process helpers: the object a process keeps in its data word to answer the
// framework's destroy, pause and resume requests under an accept/deny policy,
// hand the other messages to the step function and end each step.
//
// A helper process's step function calls NR::ProcessHelperPreExec first,
// does its work only when that returns nonzero, reads its messages with
// PopMessage and returns the value of ProcessExit() (or of
// ProcessExitAndDestroy() to end on its own).
#pragma once
#include <cstddef>
#include <type_traits>

#include "src/nr/nr_main.h"
#include "src/nr/nr_message.h"

namespace NR {

// Answer policy for one kind of request.
class ProcessHelperCommonMsgState {
public:
    virtual ~ProcessHelperCommonMsgState() = default;
    virtual NRbool IsAccepted() const = 0;
    virtual NRbool IsReplyable() const = 0;
};

// Grant and answer OK.
class ProcessHelperCommonMsgAcceptState final : public ProcessHelperCommonMsgState {
public:
    static ProcessHelperCommonMsgAcceptState* GetInstance();
    NRbool IsAccepted() const override { return 1; }
    NRbool IsReplyable() const override { return 1; }
};

// Refuse and answer NG.
class ProcessHelperCommonMsgDenyState final : public ProcessHelperCommonMsgState {
public:
    static ProcessHelperCommonMsgDenyState* GetInstance();
    NRbool IsAccepted() const override { return 0; }
    NRbool IsReplyable() const override { return 1; }
};

// Grant without answering: the process answers later itself.
class ProcessHelperCommonMsgWaitState final : public ProcessHelperCommonMsgState {
public:
    static ProcessHelperCommonMsgWaitState* GetInstance();
    NRbool IsAccepted() const override { return 1; }
    NRbool IsReplyable() const override { return 0; }
};

class ProcessHelperBase {
public:
    // Each policy is Accept when its flag is nonzero, else Deny.
    ProcessHelperBase(Process* p_process, NRbool destroy_accept, NRbool pause_accept);
    virtual ~ProcessHelperBase();
    // End the step: the step function returns their value.
    virtual NRint ProcessExit();
    virtual NRint ProcessExitAndDestroy();
    virtual NRint ProcessExitWithoutDestroy();

    ProcessHelperBase(const ProcessHelperBase&) = delete;
    ProcessHelperBase& operator=(const ProcessHelperBase&) = delete;

    // Helpers live on the engine heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    // The helper stored in the process's data word.
    static ProcessHelperBase* GetHelperInstance(Process* p_process);

    // Handles the destroy, pause and resume requests in the queue.
    void Exec();
    // Next message meant for the step function (answers, process-change
    // notices and user messages), left in the queue; null when none.
    NRMessageDataType_* PopMessage(NRMessageDataType_* out);

    NRbool GetDestroyState() const { return states.p_destroy_state->IsAccepted(); }
    NRbool GetPauseState() const { return states.p_pause_state->IsAccepted(); }
    NRbool SetDestroyState(NRbool accept);
    NRbool SetPauseState(NRbool accept);
    // Any policy, the Wait policy included.
    NRbool SetDestroyState(ProcessHelperCommonMsgState* state);
    NRbool SetPauseState(ProcessHelperCommonMsgState* state);
    NRbool IsDestroyedNow() const { return states.is_destroy_now; }
    NRbool IsPaused() const { return states.is_paused; }

    Process* GetProcess() const { return p_process; }
    NRProcessProcType GetProc() const { return p_process->GetProc(); }
    NRProcessProcType SetProc(NRProcessProcType proc) { return p_process->SetProc(proc); }
    NRint GetType() const { return p_process->GetType(); }
    NRint GetID() const { return p_process->GetID(); }
    NRint GetPriority() const { return p_process->GetPriority(); }
    Process* SetPriority(NRint priority) { return p_process->SetPriority(priority); }

    // Soft-reset support: destroys the helper kept by a process that has to be
    // erased without ending (1 when there was one), and forgets every helper
    // when the framework starts afresh.
    static NRbool DestroyHelperOf(Process* p_process);
    static void ForgetAll();

protected:
    void SendReplyMsg(const NRMessageDataType_* msg, const ProcessHelperCommonMsgState* state, NRint ok, NRint ng);

    Process* p_process;
    void* d;              // the data word; for ProcessHelper<T*> the T* itself
    NRbool msg_popped;    // PopMessage's walk has begun in this step
    NRMessageIterator_ it_msg;
    struct {
        NRbool is_destroy_now;   // an accepted destroy request is pending
        ProcessHelperCommonMsgState* p_destroy_state;
        NRbool is_paused;
        ProcessHelperCommonMsgState* p_pause_state;
    } states;
};

// Helper over a data pointer type T (for example `SomeData_*`); the data is
// not owned by the helper.
template <class T>
class ProcessHelper : public ProcessHelperBase {
    static_assert(std::is_pointer_v<T>, "the helper's data word is a pointer");

public:
    ProcessHelper(Process* p_process, T value, NRbool destroy_accept, NRbool pause_accept)
        : ProcessHelperBase(p_process, destroy_accept, pause_accept) {
        d = const_cast<void*>(static_cast<const void*>(value));
    }
    virtual T GetData() { return static_cast<T>(d); }
};

// Creates the process and its helper, which replaces the process's data word;
// null when the process cannot be created.
template <class T>
ProcessHelper<T>* ProcessHelperCreate(const NRProcessDataType_* data, NRProcessProcType proc, const T& value,
                                      NRbool destroy_accept, NRbool pause_accept) {
    NRProcessType* p = NRProcessCreate(data, proc);
    if (!p) return nullptr;
    ProcessHelper<T>* helper = new ProcessHelper<T>(p, value, destroy_accept, pause_accept);
    NRSingleDataUnionType_ word{};
    word.p = static_cast<ProcessHelperBase*>(helper);
    p->SetUnionData(&word);
    return helper;
}

// Gives the step function its helper and handles the requests; 0 while the
// process is paused (the step then does no work).
template <class T>
NRbool ProcessHelperPreExec(NRProcessType* p_process, ProcessHelper<T>** pp_helper) {
    auto* helper = static_cast<ProcessHelper<T>*>(ProcessHelperBase::GetHelperInstance(p_process));
    *pp_helper = helper;
    if (!helper) return 0;
    helper->Exec();
    return helper->IsPaused() ? 0 : 1;
}

}  // namespace NR
