/*
 * Models the GS's local memory: it turns pixel coordinates of each storage format into addresses,
 * moves rectangles between host buffers and that memory, and keeps the colour look-up buffer. Page
 * tables built at compile time feed address(), which the generic pixel loops and the SSE2 block
 * code share. The pixel and rectangle calls first flush queued drawing, then mark the pages they
 * are about to write, then touch the bytes; the loops beneath them do neither. A transfer is
 * opened by GsMemTransferStart and then fed or drained in pieces of any size until its last row
 * closes it. The file-wide work object holds the memory, the CLUT, the page versions and the one
 * open transfer, and nothing here locks it.
 */
#include "platform/gs/gs_mem.h"

#include "platform/gs/gs_draw.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// ---- Arrangements ----
//
// Each format group has one table over a page: the offset of pixel (x, y) of
// the page from the page's start, in bytes (nibbles for PSMT4). It combines
// the block arrangement of the page with the pixel arrangement of the block,
// so finding a pixel costs one look-up and the page arithmetic.

constexpr uint32_t bit(uint32_t v, int n) { return (v >> n) & 1; }

// Interleaves the bits of the block's column and row, column first. Block (3, 1) gives 1 + 2 + 4 =
// 7.
constexpr uint32_t block32(uint32_t bx, uint32_t by) {
    return bit(bx, 0) | bit(by, 0) << 1 | bit(bx, 1) << 2 | bit(by, 1) << 3 | bit(bx, 2) << 4;
}
// Row bit first here, because a 16-bit page is 4 blocks across and 8 down. Block (1, 2) gives 2 +
// 4 = 6. PSMT4 pages have the same 4 x 8 shape and use this order too.
constexpr uint32_t block16(uint32_t bx, uint32_t by) {
    return bit(by, 0) | bit(bx, 0) << 1 | bit(by, 1) << 2 | bit(bx, 1) << 3 | bit(by, 2) << 4;
}
// Differs from block16 in where the upper row bits and the upper column bit go: block (0, 4) is
// number 4 here but 16 there.
constexpr uint32_t block16s(uint32_t bx, uint32_t by) {
    return bit(by, 0) | bit(bx, 0) << 1 | bit(by, 2) << 2 | bit(by, 1) << 3 | bit(bx, 1) << 4;
}

// Word of pixel (x, y) in a 32-bit block (8 x 8).
constexpr uint32_t word32(uint32_t x, uint32_t y) { return (y >> 1) * 16 + (x >> 1) * 4 + (y & 1) * 2 + (x & 1); }

// PSMT8 and PSMT4 columns hold four rows; every other pair of rows has its
// two halves of eight pixels exchanged.
constexpr uint32_t column_word(uint32_t x, uint32_t y) {
    // c is the column within the block and r the row within that column. Pixel (0, 2) has swap =
    // (1 ^ 0) = 1, so xs = 4 and the word is 8, the same word pixel (4, 0) lands in.
    uint32_t c = y >> 2, r = y & 3;
    uint32_t swap = (r >> 1) ^ (c & 1);
    uint32_t xs = (x & 7) ^ (4 * swap);
    return (r & 1) * 2 + (xs & 1) + (xs >> 1) * 4;
}

// Page layouts, not formats: several formats can share one. The Z layouts differ from their colour
// partners just in the block order.
enum Group { G32, GZ32, G16, G16S, GZ16, GZ16S, G8, G4 };

// The page and block sizes below work out to 32 blocks of 256 bytes in each layout, 8192 bytes a
// page; address() and mark_rect() rely on that. For G8 it is 8 blocks across by 4 down.
constexpr uint32_t page_w(int g) { return g == G8 || g == G4 ? 128 : 64; }
constexpr uint32_t page_h(int g) { return g == G32 || g == GZ32 ? 32 : g == G4 ? 128 : 64; }
constexpr uint32_t block_w(int g) { return g == G32 || g == GZ32 ? 8 : g == G4 ? 32 : 16; }
constexpr uint32_t block_h(int g) { return g == G32 || g == GZ32 ? 8 : g == G8 || g == G4 ? 16 : 8; }

// Splits the coordinate into block number and position inside the block, then adds the two
// offsets. Pixel (0, 0) of a block gives the block's first byte, which the block writers depend
// on.
constexpr uint32_t page_offset(int g, uint32_t x, uint32_t y) {
    uint32_t bx = x / block_w(g), by = y / block_h(g);
    uint32_t ix = x % block_w(g), iy = y % block_h(g);
    switch (g) {
    case G32: return block32(bx, by) * 256 + word32(ix, iy) * 4;
    // Flipping bits 3 and 4 of the block number moves Z blocks away from the colour blocks at the
    // same position: block 0 becomes 24, byte offset 6144.
    case GZ32: return (block32(bx, by) ^ 24) * 256 + word32(ix, iy) * 4;
    // Pixels x and x + 8 of a row are the two halves of one 32-bit word, so ix >> 3 picks the
    // half.
    case G16: return block16(bx, by) * 256 + (2 * word32(ix & 7, iy) + (ix >> 3)) * 2;
    case G16S: return block16s(bx, by) * 256 + (2 * word32(ix & 7, iy) + (ix >> 3)) * 2;
    case GZ16: return (block16(bx, by) ^ 24) * 256 + (2 * word32(ix & 7, iy) + (ix >> 3)) * 2;
    case GZ16S: return (block16s(bx, by) ^ 24) * 256 + (2 * word32(ix & 7, iy) + (ix >> 3)) * 2;
    case G8:
        // Within a word, x bit 3 picks the half and the row pair picks the byte. Pixel (9, 2) is
        // in word 9, so its byte is 36 + 2 + 1 = 39.
        return block32(bx, by) * 256 + (iy >> 2) * 64 + column_word(ix, iy) * 4 + (ix >> 3) * 2 + ((iy & 3) >> 1);
    default:   // G4, in nibbles
        // The same scheme counted in nibbles: a block is 512 of them and a word 8, with ix >> 3
        // running from 0 to 3 over the 32-pixel block.
        return block16(bx, by) * 512 + ((iy >> 2) * 64 + column_word(ix, iy) * 4) * 2 + (ix >> 3) * 2 + ((iy & 3) >> 1);
    }
}

// Evaluated at compile time. The index y * page_w + x must match the one address() forms with
// shifts. The largest offset, 16383 nibbles for G4, fits in 16 bits.
template <int G>
constexpr std::array<uint16_t, page_w(G) * page_h(G)> make_page() {
    std::array<uint16_t, page_w(G) * page_h(G)> t{};
    for (uint32_t y = 0; y < page_h(G); y++)
        for (uint32_t x = 0; x < page_w(G); x++) t[y * page_w(G) + x] = static_cast<uint16_t>(page_offset(G, x, y));
    return t;
}

constexpr auto page32 = make_page<G32>();
constexpr auto pagez32 = make_page<GZ32>();
constexpr auto page16 = make_page<G16>();
constexpr auto page16s = make_page<G16S>();
constexpr auto pagez16 = make_page<GZ16>();
constexpr auto pagez16s = make_page<GZ16S>();
constexpr auto page8 = make_page<G8>();
constexpr auto page4 = make_page<G4>();

// How a format stores its pixel in the bytes its table points at.
enum Kind { K32, K24, K16, K8, K4, K8H, K4HL, K4HH };

