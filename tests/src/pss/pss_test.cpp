// The stream movie player: its audio path (ADPCM, the IOP buffer, mono,
// pause), time stamps and PAL cadence on their own, and whole movies played
// from a test disc with the pad, the display and the sound input watched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "platform/cdvd/cd_host_dirs.h"
#include "platform/cdvd/cd_packfile.h"
#include "platform/cdvd/libcdvd.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_sif_dma.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_mem.h"
#include "platform/pad/libpad.h"
#include "platform/pad/pad_script.h"
#include "platform/sound/sd_remote.h"
#include "src/movie/movie_mpeg.h"
#include "src/nr/nr_allocator.h"
#include "src/pss/pss_work.h"
#include "src/sys/s_main.h"
#include "src/sys/s_pad.h"
#include "zu/cd/zu_filesect.h"
#include "tools/lib/pss_builder.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

namespace {

alignas(64) PssCommonWork unit_work;

class PssAudio : public testing::Test {
protected:
    void SetUp() override {
        PssSetWorkAddress(&unit_work);
        SdRemoteReset();
        EeSifDmaReset();
        ASSERT_EQ(audioDecInit(), 1);
    }
    void TearDown() override {
        audioDecQuit();
        PssSetWorkAddress(nullptr);
    }
    // Appends bytes to a PCM channel as its callback would.
    static int Put(AudioDec* ad, const std::vector<u8>& b) {
        u8 *p0, *p1;
        int l0, l1;
        audioDecBeginPut(ad, &p0, &l0, &p1, &l1);
        const int n = CopyToArea(p0, l0, p1, l1, b.data(), static_cast<int>(b.size()), nullptr, 0);
        audioDecEndPut(ad, n);
        return n;
    }
    static std::vector<u8> Header() {
        std::vector<u8> h(PSS_AUDIO_HEADER, 0xEE);
        std::memcpy(h.data(), "SShd", 4);
        return h;
    }
    static s16 IopSample(int addr) {
        s16 v;
        std::memcpy(&v, IopMemPtr(static_cast<uint32_t>(addr), 2), 2);
        return v;
    }
};

// Reference decoding of one block, written from the format's description.
std::vector<s16> RefBlock(const u8* b, int& s1, int& s2) {
    static const int k0[5] = {0, 60, 115, 98, 122}, k1[5] = {0, 0, -52, -55, -60};
    std::vector<s16> out;
    const int shift = b[0] & 15, filter = b[0] >> 4;
    for (int i = 0; i < 28; i++) {
        int n = (b[2 + i / 2] >> (4 * (i & 1))) & 15;
        if (n >= 8) n -= 16;
        const int e = shift == 15 ? 0 : static_cast<int>(std::trunc(n * 4096.0 / std::pow(2.0, shift)));
        const s16 v = static_cast<s16>(e + ((k0[filter] * s1 + k1[filter] * s2) >> 6));
        out.push_back(v);
        s2 = s1;
        s1 = v;
    }
    return out;
}

TEST_F(PssAudio, AdpcmTableFiltersAndTheDummyBlock) {
    for (int shift = 0; shift < 16; shift++) {
        for (int nib = 0; nib < 16; nib++) {
            const int n = nib >= 8 ? nib - 16 : nib;
            const int want = shift == 15 ? 0 : static_cast<int>(std::trunc(n * 4096.0 / std::pow(2.0, shift)));
            EXPECT_EQ(PssAdpcmTable(shift, nib), want) << shift << " " << nib;
        }
    }
    // Every filter and a spread of shifts, from a running history.
    for (int filter = 0; filter < 5; filter++) {
        for (int shift : {0, 4, 9, 12, 13, 14, 15}) {
            u8 b[16] = {static_cast<u8>(filter << 4 | shift), 0};
            for (int i = 2; i < 16; i++) b[i] = static_cast<u8>(i * 37 + filter * 11 + shift);
            AdpcmDecWork w{1200, -700};
            int s1 = 1200, s2 = -700;
            const std::vector<s16> want = RefBlock(b, s1, s2);
            s16 got[28] = {};
            ASSERT_EQ(adpcmDecDecode(&w, b, got, 16), 56);
            EXPECT_EQ(std::vector<s16>(got, got + 28), want) << filter << " " << shift;
            EXPECT_EQ(w.dH, s1);
            EXPECT_EQ(w.dL, s2);
        }
    }
    // A block of 14 x 0x77 ends the unit; its flags still decide the history.
    for (int flags : {0, 1}) {
        u8 unit[32] = {0x12, 0};
        for (int i = 2; i < 16; i++) unit[i] = 0x35;
        unit[16] = 0x00;
        unit[17] = static_cast<u8>(flags);
        std::memset(unit + 18, 0x77, 14);
        AdpcmDecWork w{0, 0};
        s16 out[56] = {};
        EXPECT_EQ(adpcmDecDecode(&w, unit, out, 32), 56);
        EXPECT_EQ(w.dH == 0 && w.dL == 0, flags == 1) << flags;
    }
    // A filter above 4 skips its block's samples.
    u8 bad[16] = {0x50, 0};
    AdpcmDecWork w{5, 6};
    s16 out[28];
    EXPECT_EQ(adpcmDecDecode(&w, bad, out, 16), 0);
}

// A unit decoded both channels at once matches the reference block by block:
// the quiet, loud (wrapping) and mixed-filter units, a dummy or an unknown
// filter in either channel, and the end flag, each from a running history.
TEST_F(PssAudio, AdpcmUnitMatchesTheReferenceForBothChannels) {
    struct Case {
        const char* name;
        u8 head[4];      // byte 0 of each block: left 0, left 1, right 0, right 1
        int dummy;       // block made of 0x77 (-1: none)
        int end_flag;    // block with flag bit 0 (-1: none)
        u8 data;         // seed of the sample nibbles (0: nearly all 7s)
    };
    const Case cases[] = {
        {"quiet", {0x4C, 0x3B, 0x2A, 0x1C}, -1, -1, 3},
        {"loud wraps", {0x40, 0x41, 0x30, 0x20}, -1, -1, 7},
        {"filter 0", {0x08, 0x0E, 0x0F, 0x09}, -1, -1, 11},
        {"shifts 13 and 14", {0x4D, 0x2E, 0x3D, 0x1E}, -1, -1, 5},
        {"right dummy", {0x4C, 0x3B, 0x2A, 0x1C}, 3, -1, 13},
        {"left dummy first", {0x4C, 0x3B, 0x2A, 0x1C}, 0, -1, 17},
        {"unknown filter", {0x4C, 0x5B, 0x2A, 0x1C}, -1, -1, 19},
        {"left ends", {0x4C, 0x3B, 0x2A, 0x1C}, -1, 1, 23},
        {"right ends", {0x4C, 0x3B, 0x2A, 0x1C}, -1, 3, 29},
        {"every nibble 7", {0x40, 0x20, 0x40, 0x30}, -1, -1, 0},
    };
    for (const Case& c : cases) {
        u8 unit[64];
        for (int i = 0; i < 64; i++) unit[i] = c.data ? static_cast<u8>(i * c.data + (i >> 3) * 91) : (i % 16 == 15 ? 0x67 : 0x77);
        for (int j = 0; j < 4; j++) {
            unit[16 * j] = c.head[j];
            unit[16 * j + 1] = j == c.end_flag ? 1 : 0;
        }
        if (c.dummy >= 0) std::memset(unit + 16 * c.dummy + 2, 0x77, 14);
        AdpcmDecWork w[2] = {{1200, -700}, {-30000, 25000}};
        s16 got[2][56];
        std::memset(got, 0x5A, sizeof got);
        adpcmDecDecodeUnit(w, unit, got[0], got[1]);
        for (int ch = 0; ch < 2; ch++) {
            int s1 = ch ? -30000 : 1200, s2 = ch ? 25000 : -700;
            std::vector<s16> want;
            int flags = 0;
            for (int j = 0; j < 2; j++) {
                const u8* b = unit + 32 * ch + 16 * j;
                flags = b[1];
                if (block_is_dummy(b + 2)) break;
                if ((b[0] >> 4) > 4) continue;
                const std::vector<s16> part = RefBlock(b, s1, s2);
                want.insert(want.end(), part.begin(), part.end());
            }
            if (flags & 1) s1 = s2 = 0;
            EXPECT_EQ(std::vector<s16>(got[ch], got[ch] + want.size()), want) << c.name << " " << ch;
            EXPECT_EQ(w[ch].dH, s1) << c.name << " " << ch;
            EXPECT_EQ(w[ch].dL, s2) << c.name << " " << ch;
        }
    }
}

TEST_F(PssAudio, PcmGoesToTheIopInWholeBlocksWithoutItsHeader) {
    pss_work->audio_type[0] = PSS_AU_PCM;
    AudioDec* ad = &pss_work->audioDecs[0];
    ASSERT_EQ(audioDecCreate(ad, 0, pss_work->adpcmBuff[0], PSS_ADPCM_BUF, pss_work->audioBuff[0], PSS_AUDIO_BUF,
                             PSS_IOP_AUDIO),
              1);
    EXPECT_EQ(Put(ad, Header()), PSS_AUDIO_HEADER);
    EXPECT_EQ(ad->state, AU_STATE_PRESET);
    std::vector<u8> pcm(1023);
    for (size_t i = 0; i < pcm.size(); i++) pcm[i] = static_cast<u8>(i * 7 + 1);
    Put(ad, pcm);
    EXPECT_EQ(audioDecSendToIOP(ad), 0) << "1023 bytes are less than a block";
    Put(ad, std::vector<u8>(1024, 0x11));   // 2047 held
    EXPECT_EQ(audioDecSendToIOP(ad), 1024);
    EXPECT_EQ(ad->count, 1023);
    EXPECT_EQ(std::memcmp(IopMemPtr(static_cast<uint32_t>(ad->iopBuff), 16), pcm.data(), 16), 0)
        << "the IOP buffer starts with the samples, never the header";
    EXPECT_FALSE(audioDecIsPreset(ad));
    audioDecDelete(ad);
}

TEST_F(PssAudio, MonauralAveragesEachPairRoundingUp) {
    pss_work->audio_type[0] = PSS_AU_PCM;
    pss_work->is_monaural = 1;
    AudioDec* ad = &pss_work->audioDecs[0];
    ASSERT_EQ(audioDecCreate(ad, 0, pss_work->adpcmBuff[0], PSS_ADPCM_BUF, pss_work->audioBuff[0], PSS_AUDIO_BUF,
                             PSS_IOP_AUDIO),
              1);
    Put(ad, Header());
    std::vector<u8> block(1024, 0);
    const s16 l = 3, r = -2, l2 = -3, r2 = 2;
    std::memcpy(&block[0], &l, 2);
    std::memcpy(&block[512], &r, 2);
    std::memcpy(&block[2], &l2, 2);
    std::memcpy(&block[514], &r2, 2);
    Put(ad, block);
    EXPECT_EQ(audioDecSendToIOP(ad), 1024);
    EXPECT_EQ(IopSample(ad->iopBuff), 1);
    EXPECT_EQ(IopSample(ad->iopBuff + 512), 1);
    EXPECT_EQ(IopSample(ad->iopBuff + 2), 0) << "(-3 + 2 + 1) / 2";
    audioDecDelete(ad);
}

TEST_F(PssAudio, PauseResumesWhereTheInputStoodAndResetStartsOver) {
    pss_work->audio_type[0] = PSS_AU_PCM;
    pss_work->volumes[0] = pss_work->volumes[1] = 0x7FFF;
    AudioDec* ad = &pss_work->audioDecs[0];
    ASSERT_EQ(audioDecCreate(ad, 0, pss_work->adpcmBuff[0], PSS_ADPCM_BUF, pss_work->audioBuff[0], PSS_AUDIO_BUF,
                             PSS_IOP_AUDIO),
              1);
    audioDecStart(ad);
    EXPECT_TRUE(SdRemoteBlockActive(0));
    EXPECT_EQ(SdRemoteValue(0x8010, 0xF80), 0x7FFF);
    EXPECT_EQ(SdRemoteValue(0x8010, 0xF81), 0) << "channel 1 has no audio: its core's input stays silent";
    const int64_t t = EeClockNow();
    while (EeClockNow() < t + 50000000) EeSpin();   // 50 ms of input
    audioDecPause(ad);
    EXPECT_FALSE(SdRemoteBlockActive(0));
    EXPECT_GT(ad->iopPausePos, 9000);
    EXPECT_LT(ad->iopPausePos, PSS_IOP_AUDIO);
    audioDecResume(ad);
    EXPECT_EQ(sceSdRemote(1, 0x8100, 0), ad->iopBuff + ad->iopPausePos) << "the input goes on from there";
    audioDecReset(ad);
    EXPECT_EQ(ad->iopPausePos, 0);
    EXPECT_EQ(ad->state, AU_STATE_HEADER);
    audioDecStart(ad);
    EXPECT_EQ(sceSdRemote(1, 0x8100, 0), ad->iopBuff);
    audioDecReset(ad);
    audioDecDelete(ad);
}

TEST(PssVideo, TimeStampRingRefusesThe513thAndTrimsOverwrittenEntries) {
    PssSetWorkAddress(&unit_work);
    ViBuf f{};
    viBufCreate(&f, unit_work.viBufData, unit_work.viBufTag, PSS_VI_BLOCKS, unit_work.timeStamp, PSS_N_TS);
    for (int i = 0; i < PSS_N_TS; i++) {
        const TimeStamp ts{i, i, i * 16, 16};
        ASSERT_EQ(viBufPutTs(&f, &ts), 1) << i;
    }
    const TimeStamp extra{999, 999, 0, 16};
    EXPECT_EQ(viBufPutTs(&f, &extra), 0);
    EXPECT_EQ(f.count_ts, PSS_N_TS);
    // Data written over the oldest entries' bytes takes them away.
    viBufReset(&f);
    const TimeStamp a{1, 1, 0, 100}, b{2, 2, 100, 100}, over{3, 3, 0, 150};
    viBufPutTs(&f, &a);
    viBufPutTs(&f, &b);
    viBufPutTs(&f, &over);
    EXPECT_EQ(f.count_ts, 2);
    EXPECT_EQ(f.ts[1].pos, 150);
    EXPECT_EQ(f.ts[1].len, 50);
    const TimeStamp none{-1, -1, 300, 10};
    viBufPutTs(&f, &none);
    EXPECT_EQ(f.count_ts, 2) << "a packet without stamps is not stored";
    // Trimming on its own, as the ring wraps over b (150 to 200): its first
    // 30 bytes, then the rest; the newest stamp (0 to 150) lies outside.
    const TimeStamp part{9, 9, 150, 30}, rest{9, 9, 180, 20};
    viBufModifyPts(&f, &part);
    EXPECT_EQ(f.count_ts, 2);
    EXPECT_EQ(f.ts[1].pos, 180);
    EXPECT_EQ(f.ts[1].len, 20);
    EXPECT_EQ(f.ts[1].pts, 2) << "a trimmed stamp keeps its times";
    viBufModifyPts(&f, &rest);
    EXPECT_EQ(f.count_ts, 1);
    EXPECT_EQ(f.ts[2].len, 150);
    EXPECT_EQ(f.ts[2].pts, 3) << "nothing stored by the trim itself";
    viBufDelete(&f);
    PssSetWorkAddress(nullptr);
}

TEST(PssVideo, PalShowsSomeFramesForOneField) {
    PssSetWorkAddress(&unit_work);
    for (int omode : {SCE_GS_NTSC, SCE_GS_PAL}) {
        PssSetOMode(omode);
        retimer_reset();
        std::vector<int> fields;
        int total = 0;
        for (int frame = 0; frame < 3000; frame++) {
            const int n = retimer_numFieldsInFrame();
            fields.push_back(n);
            total += n;
            for (int i = 0; i < n; i++) retimer_advance();
        }
        if (omode == SCE_GS_NTSC) {
            EXPECT_EQ(total, 6000);
        } else {
            EXPECT_EQ(std::vector<int>(fields.begin(), fields.begin() + 7), (std::vector<int>{2, 2, 2, 1, 2, 2, 1}));
            EXPECT_NEAR(total / 3000.0, 1.668, 0.001);
        }
    }
    PssSetWorkAddress(nullptr);
}

TEST(PssReadBuf, PutsAndGetsStayWithinTheRing) {
    ReadBuf& rb = unit_work.readBuf;
    readBufCreate(&rb);
    u8* p = nullptr;
    EXPECT_EQ(readBufBeginGet(&rb, &p), 0);
    EXPECT_EQ(readBufBeginPut(&rb, &p), PSS_READ_BUF);
    EXPECT_EQ(p, rb.data);
    EXPECT_EQ(readBufEndPut(&rb, PSS_READ_BUF - 100), PSS_READ_BUF - 100);
    EXPECT_EQ(readBufGetPutSize(&rb, 65536), 100) << "the room up to the ring's end";
    EXPECT_EQ(readBufEndGet(&rb, 1000), 1000);
    EXPECT_EQ(readBufEndPut(&rb, 5000), 1100) << "no more than the free space";
    EXPECT_EQ(rb.put, 1000) << "wrapped";
    EXPECT_EQ(readBufBeginGet(&rb, &p), PSS_READ_BUF);
    EXPECT_EQ(p, rb.data + 1000) << "the oldest byte";
    EXPECT_EQ(readBufEndGet(&rb, PSS_READ_BUF + 1), PSS_READ_BUF) << "no more than it holds";
    EXPECT_EQ(readBufBeginPut(&rb, &p), PSS_READ_BUF);
    EXPECT_EQ(p, rb.data + 1000);
    readBufDelete(&rb);
}

TEST(PssVideo, CopyToAreaCopiesOnlyWhatFits) {
    u8 d0[4], d1[8];
    const u8 s0[3] = {1, 2, 3}, s1[6] = {4, 5, 6, 7, 8, 9};
    EXPECT_EQ(CopyToArea(d0, 4, d1, 8, s0, 3, s1, 6), 9);
    EXPECT_EQ(d0[3], 4);
    EXPECT_EQ(d1[4], 9);
    EXPECT_EQ(CopyToArea(d0, 4, d1, 4, s0, 3, s1, 6), 0);
}

// ---- Whole movies ------------------------------------------------------------------------

// Buttons held while the decoder's frameCount is in [press_from,
// press_until); `again` is pressed for two blanks `again_after` blanks later.
struct PlayLog {
    int vsyncs = 0;
    int first_shown_pictures = -1, first_shown_audio = -1;   // at the first shown frame
    int press_from = -1, press_until = -1;
    u16 button = PAD_START;
    int first = -1;
    int hold_vsyncs = -1;   // >= 0: the first press lasts that many blanks
    u16 again = 0;
    int again_after = 0;
    u16 mid = 0;   // pressed for two blanks halfway to `again`
    u16 held = 0;
    int abort_after = 0;   // > 0: the movie is aborted at that many blanks
};
PlayLog play_log;

// Movies of every length and sound arrangement: read whole before two
// pictures are decoded (short, silent), read whole long before their last
// picture is shown (long, silent), with less sound than an IOP buffer, with
// every sound pack first but all of it fitting the rings, and with sound
// that fills its rings.
struct LengthCase {
    const char* file;
    int w, h, pictures;
    int audio0, audio1;
    double lead;
};
constexpr LengthCase LENGTH_CASES[] = {
    {"SILENT1.PSS", 64, 32, 1, 0, 0, mk::PSS_AUDIO_LEAD},
    {"SILENT2.PSS", 64, 32, 2, 0, 0, mk::PSS_AUDIO_LEAD},
    {"SILENT6.PSS", 64, 32, 6, 0, 0, mk::PSS_AUDIO_LEAD},
    {"SILENT30.PSS", 320, 240, 30, 0, 0, mk::PSS_AUDIO_LEAD},
    {"SILENT90.PSS", 64, 32, 90, 0, 0, mk::PSS_AUDIO_LEAD},
    {"PCM1.PSS", 64, 32, 1, PSS_AU_PCM, 0, mk::PSS_AUDIO_LEAD},
    {"ADPCM6.PSS", 64, 32, 6, PSS_AU_PCM, PSS_AU_ADPCM, mk::PSS_AUDIO_LEAD},
    {"FIRST4.PSS", 64, 32, 4, PSS_AU_PCM, 0, mk::PSS_SOUND_FIRST},
    {"PCM90.PSS", 64, 32, 90, PSS_AU_PCM, PSS_AU_ADPCM, mk::PSS_AUDIO_LEAD},
};

class PssPlay : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = testing::TempDir() + "pss_disc";
        std::string error;
        ASSERT_TRUE(CdPackWriteTestDisc(dir, error)) << error;
        mkdir((dir + "/MOVIE").c_str(), 0755);
        const mk::PssAudioDesc pcm[2] = {{1, 440}, {0, 0}};
        const mk::PssAudioDesc both[2] = {{1, 440}, {2, 220}};
        mk::MovieDesc desc;
        desc.w = 320;
        desc.h = 240;
        desc.pictures = 40;
        Write("MOVIE/A.PSS", mk::PssBuild(desc, pcm));
        Write("MOVIE/B.PSS", mk::PssBuild(desc, both));
        Write("MOVIE/TINY.PSS", {0, 0, 1, 0xB9});
        mk::MovieDesc sea;
        sea.w = 32;
        sea.h = 32;
        sea.pictures = 3;
        Write("MOVIE/SEA.M2V", mk::MovieEncode(sea));
        desc.w = 720;
        desc.h = 480;
        desc.pictures = 4;
        Write("MOVIE/BIG.PSS", mk::PssBuild(desc, pcm));
        desc.w = 1280;   // 1120 macroblocks, as many as 640 x 448
        desc.h = 224;
        Write("MOVIE/WIDE.PSS", mk::PssBuild(desc, pcm));
        desc.w = 64;
        desc.h = 32;
        desc.pictures = 12;
        Write("MOVIE/SOUND1ST.PSS", mk::PssBuild(desc, pcm, mk::PSS_SOUND_FIRST));
        for (const LengthCase& c : LENGTH_CASES) {
            desc.w = c.w;
            desc.h = c.h;
            desc.pictures = c.pictures;
            const mk::PssAudioDesc audio[2] = {{c.audio0, 440}, {c.audio1, 220}};
            Write(std::string("MOVIE/") + c.file, mk::PssBuild(desc, audio, c.lead));
        }
        ASSERT_TRUE(CdPackLoadTable(dir, error)) << error;
        CdHostSetDiscDir(dir);
        CdHostSetHostDir(dir);
        zuCdFileSectInit();
        PadQuit();
        PadHostReset();
        Init();
        PadScript script;
        ASSERT_TRUE(PadScriptParse("0 0 plug analog\n", script, error)) << error;
        origin = EeVblankCount();
        PadHostSetScript(script, origin);
    }
    static void TearDownTestSuite() {
        Tini();
        PadQuit();
        PadHostReset();
    }
    static void Write(const std::string& name, const mk::Bytes& b) {
        std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }
    // Plays a file with port 0's skip (START) and pause (TRIANGLE) buttons.
    static const PssResult* Play(const char* file, int audio1 = 0, int mode = 0, u32 pause = PAD_TRIANGLE,
                                 int audio0 = PSS_AU_PCM) {
        void* work = zuMalloc(PssWorkSize());
        PssSetWorkAddress(work);
        PssInit();
        PssSetOMode(zuGraphicOMode());
        PssSetDispPsm(zuGraphicDispBufferPsm());
        PssSetTextureBaseAddress(zuGraphicDrawPageAddress());
        PssSetDispPageAddress(zuGraphicDispPageAddress());
        PssSetFile(file);
        PssSetAudioType(0, audio0);
        PssSetAudioType(1, audio1);
        PssSetPadAssign(0, PAD_START, pause);
        PssSetVSyncCallback(on_vsync);
        const int blocks = zuMemBlockCount();
        const int threads = EeLiveThreadCount();
        PssMain(mode);
        EXPECT_EQ(EeLiveThreadCount(), threads) << "the player's threads are gone";
        EXPECT_EQ(IpuLiveDecoders(), 0);
        EXPECT_EQ(zuMemBlockCount(), blocks);
        PssSetWorkAddress(nullptr);
        zuFree(work);
        return PssGetResult();
    }
    static void set_pad(u16 want) {
        PlayLog& l = play_log;
        if (want == l.held) return;
        PadScriptEvent e{};
        e.vblank = EeVblankCount() - origin + 1;
        e.op = PAD_OP_RELEASE;
        e.buttons = l.held;
        if (l.held) PadHostAppendEvent(e);
        e.op = PAD_OP_HOLD;
        e.buttons = want;
        if (want) PadHostAppendEvent(e);
        l.held = want;
    }
    static void on_vsync(int) {
        PlayLog& l = play_log;
        l.vsyncs++;
        if (l.abort_after > 0 && l.vsyncs >= l.abort_after) videoDecAbort(&pss_work->videoDec);
        if (l.first_shown_pictures < 0 && PssGetResult()->frames_shown > 0) {
            l.first_shown_pictures = pss_mpeg.pictures;
            l.first_shown_audio = PssGetResult()->audio_sent[0];
        }
        const int fc = pss_mpeg.pictures ? pss_mpeg.frameCount : -1;
        u16 want = fc >= l.press_from && fc < l.press_until ? l.button : 0;
        if (want && l.first < 0) l.first = l.vsyncs;
        if (l.hold_vsyncs >= 0 && l.first >= 0 && l.vsyncs >= l.first + l.hold_vsyncs) want = 0;
        if (l.again && l.first >= 0 && l.vsyncs >= l.first + l.again_after && l.vsyncs < l.first + l.again_after + 2)
            want = l.again;
        const int half = l.first + l.again_after / 2;
        if (l.mid && l.first >= 0 && l.vsyncs >= half && l.vsyncs < half + 2) want = l.mid;
        set_pad(want);
    }
    void SetUp() override { play_log = PlayLog{}; }
    void TearDown() override { set_pad(0); }
    static std::string dir;
    static uint32_t origin;
};
std::string PssPlay::dir;
uint32_t PssPlay::origin;

