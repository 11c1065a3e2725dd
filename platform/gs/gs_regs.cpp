#include "platform/gs/gs_regs.h"

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_mem.h"

namespace {

// A frame that outgrows these stops being recorded (the registers still
// change), so that a run that never switches the display stays bounded.
constexpr size_t MAX_WRITES = size_t{1} << 20;
constexpr size_t MAX_PRIMS = size_t{1} << 18;

struct GsWork {
    uint64_t reg[GS_REG_MAX];
    GsVertex queue[3];
    int queued;
    GsFrame current;
    GsFrame last;
    uint32_t frames;
    bool not_recording;
};

GsWork* make_work() {
    GsWork* p = new GsWork{};
    p->reg[GS_PRMODECONT] = 1;
    std::memcpy(p->current.start, p->reg, sizeof p->reg);
    return p;
}

// Never destroyed: threads may still draw while the program exits.
GsWork* const gs_work = make_work();

GsWork& work() { return *gs_work; }

void begin_frame(GsWork& w, GsFrame& f) {
    f.number = w.frames;
    std::memcpy(f.start, w.reg, sizeof w.reg);
    f.writes.clear();
    f.prims.clear();
    f.images.clear();
    f.noop_writes = 0;
    f.overflow = false;
}

[[gnu::always_inline]] inline bool room(GsFrame& f) {
    if (f.overflow || work().not_recording) return false;
    if (f.writes.size() < MAX_WRITES && f.prims.size() < MAX_PRIMS) return true;
    f.overflow = true;
    return false;
}

[[gnu::always_inline]] inline void put_write(GsFrame& f, int reg, uint64_t value, int path, bool priv) {
    GsWrite& w = f.writes.push();
    w.value = value;
    w.reg = static_cast<uint16_t>(reg);
    w.path = static_cast<uint8_t>(path);
    w.priv = priv;
}

[[gnu::always_inline]] inline void record_write(int reg, uint64_t value, int path, bool priv) {
    GsFrame& f = work().current;
    if (room(f)) put_write(f, reg, value, path, priv);
}

uint16_t effective_prim(const GsWork& w) {
    uint64_t prim = w.reg[GS_PRIM];
    if (w.reg[GS_PRMODECONT] & 1) return static_cast<uint16_t>(prim & 0x7ff);
    return static_cast<uint16_t>((prim & 7) | (w.reg[GS_PRMODE] & 0x7f8));
}

// A captured vertex as its two 16-byte halves, in record layout.
struct Captured {
    __m128i lo, hi;
};

// Builds the vertex in registers, stored as two 16-byte halves: words
// stored to memory and read back as one wider load cannot be forwarded and
// stall, and byte-wise stores of the same fields cost more than the rest of
// the vertex path. The padding after `a` stays zero.
[[gnu::always_inline]] inline Captured capture_of(uint64_t xyz, bool with_f, uint64_t fog, uint64_t rgbaq, uint64_t st,
                                                  uint64_t uv) {
    static_assert(sizeof(GsVertex) == 32 && offsetof(GsVertex, z) == 4 && offsetof(GsVertex, f) == 8 &&
                  offsetof(GsVertex, r) == 9 && offsetof(GsVertex, a) == 12 && offsetof(GsVertex, q) == 16 &&
                  offsetof(GsVertex, s) == 20 && offsetof(GsVertex, t) == 24 && offsetof(GsVertex, u) == 28 &&
                  offsetof(GsVertex, v) == 30);
    static_assert(std::endian::native == std::endian::little);
    uint64_t f = with_f ? xyz >> 56 : fog >> 56;
    uint64_t z = with_f ? (xyz >> 32) & 0xffffff : xyz >> 32;
    return {_mm_set_epi64x(static_cast<long long>(f | ((rgbaq & 0xffffffffu) << 8)),
                           static_cast<long long>((xyz & 0xffffffffu) | (z << 32))),
            _mm_set_epi64x(static_cast<long long>((st >> 32) | ((uv & 0x3fff) << 32) | (((uv >> 16) & 0x3fff) << 48)),
                           static_cast<long long>((rgbaq >> 32) | (st << 32)))};
}

// capture_of(xyz, true, 0, rgbaq, st, uv) of a run's vertex from its two
// 16-byte halves (ST and RGBAQ; XYZ and its register) by byte moves: the
// record's first half is XYZ's low seven bytes, then its F byte and the
// RGBA word; the second is Q, S, T and the UV bits (`uv_lane`, in lane 3).
[[gnu::always_inline]] inline Captured capture_halves(__m128i st_rgbaq, __m128i xyz, __m128i uv_lane) {
    static_assert(sizeof(GsVertexWrite) == 32 && offsetof(GsVertexWrite, rgbaq) == 8 &&
                  offsetof(GsVertexWrite, xyz) == 16);
    const __m128i low7 = _mm_setr_epi32(-1, 0x00ffffff, 0, 0), f_rgba = _mm_setr_epi32(0, 0, -1, 0xff);
    __m128i c = _mm_unpacklo_epi64(xyz, _mm_unpackhi_epi64(st_rgbaq, st_rgbaq));
    __m128i lo = _mm_or_si128(_mm_and_si128(c, low7), _mm_and_si128(_mm_slli_si128(c, 1), f_rgba));
    __m128i hi = _mm_shuffle_epi32(st_rgbaq, _MM_SHUFFLE(3, 1, 0, 3));
    hi = _mm_or_si128(_mm_and_si128(hi, _mm_setr_epi32(-1, -1, -1, 0)), uv_lane);
    return {lo, hi};
}

[[gnu::always_inline]] inline void store(GsVertex& v, Captured c) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&v), c.lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&v) + 1, c.hi);
}