// Describes one pixel storage format. Formats that share a table differ in kind, the part of the
// addressed word they use.
struct Format {
    const uint16_t* table;
    // A Group value, needed after construction to look up the block size.
    uint8_t group;
    // A Kind value, also used as the index into generic_writers and generic_readers, so the enum
    // and those arrays must keep the same order.
    uint8_t kind;
    uint8_t bits;    // in the transfer stream
    uint8_t wshift;  // log2 of the page size
    uint8_t hshift;
    uint8_t wide;    // pages of 128 pixels: BW / 2 pages across
};

// Exact for powers of two, which the page sizes are: 64 gives 6 and 128 gives 7.
constexpr uint8_t log2u(uint32_t v) { return v <= 1 ? 0 : static_cast<uint8_t>(1 + log2u(v / 2)); }

// Derives the shifts and the wide flag from the layout, so they cannot drift from the table's own
// dimensions.
constexpr Format fmt(int g, int kind, int bits, const uint16_t* table) {
    return Format{table,
                  static_cast<uint8_t>(g),
                  static_cast<uint8_t>(kind),
                  static_cast<uint8_t>(bits),
                  log2u(page_w(g)),
                  log2u(page_h(g)),
                  static_cast<uint8_t>(g == G8 || g == G4)};
}

// Returns null for an unknown number; callers test for that before using the result. The Format
// objects are static, so the pointer can be kept, as an open transfer does.
const Format* format(int psm) {
    static const Format ct32 = fmt(G32, K32, 32, page32.data());
    static const Format ct24 = fmt(G32, K24, 24, page32.data());
    static const Format ct16 = fmt(G16, K16, 16, page16.data());
    static const Format ct16s = fmt(G16S, K16, 16, page16s.data());
    static const Format t8 = fmt(G8, K8, 8, page8.data());
    static const Format t4 = fmt(G4, K4, 4, page4.data());
    // The H formats live in the top byte of a 32-bit pixel, so they use the 32-bit page table and
    // take byte 3 of the word it finds.
    static const Format t8h = fmt(G32, K8H, 8, page32.data());
    static const Format t4hl = fmt(G32, K4HL, 4, page32.data());
    static const Format t4hh = fmt(G32, K4HH, 4, page32.data());
    static const Format z32 = fmt(GZ32, K32, 32, pagez32.data());
    static const Format z24 = fmt(GZ32, K24, 24, pagez32.data());
    static const Format z16 = fmt(GZ16, K16, 16, pagez16.data());
    static const Format z16s = fmt(GZ16S, K16, 16, pagez16s.data());
    switch (psm) {
    case GS_PSMCT32: return &ct32;
    case GS_PSMCT24: return &ct24;
    case GS_PSMCT16: return &ct16;
    case GS_PSMCT16S: return &ct16s;
    case GS_PSMT8: return &t8;
    case GS_PSMT4: return &t4;
    case GS_PSMT8H: return &t8h;
    case GS_PSMT4HL: return &t4hl;
    case GS_PSMT4HH: return &t4hh;
    case GS_PSMZ32: return &z32;
    case GS_PSMZ24: return &z24;
    case GS_PSMZ16: return &z16;
    case GS_PSMZ16S: return &z16s;
    default: return nullptr;
    }
}

// ---- Work ----

constexpr size_t STAGE_BYTES = 16384;   // one row of 4095 32-bit pixels, or two 4-bit rows

// State of the one rectangle being moved. It can be delivered in pieces of any length; row counts
// what has passed through memory, while staged and stage_pos track a group held in the stage
// between calls.
struct Transfer {
    uint32_t dir;   // 3: none open
    const Format* f;
    int psm;
    uint32_t bp, bw, x, y, w, h;
    uint32_t row;         // rows done
    // Rows are moved in these groups so that each group starts on a fresh byte of the stream.
    uint32_t group;       // rows that end on a byte boundary together (two for odd 4-bit widths)
    size_t group_bytes;
    size_t total, done;   // bytes of the whole rectangle, and taken or given so far
    size_t staged;        // host to local: bytes gathered; local to host: bytes prepared
    size_t stage_pos;     // local to host: bytes of the prepared group given
};

// Static storage starts as zeros, so before GsMemInit the transfer has dir 0 with a null format;
// GsMemTransferWrite tests the format for that reason.
struct GsMemWork {
    // The alignment matters: the block writers use aligned 16-byte stores, and blocks start at
    // multiples of 256 bytes from here.
    alignas(64) uint8_t mem[GS_MEM_SIZE];
    alignas(64) uint8_t stage[STAGE_BYTES];
    // Viewed as 512 16-bit entries, or as 256 32-bit entries with the low halves in the first 256
    // places and the high halves in the last 256.
    uint16_t clut[512];
    // The table bases remembered by CLUT load modes 2 to 5 and compared by modes 4 and 5.
    uint32_t cbp0, cbp1;
    uint32_t clut_loads;
    uint32_t texflushes;
    size_t dropped;
    Transfer xfer;
    GsMemPageVersions pages;
};

GsMemWork work;

// Stamps a page with the current version, so the caller must raise the version first. low stands
// for the lower 24 bits of the page's words and top for the upper 8, kept apart because some
// formats write just one of them. Page numbers past the end wrap round.
void mark_page(uint32_t p, bool low, bool top) {
    p %= GS_MEM_PAGES;
    if (low) work.pages.low[p] = work.pages.version;
    if (top) work.pages.top[p] = work.pages.version;
}

// The pages a write of a w x h rectangle through format f touches, by the
// same arithmetic as address(); one that wraps at 2048 marks every page.
void mark_rect(const Format& f, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    // Must come before the sums below, since x + w - 1 would be wrong for an empty rectangle at 0.
    if (!w || !h) return;
    // The H formats touch just the top byte and 24-bit pixels leave it alone; the other formats
    // cover both parts.
    const bool low = f.kind != K8H && f.kind != K4HL && f.kind != K4HH, top = f.kind != K24;
    const uint32_t across = f.wide ? bw >> 1 : bw;
    const uint32_t c0 = x >> f.wshift, c1 = (x + w - 1) >> f.wshift, r0 = y >> f.hshift, r1 = (y + h - 1) >> f.hshift;
    if (x + w > 2048 || y + h > 2048 || (c1 - c0 + 1) * (r1 - r0 + 1) > GS_MEM_PAGES) return GsMemMarkAll();
    // One step for the whole rectangle, taken before marking, so that the marked pages carry a
    // number higher than any handed out before.
    work.pages.version++;
    // A base between pages puts each page of the buffer over two.
    const uint32_t first = bp >> 5, spill = (bp & 31) != 0;
    // A base of 48 blocks has first = 1 and spill set, so page 0 of that buffer marks pages 1 and
    // 2.
    for (uint32_t r = r0; r <= r1; r++)
        for (uint32_t c = c0; c <= c1; c++) {
            const uint32_t p = first + r * across + c;
            mark_page(p, low, top);
            if (spill) mark_page(p + 1, low, top);
        }
}

// ---- Pixels ----

