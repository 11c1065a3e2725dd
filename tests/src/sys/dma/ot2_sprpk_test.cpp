// Frame ordering tables and scratchpad packets.
#include <vector>

#include "src/sys/s_ot2.h"
#include "src/sys/s_sprpk.h"
#include "tests/src/sys/dma/dma_fixture.h"

namespace {

using Ot2 = DmaTaskTest;

// A one-tag packet from the table's area drawing a point at X = id.
void point_packet(int depth, int id) {
    // Three quadwords cover the DMA tag, the GIF tag and one vertex. The tag counts only the two
    // after it and is written without a next address, so the packet is no chain of its own until
    // it is appended to a table.
    u_long128* p = Ot2RequestPacket(3);
    ASSERT_NE(p, nullptr);
    PacketWriter w(p);
    w.tag(DMA_NEXT, 2);
    w.qw(GifTagLo(1, 1, 1, GS_PRIM_POINT, GIF_PACKED, 1), GIF_REG_XYZ2);
    w.qw(static_cast<uint64_t>(id), 0);
    Ot2Append(depth, p);
}

TEST_F(Ot2, ExecByTaskDrawsTheSetUpThenAscendingDepthsEqualOnesInAppendOrder) {
    Ot2Init();
    TaskStart();
    // Ids are the index plus one, so by depth the order is 0x11 (4), 0x12 (2, then 5), 0x21 (1),
    // 0x3f (6) and 0x400 (3). Id 7 at 0x1000 must not be drawn.
    const int depths[] = {0x21, 0x12, 0x400, 0x11, 0x12, 0x3f, 0x1000};
    for (int i = 0; i < 7; i++) point_packet(depths[i], i + 1);
    Ot2ExecByTask();
    TaskPause();

    const GsFrame& f = GsRecordCurrent();
    ASSERT_GE(f.writes.size(), 6u);
    // The set-up packet: END 7, one A+D tag of six writes, then the drawing
    // state every table starts from.
    const u32* words = reinterpret_cast<const u32*>(Ot2InitPacket());
    // The low half of the word is the quadword count: one GIF tag plus six register writes makes
    // 7.
    EXPECT_EQ(words[0], 0x70000007u);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(reinterpret_cast<const u64*>(words)[2], GifTagLo(6, 1, 0, 0, GIF_PACKED, 1));
    EXPECT_EQ(reinterpret_cast<const u64*>(words)[3], 0xEu);
    const struct {
        int reg;
        u64 value;
    } setup[] = {{GS_ALPHA_1, 0x44}, {GS_ALPHA_2, 0x48},  {GS_TEST_1, 0x5150D},
                 {GS_TEST_2, 0x51001}, {GS_TEX1_1, 0x61}, {GS_TEX1_2, 0x61}};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(f.writes[i].reg, setup[i].reg) << i;
        EXPECT_EQ(f.writes[i].value, setup[i].value) << i;
    }
    std::vector<int> order;
    for (const GsPrim& p : f.prims) order.push_back(p.v[0].x);
    EXPECT_EQ(order, (std::vector<int>{4, 2, 5, 1, 6, 3})) << "depth 0x1000 is past the table";
    // The first point is drawn with the set-up's TEST_1 value, so the set-up reached the GS before
    // any drawing.
    EXPECT_EQ(GsPrimReg(f, f.prims[0], GS_TEST_1), 0x5150du);
    EXPECT_EQ(Ot2UsedPacketQWC(), 0);
    // Seven packets of three quadwords make 21. The packet refused for its depth still counts,
    // because its space was taken when it was requested.
    EXPECT_EQ(Ot2LastUsedPacketQWC(), 21);

    // The direct form sends the same on the GIF channel at once.
    GsRecordClear();
    // The deeper point is appended first, so the order 9, 8 can only come from sorting by depth.
    point_packet(0x30, 8);
    point_packet(0x20, 9);
    Ot2Exec();
    order.clear();
    for (const GsPrim& p : GsRecordCurrent().prims) order.push_back(p.v[0].x);
    EXPECT_EQ(order, (std::vector<int>{9, 8}));
    EXPECT_EQ(GsRecordCurrent().writes[0].reg, GS_ALPHA_1);
}

