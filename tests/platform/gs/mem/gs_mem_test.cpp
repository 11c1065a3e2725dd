// GS local memory: addresses and uploads of every format against a slow
// reference built from the documented tables, the same bytes read through
// other formats, transfers through the GIF in pieces, read-backs, local
// copies, the CLUT buffer and TEXA.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/gs/gif.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_store.h"

namespace {

// ---- Reference: the documented tables, looked up pixel by pixel ----

const int kBlock32[4][8] = {
    {0, 1, 4, 5, 16, 17, 20, 21},
    {2, 3, 6, 7, 18, 19, 22, 23},
    {8, 9, 12, 13, 24, 25, 28, 29},
    {10, 11, 14, 15, 26, 27, 30, 31},
};
// This is kBlock32 with 24 XORed into the block numbers. A Z page therefore starts in block 24,
// and 24 * 256 = 0x1800 is the address the fixed vectors give for PSMZ32 at (0, 0).
const int kBlockZ32[4][8] = {
    {24, 25, 28, 29, 8, 9, 12, 13},
    {26, 27, 30, 31, 10, 11, 14, 15},
    {16, 17, 20, 21, 0, 1, 4, 5},
    {18, 19, 22, 23, 2, 3, 6, 7},
};
// Indexed [row][column] like the 32-bit tables, but a 16-bit page is 64x64 pixels in 16x8 blocks,
// hence eight rows of four. PSMT4 pages split into the same grid, so ref_block uses this table for
// them too.
const int kBlock16[8][4] = {
    {0, 2, 8, 10},
    {1, 3, 9, 11},
    {4, 6, 12, 14},
    {5, 7, 13, 15},
    {16, 18, 24, 26},
    {17, 19, 25, 27},
    {20, 22, 28, 30},
    {21, 23, 29, 31},
};
// Same grid as kBlock16 with the blocks in other places: x = 32 falls in block 16 (byte 0x1000)
// instead of block 8, and y = 32 in block 4 (byte 0x400) instead of block 16.
const int kBlock16S[8][4] = {
    {0, 2, 16, 18},
    {1, 3, 17, 19},
    {8, 10, 24, 26},
    {9, 11, 25, 27},
    {4, 6, 20, 22},
    {5, 7, 21, 23},
    {12, 14, 28, 30},
    {13, 15, 29, 31},
};
// kBlock16 with 24 XORed in: its first row 0, 2, 8, 10 becomes 24, 26, 16, 18.
const int kBlockZ16[8][4] = {
    {24, 26, 16, 18},
    {25, 27, 17, 19},
    {28, 30, 20, 22},
    {29, 31, 21, 23},
    {8, 10, 0, 2},
    {9, 11, 1, 3},
    {12, 14, 4, 6},
    {13, 15, 5, 7},
};
// kBlock16S with 24 XORed in: its first row 0, 2, 16, 18 becomes 24, 26, 8, 10.
const int kBlockZ16S[8][4] = {
    {24, 26, 8, 10},
    {25, 27, 9, 11},
    {16, 18, 0, 2},
    {17, 19, 1, 3},
    {28, 30, 12, 14},
    {29, 31, 13, 15},
    {20, 22, 4, 6},
    {21, 23, 5, 7},
};
// Index of the 32-bit word inside a 256-byte block, by [y][x]. ref_addr multiplies it by 4, so
// pixel (7, 7), word 63, sits at byte 0xfc.
const int kWord32[8][8] = {
    {0, 1, 4, 5, 8, 9, 12, 13},
    {2, 3, 6, 7, 10, 11, 14, 15},
    {16, 17, 20, 21, 24, 25, 28, 29},
    {18, 19, 22, 23, 26, 27, 30, 31},
    {32, 33, 36, 37, 40, 41, 44, 45},
    {34, 35, 38, 39, 42, 43, 46, 47},
    {48, 49, 52, 53, 56, 57, 60, 61},
    {50, 51, 54, 55, 58, 59, 62, 63},
};
// Index of the halfword inside a block, which ref_addr multiplies by 2. The right eight pixels of
// a row fill the gaps left by the first eight: x = 1 is halfword 2 (byte 4), while x = 8 is
// halfword 1 (byte 2).
const int kHalf16[8][16] = {
    {0, 2, 8, 10, 16, 18, 24, 26, 1, 3, 9, 11, 17, 19, 25, 27},
    {4, 6, 12, 14, 20, 22, 28, 30, 5, 7, 13, 15, 21, 23, 29, 31},
    {32, 34, 40, 42, 48, 50, 56, 58, 33, 35, 41, 43, 49, 51, 57, 59},
    {36, 38, 44, 46, 52, 54, 60, 62, 37, 39, 45, 47, 53, 55, 61, 63},
    {64, 66, 72, 74, 80, 82, 88, 90, 65, 67, 73, 75, 81, 83, 89, 91},
    {68, 70, 76, 78, 84, 86, 92, 94, 69, 71, 77, 79, 85, 87, 93, 95},
    {96, 98, 104, 106, 112, 114, 120, 122, 97, 99, 105, 107, 113, 115, 121, 123},
    {100, 102, 108, 110, 116, 118, 124, 126, 101, 103, 109, 111, 117, 119, 125, 127},
};
// Byte index inside a 16x16 block. Groups of four pixels change places in rows 2 and 3, so (0, 2)
// is byte 33 and (4, 2) is byte 1. In the next four rows it is the first two that are exchanged:
// (0, 4) is byte 96, or 0x60.
const int kByte8[16][16] = {
    {0, 4, 16, 20, 32, 36, 48, 52, 2, 6, 18, 22, 34, 38, 50, 54},
    {8, 12, 24, 28, 40, 44, 56, 60, 10, 14, 26, 30, 42, 46, 58, 62},
    {33, 37, 49, 53, 1, 5, 17, 21, 35, 39, 51, 55, 3, 7, 19, 23},
    {41, 45, 57, 61, 9, 13, 25, 29, 43, 47, 59, 63, 11, 15, 27, 31},
    {96, 100, 112, 116, 64, 68, 80, 84, 98, 102, 114, 118, 66, 70, 82, 86},
    {104, 108, 120, 124, 72, 76, 88, 92, 106, 110, 122, 126, 74, 78, 90, 94},
    {65, 69, 81, 85, 97, 101, 113, 117, 67, 71, 83, 87, 99, 103, 115, 119},
    {73, 77, 89, 93, 105, 109, 121, 125, 75, 79, 91, 95, 107, 111, 123, 127},
    {128, 132, 144, 148, 160, 164, 176, 180, 130, 134, 146, 150, 162, 166, 178, 182},
    {136, 140, 152, 156, 168, 172, 184, 188, 138, 142, 154, 158, 170, 174, 186, 190},
    {161, 165, 177, 181, 129, 133, 145, 149, 163, 167, 179, 183, 131, 135, 147, 151},
    {169, 173, 185, 189, 137, 141, 153, 157, 171, 175, 187, 191, 139, 143, 155, 159},
    {224, 228, 240, 244, 192, 196, 208, 212, 226, 230, 242, 246, 194, 198, 210, 214},
    {232, 236, 248, 252, 200, 204, 216, 220, 234, 238, 250, 254, 202, 206, 218, 222},
    {193, 197, 209, 213, 225, 229, 241, 245, 195, 199, 211, 215, 227, 231, 243, 247},
    {201, 205, 217, 221, 233, 237, 249, 253, 203, 207, 219, 223, 235, 239, 251, 255},
};
// Nibble index for the first four of a block's sixteen rows. An odd index means the high half of a
// byte: pixel (0, 2) is nibble 65, the upper half of byte 32.
const int kNibble4Col0[4][32] = {
    {0, 8, 32, 40, 64, 72, 96, 104, 2, 10, 34, 42, 66, 74, 98, 106, 4, 12, 36, 44, 68, 76, 100, 108, 6, 14, 38, 46, 70, 78, 102, 110},
    {16, 24, 48, 56, 80, 88, 112, 120, 18, 26, 50, 58, 82, 90, 114, 122, 20, 28, 52, 60, 84, 92, 116, 124, 22, 30, 54, 62, 86, 94, 118, 126},
    {65, 73, 97, 105, 1, 9, 33, 41, 67, 75, 99, 107, 3, 11, 35, 43, 69, 77, 101, 109, 5, 13, 37, 45, 71, 79, 103, 111, 7, 15, 39, 47},
    {81, 89, 113, 121, 17, 25, 49, 57, 83, 91, 115, 123, 19, 27, 51, 59, 85, 93, 117, 125, 21, 29, 53, 61, 87, 95, 119, 127, 23, 31, 55, 63},
};

// The enumerators index the rows of `geo` in ref_addr, so their order and that table must change
// together.
enum RefGroup { R32, R16, R8, R4 };

RefGroup ref_group(int psm) {
    switch (psm) {
    case GS_PSMCT16:
    case GS_PSMCT16S:
    case GS_PSMZ16:
    case GS_PSMZ16S: return R16;
    case GS_PSMT8: return R8;
    case GS_PSMT4: return R4;
    // Besides the 24-bit formats this takes in PSMT8H, PSMT4HL and PSMT4HH. Their pixels live in
    // the top byte of a 32-bit word, so they are addressed exactly like PSMCT32.
    default: return R32;
    }
}

// bx and by count blocks inside one page, and their ranges depend on the format: 8 across by 4
// down for the 32-bit group and PSMT8, 4 across by 8 down for the 16-bit formats and PSMT4.
int ref_block(int psm, int bx, int by) {
    switch (psm) {
    case GS_PSMZ32:
    case GS_PSMZ24: return kBlockZ32[by][bx];
    case GS_PSMCT16: return kBlock16[by][bx];
    case GS_PSMCT16S: return kBlock16S[by][bx];
    case GS_PSMZ16: return kBlockZ16[by][bx];
    case GS_PSMZ16S: return kBlockZ16S[by][bx];
    case GS_PSMT4: return kBlock16[by][bx];
    default: return kBlock32[by][bx];   // 32-bit formats and PSMT8
    }
}

// Nibble of pixel (x, y) of a PSMT4 block: the table for the first column,
// the documented construction for the others.
uint32_t ref_nibble(uint32_t x, uint32_t y) {
    if (y < 4) return static_cast<uint32_t>(kNibble4Col0[y][x]);
    // c is the column of four rows, r the row in it, and swap says whether groups of four pixels
    // change places; that flips between odd and even columns. Pixel (0, 4): c = 1, r = 0, swap =
    // 1, xs = 4.
    uint32_t c = y >> 2, r = y & 3, swap = (r >> 1) ^ (c & 1), xs = (x & 7) ^ (4 * swap);
    uint32_t word = (r & 1) * 2 + (xs & 1) + (xs >> 1) * 4;
    // A column is 64 bytes, doubled here into nibbles. For pixel (0, 4), word is 8, so the result
    // is (64 + 32) * 2 = 192, the 0xc0 listed in the fixed vectors.
    return (c * 64 + word * 4) * 2 + (x >> 3) * 2 + (r >> 1);
}

// Byte address (nibble address for PSMT4), step by step.
uint32_t ref_addr(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
    // One row per RefGroup: page width, page height, block width and block height in pixels. A
    // page holds 32 blocks in all four rows.
    static const uint32_t geo[4][4] = {{64, 32, 8, 8}, {64, 64, 16, 8}, {128, 64, 16, 16}, {128, 128, 32, 16}};
    RefGroup g = ref_group(psm);
    uint32_t pw = geo[g][0], ph = geo[g][1], bwd = geo[g][2], bht = geo[g][3];
    // bw counts units of 64 pixels, but PSMT8 and PSMT4 pages are 128 pixels wide, so two units
    // make one page. The division drops an odd unit: bw 3 gives one page across.
    uint32_t across = (g == R8 || g == R4) ? bw / 2 : bw;
    // Worked for PSMCT32, bw 10, pixel (100, 50): page 1 * 10 + 1 = 11, block 24 of that page, so
    // block 376; word 24 of the block gives 376 * 256 + 96 = 0x17860.
    uint32_t page = (y / ph) * across + x / pw;
    uint32_t bip = static_cast<uint32_t>(ref_block(psm, (x % pw) / bwd, (y % ph) / bht));
    // Local memory is 16384 blocks of 256 bytes. Reducing the block number here makes a buffer
    // that runs past the end continue at block 0, while the offset inside the block is unaffected.
    uint32_t block = (bp + 32 * page + bip) % 16384;
    uint32_t ix = x % bwd, iy = y % bht;
    switch (g) {
    case R32: return block * 256 + static_cast<uint32_t>(kWord32[iy][ix]) * 4;
    case R16: return block * 256 + static_cast<uint32_t>(kHalf16[iy][ix]) * 2;
    case R8: return block * 256 + static_cast<uint32_t>(kByte8[iy][ix]);
    // A block has 512 nibbles, so PSMT4 results count nibbles. ref_get and ref_put halve them
    // again to find the byte.
    default: return block * 512 + ref_nibble(ix, iy);
    }
}

// Expects `a` in the unit ref_addr returns for the same format: nibbles for PSMT4, bytes
// otherwise. For the formats kept in a word's top byte, `a` is the start of the word, hence the a
// + 3.
uint32_t ref_get(const std::vector<uint8_t>& m, int psm, uint32_t a) {
    // Little-endian. The cast keeps the top byte's shift unsigned; as a plain int, a value of 0x80
    // or more would shift into the sign bit.
    auto word = [&] { return m[a] | m[a + 1] << 8 | m[a + 2] << 16 | static_cast<uint32_t>(m[a + 3]) << 24; };
    switch (psm) {
    case GS_PSMCT32:
    case GS_PSMZ32: return word();
    case GS_PSMCT24:
    case GS_PSMZ24: return word() & 0xffffff;
    case GS_PSMT8: return m[a];
    case GS_PSMT4: return (m[a / 2] >> (a % 2 ? 4 : 0)) & 15;
    case GS_PSMT8H: return m[a + 3];
    case GS_PSMT4HL: return m[a + 3] & 15;
    case GS_PSMT4HH: return m[a + 3] >> 4;
    default: return m[a] | m[a + 1] << 8;   // 16-bit
    }
}

// The writing twin of ref_get. Bits of the word that the format does not own are kept: 24-bit
// formats leave byte a + 3 alone, and 4-bit formats merge with the other nibble. v must already
// fit four bits in those cases, which ref_stream ensures by masking.
void ref_put(std::vector<uint8_t>& m, int psm, uint32_t a, uint32_t v) {
    switch (psm) {
    case GS_PSMCT32:
    case GS_PSMZ32:
        for (int i = 0; i < 4; i++) m[a + i] = static_cast<uint8_t>(v >> 8 * i);
        break;
    case GS_PSMCT24:
    case GS_PSMZ24:
        for (int i = 0; i < 3; i++) m[a + i] = static_cast<uint8_t>(v >> 8 * i);
        break;
    case GS_PSMT8: m[a] = static_cast<uint8_t>(v); break;
    case GS_PSMT4:
        m[a / 2] = static_cast<uint8_t>(a % 2 ? (m[a / 2] & 0x0f) | v << 4 : (m[a / 2] & 0xf0) | v);
        break;
    case GS_PSMT8H: m[a + 3] = static_cast<uint8_t>(v); break;
    case GS_PSMT4HL: m[a + 3] = static_cast<uint8_t>((m[a + 3] & 0xf0) | v); break;
    case GS_PSMT4HH: m[a + 3] = static_cast<uint8_t>((m[a + 3] & 0x0f) | v << 4); break;
    default:
        m[a] = static_cast<uint8_t>(v);
        m[a + 1] = static_cast<uint8_t>(v >> 8);
        break;
    }
}

// Pixel p of a transfer stream.
uint32_t ref_stream(const std::vector<uint8_t>& s, int bits, size_t p) {
    switch (bits) {
    case 32: return s[4 * p] | s[4 * p + 1] << 8 | s[4 * p + 2] << 16 | static_cast<uint32_t>(s[4 * p + 3]) << 24;
    case 24: return s[3 * p] | s[3 * p + 1] << 8 | s[3 * p + 2] << 16;
    case 16: return s[2 * p] | s[2 * p + 1] << 8;
    case 8: return s[p];
    // Pixels are packed without padding at row ends, low nibble first. In an image 13 pixels wide,
    // the second row starts at pixel 13, the high nibble of byte 6.
    default: return (s[p / 2] >> (p % 2 ? 4 : 0)) & 15;
    }
}

void ref_write_rect(std::vector<uint8_t>& m, int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w,
                    uint32_t h, const std::vector<uint8_t>& s) {
    // Rows top to bottom, pixels left to right, as the stream delivers them. The order shows when
    // two pixels share an address: the later one wins. Coordinates wrap at 2048 before they are
    // turned into an address.
    for (uint32_t j = 0; j < h; j++)
        for (uint32_t i = 0; i < w; i++)
            ref_put(m, psm, ref_addr(psm, bp, bw, (x + i) % 2048, (y + j) % 2048),
                    ref_stream(s, GsPsmBits(psm), size_t{j} * w + i));
}

// ---- Helpers ----

const int kFormats[] = {GS_PSMCT32, GS_PSMCT24, GS_PSMCT16, GS_PSMCT16S, GS_PSMT8, GS_PSMT4,  GS_PSMT8H,
                        GS_PSMT4HL, GS_PSMT4HH, GS_PSMZ32,  GS_PSMZ24,   GS_PSMZ16, GS_PSMZ16S};

std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
    // Four bytes a draw: the test fills all of local memory many times.
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    // The last draw may be cut short: with n = 59 the final step starts at 56 and copies three
    // bytes, so the vector is never overrun.
    for (size_t i = 0; i < n; i += 4) {
        uint32_t r = static_cast<uint32_t>(rng());
        std::memcpy(v.data() + i, &r, std::min<size_t>(4, n - i));
    }
    return v;
}

