// The stream movie player's audio path: each channel's packets collected in a
// ring, ADPCM decoded to PCM, and PCM copied into the channel's IOP buffer,
// which the sound processor's block-transfer input plays in a loop.
#include <cstdint>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_sif_dma.h"
#include "platform/sound/sd_remote.h"
#include "src/pss/pss_work.h"

namespace {

// Counts and positions on the way to the IOP are rounded down to this size, because a cut inside a
// block would mix up its left and right halves.
constexpr int PCM_BLOCK = 1024;   // 256 samples of the left channel, then 256 of the right
constexpr int HALF_BLOCK = 512;
constexpr int UNIT = 64;          // two ADPCM blocks of each side
constexpr u32 SD_WAIT = 0x41A;
constexpr uint64_t DUMMY_BYTES = 0x7777777777777777ull;

constexpr int SD_SET_PARAM = 0x8010, SD_SET_SWITCH = 0x8030, SD_SET_CORE_ATTR = 0x8070, SD_VOICE_TRANS = 0x80D0,
              SD_BLOCK_TRANS = 0x80E0, SD_VOICE_TRANS_STATUS = 0x80F0, SD_BLOCK_TRANS_STATUS = 0x8100,
              SD_SET_EFFECT_ATTR = 0x8130;
constexpr int SD_INPUT_VOL_L = 0xF80, SD_INPUT_VOL_R = 0x1080;
constexpr int SD_SPU_INPUT_AREA = 0x4000;

// Handed to sceSdRemote by address, so the order and width of the fields are part of the call.
struct SdEffectAttr {
    int core, mode, depth_L, depth_R, delay, feedback;
};

struct PssAudioWork {
    // Last value sent per core, so that changeInputVolume skips remote calls that would change
    // nothing.
    int last_volume[2];
    int table[16][16];
    int table64[16][16];   // the same entries times 64, as the decoder adds them
    bool table_made;
};
PssAudioWork aw = {{0x10000, 0x10000}, {}, {}, false};

void make_table() {
    if (aw.table_made) return;
    for (int shift = 0; shift < 16; shift++) {
        for (int nib = 0; nib < 16; nib++) {
            // The nibble is signed: 8..15 stand for -8..-1. The division rounds toward zero,
            // unlike a right shift: at shift 13, nibble 15 gives -4096 / 8192 = 0, not -1.
            const int n = nib >= 8 ? nib - 16 : nib;
            aw.table[shift][nib] = shift < 15 ? n * 4096 / (1 << shift) : 0;
            aw.table64[shift][nib] = aw.table[shift][nib] * 64;
        }
    }
    aw.table_made = true;
}

// The IOP memory the player hands out: from the caller's buffer (which then
// advances) or from the IOP heap.
int iop_take(int size, int* owned) {
    PssCommonWork* w = pss_work;
    *owned = 0;
    // Each take moves iop_buff on, so the zero block and the channel buffers lie one after another
    // in the order they were asked for. Such memory is marked as not owned and iop_free leaves it
    // alone.
    if (w->iop_buff) {
        const int at = static_cast<int>(w->iop_buff);
        w->iop_buff += static_cast<u_int>(size);
        return at;
    }
    void* p = sceSifAllocIopHeap(static_cast<unsigned>(size));
    if (!p) return 0;
    *owned = 1;
    return static_cast<int>(reinterpret_cast<uintptr_t>(p));
}

void iop_free(int addr, int owned) {
    if (owned && addr) sceSifFreeIopHeap(reinterpret_cast<void*>(static_cast<uintptr_t>(addr)));
}

// Free space of a ring from `put`, split at its end.
void ring_space(u8* base, int size, int put, int count, u8** ptr0, int* len0, u8** ptr1, int* len1) {
    // With size 100, put 80 and count 30, 70 bytes are free: 20 from offset 80 to the end and 50
    // from the base. The second area is null when the free space does not pass the end.
    const int free = size - count;
    const int first = free < size - put ? free : size - put;
    *ptr0 = base + put;
    *len0 = first;
    *ptr1 = free > first ? base : nullptr;
    *len1 = free - first;
}

// The header area's rest and the whole ring while the 40-byte header is collected.
bool header_space(AudioDec* ad, u8* ring, int size, u8** ptr0, int* len0, u8** ptr1, int* len1) {
    // The second area starts at the ring's base with its full size, which holds only while the
    // ring is empty with its put position at 0.
    if (ad->state != AU_STATE_HEADER) return false;
    *ptr0 = reinterpret_cast<u8*>(&ad->sshd) + ad->hdrCount;
    *len0 = PSS_AUDIO_HEADER - ad->hdrCount;
    *ptr1 = ring;
    *len1 = size;
    return true;
}

// Header bytes first (state 1 once all 40 are in); returns what is left for the ring.
int take_header(AudioDec* ad, int size) {
    if (ad->state != AU_STATE_HEADER) return size;
    // Splits the copied bytes just as header_space laid out the areas: with 30 header bytes held
    // and 100 copied, 10 complete the header and 90 are counted in the ring.
    const int h = size < PSS_AUDIO_HEADER - ad->hdrCount ? size : PSS_AUDIO_HEADER - ad->hdrCount;
    ad->hdrCount += h;
    if (ad->hdrCount == PSS_AUDIO_HEADER) ad->state = AU_STATE_PRESET;
    return size - h;
}

int sd_block_address(int ch) { return sceSdRemote(1, SD_BLOCK_TRANS_STATUS, ch, 0); }

// Moves one demultiplexed packet from the read ring into a channel's ring, through the begin/end
// pair of the PCM or the ADPCM side. A packet that is empty or starts outside the read ring is
// dropped and reported as done with 1; 0 means that nothing could be copied, and the channel's
// counters are then unchanged.
int copy_packet(sceMpegCbData* cb, AudioDec* ad, void (*begin)(AudioDec*, u8**, int*, u8**, int*),
                void (*end)(AudioDec*, int)) {
    const sceMpegCbDataStr* s = reinterpret_cast<const sceMpegCbDataStr*>(cb);
    ReadBuf& rb = pss_work->readBuf;
    const u8* ring_end = rb.data + rb.size;
    if (s->len <= 0 || s->data < rb.data || s->data >= ring_end) return 1;
    // The packet may run over the read ring's end; the part past it, len - s0 bytes, goes on at
    // the ring's base.
    const int s0 = s->len < ring_end - s->data ? s->len : static_cast<int>(ring_end - s->data);
    u8 *p0, *p1;
    int l0, l1;
    begin(ad, &p0, &l0, &p1, &l1);
    const int n = CopyToArea(p0, l0, p1, l1, s->data, s0, rb.data, s->len - s0);
    if (n <= 0) return 0;
    end(ad, n);
    return 1;
}

}  // namespace

