/*
 * Writes the two kinds of sound list as bytes, and supplies sample sounds for the larger one.
 * EfctSoundList works out the table positions from the record and entry counts before it writes
 * anything, then emits head and records while collecting four side tables, which it appends last.
 * The tables run in parallel, so one byte offset per record serves all four.
 */
#include "tools/lib/efctsound_builder.h"

#include <initializer_list>

namespace mk {

namespace {

template <class T>
std::vector<T> padded(std::vector<T> v, size_t n, T fill) {
    // Resizing works both ways: {100} for three calls becomes {100, 127, 127}, and surplus values
    // are cut. Each table thus gets exactly one entry per call number, as the shared offset
    // requires.
    v.resize(n, fill);
    return v;
}

}  // namespace

Bytes EfctSoundList(const std::vector<EfctSoundRecord>& records) {
    size_t entries = 0;
    for (const EfctSoundRecord& r : records) entries += r.callNo.size();
    const size_t tables = EfctSoundRecordAt(records.size());
    // Entries are four bytes in all four tables, so the blocks are equally long. The eight samples
    // hold 21 calls: tables start at 48 + 8 * 64 = 560, a block is 84 bytes, and the later blocks
    // start at 644, 728 and 812.
    const size_t block = entries * 4;
    Bytes out;
    AppendU32(out, static_cast<uint32_t>(records.size()));
    AppendU32(out, EFCT_SOUND_HEAD_SIZE);   // record 0
    AppendU32(out, static_cast<uint32_t>(tables));   // call numbers
    AppendU32(out, static_cast<uint32_t>(tables + block));   // volumes
    AppendU32(out, EFCT_SOUND_RECORD_SIZE);
    AppendU32(out, static_cast<uint32_t>(tables + 2 * block));   // volume times
    AppendU32(out, static_cast<uint32_t>(tables + 3 * block));   // second volumes
    // Seven words make 28 bytes, so 20 zeros follow. The head fields must never outgrow 48 bytes,
    // or this unsigned difference would wrap.
    AppendZeros(out, EFCT_SOUND_HEAD_SIZE - out.size());
    Bytes calls, volumes, times, volumes2;
    for (const EfctSoundRecord& r : records) {
        const size_t n = r.callNo.size();
        // A byte offset from the start of a table, not of the list. It must be read before this
        // record's calls are added: after four earlier entries it is 16.
        const uint32_t at = static_cast<uint32_t>(calls.size());
        AppendU32(out, static_cast<uint32_t>(r.sdType));
        AppendU32(out, static_cast<uint32_t>(r.callNoTableType));
        AppendU32(out, static_cast<uint32_t>(n));
        AppendU32(out, at);
        AppendU32(out, at);
        AppendU16(out, 0);   // callIndex
        AppendU16(out, 0);   // flg
        AppendU32(out, static_cast<uint32_t>(r.bgmVolume));
        Append(out, r.bgmFadeOutTime);
        Append(out, r.bgmFadedTime);
        Append(out, r.bgmFadeInTime);
        AppendU32(out, at);
        AppendU32(out, at);
        // The fields above take 48 bytes; these 16 complete the 64 on which the table positions
        // were computed.
        AppendZeros(out, 16);
        for (int32_t v : r.callNo) Append(calls, v);
        for (int32_t v : padded(r.volume, n, 127)) Append(volumes, v);
        for (float v : padded(r.volumeTime, n, 0.0f)) Append(times, v);
        for (int32_t v : padded(r.volume2, n, 127)) Append(volumes2, v);
    }
    // This order has to match the offsets written in the head.
    for (const Bytes* b : {&calls, &volumes, &times, &volumes2}) AppendRaw(out, b->data(), b->size());
    return out;
}

Bytes MagicSoundList(const std::vector<int32_t>& efctSDNos) {
    Bytes out;
    AppendU32(out, static_cast<uint32_t>(efctSDNos.size()));
    // The numbers start right after these two words, even when the list is empty.
    AppendU32(out, 8);
    for (int32_t v : efctSDNos) Append(out, v);
    return out;
}

std::vector<EfctSoundRecord> SampleEfctSounds() {
    std::vector<EfctSoundRecord> s(8);
    s[0].callNo = {40};
    s[1].callNoTableType = 1;   // in turn, ducked
    s[1].callNo = {41, 42, 43};
    s[1].volume = {100, 90, 80};
    s[1].bgmVolume = 40;
    s[1].bgmFadeOutTime = 0.5f, s[1].bgmFadedTime = 1.0f, s[1].bgmFadeInTime = 0.5f;
    s[2].callNoTableType = 0;   // random, second volume after 0.2 s
    s[2].callNo = {44, 45};
    // The 0.0 means no change, so only the first call moves to its second volume, 30.
    s[2].volumeTime = {0.2f, 0.0f};
    s[2].volume2 = {30, 127};
    s[3].callNoTableType = 2;   // voice with two entries
    s[3].callNo = {46, 47};
    s[4].callNoTableType = 3;   // unite level
    s[4].callNo = {48, 49, 50};
    s[5].callNoTableType = 5;   // story flag and unite level
    s[5].callNo = {51, 52, 53, 54, 55, 56};
    s[6].sdType = 4;   // prepared
    s[6].callNoTableType = 4;
    s[6].callNo = {57, 58};
    s[7].sdType = 2;
    s[7].callNoTableType = 9;   // unknown mode
    s[7].callNo = {59, 60};
    return s;
}

}  // namespace mk
