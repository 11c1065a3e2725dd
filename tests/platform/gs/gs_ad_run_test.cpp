// A+D lists (GsRegWriteAD) take a strip's or a fan's vertex writes as runs
// with the queue held in registers; the registers, the queue, the drawn
// pixels and the record must be those of the same writes one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"

namespace {

using Write = std::pair<int, uint64_t>;

uint64_t xyz(uint32_t x, uint32_t y, uint32_t z) {
    return (0x8000u + 16u * x) | (uint64_t{0x8000u + 16u * y} << 16) | (uint64_t{z} << 32);
}

// Strips and fans of every vertex register, with the registers a vertex
// carries, a NOP, a state write and PRIM changes (to a list type too)
// between them.
std::vector<Write> stream() {
    std::vector<Write> w;
    // plain: three writes a vertex, XYZ2 or XYZ3, as the effect kernels send.
    auto vertices = [&](uint32_t n, uint32_t seed, bool plain = false) {
        for (uint32_t i = 0; i < n; i++) {
            const uint32_t k = seed + i;
            const Write st = {GS_ST, (0x3f000000u + 7 * k) | (uint64_t{0x3e800000u + 3 * k} << 32)};
            const Write rgbaq = {GS_RGBAQ, (0x80102030u + 0x01030507u * k) | (uint64_t{0x3f800000u - 9 * k} << 32)};
            // Both orders of the two (ribbons and bolts send them so).
            w.push_back(k % 3 == 2 ? rgbaq : st);
            w.push_back(k % 3 == 2 ? st : rgbaq);
            if (!plain && k % 4 == 1) w.emplace_back(GS_UV, (0x10u * k) | (0x20u << 16));
            if (!plain && k % 5 == 2) w.emplace_back(GS_FOG, uint64_t{0x40 + k} << 56);
            if (!plain && k % 6 == 3) w.emplace_back(GS_NOP, k);
            const int regs[] = {GS_XYZ2, GS_XYZ2, GS_XYZF2, GS_XYZ3, GS_XYZ2, GS_XYZF3, GS_XYZF2};
            const uint64_t v = xyz((13 * k) % 60, (k & 1) ? 50 - k % 40 : 4 + (7 * k) % 30, 0x1000 + 77 * k);
            const int reg = plain ? (k % 5 == 3 ? GS_XYZ3 : GS_XYZ2) : regs[k % 7];
            w.emplace_back(reg, v | (reg == GS_XYZF2 || reg == GS_XYZF3 ? uint64_t{k & 0x3f} << 56 : 0));
        }
    };
    w.emplace_back(GS_PRIM, GS_PRIM_TRISTRIP | 0x18);
    vertices(9, 0);
    w.emplace_back(GS_TEST_1, 0x30000);   // state between vertices of one strip
    vertices(4, 9);
    w.emplace_back(GS_PRIM, GS_PRIM_TRIFAN | 0x18);
    vertices(8, 13);
    w.emplace_back(GS_PRIM, GS_PRIM_TRI | 0x08);
    vertices(4, 21);
    w.emplace_back(GS_PRIM, GS_PRIM_TRISTRIP | 0x08);
    vertices(6, 25);
    // Attributes from PRMODE, then from PRIM again, within one strip.
    w.emplace_back(GS_PRMODE, 0x50);
    w.emplace_back(GS_PRMODECONT, 0);
    vertices(3, 31);
    w.emplace_back(GS_PRMODECONT, 1);
    vertices(3, 34);
    w.emplace_back(GS_FOG, uint64_t{0x77} << 56);
    w.emplace_back(GS_UV, 0x30u | (0x10u << 16));
    vertices(9, 37, true);
    w.emplace_back(GS_PRIM, GS_PRIM_TRIFAN | 0x08);
    vertices(4, 46, true);
    w.emplace_back(GS_TEST_1, 0x30000);
    vertices(7, 50, true);
    return w;
}

struct Result {
    std::vector<Write> writes;
    std::vector<std::vector<uint8_t>> prims;
    uint32_t noops = 0;
    std::vector<uint64_t> regs;
    std::vector<uint32_t> pixels;
};

// The stream into a 64 x 64 frame: one GsRegWrite a write (ad false), or A+D
// lists cut at `cuts`; the record is on from write `recorded` on, drawing
// from write `drawn` on.
Result run(const std::vector<Write>& s, bool ad, const std::vector<size_t>& cuts, size_t recorded = 0,
           size_t drawn = 0) {
    GsMemInit();
    GsDrawInit();
    GsDrawSetEnabled(true);
    GsRegsReset();
    GsRecordClear();
    GsRegWrite(GS_FRAME_1, uint64_t{1} << 16, 1);
    GsRegWrite(GS_SCISSOR_1, uint64_t{63} << 16 | uint64_t{63} << 48, 1);
    GsRegWrite(GS_XYOFFSET_1, uint64_t{0x8000} | uint64_t{0x8000} << 32, 1);
    GsRecordClear();
    std::vector<uint64_t> qw;
    for (const Write& x : s) qw.push_back(x.second), qw.push_back(static_cast<uint64_t>(x.first));
    std::vector<size_t> at = cuts;
    at.push_back(recorded);
    at.push_back(drawn);
    at.push_back(0);
    at.push_back(s.size());
    std::sort(at.begin(), at.end());
    for (size_t i = 0; i + 1 < at.size(); i++) {
        GsRecordSetEnabled(at[i] >= recorded);
        GsDrawSetEnabled(at[i] >= drawn);
        if (ad)
            GsRegWriteAD(qw.data() + 2 * at[i], at[i + 1] - at[i], 1);
        else
            for (size_t k = at[i]; k < at[i + 1]; k++) GsRegWrite(s[k].first, s[k].second, 1);
    }
    GsRecordSetEnabled(true);
    GsDrawSetEnabled(true);
    GsDrawFlush();
    Result r;
    for (const GsWrite& w : GsRecordCurrent().writes) r.writes.emplace_back(w.reg, w.value);
    for (const GsPrim& p : GsRecordCurrent().prims) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
        r.prims.emplace_back(b, b + sizeof p);
    }
    r.noops = GsRecordCurrent().noop_writes;
    for (int reg : {GS_ST, GS_RGBAQ, GS_UV, GS_FOG, GS_XYZ2, GS_XYZF2, GS_XYZ3, GS_XYZF3}) r.regs.push_back(GsRegRead(reg));
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++) r.pixels.push_back(GsMemReadPixel(GS_PSMCT32, 0, 1, x, y));
    GsDrawSetEnabled(false);
    return r;
}