int PssAdpcmTable(int shift, int nibble) {
    make_table();
    return aw.table[shift & 15][nibble & 15];
}

int block_is_dummy(const u8* p) {
    uint64_t a, b;   // bytes 0..7 and 6..13: the whole 14 in two compares
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 6, 8);
    return a == DUMMY_BYTES && b == DUMMY_BYTES;
}

namespace {

// True when the block is sure to give 28 samples: its filter number is within the coefficient
// tables and it is not a dummy. Anything else needs the checks in adpcmDecDecode.
bool block_plain(const u8* b) { return (b[0] >> 4) <= 4 && !block_is_dummy(b + 2); }

// One channel's recursion over a block, its table entries read as it goes.
// e + ((k0*s1 + k1*s2) >> 6) is computed as (k0*s1 + (k1*s2 + 64e)) >> 6, the
// same integer, with the second term ready a sample early. With `wrap` off the
// 16-bit wrap is left out of the recursion: samples stay in 16 bits in nearly
// all data, `wide` tells when one did not, and the caller then decodes again
// with the wrap.
template <bool wrap>
struct AdpcmChain {
    const u8* nib = nullptr;
    const int* row = nullptr;
    s16* d = nullptr;
    // s1 is the last sample and s2 the one before it; pre is the part of the next sample that does
    // not depend on s1.
    int k0 = 0, k1 = 0;
    int s1, s2, pre = 0;
    u32 wide = 0;