inline uint32_t address(const Format& f, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
    // The buffer width counts 64-pixel units, and pages of the wide formats span two of them, so
    // an odd width loses its last unit.
    uint32_t across = f.wide ? bw >> 1 : bw;
    // PSMCT32 at base 32, width 10, pixel (70, 40): page 10 + 1 = 11 and offset 512 + 48 = 560 for
    // (6, 8) of the page, so the address is 8192 + 90112 + 560 = 98864.
    uint32_t page = (y >> f.hshift) * across + (x >> f.wshift);
    uint32_t off = f.table[((y & ((1u << f.hshift) - 1)) << f.wshift) | (x & ((1u << f.wshift) - 1))];
    // The result is in nibbles, so the base, page size and wrap are all doubled. The masks wrap
    // addresses past the end to the start and need a memory size that is a power of two.
    if (f.kind == K4) return (bp * 512 + page * 16384 + off) & (2 * GS_MEM_SIZE - 1);
    return (bp * 256 + page * 8192 + off) & (GS_MEM_SIZE - 1);
}

template <int K>
inline uint32_t get(const uint8_t* m, uint32_t a) {
    // The address is that of the 32-bit word, and the value comes back in the low bits. Masking
    // off the top byte matches the order put() stores the three bytes in on a little-endian host.
    if constexpr (K == K32 || K == K24) {
        uint32_t v;
        std::memcpy(&v, m + a, 4);
        return K == K24 ? v & 0xffffff : v;
    } else if constexpr (K == K16) {
        uint16_t v;
        std::memcpy(&v, m + a, 2);
        return v;
    } else if constexpr (K == K8) {
        return m[a];
    } else if constexpr (K == K4) {
        // An even nibble address is the low half of its byte.
        return (m[a >> 1] >> ((a & 1) * 4)) & 15;
    } else if constexpr (K == K8H) {
        return m[a + 3];
    } else if constexpr (K == K4HL) {
        return m[a + 3] & 15;
    } else {
        return m[a + 3] >> 4;
    }
}

template <int K>
inline void put(uint8_t* m, uint32_t a, uint32_t v) {
    if constexpr (K == K32) {
        std::memcpy(m + a, &v, 4);
    } else if constexpr (K == K24) {
        // Three separate bytes, because the fourth may hold a PSMT8H or PSMT4 H-format texel that
        // this write must leave as it is.
        m[a] = static_cast<uint8_t>(v);
        m[a + 1] = static_cast<uint8_t>(v >> 8);
        m[a + 2] = static_cast<uint8_t>(v >> 16);
    } else if constexpr (K == K16) {
        uint16_t h = static_cast<uint16_t>(v);
        std::memcpy(m + a, &h, 2);
    } else if constexpr (K == K8) {
        m[a] = static_cast<uint8_t>(v);
    } else if constexpr (K == K4) {
        uint8_t& b = m[a >> 1];
        // Read and written back, so the neighbouring pixel in the other half of the byte survives.
        b = (a & 1) ? static_cast<uint8_t>((b & 0x0f) | (v & 15) << 4) : static_cast<uint8_t>((b & 0xf0) | (v & 15));
    } else if constexpr (K == K8H) {
        m[a + 3] = static_cast<uint8_t>(v);
    } else if constexpr (K == K4HL) {
        m[a + 3] = static_cast<uint8_t>((m[a + 3] & 0xf0) | (v & 15));
    } else {
        m[a + 3] = static_cast<uint8_t>((m[a + 3] & 0x0f) | (v & 15) << 4);
    }
}

// Pixel p of a transfer stream.
template <int BITS>
inline uint32_t stream_get(const uint8_t* s, size_t p) {
    if constexpr (BITS == 32) {
        uint32_t v;
        std::memcpy(&v, s + 4 * p, 4);
        return v;
    } else if constexpr (BITS == 24) {
        const uint8_t* b = s + 3 * p;
        return b[0] | b[1] << 8 | b[2] << 16;
    } else if constexpr (BITS == 16) {
        uint16_t v;
        std::memcpy(&v, s + 2 * p, 2);
        return v;
    } else if constexpr (BITS == 8) {
        return s[p];
    } else {
        // The stream packs the first pixel of a byte into its low half.
        return (s[p >> 1] >> ((p & 1) * 4)) & 15;
    }
}

template <int BITS>
inline void stream_put(uint8_t* s, size_t p, uint32_t v) {
    if constexpr (BITS == 32) {
        std::memcpy(s + 4 * p, &v, 4);
    } else if constexpr (BITS == 24) {
        uint8_t* b = s + 3 * p;
        b[0] = static_cast<uint8_t>(v);
        b[1] = static_cast<uint8_t>(v >> 8);
        b[2] = static_cast<uint8_t>(v >> 16);
    } else if constexpr (BITS == 16) {
        uint16_t h = static_cast<uint16_t>(v);
        std::memcpy(s + 2 * p, &h, 2);
    } else if constexpr (BITS == 8) {
        s[p] = static_cast<uint8_t>(v);
    } else {
        // Pixels come in order: the first of a byte clears the other half, so
        // an odd count leaves the last high nibble 0.
        uint8_t& b = s[p >> 1];
        b = (p & 1) ? static_cast<uint8_t>((b & 0x0f) | (v & 15) << 4) : static_cast<uint8_t>(v & 15);
    }
}

// Has to agree with the bits that format() gives each kind, since sizes are worked out from one
// and pixels fetched with the other.
constexpr int bits_of(int kind) {
    switch (kind) {
    case K32: return 32;
    case K24: return 24;
    case K16: return 16;
    case K8:
    case K8H: return 8;
    default: return 4;
    }
}

// Pixel by pixel: any format, any position, coordinates wrapping at 2048.
template <int K>
void write_generic(const Format& f, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                   const uint8_t* src) {
    // The source is packed with no padding between rows: row j starts at pixel j * w. With 4-bit
    // pixels and w = 5, row 1 starts at pixel 5, the high half of byte 2.
    uint8_t* m = work.mem;
    for (uint32_t j = 0; j < h; j++) {
        uint32_t yy = (y + j) & 2047;
        size_t p = size_t{j} * w;
        for (uint32_t i = 0; i < w; i++)
            put<K>(m, address(f, bp, bw, (x + i) & 2047, yy), stream_get<bits_of(K)>(src, p + i));
    }
}

template <int K>
void read_generic(const Format& f, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                  uint8_t* dst) {
    // Mirror of write_generic, with the same packed stream. Going in pixel order matters for 4-bit
    // output, where stream_put clears a byte's high half when it stores the low one.
    const uint8_t* m = work.mem;
    for (uint32_t j = 0; j < h; j++) {
        uint32_t yy = (y + j) & 2047;
        size_t p = size_t{j} * w;
        for (uint32_t i = 0; i < w; i++)
            stream_put<bits_of(K)>(dst, p + i, get<K>(m, address(f, bp, bw, (x + i) & 2047, yy)));
    }
}

using RectWrite = void (*)(const Format&, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const uint8_t*);
using RectRead = void (*)(const Format&, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t*);

// Indexed by Format::kind, so the entries stand in the order of enum Kind.
constexpr RectWrite generic_writers[] = {write_generic<K32>, write_generic<K24>, write_generic<K16>,
                                         write_generic<K8>,  write_generic<K4>,  write_generic<K8H>,
                                         write_generic<K4HL>, write_generic<K4HH>};
constexpr RectRead generic_readers[] = {read_generic<K32>, read_generic<K24>, read_generic<K16>,
                                        read_generic<K8>,  read_generic<K4>,  read_generic<K8H>,
                                        read_generic<K4HL>, read_generic<K4HH>};

// ---- Whole blocks ----
//
// Uploads of whole blocks move a column (64 bytes) at a time with SSE2
// interleaves: in a 32-bit column two rows alternate in pairs of pixels; in a
// 16-bit one pixels x and x + 8 share a word as well; in an 8-bit one four
// rows share each word, with the halves of every other row pair exchanged.