TEST_F(PssPlay, PlaysToTheEndWithItsSoundAndPicturesInPace) {
    const uint32_t switches = GsDisplaySwitchCount();
    const PssResult* r = Play("cdrom0:/movie/a.pss");
    EXPECT_EQ(GsDisplaySwitchCount() - switches, 40u) << "single-buffered, each shown frame is a display switch";
    EXPECT_EQ(r->opened, 1);
    EXPECT_GE(play_log.first_shown_pictures, 2) << "the display starts with both frame slots decoded";
    EXPECT_GE(play_log.first_shown_audio, PSS_IOP_AUDIO) << "and the sound preloaded";
    EXPECT_EQ(r->pictures, 40);
    EXPECT_EQ(r->frames_shown, 40);
    EXPECT_EQ(r->skipped, 0);
    EXPECT_GE(r->audio_sent[0], PSS_IOP_AUDIO) << "the IOP buffer was filled before the start";
    EXPECT_EQ(r->audio_sent[1], 0);
    EXPECT_EQ(SdRemoteBlockStarts(0) > 0, true);
    EXPECT_EQ(SdRemoteBlockStarts(1), 0) << "no second channel";
    // Two channels, the second ADPCM.
    r = Play("cdrom0:/movie/b.pss", PSS_AU_ADPCM);
    EXPECT_EQ(r->pictures, 40);
    EXPECT_GE(r->audio_sent[1], PSS_IOP_AUDIO);
}