    explicit AdpcmChain(const int h[2]) : s1(h[0]), s2(h[1]) {}
    int lo(int k) const { return row[nib[k] & 15]; }
    int hi(int k) const { return row[nib[k] >> 4]; }
    // The filter number, the high nibble of the first byte, must be 0..4 here; callers check it.
    // s1, s2 and wide carry over from the block before, while pre is rebuilt because the filter
    // and the shift may have changed.
    void start(const u8* b, s16* out) {
        static constexpr int K0[5] = {0, 60, 115, 98, 122}, K1[5] = {0, 0, -52, -55, -60};
        nib = b + 2;
        row = aw.table64[b[0] & 15];
        k0 = K0[b[0] >> 4];
        k1 = K1[b[0] >> 4];
        d = out;
        pre = k1 * s2 + lo(0);
    }
    // Sample i; `next` is the table entry of sample i + 1 (0 after the last).
    // Unsigned products and sums: once a sample has left 16 bits the ones after
    // it are thrown away, but they must not overflow on the way.
    void step(int i, int next) {
        // With k0 = 115, k1 = -52, s1 = 100, s2 = 50 and a table entry of 10, this is (11500 -
        // 2600 + 640) >> 6 = 149, the same as 10 + (8900 >> 6).
        int out = static_cast<int>(static_cast<u32>(k0) * static_cast<u32>(s1) + static_cast<u32>(pre)) >> 6;
        if (wrap) out = static_cast<s16>(static_cast<u16>(out));
        d[i] = static_cast<s16>(out);
        // A 16-bit sample plus 32768 lies in 0..65535, so a bit above the low 16 gets set only
        // when a sample has left the range, and it stays set.
        wide |= static_cast<u32>(out) + 32768u;
        // Must come before the history shifts: the present s1 is the next sample's s2.
        pre = static_cast<int>(static_cast<u32>(k1) * static_cast<u32>(s1) + static_cast<u32>(next));
        s2 = s1;
        s1 = out;
    }
    void keep(int h[2]) const {
        h[0] = s1;
        h[1] = s2;
    }
};

// The 28 samples of one started block in each chain, the chains interleaved
// so their recursions overlap; each nibble byte read once.
template <class... Chain>
void blocks_run(Chain&... c) {
    // Byte k holds sample 2k in its low nibble and 2k + 1 in its high one. The loop stops at 13
    // because it looks ahead to byte k + 1; the last byte's two samples follow it, the final one
    // with no entry to look ahead to.
    for (int k = 0; k < 13; k++) {
        (c.step(2 * k, c.hi(k)), ...);
        (c.step(2 * k + 1, c.lo(k + 1)), ...);
    }
    (c.step(26, c.hi(13)), ...);
    (c.step(27, 0), ...);
}

void block_decode(const u8* b, s16* d, int h[2]) {
    AdpcmChain<false> c(h);
    c.start(b, d);
    blocks_run(c);
    // The caller's history is written only by keep, so after an overflow the second decode starts
    // from the same h and overwrites the samples in d.
    if (!(c.wide >> 16)) {
        c.keep(h);
        return;
    }
    AdpcmChain<true> w(h);
    w.start(b, d);
    blocks_run(w);
    w.keep(h);
}

}  // namespace