TEST_F(Ot2, PacketAreaPassesAndSelections) {
    Ot2Init();
    u_long128* top = Ot2PacketAddress();
    EXPECT_EQ(Ot2RequestPacket(0), top) << "zero quadwords: the position, unmoved";
    EXPECT_EQ(Ot2PacketAddress(), top);
    ASSERT_NE(Ot2RequestPacket(1000), nullptr);
    // Discarding closes the table without sending it, but its 1000 quadwords still become the
    // "last used" figure.
    Ot2Discard();
    EXPECT_EQ(Ot2LastUsedPacketQWC(), 1000);
    EXPECT_EQ(Ot2LastRestPacketQWC(), OT2_PACKET_QWC - 1000);
    Ot2SelectNext();
    EXPECT_EQ(Ot2Current(), 1);
    EXPECT_EQ(Ot2PacketAddress(), top + 1000) << "pass 1 follows pass 0's packets";
    EXPECT_EQ(Ot2UsedPacketQWC(), 1000);

    // 1000 used plus this request would fill the area exactly, and that is already refused. One
    // quadword less is granted and leaves a rest of 1.
    EXPECT_EQ(Ot2RequestPacket(OT2_PACKET_QWC - 1000), nullptr) << "would reach the end";
    EXPECT_EQ(Ot2PacketAddress(), top + 1000);
    EXPECT_NE(Ot2RequestPacket(OT2_PACKET_QWC - 1001), nullptr);
    EXPECT_EQ(Ot2RestPacketQWC(), 1);

    // 64 bytes are four quadwords, so position 3 rounds up to 4. Asking for the aligned address
    // and requesting from it must give the same place.
    Ot2SetPacketAddress(top + 3);
    EXPECT_EQ(Ot2PacketAddressAligned64(), top + 4);
    EXPECT_EQ(Ot2RequestPacketAligned64(2), top + 4);

    Ot2Select(3, top + 7);
    Ot2SelectNext();   // past the last table: nothing changes
    EXPECT_EQ(Ot2Current(), 3);
    EXPECT_EQ(Ot2PacketAddress(), top + 7);
    // An index outside 0 to 3 leaves both the selection and the write position alone.
    Ot2Select(4, nullptr);
    Ot2Select(-1, nullptr);
    EXPECT_EQ(Ot2Current(), 3);
    Ot2Select(3, top);   // selecting the current table changes nothing
    EXPECT_EQ(Ot2PacketAddress(), top + 7);
}

using SprPk = DmaTaskTest;

u_long128* spr_area() { return static_cast<u_long128*>(EePtr(EE_SCRATCHPAD)); }

// A CNT block of n quadwords in all (the tag and VIF NOP words).
void nop_block(sceVif1Packet* pk, int n) {
    sceVif1PkCnt(pk, 0);
    // n quadwords are 4n words, and the DMA tag takes two of them. For n = 254 that leaves 1014
    // NOP codes.
    for (int i = 0; i < 4 * n - 2; i++) sceVif1PkAddCode(pk, 0);
}

// A CNT block of 3 quadwords writing LABEL = label.
void label_block(sceVif1Packet* pk, uint64_t label) {
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    // The loop count starts at 0 and is filled in when the GIF tag is closed. The DIRECT code
    // shares the DMA tag's quadword, so the block is tag, GIF tag and one A+D write: 3 quadwords.
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 0, 0, GIF_PACKED, 1), 0xe));
    sceVif1PkAddGsAD(pk, GS_LABEL, label);
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}

