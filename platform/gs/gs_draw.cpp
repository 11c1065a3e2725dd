#include "platform/gs/gs_draw.h"

#include <array>
#include <atomic>
#include <bitset>
#include <thread>
#include <vector>

#include "platform/gs/gs_draw_flushes.h"
#include "platform/gs/gs_draw_internal.h"

// The module's entry points, and the queue, bands and workers that draw a
// queue of primitives on several threads. The drawing itself is in the
// files docs/gs-drawing.md lists: layout and pages, texels, the general
// path, set-up and decode, and the fast loops per instruction set.

namespace gsdraw {

GsDrawWork work;
Simd simd;
Held held;
SetQ setq;
constinit thread_local Band t_band;
constinit thread_local uint64_t t_pixels;
constinit thread_local uint64_t t_general;

namespace {

// ---- The queue and the workers ----
//
// With more than one worker a primitive is not drawn at its kick: it is
// queued with a copy of its state, and the queue is drawn by all workers at
// once, each on its own bands, when something must see the pixels (a read of
// local memory, or a transfer over pages the queue writes or, uploading,
// reads; a CLUT load from a page the queue writes, a texture on such a
// page) or the queue is full. Pages (8 KiB) keep the bands apart:
// - a primitive whose texture lies on a page the queue writes, or that
//   writes a page a queued primitive samples, waits for the queue;
// - a page written through two different buffers (another base, width or
//   arrangement, as a Z buffer over a frame) maps a row of one to another
//   row of the other, so the second writer waits for the queue;
// - a primitive that samples its own frame pages or the Z pages it writes
//   (a Z buffer only tested is read, as a blend reads the frame), whose
//   frame and Z share a page, or whose rows reach past the buffer's width or around the
//   end of memory is drawn alone on the calling thread, after the queue,
//   unless it is a sprite whose every pixel reads only its own word;
// - texels kept in the top byte of 32-bit words (PSMT8H, PSMT4HL, PSMT4HH)
//   and writes that keep that byte (a 24-bit frame, a Z24 buffer) meet on
//   no byte: such reads are compared with the pages written in their top
//   bytes only, and such writes with the pages read in their low bytes.

struct Cmd {
    uint32_t state;
    uint16_t prim;
    uint8_t n;
    int y0, y1;   // rows it may draw
    GsVertex v[3];
};

struct Queue {
    std::vector<State> states;
    std::vector<std::array<uint32_t, 256>> pals;
    std::vector<int> pal_of;   // per state: its palette, or -1
    std::vector<Cmd> cmds;
    Pages tex;                 // pages of the last state's texture
    uint64_t gen;
    const State* src;          // the state the last copy was made from
    bool have_state;
    Pages written, read;
    Pages written_top;         // written in the top byte of 32-bit words
    Pages read_low;            // read in bytes below the top one
    uint64_t owner[PAGES];
    // Per page written or sampled: the rows (a 32-row multiple) of the
    // queued primitives that write or sample it, so that a transfer over the
    // page draws only the tiles of those rows.
    int wy0[PAGES], wy1[PAGES], ry0[PAGES], ry1[PAGES];
    // Per tile, the primitives at the queue's head it has already drawn:
    // a transfer or CLUT load over written pages draws only the tiles whose
    // rows write them, and the others draw those primitives later. Tiles
    // never wait on each other's rows within a queue, so either order gives
    // the same pixels.
    std::vector<uint32_t> done;
    bool some_done;
    uint64_t pixels;           // bounding-box area, to judge the work
    PageList list;
    std::vector<std::vector<uint32_t>> bins;   // per tile: the primitives that reach it, not drawn yet
    // The last primitive queued, its rectangle widened to 64 x 32 pixels:
    // whole pages of every frame and Z format, so a primitive of the same
    // state inside it meets no page that has not been checked.
    bool last_valid;
    int lx0, lx1, ly0, ly1;
    uint64_t epoch = 1;   // moves at every reset: decoded textures taken by queued states are pinned to it
};

Queue queue;

struct Pool {
    std::vector<std::thread> threads;
    int n = 1;
    std::atomic<uint32_t> go{0};      // moves at every flush, wakes the workers
    // The flush's number (high half) and the next tile to take (low half):
    // a worker that wakes late finds every tile taken, or a later flush's
    // number, and takes nothing of a flush it did not see begin.
    std::atomic<uint64_t> ticket{0};
    std::atomic<int> done{0};         // tiles drawn
    int tiles = 1;
    std::atomic<uint64_t> pixels{0}, general{0};
    std::atomic<bool> stop{false};
    ~Pool();
};

Pool pool;

using Tiles = std::bitset<4 * GS_DRAW_THREADS_MAX>;

GsDrawFlushCounts flushes;

enum class Why { OTHER, TRANSFER, CLUT, HAZARD, ALONE, FULL };

// Tile t's rows of the primitives in its bin.
void draw_tile(int t) {
    t_band = {t, pool.tiles, {}};
    for (int b = t; b < 256; b += pool.tiles) t_band.mine[b >> 6] |= uint64_t{1} << (b & 63);
    for (uint32_t i : queue.bins[static_cast<size_t>(t)]) {
        const Cmd& c = queue.cmds[i];
        draw_prim(queue.states[c.state], c.prim, c.n, c.v);
    }
    t_band = {};
}

// Tiles until none is left.
// The caller waits only for tiles taken, never for a worker to wake.
void draw_tiles() {
    uint64_t tk = pool.ticket.load(std::memory_order_acquire);
    for (;;) {
        int t = static_cast<int>(tk & 0xffffffffu);
        if (t >= pool.tiles) break;
        if (!pool.ticket.compare_exchange_weak(tk, tk + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        draw_tile(t);
        pool.pixels.fetch_add(t_pixels, std::memory_order_relaxed);
        pool.general.fetch_add(t_general, std::memory_order_relaxed);
        t_pixels = t_general = 0;
        if (pool.done.fetch_add(1, std::memory_order_acq_rel) + 1 == pool.tiles) pool.done.notify_all();
        tk = pool.ticket.load(std::memory_order_acquire);
    }
}

template <class A, class T>
void wait_while(A& a, T v) {
    // A short spin: a queue is usually followed by another soon.
    for (int i = 0; i < 2000; i++) {
        if (a.load(std::memory_order_acquire) != v) return;
        _mm_pause();
    }
    while (a.load(std::memory_order_acquire) == v) a.wait(v, std::memory_order_acquire);
}

void worker(uint32_t seen) {
    for (;;) {
        wait_while(pool.go, seen);
        seen = pool.go.load(std::memory_order_acquire);
        if (pool.stop.load(std::memory_order_acquire)) return;
        draw_tiles();
    }
}

void stop_workers() {
    if (pool.threads.empty()) return;
    pool.stop.store(true, std::memory_order_release);
    pool.go.fetch_add(1, std::memory_order_release);
    pool.go.notify_all();
    for (std::thread& t : pool.threads) t.join();
    pool.threads.clear();
    pool.stop.store(false, std::memory_order_relaxed);
}

Pool::~Pool() { stop_workers(); }

void queue_reset() {
    queue.epoch++;
    queue.states.clear();
    queue.pals.clear();
    queue.pal_of.clear();
    queue.cmds.clear();
    queue.have_state = false;
    queue.last_valid = false;
    queue.written.clear();
    queue.read.clear();
    queue.written_top.clear();
    queue.read_low.clear();
    queue.done.assign(static_cast<size_t>(pool.tiles), 0);
    queue.some_done = false;
    queue.pixels = 0;
}

// The calling thread's pixel counts into the module's.
void take_counts() {
    work.pixels += t_pixels;
    work.general += t_general;
    t_pixels = t_general = 0;
}

void count(Why why) {
    flushes.total++;
    switch (why) {
    case Why::OTHER: flushes.other++; break;
    case Why::TRANSFER: flushes.transfer++; break;
    case Why::CLUT: flushes.clut++; break;
    case Why::HAZARD: flushes.hazard++; break;
    case Why::ALONE: flushes.alone++; break;
    case Why::FULL: flushes.full++; break;
    }
}

// Draws the tiles of `sel` up to the queue's end: by the workers and the
// caller when the work is large, else by the caller alone.
void draw_queue(const Tiles& sel, bool all) {
    for (size_t i = 0; i < queue.states.size(); i++)
        if (queue.pal_of[i] >= 0) {
            const uint32_t* p = queue.pals[static_cast<size_t>(queue.pal_of[i])].data();
            queue.states[i].tex.pal = queue.states[i].ftex.pal = p;
        }
    const uint32_t n = static_cast<uint32_t>(queue.cmds.size());
    const bool small = queue.pixels < ALONE_PIXELS || pool.threads.empty();
    if (all && small && !queue.some_done) {
        for (const Cmd& c : queue.cmds) draw_prim(queue.states[c.state], c.prim, c.n, c.v);
        held_draw();
        return;
    }
    const int tiles = pool.tiles;
    queue.bins.resize(static_cast<size_t>(tiles));
    uint32_t first = n;
    for (int t = 0; t < tiles; t++) {
        queue.bins[static_cast<size_t>(t)].clear();
        if (sel[static_cast<size_t>(t)]) first = std::min(first, queue.done[static_cast<size_t>(t)]);
    }
    for (uint32_t i = first; i < n; i++) {
        const Cmd& c = queue.cmds[i];
        int b0 = c.y0 >> BAND_SHIFT, b1 = (c.y1 - 1) >> BAND_SHIFT;
        if (b1 - b0 + 1 >= tiles) b0 = 0, b1 = tiles - 1;
        for (int b = b0; b <= b1; b++) {
            const size_t t = static_cast<size_t>(b % tiles);
            if (sel[t] && i >= queue.done[t]) queue.bins[t].push_back(i);
        }
    }
    for (int t = 0; t < tiles; t++)
        if (sel[static_cast<size_t>(t)]) queue.done[static_cast<size_t>(t)] = n;
    if (small) {
        for (int t = 0; t < tiles; t++)
            if (!queue.bins[static_cast<size_t>(t)].empty()) draw_tile(t);
        return;
    }
    flushes.banded++;
    pool.done.store(0, std::memory_order_relaxed);
    pool.ticket.store(((pool.ticket.load(std::memory_order_relaxed) >> 32) + 1) << 32, std::memory_order_release);
    pool.go.fetch_add(1, std::memory_order_release);
    pool.go.notify_all();
    draw_tiles();
    for (int d; (d = pool.done.load(std::memory_order_acquire)) != tiles;) wait_while(pool.done, d);
    work.pixels += pool.pixels.exchange(0, std::memory_order_relaxed);
    work.general += pool.general.exchange(0, std::memory_order_relaxed);
}

void flush(Why why = Why::OTHER) {
    if (t_band.n != 1) return;
    held_draw();
    take_counts();
    if (queue.cmds.empty()) return;
    count(why);
    draw_queue(Tiles().set(), true);
    take_counts();
    queue_reset();
}

// Rows y0..y1-1 widened to whole 32-row groups: a primitive queued without
// the page check (see submit) lies inside its checked neighbour's.
void widen(int& lo, int& hi, int y0, int y1, bool fresh) {
    const int a = y0 & ~31, b = (y1 + 31) & ~31;
    lo = fresh ? a : std::min(lo, a);
    hi = fresh ? b : std::max(hi, b);
}

// The tiles of the rows in [y0, y1) into sel; false when that is all.
bool select_rows(Tiles& sel, int y0, int y1) {
    const int tiles = pool.tiles, b0 = y0 >> BAND_SHIFT, b1 = (y1 - 1) >> BAND_SHIFT;
    if (b1 - b0 + 1 >= tiles) return false;
    for (int b = b0; b <= b1; b++) sel.set(static_cast<size_t>(b % tiles));
    return true;
}

// Draws first what the queue writes on `pages` and, when they are to be
// written, what it samples there: only the tiles whose rows do so, when the
// others have work of their own left. Another tile's rows neither write nor
// sample the pages, so its primitives may wait for the next flush.
void flush_pages(const Pages& pages, bool write, Why why) {
    Tiles sel;
    const int tiles = pool.tiles;
    for (int i = 0; i < PAGES / 64; i++) {
        for (uint64_t m = pages.w[i] & queue.written.w[i]; m; m &= m - 1) {
            const int p = 64 * i + __builtin_ctzll(m);
            if (!select_rows(sel, queue.wy0[p], queue.wy1[p])) return flush(why);
        }
        for (uint64_t m = write ? pages.w[i] & queue.read.w[i] : 0; m; m &= m - 1) {
            const int p = 64 * i + __builtin_ctzll(m);
            if (!select_rows(sel, queue.ry0[p], queue.ry1[p])) return flush(why);
        }
    }
    if (sel.none()) return;
    bool left = false;
    for (int t = 0; t < tiles && !left; t++)
        left = !sel[static_cast<size_t>(t)] && queue.done[static_cast<size_t>(t)] < queue.cmds.size();
    if (!left) return flush(why);
    count(why);
    flushes.partial++;
    queue.some_done = true;
    draw_queue(sel, false);
    take_counts();
}

void draw_now(const State& st, uint16_t prim, int n, const GsVertex* v) {
    draw_prim(st, prim, n, v);
    take_counts();
}

// Adds a primitive with the last state queued.
void push(uint16_t prim, int n, const GsVertex* v, int x0, int x1, int y0, int y1) {
    Cmd& c = queue.cmds.emplace_back();
    c.state = static_cast<uint32_t>(queue.states.size() - 1);
    c.prim = prim;
    c.n = static_cast<uint8_t>(n);
    c.y0 = y0, c.y1 = y1;
    std::memcpy(c.v, v, sizeof(GsVertex) * static_cast<size_t>(std::min(n, 3)));
    queue.pixels += static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
    if (queue.cmds.size() >= QUEUE_MAX) flush(Why::FULL);
}

// Rows and columns a primitive may touch, a pixel wider than any rule
// rounds; false when none.
bool prim_box(const State& st, int n, const GsVertex* v, int& x0, int& x1, int& y0, int& y1) {
    if (n <= 0) return false;
    int64_t xmin = INT64_MAX, xmax = INT64_MIN, ymin = INT64_MAX, ymax = INT64_MIN;
    for (int i = 0; i < n && i < 3; i++) {
        int64_t x = v[i].x - st.ofx, y = v[i].y - st.ofy;
        xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
    x0 = static_cast<int>(std::max<int64_t>(st.sx0, (xmin >> 4) - 1));
    x1 = static_cast<int>(std::min<int64_t>(st.sx1 + 1, -((-xmax) >> 4) + 2));
    y0 = static_cast<int>(std::max<int64_t>(st.sy0, (ymin >> 4) - 1));
    y1 = static_cast<int>(std::min<int64_t>(st.sy1 + 1, -((-ymax) >> 4) + 2));
    return x0 < x1 && y0 < y1;
}

// Queues a primitive (see above), or draws it at once when there are no
// workers or it must be drawn alone.
void submit_prim(const State& st, uint16_t prim, int n, const GsVertex* v) {
    if (pool.n == 1) return draw_now(st, prim, n, v);
    int x0, x1, y0, y1;
    if (!prim_box(st, n, v, x0, x1, y0, y1)) return;
    bool fresh = !queue.have_state || queue.gen != work.gen || queue.src != &st;
    if (!fresh && queue.last_valid && x0 >= queue.lx0 && x1 <= queue.lx1 && y0 >= queue.ly0 && y1 <= queue.ly1)
        return push(prim, n, v, x0, x1, y0, y1);
    Pages tex;
    if (fresh)
        texture_pages(st, tex);
    else
        tex = queue.tex;
    PageList& wl = queue.list;
    wl.n = 0;
    bool alone = !buffer_pages(st.fb, x0, x1, y0, y1, wl);
    int frame_pages = wl.n;
    // A Z buffer that always passes and is not written is not touched.
    if (!alone && st.zte && (st.zwrite || st.ztst != ZTST_ALWAYS)) alone = !buffer_pages(st.zb, x0, x1, y0, y1, wl);
    // The pages written (wp), and those written in their top bytes (wp_top),
    // as the queue keeps them; own_w and own_top the same without a Z buffer
    // that is only tested, which the primitive itself may sample.
    Pages wp, wp_top, own_w, own_top;
    wp.clear();
    wp_top.clear();
    own_w.clear();
    own_top.clear();
    // A 32-bit word's frame keeps its top byte when FBMSK holds it (a 24-bit
    // frame's does, see pick; a 16-bit frame's top byte is a pixel's
    // colour); a Z24 buffer keeps it.
    const bool frame_top = st.fst_kind == SZ16 || (st.fbmsk >> 24) != 0xff, z_top = st.zs_kind != SZ24;
    for (int i = 0; i < wl.n && !alone; i++) {
        uint32_t p = wl.page[i];
        if ((wp.w[p >> 6] >> (p & 63)) & 1) alone = i >= frame_pages;   // the Z buffer over the frame
        wp.set(p);
        const bool top = i < frame_pages ? frame_top : z_top;
        if (top) wp_top.set(p);
        if (i < frame_pages || st.zwrite) {
            own_w.set(p);
            if (top) own_top.set(p);
        }
    }
    // A UV sprite or a triangle whose state's texture meets pages written
    // here or queued (a copy from one buffer into the next, which the
    // texture's whole size overlaps; a texture page beside the frame) is
    // judged on the texels it reads instead.
    Pages own;
    bool narrow = false;
    if (tex.meets(wp) || tex.meets(queue.written)) {
        const int type = prim & 7;
        if (type == GS_PRIM_SPRITE && n >= 2)
            narrow = sprite_texture_pages(st, v[0], v[1], own);
        else if (type >= GS_PRIM_TRI && type <= GS_PRIM_TRIFAN && n >= 3)
            narrow = triangle_texture_pages(st, v, own);
    }
    const Pages& reads = narrow ? own : tex;
    const bool top_reads = st.tme && (st.tex.kind == TK8H || st.tex.kind == TK4HL || st.tex.kind == TK4HH);
    // A sprite that reads each pixel's own word of its frame reads it in the
    // band that writes it: queued writes of that word through the same
    // buffer are drawn before it in that band, later ones after, and a
    // write through another buffer waits on the pages' owner. Its reads
    // take no part in the page checks.
    const bool in_place = narrow && (prim & 7) == GS_PRIM_SPRITE && reads.meets(own_w) && sprite_in_place(st, v[0], v[1]);
    alone = alone || (!in_place && reads.meets(top_reads ? own_top : own_w));
    bool wait = alone || wp.meets(queue.read_low) || wp_top.meets(queue.read) ||
                (!in_place && reads.meets(top_reads ? queue.written_top : queue.written));
    for (int i = 0; i < wl.n && !wait; i++) {
        uint32_t p = wl.page[i];
        wait = ((queue.written.w[p >> 6] >> (p & 63)) & 1) && queue.owner[p] != wl.owner[i];
    }
    if (wait) flush(alone ? Why::ALONE : Why::HAZARD);
    if (alone) return draw_now(st, prim, n, v);
    // Drawing the queue above dropped its states.
    if (!queue.have_state || queue.gen != work.gen || queue.src != &st) {
        queue.states.push_back(st);
        tex_pin(st, queue.epoch);
        int pal = -1;
        if (st.tme && st.tex.pal) {
            pal = static_cast<int>(queue.pals.size());
            queue.pals.emplace_back();
            std::memcpy(queue.pals.back().data(), st.tex.pal, sizeof(uint32_t) * 256);
        }
        queue.pal_of.push_back(pal);
        queue.tex = tex;
        queue.gen = work.gen;
        queue.src = &st;
        queue.have_state = true;
    }
    for (int i = 0; i < wl.n; i++) {
        const uint32_t p = wl.page[i];
        queue.owner[p] = wl.owner[i];
        widen(queue.wy0[p], queue.wy1[p], y0, y1, !((queue.written.w[p >> 6] >> (p & 63)) & 1));
    }
    if (!in_place)
        for (int i = 0; i < PAGES / 64; i++)
            for (uint64_t m = reads.w[i]; m; m &= m - 1) {
                const int p = 64 * i + __builtin_ctzll(m);
                widen(queue.ry0[p], queue.ry1[p], y0, y1, !((queue.read.w[i] >> (p & 63)) & 1));
            }
    queue.written.add(wp);
    queue.written_top.add(wp_top);
    if (!in_place) {
        queue.read.add(reads);
        if (!top_reads) queue.read_low.add(reads);
    }
    // A later primitive of the state may read other texels: it is checked.
    queue.last_valid = !narrow;
    queue.lx0 = x0 & ~63, queue.lx1 = (x1 + 63) & ~63, queue.ly0 = y0 & ~31, queue.ly1 = (y1 + 31) & ~31;
    push(prim, n, v, x0, x1, y0, y1);
}

// A state's copy that the general loop draws, which reads its texture in
// local memory.
const State& general_of(const State& st) {
    if (work.general_id != st.id) {
        State& g = work.general_state;
        g = st;
        g.fill = span_general;
        g.tri = g.tri_rest = tri_general;
        g.holds = g.apart = g.sprite_steps = false;
        g.sprite = nullptr;
        g.tex_entry = -1;
        work.general_id = st.id;
    }
    return work.general_state;
}

// The copy that reads an indexed texture in local memory (direct_fns), or
// the general one.
const State& direct_of(const State& st) {
    if (work.direct_id != st.id) {
        work.direct_state = st;
        work.direct_id = direct_fns(work.direct_state) ? st.id : 0;
    }
    return work.direct_id ? work.direct_state : general_of(st);
}

// A primitive of a state whose decoded texture lies on pages it writes
// (tex_feedback): it samples the copy when its texels lie apart from the
// pages it writes; a sprite whose every pixel reads its own word, before
// writing it, reads local memory (direct_of), queued as before; else the
// general loop draws it from local memory. Its pages are marked written
// after it.
void submit_feedback(const State& st, uint16_t prim, int n, const GsVertex* v) {
    int x0, x1, y0, y1;
    if (!prim_box(st, n, v, x0, x1, y0, y1)) return;
    PageList& wl = queue.list;
    wl.n = 0;
    Pages own;
    own.clear();
    if (buffer_pages(st.fb, x0, x1, y0, y1, wl) && (!st.zwrite || buffer_pages(st.zb, x0, x1, y0, y1, wl)))
        for (int i = 0; i < wl.n; i++) own.set(wl.page[i]);
    else
        std::memset(own.w, 0xff, sizeof own.w);
    const int type = prim & 7;
    bool copy = false;
    if (type == GS_PRIM_SPRITE && n >= 2 && sprite_in_place(st, v[0], v[1])) {
        submit_prim(direct_of(st), prim, n, v);
        return GsMemMarkPages(own.w, st.wlow, st.wtop);
    } else {
        Pages reads;
        bool narrow = false;
        if (type == GS_PRIM_SPRITE && n >= 2)
            narrow = sprite_texture_pages(st, v[0], v[1], reads);
        else if (type >= GS_PRIM_TRI && type <= GS_PRIM_TRIFAN && n >= 3)
            narrow = triangle_texture_pages(st, v, reads);
        const int k = st.tex.kind;
        const bool top = k == TK8H || k == TK4HL || k == TK4HH;
        copy = narrow && !((top ? st.wtop : true) && reads.meets(own));
    }
    if (copy) {
        tex_ready(st);
        submit_prim(st, prim, n, v);
    } else {
        submit_prim(general_of(st), prim, n, v);
    }
    GsMemMarkPages(own.w, st.wlow, st.wtop);
}

// The pages a state draws over, for the decoded textures: kept as the
// rectangle its primitives reach, and marked before a decoded texture is
// next checked (pend_flush), so that a texture is decoded again only where
// it was drawn over. A state whose buffers meet no decoded texture keeps
// nothing.
void note_writes(const State& st, int n, const GsVertex* v) {
    auto& p = work.pend;
    if (work.marked != st.id) {
        pend_flush();
        work.marked = st.id;
        p.on = st.wpages.meets(work.tex_pages);
        p.fb = st.fb, p.zb = st.zb, p.zw = st.zwrite, p.low = st.wlow, p.top = st.wtop;
        p.x0 = p.y0 = INT_MAX, p.x1 = p.y1 = INT_MIN;
    }
    int x0, x1, y0, y1;
    if (!p.on || !prim_box(st, n, v, x0, x1, y0, y1)) return;
    p.x0 = std::min(p.x0, x0), p.x1 = std::max(p.x1, x1), p.y0 = std::min(p.y0, y0), p.y1 = std::max(p.y1, y1);
}

void submit(const State& st, uint16_t prim, int n, const GsVertex* v) {
    work.prims++;
    if (st.tex_entry >= 0) {
        if (st.tex_feedback) return submit_feedback(st, prim, n, v);
        tex_ready(st);
    }
    note_writes(st, n, v);
    submit_prim(st, prim, n, v);
}

}  // namespace

uint64_t queue_epoch() { return queue.epoch; }

void queue_before_decode(const Pages& pages, bool pinned) {
    held_draw();
    if (!queue.cmds.empty() && (pinned || pages.meets(queue.written))) flush();
}

}  // namespace gsdraw

using namespace gsdraw;

namespace {

const uint64_t TEX2_FIELDS = (uint64_t{0x3f} << 20) | (~uint64_t{0} << 37);

}  // namespace

void GsDrawInit() {
    tables();
    flush();
    queue_reset();
    work = GsDrawWork{};
}

void GsDrawQuit() {
    flush();
    queue_reset();
    work = GsDrawWork{};
}

void GsDrawPrim(const uint64_t regs[GS_REG_MAX], uint16_t prim, int n, const GsVertex* v) {
    if (work.disabled) return;
    work.live_clean = false;
    if (const State* st = state_for(regs, prim, true)) submit(*st, prim, n, v);
}

void GsDrawKick(const uint64_t regs[GS_REG_MAX], uint16_t prim, int n, const GsVertex* v) {
    if (work.disabled) return;
    bool may_differ = !work.live_clean;
    work.live_clean = true;
    if (const State* st = state_for(regs, prim, may_differ)) submit(*st, prim, n, v);
}

void GsDrawRegsChanged() { work.live_clean = false; }

void GsDrawReplay(const GsFrame& f) {
    uint64_t regs[GS_REG_MAX];
    std::memcpy(regs, f.start, sizeof regs);
    size_t w = 0;
    bool was = work.disabled;
    work.disabled = false;
    work.live_clean = false;
    bool changed = true;
    // Vertex data (and PRIM, passed with each primitive) is no part of the
    // decoded state and nothing here reads it back: only other writes are
    // kept, and they need a comparison.
    static_assert(GS_PRIM == 0 && GS_XYZ2 == 5);
    constexpr uint64_t VERTEX = 0x3full | 1ull << GS_FOG | 1ull << GS_XYZF3 | 1ull << GS_XYZ3;
    const GsWrite* writes = f.writes.begin();
    const GsPrim* prims = f.prims.begin();
    const size_t nprims = f.prims.size(), nwrites = f.writes.size();
    for (size_t i = 0; i < nprims; i++) {
        const GsPrim& p = prims[i];
        // A model frame's record is tens of megabytes, read once per replay,
        // and skipping a primitive's vertex writes waits on their loads: the
        // record is asked for a few primitives ahead (a prefetch never faults).
        __builtin_prefetch(prims + std::min(i + 8, nprims - 1));
        __builtin_prefetch(writes + std::min<size_t>(w + 24, nwrites));
        for (const size_t end = std::min<size_t>(p.write_index, nwrites); w < end; w++) {
            const GsWrite& wr = writes[w];
            if ((wr.reg < 64 && ((VERTEX >> wr.reg) & 1)) || wr.priv) continue;
            changed = true;
            regs[wr.reg] = wr.value;
            if (wr.reg == GS_TEX2_1 || wr.reg == GS_TEX2_2) {
                int tex0 = wr.reg == GS_TEX2_1 ? GS_TEX0_1 : GS_TEX0_2;
                regs[tex0] = (regs[tex0] & ~TEX2_FIELDS) | (wr.value & TEX2_FIELDS);
                GsClutTex0(regs[tex0], regs[GS_TEXCLUT]);
            } else if (wr.reg == GS_TEX0_1 || wr.reg == GS_TEX0_2) {
                GsClutTex0(wr.value, regs[GS_TEXCLUT]);
            }
        }
        // A run of primitives of one state on the calling thread alone
        // (a strip's triangles) goes straight to drawing: what state_for
        // and submit would do for it, without the two calls.
        if (!changed && pool.n == 1 && work.state_valid && work.state_ok && (p.prim & 0x7ffu) == work.key[0] &&
            !(work.state.tme && work.state.tex.kind >= TK8) && work.state.tex_entry < 0 && work.marked == work.state.id && !work.pend.on) {
            work.prims++;
            draw_now(work.state, p.prim, p.n, p.v);
        } else if (const State* st = state_for(regs, p.prim, changed)) {
            submit(*st, p.prim, p.n, p.v);
        }
        changed = false;
    }
    work.disabled = was;
}

void GsDrawSetEnabled(bool on) {
    flush();
    work.disabled = !on;
}
void GsDrawSetFastPaths(bool on) {
    flush();
    work.general_only = !on;
    work.state_valid = false;
    work.live_clean = false;
}
bool GsDrawEnabled() { return !work.disabled; }
uint64_t GsDrawPrimCount() { return work.prims; }
uint64_t GsDrawPixelCount() {
    flush();
    return work.pixels;
}
uint64_t GsDrawGeneralPixelCount() {
    flush();
    return work.general;
}

void GsDrawSetThreads(int n) {
    flush();
    n = std::clamp(n, 1, GS_DRAW_THREADS_MAX);
    if (n == pool.n) return;
    stop_workers();
    pool.n = n;
    pool.tiles = 4 * n;
    setq.on = n == 1;
    queue_reset();
    uint32_t seen = pool.go.load();
    for (int k = 1; k < n; k++) pool.threads.emplace_back(worker, seen);
}

int GsDrawThreads() { return pool.n; }

GsDrawFlushCounts GsDrawFlushCount() { return flushes; }

bool GsDrawSetWideSimd(bool on) {
    flush();
    work.state_valid = false;
    simd.wide = on;
    return simd.avx2 && on;
}

bool GsDrawSetWidestSimd(bool on) {
    flush();
    work.state_valid = false;
    simd.widest = on;
    return simd.avx512 && on;
}

void GsDrawFlush() { flush(); }

namespace {

// The pages a transfer's rectangle covers, by the address rule of local
// memory (coordinates as given, not wrapped); false when it wraps at 2048,
// its format is unknown or it covers more pages than memory has.
bool rect_pages(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t h, Pages& out) {
    if (!GsPsmValid(psm) || x + w > 2048 || y + h > 2048) return false;
    const Buffer b = buffer(psm, bp, bw);
    const uint32_t c0 = x >> b.l->ws, c1 = (x + w - 1) >> b.l->ws, r0 = y >> b.l->hs, r1 = (y + h - 1) >> b.l->hs;
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > static_cast<uint32_t>(PAGES)) return false;
    out.clear();
    // A base between pages puts each page of the buffer over two.
    const uint32_t first = bp >> 5, spill = (bp & 31) != 0;
    for (uint32_t r = r0; r <= r1; r++)
        for (uint32_t c = c0; c <= c1; c++) {
            const uint32_t p = first + r * b.across + c;
            out.set(p);
            if (spill) out.set(p + 1);
        }
    return true;
}

}  // namespace

void GsDrawFlushRect(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t h, bool write) {
    held_draw();
    if (queue.cmds.empty() || !w || !h) return;
    // Only the tiles whose rows write the rectangle's pages or, when it is
    // written, sample them.
    Pages pages;
    if (!rect_pages(psm, bp, bw, x, y, w, h, pages))
        flush(Why::TRANSFER);
    else if (pages.meets(queue.written) || (write && pages.meets(queue.read)))
        flush_pages(pages, write, Why::TRANSFER);
}

void GsDrawFlushWritten(uint32_t addr, uint32_t bytes) {
    held_draw();
    if (queue.cmds.empty() || !bytes) return;
    Pages pages;
    pages.clear();
    for (uint32_t p = addr >> 13; p <= (addr + bytes - 1) >> 13; p++) pages.set(p);
    if (pages.meets(queue.written)) flush_pages(pages, false, Why::CLUT);
}