// The history keeps the stored 16-bit samples, so no data can make the
// filters overflow.
int adpcmDecDecode(AdpcmDecWork* pWork, const u8* s, s16* d, int p_len) {
    make_table();
    int h[2] = {pWork->dH, pWork->dL};
    int written = 0;
    int flags = 0;
    for (int at = 0; at + 16 <= p_len; at += 16) {
        const u8* b = s + at;
        // Read before the dummy check, so the end flag of a dummy block still counts below.
        flags = b[1];
        if (block_is_dummy(b + 2)) break;
        if ((b[0] >> 4) > 4) continue;
        block_decode(b, d, h);
        d += 28;
        written += 56;
    }
    // Bit 0 in the flags of the last block looked at clears the history, so the next block starts
    // from silence.
    if (flags & 1) h[0] = h[1] = 0;
    pWork->dH = h[0];
    pWork->dL = h[1];
    return written;
}

void adpcmDecDecodeUnit(AdpcmDecWork* work, const u8* unit, s16* left, s16* right) {
    // The unit holds two left blocks, then two right ones. The interleaved decode cannot stop or
    // skip within a channel, so one odd block sends the whole unit through the checked decoder.
    if (!block_plain(unit) || !block_plain(unit + 16) || !block_plain(unit + 32) || !block_plain(unit + 48)) {
        adpcmDecDecode(&work[0], unit, left, 32);
        adpcmDecDecode(&work[1], unit + 32, right, 32);
        return;
    }
    make_table();
    int h[2][2] = {{work[0].dH, work[0].dL}, {work[1].dH, work[1].dL}};
    // Both channels' recursions interleaved over both of their blocks.
    AdpcmChain<false> l(h[0]), r(h[1]);
    for (int j = 0; j < 2; j++) {
        l.start(unit + 16 * j, left + 28 * j);
        r.start(unit + 32 + 16 * j, right + 28 * j);
        blocks_run(l, r);
    }
    // wide has gathered both blocks, and h still holds the history from before the unit, so both
    // channels can be decoded again from the start with the wrap available.
    if ((l.wide | r.wide) >> 16) {
        for (int j = 0; j < 2; j++) {
            block_decode(unit + 16 * j, left + 28 * j, h[0]);
            block_decode(unit + 32 + 16 * j, right + 28 * j, h[1]);
        }
    } else {
        l.keep(h[0]);
        r.keep(h[1]);
    }
    for (int c = 0; c < 2; c++) {
        // Byte 17 or 49, the flags of each side's second block: the same end rule as in
        // adpcmDecDecode, which also goes by the last block.
        const bool end = unit[32 * c + 17] & 1;
        work[c].dH = end ? 0 : h[c][0];
        work[c].dL = end ? 0 : h[c][1];
    }
}

// Turns ADPCM units into PCM blocks in the same channel's ring. The block being filled sits at the
// put position but is not counted until both halves are full; decCount is how many bytes each half
// has so far, and it carries over between calls.
void adpcmDecode(AudioDec* ad) {
    while (ad->adpcmCount >= UNIT) {
        u8 *p0, *p1;
        int l0, l1;
        audioDecBeginPut(ad, &p0, &l0, &p1, &l1);
        // A unit can finish one block and begin the next, so room for two is needed before
        // anything is taken; otherwise the unit stays in the ADPCM ring for a later call.
        if (l0 < PCM_BLOCK || l0 + l1 < 2 * PCM_BLOCK) return;
        u8 unit[UNIT];
        // In a 4096-byte ring with put at 32 and 64 bytes held, the oldest byte is at 4064: 32
        // bytes come from there and 32 from the base.
        const int oldest = (ad->adpcmPut - ad->adpcmCount + ad->adpcmSize) % ad->adpcmSize;
        const int first = UNIT < ad->adpcmSize - oldest ? UNIT : ad->adpcmSize - oldest;
        std::memcpy(unit, ad->adpcmData + oldest, static_cast<size_t>(first));
        std::memcpy(unit + first, ad->adpcmData, static_cast<size_t>(UNIT - first));
        // Zeroed because a skipped or dummy block writes fewer samples; the rest of the 56 then
        // plays as silence.
        s16 left[56] = {}, right[56] = {};
        adpcmDecDecodeUnit(ad->adpcmWork, unit, left, right);
        ad->adpcmCount -= UNIT;
        const u8* l = reinterpret_cast<const u8*>(left);
        const u8* r = reinterpret_cast<const u8*>(right);
        // A unit gives 112 bytes for each side. After four units decCount is 448, so the fifth
        // puts 64 bytes in this block and 48 in the next.
        const int k = 112 < HALF_BLOCK - ad->decCount ? 112 : HALF_BLOCK - ad->decCount;
        std::memcpy(p0 + ad->decCount, l, static_cast<size_t>(k));
        std::memcpy(p0 + ad->decCount + HALF_BLOCK, r, static_cast<size_t>(k));
        ad->decCount += k;
        if (ad->decCount == HALF_BLOCK) {
            audioDecEndPut(ad, PCM_BLOCK);
            ad->decCount = 0;
        }
        if (k < 112) {   // the unit crossed the block's end: the rest starts the next block
            // p0 was fetched before audioDecEndPut, so the next block is one block further on, or
            // at the second area when the first held just one.
            u8* next = l0 <= PCM_BLOCK ? p1 : p0 + PCM_BLOCK;
            std::memcpy(next, l + k, static_cast<size_t>(112 - k));
            std::memcpy(next + HALF_BLOCK, r + k, static_cast<size_t>(112 - k));
            ad->decCount = 112 - k;
        }
    }
}