TEST_F(PssPlay, NamesWithoutADeviceAreHostFilesAndDiscNamesAreMadeUpper) {
    CdHostLogClear();
    Play("cdrom0:\\movie\\tiny.pss");
    bool searched = false;
    for (const std::string& e : CdHostLog()) searched |= e == "search \\MOVIE\\TINY.PSS;1";
    EXPECT_TRUE(searched);
    CdHostLogClear();
    const PssResult* r = Play("cdrom0:\\MOVIE\\TINY.PSS;1");
    for (const std::string& e : CdHostLog()) EXPECT_NE(e, "search \\MOVIE\\TINY.PSS;1;1") << "the version is kept";
    EXPECT_EQ(r->opened, 1);
    r = Play("MOVIE/TINY.PSS");
    EXPECT_EQ(r->opened, 1) << "host0:MOVIE/TINY.PSS";
    EXPECT_EQ(r->pictures, 0) << "a file of 4 bytes ends after the flush";
    r = Play("MOVIE/NONE.PSS");
    EXPECT_EQ(r->opened, 0);
    // Disc streaming that cannot be set up ends the movie at once.
    CdHostRefuseStream(1);
    r = Play("cdrom0:/movie/a.pss");
    EXPECT_EQ(r->opened, 0);
    EXPECT_EQ(r->pictures, 0);
    // A name longer than the player keeps is refused, never cut.
    r = Play("MOVIE/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.PSS");
    EXPECT_EQ(r->opened, 0);
}