#if defined(__SSE2__)

[[gnu::always_inline]] inline void write32(uint8_t* blk, const uint8_t* src, size_t s) {
    // s is the source stride in bytes. Each pass takes two rows of 8 pixels; the first 16 bytes
    // stored are pixels 0 and 1 of the upper row, then 0 and 1 of the lower. Source rows may be
    // unaligned, the block may not.
    for (int c = 0; c < 4; c++) {
        const uint8_t* r0 = src + 2 * c * s;
        const uint8_t* r1 = r0 + s;
        __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0));
        __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 16));
        __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1));
        __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 16));
        __m128i* d = reinterpret_cast<__m128i*>(blk + 64 * c);
        _mm_store_si128(d, _mm_unpacklo_epi64(a0, b0));
        _mm_store_si128(d + 1, _mm_unpackhi_epi64(a0, b0));
        _mm_store_si128(d + 2, _mm_unpacklo_epi64(a1, b1));
        _mm_store_si128(d + 3, _mm_unpackhi_epi64(a1, b1));
    }
}

// Undoes write32: the low halves of two neighbouring vectors make up the upper row, the high
// halves the lower row.
void block_read32(const uint8_t* blk, uint8_t* dst, size_t s) {
    for (int c = 0; c < 4; c++) {
        const __m128i* q = reinterpret_cast<const __m128i*>(blk + 64 * c);
        __m128i q0 = _mm_load_si128(q), q1 = _mm_load_si128(q + 1);
        __m128i q2 = _mm_load_si128(q + 2), q3 = _mm_load_si128(q + 3);
        uint8_t* r0 = dst + 2 * c * s;
        uint8_t* r1 = r0 + s;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r0), _mm_unpacklo_epi64(q0, q1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r0 + 16), _mm_unpacklo_epi64(q2, q3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r1), _mm_unpackhi_epi64(q0, q1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r1 + 16), _mm_unpackhi_epi64(q2, q3));
    }
}

[[gnu::always_inline]] inline void write16(uint8_t* blk, const uint8_t* src, size_t s) {
    for (int c = 0; c < 4; c++) {
        const uint8_t* r0 = src + 2 * c * s;
        const uint8_t* r1 = r0 + s;
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 16));
        __m128i cc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1));
        __m128i dd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 16));
        // Interleaving the two halves of a row gives pixels 0, 8, 1, 9 and so on, the shared words
        // of the layout; the 64-bit step then alternates the two rows.
        __m128i l0 = _mm_unpacklo_epi16(a, b), h0 = _mm_unpackhi_epi16(a, b);
        __m128i l1 = _mm_unpacklo_epi16(cc, dd), h1 = _mm_unpackhi_epi16(cc, dd);
        __m128i* d = reinterpret_cast<__m128i*>(blk + 64 * c);
        _mm_store_si128(d, _mm_unpacklo_epi64(l0, l1));
        _mm_store_si128(d + 1, _mm_unpackhi_epi64(l0, l1));
        _mm_store_si128(d + 2, _mm_unpacklo_epi64(h0, h1));
        _mm_store_si128(d + 3, _mm_unpackhi_epi64(h0, h1));
    }
}

[[gnu::always_inline]] inline void write8(uint8_t* blk, const uint8_t* src, size_t s) {
    for (int c = 0; c < 4; c++) {
        const uint8_t* r = src + 4 * c * s;
        __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
        __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + s));
        __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 2 * s));
        __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 3 * s));
        // The shuffle 0xb1 exchanges neighbouring groups of four pixels, x with x ^ 4. Even
        // columns need it on rows 2 and 3, odd columns on rows 0 and 1, as swap does in
        // column_word.
        if (c & 1) {
            r0 = _mm_shuffle_epi32(r0, 0xb1);
            r1 = _mm_shuffle_epi32(r1, 0xb1);
        } else {
            r2 = _mm_shuffle_epi32(r2, 0xb1);
            r3 = _mm_shuffle_epi32(r3, 0xb1);
        }
        // Bytes of rows r and r + 2 are paired first, then pixels x and x + 8, so the first word
        // holds row 0 pixel 0, row 2 pixel 0, row 0 pixel 8, row 2 pixel 8.
        __m128i lo0 = _mm_unpacklo_epi8(r0, r2), hi0 = _mm_unpackhi_epi8(r0, r2);
        __m128i lo1 = _mm_unpacklo_epi8(r1, r3), hi1 = _mm_unpackhi_epi8(r1, r3);
        __m128i wl0 = _mm_unpacklo_epi16(lo0, hi0), wh0 = _mm_unpackhi_epi16(lo0, hi0);
        __m128i wl1 = _mm_unpacklo_epi16(lo1, hi1), wh1 = _mm_unpackhi_epi16(lo1, hi1);
        __m128i* d = reinterpret_cast<__m128i*>(blk + 64 * c);
        _mm_store_si128(d, _mm_unpacklo_epi64(wl0, wl1));
        _mm_store_si128(d + 1, _mm_unpackhi_epi64(wl0, wl1));
        _mm_store_si128(d + 2, _mm_unpacklo_epi64(wh0, wh1));
        _mm_store_si128(d + 3, _mm_unpackhi_epi64(wh0, wh1));
    }
}

// A PSMT4 block (32 x 16) is four columns of four rows. Each byte holds the
// pixel at x of row r (r = 0, 1) and the one at x ^ 4 of row r + 2; the
// bytes take the pixels eight apart in turn, and words of rows 0 and 1
// alternate in pairs, the halves of every other column exchanged.
// Column c of a block from its four rows of source, s bytes apart.
[[gnu::always_inline]] inline void write4_column(uint8_t* col, const uint8_t* src, size_t s, int c) {
    const __m128i nibble = _mm_set1_epi8(0x0f);
    {
        __m128i px[4][2];   // the four rows' 32 pixels, one a byte
        for (int r = 0; r < 4; r++) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + r * s));
            // The shift works on 16-bit lanes and drags bits in from the neighbouring byte, so the
            // mask has to come after it.
            __m128i lo = _mm_and_si128(v, nibble), hi = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
            px[r][0] = _mm_unpacklo_epi8(lo, hi);
            px[r][1] = _mm_unpackhi_epi8(lo, hi);
        }
        __m128i words[2][2];   // per row pair: the words of x & 7 = 0-3 and 4-7
        for (int r = 0; r < 2; r++) {
            // Each byte holds a value up to 15, so shifting left by 4 stays inside it and the OR
            // joins the two rows without carrying over.
            __m128i a = _mm_or_si128(px[r][0], _mm_slli_epi16(_mm_shuffle_epi32(px[r + 2][0], 0xb1), 4));
            __m128i b = _mm_or_si128(px[r][1], _mm_slli_epi16(_mm_shuffle_epi32(px[r + 2][1], 0xb1), 4));
            // Two rounds of byte interleaving bring pixels 0, 8, 16 and 24 together as the first
            // word.
            __m128i t0 = _mm_unpacklo_epi8(a, b), t1 = _mm_unpackhi_epi8(a, b);
            // Odd columns put the words of x & 7 = 0-3 in the second half, which is the exchange
            // column_word makes for them.
            words[r][c & 1] = _mm_unpacklo_epi8(t0, t1);
            words[r][(c & 1) ^ 1] = _mm_unpackhi_epi8(t0, t1);
        }
        __m128i* d = reinterpret_cast<__m128i*>(col);
        _mm_store_si128(d, _mm_unpacklo_epi64(words[0][0], words[1][0]));
        _mm_store_si128(d + 1, _mm_unpackhi_epi64(words[0][0], words[1][0]));
        _mm_store_si128(d + 2, _mm_unpacklo_epi64(words[0][1], words[1][1]));
        _mm_store_si128(d + 3, _mm_unpackhi_epi64(words[0][1], words[1][1]));
    }
}

