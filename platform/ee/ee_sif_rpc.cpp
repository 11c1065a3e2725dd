/*
 * Carries client calls to host functions registered as servers by number. sceSifCallRpc records a
 * call in a slot; finish runs the server, clears the client's busy flag, frees the slot and calls
 * the end function. No-wait calls reach finish through a scheduled event, waiting calls directly
 * in a loop. A held server delays both kinds, no-wait calls being parked in a queue until the hold
 * ends.
 */
#include "platform/ee/ee_sif_rpc.h"

#include <cstring>
#include <deque>
#include <vector>

#include "platform/ee/ee_kernel.h"

struct sceSifServeData {
    unsigned int number;
    EeSifServerFunc func;
    bool used;
    bool hold;
    int calls;
};

namespace {

constexpr int kMaxServers = 16;
constexpr int kMaxCalls = 64;

struct Call {
    bool used;
    unsigned int epoch;
    sceSifClientData* client;
    unsigned int server;
    unsigned int fno;
    std::vector<unsigned char> send;
    void* receive;
    int rsize;
    sceSifEndFunc end_func;
    void* end_param;
};

struct Rpc {
    sceSifServeData servers[kMaxServers];
    Call calls[kMaxCalls];
    std::deque<Call*> held;
    unsigned int epoch;
    unsigned int next_id;
};

Rpc rpc;

sceSifServeData* find(unsigned int number) {
    for (sceSifServeData& s : rpc.servers)
        if (s.used && s.number == number) return &s;
    return nullptr;
}

void serve(Call* c) {
    sceSifServeData* s = find(c->server);
    // Bytes the server function does not write reach the client as zeros.
    if (s && c->receive && c->rsize > 0) std::memset(c->receive, 0, static_cast<size_t>(c->rsize));
    if (s) s->func(c->fno, c->send.data(), static_cast<int>(c->send.size()), c->receive, c->rsize);
}

void finish(Call* c) {
    serve(c);
    c->client->rpcd.busy = 0;
    // The end function runs last, from copies, since it may start another call on the same client
    // and that call may reuse this slot.
    sceSifEndFunc end = c->end_func;
    void* param = c->end_param;
    c->used = false;
    c->send.clear();
    if (end) end(param);
}

// Completion of a no-wait call, in interrupt context.
void complete(void* data) {
    Call* c = static_cast<Call*>(data);
    // A reset raises the epoch, so an event scheduled before it is dropped even if a new call has
    // taken the slot.
    if (!c->used || c->epoch != rpc.epoch) return;
    sceSifServeData* s = find(c->server);
    if (s && s->hold) {
        rpc.held.push_back(c);
        return;
    }
    finish(c);
}

}  // namespace

int sceSifBindRpc(sceSifClientData* client, unsigned int number, unsigned int) {
    if (!client) return -1;
    client->server = number;
    // Binding returns 0 even when no such server exists; serve is then null and calls are refused
    // until a later bind finds one.
    client->serve = find(number);
    client->rpcd.busy = 0;
    return 0;
}

int sceSifCallRpc(sceSifClientData* client, unsigned int fno, unsigned int mode, void* send, int ssize,
                  void* receive, int rsize, sceSifEndFunc end_func, void* end_param) {
    // The server is looked up again by number because serve may point to a slot whose server was
    // removed after the bind.
    if (!client || !client->serve || !find(client->server) || client->rpcd.busy) return -1;
    if (ssize < 0 || rsize < 0 || (ssize > 0 && !send) || (rsize > 0 && !receive)) return -1;
    Call* c = nullptr;
    for (Call& k : rpc.calls)
        if (!k.used) {
            c = &k;
            break;
        }
    if (!c) return -1;
    c->used = true;
    c->epoch = rpc.epoch;
    c->client = client;
    c->server = client->server;
    c->fno = fno;
    const unsigned char* bytes = static_cast<const unsigned char*>(send);
    // The sent bytes are copied, so the sender may reuse its buffer at once. The client structure
    // and receive buffer are kept as pointers and must stay valid until the call finishes.
    c->send.assign(bytes, bytes + ssize);
    c->receive = receive;
    c->rsize = rsize;
    c->end_func = end_func;
    c->end_param = end_param;
    find(client->server)->calls++;
    client->rpcd.busy = 1;
    client->rpcd.id = ++rpc.next_id;
    if (mode & SIF_RPCM_NOWAIT) {
        EeScheduleEvent(EeClockNow(), complete, c);
        return 0;
    }
    // A waiting call: the server answers before the call returns.
    while (c->used && c->client == client && client->rpcd.busy) {
        // The lookup is repeated on each pass, as the server may be released or removed meanwhile.
        // With the server gone, finish still ends the call but leaves the receive buffer
        // untouched.
        if (find(c->server) && find(c->server)->hold) {
            EeSpin();
            continue;
        }
        finish(c);
    }
    return 0;
}

int sceSifCheckStatRpc(sceSifRpcData* rpcd) { return rpcd && rpcd->busy ? 1 : 0; }

int EeSifRpcAddServer(unsigned int number, EeSifServerFunc func) {
    sceSifServeData* s = find(number);
    if (!s)
        for (sceSifServeData& k : rpc.servers)
            if (!k.used) {
                s = &k;
                break;
            }
    // Registering a number again replaces its function, clears its hold and restarts its call
    // count.
    if (!s || !func) return -1;
    *s = sceSifServeData{number, func, true, false, 0};
    return 0;
}

void EeSifRpcRemoveServer(unsigned int number) {
    if (sceSifServeData* s = find(number)) *s = sceSifServeData{};
}

bool EeSifRpcHasServer(unsigned int number) { return find(number) != nullptr; }

void EeSifRpcHold(unsigned int number, bool hold) {
    sceSifServeData* s = find(number);
    if (!s) return;
    s->hold = hold;
    if (hold) return;
    std::deque<Call*> keep;
    // Parked calls go through complete again instead of finishing here, so they end in interrupt
    // context, and a hold set again before then parks them once more.
    for (Call* c : rpc.held) {
        if (c->server == number) EeScheduleEvent(EeClockNow(), complete, c);
        else keep.push_back(c);
    }
    rpc.held.swap(keep);
}

// Calls count from acceptance, so held ones are included.
int EeSifRpcCallCount(unsigned int number) {
    sceSifServeData* s = find(number);
    return s ? s->calls : 0;
}

// Calls under way are dropped without running their server or end function.
void EeSifRpcReset() {
    for (sceSifServeData& s : rpc.servers) s = sceSifServeData{};
    for (Call& c : rpc.calls) {
        c.used = false;
        c.send.clear();
    }
    rpc.held.clear();
    rpc.epoch++;
}