TEST_F(SprPk, HalvesAreRoundedAndMovedOnceHalfFull) {
    TaskStart();
    static sceVif1Packet pk;
    // 0x3ff0 bytes are 1023 quadwords. Halved and rounded down that is 511 a half, with the move
    // threshold at 255, and the end lies at 2 * 511 = 0x3fe, leaving the odd quadword unused.
    SprPkInit(1, 1, &pk, spr_area(), 0x3ff0, nullptr, 0x8000);
    const SprPkWork* w = SprPkWorkPointer();
    EXPECT_EQ(w->spr_qwc, 511);
    EXPECT_EQ(w->base_qwc, 255);
    EXPECT_EQ(w->spr_end, spr_area() + 0x3fe);
    nop_block(&pk, 254);
    SprPkFlush();
    EXPECT_EQ(SprPkRestSprQwc(), 511 - 254) << "below the threshold: stays";
    // 254 + 1 reaches the threshold of 255 exactly, which is enough to trigger the move.
    nop_block(&pk, 1);
    SprPkFlush();
    EXPECT_EQ(SprPkRestSprQwc(), 511) << "moved: writing goes on in the other half";
    EXPECT_EQ(w->flip, 1);
    EXPECT_EQ(pk.pBase, spr_area() + 511);
    EXPECT_EQ(w->dst_cur - w->dst_top, 255);
    SprPkExec();
    // The 255 quadwords moved plus one for the end tag.
    EXPECT_EQ(SprPkQwc(), 256);
    TaskPause();
    ExpectPoolWhole();
}

TEST_F(SprPk, AFullDestinationIsQueuedAndTheNextComesFromThePool) {
    TaskStart();
    static sceVif1Packet pk;
    SprPkInit(1, 1, &pk, spr_area(), 0x400, nullptr, 64 * 16);   // halves of 32, moved at 16
    std::vector<int> qwc_after_flushes;
    std::vector<uint64_t> labels;
    // Each block is 3 quadwords, so five (15) stay below the threshold of 16 and the sixth (18)
    // triggers a move. 24 blocks therefore make four moves.
    for (int i = 1; i <= 24; i++) {
        label_block(&pk, static_cast<uint64_t>(i));
        labels.push_back(static_cast<uint64_t>(i));
        int before = SprPkQwc();
        SprPkFlush();
        // The count changes only when a destination is closed and queued, so the list gets one
        // entry for each destination filled during the loop.
        if (SprPkQwc() != before) qwc_after_flushes.push_back(SprPkQwc());
    }
    SprPkExec();
    // Halves of 18: 18 + 18 + 18 fit in 64 with the end tag, a fourth does not.
    EXPECT_EQ(qwc_after_flushes, (std::vector<int>{55}));
    // The first destination holds 3 * 18 + 1 = 55. The fourth half went to a new one, which ends
    // at 18 + 1 = 19.
    EXPECT_EQ(SprPkQwc(), 55 + 19);
    TaskPause();
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), labels);
    ExpectPoolWhole();
}

TEST_F(SprPk, DestinationsTooSmallForAHalfAreNeverOverrun) {
    TaskStart();
    static sceVif1Packet pk;
    alignas(16) static u_long128 small[4];
    struct Case {
        u_long128* dst;
        int size;
    };
    for (const Case& c : {Case{nullptr, 32}, Case{small, sizeof small}}) {
        GsRecordClear();
        SprPkInit(1, 1, &pk, spr_area(), 0x400, c.dst, c.size);
        // Six blocks are 18 quadwords, over the threshold of 16, so the flush has to move them
        // although the requested destination sizes are only 2 and 4 quadwords.
        for (int i = 1; i <= 6; i++) label_block(&pk, static_cast<uint64_t>(i));
        SprPkFlush();
        // These 6 quadwords stay below the threshold, so it is left to SprPkExec to move them.
        for (int i = 7; i <= 8; i++) label_block(&pk, static_cast<uint64_t>(i));
        SprPkExec();
        // Pausing drains the queues, so the record is complete and `small` and `pk` can be used
        // again by the next case.
        TaskPause();
        EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
        TaskStart();
    }
    TaskPause();
    ExpectPoolWhole();
}