[[gnu::always_inline]] inline void write4(uint8_t* blk, const uint8_t* src, size_t s) {
    for (int c = 0; c < 4; c++) write4_column(blk + 64 * c, src + 4 * c * s, s, c);
}

// Rows of 4-bit block rows cut short (x and w on block edges, nothing
// wrapping): whole columns, four rows from a multiple of four, go in at once;
// the other rows pixel by pixel.
void rows4(const Format& f, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t n,
           const uint8_t* src, size_t stride, RectWrite generic) {
    // With y = 2 and n = 9, two rows go pixel by pixel, rows 4-7 as column 1, and the last three
    // pixel by pixel again. Since w is a multiple of 32, stride is a whole number of bytes.
    uint32_t r = 0;
    while (r < n) {
        uint32_t yy = y + r;
        if (yy % 4 || n - r < 4) {
            uint32_t k = yy % 4 ? std::min(n - r, 4 - yy % 4) : n - r;
            generic(f, bp, bw, x, yy, w, k, src + r * stride);
            r += k;
            continue;
        }
        int c = static_cast<int>(yy % 16 / 4);
        uint32_t top = yy - yy % 16;   // the block row's first row
        const uint8_t* s = src + r * stride;
        for (uint32_t i = 0; i < w; i += 32, s += 16)
            write4_column(work.mem + (address(f, bp, bw, x + i, top) >> 1) + 64 * c, s, stride, c);
        r += 4;
    }
}

// One row of whole blocks, with the block's code inlined into the loop.
template <void (*Block)(uint8_t*, const uint8_t*, size_t)>
[[gnu::always_inline]] inline void block_row(const Format& f, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y,
                                             uint32_t w, const uint8_t* src, size_t stride) {
    // Expects x, y and w on block edges and no wrap at 2048, which by_blocks checks. The source
    // step is the width of one block in stream bytes, 8 * 32 / 8 = 32 for 32-bit pixels.
    uint32_t step = block_w(f.group);
    size_t src_step = size_t{step} * f.bits / 8;
    // PSMT4 addresses count nibbles.
    uint32_t shift = f.kind == K4 ? 1 : 0;
    for (uint32_t i = 0; i < w; i += step, src += src_step)
        Block(work.mem + (address(f, bp, bw, x + i, y) >> shift), src, stride);
}

using BlockRowFn = void (*)(const Format&, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const uint8_t*, size_t);

void row32(const Format& f, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, const uint8_t* src,
           size_t stride) {
    block_row<write32>(f, bp, bw, x, y, w, src, stride);
}
void row16(const Format& f, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, const uint8_t* src,
           size_t stride) {
    block_row<write16>(f, bp, bw, x, y, w, src, stride);
}
void row8(const Format& f, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, const uint8_t* src,
          size_t stride) {
    block_row<write8>(f, bp, bw, x, y, w, src, stride);
}
void row4(const Format& f, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, const uint8_t* src,
          size_t stride) {
    block_row<write4>(f, bp, bw, x, y, w, src, stride);
}

// The same code in three-operand form saves the register copies the
// interleaves otherwise need; chosen at run time where the processor has it.
[[gnu::target("avx2")]] void row16_avx2(const Format& f, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w,
                                        const uint8_t* src, size_t stride) {
    block_row<write16>(f, bp, bw, x, y, w, src, stride);
}
[[gnu::target("avx2")]] void row8_avx2(const Format& f, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w,
                                       const uint8_t* src, size_t stride) {
    block_row<write8>(f, bp, bw, x, y, w, src, stride);
}

// Returns null for the 24-bit and H formats. They own just part of each 32-bit word, and
// whole-block stores would overwrite the rest.
BlockRowFn block_writer(int psm) {
    // Asked of the processor once and kept. The AVX2 variants may not be called unless this is
    // true.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    switch (psm) {
    case GS_PSMCT32:
    case GS_PSMZ32: return row32;
    case GS_PSMCT16:
    case GS_PSMCT16S:
    case GS_PSMZ16:
    case GS_PSMZ16S: return avx2 ? row16_avx2 : row16;
    case GS_PSMT8: return avx2 ? row8_avx2 : row8;
    case GS_PSMT4: return row4;
    default: return nullptr;
    }
}
#endif

// Splits a rectangle into the rows above the first block row, whole block
// rows, and the rows below; whole block rows go block by block when the
// rectangle's sides lie on block edges and nothing wraps.
template <class Blocks, class Rows>
void by_blocks(const Format& f, uint32_t x, uint32_t y, uint32_t w, uint32_t h, Blocks blocks, Rows rows) {
    uint32_t bw_ = block_w(f.group), bh = block_h(f.group);
    // A rectangle that fails any of these goes to rows() in a single call starting at row 0, so
    // rows() must cope with wrapping and with h = 0.
    if (x % bw_ || w % bw_ || x + w > 2048 || y + h > 2048 || w == 0) {
        rows(0u, h);
        return;
    }
    // Rows up to the next block edge, 0 when y is already on one. For y = 5, h = 20 and 8-row
    // blocks: rows(0, 3), blocks(3), blocks(11), rows(19, 1).
    uint32_t head = (bh - y % bh) % bh;
    // A rectangle that ends inside its first block row has no more than h rows to give.
    if (head > h) head = h;
    if (head) rows(0u, head);
    uint32_t j = head;
    for (; j + bh <= h; j += bh) blocks(j);
    if (j < h) rows(j, h - j);
}

// ---- Transfers ----

size_t rect_bytes(int bits, uint32_t w, uint32_t h) { return (size_t{w} * h * static_cast<size_t>(bits) + 7) / 8; }

// Both fields are reset, but the sizes and counts stay; dir == 3 is what tells the other calls to
// ignore them.
void xfer_close() {
    work.xfer.dir = 3;
    work.xfer.f = nullptr;
}

void xfer_advance(uint32_t rows, size_t bytes) {
    Transfer& t = work.xfer;
    t.row += rows;
    t.done += bytes;
}

void local_to_local(uint64_t bitbltbuf, uint64_t trxpos, uint32_t w, uint32_t h) {
    // The source's fields are in the lower 32 bits of both registers and the destination's in the
    // upper 32.
    int spsm = static_cast<int>((bitbltbuf >> 24) & 0x3f), dpsm = static_cast<int>((bitbltbuf >> 56) & 0x3f);
    const Format* sf = format(spsm);
    const Format* df = format(dpsm);
    // Pixels of unequal size have no defined copy.
    if (!sf || !df || sf->bits != df->bits) return;
    uint32_t sbp = bitbltbuf & 0x3fff, sbw = (bitbltbuf >> 16) & 0x3f;
    uint32_t dbp = (bitbltbuf >> 32) & 0x3fff, dbw = (bitbltbuf >> 48) & 0x3f;
    uint32_t sx = trxpos & 0x7ff, sy = (trxpos >> 16) & 0x7ff;
    uint32_t dx = (trxpos >> 32) & 0x7ff, dy = (trxpos >> 48) & 0x7ff;
    uint32_t dir = (trxpos >> 59) & 3;
    for (uint32_t j = 0; j < h; j++) {
        // Each pixel is written before the next is read, so when the rectangles overlap the order
        // decides the result. Copying four pixels one place to the right with bit 1 of dir set
        // goes 3, 2, 1, 0 and keeps the source intact until it is read.
        uint32_t jj = (dir & 1) ? h - 1 - j : j;
        for (uint32_t i = 0; i < w; i++) {
            uint32_t ii = (dir & 2) ? w - 1 - i : i;
            // These calls flush and mark pages per pixel, so the copy needs no marking of its own.
            uint32_t v = GsMemReadPixel(spsm, sbp, sbw, (sx + ii) & 2047, (sy + jj) & 2047);
            GsMemWritePixel(dpsm, dbp, dbw, (dx + ii) & 2047, (dy + jj) & 2047, v);
        }
    }
}