[[gnu::always_inline]] inline Captured load(const GsVertex& v) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(&v)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(&v) + 1)};
}

[[gnu::always_inline]] inline void capture(const GsWork& w, GsVertex& v, uint64_t xyz, bool with_f) {
    store(v, capture_of(xyz, with_f, w.reg[GS_FOG], w.reg[GS_RGBAQ], w.reg[GS_ST], w.reg[GS_UV]));
}

[[gnu::always_inline]] inline void put_prim(GsWork& w, uint16_t prim, int n, int path) {
    GsFrame& f = w.current;
    GsPrim& p = f.prims.push();
    p.write_index = static_cast<uint32_t>(f.writes.size());
    p.prim = prim;
    p.n = static_cast<uint8_t>(n);
    p.path = static_cast<uint8_t>(path);
    p.v[0] = w.queue[0];
    p.v[1] = w.queue[1];
    p.v[2] = w.queue[2];
}

void draw(GsWork& w, uint16_t prim, int n, int path) {
    if (room(w.current)) put_prim(w, prim, n, path);
}

// Vertices a primitive of each type needs.
constexpr int needed[8] = {1, 2, 2, 3, 3, 3, 2, 0};

// After a full queue: the queue keeps what the type reuses, a strip its last
// two vertices, a fan its first and last, a line strip its last.
[[gnu::always_inline]] inline void advance(GsWork& w, int type) {
    GsVertex* q = w.queue;
    switch (type) {
    case GS_PRIM_LINESTRIP:
        q[0] = q[1];
        w.queued = 1;
        break;
    case GS_PRIM_TRISTRIP:
        q[0] = q[1];
        q[1] = q[2];
        w.queued = 2;
        break;
    case GS_PRIM_TRIFAN:
        q[1] = q[2];
        w.queued = 2;
        break;
    default:
        w.queued = 0;
        break;
    }
}

// Adds a vertex to the queue; with a kick, a complete primitive is drawn.
void vertex(GsWork& w, uint64_t xyz, bool with_f, bool kick, int path) {
    if (with_f) w.reg[GS_FOG] = (xyz >> 56) << 56;
    uint16_t prim = effective_prim(w);
    int type = prim & 7;
    if (!needed[type]) {
        w.queued = 0;
        return;
    }
    capture(w, w.queue[w.queued++], xyz, with_f);
    if (w.queued < needed[type]) return;
    if (kick) {
        draw(w, prim, needed[type], path);
        GsDrawKick(w.reg, prim, needed[type], w.queue);
    }
    advance(w, type);
}

int context_reg(int reg, bool ctxt2) {
    if (!ctxt2) return reg;
    switch (reg) {
    case GS_TEX0_1:
    case GS_CLAMP_1:
    case GS_TEX1_1:
    case GS_TEX2_1:
    case GS_XYOFFSET_1:
    case GS_MIPTBP1_1:
    case GS_MIPTBP2_1:
    case GS_SCISSOR_1:
    case GS_ALPHA_1:
    case GS_TEST_1:
    case GS_FBA_1:
    case GS_FRAME_1:
    case GS_ZBUF_1:
        return reg + 1;
    default:
        return reg;
    }
}

