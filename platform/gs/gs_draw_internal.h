// The rasteriser's private parts, shared by its files (docs/gs-drawing.md
// lists them): the decoded state, the row and layout types, the work block,
// the bands, what one file calls in another, and the small helpers every
// loop uses. The helpers sit in an unnamed namespace: each file, whatever
// instruction set it is compiled for, gets its own copy, so that no
// out-of-line copy built for AVX2 or AVX-512 can stand in for another
// file's. Inline members are always inlined for the same reason.
#pragma once
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <immintrin.h>

#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_mem.h"

namespace gsdraw {

// ---- Register fields ----
//
// The values of the register fields the loops switch on.

enum Ztst : int { ZTST_NEVER, ZTST_ALWAYS, ZTST_GEQUAL, ZTST_GREATER };   // TEST.ZTST
enum Atst : int {                                                          // TEST.ATST
    ATST_NEVER, ATST_ALWAYS, ATST_LESS, ATST_LEQUAL, ATST_EQUAL, ATST_GEQUAL, ATST_GREATER, ATST_NOTEQUAL
};
// TEST.AFAIL: what a pixel that fails the alpha test still writes.
enum Afail : int { AFAIL_KEEP, AFAIL_FB_ONLY, AFAIL_ZB_ONLY, AFAIL_RGB_ONLY };
enum Tfx : int { TFX_MODULATE, TFX_DECAL, TFX_HIGHLIGHT, TFX_HIGHLIGHT2 };   // TEX0.TFX
// ALPHA.A, B and D, ((A - B) C >> 7) + D: the source colour, the frame's,
// or 0 (the reserved 3 reads as 0).
enum BlendColour : int { BLEND_CS, BLEND_CD, BLEND_ZERO };
// ALPHA.C: the source alpha, the frame's, or FIX (the reserved 3 reads as
// FIX, with FIX 0).
enum BlendAlpha : int { BLEND_AS, BLEND_AD, BLEND_FIX };

namespace {

// The memory the rasteriser draws into: no wait for queued drawing.
inline uint8_t* mem() { return GsMemRaw(); }

}  // namespace

// ---- Addresses ----
//
// Each layout keeps the page offset of every pixel of a page (bytes, or
// nibbles for PSMT4), read once from gs_mem so both modules agree by
// construction. A row of a span then costs one look-up and an add per pixel.

struct Layout {
    const uint16_t* table;
    uint8_t ws, hs;   // log2 of the page size
    bool wide;        // 128-pixel pages: BW / 2 across
    bool nibble;
    bool quads;       // every aligned group of four pixels of a row lies at +0, 4, 16, 20 bytes
    bool halves;      // 16-bit: pixel x + 8 of an aligned group of sixteen sits 2 bytes after pixel x
    bool pairs;       // 32-bit: rows 2k and 2k + 1 of an aligned group of eight fill 64 bytes (PAIR_AT),
                      // rows 4k + 2 and 4k + 3 the next 64
};

enum { L32, L16, L16S, L8, L4, LZ32, LZ16, LZ16S, L_COUNT };

// The pages of the 32-bit and 16-bit layouts (frame and Z alike), as log2
// of their width and height in pixels: the textured steps build them in.
constexpr uint8_t WS32 = 6, HS32 = 5, WS16 = 6, HS16 = 6;

struct Tables {
    uint16_t t32[64 * 32], t16[64 * 64], t16s[64 * 64], t8[128 * 64], t4[128 * 128];
    uint16_t z32[64 * 32], z16[64 * 64], z16s[64 * 64];
    Layout l[L_COUNT];
};

// The layouts' tables, made once from gs_mem's addressing.
const Tables& tables();

// One row of a buffer: the address of x is base + (x >> ws) * page + row[x & wmask].
struct Row {
    const uint16_t* row;
    uint32_t base, page, wmask, amask;
    uint8_t ws;
    bool quads, halves;
    [[gnu::always_inline]] uint32_t at(uint32_t x) const { return (base + (x >> ws) * page + row[x & wmask]) & amask; }
};

struct Buffer {
    const Layout* l;
    uint32_t bp, across;
    [[gnu::always_inline]] Row row(uint32_t y) const {
        uint32_t page = l->nibble ? 16384 : 8192;
        uint32_t unit = l->nibble ? 512 : 256;
        Row r;
        r.row = l->table + ((y & ((1u << l->hs) - 1)) << l->ws);
        r.base = bp * unit + (y >> l->hs) * across * page;
        r.page = page;
        r.wmask = (1u << l->ws) - 1;
        r.amask = l->nibble ? 2 * GS_MEM_SIZE - 1 : GS_MEM_SIZE - 1;
        r.ws = l->ws;
        r.quads = l->quads;
        r.halves = l->halves;
        return r;
    }
};

Buffer buffer(int psm, uint32_t bp, uint32_t bw);

// ---- Pages ----

constexpr int PAGES = static_cast<int>(GS_MEM_SIZE / 8192);

struct Pages {
    uint64_t w[PAGES / 64];
    void clear() { std::memset(w, 0, sizeof w); }
    void set(uint32_t p) { w[(p >> 6) % (PAGES / 64)] |= uint64_t{1} << (p & 63); }
    bool meets(const Pages& o) const {
        uint64_t any = 0;
        for (int i = 0; i < PAGES / 64; i++) any |= w[i] & o.w[i];
        return any != 0;
    }
    void add(const Pages& o) {
        for (int i = 0; i < PAGES / 64; i++) w[i] |= o.w[i];
    }
};

// ---- Decoded state ----

enum { SZ32, SZ24, SZ16 };   // how a frame or Z pixel is stored
int storage_of(int psm);
bool frame_psm(int psm);

enum { TK32, TK24, TK16, TK8, TK4, TK8H, TK4HL, TK4HH };

// A mip level with its addressing resolved, so a texel costs a look-up.
struct Level {
    const uint16_t* table;
    uint32_t base, rowpages, page, amask, wm, hm;
    uint8_t ws, hs;
    bool quads;
    int tw, th;   // log2 size
    [[gnu::always_inline]] uint32_t at(uint32_t u, uint32_t v) const {
        return (base + (v >> hs) * rowpages + (u >> ws) * page + table[((v & hm) << ws) | (u & wm)]) & amask;
    }
};

Level level(const Buffer& b, int tw, int th);

struct Texture {
    int kind;
    Level lv[7];
    int mxl;
    int wms, wmt;
    int minu, maxu, minv, maxv;
    bool tcc;
    Tfx tfx;
    uint32_t ta0, ta1;
    bool aem;
    bool lcm;
    int l;
    double k;
    bool mag_bilinear, min_bilinear;
    int mmin;
    bool mip;        // levels above 0 are used
    bool need_lod;   // the filter or the level depends on the LOD
    const uint32_t* pal;
};

// A texture as the fast loops read it (TK32): 32-bit texels, either
// PSMCT32 or PSMZ32 in local memory, or any other format decoded once into
// a linear copy (see TexEntry), whose level addresses row v at v * W * 4
// through a table of u * 4 (one page a row), so that the same loops read
// both. A sprite that reads each pixel's own word of its frame reads an
// 8-bit index in local memory through the CLUT expanded to 32 bits (TK8;
// see direct_of): the index in the top byte of a 32-bit word (PSMT8H,
// PSMT4HL, PSMT4HH) three bytes on, the table expanded for every byte
// value (see palette).
struct FastTex {
    Level l;
    const uint8_t* m;
    const uint32_t* pal;   // TK8
    bool linear;           // m is a decoded copy: a row of texels is contiguous
    bool uclamp, vclamp;   // else AND / OR
    int ua, ub, va, vb;    // clamp bounds, or AND mask and OR value
    float tws, ths;
};

FastTex fast_tex(const Texture& x);

// A texture decoded into 32-bit texels, W x H (powers of two covering
// every texel its wrap modes reach), from the level, kind, TEXA and CLUT
// in its key. It is kept by tiles, one per page of its level in local
// memory, each with the version of local memory it was decoded at (see
// GsMemVersions): a tile is decoded again before a primitive samples it
// when one of its pages has been written since.
struct TexEntry {
    // Key
    int kind;
    Level src;
    uint32_t ta0, ta1;
    bool aem;
    int npal;            // CLUT entries compared (0: not indexed)
    uint32_t pal[256];
    uint8_t wl, hl;      // log2 of W and H
    // Tiles
    int tu, tv;                      // tiles across and down
    std::vector<uint64_t> stamp;     // per tile: version decoded at, 0 when never
    std::vector<uint16_t> page;      // per tile: its one or two pages (0xffff: none)
    Pages pages;                     // all of them
    bool top;                        // texels lie in the top bytes only (PSMT8H, PSMT4HL, PSMT4HH)
    uint64_t checked;                // the version every tile was last found current at
    uint64_t pin;                    // the queue's epoch when a queued state last took it
    uint64_t used;                   // for eviction, least recently bound first
    std::vector<uint32_t> data;
};

struct Span;
struct Grad;
struct Tri;

// The frame's part of a pixel, shared by the fast loops: blending (unless
// the span showed it leaves the source colour as it is), dithering, clamp or
// wrap, FBA and the store in the frame's format.
struct PixelOut {
    BlendColour ba, bb, bd;
    BlendAlpha bc;
    int fix;
    bool pabe, colclamp, blend;
    uint32_t fba;
    int dm[4];
    uint32_t msk;     // FBMSK: the frame's bits kept, in the 32-bit form
    uint16_t msk16;   // the same bits of a 16-bit frame pixel
};

// The state as the fast loops read it, copied out once: stores into local
// memory may alias any byte, which would make the compiler reload the state
// at every pixel.
struct FastConst {
    Tfx tfx;
    bool tcc, zwrite, fge, ate;
    bool date, datm;   // the destination alpha test and the frame alpha bit it draws on
    Ztst ztst;
    Atst atst;
    int aref;
    Afail afail;
    uint32_t zmax;
    int fog_r, fog_g, fog_b;
};

// The texture as sample4 reads it, in lanes (see tex_lanes).
struct TexLanes {
    __m128i ua, ub, va, vb;   // clamp bounds, or AND mask and OR value
    __m128i wm, hm, across, base;
    __m128i ws, hs, ps;       // shift counts
    bool uclamp, vclamp;
};

// A frame or Z buffer's rows as the textured steps address them (see row_base).
struct RowBase {
    const uint16_t* table;
    uint32_t base, stride;
};

// What the textured steps (tri_stq) read of a state, made once when it is
// decoded rather than per triangle: the fast loops' constants, the frame's
// part for Gouraud triangles (whose alpha is not fixed, so it depends on the
// state alone; flat ones make their own), the texture in lanes, and the
// frame and Z rows.
struct StqConst {
    FastConst c;
    PixelOut o;
    TexLanes lanes;
    __m128 tws, ths;
    __m128i tmask, fogc, fix;   // lanes the colour keeps; FOGCOL and FIX in 16-bit lanes
    int64_t zadd;               // the depth test as z + zadd > zold (see tri_stq)
    RowBase fr, zr;
};

struct State {
    // Coverage
    int32_t ofx, ofy;
    int sx0, sx1, sy0, sy1;
    int scanmsk;
    // Shading and texture
    bool iip, tme, fge, fst;
    Texture tex;
    uint32_t fogcol;
    // Tests
    bool ate;
    Atst atst;
    int aref;
    Afail afail;
    bool date, datm;
    bool zte;
    Ztst ztst;
    // Buffers
    Buffer fb, zb;
    int fst_kind, zs_kind;
    uint32_t fbmsk;
    bool zwrite;
    uint32_t zmax;
    // Blending and output
    bool abe;
    BlendColour ba, bb, bd;
    BlendAlpha bc;
    int fix;
    bool pabe, fba, colclamp, dither;
    int dm[4][4];
    // The span loop chosen for this state, and its texture resolved once.
    void (*fill)(const State&, Span&);
    void (*tri)(const State&, const Tri&);   // a whole triangle
    void (*tri_rest)(const State&, const Tri&);   // the fast loops' own, where tri takes row pairs first
    bool holds;                              // tri may hold triangles back (see Held)
    FastTex ftex;
    // The alpha test and Z write as the fast loops see them (see pick).
    bool fast_ate, fast_zwrite;
    Afail fast_afail;
    // Frame, Z buffer and texture lie apart (see buffers_apart).
    bool apart;
    // Textured sprites that may copy texels row by row, else null.
    bool (*sprite)(const State&, int, int, int, int, double*, const double*, const Grad&);
    // UV sprites whose every row a span would draw in steps (a scaled
    // one's) go to tri as one rectangle (sprite_steps).
    bool sprite_steps;
    StqConst stq;   // made when apart
    // Decoded textures: the entry sampled (-1: none, the fast loops read
    // local memory or the state is drawn by the general loop), and whether
    // the texture's pages meet those the state writes (see tex_feedback).
    int tex_entry;
    bool tex_feedback;
    uint64_t tex_pal_serial;   // the palette's serial when bound
    // The pages a primitive of the state may write (frame and Z buffer
    // inside the scissor), and in which bytes of a 32-bit word (see
    // GsMemMarkPages); all pages when the rows alias.
    Pages wpages;
    bool wlow, wtop;
    uint64_t id;   // work.gen when decoded: the writes are marked once per state
};

// ---- Work ----

constexpr int KEY_COUNT = 20;
constexpr size_t QUEUE_MAX = 16384;   // primitives drawn at most per flush
constexpr uint64_t ALONE_PIXELS = 4096;   // a queue this small is drawn on the calling thread

struct GsDrawWork {
    bool disabled;
    uint64_t prims, pixels;
    uint64_t general;   // of those pixels, the ones the general path wrote
    // The palette of indexed textures, expanded once per CLUT state.
    uint32_t pal[256];
    uint16_t pal_clut[512];   // the CLUT buffer it was expanded from
    uint64_t pal_key;
    bool pal_valid;
    bool general_only;
    // The last decoded state and the register values it came from.
    State state;
    uint64_t key[KEY_COUNT];
    bool state_valid, state_ok;
    // The state was decoded (or checked) from the GS's own registers, and
    // none that it depends on has been written since.
    bool live_clean;
    // Counts decodes and palette expansions: a queued primitive keeps a copy
    // of the state when this has moved since the last copy.
    uint64_t gen;
    uint64_t pal_serial;   // moves when the palette is expanded anew
    // Decoded textures, and the clock that orders their use.
    std::vector<TexEntry> tex;
    uint64_t tex_clock;
    uint64_t marked;       // the id of the state whose writes are noted (see note_writes)
    Pages tex_pages;       // the pages of every decoded texture
    // The rectangle the noted state has drawn over since its writes were
    // last marked, kept only where its buffers meet a decoded texture.
    struct {
        bool on;
        Buffer fb, zb;
        bool zw, low, top;
        int x0, x1, y0, y1;
    } pend;
    // A state's copies drawn by the general loop (general_of) and by the
    // loops reading indices in local memory (direct_of), and their ids.
    State general_state, direct_state;
    uint64_t general_id, direct_id;
};

extern GsDrawWork work;

// ---- Bands ----
//
// With worker threads the rows are dealt out in bands of eight (whole 8 x 8
// blocks, so no two threads share a cache line): band b belongs to tile
// b mod T. A worker takes the next tile not yet taken and draws every
// queued primitive that reaches it, in order, only on the tile's rows, so a
// pixel sees the same operations in the same order as when one thread draws
// everything. There are more tiles than workers, so a worker the host
// leaves waiting holds up little.

constexpr int BAND_SHIFT = 3;

struct Band {
    int k = 0, n = 1;   // tile k of n
    // Bit b is set when band b is the tile's (rows below 2048, where every
    // scissor ends): a row's test is a bit, not a division.
    uint64_t mine[4] = {};
};
extern constinit thread_local Band t_band;
// Pixels written by this thread, added to the count by whoever drew.
extern constinit thread_local uint64_t t_pixels;
// Of those, the pixels the general path wrote: counted once per span, on
// that path only, so the fast loops pay nothing for it.
extern constinit thread_local uint64_t t_general;

// ---- Pixels ----

enum { AR, AG, AB, AA, AZ, AF, AS, AT, AQ, AU, AV, ATTRS };

// Interpolated values in 16.16 fixed point: colour, fog, Z and UV step as
// integers; S, T and Q as floats.
enum { FR, FG, FB, FA, FF, FZ, FU, FV, FIXED };

// One clipped span: pixels xa .. xb-1 of row y with the attributes at xa and
// their step per pixel.
struct Span {
    int y, xa, xb;
    int64_t fv[FIXED], fd[FIXED];
    float s, ds, t, dt, q, dq;
};

constexpr int FIXED_FROM[FIXED] = {AR, AG, AB, AA, AF, AZ, AU, AV};

// The step per pixel of a primitive's attributes, converted once.
struct Grad {
    const double* d;
    int64_t fd[FIXED];
};

// An edge's first pixel centre at or right of it, row by row: ceil(n / d)
// kept as quotient and remainder, so stepping a row costs no division and
// gives exactly what dividing anew would.
struct EdgeStep {
    int64_t x, r, d, qs, rs;
    [[gnu::always_inline]] void step() {
        x += qs;
        r -= rs;
        if (r < 0) r += d, x++;
    }
};

// A triangle set up once. Colour, F, Z, U and V are each a plane over
// window pixels with gradients rounded once to 16.16: the value of pixel
// (x, y) is base + gx x + gy y, exactly, in integers. Stepping by rows, by
// pixels, several pixels at a time or from any band therefore gives every
// pixel the same value as evaluating it directly. S, T and Q stay floats:
// the plane in doubles at each row's first pixel, stepped as floats.
struct Tri {
    int64_t X[3], Y[3];
    int top, mid, bot;   // vertices by Y
    int ya, yb, ym;      // rows drawn; the first row below the middle vertex
    int xa, xb;          // no pixel lies outside columns xa..xb-1
    int64_t ext;         // the vertices' width plus height in pixels, plus 2
    bool inside;         // its columns lie within the scissor's
    // Aligned for planes512's whole-register stores.
    alignas(64) int64_t base[FIXED];
    alignas(64) int64_t gx[FIXED];
    alignas(64) int64_t gy[FIXED];
    // The colour planes' greatest |gx| + |gy|, and the low 32 bits of their
    // base, gx and gy as [R G B A]: made with the planes, so that the
    // colour loops need not read back what the planes' wide stores wrote.
    int64_t gmax;
    alignas(16) int32_t c32[3][4];
    bool stq;
    double s0[3], sdx[3], sdy[3], fx0, fy0;
    // A sprite's rectangle (see sprite_steps): every row ya..yb-1 covers
    // columns xa..xb-1 and row y's V is rows_v[y - ya], as its span would
    // have it; null for a triangle, whose V is its plane.
    const int64_t* rows_v = nullptr;
};

// Row y's V where the row starts at column 0 (add gx[FV] x).
[[gnu::always_inline]] inline int64_t row_v(const Tri& t, int y) {
    return t.rows_v ? t.rows_v[y - t.ya] : t.base[FV] + t.gy[FV] * y;
}

// The instruction sets the host has (read once at start-up), and which the
// loops may take.
struct Simd {
    bool avx2 = __builtin_cpu_supports("avx2");
    bool bmi2 = __builtin_cpu_supports("bmi2");   // the textured steps' AVX2 build uses it too
    bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                  __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    bool planes = avx512 && __builtin_cpu_supports("avx512vbmi");   // planes512
    bool wide = true;     // use AVX2 (tests compare both)
    bool widest = true;   // and AVX-512 where the wide loops have it
};
extern Simd simd;

// What the copy loops store beside the texels (see filter_store).
struct CopyOut {
    __m128i keep, orv;   // texel alpha kept (TCC) or replaced, FBA
    bool colclamp;
    uint32_t msk;     // FBMSK (PixelOut's)
    uint16_t msk16;
};

constexpr int COLOUR_RUN = 64;   // pixels whose Gouraud colours are made at once

// Gouraud colours as channel() gives them, packed as 32-bit RGBA, made four
// or eight pixels a step in 32-bit lanes [R G B A]. Integer arithmetic
// modulo 2^32 gives the low 32 bits of every value exactly, so a primitive
// whose drawn values all fit 32 bits (checked once) gets them exactly;
// packing with signed, then unsigned saturation is the 0..255 clamp.
struct Colours {
    __m128i off[4];   // the first four pixels from a start: 0, d, 2d, 3d
    __m128i d4;
    bool fits;
};

// ---- Textured triangles in steps ----
//
// A textured STQ triangle over a 32-bit frame whose frame, Z buffer and
// texture lie apart in memory (State::apart) is drawn in steps over up to
// STQ_BATCH pixels at a time, across its rows: first the depth test of each
// pixel, keeping those that pass with their S, T, Q, colour and fog; then,
// four pixels at a time, the reciprocal of Q, the products and fixed16 in
// lanes, the taps, the texture function, fog, the alpha test and the blend;
// then the stores. Lane by lane each pixel's arithmetic is the pixel loop's
// (IEEE single precision in either form; the blend's product as in
// flat_blend_row), and no pixel of the triangle reads what another writes,
// so taking the pixels in steps changes nothing. Rows of one or two pixels
// (small triangles) no longer pay the four-pixel steps once per row.
// UV triangles keep each pixel's U and V as integers instead (no
// reciprocal); spans, UV textured or untextured, are drawn as triangles of
// one row (span_steps).

constexpr int STQ_BATCH = 64;
constexpr int STQ_ROW_TEXELS = 2 * (2048 + 3);

// Three entries past the batch hold the lanes of a last step past n. A
// pixel's S, T and Q are one store [S T Q 0], which step two loads whole
// (a load is forwarded from one store that holds all of it) and turns into
// lanes; zv is the depth word as written, made beside the depth test.
struct StqPixels {
    alignas(16) float stq[STQ_BATCH + 3][4];
    alignas(16) int32_t col[STQ_BATCH + 3][4];
    alignas(16) int32_t f[STQ_BATCH + 3];
    alignas(16) uint32_t cd[STQ_BATCH + 3];
    uint32_t za[STQ_BATCH], zv[STQ_BATCH], fa[STQ_BATCH];
    // Texels of the rows a batch samples, expanded to 32 bits (see
    // tri_stq_body's rows of one V): two texture rows of up to the widest
    // scissor's pixels and three more each.
    alignas(32) uint32_t tx[STQ_ROW_TEXELS];
};

// A batch of kept pixels held from one triangle to the next: a model's
// triangles are a few pixels each, and each would otherwise pay steps two
// and three with most lanes empty. Gouraud triangles of one state share
// it: their pixels differ only in what the batch keeps per pixel (colour,
// S, T, Q and fog; a flat triangle's colour and blend are made per
// triangle). Within a triangle no
// pixel reads what another writes; across triangles one may, so a pixel
// whose slot (a hash of its frame address) a kept pixel already took draws
// the batch first: its depth and frame are then read as they would be had
// each triangle been drawn alone. A frame and Z buffer that lie apart map
// one pixel to one address each, so the frame address stands for both.
// The texture lies apart from both (State::apart), so sampling later reads
// the same texels. Only the thread that draws every row holds a batch (see
// Held), and whatever draws anything else, decodes a state or reaches
// local memory (a transfer, a CLUT load) draws it first.
using StqRunFn = uint64_t (*)(uint8_t*, const StqConst&, const FastTex&, StqPixels&, int, __m128i);
constexpr int STQ_SLOTS = 2048;
struct StqHeld {
    StqPixels px;
    int n;   // pixels held
    const State* st;
    StqRunFn run;
    // A slot is taken while it holds the batch's mark.
    uint16_t slot[STQ_SLOTS];
    uint16_t mark = 1;
};
extern StqHeld stq_held;

// Each row's columns [lo, hi) of a triangle as tri_rows covers them, from
// row ya & ~1 to yb rounded up to even (sp[0] is row ya & ~1); a row not
// drawn is empty, lo > hi, so that the lower bound of two rows is their
// least lo and the upper their greatest hi. Returns the pixels covered.
struct RowSpan {
    int lo, hi;
};
constexpr int MAX_ROWS = 2050;   // rows of a scissor, rounded out to pairs
constexpr int SPAN_CHUNK = 16;   // rows row_spans512 writes at a time
constexpr RowSpan NO_SPAN = {1 << 30, -(1 << 30)};

// What both row-pair loops share: the rows' spans, the colour planes' low
// 32 bits, and the row pairs, pair i being rows y0 + 2i and y0 + 2i + 1
// (y0 = ya & ~1): its groups of eight from gl[i] up to gh[i] (none where
// gl[i] >= gh[i]), its rows' first columns from gl[i] and lengths (none for
// a row not drawn) as [lo0 n0 lo1 n1], and the colour planes' low 32 bits at
// (gl[i], y0 + 2i) less their base. msk is the frame's FBMSK: the bits of
// each stored pixel kept from memory.
constexpr int PAIRS = (MAX_ROWS + SPAN_CHUNK) / 2;
struct RowPairs {
    RowSpan sp[MAX_ROWS + SPAN_CHUNK];
    alignas(64) int gl[PAIRS];
    alignas(64) int gh[PAIRS];
    alignas(64) int32_t span[PAIRS][4];
    alignas(64) int32_t at[PAIRS][4];
    int64_t written;
    int y0, pairs;
    __m128i gx, gy, c0;
    uint8_t* m;
    const uint16_t* tab;
    uint32_t base, rowpages, msk;

