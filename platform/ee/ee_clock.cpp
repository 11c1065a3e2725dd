// Virtual clock of the host EE kernel: vertical blanks and one-shot events.
//
// NTSC blanks come 1001/60000 s apart, computed from the blank index since the
// last rate change (floor(k * 50,050,000 / 3) ns), so they never drift; PAL
// blanks every 20,000,000 ns. Each blank start is followed by the blank end
// 1,430,000 ns later (about 22 of the 262.5 lines of an NTSC field). The field
// begun by blank n (counted from 1 since EeKernelInit) is odd when n is odd.
// Events due at the same time run blank start first, then blank end, then host
// events in the order they were scheduled.
#include <algorithm>

#include "platform/ee/ee_kernel_internal.h"

namespace ee {

namespace {

constexpr int64_t kBlankLength = 1430000;
constexpr int64_t kPalPeriod = 20000000;

int64_t blankOffset(int64_t k) { return g.pal ? k * kPalPeriod : k * 50050000 / 3; }

bool later(const Event& a, const Event& b) { return a.when > b.when || (a.when == b.when && a.seq > b.seq); }

void vblankStart() {
    int64_t t = g.nextStart;
    ++g.blanks;
    if (g.palWanted != g.pal) {
        // A new rate counts from this blank.
        g.pal = g.palWanted;
        g.anchor = t;
        g.nextIndex = 0;
    }
    g.nextStart = g.anchor + blankOffset(++g.nextIndex);
    g.nextEnd = t + kBlankLength;
    latchIntc(INTC_VBLANK_S);
    if (g.vblankCb && !g.cbPending) {
        g.cbPending = true;
        g.cbSeq = ++g.pendSeq;
    }
}

}  // namespace

void resetClock() {
    g.now = 0;
    g.pal = g.palWanted = false;
    g.anchor = 0;
    g.nextIndex = 1;
    g.nextStart = blankOffset(1);
    g.nextEnd = kNever;
    g.blanks = 0;
    g.epoch = 0;
}

int64_t nextEventTime() {
    int64_t t = std::min(g.nextStart, g.nextEnd);
    if (!g.events.empty()) t = std::min(t, g.events.front().when);
    return t;
}

bool processOneDue() {
    int64_t host = g.events.empty() ? kNever : g.events.front().when;
    int64_t t = std::min({g.nextStart, g.nextEnd, host});
    if (t > g.now) return false;
    if (t == g.nextStart) {
        vblankStart();
    } else if (t == g.nextEnd) {
        g.nextEnd = kNever;
        latchIntc(INTC_VBLANK_E);
    } else {
        std::pop_heap(g.events.begin(), g.events.end(), later);
        const Event& e = g.events.back();
        g.fired.push_back(Fired{e.cb, e.data, ++g.pendSeq});
        g.events.pop_back();
    }
    return true;
}

void advanceOne() {
    g.now = std::max(g.now, nextEventTime());
    ++g.epoch;
    deliver();
}

}  // namespace ee

using namespace ee;

int64_t EeClockNow() { return g.now; }

void EeClockSetPal(bool pal) {
    enterQuiet();
    g.palWanted = pal;
}

bool EeClockIsPal() { return g.palWanted; }

uint32_t EeVblankCount() { return g.blanks; }

int EeOddField() { return static_cast<int>(g.blanks & 1); }

int EeScheduleEvent(int64_t when, void (*callback)(void* data), void* data) {
    enterQuiet();
    if (!callback) return KE_ERROR;
    g.events.push_back(Event{when, ++g.eventSeq, callback, data});
    std::push_heap(g.events.begin(), g.events.end(), later);
    return g.nextEventId++;
}