// ---- CLUT ----

uint32_t read_pixel(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
    // Does not flush queued drawing: a caller has to do so first, as GsMemReadPixel and GsClutTex0
    // do. An unknown format reads as 0.
    const Format* f = format(psm);
    if (!f) return 0;
    uint32_t v;
    // Zeroed because narrow formats fill just the first byte or two and the whole four are
    // returned.
    uint8_t s[4] = {};
    generic_readers[f->kind](*f, bp, bw, x, y, 1, 1, s);
    std::memcpy(&v, s, 4);
    return v;
}

bool indexed(int psm) {
    return psm == GS_PSMT8 || psm == GS_PSMT4 || psm == GS_PSMT8H || psm == GS_PSMT4HL || psm == GS_PSMT4HH;
}

void clut_load(int psm, uint32_t cbp, int cpsm, uint32_t csm, uint32_t csa, uint64_t texclut) {
    uint32_t n = (psm == GS_PSMT8 || psm == GS_PSMT8H) ? 256 : 16;
    bool c16 = cpsm == GS_PSMCT16 || cpsm == GS_PSMCT16S;
    // A table format other than the two 16-bit ones is read as 32-bit.
    int cf = c16 ? cpsm : GS_PSMCT32;
    // Width and start of a CSM2 table, which lies along one line; a CSM1 table has a fixed shape
    // and ignores them.
    uint32_t cbw = texclut & 0x3f, cou = (texclut >> 6) & 0x3f, cov = (texclut >> 12) & 0x3ff;
    // A 256-entry CSM1 table is a 16 x 16 square in which entry 8 comes from (0, 1), entry 16 from
    // (8, 0) and entry 40 from (0, 3).
    for (uint32_t e = 0; e < n; e++) {
        uint32_t v;
        if (csm) {
            v = read_pixel(cf, cbp, cbw, cou * 16 + e, cov);
        } else if (n == 256) {
            // Entries 8-15 and 16-23 of each group of 32 are stored swapped.
            v = read_pixel(cf, cbp, 1, (e & 7) + 8 * ((e >> 4) & 1), ((e >> 3) & 1) + 2 * (e >> 5));
        } else {
            // A 16-entry CSM1 table is two rows of eight pixels, with no swap.
            v = read_pixel(cf, cbp, 1, e & 7, e >> 3);
        }
        // CSA moves the load in steps of 16 entries, and entries past the end wrap. With CSA 2,
        // entry 5 is k = 37, and a 32-bit colour is split between places 37 and 293.
        uint32_t k = csa * 16 + e;
        if (c16) {
            work.clut[k & 511] = static_cast<uint16_t>(v);
        } else {
            work.clut[k & 255] = static_cast<uint16_t>(v);
            work.clut[(k & 255) + 256] = static_cast<uint16_t>(v >> 16);
        }
    }
    work.clut_loads++;
}

}  // namespace

// The flush comes first, so drawing queued for the old contents cannot land on the cleared memory.
// The page versions are raised, not zeroed, so numbers noted earlier stay older than the new ones.
void GsMemInit() {
    GsDrawFlush();
    GsMemMarkAll();
    std::memset(work.mem, 0, sizeof work.mem);
    std::memset(work.clut, 0, sizeof work.clut);
    work.cbp0 = work.cbp1 = 0;
    work.clut_loads = 0;
    work.texflushes = 0;
    work.dropped = 0;
    // The empty Transfer has dir 0, which means host to local, so xfer_close() must follow to set
    // it to 3.
    work.xfer = Transfer{};
    xfer_close();
}

void GsMemQuit() { xfer_close(); }

// The caller may write through the pointer, so the queue is flushed and the pages are marked in
// advance. Marking happens at the call: writes made later through a kept pointer need another call
// or their own marking.
uint8_t* GsMem() {
    GsDrawFlush();
    GsMemMarkAll();
    return work.mem;
}

const GsMemPageVersions& GsMemVersions() { return work.pages; }

// bits holds one bit per page, lowest first; bit 3 of word 1 is page 67. Clearing the lowest set
// bit each time visits just the set ones. The version rises even when no bit is set.
void GsMemMarkPages(const uint64_t* bits, bool low, bool top) {
    work.pages.version++;
    for (uint32_t i = 0; i < GS_MEM_PAGES / 64; i++)
        for (uint64_t b = bits[i]; b; b &= b - 1) mark_page(i * 64 + static_cast<uint32_t>(__builtin_ctzll(b)), low, top);
}

void GsMemMarkAll() {
    work.pages.version++;
    for (uint32_t p = 0; p < GS_MEM_PAGES; p++) work.pages.low[p] = work.pages.top[p] = work.pages.version;
}

// Unlike GsMem(), this neither flushes nor marks, so code that writes through it has to report its
// pages itself.
uint8_t* GsMemRaw() { return work.mem; }

bool GsPsmValid(int psm) { return format(psm) != nullptr; }

// Bits per pixel in the transfer stream, not in memory: PSMCT24 gives 24 though it occupies 32-bit
// words. Unknown formats give 0, which makes GsPsmRectBytes 0 as well.
int GsPsmBits(int psm) {
    const Format* f = format(psm);
    return f ? f->bits : 0;
}

size_t GsPsmRectBytes(int psm, uint32_t w, uint32_t h) { return rect_bytes(GsPsmBits(psm), w, h); }

// In nibbles for PSMT4, in bytes otherwise. For the H formats it is the address of the 32-bit
// word, not of its top byte. An unknown format gives 0, which is also a real address.
uint32_t GsMemAddress(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
    const Format* f = format(psm);
    return f ? address(*f, bp, bw, x, y) : 0;
}

uint32_t GsMemReadPixel(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
    GsDrawFlush();
    return read_pixel(psm, bp, bw, x, y);
}

void GsMemWritePixel(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t value) {
    GsDrawFlush();
    const Format* f = format(psm);
    if (!f) return;
    mark_rect(*f, bp, bw, x, y, 1, 1);
    // The value passes through a small stream, from which the writer takes the low bits its format
    // needs.
    uint8_t s[4];
    std::memcpy(s, &value, 4);
    generic_writers[f->kind](*f, bp, bw, x, y, 1, 1, s);
}

