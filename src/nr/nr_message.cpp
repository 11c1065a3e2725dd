/*
 * Passes messages between processes using one fixed pool of nodes, without heap use. A send moves
 * a node from the free list to the tail of the receiver's queue, and a pop copies the oldest
 * message out and puts its node back. NRMessageInit must run first to chain the free list.
 */
#include "src/nr/nr_message.h"

#include "src/nr/nr_main.h"

namespace {

struct Work {
    MessageInstanceType_ MessageInstanceArray_[NR_MESSAGE_MAX];
    MessageInstanceType_* PBeginFreeMessage_;   // nodes are taken here
    MessageInstanceType_* PTailFreeMessage_;    // and returned here
};

Work d;

MessageInstanceType_* take_node() {
    MessageInstanceType_* node = d.PBeginFreeMessage_;
    if (!node) return nullptr;
    d.PBeginFreeMessage_ = node->p_next;
    // With the last node gone the tail must be cleared too, or return_node would link onto a node
    // in use.
    if (!d.PBeginFreeMessage_) d.PTailFreeMessage_ = nullptr;
    node->p_next = nullptr;
    return node;
}

void return_node(MessageInstanceType_* node) {
    node->p_next = nullptr;
    if (d.PTailFreeMessage_) d.PTailFreeMessage_->p_next = node;
    else d.PBeginFreeMessage_ = node;
    d.PTailFreeMessage_ = node;
}

}  // namespace

NRbool NRMessageInit() {
    for (int k = 0; k < NR_MESSAGE_MAX; k++) {
        d.MessageInstanceArray_[k].d = NRMessageDataType_{};
        d.MessageInstanceArray_[k].p_next = k + 1 < NR_MESSAGE_MAX ? &d.MessageInstanceArray_[k + 1] : nullptr;
    }
    d.PBeginFreeMessage_ = &d.MessageInstanceArray_[0];
    d.PTailFreeMessage_ = &d.MessageInstanceArray_[NR_MESSAGE_MAX - 1];
    return 1;
}

NRbool NRMessageSend(NRint type, NRint to, const NRMessageUnionDataType* p_data) {
    ProcessInstanceType_* s = NR::ProcessInstanceGetStruct(NRProcessFind(to));
    if (!s) return 0;
    // Taken only once the receiver is known, so a failed send loses no node.
    MessageInstanceType_* node = take_node();
    if (!node) return 0;
    node->d.type = type;
    // Zero when sent outside a step.
    node->d.from = NRMainGetRunningProcessID();
    node->d.to = to;
    node->d.d = p_data ? *p_data : NRMessageUnionDataType{};
    if (s->p_tail_message) s->p_tail_message->p_next = node;
    else s->p_begin_message = node;
    s->p_tail_message = node;
    return 1;
}

NRMessageDataType_* NRMessagePop(NRProcessType* p_process, NRMessageDataType_* out) {
    ProcessInstanceType_* s = NR::ProcessInstanceGetStruct(p_process);
    if (!s || !out || !s->p_begin_message) return nullptr;
    MessageInstanceType_* node = s->p_begin_message;
    *out = node->d;
    s->p_begin_message = node->p_next;
    // A stale tail would make the next send append to a freed node.
    if (!s->p_begin_message) s->p_tail_message = nullptr;
    return_node(node);
    return out;
}

NRint NRMessageFreeNum() {
    NRint n = 0;
    for (MessageInstanceType_* node = d.PBeginFreeMessage_; node; node = node->p_next) n++;
    return n;
}

// At the end the iterator stays on the last node, so a later call picks up messages queued since;
// the helper's PopMessage relies on this.
NRMessageIterator* NRMessageIteratorNext(NRMessageIterator* it) {
    if (!it || !it->p_instance || !it->p_instance->p_next) return nullptr;
    it->p_instance = it->p_instance->p_next;
    return it;
}

// Points into the queue node itself, so it is good only until that message is popped.
NRMessageDataType_* NRMessageIteratorGet(NRMessageIterator* it) {
    if (!it || !it->p_instance) return nullptr;
    return &it->p_instance->d;
}
