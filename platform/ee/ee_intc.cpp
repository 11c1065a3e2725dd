// Interrupt handler chains, masks and delivery of the host EE kernel.
//
// A cause or DMA channel that fires is latched once (a second firing before
// delivery merges with the first, as the hardware's status bit does) and is
// delivered when interrupts are on and its mask bit is set. A vertical blank
// that arrives while its cause is disabled is not latched; a DMA end stays
// pending until its channel is enabled. Everything pending is delivered in
// arrival order, each handler chain in chain order, on the host thread that
// reaches the delivery point.
#include <bit>
#include <initializer_list>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel_internal.h"

namespace ee {

namespace {

bool present(const Source& s, int id) {
    for (const Handler& h : s.chain)
        if (h.id == id) return true;
    return false;
}

// Handlers may add or remove handlers; a snapshot keeps the walk well defined
// (removed ones are skipped, added ones wait for the next delivery).
void runChain(const Source& s, int arg) {
    Handler snap[kMaxHandlers];
    size_t n = s.chain.size();
    for (size_t i = 0; i < n; ++i) snap[i] = s.chain[i];
    for (size_t i = 0; i < n; ++i) {
        if (!present(s, snap[i].id)) continue;
        if (snap[i].fn(arg) != 0) break;
    }
}

enum Kind { NONE, INTC, DMAC, CALLBACK, EVENT };

}  // namespace

void latchIntc(int cause) {
    uint32_t bit = uint32_t{1} << cause;
    if (!g.intc[cause].enabled || (g.intcPending & bit)) return;
    g.intcPending |= bit;
    g.intc[cause].seq = ++g.pendSeq;
}

bool hasWork() {
    return (g.intcPending | g.dmacPending) != 0 || g.cbPending || g.firedHead < g.fired.size() ||
           nextEventTime() <= g.now;
}

void dispatch() {
    if (g.inInterrupt || !g.intsOn) return;
    for (;;) {
        uint64_t best = ~uint64_t{0};
        Kind kind = NONE;
        int index = 0;
        for (uint32_t m = g.intcPending; m; m &= m - 1) {
            int c = std::countr_zero(m);
            if (g.intc[c].enabled && g.intc[c].seq < best) best = g.intc[c].seq, kind = INTC, index = c;
        }
        for (uint32_t m = g.dmacPending; m; m &= m - 1) {
            int c = std::countr_zero(m);
            if (g.dmac[c].enabled && g.dmac[c].seq < best) best = g.dmac[c].seq, kind = DMAC, index = c;
        }
        if (g.cbPending && g.cbSeq < best) best = g.cbSeq, kind = CALLBACK;
        if (g.firedHead < g.fired.size() && g.fired[g.firedHead].seq < best) kind = EVENT;
        if (kind == NONE) break;

        g.inInterrupt = true;
        switch (kind) {
        case INTC:
            g.intcPending &= ~(uint32_t{1} << index);
            runChain(g.intc[index], index);
            break;
        case DMAC:
            g.dmacPending &= ~(uint32_t{1} << index);
            runChain(g.dmac[index], index);
            break;
        case CALLBACK:
            g.cbPending = false;
            g.vblankCb(INTC_VBLANK_S);
            break;
        case EVENT: {
            Fired f = g.fired[g.firedHead++];
            f.cb(f.data);
            break;
        }
        case NONE:
            break;
        }
        g.inInterrupt = false;
    }
    if (g.firedHead && g.firedHead == g.fired.size()) {
        g.fired.clear();
        g.firedHead = 0;
    }
}

void deliver() {
    dispatch();
    while (processOneDue()) dispatch();
}

bool canEverWake() {
    if (!g.intsOn) return false;
    if (!g.events.empty() || g.vblankCb) return true;
    for (int c : {INTC_VBLANK_S, INTC_VBLANK_E})
        if (g.intc[c].enabled && !g.intc[c].chain.empty()) return true;
    return false;
}

}  // namespace ee

using namespace ee;

