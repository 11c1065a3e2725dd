// Host cost of the DMA path: packets built with the packet library in pool
// buffers, merged by the task scheduler into chains of up to nine, walked by
// the DMA model through VIF1 and the GIF into the GS record. Beside it a plain
// copy of the same number of bytes. Counters are quadwords per second.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_regs.h"
#include "platform/pkt/libpkt.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_task.h"
#include "src/sys/s_vsync.h"

namespace {

constexpr int PACKETS = 16;
constexpr int PACKET_BYTES = 32 * 1024;
constexpr int PACKET_QWC = PACKET_BYTES / 16;
constexpr int TOTAL_BYTES = PACKETS * PACKET_BYTES;

alignas(64) u_long128 texels[PACKET_QWC];
alignas(64) unsigned char copy_src[TOTAL_BYTES];
alignas(64) unsigned char copy_dst[TOTAL_BYTES];

struct Env {
    Env() {
        EeMemoryInit();
        EeKernelInit();
        ChangeThreadPriority(0, 41);
        VSyncCallbackInit();
        BufInit();
        TaskInit();
    }
    ~Env() {
        TaskQuit();
        VSyncCallbackQuit();
        EeKernelShutdown();
    }
};

// Register traffic: PRIM once, then colour and position pairs (a sprite per
// two pairs), all as A+D writes in one DIRECT block.
void* register_packet() {
    auto* buf = static_cast<u_long128*>(BufAlloc(PACKET_BYTES));
    sceVif1Packet pk;
    sceVif1PkInit(&pk, buf);
    sceVif1PkCnt(&pk, 0);
    sceVif1PkOpenDirectCode(&pk, 0);
    sceVif1PkOpenGifTag(&pk, PkGifTag(0x1000000000008000ull, 0xe));
    sceVif1PkAddGsAD(&pk, GS_PRIM, GS_PRIM_SPRITE);
    int pairs = (PACKET_QWC - 5) / 2;
    for (int i = 0; i < pairs; i++) {
        sceVif1PkAddGsAD(&pk, GS_RGBAQ, 0x80808080u);
        sceVif1PkAddGsAD(&pk, GS_XYZ2, static_cast<u_long>(i & 0xffff) | (u_long{0x100} << 16));
    }
    sceVif1PkCloseGifTag(&pk);
    sceVif1PkCloseDirectCode(&pk);
    sceVif1PkEnd(&pk, 0);
    sceVif1PkTerminate(&pk);
    return buf;
}

// Texture traffic: one IMAGE primitive carrying texels copied into the packet.
void* image_packet() {
    auto* buf = static_cast<u_long128*>(BufAlloc(PACKET_BYTES));
    sceVif1Packet pk;
    sceVif1PkInit(&pk, buf);
    u_int n = PACKET_QWC - 3;
    sceVif1PkCnt(&pk, 0);
    sceVif1PkAddCode(&pk, VIF_CODE_NOP);
    sceVif1PkAddCode(&pk, VifCodeDirect(n + 1));
    sceVif1PkAddGsPacked(&pk, PkGifTag(n | (1ull << 15) | (2ull << 58), 0));
    std::memcpy(pk.pCurrent, texels, n * 16);
    pk.pCurrent += n * 4;
    sceVif1PkEnd(&pk, 0);
    sceVif1PkTerminate(&pk);
    return buf;
}

int open_gate(void*, int) { return 0; }

// One frame's worth: the packets queue behind a vertical-blank task, so the
// scheduler finds them waiting and joins them.
void run_scheduled(benchmark::State& state, void* (*build)()) {
    Env env;
    for (auto _ : state) {
        GsRecordClear();
        TaskStart();
        TaskAddVSync(open_gate, nullptr);
        TaskAddSync(TASK_CHANNEL_VSYNC, TASK_CHANNEL_VIF1);
        for (int i = 0; i < PACKETS; i++) TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, build(), 1);
        TaskPause();
    }
    state.counters["qw_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * PACKETS * PACKET_QWC, benchmark::Counter::kIsRate);
}

// The same packets sent one by one straight to the channel: building and
// walking without the scheduler's thread switches.
void run_direct(benchmark::State& state, void* (*build)()) {
    Env env;
    sceDmaChan* ch = sceDmaGetChan(DMA_CHANNEL_VIF1);
    ch->chcr.TTE = 1;
    for (auto _ : state) {
        GsRecordClear();
        for (int i = 0; i < PACKETS; i++) {
            void* p = build();
            sceDmaSend(ch, p);
            BufFree(p);
        }
    }
    state.counters["qw_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * PACKETS * PACKET_QWC, benchmark::Counter::kIsRate);
}

void BM_DmaRegisterPacketsScheduled(benchmark::State& state) { run_scheduled(state, register_packet); }
void BM_DmaImagePacketsScheduled(benchmark::State& state) { run_scheduled(state, image_packet); }
void BM_DmaRegisterPacketsDirect(benchmark::State& state) { run_direct(state, register_packet); }
void BM_DmaImagePacketsDirect(benchmark::State& state) { run_direct(state, image_packet); }

void BM_PlainCopy(benchmark::State& state) {
    for (auto _ : state) {
        std::memcpy(copy_dst, copy_src, TOTAL_BYTES);
        benchmark::DoNotOptimize(copy_dst);
        benchmark::ClobberMemory();
    }
    state.counters["qw_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * TOTAL_BYTES / 16, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DmaRegisterPacketsScheduled)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DmaImagePacketsScheduled)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DmaRegisterPacketsDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DmaImagePacketsDirect)->Unit(benchmark::kMicrosecond);