// A silent movie is read whole before its twelfth picture: the pad acts
// until its display ends.
TEST_F(PssPlay, SkipOnlyAfterTwelvePicturesAndOnlyOnAPress) {
    struct Case {
        const char* file;
        int audio0, pictures;
        int from, until;
        int mode;
        bool skipped;
    };
    const Case cases[] = {
        // held from the fourth picture on: never a new press after the guard
        {"cdrom0:/movie/a.pss", PSS_AU_PCM, 40, 3, 1000, 0, false},
        {"cdrom0:/movie/a.pss", PSS_AU_PCM, 40, 5, 7, 0, false},      // pressed and let go early
        {"cdrom0:/movie/a.pss", PSS_AU_PCM, 40, 11, 13, 0, true},     // pressed once the twelfth picture is decoded
        {"cdrom0:/movie/a.pss", PSS_AU_PCM, 40, 15, 17, 1, false},    // another mode masks every button
        {"cdrom0:/movie/silent30.pss", 0, 30, 11, 13, 0, true},
    };
    for (const Case& c : cases) {
        play_log = PlayLog{};
        play_log.press_from = c.from;
        play_log.press_until = c.until;
        const PssResult* r = Play(c.file, 0, c.mode, PAD_TRIANGLE, c.audio0);
        EXPECT_EQ(r->skipped, c.skipped ? 1 : 0) << c.file << " " << c.from;
        if (c.skipped) EXPECT_LT(r->pictures, c.pictures);
        else EXPECT_EQ(r->pictures, c.pictures) << c.from;
        TearDown();
    }
}

