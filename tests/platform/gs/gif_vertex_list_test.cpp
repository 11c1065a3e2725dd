// Vertices sent as ST, RGBAQ, XYZF2 loops are decoded whole when a delivery
// holds them; the record must not depend on how the data were delivered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gs/gif.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"
#include "tests/platform/dma/packet_writer.h"

namespace {

alignas(16) uint32_t packet[1024];

struct Record {
    std::vector<std::pair<int, uint64_t>> writes;
    std::vector<std::vector<uint8_t>> prims;
};

// Delivers the packet in pieces of `piece` quadwords, with the record off
// for the first `unrecorded` quadwords (a piece ends there).
Record deliver(size_t total, size_t piece, size_t unrecorded = 0) {
    GifReset();
    GsRegsReset();
    GsRecordClear();
    for (size_t at = 0; at < total;) {
        size_t end = at < unrecorded ? std::min(at + piece, unrecorded) : std::min(at + piece, total);
        GsRecordSetEnabled(at >= unrecorded);
        GifPathWrite(GIF_PATH1, packet + 4 * at, end - at);
        at = end;
    }
    GsRecordSetEnabled(true);
    Record r;
    for (const GsWrite& w : GsRecordCurrent().writes) r.writes.emplace_back(w.reg, w.value);
    for (const GsPrim& p : GsRecordCurrent().prims) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
        r.prims.emplace_back(b, b + sizeof p);
    }
    return r;
}

TEST(GifVertexList, WholeLoopsMatchQuadwordByQuadwordDelivery) {
    PacketWriter w(packet);
    // A strip of five vertices, the second without a kick, then a list whose
    // order differs (RGBAQ, ST, XYZF2) so the general decoder is used.
    w.qw(GifTagLo(5, 0, 1, GS_PRIM_TRISTRIP | 0x10, GIF_PACKED, 3), 0x412);
    for (uint32_t i = 0; i < 5; i++) {
        float s = 0.25f * static_cast<float>(i), t = 1.5f, q = 1.0f / static_cast<float>(i + 2);
        uint32_t sb, tb, qb;
        std::memcpy(&sb, &s, 4), std::memcpy(&tb, &t, 4), std::memcpy(&qb, &q, 4);
        w.qw(sb | (uint64_t{tb} << 32), qb | (0xdeadull << 32));
        w.qw((0x10 + i) | (uint64_t{0x20 + i} << 32), (0x30 + i) | (uint64_t{0x80} << 32));
        uint64_t hi = (uint64_t{0x123456 + i} << 4) | (uint64_t{0x40 + i} << 36) | (i == 1 ? 1ull << 47 : 0);
        w.qw((0x100 + 16 * i) | (uint64_t{0x200 + 8 * i} << 32), hi);
    }
    w.qw(GifTagLo(1, 1, 0, 0, GIF_PACKED, 3), 0x421);
    w.qw(1, 2);
    w.qw(0, 0x3f000000);
    w.qw(0x300, uint64_t{0x55} << 4);
    size_t total = static_cast<size_t>(w.p - packet) / 4;

    Record whole = deliver(total, total);
    ASSERT_EQ(whole.writes.size(), 1u + 15u + 3u);
    EXPECT_EQ(whole.writes[3].first, GS_XYZF2);
    EXPECT_EQ(whole.writes[3].second, 0x100 | (0x200ull << 16) | (0x123456ull << 32) | (0x40ull << 56));
    EXPECT_EQ(whole.writes[6].first, GS_XYZF3);   // the ADC vertex
    ASSERT_EQ(whole.prims.size(), 4u);   // the last vertex goes on with the strip
    for (size_t piece : {size_t{1}, size_t{2}, size_t{4}, size_t{5}}) {
        Record split = deliver(total, piece);
        EXPECT_EQ(split.writes, whole.writes) << piece;
        EXPECT_EQ(split.prims, whole.prims) << piece;
    }
}