void GsMemWriteRect(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                    const void* src) {
    // The format, base and rectangle let the flush be skipped when queued drawing lies elsewhere;
    // the last argument says that this is a write.
    GsDrawFlushRect(psm, bp, bw, x & 2047, y & 2047, w, h, true);
    const Format* f = format(psm);
    if (!f || !w || !h) return;
    const uint8_t* in = static_cast<const uint8_t*>(src);
    // The block paths do not wrap coordinates themselves, so the start is brought into range
    // before by_blocks makes its checks.
    x &= 2047;
    y &= 2047;
    mark_rect(*f, bp, bw, x, y, w, h);
    RectWrite generic = generic_writers[f->kind];
#if defined(__SSE2__)
    if (BlockRowFn fn = block_writer(psm)) {
        // Rounded down for an odd count of 4-bit pixels, but by_blocks then makes a single rows()
        // call from row 0, where the stride is multiplied by 0.
        size_t stride = size_t{w} * f->bits / 8;
        // The row loop below wraps y itself, so just x has to stay within 2048 here; rows4 does
        // not wrap, so columns also checks y.
        bool pairs = (psm == GS_PSMCT32 || psm == GS_PSMZ32) && x % 8 == 0 && w % 8 == 0 && x + w <= 2048;
        bool columns = psm == GS_PSMT4 && x % 32 == 0 && w % 32 == 0 && x + w <= 2048 && y + h <= 2048;
        by_blocks(
            *f, x, y, w, h, [&](uint32_t j) { fn(*f, bp, bw, x, y + j, w, in + j * stride, stride); },
            [&](uint32_t j, uint32_t n) {
                if (columns) {
                    rows4(*f, bp, bw, x, y + j, w, n, in + j * stride, stride, generic);
                    return;
                }
                if (!pairs) {
                    generic(*f, bp, bw, x, y + j, w, n, in + j * stride);
                    return;
                }
                // Rows of a block row cut short (a transfer split between
                // deliveries): a 32-bit row keeps its pixels in pairs, 16
                // bytes apart.
                for (uint32_t r = 0; r < n; r++) {
                    const uint8_t* src = in + (j + r) * stride;
                    uint32_t yy = (y + j + r) & 2047;
                    for (uint32_t i = 0; i < w; i += 8, src += 32) {
                        // Eight pixels are four pairs of 8 bytes. address() already includes the
                        // 8-byte step of an odd row, so both kinds of row use the same 16-byte
                        // spacing.
                        uint8_t* d = work.mem + address(*f, bp, bw, x + i, yy);
                        for (int k = 0; k < 4; k++) std::memcpy(d + 16 * k, src + 8 * k, 8);
                    }
                }
            });
        return;
    }
#endif
    // Reached by formats with no block writer, and by builds without SSE2.
    generic(*f, bp, bw, x, y, w, h, in);
}

void GsMemReadRect(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t h, void* dst) {
    // Passing false marks this as a read; the pages are not marked, since nothing in them changes.
    GsDrawFlushRect(psm, bp, bw, x & 2047, y & 2047, w, h, false);
    const Format* f = format(psm);
    if (!f || !w || !h) return;
    uint8_t* out = static_cast<uint8_t*>(dst);
    x &= 2047;
    y &= 2047;
    RectRead generic = generic_readers[f->kind];
#if defined(__SSE2__)
    // Just the 32-bit formats have a block reader; the others go through the generic loop.
    if (psm == GS_PSMCT32 || psm == GS_PSMZ32) {
        size_t stride = size_t{w} * 4;
        by_blocks(
            *f, x, y, w, h,
            [&](uint32_t j) {
                // Rows of the output are packed, so each block is written with the rectangle's
                // full stride, eight pixels further along each time.
                uint8_t* row = out + j * stride;
                for (uint32_t i = 0; i < w; i += 8)
                    block_read32(work.mem + address(*f, bp, bw, x + i, y + j), row + size_t{i} * 4, stride);
            },
            [&](uint32_t j, uint32_t n) { generic(*f, bp, bw, x, y + j, w, n, out + j * stride); });
        return;
    }
#endif
    generic(*f, bp, bw, x, y, w, h, out);
}

// Queued drawing is drawn before the rows the transfer reads or writes only
// when it meets their pages (GsMemReadRect, GsMemWriteRect), so uploads of
// textures beside the frame do not wait for the frame's drawing.
void GsMemTransferStart(uint32_t trxdir, uint64_t bitbltbuf, uint64_t trxpos, uint64_t trxreg) {
    // Starting a new transfer abandons an unfinished one, including bytes still in the stage.
    xfer_close();
    work.xfer.staged = work.xfer.stage_pos = 0;
    trxdir &= 3;
    // Twelve bits each, so a row is at most 4095 pixels, 16380 bytes at 32 bits, which fits the
    // stage.
    uint32_t w = trxreg & 0xfff, h = (trxreg >> 32) & 0xfff;
    if (trxdir == 3) return;
    // A local copy is complete on return and leaves no transfer open.
    if (trxdir == 2) {
        local_to_local(bitbltbuf, trxpos, w, h);
        return;
    }
    Transfer& t = work.xfer;
    int psm;
    // Host to local uses the destination fields, local to host the source fields.
    if (trxdir == 0) {
        psm = static_cast<int>((bitbltbuf >> 56) & 0x3f);
        t.bp = (bitbltbuf >> 32) & 0x3fff;
        t.bw = (bitbltbuf >> 48) & 0x3f;
        t.x = (trxpos >> 32) & 0x7ff;
        t.y = (trxpos >> 48) & 0x7ff;
    } else {
        psm = static_cast<int>((bitbltbuf >> 24) & 0x3f);
        t.bp = bitbltbuf & 0x3fff;
        t.bw = (bitbltbuf >> 16) & 0x3f;
        t.x = trxpos & 0x7ff;
        t.y = (trxpos >> 16) & 0x7ff;
    }
    const Format* f = format(psm);
    // An unknown format or an empty rectangle leaves the transfer closed: dir is set below this
    // test.
    if (!f || !w || !h) return;
    t.f = f;
    t.psm = psm;
    t.dir = trxdir;
    t.w = w;
    t.h = h;
    t.row = 0;
    // Rows of an odd number of 4-bit pixels end inside a byte; two of them
    // together end on a byte boundary.
    t.group = (size_t{w} * f->bits) % 8 ? 2 : 1;
    t.group_bytes = rect_bytes(f->bits, w, t.group);
    t.total = rect_bytes(f->bits, w, h);
    t.done = 0;
}

