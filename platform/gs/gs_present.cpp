#include "platform/gs/gs_present.h"

#include <algorithm>

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_mem.h"

namespace {


// One read circuit as the registers set it.
struct Circuit {
    bool on;
    uint32_t dx, dy;       // screen position: clocks, lines
    uint32_t magh, magv;   // clocks and lines a pixel takes
    uint32_t dw, dh;       // extent: clocks, lines
    uint32_t bp, bw;       // buffer base (256-byte blocks), width (64-pixel units)
    int psm;
    uint32_t dbx, dby;

    uint32_t pixels_wide() const { return dw / magh; }
    uint32_t pixels_high() const { return dh / magv; }
    uint64_t area() const { return uint64_t{dw} * dh; }
};

Circuit circuit(bool on, uint64_t dispfb, uint64_t display) {
    Circuit c;
    c.on = on;
    c.dx = static_cast<uint32_t>(display & 0xfff);
    c.dy = static_cast<uint32_t>((display >> 12) & 0x7ff);
    c.magh = static_cast<uint32_t>((display >> 23) & 0xf) + 1;
    c.magv = static_cast<uint32_t>((display >> 27) & 3) + 1;
    c.dw = static_cast<uint32_t>((display >> 32) & 0xfff) + 1;
    c.dh = static_cast<uint32_t>((display >> 44) & 0x7ff) + 1;
    c.bp = static_cast<uint32_t>(dispfb & 0x1ff) * 32;   // 2048-word pages in 64-word blocks
    c.bw = static_cast<uint32_t>((dispfb >> 9) & 0x3f);
    c.psm = static_cast<int>((dispfb >> 15) & 0x1f);
    c.dbx = static_cast<uint32_t>((dispfb >> 32) & 0x7ff);
    c.dby = static_cast<uint32_t>((dispfb >> 43) & 0x7ff);
    return c;
}

struct Rgba {
    uint32_t r, g, b, a;
};

// The part of a circuit's buffer it shows, read out in one pass (transfer
// stream packing): reading pixel by pixel would cost more than the frame.
struct Shown {
    const Circuit* c = nullptr;
    uint32_t w = 0, h = 0;   // buffer pixels read (at most 2048 each way: coordinates wrap there)
    int bytes = 0;
    std::vector<uint8_t> pix;

    void load(const Circuit& circuit) {
        c = &circuit;
        w = std::min<uint32_t>(std::max<uint32_t>(circuit.pixels_wide(), 1), 2048);
        h = std::min<uint32_t>(std::max<uint32_t>(circuit.pixels_high(), 1), 2048);
        bytes = GsPsmBits(circuit.psm) / 8;
        if (circuit.psm != GS_PSMCT32 && circuit.psm != GS_PSMCT24 && circuit.psm != GS_PSMCT16 &&
            circuit.psm != GS_PSMCT16S)
            bytes = 0;
        pix.resize(size_t{w} * h * static_cast<size_t>(bytes ? bytes : 1));
        if (bytes) GsMemReadRect(circuit.psm, circuit.bp, circuit.bw, circuit.dbx, circuit.dby, w, h, pix.data());
    }

    std::vector<int32_t> col;   // per picture column: the buffer column shown there, or -1

    // Which buffer column each picture column shows.
    void map_columns(const Circuit& grid, uint32_t width) {
        col.resize(width);
        for (uint32_t x = 0; x < width; x++) {
            uint32_t sx = grid.dx + x * grid.magh;
            bool in = sx >= c->dx && sx < c->dx + c->dw;
            col[x] = in ? static_cast<int32_t>(((sx - c->dx) / c->magh) % w) : -1;
        }
    }
    // The buffer row shown on screen line sy; null where the circuit does not reach.
    const uint8_t* row(uint32_t sy) const {
        if (sy < c->dy || sy >= c->dy + c->dh) return nullptr;
        return &pix[size_t{((sy - c->dy) / c->magv) % h} * w * static_cast<size_t>(bytes)];
    }

    // A display pixel as the circuit sends it on: 16-bit colours widen by
    // eight (their low bits stay 0); a set 16-bit alpha bit and every 24-bit
    // pixel count as fully opaque on the 0xFF = 1.0 scale of the display's
    // blend. Formats the read circuits do not take show black.
    Rgba at(const uint8_t* r, int32_t x) const {
        const uint8_t* p = r + static_cast<size_t>(x) * static_cast<size_t>(bytes);
        switch (bytes) {
        case 4:
            return {p[0], p[1], p[2], p[3]};
        case 3:
            return {p[0], p[1], p[2], 0xff};
        case 2: {
            uint32_t v = p[0] | p[1] << 8;
            return {(v & 31) << 3, ((v >> 5) & 31) << 3, ((v >> 10) & 31) << 3, (v & 0x8000) ? 0xffu : 0u};
        }
        default:
            return {0, 0, 0, 0};
        }
    }
};

struct PresentWork {
    GsPresentSink sink;
    void* data;
    GsPicture picture;   // reused: a switch allocates nothing once it has its size
    Shown shown[2];
};

PresentWork present_work;

uint32_t mix(uint32_t over, uint32_t under, uint32_t alpha) { return (over * alpha + under * (255 - alpha) + 127) / 255; }

}  // namespace

