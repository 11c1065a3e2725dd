// Movie decoding: one 640 x 448 picture decoded and converted to RGB32
// blocks, the conversion alone, and one second of stereo ADPCM decoded,
// beside copies of the bytes they produce (BM_FrameMemcpy copies the same
// 1,146,880-byte frame).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/ipu/libmpeg.h"
#include "src/pss/pss_work.h"
#include "tools/lib/pss_builder.h"

namespace {

constexpr int W = 640, H = 448;
// 48000 / 56 truncates to 857, so the extra one rounds up to 858 units, room for 48,048 samples a
// channel.
constexpr int ADPCM_UNITS = 48000 / 56 + 1;   // one second of 56-sample units
// 48,000 samples of two channels at two bytes each: 192,000 bytes.
constexpr int PCM_SECOND = 48000 * 4;

void BM_MoviePicture640x448(benchmark::State& state) {
    mk::MovieDesc desc;
    desc.w = W;
    desc.h = H;
    desc.pictures = 30;
    const mk::Bytes bs = mk::MovieEncode(desc);
    // Each quadword holds four 32-bit pixels, so 71,680 of them make the frame.
    std::vector<u_long128> frame(W * H / 4);
    sceMpegInit();
    sceMpeg mp;
    sceMpegCreate(&mp, nullptr, 0);
    sceMpegAddBs(&mp, reinterpret_cast<const u_long128*>(bs.data()), static_cast<int>(bs.size()));
    for (auto _ : state) {
        // The stream holds only 30 pictures and the run may ask for more. At its end the decoder
        // is reset and fed the same bytes again, with the clock stopped so that the refill is not
        // timed.
        if (sceMpegIsEnd(&mp)) {
            state.PauseTiming();
            sceMpegReset(&mp);
            sceMpegAddBs(&mp, reinterpret_cast<const u_long128*>(bs.data()), static_cast<int>(bs.size()));
            state.ResumeTiming();
        }
        // The size is given in 16 x 16 macroblocks: 640 * 448 / 256 = 1,120.
        sceMpegGetPicture(&mp, frame.data(), W * H / 256);
        benchmark::ClobberMemory();
    }
    sceMpegDelete(&mp);
}

void BM_MovieYuvToRgb640x448(benchmark::State& state) {
    // Chroma is halved both ways, so u and v are 320 x 224 with a stride of W / 2.
    std::vector<u8> y(W * H), u(W * H / 4), v(W * H / 4), out(W * H * 4);
    for (size_t i = 0; i < y.size(); i++) y[i] = static_cast<u8>(i * 7);
    for (size_t i = 0; i < u.size(); i++) {
        u[i] = static_cast<u8>(i * 3);
        v[i] = static_cast<u8>(i * 5);
    }
    for (auto _ : state) {
        IpuYuvToRgb32Blocks(y.data(), W, u.data(), v.data(), W / 2, W, H, out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 4);
}

void BM_MovieAdpcmSecond(benchmark::State& state) {
    const mk::PssAudioDesc a{2, 440};
    const mk::Bytes stream = mk::PssAudioStream(a, 48000 + 56);
    const u8* units = stream.data() + PSS_AUDIO_HEADER;
    std::vector<s16> pcm(ADPCM_UNITS * 112);
    for (auto _ : state) {
        // Zeroed for each pass, so that every iteration decodes from the same state; within a pass
        // it carries over from unit to unit.
        AdpcmDecWork work[2] = {};
        s16* out = pcm.data();
        for (int i = 0; i < ADPCM_UNITS - 1; i++) {
            // A 64-byte step covers both channels. Their samples are not interleaved: 56 of one,
            // then 56 of the other, hence the advance of 112.
            adpcmDecDecodeUnit(work, units + i * 64, out, out + 56);
            out += 112;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PCM_SECOND);
}

void BM_MovieAdpcmSecondMemcpy(benchmark::State& state) {
    // Both buffers are written here, before the timed loop first touches them.
    std::vector<u8> a(PCM_SECOND, 1), b(PCM_SECOND);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), PCM_SECOND);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PCM_SECOND);
}

}  // namespace

BENCHMARK(BM_MoviePicture640x448)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovieYuvToRgb640x448)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovieAdpcmSecond)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovieAdpcmSecondMemcpy)->Unit(benchmark::kMicrosecond);