void adpcmsDecode() {
    for (int ch = 0; ch < 2; ch++)
        if (pss_work->audio_type[ch]) adpcmDecode(&pss_work->audioDecs[ch]);
}

void audioDecBeginPut(AudioDec* ad, u8** ptr0, int* len0, u8** ptr1, int* len1) {
    if (header_space(ad, ad->data, ad->size, ptr0, len0, ptr1, len1)) return;
    ring_space(ad->data, ad->size, ad->put, ad->count, ptr0, len0, ptr1, len1);
}

void audioDecEndPut(AudioDec* ad, int size) {
    const int n = take_header(ad, size);
    ad->count += n;
    ad->totalBytes += n;
    ad->put = (ad->put + n) % ad->size;
}

void adpcmDecBeginPut(AudioDec* ad, u8** ptr0, int* len0, u8** ptr1, int* len1) {
    if (header_space(ad, ad->adpcmData, ad->adpcmSize, ptr0, len0, ptr1, len1)) return;
    ring_space(ad->adpcmData, ad->adpcmSize, ad->adpcmPut, ad->adpcmCount, ptr0, len0, ptr1, len1);
}

void adpcmDecEndPut(AudioDec* ad, int size) {
    const int n = take_header(ad, size);
    ad->adpcmCount += n;
    ad->adpcmTotalBytes += n;
    ad->adpcmPut = (ad->adpcmPut + n) % ad->adpcmSize;
}

int pcmCallback(sceMpeg*, sceMpegCbData* str, void* data) {
    return copy_packet(str, static_cast<AudioDec*>(data), audioDecBeginPut, audioDecEndPut);
}

int adpcmCallback(sceMpeg*, sceMpegCbData* str, void* data) {
    return copy_packet(str, static_cast<AudioDec*>(data), adpcmDecBeginPut, adpcmDecEndPut);
}

void changeInputVolume(int val0, int val1) {
    // A channel without audio is forced to 0 whatever the caller asks for. The channel number
    // doubles as the core number.
    const int v[2] = {pss_work->audio_type[0] ? val0 : 0, pss_work->audio_type[1] ? val1 : 0};
    for (int core = 0; core < 2; core++) {
        if (v[core] == aw.last_volume[core]) continue;
        sceSdRemote(1, SD_SET_PARAM, SD_INPUT_VOL_L | core, v[core]);
        sceSdRemote(1, SD_SET_PARAM, SD_INPUT_VOL_R | core, v[core]);
        aw.last_volume[core] = v[core];
    }
}