namespace {

int addHandler(Source* sources, int limit, int which, EeHandler fn, int next) {
    enter();
    if (which < 0 || which >= limit || !fn) return KE_ERROR;
    std::vector<Handler>& chain = sources[which].chain;
    if (chain.size() >= static_cast<size_t>(kMaxHandlers)) return KE_NO_RESOURCE;
    Handler h{g.nextHandlerId++, fn};
    auto at = chain.end();
    if (next == -1) {
        at = chain.begin();
    } else if (next > 0) {
        for (auto it = chain.begin(); it != chain.end(); ++it)
            if (it->id == next) at = it;
    }
    chain.insert(at, h);
    return h.id;
}

int removeHandler(Source* sources, int limit, int which, int hid) {
    enter();
    if (which < 0 || which >= limit) return KE_ERROR;
    std::vector<Handler>& chain = sources[which].chain;
    for (auto it = chain.begin(); it != chain.end(); ++it) {
        if (it->id == hid) {
            chain.erase(it);
            return 0;
        }
    }
    return KE_ERROR;
}

int setEnabled(Source* sources, int limit, int which, bool on) {
    if (which < 0 || which >= limit) return KE_ERROR;
    bool changed = sources[which].enabled != on;
    sources[which].enabled = on;
    return changed ? 1 : 0;
}

// Unmasking lets what was held back through at once.
int unmask(Source* sources, int limit, int which) {
    Thread* self = enter();
    int r = setEnabled(sources, limit, which, true);
    if (r == 1 && !g.inInterrupt && !self->kill && hasWork()) {
        deliver();
        preempt(self);
    }
    return r;
}

}  // namespace

int AddIntcHandler(int cause, EeHandler handler, int next) {
    return addHandler(g.intc, INTC_MAX, cause, handler, next);
}
int RemoveIntcHandler(int cause, int hid) { return removeHandler(g.intc, INTC_MAX, cause, hid); }
int EnableIntc(int cause) { return unmask(g.intc, INTC_MAX, cause); }
int DisableIntc(int cause) {
    enter();
    return setEnabled(g.intc, INTC_MAX, cause, false);
}
int iEnableIntc(int cause) {
    enterQuiet();
    return setEnabled(g.intc, INTC_MAX, cause, true);
}
int iDisableIntc(int cause) {
    enterQuiet();
    return setEnabled(g.intc, INTC_MAX, cause, false);
}

int AddDmacHandler(int channel, EeHandler handler, int next) {
    return addHandler(g.dmac, DMAC_MAX, channel, handler, next);
}
int RemoveDmacHandler(int channel, int hid) { return removeHandler(g.dmac, DMAC_MAX, channel, hid); }
int EnableDmac(int channel) { return unmask(g.dmac, DMAC_MAX, channel); }
int DisableDmac(int channel) {
    enter();
    return setEnabled(g.dmac, DMAC_MAX, channel, false);
}
int iEnableDmac(int channel) {
    enterQuiet();
    return setEnabled(g.dmac, DMAC_MAX, channel, true);
}
int iDisableDmac(int channel) {
    enterQuiet();
    return setEnabled(g.dmac, DMAC_MAX, channel, false);
}

int DIntr() {
    enter();
    bool was = g.intsOn;
    g.intsOn = false;
    return was ? 1 : 0;
}

int EI() {
    Thread* self = enter();
    bool was = g.intsOn;
    g.intsOn = true;
    if (!was && !g.inInterrupt && !self->kill) {
        deliver();
        preempt(self);
    }
    return was ? 1 : 0;
}

void EeRaiseDmac(int channel) {
    enterQuiet();
    if (channel < 0 || channel >= DMAC_MAX) EeHalt("EeRaiseDmac: no DMA channel %d", channel);
    uint32_t bit = uint32_t{1} << channel;
    if (g.dmacPending & bit) return;
    g.dmacPending |= bit;
    g.dmac[channel].seq = ++g.pendSeq;
}

int (*EeSetVblankCallback(int (*func)(int)))(int) {
    enterQuiet();
    int (*old)(int) = g.vblankCb;
    g.vblankCb = func;
    if (!func) g.cbPending = false;
    return old;
}
