// Runs effect packet kernels and reads back what the GS took: a kernel
// writes into a scratchpad or a main-memory effect packet, the packet is
// sent and the task queue drained, and the run returns the GS register
// writes and the primitives drawn since it began, with the effect scratch
// stack's depth before and after. World and view space coincide (a fixed
// camera), so tests place points in view space. A test program that
// includes this puts EFCT_PACKET_FLUSH_CHECK() in one of its files and wraps
// _Z10SprPkFlushv and _Z13SprPkFlushAllv in its wrap.txt: every flush then
// fails the test when the scratchpad half passed its 256 quadwords.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gs/gs_regs.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_spad.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_task.h"
#include "tests/support/wrap_real.h"
#include "zu/scene/zu_scene.h"

enum class EfctPacketKind { Scratchpad, MainMemory };

struct EfctPacketResult {
    std::vector<GsWrite> writes;   // non-private GS writes, in order
    size_t prims = 0;              // primitives drawn
    int depthBefore = 0, depthAfter = 0;

    std::vector<uint64_t> Values(int reg) const {
        std::vector<uint64_t> v;
        for (const GsWrite& w : writes)
            if (w.reg == reg) v.push_back(w.value);
        return v;
    }
    std::vector<int> Regs() const {
        std::vector<int> r;
        for (const GsWrite& w : writes) r.push_back(w.reg);
        return r;
    }
};

// The most quadwords a scratchpad half held at a flush, over the program's run.
inline int& EfctPacketHalfMax() {
    static int most = 0;
    return most;
}

// The SprPkFlush and SprPkFlushAll calls counted by the wraps.
struct EfctPacketFlushCalls {
    int flush = 0, flushAll = 0;
};
inline EfctPacketFlushCalls& EfctPacketFlushCount() {
    static EfctPacketFlushCalls calls;
    return calls;
}

// The quadwords written into the current half of the open scratchpad packet.
inline int EfctPacketHalfQwc() {
    const SprPkWork* w = SprPkWorkPointer();
    if (!w || !w->pk) return 0;
    const auto* pk = static_cast<const sceVif1Packet*>(w->pk);
    const u_long128* half = w->flip ? w->spr_half : w->spr_top;
    return static_cast<int>((reinterpret_cast<const char*>(pk->pCurrent) - reinterpret_cast<const char*>(half)) / 16);
}

#define EFCT_PACKET_FLUSH_CHECK()                                                                  \
    extern "C" {                                                                                   \
    void __real__Z10SprPkFlushv();                                                                 \
    void __real__Z13SprPkFlushAllv();                                                              \
    static void efct_packet_half_check() {                                                         \
        const SprPkWork* w = SprPkWorkPointer();                                                   \
        if (!w || w->ch != 1) return;                                                              \
        const int q = EfctPacketHalfQwc();                                                         \
        if (q > EfctPacketHalfMax()) EfctPacketHalfMax() = q;                                      \
        EXPECT_LE(q, w->spr_qwc) << "a scratchpad half ran past its end";                           \
    }                                                                                              \
    void __wrap__Z10SprPkFlushv() {                                                                \
        EfctPacketFlushCount().flush++;                                                            \
        efct_packet_half_check();                                                                  \
        __real__Z10SprPkFlushv();                                                                  \
    }                                                                                              \
    void __wrap__Z13SprPkFlushAllv() {                                                             \
        EfctPacketFlushCount().flushAll++;                                                         \
        efct_packet_half_check();                                                                  \
        __real__Z13SprPkFlushAllv();                                                               \
    }                                                                                              \
    }                                                                                              \
    TEST_WRAP_REAL(SprPkFlush);                                                                    \
    TEST_WRAP_REAL(SprPkFlushAll)

// World space is view space.
inline void EfctPacketFixedCamera() { zuSetWorldViewMatrix(&zu_unit_matrix); }

// kernel(EfctGifPacket*) writes into the packet record pk (a kernel's
// argument block may embed it), made fresh of the given kind; with openTag
// the run opens (and closes) the A+D tag the kernel writes into.
template <class Kernel>
EfctPacketResult EfctPacketRunOn(EfctPacketKind kind, EfctGifPacket& pk, Kernel kernel, bool openTag = false) {
    EfctPacketResult r;
    TaskPause();
    TaskStart();
    GsRecordClear();
    pk = EfctGifPacket{};
    if (kind == EfctPacketKind::Scratchpad)
        EfctSpadPacketInit(&pk, 0x8000);
    else
        EfctGifPacketInit(&pk, 0x8000);
    if (openTag) (kind == EfctPacketKind::Scratchpad ? EfctPacketOpenGifTag2 : EfctPacketOpenGifTag)(&pk);
    r.depthBefore = EfctSpadStackDepth();
    kernel(&pk);
    r.depthAfter = EfctSpadStackDepth();
    if (kind == EfctPacketKind::Scratchpad) {
        if (openTag) EfctSPadPacketCloseGifTag(&pk);
        EfctSPadPacketDestroy(&pk);
    } else {
        if (openTag) EfctPacketCloseGifTag(&pk);
        EfctGifPacketDestroy(&pk);
    }
    TaskPause();
    TaskStart();
    const GsFrame& f = GsRecordCurrent();
    for (const GsWrite& w : f.writes)
        if (!w.priv) r.writes.push_back(w);
    r.prims = f.prims.size();
    return r;
}

// As EfctPacketRunOn, into a packet of the run's own.
template <class Kernel>
EfctPacketResult EfctPacketRun(EfctPacketKind kind, Kernel kernel, bool openTag = false) {
    EfctGifPacket pk{};
    return EfctPacketRunOn(kind, pk, kernel, openTag);
}