TEST_F(PssPlay, PauseWithSkipOnlyPausesAndSkipWhilePausedDoesNothing) {
    for (const char* file : {"cdrom0:/movie/a.pss", "cdrom0:/movie/silent90.pss"}) {
        play_log = PlayLog{};
        play_log.button = PAD_START | PAD_TRIANGLE;
        play_log.press_from = 14;
        play_log.press_until = 1000;
        play_log.hold_vsyncs = 2;
        play_log.again = PAD_TRIANGLE;
        play_log.again_after = 40;
        play_log.mid = PAD_START;
        const bool silent = std::strstr(file, "silent");
        const PssResult* r = Play(file, 0, 0, PAD_TRIANGLE, silent ? 0 : PSS_AU_PCM);
        EXPECT_EQ(r->skipped, 0) << file;
        EXPECT_EQ(r->paused, 2) << file << ": paused, then resumed";
        EXPECT_EQ(r->pictures, silent ? 90 : 40) << file;
        EXPECT_EQ(r->frames_shown, r->pictures) << file;
        TearDown();
    }
}

// Larger than a frame slot in blocks (720 x 480), or within its blocks but
// wider than its 640 pixels (whose upload would leave the texture area).
TEST_F(PssPlay, APictureLargerThanAFrameSlotAbortsTheMovie) {
    for (const char* file : {"cdrom0:/movie/big.pss", "cdrom0:/movie/wide.pss"}) {
        const PssResult* r = Play(file);
        EXPECT_EQ(r->opened, 1) << file;
        EXPECT_EQ(r->pictures, 0) << file;
        EXPECT_EQ(r->frames_shown, 0) << file;
    }
}