void expect_same(const Result& a, const Result& b) {
    EXPECT_EQ(a.writes, b.writes);
    EXPECT_EQ(a.prims, b.prims);
    EXPECT_EQ(a.noops, b.noops);
    EXPECT_EQ(a.regs, b.regs);
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST(GsAdRun, MatchesOneWriteAtATimeWholeAndCutAnywhere) {
    const std::vector<Write> s = stream();
    const Result one = run(s, false, {});
    ASSERT_GT(one.prims.size(), 12u);
    ASSERT_GT(std::count_if(one.pixels.begin(), one.pixels.end(), [](uint32_t p) { return p != 0; }), 200);
    expect_same(run(s, true, {}), one);
    // Cut once at every write, and into pieces of 1 to 4 writes.
    for (size_t cut = 1; cut < s.size(); cut++) {
        SCOPED_TRACE(cut);
        expect_same(run(s, true, {cut}), one);
    }
    for (size_t piece = 1; piece <= 4; piece++) {
        SCOPED_TRACE(piece);
        std::vector<size_t> cuts;
        for (size_t at = piece; at < s.size(); at += piece) cuts.push_back(at);
        expect_same(run(s, true, cuts), one);
    }
}

// With the record switched on mid-strip, both forms record from the same write.
TEST(GsAdRun, RecordSwitchedOnMidRun) {
    const std::vector<Write> s = stream();
    for (size_t recorded : {size_t{3}, size_t{8}, size_t{30}}) {
        SCOPED_TRACE(recorded);
        expect_same(run(s, true, {}, recorded), run(s, false, {}, recorded));
    }
}

// Neither drawn nor recorded at first (the runs then keep only what the
// queue ends with), both from a write inside a strip or a fan on: the queue
// handed over, the registers and what is drawn after are the same.
TEST(GsAdRun, UndrawnUnrecordedStartHandsOverTheQueue) {
    const std::vector<Write> s = stream();
    for (size_t from = 1; from < s.size(); from += 3) {
        SCOPED_TRACE(from);
        const Result one = run(s, false, {}, from, from);
        expect_same(run(s, true, {}, from, from), one);
        expect_same(run(s, true, {from / 2, from / 2 + 1}, from, from), one);
    }
}

}  // namespace
