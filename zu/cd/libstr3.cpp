/*
 * Carries out one disc read at a time as a state machine that moves one step per wakeup.
 * SdStrCdRead only stores the request and raises SdStr3EeReadStat; the vertical-blank hooks then
 * wake read_thread, whose step() gets the drive from the stream module, reads a chunk, hands the
 * drive back and goes on until the count is reached or a break ends it. Callers, thread and RPC
 * end function share w. SdStrCdInit comes first, and a blocking SdStrCdSync on a running request
 * depends on the hooks being called.
 */
#include "zu/cd/libstr3.h"

#include <cstring>

#include "platform/ee/ee_kernel.h"
#include "zu/sys/zu_system.h"

namespace {

constexpr int READ_THREAD_STACK = 4 * 1024;
constexpr int BIND_TRIES = 600;   // vertical blanks the stream module gets to appear
constexpr int SECTOR = 2048;

enum {   // remote functions of the stream module
    SDSTR3_ASK_AGAIN = 0,
    SDSTR3_REQUEST = 1,
    SDSTR3_RELEASE = 2,
};

const SdStr3Work initial_work = [] {
    SdStr3Work w{};
    w.SdStr3EeReadDiv = 1000;
    w.SdStr3EeReadDivRest = 200;
    w.thread_id = -1;
    w.SdStr3ZuSemaId = -1;
    return w;
}();

SdStr3Work w = initial_work;

// Sixteen words fill exactly one 64-byte data cache line, so the reply the IOP writes by DMA
// shares its line with no other variable.
alignas(64) u_int SdStr3SifRes[16];
alignas(16) u_char read_thread_stack[READ_THREAD_STACK];

// End function of every call to the stream module (interrupt context).
void sdstr3_ret(void*) {
    if (SdStr3SifRes[0] == 1) w.SdStr3EeReadAllow = 1;
}

bool call_busy() { return sceSifCheckStatRpc(&w.sdstr3_sifbd.rpcd) != 0; }

// Does not wait for the reply; sdstr3_ret picks it up later. Every call uses the same client
// record, which is why step() checks call_busy() before each one.
bool call(unsigned int fno) {
    FlushCache(0);
    return sceSifCallRpc(&w.sdstr3_sifbd, fno, SIF_RPCM_NOWAIT, nullptr, 0, SdStr3SifRes, sizeof SdStr3SifRes,
                         sdstr3_ret, nullptr) == 0;
}

int chunk_for(int remaining) {
    // With div 1000 and rest 200, 2300 sectors are read as 1000, 1000 and 300, while 2200 go as
    // 1000 and 1200, because 1200 is still within div + rest.
    int div = w.SdStr3EeReadDiv;
    return div == 0 || remaining <= div + w.SdStr3EeReadDivRest ? remaining : div;
}

// One step of the read; states 0 and 7 are the request's start and end.
void step() {
    switch (w.state) {
    case 0:
        w.sector = w.request.sector;
        w.dest = static_cast<u_char*>(w.request.buf);
        w.chunk = chunk_for(w.request.count);
        w.done = 0;
        w.state = 1;
        [[fallthrough]];
    case 1:
        // Nothing has been granted for this chunk yet, so a break can end the request without a
        // release.
        if (w.SdStr3EeReadBreak) {
            w.state = 7;
            break;
        }
        // Cleared before the call, because the end function may set it from an interrupt as soon
        // as the reply arrives.
        w.SdStr3EeReadAllow = 0;
        if (!call_busy() && call(SDSTR3_REQUEST)) w.state = 2;
        break;
    case 2:
        if (w.SdStr3EeReadAllow) w.state = 3;
        else if (!call_busy()) call(SDSTR3_ASK_AGAIN);
        break;
    case 3:
        // The drive is held here, so a break goes on through state 4 to the release in state 5
        // instead of straight to the end.
        if (w.SdStr3EeReadBreak) {
            w.state = 4;
        } else if (sceCdDiskReady(1) == SCECdComplete &&
                   sceCdRead(static_cast<u_int>(w.sector), static_cast<u_int>(w.chunk), w.dest, &w.sdstr3_cdrmode) == 1) {
            w.SdStr3EeReading = 1;
            w.state = 4;
        }
        break;
    case 4: {
        if (sceCdSync(1)) break;
        int error = sceCdGetError();
        // A failed chunk is read again while the drive is still ours; after a
        // break the request ends whatever the drive reported.
        if (error != SCECdErNO && error != SCECdErABRT && !w.SdStr3EeReadBreak) {
            w.state = 3;
        } else {
            w.SdStr3EeReading = 0;
            w.state = 5;
        }
        break;
    }
    case 5:
        if (!call_busy() && call(SDSTR3_RELEASE)) w.state = 6;
        break;
    case 6:
        if (w.SdStr3EeReadBreak) {
            w.state = 7;
            break;
        }
        w.done += w.chunk;
        if (w.done < w.request.count) {
            w.sector += w.chunk;
            w.dest += static_cast<size_t>(w.chunk) * SECTOR;
            w.chunk = chunk_for(w.request.count - w.done);
            w.state = 1;
        } else {
            w.state = 7;
        }
        break;
    case 7:
        w.SdStr3EeReadAllow = 0;
        w.SdStr3EeReadStat = 0;
        w.SdStr3EeReading = 0;
        w.state = 0;
        break;
    }
}

void read_thread(void*) {
    for (;;) {
        SleepThread();
        if (w.SdStr3EeReadStat) step();
    }
}

void wake(bool interrupt) {
    if (w.SdStr3EeReadStat) {
        if (interrupt) iWakeupThread(w.thread_id);
        else WakeupThread(w.thread_id);
    }
    SemaParam p;
    std::memset(&p, 0, sizeof p);
    if (interrupt) iReferSemaStatus(w.SdStr3ZuSemaId, &p);
    else ReferSemaStatus(w.SdStr3ZuSemaId, &p);
    // Signals only at a count of zero or less, so vertical blanks with nobody waiting do not pile
    // up.
    if (p.currentCount <= 0) {
        if (interrupt) iSignalSema(w.SdStr3ZuSemaId);
        else SignalSema(w.SdStr3ZuSemaId);
    }
}

}  // namespace