// The sound rings fill before two pictures are decoded and nothing more is
// demultiplexed: the stall ends the movie as a broken one (the pad could not,
// before its twelfth picture). The callback stops a run that would not end.
TEST_F(PssPlay, AMovieWhoseSoundComesFirstEndsAtTheStall) {
    play_log.abort_after = 2000;
    const PssResult* r = Play("cdrom0:/movie/sound1st.pss");
    EXPECT_EQ(r->opened, 1);
    EXPECT_LT(play_log.vsyncs, 2000) << "it ended by itself";
    EXPECT_GT(play_log.vsyncs, 60) << "after the stall's time";
    EXPECT_EQ(r->frames_shown, 0);
}

// Every decoded picture is shown, whatever the movie's length and sound, and
// the movie ends when its last frame has been shown (no stall's time-out).
TEST_F(PssPlay, EveryLengthAndSoundShowsEveryPicture) {
    for (const LengthCase& c : LENGTH_CASES) {
        play_log = PlayLog{};
        play_log.abort_after = 1000;
        const std::string file = std::string("cdrom0:/movie/") + c.file;
        const PssResult* r = Play(file.c_str(), c.audio1, 0, PAD_TRIANGLE, c.audio0);
        EXPECT_EQ(r->pictures, c.pictures) << c.file;
        EXPECT_EQ(r->frames_shown, c.pictures) << c.file;
        EXPECT_LT(play_log.vsyncs, 2 * c.pictures + 60) << c.file << ": the stall's time is some 125 blanks";
        EXPECT_EQ(r->audio_sent[0] > 0, c.audio0 != 0) << c.file;
        EXPECT_EQ(r->audio_sent[1] > 0, c.audio1 != 0) << c.file;
    }
}