// The packet drawn into a 64 x 64 frame, delivered in pieces of `piece`
// quadwords: whole runs hand the rasteriser the queue they keep in registers.
std::vector<uint32_t> drawn(size_t total, size_t piece) {
    GsMemInit();
    GsDrawInit();
    GifReset();
    GsRegsReset();
    GsRecordClear();
    GsRegWrite(GS_FRAME_1, uint64_t{1} << 16, GIF_PATH3);
    GsRegWrite(GS_SCISSOR_1, uint64_t{63} << 16 | uint64_t{63} << 48, GIF_PATH3);
    GsRegWrite(GS_XYOFFSET_1, uint64_t{0x8000} | uint64_t{0x8000} << 32, GIF_PATH3);
    for (size_t at = 0; at < total; at += piece)
        GifPathWrite(GIF_PATH1, packet + 4 * at, std::min(piece, total - at));
    GsDrawFlush();
    std::vector<uint32_t> px;
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++) px.push_back(GsMemReadPixel(GS_PSMCT32, 0, 1, x, y));
    return px;
}

// Every primitive type (7 draws nothing) through whole-loop delivery against
// quadword by quadword, recorded and drawn, and with the record switched on
// after the first vertices: the queue a run leaves behind must be the one
// the next run (or the next write) starts from.
TEST(GifVertexList, EveryTypeAndARecordSwitchedOnMidStrip) {
    const int types[] = {GS_PRIM_POINT, GS_PRIM_LINE, GS_PRIM_LINESTRIP, GS_PRIM_TRI,
                         GS_PRIM_TRISTRIP, GS_PRIM_TRIFAN, GS_PRIM_SPRITE, 7};
    for (int type : types) {
        SCOPED_TRACE(type);
        PacketWriter w(packet);
        w.qw(GifTagLo(9, 1, 1, static_cast<uint32_t>(type) | 0x18, GIF_PACKED, 3), 0x412);
        for (uint32_t i = 0; i < 9; i++) {
            w.qw((0x3f000000u + i) | (uint64_t{0x3e800000u + 3 * i} << 32), 0x3f800000u - 5 * i);
            w.qw((7 * i) | (uint64_t{0x40 + i} << 32), (0x90 - i) | (uint64_t{0x70} << 32));
            uint64_t hi = (uint64_t{0x2000 + 99 * i} << 4) | (uint64_t{i} << 36) | (i == 4 ? 1ull << 47 : 0);
            w.qw((0x8000 + 40 * i) | (uint64_t{0x8000 + 24 * (i ^ 3)} << 32), hi);
        }
        size_t total = static_cast<size_t>(w.p - packet) / 4;
        Record whole = deliver(total, total);
        EXPECT_EQ(whole.writes.size(), 28u);   // PRIM and three a vertex
        EXPECT_EQ(deliver(total, 1).prims, whole.prims);
        std::vector<uint32_t> pixels = drawn(total, total);
        EXPECT_EQ(pixels, drawn(total, 1));
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u) == 64 * 64, type == 7);
        for (size_t unrecorded : {size_t{4}, size_t{7}, size_t{10}}) {
            SCOPED_TRACE(unrecorded);
            Record split = deliver(total, total, unrecorded), one = deliver(total, 1, unrecorded);
            EXPECT_EQ(split.writes, one.writes);
            EXPECT_EQ(split.prims, one.prims);
            EXPECT_EQ(split.writes.size(), 28u - unrecorded);
        }
    }
}