// Returns how many bytes the rectangle used. Whole groups go to memory straight from the data; a
// cut group waits in the stage for the next call.
size_t GsMemTransferWrite(const void* data, size_t bytes) {
    Transfer& t = work.xfer;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    size_t taken = 0;
    // No transfer was ever opened (or its rectangle was empty): nothing to fill.
    while (bytes && t.dir == 0 && t.f && t.group_bytes) {
        uint32_t left_rows = t.h - t.row;
        // Staged bytes must be completed first, or later rows would be written ahead of them.
        if (!t.staged && bytes >= t.group_bytes) {
            // Whole rows straight from the data.
            size_t groups = bytes / t.group_bytes;
            // The clamp deals with a last group that is one row short. A 5 x 3 PSMT4 rectangle
            // takes 8 bytes: given 10 at once, two groups would be 4 rows, cut to 3, and 2 bytes
            // are left over.
            uint32_t rows = groups * t.group < left_rows ? static_cast<uint32_t>(groups * t.group) : left_rows;
            size_t n = rect_bytes(t.f->bits, t.w, rows);
            GsMemWriteRect(t.psm, t.bp, t.bw, t.x, t.y + t.row, t.w, rows, in);
            xfer_advance(rows, n);
            in += n;
            bytes -= n;
            taken += n;
        } else {
            // A piece of a row: gathered until the row is complete.
            uint32_t rows = t.group < left_rows ? t.group : left_rows;
            // Worked out for the rows that remain, since a short last group needs fewer bytes: 3
            // instead of 5 for one row of five 4-bit pixels.
            size_t need = rect_bytes(t.f->bits, t.w, rows);
            size_t n = need - t.staged < bytes ? need - t.staged : bytes;
            std::memcpy(work.stage + t.staged, in, n);
            t.staged += n;
            in += n;
            bytes -= n;
            taken += n;
            // The data has run out here, so bytes is 0 and nothing is added to the dropped count.
            if (t.staged < need) break;
            GsMemWriteRect(t.psm, t.bp, t.bw, t.x, t.y + t.row, t.w, rows, work.stage);
            t.staged = 0;
            // Staged bytes enter done when their group is written, so until then GsMemTransferLeft
            // still counts them as left.
            xfer_advance(rows, need);
        }
        // Closing ends the loop, and what remains of the data is counted as dropped.
        if (t.row >= t.h) xfer_close();
    }
    work.dropped += bytes;
    return taken;
}

// Returns how many bytes were given, fewer than asked for when the rectangle ends. A request
// shorter than a group is served from the stage, and the rest of that group starts the next call's
// output.
size_t GsMemTransferRead(void* dst, size_t bytes) {
    Transfer& t = work.xfer;
    uint8_t* out = static_cast<uint8_t*>(dst);
    size_t given = 0;
    while (bytes && t.dir == 1) {
        // The prepared group goes out before more rows are read, which keeps the stream in order.
        if (t.stage_pos < t.staged) {
            size_t n = t.staged - t.stage_pos < bytes ? t.staged - t.stage_pos : bytes;
            std::memcpy(out, work.stage + t.stage_pos, n);
            t.stage_pos += n;
            t.done += n;
            out += n;
            bytes -= n;
            given += n;
        } else {
            t.staged = t.stage_pos = 0;
            uint32_t left_rows = t.h - t.row;
            // Enough room for at least one whole group: read straight into the caller's buffer,
            // with the same clamp to the rows left as in GsMemTransferWrite.
            if (bytes >= t.group_bytes) {
                size_t groups = bytes / t.group_bytes;
                uint32_t rows = groups * t.group < left_rows ? static_cast<uint32_t>(groups * t.group) : left_rows;
                size_t n = rect_bytes(t.f->bits, t.w, rows);
                GsMemReadRect(t.psm, t.bp, t.bw, t.x, t.y + t.row, t.w, rows, out);
                xfer_advance(rows, n);
                out += n;
                bytes -= n;
                given += n;
            } else {
                // The next rows go through the stage and out in pieces.
                uint32_t rows = t.group < left_rows ? t.group : left_rows;
                t.staged = rect_bytes(t.f->bits, t.w, rows);
                std::memset(work.stage, 0, t.staged);
                GsMemReadRect(t.psm, t.bp, t.bw, t.x, t.y + t.row, t.w, rows, work.stage);
                // The rows count as read now, but done grows as their bytes are handed out, so
                // xfer_advance is not used here.
                t.row += rows;
            }
        }
        // The last rows may have been read while some of their bytes are still staged, so both
        // conditions are needed before closing.
        if (t.row >= t.h && t.stage_pos >= t.staged) xfer_close();
    }
    return given;
}

uint32_t GsMemTransferDir() { return work.xfer.dir; }
// The tested dir matters because a cancelled transfer keeps its old total and done.
size_t GsMemTransferLeft() { return work.xfer.dir == 3 ? 0 : work.xfer.total - work.xfer.done; }
size_t GsMemTransferDropped() { return work.dropped; }
void GsMemTransferCancel() { xfer_close(); }

void GsMemTexFlush() { work.texflushes++; }
uint32_t GsMemTexFlushCount() { return work.texflushes; }

const uint16_t* GsClut() { return work.clut; }
// Joins the two halves that clut_load stored 256 places apart; k wraps at 256, while 16-bit
// entries wrap at 512.
uint32_t GsClutEntry32(uint32_t k) { return work.clut[k & 255] | static_cast<uint32_t>(work.clut[(k & 255) + 256]) << 16; }
uint16_t GsClutEntry16(uint32_t k) { return work.clut[k & 511]; }

// Applies the CLUT load control in bits 61-63 of TEX0. Formats without a palette are ignored
// before it is looked at, so they do not change the remembered bases.
void GsClutTex0(uint64_t tex0, uint64_t texclut) {
    int psm = static_cast<int>((tex0 >> 20) & 0x3f);
    if (!indexed(psm)) return;
    uint32_t cbp = (tex0 >> 37) & 0x3fff;
    switch ((tex0 >> 61) & 7) {
    // Loads without touching either remembered base.
    case 1:
        break;
    case 2:
        work.cbp0 = cbp;
        break;
    case 3:
        work.cbp1 = cbp;
        break;
    // Modes 4 and 5 load when the base differs from the remembered one. Just the base is compared,
    // so new colours at the same address need mode 1, 2 or 3 to be picked up.
    case 4:
        if (cbp == work.cbp0) return;
        work.cbp0 = cbp;
        break;
    case 5:
        if (cbp == work.cbp1) return;
        work.cbp1 = cbp;
        break;
    default:   // 0, and the undefined 6 and 7
        return;
    }
    // Queued drawing that writes the CLUT's pages must come first: the line
    // of CSM2 may lie anywhere, the CSM1 table within two pages of CBP.
    if ((tex0 >> 55) & 1)
        GsDrawFlush();
    else
        GsDrawFlushWritten(cbp * 256, 2 * 8192);
    // Must follow the flush, because clut_load reads memory directly without flushing.
    clut_load(psm, cbp, static_cast<int>((tex0 >> 51) & 0xf), (tex0 >> 55) & 1, (tex0 >> 56) & 0x1f, texclut);
}

uint32_t GsClutLoadCount() { return work.clut_loads; }

uint32_t GsTexaExpand16(uint16_t texel, uint64_t texa) {
    uint32_t ta0 = texa & 0xff, ta1 = (texa >> 32) & 0xff;
    bool aem = (texa >> 15) & 1;
    // Five-bit channels move to the top of a byte with the low three bits left 0, so 31 becomes
    // 248.
    uint32_t r = (texel & 0x1fu) << 3, g = ((texel >> 5) & 0x1fu) << 3, b = ((texel >> 10) & 0x1fu) << 3;
    // The texel's top bit selects TA1. Without it the alpha is TA0, except that AEM makes a fully
    // black texel transparent: 0x0000 gets 0, while 0x8000 still gets TA1.
    uint32_t a = (texel & 0x8000) ? ta1 : (aem && !(texel & 0x7fff)) ? 0 : ta0;
    return r | g << 8 | b << 16 | a << 24;
}

uint32_t GsTexaExpand24(uint32_t texel, uint64_t texa) {
    // The top byte is discarded, since in a 24-bit texture it may belong to other data; alpha
    // comes from TA0, or is 0 for black when AEM is set.
    uint32_t rgb = texel & 0xffffff;
    bool aem = (texa >> 15) & 1;
    uint32_t a = (aem && !rgb) ? 0 : static_cast<uint32_t>(texa & 0xff);
    return rgb | a << 24;
}