// TEX2 replaces the format and CLUT fields of its context's TEX0.
constexpr uint64_t TEX2_FIELDS = (uint64_t{0x3f} << 20) | (~uint64_t{0} << 37);

void merge_tex2(uint64_t* reg, int tex2, uint64_t value) {
    int tex0 = tex2 == GS_TEX2_1 ? GS_TEX0_1 : GS_TEX0_2;
    reg[tex0] = (reg[tex0] & ~TEX2_FIELDS) | (value & TEX2_FIELDS);
}

// A general register write as one 16-byte store (the padding is zero).
[[gnu::always_inline]] inline void store_write(GsWrite& w, int reg, uint64_t value, int path) {
    static_assert(sizeof(GsWrite) == 16 && offsetof(GsWrite, reg) == 8 && offsetof(GsWrite, path) == 10 &&
                  offsetof(GsWrite, priv) == 11);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&w),
                     _mm_set_epi64x(static_cast<long long>(static_cast<uint64_t>(reg) | (static_cast<uint64_t>(path) << 16)),
                                    static_cast<long long>(value)));
}

// A triangle of a run: its record entry (`write_index` the writes before
// it, its own XYZ included) and, drawing, the queue the kick reads.
[[gnu::always_inline]] inline void fill_prim(GsPrim& p, size_t write_index, uint16_t prim, int path, Captured a,
                                             Captured b, Captured c) {
    p.write_index = static_cast<uint32_t>(write_index);
    p.prim = prim;
    p.n = 3;
    p.path = static_cast<uint8_t>(path);
    store(p.v[0], a);
    store(p.v[1], b);
    store(p.v[2], c);
}
[[gnu::always_inline]] inline void kick_run(GsWork& w, uint16_t prim, Captured a, Captured b, Captured c) {
    store(w.queue[0], a);
    store(w.queue[1], b);
    store(w.queue[2], c);
    GsDrawKick(w.reg, prim, 3, w.queue);
}
// The queue as one vertex at a time leaves it: after a full step the third
// slot still holds the last vertex.
[[gnu::always_inline]] inline void leave_run(GsWork& w, Captured q0, Captured q1, bool stepped, int queued) {
    store(w.queue[0], q0);
    store(w.queue[1], q1);
    if (stepped) store(w.queue[2], q1);
    w.queued = queued;
}

// A run of strip vertices with the queue held in registers: it is read once
// and stored once, and for a kick only when drawing reads it. A vertex's
// words are read before anything is stored (a store may alias them), and
// the record's slots are taken for the whole run at once.
template <bool Rec, bool Drawing>
void tristrip_run(GsWork& w, const GsVertexWrite* v, size_t n, int path, uint16_t prim) {
    GsFrame& f = w.current;
    const uint64_t uv = w.reg[GS_UV];
    const __m128i uv_lane =
        _mm_setr_epi32(0, 0, 0, static_cast<int>((uv & 0x3fff) | (((uv >> 16) & 0x3fff) << 16)));
    int queued = w.queued;
    Captured q0 = load(w.queue[0]), q1 = load(w.queue[1]);
    bool stepped = false;
    GsWrite* wr = nullptr;
    GsPrim* pr = nullptr;
    size_t write_index = 0, prims = 0;
    if (Rec) {
        write_index = f.writes.size();
        wr = f.writes.push_n(3 * n);
        pr = f.prims.spare(n);
    }
    for (size_t i = 0; i < n; i++) {
        const uint64_t st = v[i].st, rgbaq = v[i].rgbaq, xyz = v[i].xyz;
        const int xyz_reg = v[i].xyz_reg;
        const __m128i half0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&v[i]));
        const __m128i half1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&v[i]) + 1);
        if (Rec) {
            store_write(wr[3 * i], GS_ST, st, path);
            store_write(wr[3 * i + 1], GS_RGBAQ, rgbaq, path);
            store_write(wr[3 * i + 2], xyz_reg, xyz, path);
        }
        w.reg[GS_ST] = st;
        w.reg[GS_RGBAQ] = rgbaq;
        w.reg[xyz_reg] = xyz;
        w.reg[GS_FOG] = (xyz >> 56) << 56;
        Captured c = capture_halves(half0, half1, uv_lane);
        if (queued < 2) {
            (queued ? q1 : q0) = c;
            queued++;
            continue;
        }
        if (xyz_reg == GS_XYZF2) {
            if (Rec) fill_prim(pr[prims++], write_index + 3 * (i + 1), prim, path, q0, q1, c);
            if (Drawing) kick_run(w, prim, q0, q1, c);
        }
        q0 = q1;
        q1 = c;
        stepped = true;
    }
    if (Rec) f.prims.added(prims);
    leave_run(w, q0, q1, stepped, queued);
}

