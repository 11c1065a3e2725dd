// The two-level GIF ordering table, the double packet buffers and the direct
// GIF and VIF0 sends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/vif/vif.h"
#include "tests/platform/dma/packet_writer.h"
#include "zu/graph/zu_gif.h"

namespace {

alignas(16) sceDmaTag level1[16];
alignas(16) sceDmaTag level2[16];
// A row holds three quadwords, enough for one tag and one label. Longer chains run on into the
// rows after it, so the tests that build them leave gaps in the row numbers they use.
alignas(16) uint32_t packets[64][12];
zuGifOt2 ot;

void fresh_table() {
    // Four bits for each level: 16 buckets chosen by a depth's low digit and 16 entries chosen by
    // its high digit, which gives depths 0 to 0xff.
    zuGifOt2Init(&ot, 4, level1, 4, level2);
    GifReset();
    GsRecordClear();
    EeDmaLogEnable(true);
}

// A one-tag packet writing LABEL = label.
void* label_packet(int n, uint64_t label) {
    PacketWriter w(packets[n]);
    w.tag(DMA_NEXT, 2);
    w.label(label);
    return packets[n];
}

TEST(GifOt2, DepthsSplitIntoBucketAndEntryAndOutOfRangeOnesAreIgnored) {
    fresh_table();
    EXPECT_EQ(ot.length_1, 16u);
    EXPECT_EQ(ot.mask_1, 0xfu);
    EXPECT_EQ(ot.mask_2, 0xf0u);
    void* p = label_packet(0, 1);
    zuGifOt2Append(&ot, 0x37, p);
    // Of depth 0x37 the low digit 7 picks the bucket. The high digit 3 waits in the packet's own
    // tag, in p[1], beside the address of the packet's last tag in p[0].
    EXPECT_EQ(level1[7].next, EeAddr(p));
    auto* t = static_cast<sceDmaTag*>(p);
    EXPECT_EQ(t->p[0], EeAddr(p)) << "its own last tag";
    EXPECT_EQ(t->p[1], 3u);

    // 0x100 is the first depth past the table. Masked instead of refused, it and 0x1f0 would both
    // land in bucket 0, which the loop below would show.
    zuGifOt2Append(&ot, 0x100, label_packet(1, 2));
    zuGifOt2AppendFake(&ot, 0x100, label_packet(2, 3), packets[3]);
    zuGifOt2AppendChain(&ot, 0x1f0, label_packet(4, 4), packets[4]);
    for (int i = 0; i < 16; i++) EXPECT_EQ(level1[i].next, i == 7 ? EeAddr(p) : 0u) << i;
}

TEST(GifOt2, PacketsGoOutByDepthWithEqualDepthsInAppendOrder) {
    fresh_table();
    const u_int depths[] = {0x21, 0x12, 0x11, 0x12, 0x37, 0x03};
    for (int i = 0; i < 6; i++) zuGifOt2Append(&ot, depths[i], label_packet(i, static_cast<uint64_t>(i + 1)));
    zuGifOt2Kick(&ot);
    // Labels are i + 1, so the ascending depths 0x03, 0x11, 0x12, 0x12, 0x21, 0x37 read 6, 3, 2,
    // 4, 1, 5. Labels 2 and 4 share depth 0x12 and keep their append order.
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{6, 3, 2, 4, 1, 5}));
    for (const sceDmaTag& b : level1) EXPECT_EQ(b.next, 0u) << "the table is reset";

    // Reused after the reset, the table sends only what was appended since.
    GsRecordClear();
    zuGifOt2Append(&ot, 0x12, label_packet(0, 9));
    zuGifOt2Kick(&ot);
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{9}));
}

TEST(GifOt2, AnEmptyTableClosesIntoEmptyNextTagsEndingInTerm) {
    fresh_table();
    // Kick0 closes the table and hands back the head of the chain without sending it, so the tags
    // can be examined first.
    sceDmaTag* chain = zuGifOt2Kick0(&ot);
    ASSERT_EQ(chain, level2);
    for (int i = 0; i < 15; i++) {
        EXPECT_EQ(DmaTagId(&level2[i]), DMA_NEXT);
        EXPECT_EQ(level2[i].qwc, 0u);
        EXPECT_EQ(level2[i].next, EeAddr(&level2[i + 1]));
    }
    auto* term = static_cast<const sceDmaTag*>(EePtr(level2[15].next));
    EXPECT_EQ(DmaTagId(term), DMA_END);
    EXPECT_EQ(term->qwc, 0u);
    zuGifSend(chain);
    // Sixteen empty entry tags and the END tag.
    EXPECT_EQ(EeDmaLog().size(), 17u);
    EXPECT_TRUE(GsRecordCurrent().writes.empty());
}