TEST_F(PssPlay, A320x240PictureUploadsItsBlocksColumnByColumn) {
    PssSetWorkAddress(&unit_work);
    PssSetTextureBaseAddress(0x2000);
    setImageTag(&unit_work.voBufTag[0], &unit_work.voBufData[0], 0, 320, 240);
    // TRXPOS writes (A+D, register 0x51) in packet order: x outer, y inner.
    std::vector<std::pair<int, int>> at;
    for (const u_long128& q : unit_work.voBufTag[0].pk0) {
        u64 w[2];
        std::memcpy(w, &q, 16);
        if (w[1] == 0x51) at.emplace_back(static_cast<int>(w[0] >> 32 & 0x7FF), static_cast<int>(w[0] >> 48 & 0x7FF));
    }
    ASSERT_EQ(at.size(), 20u * 15u);
    for (size_t i = 0; i < at.size(); i++) {
        EXPECT_EQ(at[i].first, static_cast<int>(i / 15) * 16) << i;
        EXPECT_EQ(at[i].second, static_cast<int>(i % 15) * 16) << i;
    }
    PssSetWorkAddress(nullptr);
}

TEST_F(PssPlay, ClearingGsMemoryLeavesEveryByteZero) {
    const bool drawing = GsDrawEnabled();
    GsDrawSetEnabled(true);
    std::memset(GsMem(), 0x5A, GS_MEM_SIZE);
    clearGsMem();
    const uint8_t* m = GsMem();
    size_t left = 0;
    for (size_t i = 0; i < GS_MEM_SIZE; i++) left += m[i] != 0;
    EXPECT_EQ(left, 0u);
    GsDrawSetEnabled(drawing);
}