std::vector<uint8_t> linear_bytes(size_t n) {
    std::vector<uint8_t> v(n);
    // The i >> 8 term stops the pattern from repeating every 256 bytes: byte 0 is 0 and byte 256
    // is 1. Two whole blocks put in each other's place would otherwise look the same.
    for (size_t i = 0; i < n; i++) v[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    return v;
}

// A snapshot with its own storage; later writes to local memory do not change it.
std::vector<uint8_t> mem_copy() { return {GsMem(), GsMem() + GS_MEM_SIZE}; }

void fill_mem_random(uint32_t seed) {
    // Eight bytes a step of a cheap generator (splitmix64): the upload test
    // fills all 4 MiB once per case.
    uint64_t state = seed;
    uint8_t* m = GsMem();
    // Steps of eight fit without a remainder because the 4 MiB size is a multiple of 8.
    for (size_t i = 0; i < GS_MEM_SIZE; i += 8) {
        uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        z ^= z >> 31;
        std::memcpy(m + i, &z, 8);
    }
}

// Fills the destination half of BITBLTBUF and leaves the source half, bits 0 to 31, at zero.
// Callers that need a source OR in bp, bw << 16 and psm << 24.
uint64_t bitbltbuf_dst(uint32_t dbp, uint32_t dbw, int dpsm) {
    return uint64_t{dbp} << 32 | uint64_t{dbw} << 48 | static_cast<uint64_t>(dpsm) << 56;
}
// Destination coordinates and, from bit 59, the direction in which a local copy walks its pixels.
// The source coordinates stay zero.
uint64_t trxpos_dst(uint32_t x, uint32_t y, uint32_t dir = 0) {
    return uint64_t{x} << 32 | uint64_t{y} << 48 | uint64_t{dir} << 59;
}
uint64_t trxreg(uint32_t w, uint32_t h) { return w | uint64_t{h} << 32; }

// Must hold the upload rounded up to whole quadwords; upload() does not check this. The largest
// rectangle here, 192x144 at 32 bits, takes 110592 bytes.
alignas(16) uint8_t packet[1 << 20];

// Uploads through PATH3 as the system's packets do (A+D set-up, then IMAGE),
// the data delivered in pieces of `piece` quadwords.
void upload(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
            const std::vector<uint8_t>& data, size_t piece) {
    // Rounds up to quadwords: 40x21 pixels of 24 bits are 2520 bytes, so 158 quadwords, with 8
    // bytes of padding past the last pixel.
    size_t qwc = (data.size() + 15) / 16;
    // Four A+D pairs, then the IMAGE tag that announces qwc quadwords. TRXDIR comes last of the
    // four because writing it opens the transfer, which takes its buffer, position and size from
    // the three registers before it.
    uint64_t head[12] = {GifTagLo(4, 0, 0, 0, GIF_PACKED, 1), GIF_REG_AD,
                         bitbltbuf_dst(bp, bw, psm),          GS_BITBLTBUF,
                         trxpos_dst(x, y),                    GS_TRXPOS,
                         trxreg(w, h),                        GS_TRXREG,
                         0,                                   GS_TRXDIR,
                         GifTagLo(static_cast<uint32_t>(qwc), 1, 0, 0, GIF_IMAGE, 0), 0};
    GifPathWrite(GIF_PATH3, head, 6);
    // Clears what an earlier, larger upload left behind, so the padding after the data is known to
    // be zero.
    std::memset(packet, 0, qwc * 16);
    std::memcpy(packet, data.data(), data.size());
    // The GIF has to remember between calls how much of the IMAGE tag is still to come, since the
    // tag itself was sent in an earlier call. `piece` must not be 0, or the loop would not
    // advance.
    for (size_t q = 0; q < qwc; q += piece) GifPathWrite(GIF_PATH3, packet + q * 16, std::min(piece, qwc - q));
}

class GsMemTest : public ::testing::Test {
protected:
    // The tests compare absolute values, such as a CLUT load count of 1 or 16 dropped bytes, and
    // expect unwritten memory to read as 0. They depend on this fresh start and would fail on
    // state left by a previous test.
    void SetUp() override {
        GifReset();
        GsRegsReset();
        GsRecordClear();
        GsMemInit();
    }
    void TearDown() override { GsMemQuit(); }
};

// ---- Addresses ----

TEST_F(GsMemTest, AddressesMatchTheDocumentedVectors) {
    // `addr` is in the unit GsMemAddress returns: a nibble address for PSMT4, a byte address for
    // the others. PSMT4 (0, 16) is 0x200, which is one block of 512 nibbles.
    struct V {
        int psm;
        uint32_t bp, bw, x, y, addr;
    };
    const V vs[] = {
        {GS_PSMCT32, 0, 10, 0, 0, 0x0},       {GS_PSMCT32, 0, 10, 1, 0, 0x4},
        {GS_PSMCT32, 0, 10, 0, 1, 0x8},       {GS_PSMCT32, 0, 10, 1, 1, 0xc},
        {GS_PSMCT32, 0, 10, 2, 0, 0x10},      {GS_PSMCT32, 0, 10, 7, 7, 0xfc},
        {GS_PSMCT32, 0, 10, 8, 0, 0x100},     {GS_PSMCT32, 0, 10, 0, 8, 0x200},
        {GS_PSMCT32, 0, 10, 63, 31, 0x1ffc},  {GS_PSMCT32, 0, 10, 64, 0, 0x2000},
        {GS_PSMCT32, 0, 10, 0, 32, 0x14000},  {GS_PSMCT32, 0, 10, 100, 50, 0x17860},
        {GS_PSMCT32, 5, 1, 0, 0, 0x500},      {GS_PSMCT32, 5, 1, 8, 0, 0x600},
        {GS_PSMZ32, 0, 10, 0, 0, 0x1800},     {GS_PSMZ32, 0, 10, 8, 0, 0x1900},
        {GS_PSMZ32, 0, 10, 0, 8, 0x1a00},     {GS_PSMZ32, 0, 10, 63, 31, 0x7fc},
        {GS_PSMCT16, 0, 10, 0, 0, 0x0},       {GS_PSMCT16, 0, 10, 1, 0, 0x4},
        {GS_PSMCT16, 0, 10, 8, 0, 0x2},       {GS_PSMCT16, 0, 10, 0, 1, 0x8},
        {GS_PSMCT16, 0, 10, 0, 2, 0x40},      {GS_PSMCT16, 0, 10, 16, 0, 0x200},
        {GS_PSMCT16, 0, 10, 0, 8, 0x100},     {GS_PSMCT16, 0, 10, 63, 63, 0x1ffe},
        {GS_PSMCT16, 0, 10, 64, 0, 0x2000},   {GS_PSMCT16, 0, 10, 0, 64, 0x14000},
        {GS_PSMCT16S, 0, 10, 16, 0, 0x200},   {GS_PSMCT16S, 0, 10, 0, 8, 0x100},
        {GS_PSMCT16S, 0, 10, 32, 0, 0x1000},  {GS_PSMCT16S, 0, 10, 0, 16, 0x800},
        {GS_PSMCT16S, 0, 10, 0, 32, 0x400},   {GS_PSMZ16S, 0, 10, 0, 0, 0x1800},
        {GS_PSMZ16S, 0, 10, 16, 0, 0x1a00},   {GS_PSMT8, 0, 2, 1, 0, 0x4},
        {GS_PSMT8, 0, 2, 4, 0, 0x20},         {GS_PSMT8, 0, 2, 8, 0, 0x2},
        {GS_PSMT8, 0, 2, 0, 1, 0x8},          {GS_PSMT8, 0, 2, 0, 2, 0x21},
        {GS_PSMT8, 0, 2, 0, 4, 0x60},         {GS_PSMT8, 0, 2, 16, 0, 0x100},
        {GS_PSMT8, 0, 2, 0, 16, 0x200},       {GS_PSMT8, 0, 2, 127, 63, 0x1fff},
        {GS_PSMT8, 0, 2, 128, 0, 0x2000},     {GS_PSMT4, 0, 2, 1, 0, 0x8},
        {GS_PSMT4, 0, 2, 8, 0, 0x2},          {GS_PSMT4, 0, 2, 0, 2, 0x41},
        {GS_PSMT4, 0, 2, 0, 4, 0xc0},         {GS_PSMT4, 0, 2, 32, 0, 0x400},
        {GS_PSMT4, 0, 2, 0, 16, 0x200},       {GS_PSMT4, 0, 2, 127, 127, 0x3fff},
    };
    for (const V& v : vs) {
        EXPECT_EQ(GsMemAddress(v.psm, v.bp, v.bw, v.x, v.y), v.addr)
            << "psm " << v.psm << " bp " << v.bp << " bw " << v.bw << " (" << v.x << ", " << v.y << ")";
        // Checking the reference against the same constants matters because the other tests trust
        // it: an error shared by reference and implementation would pass there, but not here.
        EXPECT_EQ(ref_addr(v.psm, v.bp, v.bw, v.x, v.y), v.addr) << "reference, psm " << v.psm;
    }
}

TEST_F(GsMemTest, AddressesMatchTheReferenceForEveryFormatBaseAndWrap) {
    // The construction of the other PSMT4 columns agrees with the first.
    for (uint32_t y = 0; y < 4; y++)
        for (uint32_t x = 0; x < 32; x++) {
            // The formula of ref_nibble with c fixed at 0, compared with the table it does not use
            // for these rows. Pixel (0, 2): r = 2, swap = 1, xs = 4, word = 8, so 64 + 0 + 1 = 65,
            // as in the table.
            uint32_t c = 0, r = y, swap = (r >> 1) ^ c, xs = (x & 7) ^ (4 * swap);
            uint32_t word = (r & 1) * 2 + (xs & 1) + (xs >> 1) * 4;
            ASSERT_EQ(static_cast<uint32_t>(kNibble4Col0[y][x]), word * 8 + (x >> 3) * 2 + (r >> 1));
        }
    // Bases on and off page boundaries, and one that runs past the end.
    const uint32_t bases[] = {0, 5, 96, 16384 - 40};
    for (int psm : kFormats)
        for (uint32_t bp : bases)
            for (uint32_t bw : {2u, 4u}) {
                // Counts mismatches and checks once per combination. With bw 4 there are 65536
                // pixels, and a check on each would bury the log if one table entry were wrong.
                uint32_t mismatches = 0;
                for (uint32_t y = 0; y < 256; y++)
                    for (uint32_t x = 0; x < 64 * bw; x++)
                        if (GsMemAddress(psm, bp, bw, x, y) != ref_addr(psm, bp, bw, x, y)) mismatches++;
                EXPECT_EQ(mismatches, 0u) << "psm " << psm << " bp " << bp << " bw " << bw;
            }
}

// ---- Uploads and read-backs ----

TEST_F(GsMemTest, UploadsMatchTheReferenceAndReadBack) {
    // `apart` is false when pixels overwrite each other. Only the comparison with the reference
    // applies then, since the upload cannot be read back whole.
    struct Rect {
        uint32_t bp, bw, x, y, w, h;
        bool apart = true;   // no two pixels share a place, so they read back
    };
    // In the last row, bp 200 with bw 2 makes a buffer 128 pixels wide. A 32-bit pixel at x = 128
    // then falls in page 2, which is also the page of (0, 32).
    const Rect rects[] = {
        {0, 4, 0, 0, 128, 64},      // whole blocks and pages
        {37, 3, 4, 3, 40, 21},      // inside blocks, odd base
        {16384 - 20, 2, 0, 16, 64, 48},   // runs past the end of memory
        {64, 2, 2032, 2040, 32, 16},     // coordinates past 2047
        {96, 4, 32, 5, 64, 40},          // whole blocks between rows cut short
        {200, 2, 0, 0, 192, 144, false},   // wider than the buffer: pixels meet
    };
    uint32_t seed = 1;
    std::vector<uint8_t> ref;   // one buffer for every case: local memory is large
    for (int psm : kFormats)
        for (const Rect& r : rects)
            for (bool random : {false, true}) {
                SCOPED_TRACE(testing::Message() << "psm " << psm << " rect at (" << r.x << ", " << r.y << ") "
                                                << r.w << "x" << r.h << " bp " << r.bp
                                                << (random ? " random" : " linear"));
                // New random contents for each case, so a byte that was wrongly left alone or
                // wrongly written is very unlikely to match by luck.
                fill_mem_random(seed++);
                // Must be taken before the upload: ref then holds the old contents, and
                // ref_write_rect changes only the pixels that the upload should change.
                ref.assign(GsMem(), GsMem() + GS_MEM_SIZE);
                size_t n = GsPsmRectBytes(psm, r.w, r.h);
                std::vector<uint8_t> data = random ? random_bytes(n, seed++) : linear_bytes(n);
                // Pieces of 3 quadwords split pixels and rows at odd places, since 48 bytes are
                // rarely a whole row. Pieces of 1000 quadwords give long runs, and the largest
                // upload, 6912 quadwords, still needs seven.
                upload(psm, r.bp, r.bw, r.x, r.y, r.w, r.h, data, random ? 3 : 1000);
                ref_write_rect(ref, psm, r.bp, r.bw, r.x, r.y, r.w, r.h, data);
                // Compares all of local memory, not just the rectangle, so stray writes show as
                // well. ASSERT ends the test at the first bad case.
                ASSERT_EQ(std::memcmp(GsMem(), ref.data(), GS_MEM_SIZE), 0);
                // 3 is the inactive direction: the transfer must close by itself once the last
                // pixel has arrived, even though padding may follow.
                EXPECT_EQ(GsMemTransferDir(), 3u);
                if (!r.apart) continue;

                std::vector<uint8_t> back(n);
                GsMemReadRect(psm, r.bp, r.bw, r.x, r.y, r.w, r.h, back.data());
                EXPECT_EQ(back, data);
            }
}

TEST_F(GsMemTest, PiecesOfEveryFormatSplitAnywhere) {
    // 24-bit pixels and odd 4-bit widths split across deliveries.
    for (int psm : {GS_PSMCT24, GS_PSMT4, GS_PSMCT32, GS_PSMT8}) {
        SCOPED_TRACE(psm);
        // Run again for each format, because the comparison below uses a reference that starts as
        // all zeros.
        GsMemInit();
        // 13x9 makes 117 nibbles, an odd number. Rows start in the middle of a byte, and the last
        // byte carries one pixel only, in its low half.
        uint32_t w = psm == GS_PSMT4 ? 13 : 24, h = 9;
        size_t n = GsPsmRectBytes(psm, w, h);
        auto data = random_bytes(n, 77);
        if (psm == GS_PSMT4) data.back() &= 0x0f;   // past the last pixel: reads back as 0
        GsMemTransferStart(0, bitbltbuf_dst(10, 2, psm), trxpos_dst(3, 5), trxreg(w, h));
        size_t taken = 0;
        // Five bytes end inside a pixel for both 24 and 32 bits: one 24-bit pixel plus two bytes
        // of the next. The remainder must be carried into the next call, and the sum of the return
        // values shows that no byte was refused.
        for (size_t i = 0; i < n; i += 5) taken += GsMemTransferWrite(data.data() + i, std::min<size_t>(5, n - i));
        EXPECT_EQ(taken, n);
        std::vector<uint8_t> ref(GS_MEM_SIZE, 0);
        ref_write_rect(ref, psm, 10, 2, 3, 5, w, h, data);
        EXPECT_EQ(std::memcmp(GsMem(), ref.data(), GS_MEM_SIZE), 0);

        // Read back in pieces through a local-to-host transfer.
        GsMemTransferStart(1, 10 | 2u << 16 | static_cast<uint64_t>(psm) << 24, 3 | 5u << 16, trxreg(w, h));
        // Counted in bytes. Nothing has been read yet, so the whole image is left.
        EXPECT_EQ(GsMemTransferLeft(), n);
        // Sixteen bytes more than the image, filled with a marker that shows whether the read goes
        // past its end.
        std::vector<uint8_t> back(n + 16, 0xee);
        size_t given = 0;
        // Asks for more than there is. The read that reaches the end must return a short count and
        // later ones 0, or `given` would exceed n.
        for (size_t i = 0; i < n + 16; i += 7) given += GsMemTransferRead(back.data() + i, std::min<size_t>(7, n + 16 - i));
        EXPECT_EQ(given, n);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
        EXPECT_EQ(back[n], 0xee);
        EXPECT_EQ(GsMemTransferDir(), 3u);
    }
}

TEST_F(GsMemTest, SameBytesReadThroughOtherFormats) {
    // `written` and `read` are formats over the same memory. w and h belong to the reading format,
    // whose page can have another size in pixels.
    struct View {
        int written, read;
        uint32_t w, h;   // the rectangle read
    };
    const View views[] = {
        {GS_PSMCT32, GS_PSMT8, 128, 64},   {GS_PSMCT32, GS_PSMT4, 128, 128}, {GS_PSMZ24, GS_PSMCT32, 64, 64},
        {GS_PSMZ32, GS_PSMCT32, 64, 64},   {GS_PSMZ16, GS_PSMCT16, 64, 64},  {GS_PSMCT16S, GS_PSMZ16S, 64, 64},
        {GS_PSMT8, GS_PSMCT32, 64, 32},    {GS_PSMCT32, GS_PSMT8H, 64, 32},  {GS_PSMCT16, GS_PSMT8, 128, 64},
    };
    for (const View& v : views) {
        SCOPED_TRACE(testing::Message() << "written " << v.written << " read " << v.read);
        GsMemInit();
        // Two pages of the written format at block 64, width 128 pixels.
        uint32_t ww = 128, wh = GsPsmBits(v.written) >= 24 ? 64 : 128;
        auto data = random_bytes(GsPsmRectBytes(v.written, ww, wh), 9);
        GsMemWriteRect(v.written, 64, 2, 0, 0, ww, wh, data.data());
        // The expected pixels come from these raw bytes through ref_addr and ref_get. The check
        // therefore concerns the read path alone and does not assume that the write was laid out
        // correctly.
        std::vector<uint8_t> m = mem_copy();
        std::vector<uint8_t> got(GsPsmRectBytes(v.read, v.w, v.h));
        GsMemReadRect(v.read, 64, 2, 0, 0, v.w, v.h, got.data());
        uint32_t bad = 0;
        for (uint32_t y = 0; y < v.h; y++)
            for (uint32_t x = 0; x < v.w; x++)
                if (ref_stream(got, GsPsmBits(v.read), size_t{y} * v.w + x) !=
                    ref_get(m, v.read, ref_addr(v.read, 64, 2, x, y)))
                    bad++;
        EXPECT_EQ(bad, 0u);
    }
}

TEST_F(GsMemTest, Ct24AndT8hShareWordsWithoutDisturbingEachOther) {
    auto colour = random_bytes(GsPsmRectBytes(GS_PSMCT24, 64, 32), 3);
    auto index = random_bytes(64 * 32, 4);
    GsMemWriteRect(GS_PSMCT24, 0, 1, 0, 0, 64, 32, colour.data());
    GsMemWriteRect(GS_PSMT8H, 0, 1, 0, 0, 64, 32, index.data());
    // The second colour write is the point of the sequence: it would wipe the indices if it
    // touched the fourth byte of each word. The index write before it tests the opposite case.
    GsMemWriteRect(GS_PSMCT24, 0, 1, 0, 0, 64, 32, colour.data());
    std::vector<uint8_t> c(colour.size()), i(index.size());
    GsMemReadRect(GS_PSMCT24, 0, 1, 0, 0, 64, 32, c.data());
    GsMemReadRect(GS_PSMT8H, 0, 1, 0, 0, 64, 32, i.data());
    EXPECT_EQ(c, colour);
    EXPECT_EQ(i, index);
    // The two 4-bit halves of the top byte are separate textures.
    GsMemWritePixel(GS_PSMT4HL, 0, 1, 5, 5, 0x3);
    GsMemWritePixel(GS_PSMT4HH, 0, 1, 5, 5, 0xc);
    // HH is the upper half and HL the lower, so 0xc and 0x3 read together as 0xc3.
    EXPECT_EQ(GsMemReadPixel(GS_PSMT8H, 0, 1, 5, 5), 0xc3u);
    // Pixel (5, 5) of an image 64 wide is number 5 * 64 + 5 = 325 in the stream. Its colour must
    // have survived both nibble writes.
    EXPECT_EQ(GsMemReadPixel(GS_PSMCT24, 0, 1, 5, 5), ref_stream(colour, 24, 5 * 64 + 5));
}

TEST_F(GsMemTest, HwregDataAndDataOutsideATransfer) {
    // Image data before any transfer was ever opened are dropped.
    uint8_t early[16] = {9};
    GsImageWrite(3, early, 1);
    // Dropped data is counted in bytes: one quadword is 16.
    EXPECT_EQ(GsMemTransferDropped(), 16u);
    EXPECT_EQ(GsMemReadPixel(GS_PSMCT32, 0, 1, 0, 0), 0u);
    GsRegWrite(GS_BITBLTBUF, bitbltbuf_dst(0, 1, GS_PSMCT32), 3);
    GsRegWrite(GS_TRXPOS, trxpos_dst(0, 0), 3);
    GsRegWrite(GS_TRXREG, trxreg(2, 2), 3);
    // Opens the transfer, so the three registers above must be written first.
    GsRegWrite(GS_TRXDIR, 0, 3);
    EXPECT_EQ(GsMemTransferLeft(), 16u);
    // One HWREG write carries eight bytes, here two 32-bit pixels with the low word first:
    // 0x11111111 goes to (0, 0) and 0x22222222 to (1, 0). The second write fills the next row.
    GsRegWrite(GS_HWREG, 0x2222222211111111ull, 3);
    GsRegWrite(GS_HWREG, 0x4444444433333333ull, 3);
    GsRegWrite(GS_HWREG, 0x5555555555555555ull, 3);   // beyond the rectangle
    EXPECT_EQ(GsMemReadPixel(GS_PSMCT32, 0, 1, 1, 0), 0x22222222u);
    EXPECT_EQ(GsMemReadPixel(GS_PSMCT32, 0, 1, 1, 1), 0x44444444u);
    // The 2x2 rectangle was full after 16 bytes, so the third HWREG write adds its eight bytes to
    // the 16 dropped at the start.
    EXPECT_EQ(GsMemTransferDropped(), 16u + 8u);
    // Deactivated: image data change nothing.
    GsRegWrite(GS_TRXDIR, 3, 3);
    uint8_t junk[16] = {1, 2, 3};
    GsImageWrite(3, junk, 1);
    EXPECT_EQ(GsMemTransferDropped(), 16u + 24u);
    EXPECT_EQ(GsMemReadPixel(GS_PSMCT32, 0, 1, 0, 0), 0x11111111u);
}

TEST_F(GsMemTest, LocalCopiesFollowTheirDirection) {
    // Pixel i holds i + 1, so zero still means untouched.
    for (uint32_t i = 0; i < 16; i++) GsMemWritePixel(GS_PSMCT32, 0, 1, i, 0, i + 1);
    // Right to left: an overlapping shift right by one pixel moves the row.
    uint64_t blt = 0 | 1u << 16 | bitbltbuf_dst(0, 1, GS_PSMCT32);
    // Direction 2 starts at the right end, so each source pixel is read before the copy overwrites
    // it.
    GsMemTransferStart(2, blt, 0 | trxpos_dst(1, 0, 2), trxreg(16, 1));
    for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(GsMemReadPixel(GS_PSMCT32, 0, 1, i + 1, 0), i + 1);
    // Left to right smears the first pixel.
    GsMemTransferStart(2, blt, 0 | trxpos_dst(1, 0, 0), trxreg(16, 1));
    // From the left, pixel 0 goes to pixel 1, which is then the source for pixel 2, and so on. The
    // result depends on copying pixel by pixel; moving the row through a buffer would not give it.
    for (uint32_t i = 1; i <= 16; i++) EXPECT_EQ(GsMemReadPixel(GS_PSMCT32, 0, 1, i, 0), 1u) << i;
    // Pixels of different sizes: nothing is copied.
    GsMemTransferStart(2, 0 | 1u << 16 | bitbltbuf_dst(32, 1, GS_PSMCT16), trxpos_dst(0, 0), trxreg(8, 1));
    EXPECT_EQ(GsMemReadPixel(GS_PSMCT16, 32, 1, 0, 0), 0u);
}

// ---- Read-backs ----

alignas(16) uint8_t readback[64 * 1024];

TEST_F(GsMemTest, StoreImageReadsTheRectangleBack) {
    for (int psm : {GS_PSMCT32, GS_PSMZ24, GS_PSMCT16}) {
        SCOPED_TRACE(psm);
        // Empties the record, so the register writes examined at the end of the loop belong to
        // this format only.
        GsRecordClear();
        uint32_t w = 100, h = 50;
        size_t n = GsPsmRectBytes(psm, w, h);
        auto data = random_bytes(n, 11);
        GsMemWriteRect(psm, 320, 4, 10, 7, w, h, data.data());
        std::memset(readback, 0xee, sizeof readback);
        sceGsStoreImage si;
        EXPECT_EQ(sceGsSetDefStoreImage(&si, 320, 4, static_cast<short>(psm), 10, 7, 100, 50), 0);
        EXPECT_EQ(sceGsExecStoreImage(&si, readback), 0);
        EXPECT_EQ(std::memcmp(readback, data.data(), n), 0);
        // The marker right after the image must survive: the read-back may write exactly n bytes,
        // for example 20000 for 100x50 at 32 bits.
        EXPECT_EQ(readback[n], 0xee);
        // The descriptor reached the GS as register writes.
        uint64_t regs[GS_REG_MAX];
        const GsFrame& f = GsRecordCurrent();
        // Replays the recorded writes up to the given count, here all of them, to get the register
        // values at the end of the frame.
        GsRegsAt(f, static_cast<uint32_t>(f.writes.size()), regs);
        // For a read-back, the buffer goes into the source half of BITBLTBUF; the destination half
        // stays zero.
        EXPECT_EQ(regs[GS_BITBLTBUF], 320u | 4u << 16 | static_cast<uint64_t>(psm) << 24);
        EXPECT_EQ(regs[GS_TRXREG], trxreg(100, 50));
        EXPECT_EQ(f.writes.back().reg, GS_TRXDIR);
        // Direction 1 is local to host. It has to be the last write, because it starts the
        // transfer with the registers set before it.
        EXPECT_EQ(f.writes.back().value, 1u);
    }
    // A destination outside the console's memory is refused.
    sceGsStoreImage si;
    sceGsSetDefStoreImage(&si, 0, 1, GS_PSMCT32, 0, 0, 2, 2);
    // 2x2 pixels of 32 bits are exactly 16 bytes, so the buffer is large enough and the refusal is
    // due to where it lies.
    uint8_t local[16];
    EXPECT_EQ(sceGsExecStoreImage(&si, local), -1);
}

// ---- CLUT ----

uint64_t tex0(int psm, uint32_t cbp, int cpsm, uint32_t csm, uint32_t csa, uint32_t cld) {
    // Sets only the fields that concern the palette, plus the texture format. The texture's own
    // base, width and size stay zero, as these tests draw nothing.
    return static_cast<uint64_t>(psm) << 20 | uint64_t{cbp} << 37 | static_cast<uint64_t>(cpsm) << 51 |
           uint64_t{csm} << 55 | uint64_t{csa} << 56 | uint64_t{cld} << 61;
}

// Entry e of a 256-entry palette sits at rectangle position e with bits 3
// and 4 exchanged.
uint32_t swap34(uint32_t e) { return (e & ~0x18u) | (e & 8) << 1 | (e & 16) >> 1; }

TEST_F(GsMemTest, ClutLoadsTwoHundredFiftySixEntriesInIndexOrder) {
    std::vector<uint8_t> rect(16 * 16 * 4);
    for (uint32_t p = 0; p < 256; p++) {
        // Each position stores the number of the entry it belongs to. Position 8 gets swap34(8) =
        // 16, so the colour 0xa0101010 must come out as entry 16. The exchange is its own inverse,
        // so one function serves both ways.
        uint32_t v = 0xa0000000u | swap34(p) * 0x10101u;
        std::memcpy(&rect[4 * p], &v, 4);
    }
    GsMemWriteRect(GS_PSMCT32, 0x2d40, 1, 0, 0, 16, 16, rect.data());
    // Writing TEX0 is what triggers the load, so the palette has to be in local memory already.
    GsRegWrite(GS_TEX0_1, tex0(GS_PSMT8, 0x2d40, GS_PSMCT32, 0, 0, 1), 3);
    EXPECT_EQ(GsClutLoadCount(), 1u);
    for (uint32_t e = 0; e < 256; e++) ASSERT_EQ(GsClutEntry32(e), 0xa0000000u | e * 0x10101u) << e;

    std::vector<uint8_t> rect16(16 * 16 * 2);
    for (uint32_t p = 0; p < 256; p++) {
        uint16_t v = static_cast<uint16_t>(0x8000 | swap34(p));
        std::memcpy(&rect16[2 * p], &v, 2);
    }
    GsMemWriteRect(GS_PSMCT16S, 0x2d80, 1, 0, 0, 16, 16, rect16.data());
    // Uses the second context's register, a different index format and a 16-bit palette, which
    // must follow the same entry order.
    GsRegWrite(GS_TEX0_2, tex0(GS_PSMT8H, 0x2d80, GS_PSMCT16S, 0, 0, 1), 3);
    for (uint32_t e = 0; e < 256; e++) ASSERT_EQ(GsClutEntry16(e), 0x8000 | e) << e;
}

TEST_F(GsMemTest, ClutSixteenEntriesLandAtTheirOffset) {
    std::vector<uint8_t> rect(8 * 2 * 4);
    for (uint32_t e = 0; e < 16; e++) {
        uint32_t v = 0x11000000u + e;
        std::memcpy(&rect[4 * e], &v, 4);
    }
    GsMemWriteRect(GS_PSMCT32, 0x100, 1, 0, 0, 8, 2, rect.data());
    // CSA counts steps of 16 entries, so 3 starts at entry 48. A 16-entry palette is stored in
    // plain order, without the exchange of bits 3 and 4.
    GsRegWrite(GS_TEX0_1, tex0(GS_PSMT4, 0x100, GS_PSMCT32, 0, 3, 1), 3);
    // Looks at the whole buffer: entries outside 48 to 63 must still be zero.
    for (uint32_t k = 0; k < 256; k++) ASSERT_EQ(GsClutEntry32(k), k >= 48 && k < 64 ? 0x11000000u + k - 48 : 0u) << k;
    // A 16-bit palette at CSA 17 lands in the high halves of entries 16-31.
    std::vector<uint8_t> rect16(8 * 2 * 2);
    for (uint32_t e = 0; e < 16; e++) {
        uint16_t v = static_cast<uint16_t>(0x700 + e);
        std::memcpy(&rect16[2 * e], &v, 2);
    }
    GsMemWriteRect(GS_PSMCT16, 0x140, 1, 0, 0, 8, 2, rect16.data());
    // 17 * 16 = 272 is 16 past the 256 low halves, which makes it the high half of 32-bit entry
    // 16. Entry 16 thus reads 0x0700 << 16, its low half being zero still.
    GsRegWrite(GS_TEX0_1, tex0(GS_PSMT4HH, 0x140, GS_PSMCT16, 0, 17, 1), 3);
    EXPECT_EQ(GsClutEntry16(272), 0x700);
    EXPECT_EQ(GsClutEntry32(16), 0x07000000u);
    EXPECT_EQ(GsClutEntry32(31), 0x070f0000u);
}

TEST_F(GsMemTest, ClutLoadControl) {
    // `loads` says whether this write should load the palette, given the CBP0 and CBP1 that
    // earlier steps left behind. The steps form one sequence and cannot be reordered.
    struct Step {
        int psm;
        uint32_t cbp, cld;
        bool loads;
    };
    const Step steps[] = {
        {GS_PSMT8, 0x100, 0, false},   // CLD 0
        {GS_PSMT8, 0x100, 2, true},    // load, CBP0 = 0x100
        {GS_PSMT8, 0x100, 4, false},   // CBP0 unchanged
        {GS_PSMT8, 0x140, 4, true},    // differs: load, CBP0 = 0x140
        {GS_PSMT8, 0x140, 5, true},    // CBP1 was 0
        {GS_PSMT8, 0x140, 5, false},
        {GS_PSMT8, 0x180, 3, true},    // CBP1 = 0x180
        {GS_PSMT8, 0x140, 5, true},
        {GS_PSMCT32, 0x100, 1, false},   // not indexed
        {GS_PSMT4, 0x100, 1, true},
    };
    uint32_t loads = 0;
    for (const Step& s : steps) {
        GsRegWrite(GS_TEX0_2, tex0(s.psm, s.cbp, GS_PSMCT32, 0, 0, s.cld), 3);
        // The counter is cumulative, so a true adds one and a false requires it to stay as it was.
        // The ten steps end at six loads.
        loads += s.loads;
        EXPECT_EQ(GsClutLoadCount(), loads) << "cbp " << s.cbp << " cld " << s.cld;
    }
}

TEST_F(GsMemTest, ClutCsm2ReadsOneLine) {
    for (uint32_t x = 0; x < 64; x++) GsMemWritePixel(GS_PSMCT16, 0x200, 2, 16 + x, 3, 0x4000 + x);
    GsRegWrite(GS_TEXCLUT, 2 | 1u << 6 | 3u << 12, 3);
    GsRegWrite(GS_TEX0_1, tex0(GS_PSMT8, 0x200, GS_PSMCT16, 1, 0, 1), 3);
    // With CSM 1 the entries follow the line directly, without the exchange of index bits.
    for (uint32_t e = 0; e < 48; e++) ASSERT_EQ(GsClutEntry16(e), 0x4000 + e) << e;
}

TEST_F(GsMemTest, Tex2ChangesFormatAndClutOfTex0AndLoads) {
    GsMemWritePixel(GS_PSMCT32, 0x300, 1, 1, 0, 0x12345678);
    uint64_t base = 0x664020000ull;   // TBP0 0, TBW 8, PSMCT32, 512 x 512, TCC 1
    // Its load control field is 0, so this write sets the register without touching the CLUT.
    GsRegWrite(GS_TEX0_1, base, 3);
    uint64_t tex2 = tex0(GS_PSMT4, 0x300, GS_PSMCT32, 0, 0, 1) | 0x3ffffull;   // fields outside TEX2's ignored
    GsRegWrite(GS_TEX2_1, tex2, 3);
    // Bits 20 to 25 (the format) and 37 upwards (the palette fields) come from TEX2; the rest
    // stays as in `base`. The 0x3ffff in the low bits of TEX2 must leave no trace.
    uint64_t want = (base & ~((uint64_t{0x3f} << 20) | (~uint64_t{0} << 37))) | tex0(GS_PSMT4, 0x300, GS_PSMCT32, 0, 0, 1);
    EXPECT_EQ(GsRegRead(GS_TEX0_1), want);
    EXPECT_EQ(GsClutEntry32(1), 0x12345678u);
    uint64_t regs[GS_REG_MAX];
    const GsFrame& f = GsRecordCurrent();
    GsRegsAt(f, static_cast<uint32_t>(f.writes.size()), regs);
    // The record must hold the merged TEX0, so that replaying the frame gives the same state as
    // the live register read above.
    EXPECT_EQ(regs[GS_TEX0_1], want);
}

TEST_F(GsMemTest, TexaGivesAlphaToTexelsWithoutIt) {
    // The alpha for texels without the A bit is 0x40, in the low byte; the one for texels with it
    // is 0x90, from bit 32. Bit 15 is AEM, which makes black transparent.
    const uint64_t ta = 0x40 | uint64_t{0x90} << 32, ta_aem = ta | 1u << 15;
    struct Case {
        bool sixteen;
        uint32_t texel;
        uint64_t texa;
        uint32_t rgba;
    };
    const Case cases[] = {
        {false, 0x000000, ta, 0x40000000},       // 24-bit black, AEM 0
        {false, 0x000000, ta_aem, 0x00000000},   // 24-bit black, AEM 1
        {false, 0x010203, ta_aem, 0x40010203},
        {true, 0x801f, ta_aem, 0x900000f8},      // A bit set: TA1
        {true, 0x0000, ta_aem, 0x00000000},      // black, AEM 1
        {true, 0x8000, ta_aem, 0x90000000},      // black with A bit: TA1
        {true, 0x0000, ta, 0x40000000},
        {true, 0x7c00 | 0x3e0, ta, 0x40f8f800},  // 5 bits shifted, no replication
    };
    for (const Case& c : cases) {
        // 0x801f has red 31 and the A bit: 31 << 3 = 0xf8, with 0x90 on top, gives 0x900000f8. AEM
        // clears the alpha only when the whole texel is zero, which is why 0x8000 keeps 0x90.
        uint32_t got = c.sixteen ? GsTexaExpand16(static_cast<uint16_t>(c.texel), c.texa) : GsTexaExpand24(c.texel, c.texa);
        EXPECT_EQ(got, c.rgba) << std::hex << c.texel << " texa " << c.texa;
    }
}

TEST_F(GsMemTest, TexflushIsCounted) {
    GsRegWrite(GS_TEXFLUSH, 0, 2);
    GsRegWrite(GS_TEXFLUSH, 0, 3);
    // The two flushes arrive with different last arguments, 2 and 3, and must add up in one
    // counter.
    EXPECT_EQ(GsMemTexFlushCount(), 2u);
}

}  // namespace