// Vertex-list packets back to back (as XGKICK sends a model's strips) go to
// the GS as one run across their tags; a tag that sets PRIM, an A+D packet
// (UV, which the captured vertices carry) and a tag without loops between
// them must still land in order, and a run longer than the decoder holds at
// once must continue where it stopped.
TEST(GifVertexList, PacketsBackToBackKeepTheirOrderWithTheWritesBetween) {
    PacketWriter w(packet);
    uint32_t at = 0;
    auto list = [&](uint32_t n, int pre, uint32_t prim) {
        w.qw(GifTagLo(n, 0, pre, prim, GIF_PACKED, 3), 0x412);
        for (uint32_t i = 0; i < n; i++, at++) {
            w.qw((0x3f000000u + 7 * at) | (uint64_t{0x3e000000u + at} << 32), 0x3f800000u - 3 * at);
            w.qw((5 * at) & 0xff, (0x80 + at) & 0xff);
            uint64_t hi = (uint64_t{0x1000 + 37 * at} << 4) | (uint64_t{at & 0xff} << 36) | (at % 5 == 3 ? 1ull << 47 : 0);
            w.qw((0x8000 + 16 * (at % 9)) | (uint64_t{0x8000 + 16 * (at % 7)} << 32), hi);
        }
    };
    list(5, 1, GS_PRIM_TRISTRIP | 0x10);
    list(20, 0, 0);
    list(20, 0, 0);   // the run passes the decoder's 32 here
    w.qw(GifTagLo(0, 0, 0, 0, GIF_PACKED, 3), 0x412);
    w.giftag_ad(1);
    w.ad(GS_UV, 0x2bcd1a5f);   // the later runs' vertices carry its U and V
    list(4, 0, 0);
    list(3, 1, GS_PRIM_TRIFAN | 0x10);
    list(2, 0, 0);
    size_t total = static_cast<size_t>(w.p - packet) / 4;
    // Both decoders: two loops a step (where the CPU can) and one.
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide);
        GifSetWideSimd(wide);
        Record whole = deliver(total, total);
        ASSERT_EQ(whole.writes.size(), 2u + 3u * 54u + 1u);
        EXPECT_EQ(whole.writes[1 + 3 * 45].first, GS_UV);
        EXPECT_EQ(whole.writes[2 + 3 * 49].first, GS_PRIM);
        for (size_t piece : {size_t{1}, size_t{3}, size_t{7}, size_t{16}}) {
            Record split = deliver(total, piece);
            EXPECT_EQ(split.writes, whole.writes) << piece;
            EXPECT_EQ(split.prims, whole.prims) << piece;
        }
        EXPECT_EQ(drawn(total, total), drawn(total, 1));
    }
}

// A tag of A+D alone is written by one loop (GsRegWriteAD): a strip's
// vertices, a write to 0x7F and a state register between them, after a PRIM
// from the tag, record what the general decoder records for the same
// writes under a tag of two A+D descriptors, delivered whole or in pieces.
TEST(GifVertexList, AdLoopsMatchTheGeneralDecoder) {
    auto writes = [](PacketWriter& w) {
        for (uint32_t i = 0; i < 5; i++) {
            w.ad(GS_RGBAQ, 0x80102030u + i);
            w.ad(GS_UV, (0x10u * i) | (0x20u << 16));
            w.ad(i == 1 ? GS_XYZ3 : GS_XYZ2, (0x100u + 16 * i) | (uint64_t{0x200 + 8 * i} << 16) | (uint64_t{i} << 32));
            if (i == 2) w.ad(GS_TEST_1, 0x30000), w.ad(GS_NOP, 0);
        }
    };
    const uint32_t prim = GS_PRIM_TRISTRIP | 0x10 | 0x100;
    PacketWriter one(packet);
    one.qw(GifTagLo(17, 1, 1, prim, GIF_PACKED, 1), 0xe);
    writes(one);
    const size_t total = static_cast<size_t>(one.p - packet) / 4;
    Record whole = deliver(total, total);
    ASSERT_EQ(whole.writes.size(), 1u + 16u);   // PRIM, and all but the NOP
    ASSERT_EQ(whole.prims.size(), 3u);
    for (size_t piece : {size_t{1}, size_t{4}}) {
        Record split = deliver(total, piece);
        EXPECT_EQ(split.writes, whole.writes) << piece;
        EXPECT_EQ(split.prims, whole.prims) << piece;
    }
    PacketWriter two(packet);
    two.qw(GifTagLo(9, 1, 1, prim, GIF_PACKED, 2), 0xee);
    writes(two);
    two.ad(GS_NOP, 0);   // the last loop's second descriptor
    Record general = deliver(total + 1, total + 1);
    EXPECT_EQ(general.writes, whole.writes);
    EXPECT_EQ(general.prims, whole.prims);
}

}  // namespace