// Whether the three A+D writes at `in` are the usual vertex: ST and RGBAQ
// in either order, then XYZ2 or XYZ3 (an address's low byte is its
// register).
[[gnu::always_inline]] inline bool whole_vertex(const uint8_t* in) {
    const int r0 = in[8], r1 = in[24], r2 = in[40];
    return ((r0 == GS_ST && r1 == GS_RGBAQ) || (r0 == GS_RGBAQ && r1 == GS_ST)) && (r2 == GS_XYZ2 || r2 == GS_XYZ3);
}

// A+D writes of a strip's or a fan's vertices (ST, RGBAQ, UV, FOG, NOP and
// the XYZ registers) with the queue held in registers, taken as write_reg
// takes them one at a time: the same registers, queue, kicks and record.
// Stops before any other register; returns the writes taken.
template <int Type, bool Rec, bool Drawing>
size_t ad_vertex_run(GsWork& w, const uint8_t* in, size_t n, int path, uint16_t prim) {
    static_assert(Type == GS_PRIM_TRISTRIP || Type == GS_PRIM_TRIFAN);
    GsFrame& f = w.current;
    uint64_t st = w.reg[GS_ST], rgbaq = w.reg[GS_RGBAQ], uv = w.reg[GS_UV], fog = w.reg[GS_FOG];
    int queued = w.queued;
    Captured q0 = load(w.queue[0]), q1 = load(w.queue[1]);
    bool stepped = false;
    // The queue step of an XYZ write (its registers already stored).
    auto vertex = [&](uint64_t value, bool with_f, bool kick) {
        if (with_f) w.reg[GS_FOG] = fog = (value >> 56) << 56;
        const Captured c = capture_of(value, with_f, fog, rgbaq, st, uv);
        if (queued < 2) {
            (queued ? q1 : q0) = c;
            queued++;
            return;
        }
        if (kick) {
            if (Rec) fill_prim(f.prims.push(), f.writes.size(), prim, path, q0, q1, c);
            if (Drawing) kick_run(w, prim, q0, q1, c);
        }
        // A strip keeps its last two vertices, a fan its first and last.
        if (Type == GS_PRIM_TRISTRIP) q0 = q1;
        q1 = c;
        stepped = true;
    };
    size_t i = 0;
    for (; i < n; i++, in += 16) {
        if constexpr (!Rec && !Drawing) {
            // Nothing kicks: of a row of whole vertices only those the queue
            // ends with (the last two; a fan's first too when it starts
            // empty) are captured, and the registers get the row's last
            // values.
            size_t k = 0;
            while (n - i - 3 * k >= 3 && whole_vertex(in + 48 * k)) k++;
            if (k) {
                const bool fan_first = Type == GS_PRIM_TRIFAN && queued == 0;
                uint64_t xyz[2] = {w.reg[GS_XYZ2], w.reg[GS_XYZ3]};
                for (size_t j = 0; j < k; j++, in += 48) {
                    uint64_t v0, v1, v2;
                    std::memcpy(&v0, in, 8);
                    std::memcpy(&v1, in + 16, 8);
                    std::memcpy(&v2, in + 32, 8);
                    xyz[in[40] == GS_XYZ3] = v2;
                    Captured c{};
                    if (j + 2 >= k || (fan_first && j == 0)) {
                        const bool st_first = in[8] == GS_ST;
                        c = capture_of(v2, false, fog, st_first ? v1 : v0, st_first ? v0 : v1, uv);
                    }
                    if (queued < 2) {
                        (queued ? q1 : q0) = c;
                        queued++;
                        continue;
                    }
                    if (Type == GS_PRIM_TRISTRIP) q0 = q1;
                    q1 = c;
                    stepped = true;
                }
                const uint8_t* last = in - 48;
                std::memcpy(&st, last + (last[8] == GS_ST ? 0 : 16), 8);
                std::memcpy(&rgbaq, last + (last[8] == GS_ST ? 16 : 0), 8);
                w.reg[GS_ST] = st;
                w.reg[GS_RGBAQ] = rgbaq;
                w.reg[GS_XYZ2] = xyz[0];
                w.reg[GS_XYZ3] = xyz[1];
                i += 3 * k;
                if (i == n) break;
                i--, in -= 16;   // the loop's step
                continue;
            }
        }
        // A whole vertex in one step.
        if (n - i >= 3) {
            const int r0 = in[8], r1 = in[24], r2 = in[40];
            if (whole_vertex(in)) {
                uint64_t v0, v1, v2;
                std::memcpy(&v0, in, 8);
                std::memcpy(&v1, in + 16, 8);
                std::memcpy(&v2, in + 32, 8);
                if (Rec) {
                    put_write(f, r0, v0, path, false);
                    put_write(f, r1, v1, path, false);
                    put_write(f, r2, v2, path, false);
                }
                st = r0 == GS_ST ? v0 : v1;
                rgbaq = r0 == GS_ST ? v1 : v0;
                w.reg[GS_ST] = st;
                w.reg[GS_RGBAQ] = rgbaq;
                w.reg[r2] = v2;
                vertex(v2, false, r2 == GS_XYZ2);
                i += 2, in += 32;
                continue;
            }
        }
        uint64_t value, addr;
        std::memcpy(&value, in, 8);
        std::memcpy(&addr, in + 8, 8);
        const int reg = static_cast<int>(addr & 0xff);
        bool is_vertex = true, with_f = false, kick = true;
        switch (reg) {
        case GS_ST:
            st = value, is_vertex = false;
            break;
        case GS_RGBAQ:
            rgbaq = value, is_vertex = false;
            break;
        case GS_UV:
            uv = value, is_vertex = false;
            break;
        case GS_FOG:
            fog = value, is_vertex = false;
            break;
        case GS_NOP:
            f.noop_writes++;
            continue;
        case GS_XYZ2:
            break;
        case GS_XYZ3:
            kick = false;
            break;
        case GS_XYZF2:
            with_f = true;
            break;
        case GS_XYZF3:
            with_f = true, kick = false;
            break;
        default:
            goto out;
        }
        if (Rec) put_write(f, reg, value, path, false);
        w.reg[reg] = value;
        if (is_vertex) vertex(value, with_f, kick);
    }
out:
    leave_run(w, q0, q1, stepped, queued);
    return i;
}