    RowPairs() = default;
    // The spans and pairs are the caller's to fill, and written with them.
    // Rows from ya & ~1, or from ya & ~3 for pairs taken two at a time.
    [[gnu::always_inline]] RowPairs(const State& st, const Tri& t, int align = 1)
        : written(0), y0(t.ya & ~align), pairs((t.yb - (t.ya & ~align) + 1) >> 1),
          gx(_mm_load_si128(reinterpret_cast<const __m128i*>(t.c32[1]))),
          gy(_mm_load_si128(reinterpret_cast<const __m128i*>(t.c32[2]))),
          c0(_mm_load_si128(reinterpret_cast<const __m128i*>(t.c32[0]))),
          m(mem()), tab(st.fb.l->table), base(st.fb.bp * 256), rowpages(st.fb.across * 8192), msk(st.fbmsk) {}
};

// One triangle's row pairs held back (tri_pairs_avx512) and drawn during
// the next triangle's set-up, before its planes: the set-up is a chain of
// latencies (the division, the planes, the spans), which the held
// triangle's stores overlap.
// Only the thread that draws every row holds one (workers draw bands), and
// whatever draws anything else or reads memory draws it first (held_draw):
// the pixels land in primitive order as before. The pairs keep all the
// drawing reads (memory, layout, base), none of it from the state.
struct Held {
    RowPairs rp[2];
    int next;
    bool on, fba;
};
extern Held held;

// Triangles of the decoded state queued on the thread that draws every
// row, to be set up together: the first half of the set-up (window
// coordinates, the determinant and its reciprocal, the rows and columns
// drawn, the vertices by Y) is done for the whole queue at once, a lane a
// triangle, and a triangle that covers no pixel centre is dropped there.
// Each one kept then takes its planes and is drawn, in order. Nothing but
// the queue's vertices and the state's scissor and offset goes into the
// first half, so the pixels are those of drawing each at its kick;
// whatever draws what is held (held_draw) draws the queue first, and so
// does a decode of the state.
constexpr int SETQ_MAX = 16;
struct SetQ {
    int n;
    // Only where one thread draws everything: with workers, a triangle the
    // calling thread draws is drawn alone, at once.
    bool on = true;
    const State* st;
    GsVertex v[SETQ_MAX][3];
    // The vertices' X and Y as queued, a lane a triangle.
    alignas(64) int32_t vx[3][SETQ_MAX], vy[3][SETQ_MAX];
    // The first half's results (see Tri), a lane a triangle.
    alignas(64) int64_t X[3][SETQ_MAX], Y[3][SETQ_MAX];
    alignas(64) double inv[SETQ_MAX];   // 2^20 / det
    alignas(64) int32_t ya[SETQ_MAX], yb[SETQ_MAX], ym[SETQ_MAX], xa[SETQ_MAX], xb[SETQ_MAX], ext[SETQ_MAX];
    alignas(64) int32_t order[SETQ_MAX];   // top | mid << 2 | bot << 4
    uint32_t inside;   // bit i: triangle i's columns lie within the scissor's
};
extern SetQ setq;

using SpanFn = void (*)(const State&, Span&);
using TriFn = void (*)(const State&, const Tri&);
using SpriteFn = bool (*)(const State&, int, int, int, int, double*, const double*, const Grad&);

// What of fog and the alpha test a fast loop does per pixel: nothing, fog
// and the alpha test (each when the state has it), or the alpha test alone,
// without the fog arithmetic.
enum { FGA_NONE, FGA_FOG, FGA_ATEST };

// A state's loops: one span, and a whole triangle.
struct FastFns {
    SpanFn span;
    TriFn tri;
};

// The pages a primitive writes in one buffer over columns x0..x1-1 and rows
// y0..y1-1, each with its writer (the buffer and the page's place in it).
// False when rows alias within the primitive (past the width, around memory).
struct PageList {
    int n = 0;
    uint16_t page[PAGES];
    uint64_t owner[PAGES];
};

// ---- Calls between the files ----

// Texels (gs_draw_texel.cpp).
const uint32_t* palette(int cpsm, uint32_t csa, const Texture& x);
uint32_t texture(const State& st, float s, float t, float q, int u16, int v16);
// Whether a texture is read through a decoded copy (all but 32-bit texels).
bool tex_decoded(const Texture& x);
// Binds a state to the entry of its texture and CLUT state, made or found
// (st.tex_entry, st.ftex); false when no entry can hold it.
bool tex_bind(State& st);
// Before a primitive samples the state's entry: decodes again the tiles
// written since they were decoded.
void tex_ready(const State& st);
// The fast loops that read a state's indexed texture in local memory, for
// its sprites reading their own pixels, in a copy of the state: false when
// none fits it (then the general loop draws them).
bool direct_fns(State& d);
// Marks the state's entry as taken by the queue of this epoch.
void tex_pin(const State& st, uint64_t epoch);
// Marks the pages the noted state has drawn over (see GsDrawWork::pend).
void pend_flush();
// The queue (gs_draw.cpp): its epoch moves at every flush; before a tile
// of a decoded texture is decoded again, whatever is held or queued that
// writes its pages, or samples the entry (pinned), is drawn.
uint64_t queue_epoch();
void queue_before_decode(const Pages& pages, bool pinned);

// The general per-pixel path (gs_draw_general.cpp).
void span_general(const State& st, Span& sp);
void tri_general(const State& st, const Tri& t);

// Set-up and decode (gs_draw_setup.cpp).
// Sets up and draws the queued triangles (see SetQ).
void setq_draw();
// The first half of the set-up of the n queued triangles: the mask of
// those that cover a pixel centre.
uint32_t setq_front(const State& st, SetQ& q, int n);
const State* state_for(const uint64_t* regs, uint16_t prim, bool may_differ);
void draw_prim(const State& st, uint16_t prim, int n, const GsVertex* v);
bool colours_fit(const Tri& t);
// Whether tri_pairs takes a triangle.
bool pairs_fit(const State& st, const Tri& t);
struct SpriteRect {
    int px0, px1, py0, py1;
    double fx0, fy0, w, h;
};
// A sprite's pixels px0..px1-1 by py0..py1-1 inside the scissor, and the
// first vertex's place and the size in pixels its values are spread over.
bool sprite_rect(const State& st, const GsVertex& v0, const GsVertex& v1, SpriteRect& s);

// Pages (gs_draw_layout.cpp).
void texture_pages(const State& st, Pages& out);
bool sprite_texture_pages(const State& st, const GsVertex& v0, const GsVertex& v1, Pages& out);
bool triangle_texture_pages(const State& st, const GsVertex* v, Pages& out);
// Whether a sprite reads only the texels of its own pixels (the queue's
// test for a sprite drawn over its own frame).
bool sprite_in_place(const State& st, const GsVertex& v0, const GsVertex& v1);
bool buffer_pages(const Buffer& b, int x0, int x1, int y0, int y1, PageList& out);

// The fast loops of one texture kind (-1: none), frame storage, texture
// coordinates (FST: UV), filter and depth storage (-1: no test), by blend,
// shading and fog or alpha test (FGA_*); each group is built in a file of
// its own (gs_draw_fast.h).
template <int TK, int FK, bool FST, bool BIL, int ZK>
const FastFns& fast_fns(bool abe, bool iip, int fga);
// Textured sprites that copy texels row by row.
template <int TK>
SpriteFn sprite_fn(bool bil, bool fk16);

// Textured STQ triangles in steps (gs_draw_stq.h): SSE2 and AVX2 builds.
StqConst stq_const(const State& st);
void stq_held_draw();
// UV: U and V planes (FST) rather than S, T and Q; TK -1: untextured. row:
// a span's one row (see span_steps), else null.
template <int TK, bool BIL, int ZK, bool IIP, bool UV>
uint64_t tri_stq(const State& st, const Tri& t, const StqConst& sc, __m128i flat, const Span* row);
template <int TK, bool BIL, int ZK, bool IIP, bool UV>
uint64_t tri_stq_avx2(const State& st, const Tri& t, const StqConst& sc, __m128i flat, const Span* row);

// AVX2 (gs_draw_avx2.cpp): only where simd.avx2.
template <bool BIL, int FK>
int filter_wide(const CopyOut& co, __m128i dlo4, __m128i dhi4, const uint32_t* ta, const uint32_t* tb,
                uint32_t fv, int n, uint32_t* out);
void colours_wide(const Colours& c, __m128i p, int n, uint32_t* out);
int64_t tri_pairs(const State& st, const Tri& t, uint32_t fba);
int64_t row_spans(const State& st, const Tri& t, RowSpan* sp);
void pair_list(RowPairs& rp);

// AVX-512 (gs_draw_avx512.cpp, gs_draw_avx512vbmi.cpp): only where simd.avx512
// (and simd.planes for planes512).
void held_pairs_draw();
// fill_rect's merge of whole blocks through a mask.
void merge_avx512(uint8_t* p, size_t bytes, uint32_t v, uint32_t keep);
template <bool FBA, bool MSK>
void tri_pairs_avx512(const State& st, const Tri& t);
void planes512(const State& st, const GsVertex& v0, const GsVertex& v1, const GsVertex& v2, Tri& t, double inv,
               int64_t ex1, int64_t ey1, int64_t ex2, int64_t ey2);
uint32_t setq_front512(const State& st, SetQ& q, int n);

namespace {


inline uint32_t rd32(const uint8_t* m, uint32_t a) {
    uint32_t v;
    std::memcpy(&v, m + a, 4);
    return v;
}
inline uint16_t rd16(const uint8_t* m, uint32_t a) {
    uint16_t v;
    std::memcpy(&v, m + a, 2);
    return v;
}
inline void wr32(uint8_t* m, uint32_t a, uint32_t v) { std::memcpy(m + a, &v, 4); }
inline void wr16(uint8_t* m, uint32_t a, uint16_t v) { std::memcpy(m + a, &v, 2); }

// The greatest depth a Z buffer of a storage kind holds.
constexpr uint32_t zmax_of(int kind) { return kind == SZ16 ? 0xffff : kind == SZ24 ? 0xffffff : 0xffffffffu; }

inline bool in_band(int y) {
    if (t_band.n == 1) return true;
    const unsigned b = static_cast<unsigned>(y) >> BAND_SHIFT;
    if (b < 256) return (t_band.mine[b >> 6] >> (b & 63)) & 1;
    return b % static_cast<unsigned>(t_band.n) == static_cast<unsigned>(t_band.k);
}

// A texture coordinate in sixteenths, kept inside int range (Q = 0 and wild
// coordinates give huge or NaN values).
inline int fixed16(float u) {
    float f = u * 16.0f;
    if (!(f > -1048576.0f)) return -1048576;
    if (f > 1048576.0f) return 1048576;
    int i = static_cast<int>(f);
    return i > f ? i - 1 : i;
}

inline int clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
inline int colour(double v) { return clamp255(static_cast<int>(std::floor(v + 1.0 / 1024))); }

// alpha_test in four 32-bit lanes: all ones where a passes.
inline __m128i alpha_pass4(Atst atst, __m128i a, __m128i ref) {
    const __m128i ones = _mm_cmpeq_epi32(a, a);
    switch (atst) {
    case ATST_NEVER: return _mm_setzero_si128();
    case ATST_ALWAYS: return ones;
    case ATST_LESS: return _mm_cmplt_epi32(a, ref);
    case ATST_LEQUAL: return _mm_andnot_si128(_mm_cmpgt_epi32(a, ref), ones);
    case ATST_EQUAL: return _mm_cmpeq_epi32(a, ref);
    case ATST_GEQUAL: return _mm_andnot_si128(_mm_cmplt_epi32(a, ref), ones);
    case ATST_GREATER: return _mm_cmpgt_epi32(a, ref);
    default: return _mm_andnot_si128(_mm_cmpeq_epi32(a, ref), ones);
    }
}

inline bool alpha_test(Atst atst, int a, int ref) {
    switch (atst) {
    case ATST_NEVER: return false;
    case ATST_ALWAYS: return true;
    case ATST_LESS: return a < ref;
    case ATST_LEQUAL: return a <= ref;
    case ATST_EQUAL: return a == ref;
    case ATST_GEQUAL: return a >= ref;
    case ATST_GREATER: return a > ref;
    default: return a != ref;
    }
}

// A pixel that fails the alpha test: false when AFAIL keeps it whole, else
// what it may still write (frame, depth, or the frame without its alpha).
inline bool alpha_fail_writes(const State& st, bool& fbw, bool& zbw, uint32_t& msk) {
    switch (st.afail) {
    case AFAIL_KEEP: return false;
    case AFAIL_FB_ONLY: zbw = false; return true;
    case AFAIL_ZB_ONLY: fbw = false; return true;
    default:
        zbw = false;
        if (st.fst_kind == SZ32) msk |= 0xff000000u;
        return true;
    }
}

// The depth test of depth z over the stored zold.
[[gnu::always_inline]] inline bool depth_pass(Ztst ztst, uint32_t z, uint32_t zold) {
    switch (ztst) {
    case ZTST_NEVER: return false;
    case ZTST_ALWAYS: return true;
    case ZTST_GEQUAL: return z >= zold;
    default: return z > zold;
    }
}

// A 32-bit RGBA pixel as a 16-bit frame stores it: each bit of the result
// is one bit of the colour, so a mask converts the same way.
inline uint32_t to16(uint32_t px) {
    return ((px >> 3) & 0x1f) | ((px >> 11) & 0x1f) << 5 | ((px >> 19) & 0x1f) << 10 | (px >> 31) << 15;
}

// 16-bit and 24-bit texels as 32-bit RGBA, their alpha from TEXA.
inline uint32_t expand16(uint32_t t, uint32_t ta0, uint32_t ta1, bool aem) {
    uint32_t r = (t & 0x1f) << 3, g = ((t >> 5) & 0x1f) << 3, b = ((t >> 10) & 0x1f) << 3;
    uint32_t a = (t & 0x8000) ? ta1 : (aem && !(t & 0x7fff)) ? 0 : ta0;
    return r | g << 8 | b << 16 | a << 24;
}
inline uint32_t expand24(uint32_t t, uint32_t ta0, bool aem) {
    t &= 0xffffff;
    return t | ((aem && !t) ? 0 : ta0) << 24;
}

// A stored frame pixel as 32-bit RGBA.
inline uint32_t frame_rgba(int kind, uint32_t p) {
    if (kind == SZ16)
        return (p & 0x1f) << 3 | ((p >> 5) & 0x1f) << 11 | ((p >> 10) & 0x1f) << 19 | ((p & 0x8000) ? 0x80000000u : 0);
    return p;
}

// Clamped so that a span of 2048 steps cannot overflow: only degenerate
// slivers have larger gradients.
inline int64_t fixed_of(double f, double limit) {
    if (!(f > -limit)) return static_cast<int64_t>(-limit);
    if (f > limit) return static_cast<int64_t>(limit);
    return static_cast<int64_t>(f + (f < 0 ? -0.5 : 0.5));
}
inline int64_t to_fixed(double v, double limit) { return fixed_of(v * 65536.0, limit); }

inline int channel(int64_t v) { return v < 0 ? 0 : v >= (int64_t{256} << 16) ? 255 : static_cast<int>(v >> 16); }

// The texture function under a flat colour: MODULATE by 0x80 (1.0) in every
// channel leaves the texel as it is, so it draws as DECAL.
inline Tfx flat_tfx(Tfx tfx, int r, int g, int b, int a) {
    return tfx == TFX_MODULATE && r == 0x80 && g == 0x80 && b == 0x80 && a == 0x80 ? TFX_DECAL : tfx;
}

// Whether blending leaves the source colour as it is for every pixel of a
// span whose alpha is a: A = Cs with B = D and a weight of exactly 1.0, or
// A = B with D = Cs. The result is then in 0..255, so clamp and wrap agree.
inline bool blend_is_source(const State& st, int a, bool a_fixed) {
    int c = st.bc == BLEND_AS ? (a_fixed ? a : -1) : st.bc == BLEND_FIX ? st.fix : -1;
    return (st.ba == BLEND_CS && st.bb == st.bd && c == 128) || (st.ba == st.bb && st.bd == BLEND_CS);
}

// A 32-bit frame whose mask keeps every colour bit stores only the source
// alpha, which no blend changes.
inline bool colour_kept(const State& st) { return st.fst_kind == SZ32 && (st.fbmsk & 0xffffffu) == 0xffffffu; }

inline PixelOut pixel_out(const State& st, int y, int a, bool a_fixed) {
    PixelOut o;
    o.ba = st.ba, o.bb = st.bb, o.bc = st.bc, o.bd = st.bd, o.fix = st.fix;
    o.pabe = st.pabe, o.colclamp = st.colclamp;
    o.blend = st.abe && !blend_is_source(st, a, a_fixed) && !colour_kept(st);
    o.fba = st.fba ? 0x80u << 24 : 0;
    for (int i = 0; i < 4; i++) o.dm[i] = st.dither ? st.dm[y & 3][i] : 0;
    o.msk = st.fbmsk;
    o.msk16 = static_cast<uint16_t>(to16(st.fbmsk));
    return o;
}

inline Grad grad(const double* dval) {
    Grad g;
    g.d = dval;
    for (int k = 0; k < FIXED; k++) g.fd[k] = to_fixed(dval[FIXED_FROM[k]], 0x1p40);
    return g;
}

inline bool row_drawn(const State& st, int y) {
    if (st.scanmsk == 2 && !(y & 1)) return false;
    if (st.scanmsk == 3 && (y & 1)) return false;
    return in_band(y);
}

// No row masked or another thread's.
inline bool every_row(const State& st) { return st.scanmsk < 2 && t_band.n == 1; }

// v after k additions of d, as the additions give it: at once when each
// partial sum is exact (both are whole multiples of the finer one's last
// bit and every sum stays well inside 53 bits of it), else one at a time.
inline double stepped(double v, double d, int k) {
    if (k <= 0 || d == 0) return v;
    if (std::isfinite(v) && std::isfinite(d)) {
        auto low_bit = [](double x) {
            int e;
            const double m = std::frexp(x, &e);   // |m| in [0.5, 1): m 2^53 is whole
            const auto whole = static_cast<uint64_t>(std::fabs(m) * 0x1p53);
            return e - 53 + __builtin_ctzll(whole);
        };
        const int e = v == 0 ? low_bit(d) : std::min(low_bit(v), low_bit(d));
        if (std::fabs(v) + std::fabs(d) * k < std::ldexp(1.0, 51 + e)) return v + d * k;
    }
    for (int i = 0; i < k; i++) v += d;
    return v;
}

// The rows py0 .. py1 - 1 of a sprite this thread draws (its tile's bands,
// not masked by SCANMSK): row(y) with val's row-stepped attributes (T, V)
// as stepping them by dy from py0 gives them at y. A tile visits only its
// own bands, not every row of a tall strip.
template <class RowFn>
[[gnu::always_inline]] inline void sprite_rows(const State& st, int py0, int py1, double* val, const double* dy,
                                               RowFn&& row) {
    auto each = [&](int ya, int yb) {
        for (int y = ya; y < yb; y++, val[AT] += dy[AT], val[AV] += dy[AV])
            if (!(st.scanmsk >= 2 && (y & 1) == (st.scanmsk & 1)))
                row(y);
    };
    if (t_band.n == 1) return each(py0, py1);
    int y = py0;
    const int n = t_band.n, b0 = py0 >> BAND_SHIFT;
    for (int b = b0 + ((t_band.k - b0 % n) % n + n) % n; (b << BAND_SHIFT) < py1; b += n) {
        const int ya = std::max(py0, b << BAND_SHIFT), yb = std::min(py1, (b + 1) << BAND_SHIFT);
        val[AT] = stepped(val[AT], dy[AT], ya - y), val[AV] = stepped(val[AV], dy[AV], ya - y);
        each(ya, yb);
        y = yb;
    }
}

inline int64_t ceil_div(int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }
// ceil(v / 16) as -floor(-v / 16), the shift rounding down.
inline int ceil16(int64_t v) { return static_cast<int>(-((-v) >> 4)); }

// The edge from p to q (p above, so Y[q] > Y[p]) at row y.
[[gnu::always_inline]] inline EdgeStep edge_at(const int64_t* X, const int64_t* Y, int p, int q, int y) {
    int64_t ey = Y[q] - Y[p];
    EdgeStep e;
    e.d = 16 * ey;
    const int64_t dx = X[q] - X[p], s = 16 * dx;
    // n is the vertex's whole pixel times d plus n2, the vertex's fraction
    // and the rows down to y along the edge. An edge that moves less than a
    // pixel a row, met near its vertex (-d < n2 <= d and -d <= s < d, as
    // small triangles' edges often are), needs no division: the quotients
    // are the vertex's pixel or the next, and 0 or -1.
    const int64_t xi = X[p] >> 4, n2 = (X[p] & 15) * ey + (int64_t{y} * 16 - Y[p]) * dx;
    if (static_cast<uint64_t>(n2 + e.d - 1) < static_cast<uint64_t>(2 * e.d) &&
        static_cast<uint64_t>(s + e.d) < static_cast<uint64_t>(2 * e.d)) {
        const bool up = n2 > 0, back = s < 0;
        e.x = xi + up, e.r = (up ? e.d : 0) - n2;
        e.qs = -int64_t{back}, e.rs = back ? s + e.d : s;
        return e;
    }
    int64_t n = X[p] * ey + (int64_t{y} * 16 - Y[p]) * dx;
    e.x = ceil_div(n, e.d);
    e.r = e.x * e.d - n;
    e.qs = s >= 0 ? s / e.d : -ceil_div(-s, e.d);
    e.rs = s - e.qs * e.d;
    return e;
}

// Rows ya..yb-1 of the triangle, each clipped to the scissor and skipped
// when masked or in another band: row(y, xa, xb) for pixels xa..xb-1.
template <class RowFn>
[[gnu::always_inline]] inline void tri_rows(const State& st, const Tri& t, RowFn&& row) {
    if (t.rows_v) {
        for (int y = t.ya; y < t.yb; y++)
            if (row_drawn(st, y)) row(y, t.xa, t.xb);
        return;
    }
    EdgeStep el = edge_at(t.X, t.Y, t.top, t.bot, t.ya);
    EdgeStep er = t.ya < t.ym ? edge_at(t.X, t.Y, t.top, t.mid, t.ya) : edge_at(t.X, t.Y, t.mid, t.bot, t.ya);
    const int sx0 = st.sx0, sx1 = st.sx1;
    for (int y = t.ya; y < t.yb; y++, el.step(), er.step()) {
        // Rows above the middle vertex end on the top-middle edge, the rest
        // on the middle-bottom one; the long edge runs the whole height.
        if (y == t.ym && y != t.ya) er = edge_at(t.X, t.Y, t.mid, t.bot, y);
        if (!row_drawn(st, y)) continue;
        int xl = static_cast<int>(el.x), xr = static_cast<int>(er.x);
        if (xl > xr) std::swap(xl, xr);
        int xa = xl < sx0 ? sx0 : xl;
        int xb = xr > sx1 + 1 ? sx1 + 1 : xr;
        if (xa < xb) row(y, xa, xb);
    }
}

// tri_rows for a triangle inside the scissor's columns drawn on every row
// (every_row): no clipping or row checks, and the rows above and below the
// middle vertex as loops of their own.
template <class RowFn>
[[gnu::always_inline]] inline void tri_rows_inside(const Tri& t, RowFn&& row) {
    EdgeStep el = edge_at(t.X, t.Y, t.top, t.bot, t.ya);
    int y = t.ya;
    auto part = [&](EdgeStep er, int end) __attribute__((always_inline)) {
        for (; y < end; y++, el.step(), er.step()) {
            int xa = static_cast<int>(el.x), xb = static_cast<int>(er.x);
            if (xa > xb) std::swap(xa, xb);
            if (xa < xb) row(y, xa, xb);
        }
    };
    if (t.ya < t.ym) part(edge_at(t.X, t.Y, t.top, t.mid, t.ya), std::min(t.ym, t.yb));
    if (y < t.yb) part(edge_at(t.X, t.Y, t.mid, t.bot, y), t.yb);
}

// A row's values at its first pixel, as the span loops take them; values
// a loop does not read are left as they are.
template <bool Z = true, bool F = true, bool UV = true>
[[gnu::always_inline]] inline void tri_span(const Tri& t, int y, int xa, int xb, Span& sp) {
    sp.y = y, sp.xa = xa, sp.xb = xb;
    auto at = [&](int k) { sp.fv[k] = t.base[k] + t.gy[k] * y + t.gx[k] * xa; };
    at(FR), at(FG), at(FB), at(FA);
    if constexpr (Z) at(FZ);
    if constexpr (F) at(FF);
    if constexpr (UV) at(FU), at(FV);
    if (t.stq) {
        double ox = xa - t.fx0, oy = y - t.fy0;
        // The + dx * 0 keeps NaN planes as they always were.
        sp.s = static_cast<float>(t.s0[0] + t.sdx[0] * ox + t.sdy[0] * oy + t.sdx[0] * 0);
        sp.t = static_cast<float>(t.s0[1] + t.sdx[1] * ox + t.sdy[1] * oy + t.sdx[1] * 0);
        sp.q = static_cast<float>(t.s0[2] + t.sdx[2] * ox + t.sdy[2] * oy + t.sdx[2] * 0);
    }
}

inline void tri_steps(const Tri& t, Span& sp) {
    std::memcpy(sp.fd, t.gx, sizeof sp.fd);
    std::memset(sp.fv, 0, sizeof sp.fv);
    sp.s = sp.t = sp.q = 0;
    sp.ds = static_cast<float>(t.sdx[0]), sp.dt = static_cast<float>(t.sdx[1]), sp.dq = static_cast<float>(t.sdx[2]);
}

inline FastConst fast_const(const State& st) {
    FastConst c;
    c.tfx = st.tex.tfx;
    c.tcc = st.tex.tcc, c.zwrite = st.fast_zwrite, c.fge = st.fge, c.ate = st.fast_ate;
    c.date = st.date, c.datm = st.datm;
    c.ztst = st.ztst, c.atst = st.atst, c.aref = st.aref, c.afail = st.fast_afail;
    c.zmax = st.zmax;
    c.fog_r = static_cast<int>(st.fogcol & 255), c.fog_g = static_cast<int>((st.fogcol >> 8) & 255),
    c.fog_b = static_cast<int>((st.fogcol >> 16) & 255);
    return c;
}

inline int32_t low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// The bits set in a four-bit mask, from a nibble table: x86-64's baseline
// has no popcnt, and __builtin_popcount is a library call.
inline int count4(int bits) { return static_cast<int>(0x4332322132212110ull >> (4 * bits) & 15); }

// colours_fit's cheap test: a value is the first vertex's (below 2^24,
// plus the bias) plus at most |gx| + |gy| per pixel of the vertices' extent
// (and one more for the rounding), which the extent plus one (t.ext) bounds.
inline bool colours_small(const Tri& t) { return t.gmax * t.ext < (int64_t{1} << 30); }

// Four 32-bit lanes times k, modulo 2^32: a generic vector product, so that
// the AVX2 build takes one pmulld and SSE2 two pmuludq.
[[gnu::always_inline]] inline __m128i mul32(__m128i v, int k) {
    return reinterpret_cast<__m128i>(reinterpret_cast<__v4su>(v) * static_cast<unsigned>(k));
}

// The pixels of one page take distinct slots.
inline uint32_t stq_slot(uint32_t fa) { return ((fa >> 2) + (fa >> 13) * 97) & (STQ_SLOTS - 1); }

// Frees every slot.
inline void stq_next_mark() {
    if (++stq_held.mark == 0) {
        std::memset(stq_held.slot, 0, sizeof stq_held.slot);
        stq_held.mark = 1;
    }
}

// At most one of the two is held: a triangle of another state draws it.
inline void held_draw_now() {
    stq_held_draw();
    if (held.on) held_pairs_draw();
}

// Draws what is held (triangles queued for set-up, row pairs, a batch of
// textured pixels), in that order: the queue's triangles may join what is
// held.
inline void held_draw() {
    if (setq.n) setq_draw();
    if (held.on || stq_held.n) held_draw_now();
}

// The texel at byte address a: 32 bits, or an 8-bit index through the CLUT.
template <int TK = TK32>
[[gnu::always_inline]] inline uint32_t texel_at(const FastTex& f, uint32_t a) {
    if constexpr (TK == TK8)
        return f.pal[f.m[a]];
    else
        return rd32(f.m, a);
}

}  // namespace
}  // namespace gsdraw