void clearSpuBuffer() {
    // Copies the zero block in IOP memory over the sound processor's input area. It waits before
    // the transfer for an earlier one to finish and after it for its own; both waits give up after
    // SD_WAIT counts and let the other threads run meanwhile.
    u32 t = PssT0();
    while (!sceSdRemote(1, SD_VOICE_TRANS_STATUS, 0, 0) && !PssTimeout(t, SD_WAIT)) switchThread();
    sceSdRemote(1, SD_VOICE_TRANS, 0, 0, pss_work->iopZero, SD_SPU_INPUT_AREA, PSS_IOP_ZERO);
    t = PssT0();
    while (!sceSdRemote(1, SD_VOICE_TRANS_STATUS, 0, 0) && !PssTimeout(t, SD_WAIT)) switchThread();
}

int audioDecInit() {
    PssCommonWork* w = pss_work;
    // Larger than the default channel volumes, so the first changeInputVolume of a movie does not
    // take them for already sent.
    aw.last_volume[0] = aw.last_volume[1] = 0x10000;
    w->iopZero = iop_take(PSS_IOP_ZERO, &w->iopZeroOwned);
    if (!w->iopZero) return 0;
    std::memset(w->zero_buf, 0, sizeof w->zero_buf);
    // The zeros must reach IOP memory before clearSpuBuffer, which transfers from there.
    sendToIOP(w->iopZero, reinterpret_cast<u8*>(w->zero_buf), PSS_IOP_ZERO);
    clearSpuBuffer();
    for (int core = 0; core < 2; core++) {
        SdEffectAttr attr{core, 0x100, 0, 0, 0, 0};
        sceSdRemote(1, SD_SET_EFFECT_ATTR, core, &attr);
    }
    sceSdRemote(1, SD_SET_CORE_ATTR, 2, 0);
    sceSdRemote(1, SD_SET_CORE_ATTR, 3, 0);
    return 1;
}

void audioDecQuit() {
    sceSdRemote(1, SD_SET_CORE_ATTR, 2, 1);
    sceSdRemote(1, SD_SET_CORE_ATTR, 3, 1);
    iop_free(pss_work->iopZero, pss_work->iopZeroOwned);
    pss_work->iopZero = 0;
    pss_work->iopZeroOwned = 0;
}

// Clears the whole record and ties it to the caller's two rings, which audioDecDelete does not
// free; only the IOP buffer is taken here. Returns 0 when there is no IOP memory for it.
int audioDecCreate(AudioDec* ad, int ch, u8* adpcmBuff, int adpcmBuffSize, u8* buff, int buffSize, int iopBuffSize) {
    std::memset(ad, 0, sizeof *ad);
    ad->ch = ch;
    ad->adpcmData = adpcmBuff;
    ad->adpcmSize = adpcmBuffSize;
    ad->data = buff;
    ad->size = buffSize;
    ad->iopBuffSize = iopBuffSize;
    ad->iopBuff = iop_take(iopBuffSize, &ad->iopOwned);
    return ad->iopBuff ? 1 : 0;
}

void audioDecDelete(AudioDec* ad) {
    iop_free(ad->iopBuff, ad->iopOwned);
    ad->iopBuff = 0;
    ad->iopOwned = 0;
}

// Starts the looping block transfer at iopPausePos, which is 0 for a new channel and the stopping
// point after a pause. That is why audioDecResume needs nothing more.
void audioDecStart(AudioDec* ad) {
    changeInputVolume(pss_work->volumes[0], pss_work->volumes[1]);
    sceSdRemote(1, SD_SET_SWITCH, 0x1900 | ad->ch, 0);
    sceSdRemote(1, SD_SET_SWITCH, 0x1B00 | ad->ch, 0);
    const int size = ad->iopBuffSize & ~(PCM_BLOCK - 1);
    const u32 t = PssT0();
    // A negative result is tried again until SD_WAIT counts have passed.
    while (sceSdRemote(1, SD_BLOCK_TRANS, ad->ch, 0x13, ad->iopBuff, size, ad->iopBuff + ad->iopPausePos) < 0 &&
           !PssTimeout(t, SD_WAIT)) {
    }
    ad->state = AU_STATE_PLAY;
}

void audioDecResume(AudioDec* ad) { audioDecStart(ad); }