GsDisplayRegs GsPresentRegs() {
    GsDisplayRegs r;
    r.pmode = GsPrivRead(GS_PMODE);
    r.smode2 = GsPrivRead(GS_SMODE2);
    r.dispfb1 = GsPrivRead(GS_DISPFB1);
    r.display1 = GsPrivRead(GS_DISPLAY1);
    r.dispfb2 = GsPrivRead(GS_DISPFB2);
    r.display2 = GsPrivRead(GS_DISPLAY2);
    r.bgcolor = GsPrivRead(GS_BGCOLOR);
    return r;
}

void GsPresentRead(const GsDisplayRegs& regs, GsPicture& out) {
    const Circuit c1 = circuit(regs.pmode & 1, regs.dispfb1, regs.display1);
    const Circuit c2 = circuit(regs.pmode & 2, regs.dispfb2, regs.display2);
    const bool mmod = regs.pmode & (1 << 5);
    const bool amod = regs.pmode & (1 << 6);
    const bool slbg = regs.pmode & (1 << 7);
    const uint32_t alp = static_cast<uint32_t>((regs.pmode >> 8) & 0xff);
    const Rgba bg = {static_cast<uint32_t>(regs.bgcolor & 0xff), static_cast<uint32_t>((regs.bgcolor >> 8) & 0xff),
                     static_cast<uint32_t>((regs.bgcolor >> 16) & 0xff), 0};

    // The picture's grid: the larger enabled circuit, else the larger one.
    const Circuit* grid;
    if (c1.on != c2.on) grid = c1.on ? &c1 : &c2;
    else grid = c1.area() > c2.area() ? &c1 : &c2;

    out.width = grid->pixels_wide() ? grid->pixels_wide() : 1;
    out.height = grid->pixels_high() ? grid->pixels_high() : 1;
    out.interlaced = regs.smode2 & 1;
    out.pal = EeClockIsPal();
    out.rgba.assign(size_t{out.width} * out.height * 4, 0);
    // The display is off: the screen is black, not the background colour.
    if (!c1.on && !c2.on) return;
    Shown& s1 = present_work.shown[0];
    Shown& s2 = present_work.shown[1];
    if (c1.on) s1.load(c1);
    if (c2.on && !slbg) s2.load(c2);

    const bool use1 = c1.on, use2 = c2.on && !slbg;
    if (use1) s1.map_columns(*grid, out.width);
    if (use2) s2.map_columns(*grid, out.width);
    uint8_t* p = out.rgba.data();
    for (uint32_t y = 0; y < out.height; y++) {
        uint32_t sy = grid->dy + y * grid->magv;
        // A circuit whose rectangle does not reach a point is off there.
        const uint8_t* row1 = use1 ? s1.row(sy) : nullptr;
        const uint8_t* row2 = use2 ? s2.row(sy) : nullptr;
        for (uint32_t x = 0; x < out.width; x++, p += 4) {
            bool in1 = row1 && s1.col[x] >= 0;
            bool in2 = row2 && s2.col[x] >= 0;
            Rgba under = in2 ? s2.at(row2, s2.col[x]) : bg;
            Rgba px = under;
            uint32_t alpha1 = 0;
            if (in1) {
                Rgba over = s1.at(row1, s1.col[x]);
                alpha1 = over.a;
                uint32_t a = mmod ? alp : over.a;
                px = {mix(over.r, under.r, a), mix(over.g, under.g, a), mix(over.b, under.b, a), 0};
            }
            p[0] = static_cast<uint8_t>(px.r);
            p[1] = static_cast<uint8_t>(px.g);
            p[2] = static_cast<uint8_t>(px.b);
            p[3] = static_cast<uint8_t>(amod ? (in2 ? under.a : 0) : alpha1);
        }
    }
}

void GsPresentSetSink(GsPresentSink sink, void* data) {
    present_work.sink = sink;
    present_work.data = data;
}

void GsPresentDisplaySwitch(uint32_t count) {
    PresentWork& w = present_work;
    if (!w.sink) return;
    GsPresentRead(GsPresentRegs(), w.picture);
    w.sink(w.picture, count, w.data);
}