// A movie object read by file name owns its stream and frees it; the
// archive's and the data layer's streams are never its own (MovieObject).
TEST_F(PssPlay, AMovieReadByFileNameFreesItsStream) {
    const int blocks = zuMemBlockCount();
    MovieMpeg* m = NR::ZuMallocNew<MovieMpeg>();
    ASSERT_TRUE(m->ReadByFileName("MOVIE/SEA.M2V", false));
    EXPECT_EQ(m->GetFileID(), 0u);
    EXPECT_EQ(zuMemBlockCount(), blocks + 4) << "object, stream, work area, frame";
    int plays = 0;
    while (!m->Play()) plays++;
    EXPECT_EQ(plays, 3);
    m->~MovieMpeg();
    zuFree(m);
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

// Blanks without a decoded frame are counted in frd and show nothing new; a
// frame is shown at the next blank and its slot freed when its upload ends.
TEST_F(PssPlay, BlanksWithoutAFrameAreCountedAsMissed) {
    void* work = zuMalloc(PssWorkSize());
    PssSetWorkAddress(work);
    PssCommonWork* w = pss_work;
    voBufCreate(&w->voBuf, w->voBufData, w->voBufTag, 2);
    PssDisplayClear();
    setImageTag(&w->voBufTag[0], &w->voBufData[0], 0, 64, 32);
    setImageTag(&w->voBufTag[0], &w->voBufData[0], 1, 64, 32);
    startDisplay(1);
    for (int i = 0; i < 3; i++) vblankHandler(INTC_VBLANK_S);
    EXPECT_EQ(w->frd, 3);
    voBufIncCount(&w->voBuf);
    vblankHandler(INTC_VBLANK_S);
    EXPECT_EQ(w->frd, 3) << "a frame was there";
    EXPECT_EQ(w->voBufTag[0].status, VO_STATUS_FREE) << "taken for display";
    handler_endimage(1);
    EXPECT_EQ(w->voBuf.count, 0) << "its slot is free once its upload is sent";
    endDisplay();
    EXPECT_EQ(w->frd, 0);
    PssSetWorkAddress(nullptr);
    zuFree(work);
}

// Decoders whose owners sit in the engine heap (a soft reset frees it whole)
// are freed by the engine's quit: none is left behind (the leak check).
TEST(PssDecoders, TheEnginesQuitFreesEveryLiveDecoder) {
    sceMpeg a, b;
    ASSERT_EQ(sceMpegCreate(&a, nullptr, 0), 0);
    ASSERT_EQ(sceMpegCreate(&b, nullptr, 0), 0);
    EXPECT_EQ(IpuLiveDecoders(), 2);
    IpuDeleteAllDecoders();   // the owners' records are left as they are
    EXPECT_EQ(IpuLiveDecoders(), 0);
}

// The parser reads up to 64 bytes past each input slice: a stream held
// exactly in its buffer whose last picture runs on, by its stuffing, into a
// last slice of only the sequence end code is decoded without a read past it.
TEST(PssDecoders, TheParserReadsNothingPastTheStream) {
    mk::MovieDesc desc;
    desc.pictures = 6;
    mk::Bytes es = mk::MovieEncode(desc);
    ASSERT_GT(es.size(), 4u);
    const size_t len = (es.size() + 4095) / 4096 * 4096 + 4;
    es.insert(es.end() - 4, len - es.size(), 0);
    ASSERT_EQ(es.size() % 4096, 4u);
    std::unique_ptr<u8[]> bs(new u8[es.size()]);   // nothing readable after it
    std::memcpy(bs.get(), es.data(), es.size());
    sceMpeg mp;
    ASSERT_EQ(sceMpegCreate(&mp, nullptr, 0), 0);
    sceMpegAddBs(&mp, reinterpret_cast<const u_long128*>(bs.get()), static_cast<int>(es.size()));
    std::vector<u8> frame(4 * 64 * 32);
    int pictures = 0;
    while (!sceMpegIsEnd(&mp) && sceMpegGetPicture(&mp, reinterpret_cast<u_long128*>(frame.data()), 8) == 0)
        pictures++;
    EXPECT_EQ(pictures, 6);
    sceMpegDelete(&mp);
}

TEST_F(PssPlay, UnalignedWorkIsRefused) {
    void* work = zuMalloc(PssWorkSize() + 64);
    PssSetWorkAddress(static_cast<u8*>(work) + 16);
    PssSetFile("cdrom0:/movie/a.pss");
    PssMain(0);
    EXPECT_EQ(PssGetResult()->opened, 0);
    zuFree(work);
}

}  // namespace