using AdRun = size_t (*)(GsWork&, const uint8_t*, size_t, int, uint16_t);
// [fan][recording][drawing]
constexpr AdRun AD_RUNS[2][2][2] = {
    {{ad_vertex_run<GS_PRIM_TRISTRIP, false, false>, ad_vertex_run<GS_PRIM_TRISTRIP, false, true>},
     {ad_vertex_run<GS_PRIM_TRISTRIP, true, false>, ad_vertex_run<GS_PRIM_TRISTRIP, true, true>}},
    {{ad_vertex_run<GS_PRIM_TRIFAN, false, false>, ad_vertex_run<GS_PRIM_TRIFAN, false, true>},
     {ad_vertex_run<GS_PRIM_TRIFAN, true, false>, ad_vertex_run<GS_PRIM_TRIFAN, true, true>}},
};

[[gnu::always_inline]] inline void write_reg(GsWork& w, int reg, uint64_t value, int path) {
    if (reg == GS_NOP) {
        w.current.noop_writes++;
        return;
    }
    if (reg < 0 || reg >= GS_REG_MAX) EeHalt("GS: register address 0x%02x does not exist", reg);
    record_write(reg, value, path, false);
    w.reg[reg] = value;
    switch (reg) {
    case GS_RGBAQ:
    case GS_ST:
    case GS_UV:
    case GS_FOG:
        break;
    case GS_PRIM:
        w.queued = 0;
        break;
    case GS_XYZF2:
        vertex(w, value, true, true, path);
        break;
    case GS_XYZ2:
        vertex(w, value, false, true, path);
        break;
    case GS_XYZF3:
        vertex(w, value, true, false, path);
        break;
    case GS_XYZ3:
        vertex(w, value, false, false, path);
        break;
    case GS_TEX0_1:
    case GS_TEX0_2:
        GsDrawRegsChanged();
        GsClutTex0(value, w.reg[GS_TEXCLUT]);
        break;
    case GS_TEX2_1:
    case GS_TEX2_2:
        GsDrawRegsChanged();
        merge_tex2(w.reg, reg, value);
        GsClutTex0(w.reg[reg == GS_TEX2_1 ? GS_TEX0_1 : GS_TEX0_2], w.reg[GS_TEXCLUT]);
        break;
    case GS_TRXDIR:
        GsMemTransferStart(static_cast<uint32_t>(value & 3), w.reg[GS_BITBLTBUF], w.reg[GS_TRXPOS], w.reg[GS_TRXREG]);
        break;
    case GS_HWREG:
        GsMemTransferWrite(&value, 8);
        break;
    case GS_TEXFLUSH:
        GsMemTexFlush();
        break;
    default:
        // Every other register may change how the next primitive is drawn.
        GsDrawRegsChanged();
        break;
    }
}

}  // namespace

