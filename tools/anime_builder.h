// Skeleton animation file builder, shared by tools/mkanim.cpp and the tests.
// Encodes key frames in any of the three stream versions, in the plain or
// the extended layout (optionally with a table of immediate frames).
#pragma once
#include <cmath>
#include <cstring>
#include <vector>

#include "src/map3d/anime.h"

namespace mkanim {

struct Key {
    int type = TYPE_NOP;
    bool flag = false;               // key flag (bit 3 of the code)
    float s[3] = {0, 0, 0};          // complement start position (type 6)
    float t[3] = {0, 0, 0};          // translation target
    float r[3] = {0, 0, 0};          // rotation angles, radians
    float axis[4] = {0, 0, 1, 0};    // complement axis and angle
    u16 c_delta = 0;
};

struct AnimeDesc {
    int version = ANIME_VERSION_F;   // 2, 4 or 6
    bool loop = false;
    bool extended = false;
    std::vector<int> imm_frames;     // frames listed in the table (extended only)
    std::vector<bool> roots;         // per bone: has no parent
    std::vector<std::vector<Key>> frames;  // frames[f][bone]
    u16 speed = 0;
    u16 models = 1;
};

using Bytes = std::vector<u8>;

inline void Put(Bytes& b, const void* p, size_t n) {
    const u8* s = static_cast<const u8*>(p);
    b.insert(b.end(), s, s + n);
}
inline void Put16(Bytes& b, u16 v) { Put(b, &v, 2); }
inline void Put32(Bytes& b, u32 v) { Put(b, &v, 4); }
inline void PutF(Bytes& b, float v) { Put(b, &v, 4); }

// Float to half precision as the player reads it back (no subnormals,
// infinities or NaNs; the mantissa is rounded to nearest).
inline u16 FloatToHalf(float f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    u16 sign = static_cast<u16>((bits >> 16) & 0x8000);
    int exp = static_cast<int>((bits >> 23) & 0xFF);
    u32 mant = bits & 0x7FFFFF;
    if (exp == 0 && mant == 0) return sign;
    mant += 0x1000;  // round
    if (mant & 0x800000) {
        mant = 0;
        exp++;
    }
    int e = exp - 112;
    if (e <= 0) return sign;
    if (e > 31) e = 31;
    return static_cast<u16>(sign | (e << 10) | (mant >> 13));
}

inline s16 Fixed(float v, float unit) {
    long r = std::lround(v / unit);
    if (r > 32767) r = 32767;
    if (r < -32768) r = -32768;
    return static_cast<s16>(r);
}

inline float AngleUnit(int version) { return version == ANIME_VERSION_SF ? 1.0f / 4096.0f : 3.1415925f / 32768.0f; }

inline void PutTrans(Bytes& b, const float* v, int version, bool root) {
    for (int k = 0; k < 3; k++) {
        if (version == ANIME_VERSION_F || root)
            PutF(b, v[k]);
        else
            Put16(b, FloatToHalf(v[k]));
    }
}

inline void PutFrame(Bytes& b, const AnimeDesc& d, const std::vector<Key>& keys) {
    int n = static_cast<int>(keys.size());
    float au = AngleUnit(d.version);
    bool wide = d.version == ANIME_VERSION_F;
    for (int i = 0; i < n; i++) {
        if ((i & 7) == 0) {
            u32 w = 0;
            for (int k = 0; k < 8 && i + k < n; k++) {
                const Key& key = keys[i + k];
                w |= static_cast<u32>((key.type & 7) | (key.flag ? ANIME_KEY_FLAG : 0)) << (4 * k);
            }
            Put32(b, w);
        }
        const Key& k = keys[i];
        bool root = i < static_cast<int>(d.roots.size()) ? static_cast<bool>(d.roots[i]) : i == 0;
        if (k.type == TYPE_NOP) continue;
        if (k.type == TYPE_ROT_TRANS_COMP_TRANS) PutTrans(b, k.s, d.version, root);
        if (k.type == TYPE_ROT_TRANS || k.type >= TYPE_ROT_TRANS_COMP) PutTrans(b, k.t, d.version, root);
        for (int c = 0; c < 3; c++) {
            if (wide)
                PutF(b, k.r[c]);
            else
                Put16(b, static_cast<u16>(Fixed(k.r[c], au)));
        }
        if (k.type <= TYPE_ROT_TRANS) continue;
        if (wide) {
            for (int c = 0; c < 4; c++) PutF(b, k.axis[c]);
            Put16(b, k.c_delta);
            Put16(b, 0);
        } else {
            for (int c = 0; c < 3; c++) Put16(b, static_cast<u16>(Fixed(k.axis[c], 1.0f / 32768.0f)));
            Put16(b, static_cast<u16>(Fixed(k.axis[3], au)));
            Put16(b, k.c_delta);
        }
    }
}

inline Bytes BuildAnime(const AnimeDesc& d) {
    Bytes b;
    u16 flags = static_cast<u16>((d.loop ? ANIME_FLAG_LOOP : 0) | (d.version & ANIME_FLAG_VERSION));
    bool table = d.extended && !d.imm_frames.empty();
    if (table) flags |= ANIME_FLAG_IMM_FRAMES;
    if (d.extended) {
        Put32(b, ANIME_DATA_ID);
        Put32(b, 0);  // sub, patched below
    }
    size_t header = b.size();
    Put16(b, d.speed);
    Put16(b, flags);
    Put16(b, static_cast<u16>(d.frames.size()));
    Put16(b, d.models);
    std::vector<size_t> starts;
    for (const auto& f : d.frames) {
        starts.push_back(b.size());
        PutFrame(b, d, f);
    }
    (void)header;
    if (d.extended) {
        while (b.size() % 4) b.push_back(0);
        u32 sub = static_cast<u32>(b.size());
        std::memcpy(&b[4], &sub, 4);
        Put32(b, table ? 4u : 0u);  // the table follows the sub record
        if (table) {
            Put16(b, static_cast<u16>(d.imm_frames.size()));
            Put16(b, 0);
            for (int f : d.imm_frames) {
                Put16(b, static_cast<u16>(f));
                Put16(b, 0);
                s32 ofs = static_cast<s32>(starts[f]) - static_cast<s32>(sub);
                Put(b, &ofs, 4);
            }
        }
    }
    while (b.size() % 16) b.push_back(0);
    return b;
}

}  // namespace mkanim