TEST_F(SprPk, GifPacketsKeepTheirCountsAcrossHalvesAndDestinations) {
    // GIF packets without tag transfer, as the hit viewer builds them: each
    // CNT block left open until the flush, which counts its quadwords.
    TaskStart();
    static sceGifPacket pk;
    // The leading 2 and 0 select the GIF channel and turn tag transfer off, where the VIF1 tests
    // pass 1 and 1.
    SprPkInit(2, 0, &pk, spr_area(), 0x400, nullptr, 64 * 16);   // halves of 32, moved at 16
    std::vector<uint64_t> labels;
    const uint32_t vif1_sends = EeDmaSendCount(DMA_CHANNEL_VIF1);
    const uint32_t gif_sends = EeDmaSendCount(DMA_CHANNEL_GIF);
    // Each block is a CNT tag and three pairs of GIF tag and write, 7 quadwords. Twelve blocks
    // make 84, more than one destination of 64 can hold.
    for (int i = 0; i < 12; i++) {
        sceGifPkCnt(&pk, 0, 0, 0);
        for (int k = 0; k < 3; k++) {
            const uint64_t label = static_cast<uint64_t>(10 * i + k);
            sceGifPkOpenGifTag(&pk, PkGifTag(GifTagLo(0, 1, 0, 0, GIF_PACKED, 1), 0xe));
            sceGifPkAddGsAD(&pk, GS_LABEL, label);
            sceGifPkCloseGifTag(&pk);
            labels.push_back(label);
        }
        SprPkFlush();
    }
    SprPkExec();
    TaskPause();
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), labels);
    EXPECT_EQ(EeDmaSendCount(DMA_CHANNEL_VIF1), vif1_sends) << "nothing on VIF1";
    EXPECT_GE(EeDmaSendCount(DMA_CHANNEL_GIF), gif_sends + 2) << "more than one destination";
    ExpectPoolWhole();
}

// Kept at file scope because a callback receives only one pointer. Each part of the test has to
// clear it first.
std::vector<int> called;
void note(void* d) { called.push_back(*static_cast<int*>(d)); }

TEST_F(SprPk, CallbacksFollowThePacketAndASeventeenthIsRefused) {
    TaskStart();
    static sceVif1Packet pk;
    static int ids[17];
    called.clear();
    SprPkInit(1, 1, &pk, spr_area(), 0x400, nullptr, 1024);
    for (int i = 0; i < 16; i++) {
        ids[i] = i;
        EXPECT_EQ(SprPkAddCallBack(note, &ids[i]), 0);
    }
    EXPECT_EQ(SprPkAddCallBack(note, &ids[16]), 1);
    uint32_t sends = EeDmaSendCount(DMA_CHANNEL_VIF1);
    SprPkExec();
    EXPECT_EQ(EeDmaSendCount(DMA_CHANNEL_VIF1), sends) << "nothing written: only the callbacks";
    TaskPause();
    ASSERT_EQ(called.size(), 16u);
    for (int i = 0; i < 16; i++) EXPECT_EQ(called[i], i);

    // With a packet, the callbacks run after its transfer.
    called.clear();
    TaskStart();
    SprPkInit(1, 1, &pk, spr_area(), 0x400, nullptr, 1024);
    label_block(&pk, 1);
    // The callback notes how many labels the GS has received when it runs. A 0 here would mean it
    // ran before the packet's transfer.
    SprPkAddCallBack([](void*) { called.push_back(static_cast<int>(LabelsOf(GsRecordCurrent()).size())); }, nullptr);
    SprPkExec();
    TaskPause();
    EXPECT_EQ(called, (std::vector<int>{1}));
    // The work area comes from the pool instead of the scratchpad, which must halt the program.
    // The exit runs in a child process, so the block taken here does not affect this one.
    EXPECT_EXIT(SprPkInit(1, 1, &pk, static_cast<u_long128*>(BufAlloc(2048)), 1024, nullptr, 1024),
                testing::ExitedWithCode(3), "scratchpad");
}

}  // namespace
