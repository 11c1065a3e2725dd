// The GIF and the GS record: PACKED conversions per descriptor, REGLIST and
// IMAGE, primitive assembly for every type, the frame record and the packet
// builders.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "platform/dma/libdma.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_regs.h"
#include "platform/pkt/libpkt.h"
#include "tests/platform/dma/packet_writer.h"

namespace {

// Every packet is built here and parsed from here, so the buffer has quadword alignment. It holds
// 1024 quadwords; tests that need a second block place it at buf + 64 or buf + 1024, clear of the
// first.
alignas(16) uint32_t buf[4096];

// Parser state, register values and the record are held separately, so all three are cleared. buf
// keeps its old contents, and each test overwrites the part it sends.
void fresh() {
    GifReset();
    GsRegsReset();
    GsRecordClear();
}

// The length is counted from buf, not from where the writer began, so w must have been started at
// buf. Words divided by 4 give quadwords.
void send(PacketWriter& w, int path = GIF_PATH3) {
    GifPathWrite(path, buf, static_cast<size_t>(w.p - buf) / 4);
}

std::vector<GsWrite> writes() { return {GsRecordCurrent().writes.begin(), GsRecordCurrent().writes.end()}; }

TEST(GifPacked, EveryDescriptorBecomesItsRegisterValue) {
    fresh();
    PacketWriter w(buf);
    // NREG 12: PRIM, ST, RGBAQ, UV, XYZF2, XYZ2, TEX0_1, CLAMP_2, FOG, XYZF3, XYZ3, NOP
    w.qw(GifTagLo(1, 1, 0, 0, GIF_PACKED, 12), 0xfdca96543120ull);
    // Descriptors are taken from the lowest nibble up: 0, 2, 1, 3 and so on. PRIM keeps 11 bits,
    // so 0x1234 arrives as 0x234.
    w.qw(0x1234, 0);                                       // PRIM
    // Q is not part of the ST register value. It is held back and appears in the upper half of the
    // RGBAQ write that follows.
    w.qw(0x4000000040400000ull, 0x3f000000);               // ST: S 3.0, T 2.0, Q 0.5
    // Each 32-bit lane gives its low byte, packed with R lowest: 12, ab, 34, cd become 0xcd34ab12.
    w.qw(0x000000ab00000012ull, 0x000000cd00000034ull);    // RGBA 12 ab 34 cd
    // The bits above the 14-bit fields must be dropped: 0x6567 becomes 0x2567 and 0xc0000123
    // becomes 0x123.
    w.qw(0xc000012300006567ull, 0);                        // UV: 14 bits each
    w.qw(0x0000222200001111ull, (0x00abcdefull << 4) | (0x5aull << 36));   // XYZF2
    // Bit 47 of the upper half is ADC, which turns the write into XYZ3, so the vertex is queued
    // without drawing. The XYZF2 line above leaves it clear and keeps its register.
    w.qw(0x0000444400003333ull, 0x89abcdefull | (1ull << 47));           // XYZ2 with ADC
    w.qw(0x1122334455667788ull, 0);                        // TEX0_1
    w.qw(0x55aa, 0);                                       // CLAMP_2
    w.qw(0, 0x77ull << 36);                                // FOG
    w.qw(0x0102030405060708ull, 0);                        // XYZF3 raw
    w.qw(0x0a0b0c0d0e0f0102ull, 0);                        // XYZ3 raw
    // NOP consumes its quadword but records nothing, so twelve descriptors give eleven expected
    // writes.
    w.qw(0xdead, 0xbeef);                                  // NOP
    send(w);
    std::vector<std::pair<int, uint64_t>> got;
    for (const GsWrite& x : writes()) got.emplace_back(x.reg, x.value);
    const std::vector<std::pair<int, uint64_t>> want = {
        {GS_PRIM, 0x234},
        {GS_ST, 0x4000000040400000ull},
        {GS_RGBAQ, 0xcd34ab12ull | (uint64_t{0x3f000000} << 32)},
        {GS_UV, 0x2567 | (0x123ull << 16)},
        {GS_XYZF2, 0x1111 | (0x2222ull << 16) | (0xabcdefull << 32) | (0x5aull << 56)},
        {GS_XYZ3, 0x3333 | (0x4444ull << 16) | (0x89abcdefull << 32)},
        {GS_TEX0_1, 0x1122334455667788ull},
        {GS_CLAMP_2, 0x55aa},
        {GS_FOG, 0x77ull << 56},
        {GS_XYZF3, 0x0102030405060708ull},
        {GS_XYZ3, 0x0a0b0c0d0e0f0102ull},
    };
    EXPECT_EQ(got, want);
}

TEST(GifPacked, QComesFromStAndEveryTagResetsIt) {
    fresh();
    PacketWriter w(buf);
    w.qw(GifTagLo(1, 0, 0, 0, GIF_PACKED, 2), 0x12);   // ST, RGBAQ
    w.qw(0, 0x40000000);                               // Q 2.0
    w.qw(1, 0);
    // No ST precedes this RGBAQ in its own tag, so Q must be 1.0 (0x3f800000) and not the 2.0 left
    // by the previous tag.
    w.qw(GifTagLo(1, 1, 0, 0, GIF_PACKED, 1), 0x1);    // RGBAQ alone
    w.qw(2, 0);
    send(w);
    ASSERT_EQ(writes().size(), 3u);
    EXPECT_EQ(writes()[1].value >> 32, 0x40000000u);
    EXPECT_EQ(writes()[2].value >> 32, 0x3f800000u);
}

TEST(GifModes, PreNloopZeroReglistAndImage) {
    fresh();
    PacketWriter w(buf);
    w.qw(GifTagLo(0, 1, 1, 6, GIF_PACKED, 1), 0xe);             // NLOOP 0: nothing, not even PRE
    w.qw(GifTagLo(1, 0, 1, 3, GIF_PACKED, 1), 0xf);             // PRE writes PRIM; one NOP
    w.qw(0, 0);
    // REGLIST packs two 64-bit registers per quadword. Three registers fill one and a half, and
    // the 0x99 left over must be skipped so that the next tag is read from a quadword boundary.
    w.qw(GifTagLo(1, 0, 1, 6, GIF_REGLIST, 3), 0x1fd);          // PRE ignored; XYZ3, NOP, RGBAQ
    w.qw(0x11, 0x22);
    w.qw(0x33, 0x99);                                          // upper half: padding
    w.qw(GifTagLo(3, 0, 0, 0, GIF_IMAGE, 0), 0);
    w.qw(1, 1);
    w.qw(2, 2);
    w.qw(3, 3);
    // The label is only recorded if the parser steps over exactly three image quadwords and finds
    // this tag after them.
    w.label(7);
    send(w);
    std::vector<std::pair<int, uint64_t>> got;
    for (const GsWrite& x : writes()) got.emplace_back(x.reg, x.value);
    EXPECT_EQ(got, (std::vector<std::pair<int, uint64_t>>{{GS_PRIM, 3}, {GS_XYZ3, 0x11}, {GS_RGBAQ, 0x33}, {GS_LABEL, 7}}));
    ASSERT_EQ(GsRecordCurrent().images.size(), 1u);
    EXPECT_EQ(GsRecordCurrent().images[0].qwc, 3u);
    // The index is the number of register writes recorded before the image: PRIM, XYZ3 and RGBAQ.
    // It places the image ahead of the label.
    EXPECT_EQ(GsRecordCurrent().images[0].write_index, 3u);
}

TEST(GifModes, APrimitiveMayContinueInALaterDeliveryAndAdToNopWritesNothing) {
    fresh();
    PacketWriter w(buf);
    w.giftag_ad(3);
    w.ad(GS_NOP, 5);
    w.ad(GS_LABEL, 1);
    w.ad(GS_LABEL, 2);
    PacketWriter other(buf + 64);
    other.label(9);
    // The first delivery holds the tag and the NOP write, leaving two of the three loops owed. The
    // last call starts at word 8, the third quadword, with no tag of its own, so it only parses if
    // PATH2 remembers its place.
    GifPathWrite(GIF_PATH2, buf, 2);
    GifPathWrite(GIF_PATH3, buf + 64, 2);   // another path keeps its own state
    GifPathWrite(GIF_PATH2, buf + 8, 2);
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{9, 1, 2}));
    EXPECT_EQ(GsRecordCurrent().noop_writes, 1u);
    EXPECT_EQ(GsRecordCurrent().writes[0].path, GIF_PATH3);
    EXPECT_EQ(GsRecordCurrent().writes[1].path, GIF_PATH2);
}