TEST(GifOt2, ChainsFindTheirLastTagAndUnfinishedOnesAreRefused) {
    fresh_table();
    // CNT, CNT, then the NEXT with address 0 that the table links.
    PacketWriter w(packets[0]);
    w.tag(DMA_CNT, 2);
    w.label(1);
    w.tag(DMA_CNT, 2);
    w.label(2);
    void* last = w.here();
    w.tag(DMA_NEXT, 0);
    zuGifOt2AppendChain(&ot, 0x25, packets[0], nullptr);
    EXPECT_EQ(reinterpret_cast<sceDmaTag*>(packets[0])->p[0], EeAddr(last));

    // A chain that ends in END has no tag to link: refused.
    PacketWriter e(packets[10]);
    e.tag(DMA_CNT, 2);
    e.label(7);
    e.tag(DMA_END, 0);
    // Depth 0x15 has the same low digit as the chain above, so an accepted append would have
    // changed the head of bucket 5.
    zuGifOt2AppendChain(&ot, 0x15, packets[10], nullptr);
    EXPECT_EQ(level1[5].next, EeAddr(packets[0])) << "only the first chain is in bucket 5";

    // A packet built elsewhere: the links go into a working copy.
    alignas(16) static sceDmaTag entity;
    void* moved = label_packet(20, 3);
    entity = *static_cast<sceDmaTag*>(moved);
    zuGifOt2AppendFake(&ot, 0x05, moved, &entity);
    EXPECT_EQ(entity.p[1], 0u);
    // A new packet goes in at the head of its bucket and points to the older one, so a bucket runs
    // newest first and the kick has to undo that for equal depths.
    EXPECT_EQ(entity.next, EeAddr(packets[0]));
    // A NEXT tag's data lies directly behind the tag, so the links must be back in the packet
    // itself before the kick.
    std::memcpy(moved, &entity, sizeof entity);
    zuGifOt2Append(&ot, 0x26, label_packet(30, 4));
    zuGifOt2Kick(&ot);
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{3, 1, 2, 4}));
}

TEST(PkBuf, HalvesAlternate) {
    alignas(16) static u_long128 a[4], b[4];
    zuGifPkBufInit(a, b, sizeof a);
    EXPECT_EQ(zuGifPkBufCurrent(), a);
    EXPECT_EQ(zuGifPkBufOpposite(), b);
    EXPECT_EQ(zuGifPkBufNext(), b);
    EXPECT_EQ(zuGifPkBufOpposite(), a);
    EXPECT_EQ(zuGifPkBufNext(), a);
    // Discard flips the halves as Next does: a was current, now b is.
    zuGifPkBufDiscard();
    EXPECT_EQ(zuGifPkBufCurrent(), b);
    EXPECT_EQ(zuGifPkBufSize(), 64);
    zuVif0PkBufInit(b, a, 32);
    EXPECT_EQ(zuVif0PkBufCurrent(), b);
    EXPECT_EQ(zuGifPkBufCurrent(), b) << "the two instances are separate";
}

TEST(DirectSend, GifSendsWithoutTagTransferAndVif0WithTheGivenOne) {
    zuGifInit();
    zuVif0Init();
    GifReset();
    GsRecordClear();
    PacketWriter w(packets[0]);
    w.tag(DMA_END, 2, 0, 0x01000101u, 0);
    w.label(5);
    // Set beforehand so that the send is seen to clear it. Tag transfer would pass on the tag's
    // upper words too, and in a table's packets those hold links.
    zuGifDmaChan()->chcr.TTE = 1;
    zuGifSend(packets[0]);
    EXPECT_EQ(zuGifDmaChan()->chcr.TTE, 0u);
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{5}));
    EXPECT_EQ(zuGifIsBusy(), 0);

    VifReset(0);
    PacketWriter v(packets[1]);
    v.tag(DMA_END, 0, 0, 0x01000404u /* STCYCL 4,4 */, 0x04000021u /* ITOP */);
    // The packet has no data quadwords: both codes sit in the tag's upper half and reach VIF0 only
    // because the argument 1 turns tag transfer on.
    zuVif0Send(packets[1], 1);
    zuVif0Wait2();
    EXPECT_EQ(VifRegs(0)->cycle, 0x404u);
    EXPECT_EQ(VifRegs(0)->itops, 0x21u);
    EXPECT_EQ(zuVif0IsBusy2(), 0);
}

}  // namespace