void audioDecPause(AudioDec* ad) {
    // Any state but preset or play makes audioDecSendToIOP do nothing, so no data is added while
    // paused.
    ad->state = AU_STATE_PAUSE;
    changeInputVolume(0, 0);
    const int addr = sceSdRemote(1, SD_BLOCK_TRANS, ad->ch, 2) & 0xFFFFFF;
    const int pos = addr - ad->iopBuff;
    // Rounded down so that playing resumes at the start of a left half: position 5000 becomes
    // 4096. An address outside the buffer falls back to 0.
    ad->iopPausePos = pos >= 0 && pos < ad->iopBuffSize ? pos & ~(PCM_BLOCK - 1) : 0;
}

void audioDecReset(AudioDec* ad) {
    // Stops the transfer first; the position it saves is then cleared so that the next start is
    // from the buffer's beginning.
    audioDecPause(ad);
    ad->iopPausePos = 0;
    ad->state = AU_STATE_HEADER;
    ad->hdrCount = 0;
    ad->put = ad->count = ad->totalBytes = 0;
    ad->iopLastPos = 0;
    ad->totalBytesSent = 0;
}

// True once a whole IOP buffer has been sent; readMpeg waits for this before it starts the display
// and the sound.
int audioDecIsPreset(AudioDec* ad) { return ad->totalBytesSent >= ad->iopBuffSize; }

int sendToIOP(int dst, u8* src, int size) {
    // Mixes in place, so the source is changed, and expects src to start at a block boundary. The
    // sum is an int and cannot overflow: 100 and 201 give 302 / 2 = 151 on both sides.
    if (pss_work->is_monaural) {
        for (int b = 0; b + PCM_BLOCK <= size; b += PCM_BLOCK) {
            for (int i = 0; i < 256; i++) {
                s16 l, r;
                std::memcpy(&l, src + b + 2 * i, 2);
                std::memcpy(&r, src + b + HALF_BLOCK + 2 * i, 2);
                const s16 m = static_cast<s16>((l + r + 1) / 2);
                std::memcpy(src + b + 2 * i, &m, 2);
                std::memcpy(src + b + HALF_BLOCK + 2 * i, &m, 2);
            }
        }
    }
    sceSifDmaData d{EeAddr(src), static_cast<unsigned>(dst), static_cast<unsigned>(size), 0};
    u32 t = PssT0();
    unsigned id = 0;
    // An id of 0 means the transfer was not queued, so it is tried again for a limited time.
    while ((id = sceSifSetDma(&d, 1)) == 0 && !PssTimeout(t, SD_WAIT)) {
    }
    // Waits while the transfer is pending, because the caller gives the source bytes back to the
    // ring after this returns.
    t = PssT0();
    while (id && sceSifDmaStat(id) >= 0 && !PssTimeout(t, SD_WAIT)) EeSpin();
    return size;
}

namespace {

// Free IOP area behind the sound processor's read position `pos`, one block
// kept between them.
void iopGetArea(int* pd0, int* d0, int* pd1, int* d1, AudioDec* ad, int pos) {
    // With an 8192-byte buffer, the last write at 1024 and the read position at 5000, this gives
    // 11144 % 8192 = 2952, cut to 2048 below: two blocks may be written.
    int free = (pos + ad->iopBuffSize - ad->iopLastPos - PCM_BLOCK) % ad->iopBuffSize;
    free = free < 0 ? 0 : free & ~(PCM_BLOCK - 1);
    const int first = free < ad->iopBuffSize - ad->iopLastPos ? free : ad->iopBuffSize - ad->iopLastPos;
    *pd0 = ad->iopBuff + ad->iopLastPos;
    *d0 = first;
    *pd1 = ad->iopBuff;
    *d1 = free - first;
}

int sendToIOP2area(int pd0, int d0, int pd1, int d1, u8* ps0, int s0, u8* ps1, int s1) {
    // Sends the smaller of the two totals, cutting a piece wherever either side reaches the end of
    // an area. Sources of 1024 and 2048 into destinations of 2048 and 1024 take three transfers of
    // 1024.
    const int total = (s0 + s1) < (d0 + d1) ? s0 + s1 : d0 + d1;
    int sent = 0;
    while (sent < total) {
        const int dat = sent < d0 ? pd0 + sent : pd1 + (sent - d0);
        const int droom = sent < d0 ? d0 - sent : d1 - (sent - d0);
        u8* src = sent < s0 ? ps0 + sent : ps1 + (sent - s0);
        const int sroom = sent < s0 ? s0 - sent : s1 - (sent - s0);
        int n = droom < sroom ? droom : sroom;
        if (n > total - sent) n = total - sent;
        if (n <= 0) break;
        sendToIOP(dat, src, n);
        sent += n;
    }
    return sent;
}

}  // namespace

