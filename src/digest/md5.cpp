/*
 * Hashes a byte stream piece by piece into a 16-byte digest. A context is initialised, fed by any
 * number of updates of any length, then closed by the final step, which pads through the same
 * update path and reads the digest out of the state. The bit count also tells how many bytes wait
 * in the buffer, so count and buffer must change together. A finished context needs initialising
 * again before another message.
 */
#include "src/digest/md5.h"

#include <cstring>

#include "zu/libc/zu_sprintf.h"

#ifdef MD5_CHECK_REGION
#include <sanitizer/asan_interface.h>
#endif

namespace {

const u32 T[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

const int S[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

u32 rotl(u32 x, int n) { return (x << n) | (x >> (32 - n)); }

// One 64-byte block.
void md5_process(MD5_CTX* pms, const u8* block) {
    // Words are assembled low byte first from single bytes, so neither the host's byte order nor
    // the alignment of block matters.
    u32 x[16];
    for (int i = 0; i < 16; i++)
        x[i] = static_cast<u32>(block[4 * i]) | static_cast<u32>(block[4 * i + 1]) << 8 |
               static_cast<u32>(block[4 * i + 2]) << 16 | static_cast<u32>(block[4 * i + 3]) << 24;
    u32 a = pms->state[0], b = pms->state[1], c = pms->state[2], d = pms->state[3];
    for (int i = 0; i < 64; i++) {
        u32 f;
        int g;
        switch (i / 16) {
            case 0: f = (b & c) | (~b & d); g = i; break;
            // 5, 3 and 7 are odd, so each round still reads all 16 words once, in another order:
            // here step 16 reads word 1 and step 17 word 6.
            case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
            case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
            default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        u32 t = d;
        d = c;
        c = b;
        // c has already taken the old b, so b can be overwritten here; a must still hold its old
        // value and receives the old d only afterwards.
        b = b + rotl(a + f + T[i] + x[g], S[i / 16][i % 4]);
        a = t;
    }
    pms->state[0] += a;
    pms->state[1] += b;
    pms->state[2] += c;
    pms->state[3] += d;
}

}  // namespace

void MD5_Init(MD5_CTX* pms) {
    pms->count[0] = pms->count[1] = 0;
    pms->state[0] = 0x67452301;
    pms->state[1] = 0xefcdab89;
    pms->state[2] = 0x98badcfe;
    pms->state[3] = 0x10325476;
    // Cleared so that contexts fed the same bytes compare equal.
    std::memset(pms->buffer, 0, sizeof pms->buffer);
}

void MD5_Update(MD5_CTX* pms, const void* data, size_t nbytes) {
    if (nbytes == 0) return;
#ifdef MD5_CHECK_REGION
    // Built without the sanitizers' checks on every byte: the whole region
    // and the context are checked here once, so a length past the end of the
    // caller's buffer is still reported.
    if (void* bad = __asan_region_is_poisoned(const_cast<void*>(data), nbytes))
        __asan_report_error(__builtin_return_address(0), __builtin_frame_address(0), __builtin_frame_address(0), bad, 0,
                            nbytes);
    if (void* bad = __asan_region_is_poisoned(pms, sizeof *pms))
        __asan_report_error(__builtin_return_address(0), __builtin_frame_address(0), __builtin_frame_address(0), bad, 1,
                            sizeof *pms);
#endif
    const u8* p = static_cast<const u8*>(data);
    // Read before the count advances. After 70 bytes the count is 560 bits; 560 >> 3 is 70, whose
    // low six bits give 6 buffered bytes.
    size_t offset = (pms->count[0] >> 3) & 63;
    u64 bits = (static_cast<u64>(pms->count[1]) << 32 | pms->count[0]) + (static_cast<u64>(nbytes) << 3);
    pms->count[0] = static_cast<u32>(bits);
    pms->count[1] = static_cast<u32>(bits >> 32);
    if (offset) {
        // With 60 bytes buffered and 10 new ones, 4 complete the block and 6 go on below; with 2
        // new ones the buffer only grows and the call ends.
        size_t copy = offset + nbytes > 64 ? 64 - offset : nbytes;
        std::memcpy(pms->buffer + offset, p, copy);
        if (offset + copy < 64) return;
        p += copy;
        nbytes -= copy;
        md5_process(pms, pms->buffer);
    }
    for (; nbytes >= 64; p += 64, nbytes -= 64) md5_process(pms, p);
    if (nbytes) std::memcpy(pms->buffer, p, nbytes);
}

void MD5_Final(u8 digest[16], MD5_CTX* pms) {
    static const u8 pad[64] = {0x80};
    u8 length[8];
    // The length is saved before padding, because the padding goes through MD5_Update and raises
    // the count.
    for (int i = 0; i < 8; i++) length[i] = static_cast<u8>(pms->count[i / 4] >> (8 * (i % 4)));
    size_t used = (pms->count[0] >> 3) & 63;
    // Pads to 56 bytes modulo 64: 55 bytes used take 1 pad byte, 56 take 64. The 8 length bytes
    // then complete a block, so nothing stays pending.
    MD5_Update(pms, pad, ((55 - used) & 63) + 1);
    MD5_Update(pms, length, 8);
    for (int i = 0; i < 16; i++) digest[i] = static_cast<u8>(pms->state[i / 4] >> (8 * (i % 4)));
}

char* MD5_End(MD5_CTX* pctx, char* hexdigest) {
    u8 digest[16];
    MD5_Final(digest, pctx);
    for (int i = 0; i < 16; i++) zulibc::sprintf(hexdigest + 2 * i, "%02x", digest[i]);
    hexdigest[32] = '\0';
    return hexdigest;
}

int MD5_Equal(const MD5_CTX* pctx1, const MD5_CTX* pctx2) {
    return std::memcmp(pctx1->count, pctx2->count, sizeof pctx1->count) == 0 &&
                   std::memcmp(pctx1->state, pctx2->state, sizeof pctx1->state) == 0 &&
                   std::memcmp(pctx1->buffer, pctx2->buffer, sizeof pctx1->buffer) == 0
               ? 1
               : 0;
}
