// Host cost of texture uploads: a 256x256 8-bit and a 512x512 32-bit image
// sent to the GS as the system sends them (A+D set-up of BITBLTBUF, TRXPOS,
// TRXREG and TRXDIR, then IMAGE primitives of at most 32760 quadwords), so
// the swizzle into local memory is included. Beside each, a plain copy of the
// same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/gs/gif.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"

namespace {

constexpr size_t MAX_BYTES = 512 * 512 * 4;

alignas(64) unsigned char image[MAX_BYTES];
alignas(64) unsigned char copy_dst[MAX_BYTES];

void fill_image() {
    static bool done;
    if (done) return;
    for (size_t i = 0; i < MAX_BYTES; i++) image[i] = static_cast<unsigned char>(i * 131 + (i >> 9));
    done = true;
}

void upload(int psm, uint32_t w, uint32_t h) {
    size_t qwc = GsPsmRectBytes(psm, w, h) / 16;
    alignas(16) uint64_t head[10] = {GifTagLo(4, 0, 0, 0, GIF_PACKED, 1), GIF_REG_AD,
                                     uint64_t{0x1000} << 32 | uint64_t{w / 64} << 48 | static_cast<uint64_t>(psm) << 56,
                                     GS_BITBLTBUF, 0, GS_TRXPOS, w | uint64_t{h} << 32, GS_TRXREG, 0, GS_TRXDIR};
    GifPathWrite(GIF_PATH3, head, 5);
    const unsigned char* p = image;
    while (qwc) {
        size_t n = qwc < 32760 ? qwc : 32760;
        alignas(16) uint64_t tag[2] = {GifTagLo(static_cast<uint32_t>(n), n == qwc, 0, 0, GIF_IMAGE, 0), 0};
        GifPathWrite(GIF_PATH3, tag, 1);
        GifPathWrite(GIF_PATH3, p, n);
        p += n * 16;
        qwc -= n;
    }
}

void BM_GsUpload(benchmark::State& state) {
    fill_image();
    GifReset();
    GsRegsReset();
    GsMemInit();
    int psm = static_cast<int>(state.range(0));
    uint32_t w = static_cast<uint32_t>(state.range(1)), h = static_cast<uint32_t>(state.range(2));
    for (auto _ : state) {
        GsRecordClear();
        upload(psm, w, h);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * GsPsmRectBytes(psm, w, h)));
}

// The swizzle alone, without the GIF and the register set-up.
void BM_GsWriteRect(benchmark::State& state) {
    fill_image();
    int psm = static_cast<int>(state.range(0));
    uint32_t w = static_cast<uint32_t>(state.range(1)), h = static_cast<uint32_t>(state.range(2));
    for (auto _ : state) {
        GsMemWriteRect(psm, 0x1000, w / 64, 0, 0, w, h, image);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * GsPsmRectBytes(psm, w, h)));
}

void BM_GsUploadMemcpy(benchmark::State& state) {
    fill_image();
    size_t n = GsPsmRectBytes(static_cast<int>(state.range(0)), static_cast<uint32_t>(state.range(1)),
                              static_cast<uint32_t>(state.range(2)));
    for (auto _ : state) {
        std::memcpy(copy_dst, image, n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

}  // namespace

BENCHMARK(BM_GsUpload)->Args({GS_PSMT8, 256, 256})->Args({GS_PSMCT32, 512, 512})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GsWriteRect)->Args({GS_PSMT8, 256, 256})->Args({GS_PSMCT32, 512, 512})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GsUploadMemcpy)->Args({GS_PSMT8, 256, 256})->Args({GS_PSMCT32, 512, 512})->Unit(benchmark::kMicrosecond);
