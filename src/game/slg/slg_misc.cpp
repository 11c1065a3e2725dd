/*
 * Provides the battle's repeatable random numbers, a few bit and grid helpers, and the bounds
 * check for record tables in the archive. The two seeded streams and the CRand generator keep
 * separate state, so draws from one do not shift another. Seed them before use where a run has to
 * repeat.
 */
#include "src/game/slg/slg_misc.h"

#include <cstdio>

#include "src/sys/s_dar.h"

namespace {

struct MiscWork {
    u_int seed[2];
    u_char average_mode;
    u_int crand_seed;
};
MiscWork misc_work = {{0, 0}, 0, 1};

// One step of stream `type`: a float from 0 up to 1 (single-precision
// rounding can reach 1.0, which the callers clamp).
float NextRand(int type) {
    // The multiply leaves its best mixed bits at the top, and the swap moves them down for the
    // next step. From seed 0 the product is 1, the stored seed 65536 and the result 1/65536.
    u_int s = misc_work.seed[type] * 0x5D588B65u + 1u;
    s = (s >> 16) | (s << 16);
    misc_work.seed[type] = s;
    return static_cast<float>(s) * (1.0f / 4294967296.0f);
}

}  // namespace

void SlgInitRand(int type, u_int seed) {
    if (type >= 0 && type < 2) misc_work.seed[type] = seed;
}

int SlgRand(int type, int max) {
    if (type < 0 || type >= 2) return 0;
    if (misc_work.average_mode) return max / 2;
    // Drawn before `max` is tested, so the stream advances by one step whatever the range.
    const int r = static_cast<int>(static_cast<float>(max) * NextRand(type));
    if (max <= 0) return 0;   // max - 1 would be outside the range asked for
    // With max 10, a draw rounded to 1.0 gives 10 and is brought back to 9.
    return r < max ? r : max - 1;
}

float SlgRandF(int type, float max) {
    if (type < 0 || type >= 2) return 0.0f;
    const float r = max * NextRand(type);
    return r > max ? max : r;
}

void SlgRand_SetAverageMode(int onoff) { misc_work.average_mode = onoff ? 1 : 0; }

// The builtin is undefined for 0, hence the separate answer.
int SlgTzc_ULong(u64 d) { return d ? __builtin_ctzll(d) : 64; }
int SlgTzc_UInt(u_int d) { return d ? __builtin_ctz(d) : 32; }

int SlgMisc_CRand() {
    // The low bits of such a generator repeat quickly, so the result is taken from bit 16 up: seed
    // 1 gives 16838.
    misc_work.crand_seed = misc_work.crand_seed * 1103515245u + 12345u;
    return static_cast<int>(misc_work.crand_seed >> 16 & 0x7FFF);
}
void SlgMisc_CSrand(u_int seed) { misc_work.crand_seed = seed; }

int SlgMisc_GetReverseDir(int dir) {
    switch (dir) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 3;
    case 3: return 2;
    default: return -1;
    }
}
int SlgMisc_SizeAlign16(int size) { return (size + 15) & ~15; }


const void* SlgMisc_FindRecordTable(u_int entry, u32 head_size, u32 record_size, u32 record_align,
                                    void (*shape)(const void* head, int* count, int* stride), const char* who,
                                    const char* name, int* reported) {
    const void* data = DarDataAddress(entry);
    if (!data) return nullptr;
    const bool report = !reported || !*reported;
    const u32 size = DarDataSize(entry);
    if (size < head_size) {
        if (report) std::fprintf(stderr, "%s: %s %u: %u bytes, no header\n", who, name, entry, size);
        if (reported) *reported = 1;
        return nullptr;
    }
    int count = 0, stride = 0;
    shape(data, &count, &stride);
    // Computed in 64 bits so that a damaged count or stride cannot wrap to a small size. A 16-byte
    // head with 3 records of 100 bytes needs 316 bytes.
    const u64 need = head_size + u64(count > 0 ? count : 0) * u64(stride > 0 ? stride : 0);
    // The signed comparison also turns away a negative stride.
    if (stride < static_cast<int>(record_size) || stride % record_align != 0 || need > size) {
        if (report)
            std::fprintf(stderr, "%s: %s %u: %d records of %d bytes do not fit %u bytes aligned\n", who, name, entry,
                         count, stride, size);
        if (reported) *reported = 1;
        return nullptr;
    }
    return data;
}
