// Bodies of the builder in tools/lib/anime_builder.h.
#include "tools/lib/anime_builder.h"

namespace mk {

// Rebuilds the number from its bit fields: 1.0f has exponent 127, which becomes 15, giving 0x3C00.
u16 FloatToHalf(float f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    u16 sign = static_cast<u16>((bits >> 16) & 0x8000);
    int exp = static_cast<int>((bits >> 23) & 0xFF);
    u32 mant = bits & 0x7FFFFF;
    if (exp == 0 && mant == 0) return sign;
    // Half of the 13 mantissa bits dropped below. A carry into bit 23 means the value rounded up
    // to the next power of two, so the mantissa clears and the exponent steps up.
    mant += 0x1000;  // round
    if (mant & 0x800000) {
        mant = 0;
        exp++;
    }
    // Moves the exponent from bias 127 to bias 15. Values too small for a normal half become a
    // signed zero, and the cap at 31 keeps the exponent out of the sign bit.
    int e = exp - 112;
    if (e <= 0) return sign;
    if (e > 31) e = 31;
    return static_cast<u16>(sign | (e << 10) | (mant >> 13));
}

// The clamp matters for axis components: 1.0 in steps of 1/32768 is 32768, stored as 32767 instead
// of wrapping to a negative value.
s16 AnimeFixed(float v, float unit) {
    long r = std::lround(v / unit);
    if (r > 32767) r = 32767;
    if (r < -32768) r = -32768;
    return static_cast<s16>(r);
}

// The finer step spreads 16 bits over -pi to pi; 1/4096 reaches almost 8 radians either way.
float AnimeAngleUnit(int version) { return version == ANIME_VERSION_SF ? 1.0f / 4096.0f : 3.1415925f / 32768.0f; }

void AppendAnimeTrans(Bytes& b, const float* v, int version, bool root) {
    for (int k = 0; k < 3; k++) {
        if (version == ANIME_VERSION_F || root)
            Append(b, v[k]);
        else
            AppendU16(b, FloatToHalf(v[k]));
    }
}

void AppendAnimeFrame(Bytes& b, const AnimeDesc& d, const std::vector<AnimeKey>& keys) {
    int n = static_cast<int>(keys.size());
    float au = AnimeAngleUnit(d.version);
    bool wide = d.version == ANIME_VERSION_F;
    for (int i = 0; i < n; i++) {
        // Every eighth bone starts a new code word, written ahead of the values of its bones. Bone
        // i takes the four bits at 4 * (i % 8), so bone 9 sits in bits 4 to 7 of the second word;
        // places past the last bone stay zero.
        if ((i & 7) == 0) {
            u32 w = 0;
            for (int k = 0; k < 8 && i + k < n; k++) {
                const AnimeKey& key = keys[i + k];
                w |= static_cast<u32>((key.type & 7) | (key.flag ? ANIME_KEY_FLAG : 0)) << (4 * k);
            }
            AppendU32(b, w);
        }
        const AnimeKey& k = keys[i];
        // A bone beyond the end of d.roots counts as a root only if it is bone 0.
        bool root = i < static_cast<int>(d.roots.size()) ? static_cast<bool>(d.roots[i]) : i == 0;
        if (k.type == TYPE_NOP) continue;
        if (k.type == TYPE_ROT_TRANS_COMP_TRANS) AppendAnimeTrans(b, k.s, d.version, root);
        if (k.type == TYPE_ROT_TRANS || k.type >= TYPE_ROT_TRANS_COMP) AppendAnimeTrans(b, k.t, d.version, root);
        for (int c = 0; c < 3; c++) {
            if (wide)
                Append(b, k.r[c]);
            else
                AppendU16(b, static_cast<u16>(AnimeFixed(k.r[c], au)));
        }
        // The comparisons with >= and <= rely on the numeric order of the type constants.
        if (k.type <= TYPE_ROT_TRANS) continue;
        if (wide) {
            for (int c = 0; c < 4; c++) Append(b, k.axis[c]);
            AppendU16(b, k.c_delta);
            AppendU16(b, 0);
        } else {
            for (int c = 0; c < 3; c++) AppendU16(b, static_cast<u16>(AnimeFixed(k.axis[c], 1.0f / 32768.0f)));
            AppendU16(b, static_cast<u16>(AnimeFixed(k.axis[3], au)));
            AppendU16(b, k.c_delta);
        }
    }
}

Bytes BuildAnime(const AnimeDesc& d) {
    Bytes b;
    u16 flags = static_cast<u16>((d.loop ? ANIME_FLAG_LOOP : 0) | (d.version & ANIME_FLAG_VERSION));
    bool table = d.extended && !d.imm_frames.empty();
    if (table) flags |= ANIME_FLAG_IMM_FRAMES;
    if (d.extended) {
        AppendU32(b, ANIME_DATA_ID);
        AppendU32(b, 0);  // sub, patched below
    }
    size_t header = b.size();
    AppendU16(b, d.speed);
    AppendU16(b, flags);
    AppendU16(b, static_cast<u16>(d.frames.size()));
    AppendU16(b, d.models);
    std::vector<size_t> starts;
    for (const auto& f : d.frames) {
        // Offsets from the file's start, kept until the position of the sub record is known.
        starts.push_back(b.size());
        AppendAnimeFrame(b, d, f);
    }
    (void)header;
    if (d.extended) {
        while (b.size() % 4) b.push_back(0);
        u32 sub = static_cast<u32>(b.size());
        std::memcpy(&b[4], &sub, 4);
        AppendU32(b, table ? 4u : 0u);  // the table follows the sub record
        if (table) {
            AppendU16(b, static_cast<u16>(d.imm_frames.size()));
            AppendU16(b, 0);
            for (int f : d.imm_frames) {
                AppendU16(b, static_cast<u16>(f));
                AppendU16(b, 0);
                // Relative to the sub record, hence negative, as the frames lie before it. Each
                // entry of imm_frames must be a valid index into d.frames.
                s32 ofs = static_cast<s32>(starts[f]) - static_cast<s32>(sub);
                AppendRaw(b, &ofs, 4);
            }
        }
    }
    while (b.size() % 16) b.push_back(0);
    return b;
}
}  // namespace mk