// Moves whole PCM blocks from the channel's ring to its IOP buffer and returns the bytes sent.
// Before the start it fills the buffer once from its beginning; while playing it follows the read
// position; in other states it sends nothing.
int audioDecSendToIOP(AudioDec* ad) {
    int pd0 = 0, d0 = 0, pd1 = 0, d1 = 0;
    if (ad->state == AU_STATE_PRESET) {
        pd0 = ad->iopBuff + ad->totalBytesSent % ad->iopBuffSize;
        // Reaches 0 when the buffer has been filled once, so sending pauses until audioDecStart
        // switches to the play state.
        d0 = ad->iopBuffSize - ad->totalBytesSent;
        if (d0 < 0) d0 = 0;
    } else if (ad->state == AU_STATE_PLAY) {
        const int pos = sd_block_address(ad->ch) - ad->iopBuff;
        // A position outside the buffer says nothing about free space, so this round is left out.
        if (pos < 0 || pos >= ad->iopBuffSize) return 0;
        iopGetArea(&pd0, &d0, &pd1, &d1, ad, pos);
    } else {
        return 0;
    }
    const int cnt = ad->count & ~(PCM_BLOCK - 1);
    const int oldest = (ad->put - ad->count + ad->size) % ad->size;
    const int s0 = cnt < ad->size - oldest ? cnt : ad->size - oldest;
    if (d0 + d1 < PCM_BLOCK || cnt < PCM_BLOCK) return 0;
    const int n = sendToIOP2area(pd0, d0, pd1, d1, ad->data + oldest, s0, ad->data, cnt - s0);
    ad->count -= n;
    ad->totalBytesSent += n;
    // Also advanced during the preset fill, so the first write in the play state follows on from
    // it.
    ad->iopLastPos = (ad->iopLastPos + n) % ad->iopBuffSize;
    pss_result().audio_sent[ad->ch] += n;
    return n;
}

// Skips channels whose audio type is 0: initAll creates no decoder for them.
#define PSS_EACH_CHANNEL(op)                                                         \
    for (int ch = 0; ch < 2; ch++)                                                   \
        if (pss_work->audio_type[ch]) op(&pss_work->audioDecs[ch])

void audioDecsDelete() { PSS_EACH_CHANNEL(audioDecDelete); }
void audioDecsStart() { PSS_EACH_CHANNEL(audioDecStart); }
void audioDecsResume() { PSS_EACH_CHANNEL(audioDecResume); }
void audioDecsReset() { PSS_EACH_CHANNEL(audioDecReset); }
void audioDecsSendToIOP() { PSS_EACH_CHANNEL(audioDecSendToIOP); }

void audioDecsPause() {
    PSS_EACH_CHANNEL(audioDecPause);
    // Done once, after both channels have stopped, since a running transfer would fill the input
    // area again.
    clearSpuBuffer();
}

// Channels without audio do not hold up the start; with none in use the answer is 1.
int audioDecsIsPreset() {
    for (int ch = 0; ch < 2; ch++)
        if (pss_work->audio_type[ch] && !audioDecIsPreset(&pss_work->audioDecs[ch])) return 0;
    return 1;
}