int SdStrCdInit() {
    if (w.SdStr3EeReadUse) return 0;
    w.thread_id = zuCreateThread(read_thread, read_thread_stack, READ_THREAD_STACK, SDSTR3_THREAD_PRIORITY, 0);
    std::memset(&w.sdstr3_cdrmode, 0, sizeof w.sdstr3_cdrmode);
    w.SdStr3EeReadStat = 0;
    w.state = 0;
    zuStartThread(w.thread_id, &w.request);
    w.SdStr3ZuSemaId = zuCreateSema(1, 0, 0);
    // From here on the hooks act, so the thread and the semaphore have to exist first.
    w.SdStr3EeReadUse = 1;
    // The module may not serve yet right after it was loaded; give it time,
    // but not for ever.
    for (int tries = 0;; tries++) {
        if (sceSifBindRpc(&w.sdstr3_sifbd, SDSTR3_SERVER, 0) < 0) EeHalt("SdStrCdInit: binding the stream module failed");
        if (w.sdstr3_sifbd.serve) break;
        if (tries == BIND_TRIES) EeHalt("SdStrCdInit: the stream module does not answer");
        EeSpin();
    }
    return 0;
}

void SdStrCdQuit() {
    if (!w.SdStr3EeReadUse) return;
    if (w.thread_id > 0) zuTerminateDeleteThread(w.thread_id);
    if (w.SdStr3ZuSemaId > 0) DeleteSema(w.SdStr3ZuSemaId);
    w = initial_work;
}

int SdStrCdRead(int sector, int count, void* buf) {
    if (!w.SdStr3EeReadUse || w.SdStr3EeReadStat) return 0;
    w.request = SdStr3Request{sector, count, buf};
    w.SdStr3EeReadBreak = 0;
    w.SdStr3EeReading = 0;
    // Raised last: from here on the thread may start on the request, which must be complete by
    // then.
    w.SdStr3EeReadStat = 1;
    return 1;
}

int SdStrCdSync(int mode) {
    if (!w.SdStr3EeReadUse) return -1;
    if (!w.SdStr3EeReadStat) return 0;
    if (mode == 1) return w.SdStr3EeReadStat;
    while (w.SdStr3EeReadStat) WaitSema(w.SdStr3ZuSemaId);
    return 0;
}

int SdStrCdBreak() {
    if (w.SdStr3EeReadBreak || !w.SdStr3EeReading) return -1;
    int r = sceCdBreak();
    // Set even when sceCdBreak refuses; step() then stops after the chunk in hand and skips the
    // rest.
    w.SdStr3EeReadBreak = 1;
    return r;
}

int SdStrSetDiv(int div, int rest) {
    w.SdStr3EeReadDiv = div;
    w.SdStr3EeReadDivRest = rest;
    return 0;
}

void SdStrVsync() {
    if (w.SdStr3EeReadUse) wake(false);
}

void SdStriVsync() {
    if (w.SdStr3EeReadUse) wake(true);
}

const SdStr3Work* SdStrWork() { return &w; }