void GsRegWrite(int reg, uint64_t value, int path) { write_reg(work(), reg, value, path); }

// A+D lists (effect packets send every register so) go through one loop:
// no call and no look-up of the work per register.
// Between other writes, a strip's or a fan's vertex writes go to the GS as
// runs (ad_vertex_run), whose length does not matter to the GS.
void GsRegWriteAD(const void* data, size_t n, int path) {
    GsWork& w = work();
    const uint8_t* in = static_cast<const uint8_t*>(data);
    // Whether the primitive in effect takes runs: only PRIM, PRMODE and
    // PRMODECONT change it, so other writes pay nothing for the runs.
    auto strip_or_fan = [&w] {
        const int type = effective_prim(w) & 7;
        return type == GS_PRIM_TRISTRIP || type == GS_PRIM_TRIFAN;
    };
    bool runs = strip_or_fan();
    while (n) {
        uint64_t value, addr;
        std::memcpy(&value, in, 8);
        std::memcpy(&addr, in + 8, 8);
        int reg = static_cast<int>(addr & 0xff);
        if (runs && (reg == GS_XYZ2 || reg == GS_XYZ3 || reg == GS_XYZF2 || reg == GS_XYZF3 || reg == GS_ST ||
                     reg == GS_RGBAQ)) {
            const GsFrame& f = w.current;
            const bool rec = !f.overflow && !w.not_recording;
            // Near the record's limits the writes go one at a time, so that
            // the record stops at the same write.
            if (!(rec && (f.writes.size() + n >= MAX_WRITES || f.prims.size() + n >= MAX_PRIMS))) {
                const uint16_t prim = effective_prim(w);
                const size_t used =
                    AD_RUNS[(prim & 7) == GS_PRIM_TRIFAN][rec][GsDrawEnabled()](w, in, n, path, prim);
                in += 16 * used;
                n -= used;
                if (!n) break;
                std::memcpy(&value, in, 8);
                std::memcpy(&addr, in + 8, 8);
                reg = static_cast<int>(addr & 0xff);
            }
        }
        write_reg(w, reg, value, path);
        if (reg == GS_PRIM || reg == GS_PRMODE || reg == GS_PRMODECONT) runs = strip_or_fan();
        in += 16;
        n--;
    }
}

void GsRegWriteVertex(uint64_t st, uint64_t rgbaq, int xyz_reg, uint64_t xyz, int path) {
    GsWork& w = work();
    record_write(GS_ST, st, path, false);
    w.reg[GS_ST] = st;
    record_write(GS_RGBAQ, rgbaq, path, false);
    w.reg[GS_RGBAQ] = rgbaq;
    record_write(xyz_reg, xyz, path, false);
    w.reg[xyz_reg] = xyz;
    vertex(w, xyz, true, xyz_reg == GS_XYZF2, path);
}