// Writes PRIM, then for each vertex XYZ2 (or XYZ3 when kick is false) with
// X = the vertex number.
void vertices(uint64_t prim, const std::vector<bool>& kicks) {
    GsRegWrite(GS_PRIM, prim, GIF_PATH3);
    // The number sits in the low 16 bits, which are X; Y and Z stay zero. XYZ3 still advances the
    // vertex queue, so a false entry affects which vertices later primitives use.
    for (size_t i = 0; i < kicks.size(); i++) GsRegWrite(kicks[i] ? GS_XYZ2 : GS_XYZ3, i + 1, GIF_PATH3);
}

// Primitives are returned in drawing order as lists of X values. Only the first n entries of v
// belong to a primitive.
std::vector<std::vector<int>> drawn() {
    std::vector<std::vector<int>> out;
    for (const GsPrim& p : GsRecordCurrent().prims) {
        std::vector<int> v;
        for (int i = 0; i < p.n; i++) v.push_back(p.v[i].x);
        out.push_back(v);
    }
    return out;
}

TEST(GsKick, EveryPrimitiveTypeAssemblesItsVertices) {
    using V = std::vector<std::vector<int>>;
    struct Case {
        int type;
        std::vector<bool> kicks;
        V prims;
    };
    // Only the kick on the completing vertex decides whether a primitive is drawn. In the LINE
    // case vertex 2 completes the pair without a kick, so 1 and 2 are used up and 3 starts a new
    // line. In the TRIFAN case vertex 5 draws nothing but still replaces 4 as the previous edge,
    // giving {1, 5, 6}.
    const Case cases[] = {
        {GS_PRIM_POINT, {true, false, true}, {{1}, {3}}},
        {GS_PRIM_LINE, {true, false, true, true}, {{3, 4}}},
        {GS_PRIM_LINESTRIP, {false, true, false, true}, {{1, 2}, {3, 4}}},
        {GS_PRIM_TRI, {true, true, true, true, true, false}, {{1, 2, 3}}},
        {GS_PRIM_TRISTRIP, {false, false, true, false, true}, {{1, 2, 3}, {3, 4, 5}}},
        {GS_PRIM_TRIFAN, {false, false, true, true, false, true}, {{1, 2, 3}, {1, 3, 4}, {1, 5, 6}}},
        {GS_PRIM_SPRITE, {false, true, true, true}, {{1, 2}, {3, 4}}},
        {7, {true, true, true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        fresh();
        vertices(static_cast<uint64_t>(c.type), c.kicks);
        EXPECT_EQ(drawn(), c.prims);
    }
    // A PRIM write in the middle of a strip restarts assembly.
    fresh();
    // Two strip vertices are left waiting here. If they survived the next PRIM write, its first
    // vertex would complete an extra triangle {1, 2, 1}.
    vertices(GS_PRIM_TRISTRIP, {true, true});
    vertices(GS_PRIM_TRISTRIP, {true, true, true});
    EXPECT_EQ(drawn(), (V{{1, 2, 3}}));
}

TEST(GsKick, AVertexTakesTheAttributesWrittenBeforeIt) {
    fresh();
    // With PRMODECONT at 0 the type still comes from PRIM but the attribute bits come from PRMODE,
    // so the primitive is expected to carry 0x1f8 rather than just the 0x40 written to PRIM.
    GsRegWrite(GS_PRMODECONT, 0, GIF_PATH3);
    GsRegWrite(GS_PRMODE, 0x1f8, GIF_PATH3);                // attributes from PRMODE
    GsRegWrite(GS_FOG, 0x33ull << 56, GIF_PATH3);
    GsRegWrite(GS_PRIM, GS_PRIM_SPRITE | 0x40, GIF_PATH3);
    GsRegWrite(GS_RGBAQ, 0x80102030u | (uint64_t{std::bit_cast<uint32_t>(0.25f)} << 32), GIF_PATH3);
    GsRegWrite(GS_ST, std::bit_cast<uint32_t>(1.5f) | (uint64_t{std::bit_cast<uint32_t>(2.5f)} << 32), GIF_PATH3);
    GsRegWrite(GS_UV, 0x10 | (0x20 << 16), GIF_PATH3);
    // XYZ2 has a full 32-bit Z and no fog field, so this vertex takes F from the FOG register
    // (0x33). The XYZF2 below carries a 24-bit Z and its own F, 0x44.
    GsRegWrite(GS_XYZ2, 0x8000 | (0x9000ull << 16) | (0x12345678ull << 32), GIF_PATH3);
    GsRegWrite(GS_XYZF2, 1 | (2ull << 16) | (0xabcdefull << 32) | (0x44ull << 56), GIF_PATH3);
    ASSERT_EQ(GsRecordCurrent().prims.size(), 1u);
    const GsPrim& p = GsRecordCurrent().prims[0];
    EXPECT_EQ(p.prim, GS_PRIM_SPRITE | 0x1f8);
    const GsVertex& a = p.v[0];
    EXPECT_EQ(a.x, 0x8000);
    EXPECT_EQ(a.y, 0x9000);
    EXPECT_EQ(a.z, 0x12345678u);
    EXPECT_EQ(a.f, 0x33);
    EXPECT_EQ(a.r, 0x30);
    EXPECT_EQ(a.a, 0x80);
    EXPECT_EQ(a.q, 0.25f);
    EXPECT_EQ(a.s, 1.5f);
    EXPECT_EQ(a.t, 2.5f);
    EXPECT_EQ(a.u, 0x10);
    EXPECT_EQ(a.v, 0x20);
    EXPECT_EQ(p.v[1].z, 0xabcdefu);
    EXPECT_EQ(p.v[1].f, 0x44);
}

TEST(GsRecord, FramesEndAtTheDisplaySwitchAndKeepTheStateEachPrimitiveSaw) {
    fresh();
    GsRegWrite(GS_TEST_1, 0x1111, GIF_PATH3);
    // Ending the frame moves the first TEST_1 write out of the record, so the next frame can know
    // 0x1111 only from its start snapshot.
    GsRecordEndFrame();
    GsRegWrite(GS_TEST_2, 0x2222, GIF_PATH3);
    GsRegWrite(GS_PRIM, GS_PRIM_POINT, GIF_PATH3);
    GsRegWrite(GS_XYZ2, 1, GIF_PATH3);
    // This comes after the first point, which must still read 0x1111. Looking up the latest value
    // in the frame would wrongly give 0x3333.
    GsRegWrite(GS_TEST_1, 0x3333, GIF_PATH3);
    GsRegWrite(GS_PRIM, GS_PRIM_POINT | GS_PRIM_CTXT, GIF_PATH3);
    GsRegWrite(GS_XYZ2, 2, GIF_PATH3);
    uint32_t switches = GsDisplaySwitchCount();
    // PMODE does not end the frame; the DISPFB1 write does, and it is kept as the last write of
    // the frame it closes.
    GsPrivWrite(GS_PMODE, 0x9623);
    GsPrivWrite(GS_DISPFB1, 0x1400);

    EXPECT_EQ(GsDisplaySwitchCount(), switches + 1);
    EXPECT_TRUE(GsRecordCurrent().writes.empty());
    const GsFrame& f = GsRecordLast();
    EXPECT_EQ(f.start[GS_TEST_1], 0x1111u);
    ASSERT_EQ(f.prims.size(), 2u);
    EXPECT_EQ(GsPrimReg(f, f.prims[0], GS_TEST_1), 0x1111u);
    EXPECT_EQ(GsPrimReg(f, f.prims[1], GS_TEST_1), 0x2222u) << "context 2 reads TEST_2";
    EXPECT_EQ(GsPrimReg(f, f.prims[1], GS_PRIM), GS_PRIM_POINT | GS_PRIM_CTXT);
    ASSERT_GE(f.writes.size(), 2u);
    const GsWrite& last = f.writes.back();
    EXPECT_TRUE(last.priv);
    EXPECT_EQ(last.reg, GS_DISPFB1);
    EXPECT_EQ(f.writes[f.writes.size() - 2].value, 0x9623u);
    EXPECT_EQ(f.number + 1, GsRecordCurrent().number);
}

TEST(GsRecord, OffKeepsNothingButTheRegistersAndFramesStillMove) {
    fresh();
    GsRecordSetEnabled(false);
    GsRegWrite(GS_TEST_1, 0x1111, GIF_PATH3);
    GsRegWrite(GS_PRIM, GS_PRIM_POINT, GIF_PATH3);
    GsRegWrite(GS_XYZ2, 1, GIF_PATH3);
    GsPrivWrite(GS_DISPFB1, 0x1400);
    // The number is read after the switch, so the final check shows that turning recording back on
    // does not start another frame.
    uint32_t number = GsRecordCurrent().number;
    GsRecordSetEnabled(true);
    EXPECT_EQ(GsRegRead(GS_TEST_1), 0x1111u);
    EXPECT_TRUE(GsRecordLast().writes.empty());
    EXPECT_TRUE(GsRecordLast().prims.empty());
    EXPECT_FALSE(GsRecordLast().overflow);
    GsRegWrite(GS_TEST_1, 0x2222, GIF_PATH3);
    ASSERT_EQ(writes().size(), 1u);
    // The snapshot must include values written while recording was off, or state lookups in this
    // frame would start from stale registers.
    EXPECT_EQ(GsRecordCurrent().start[GS_TEST_1], 0x1111u);
    EXPECT_EQ(GsRecordCurrent().number, number);
}

TEST(LibPkt, Vif1PacketBuildsCntDirectAndEndBlocks) {
    fresh();
    sceVif1Packet pk;
    sceVif1PkInit(&pk, reinterpret_cast<u_long128*>(buf));
    sceVif1PkCnt(&pk, 0);
    sceVif1PkOpenDirectCode(&pk, 0);
    // NLOOP is passed as 0 and filled in when the tag is closed, from the amount of data added:
    // two here.
    sceVif1PkOpenGifTag(&pk, PkGifTag(GifTagLo(0, 1, 0, 0, GIF_PACKED, 1), 0xe));
    sceVif1PkAddGsAD(&pk, GS_LABEL, 1);
    sceVif1PkAddGsAD(&pk, GS_LABEL, 2);
    sceVif1PkCloseGifTag(&pk);
    sceVif1PkCloseDirectCode(&pk);
    sceVif1PkCnt(&pk, 0);
    sceVif1PkOpenDirectCode(&pk, 0);
    // Three registers per loop: NLOOP counts loops, not quadwords.
    sceVif1PkOpenGifTag(&pk, PkGifTag(GifTagLo(0, 1, 1, GS_PRIM_POINT, GIF_PACKED, 3), 0x512));
    // Descriptors 2, 1, 5 are ST, RGBAQ and XYZ2. Six quadwords make two loops, and i lands in X
    // with ADC clear, so each loop draws one point.
    for (int i = 1; i <= 2; i++) {
        sceVif1PkAddGsPacked(&pk, 0);
        sceVif1PkAddGsPacked(&pk, 0);
        sceVif1PkAddGsPacked(&pk, static_cast<u_long128>(i));
    }
    sceVif1PkCloseGifTag(&pk);
    sceVif1PkCloseDirectCode(&pk);
    sceVif1PkEnd(&pk, 0);
    sceVif1PkTerminate(&pk);

    // The first block is a DMA tag plus three quadwords, the GIF tag and two A+D pairs, so the
    // next tag is at word 16. That block carries seven, which puts END at word 48 and the total at
    // 13 quadwords.
    EXPECT_EQ(buf[0], DmaTagWord(DMA_CNT, 3));
    EXPECT_EQ(buf[2], 0u);
    EXPECT_EQ(buf[3], VifCodeDirect(3));
    EXPECT_EQ(buf[4] & 0x7fff, 2u);
    EXPECT_EQ(buf[16], DmaTagWord(DMA_CNT, 7));
    EXPECT_EQ(buf[19], VifCodeDirect(7));
    EXPECT_EQ(buf[20] & 0x7fff, 2u);
    EXPECT_EQ(buf[48], DmaTagWord(DMA_END, 0));
    EXPECT_EQ(sceVif1PkSize(&pk), 13);
    EXPECT_EQ(pk.pDmaTag, nullptr);

    sceDmaChan* ch = sceDmaGetChan(DMA_CHANNEL_VIF1);
    // The DIRECT codes sit in the upper half of the DMA tags, so tag transfer must be on for VIF1
    // to receive them.
    ch->chcr.TTE = 1;
    sceDmaSend(ch, buf);
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(drawn(), (std::vector<std::vector<int>>{{1}, {2}}));
}

TEST(LibPkt, GifPacketAndReferencedImageUpload) {
    fresh();
    // At 640000 bytes the image is kept static rather than on the stack.
    alignas(16) static u_long128 image[40000];
    sceGifPacket g;
    sceGifPkInit(&g, reinterpret_cast<u_long128*>(buf));
    sceGifPkCnt(&g, 0, 0, 0);
    sceGifPkOpenGifTag(&g, PkGifTag(GifTagLo(0, 1, 0, 0, GIF_PACKED, 1), 0xe));
    sceGifPkAddGsAD(&g, GS_LABEL, 5);
    sceGifPkCloseGifTag(&g);
    sceGifPkRef(&g, buf + 1024, 2, 0, 0, 0);
    sceGifPkEnd(&g, 0, 0, 0);
    sceGifPkTerminate(&g);
    // The REF tag stores only an address, so the data may be written after the packet is closed,
    // as long as it is there before the send.
    PacketWriter r(buf + 1024);
    r.label(6);
    EXPECT_EQ(buf[0], DmaTagWord(DMA_CNT, 2));
    EXPECT_EQ(buf[12], DmaTagWord(DMA_REF, 2));
    EXPECT_EQ(buf[13], EeAddr(buf + 1024));
    sceDmaChan* ch = sceDmaGetChan(DMA_CHANNEL_GIF);
    // Here the tags carry nothing for the GIF, which would take their upper halves as packet data
    // if they were transferred.
    ch->chcr.TTE = 0;
    sceDmaSend(ch, buf);
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{5, 6}));

    // An upload larger than one IMAGE primitive is split.
    fresh();
    sceVif1Packet v;
    sceVif1PkInit(&v, reinterpret_cast<u_long128*>(buf));
    // 640 x 250 pixels at 4 bytes are 40000 quadwords, while NLOOP has 15 bits and stops at 32767.
    // The width argument 10 counts units of 64 pixels.
    sceVif1PkRefLoadImage(&v, 0x1a40, 0, 10, image, 40000, 0, 0, 640, 250);
    sceVif1PkEnd(&v, 0);
    sceVif1PkTerminate(&v);
    sceDmaChan* v1 = sceDmaGetChan(DMA_CHANNEL_VIF1);
    v1->chcr.TTE = 1;
    sceDmaSend(v1, buf);
    const GsFrame& f = GsRecordCurrent();
    // The split must not repeat the transfer setup: four register writes in all, with the pieces
    // joined into one image of 40000 quadwords.
    ASSERT_EQ(f.writes.size(), 4u);
    EXPECT_EQ(f.writes[0].reg, GS_BITBLTBUF);
    EXPECT_EQ(f.writes[0].value, (0x1a40ull << 32) | (10ull << 48));
    EXPECT_EQ(f.writes[2].value, 640u | (250ull << 32));
    EXPECT_EQ(f.writes[3].reg, GS_TRXDIR);
    ASSERT_EQ(f.images.size(), 1u);
    EXPECT_EQ(f.images[0].qwc, 40000u);
}

}  // namespace