void GsRegWriteVertices(const GsVertexWrite* v, size_t n, int path) {
    GsWork& w = work();
    GsFrame& f = w.current;
    bool rec = !f.overflow && !w.not_recording;
    // Near the record's limits the vertices go one at a time, so that the
    // record stops at the same write.
    if (rec && (f.writes.size() + 3 * n >= MAX_WRITES || f.prims.size() + n >= MAX_PRIMS)) {
        for (size_t i = 0; i < n; i++) GsRegWriteVertex(v[i].st, v[i].rgbaq, v[i].xyz_reg, v[i].xyz, path);
        return;
    }
    // Nothing in the run changes the primitive or the drawing switch.
    uint16_t prim = effective_prim(w);
    int type = prim & 7;
    int need = needed[type];
    bool drawing = GsDrawEnabled();
    if (type == GS_PRIM_TRISTRIP) {
        if (rec) drawing ? tristrip_run<true, true>(w, v, n, path, prim) : tristrip_run<true, false>(w, v, n, path, prim);
        else drawing ? tristrip_run<false, true>(w, v, n, path, prim) : tristrip_run<false, false>(w, v, n, path, prim);
        return;
    }
    for (size_t i = 0; i < n; i++) {
        const GsVertexWrite& x = v[i];
        if (rec) {
            put_write(f, GS_ST, x.st, path, false);
            put_write(f, GS_RGBAQ, x.rgbaq, path, false);
            put_write(f, x.xyz_reg, x.xyz, path, false);
        }
        w.reg[GS_ST] = x.st;
        w.reg[GS_RGBAQ] = x.rgbaq;
        w.reg[x.xyz_reg] = x.xyz;
        w.reg[GS_FOG] = (x.xyz >> 56) << 56;
        if (!need) {
            w.queued = 0;
            continue;
        }
        capture(w, w.queue[w.queued++], x.xyz, true);
        if (w.queued < need) continue;
        if (x.xyz_reg == GS_XYZF2) {
            if (rec) put_prim(w, prim, need, path);
            if (drawing) GsDrawKick(w.reg, prim, need, w.queue);
        }
        advance(w, type);
    }
}

uint64_t GsRegRead(int reg) { return reg >= 0 && reg < GS_REG_MAX ? work().reg[reg] : 0; }

void GsImageWrite(int path, const void* data, size_t qwc) {
    GsMemTransferWrite(data, qwc * 16);
    GsFrame& f = work().current;
    if (!room(f) || !qwc) return;
    uint32_t index = static_cast<uint32_t>(f.writes.size());
    // One transfer may arrive in several pieces.
    if (!f.images.empty() && f.images.back().write_index == index && f.images.back().path == path) {
        f.images.back().qwc += static_cast<uint32_t>(qwc);
        return;
    }
    f.images.push_back(GsImage{index, static_cast<uint32_t>(qwc), static_cast<uint8_t>(path)});
}

void GsRegsReset() {
    GsWork& w = work();
    std::memset(w.reg, 0, sizeof w.reg);
    w.reg[GS_PRMODECONT] = 1;
    w.queued = 0;
    GsDrawRegsChanged();
    GsMemTransferCancel();
}

const GsFrame& GsRecordCurrent() { return work().current; }
const GsFrame& GsRecordLast() { return work().last; }

void GsRecordClear() {
    GsWork& w = work();
    begin_frame(w, w.current);
    begin_frame(w, w.last);
}

void GsRecordEndFrame() {
    GsWork& w = work();
    std::swap(w.last, w.current);
    w.frames++;
    begin_frame(w, w.current);
}

void GsRecordSetEnabled(bool on) { work().not_recording = !on; }

void GsRecordPrivWrite(int reg, uint64_t value) { record_write(reg, value, 0, true); }

void GsRegsAt(const GsFrame& f, uint32_t write_index, uint64_t regs[GS_REG_MAX]) {
    std::memcpy(regs, f.start, sizeof f.start);
    for (uint32_t i = 0; i < write_index && i < f.writes.size(); i++) {
        const GsWrite& wr = f.writes[i];
        if (wr.priv) continue;
        regs[wr.reg] = wr.value;
        if (wr.reg == GS_TEX2_1 || wr.reg == GS_TEX2_2) merge_tex2(regs, wr.reg, wr.value);
    }
}

uint64_t GsPrimReg(const GsFrame& f, const GsPrim& p, int reg) {
    if (reg < 0 || reg >= GS_REG_MAX) return 0;
    uint64_t regs[GS_REG_MAX];
    GsRegsAt(f, p.write_index, regs);
    return regs[context_reg(reg, (p.prim & GS_PRIM_CTXT) != 0)];
}
