// The DMA controller: the source-chain walker for every tag id with and
// without tag transfer, the call stack, chain ends, scratchpad addressing,
// normal-mode scratchpad moves, D_STAT's write rules and the end interrupt.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/pkt/libpkt.h"
#include "platform/vif/vif.h"
#include "tests/platform/dma/packet_writer.h"

namespace {

alignas(16) uint32_t mem[4096];

void reset_devices() {
    VifReset(0);
    VifReset(1);
    GifReset();
    GsRecordClear();
    EeDmaLogEnable(true);
}

struct Route {
    int channel;
    int tte;
    // quadwords of one block carrying one LABEL write
    uint32_t qwc() const { return channel == 1 && !tte ? 3 : 2; }
    // the tag's VIF codes when tags are transferred
    uint32_t code() const { return channel == 1 && tte ? VifCodeDirect(2) : 0; }
    void block(PacketWriter& w, uint64_t label) const {
        if (channel == 1 && !tte) w.words(0, 0, 0, VifCodeDirect(2));
        w.label(label);
    }
};

// CNT -> NEXT (a jump) -> REF -> REFS -> CALL s -> [s: CALL u -> [u: RET] -> RET]
// -> REFE; block i writes LABEL = i, so the record shows the delivery order.
uint32_t* build_every_id(const Route& r) {
    PacketWriter w(mem);
    uint32_t q = r.qwc(), c = r.code();
    void* r3 = w.here();
    r.block(w, 3);
    void* r4 = w.here();
    r.block(w, 4);
    void* r9 = w.here();
    r.block(w, 9);
    void* u0 = w.here();
    w.tag(DMA_RET, q, 0, 0, c);
    r.block(w, 7);
    void* s0 = w.here();
    w.tag(DMA_CALL, q, EeAddr(u0), 0, c);
    r.block(w, 6);
    w.tag(DMA_RET, q, 0, 0, c);
    r.block(w, 8);
    // The part after the jump comes first in memory.
    void* t2 = w.here();
    w.tag(DMA_REF, q, EeAddr(r3), 0, c);
    w.tag(DMA_REFS, q, EeAddr(r4), 0, c);
    w.tag(DMA_CALL, q, EeAddr(s0), 0, c);
    r.block(w, 5);
    w.tag(DMA_REFE, q, EeAddr(r9), 0, c);
    uint32_t* start = w.p;
    w.tag(DMA_CNT, q, 0, 0, c);
    r.block(w, 1);
    w.tag(DMA_NEXT, q, EeAddr(t2), 0, c);
    r.block(w, 2);
    return start;
}

TEST(DmaChain, EveryTagIdDeliversItsBlocksInChainOrder) {
    const Route routes[] = {{DMA_CHANNEL_GIF, 0}, {DMA_CHANNEL_VIF1, 1}, {DMA_CHANNEL_VIF1, 0}};
    for (const Route& r : routes) {
        SCOPED_TRACE(testing::Message() << "channel " << r.channel << " tte " << r.tte);
        reset_devices();
        uint32_t* start = build_every_id(r);
        sceDmaChan* ch = sceDmaGetChan(r.channel);
        ch->chcr.TTE = r.tte;
        uint32_t sends = EeDmaSendCount(r.channel);
        ASSERT_EQ(sceDmaSend(ch, start), 0);

        EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        std::vector<int> ids, depth;
        for (const EeDmaLogEntry& e : EeDmaLog()) ids.push_back(e.id), depth.push_back(e.asp);
        EXPECT_EQ(ids, (std::vector<int>{DMA_CNT, DMA_NEXT, DMA_REF, DMA_REFS, DMA_CALL, DMA_CALL, DMA_RET, DMA_RET,
                                         DMA_REFE}));
        EXPECT_EQ(depth, (std::vector<int>{0, 0, 0, 0, 1, 2, 1, 0, 0}));
        EXPECT_EQ(EeDmaSendCount(r.channel), sends + 1);
        EXPECT_EQ(ch->chcr.STR, 0u);
        EXPECT_EQ(ch->chcr.ASP, 0u);
        EXPECT_EQ(ch->qwc, 0u);
        EXPECT_EQ(ch->chcr.TAG, DmaTagWord(DMA_REFE, r.qwc()) >> 16);
        // REFE leaves TADR on the quadword after its tag.
        const EeDmaLogEntry& last = EeDmaLog().back();
        EXPECT_EQ(ch->tadr, last.tag_addr + 16);
        EXPECT_EQ(ch->madr, last.data_addr + r.qwc() * 16);
    }
}

TEST(DmaChain, ChainsEndAtEndAtATopLevelRetAndAtAnIrqOnlyWithTie) {
    const Route r{DMA_CHANNEL_GIF, 0};
    sceDmaChan* ch = sceDmaGetChan(DMA_CHANNEL_GIF);
    struct Case {
        int first;         // id of the first tag (data: label 1)
        uint32_t irq;      // IRQ bit on the first tag
        int tie;
        std::vector<uint64_t> labels;
    };
    const Case cases[] = {
        {DMA_END, 0, 0, {1}},
        {DMA_RET, 0, 0, {1}},
        {DMA_CNT, 0x80000000u, 1, {1}},
        {DMA_CNT, 0x80000000u, 0, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.first << " irq " << (c.irq != 0) << " tie " << c.tie);
        reset_devices();
        PacketWriter w(mem);
        w.words(DmaTagWord(c.first, 2) | c.irq, 0, 0, 0);
        r.block(w, 1);
        w.tag(DMA_END, 2);
        r.block(w, 2);
        ch->chcr.TTE = 0;
        ch->chcr.TIE = static_cast<uint32_t>(c.tie);
        sceDmaSend(ch, mem);
        ch->chcr.TIE = 0;
        EXPECT_EQ(LabelsOf(GsRecordCurrent()), c.labels);
        EXPECT_EQ(ch->chcr.STR, 0u);
    }
}

TEST(DmaChain, TagTransferHandsOnlyTheUpperWordsToTheVif) {
    reset_devices();
    PacketWriter w(mem);
    // A tag with no data whose codes set VIF1 registers, then an END whose
    // codes would be an error if the lower half reached the VIF.
    w.tag(DMA_CNT, 0, 0, 0x01000404u /* STCYCL 4,4 */, 0x03000123u /* BASE 0x123 */);
    w.tag(DMA_END, 0, 0, 0x02000200u /* OFFSET 0x200 */, 0);
    sceDmaChan* ch = sceDmaGetChan(DMA_CHANNEL_VIF1);
    ch->chcr.TTE = 1;
    sceDmaSend(ch, mem);
    EXPECT_EQ(VifRegs(1)->cycle, 0x404u);
    EXPECT_EQ(VifRegs(1)->base, 0x123u);
    EXPECT_EQ(VifRegs(1)->ofst, 0x200u);
    EXPECT_EQ(VifRegs(1)->tops, 0x123u);

    // Without tag transfer the same chain changes nothing.
    VifReset(1);
    ch->chcr.TTE = 0;
    sceDmaSend(ch, mem);
    EXPECT_EQ(VifRegs(1)->cycle, 0u);
    EXPECT_EQ(VifRegs(1)->base, 0u);
}

TEST(DmaChain, ScratchpadTagsAndDataWrapInsideTheScratchpad) {
    reset_devices();
    auto* spr = static_cast<uint32_t*>(EePtr(EE_SCRATCHPAD));
    // Data in main memory, a CNT tag in the scratchpad's last quadwords whose
    // data wraps to its start, and a REF to scratchpad data by the SPR bit.
    PacketWriter m(mem);
    m.label(1);
    PacketWriter tail(spr + (0x3fd0 / 4));
    tail.tag(DMA_REF, 2, EeAddr(mem));
    tail.tag(DMA_CNT, 2);
    tail.giftag_ad(1);           // at 0x3ff0
    PacketWriter head(spr);      // wrapped
    head.ad(0x62, 2);
    head.tag(DMA_REF, 2, DMA_TAG_SPR | 0x100);
    head.tag(DMA_END, 0);
    PacketWriter data(spr + 0x100 / 4);
    data.label(3);

    sceDmaChan* ch = sceDmaGetChan(DMA_CHANNEL_GIF);
    ch->chcr.TTE = 0;
    sceDmaSend(ch, spr + 0x3fd0 / 4);
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(EeDmaLog()[1].tag_addr, 0x3fe0u | DMA_TAG_SPR);
    EXPECT_EQ(EeDmaLog()[2].tag_addr, 0x0010u | DMA_TAG_SPR);
}

TEST(DmaChain, AThirdCallAnAddressOutsideTheConsoleAndAMisalignedOneStopTheRun) {
    sceDmaChan* ch = sceDmaGetChan(DMA_CHANNEL_GIF);
    ch->chcr.TTE = 0;
    auto run = [&](void (*build)()) {
        build();
        sceDmaSend(ch, mem);
    };
    EXPECT_EXIT(run([] {
                    PacketWriter w(mem);
                    for (int i = 0; i < 3; i++) w.tag(DMA_CALL, 0, EeAddr(mem + 4 * (i + 1)));
                    w.tag(DMA_END, 0);
                }),
                testing::ExitedWithCode(3), "call stack full");
    EXPECT_EXIT(run([] {
                    PacketWriter w(mem);
                    w.tag(DMA_REFE, 1, 0x0ff00000u);
                }),
                testing::ExitedWithCode(3), "outside the console");
    EXPECT_EXIT(run([] {
                    PacketWriter w(mem);
                    w.tag(DMA_REFE, 1, 0x50000000u);
                }),
                testing::ExitedWithCode(3), "outside the console");
    EXPECT_EXIT(run([] {
                    PacketWriter w(mem);
                    w.tag(DMA_NEXT, 0, EeAddr(mem) + 8);
                }),
                testing::ExitedWithCode(3), "not quadword aligned");
}

TEST(DmaNormal, ScratchpadChannelsMoveQuadwordsAndWrapSadr) {
    auto* spr = static_cast<uint8_t*>(EePtr(EE_SCRATCHPAD));
    for (int i = 0; i < 64; i++) reinterpret_cast<uint8_t*>(mem)[i] = static_cast<uint8_t>(i + 1);
    sceDmaChan* to = sceDmaGetChan(DMA_CHANNEL_TO_SPR);
    to->sadr = 0x3fe0;
    sceDmaSendN(to, mem, 4);
    EXPECT_EQ(spr[0x3fe0], 1);
    EXPECT_EQ(spr[0x3fff], 32);
    EXPECT_EQ(spr[0x0000], 33);
    EXPECT_EQ(spr[0x001f], 64);
    EXPECT_EQ(to->sadr, 0x20u);

    sceDmaChan* from = sceDmaGetChan(DMA_CHANNEL_FROM_SPR);
    from->sadr = EeAddr(spr + 0x3ff0);   // the channel keeps only the offset
    sceDmaSendN(from, mem + 32, 2);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(mem)[128], 17);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(mem)[128 + 31], 48);
    EXPECT_EQ(sceDmaSync(from, 1, 0), 0);
    EXPECT_EQ(sceDmaSync(from, 0, 0), 0);
}

int ends_seen;
int count_end(int) {
    ends_seen++;
    return 0;
}

TEST(DmaStat, StatusBitsClearAndMaskBitsToggleAndGateTheEndInterrupt) {
    reset_devices();
    uint32_t before = EeDmaStatRead();
    EeDmaStatWrite(before & 0x63ff0000u);   // every mask off
    EeDmaStatWrite(0x0000e3ffu);            // every status clear
    ASSERT_EQ(EeDmaStatRead(), 0u);
    int hid = AddDmacHandler(DMA_CHANNEL_GIF, count_end, 0);
    ends_seen = 0;
    PacketWriter w(mem);
    w.tag(DMA_END, 2);
    w.label(1);
    sceDmaChan* ch = sceDmaGetChan(DMA_CHANNEL_GIF);

    sceDmaSend(ch, mem);
    EeSpin();
    EXPECT_EQ(EeDmaStatRead(), 0x4u) << "the channel's status bit is set";
    EXPECT_EQ(ends_seen, 0) << "masked: no interrupt";

    EeDmaStatWrite(0);
    EXPECT_EQ(EeDmaStatRead(), 0x4u) << "writing 0 changes nothing";

    // Unmasking a channel whose status bit is set interrupts at once.
    EeDmaStatWrite(0x00040000u);
    EeSpin();
    EXPECT_EQ(EeDmaStatRead(), 0x00040004u);
    EXPECT_EQ(ends_seen, 1);

    // One write clears the status and toggles the mask.
    EeDmaStatWrite(0x00040004u);
    EXPECT_EQ(EeDmaStatRead(), 0u);
    EeDmaStatWrite(0x00040004u);
    EXPECT_EQ(EeDmaStatRead(), 0x00040000u);
    sceDmaSend(ch, mem);
    EeSpin();
    EXPECT_EQ(ends_seen, 2);

    RemoveDmacHandler(DMA_CHANNEL_GIF, hid);
    EeDmaStatWrite(0x00040004u);
    EeDmaStatWrite(before & 0x63ff0000u);
}

TEST(DmaReset, ResetsChannelsAndCounts) {
    int n = EeDmaResetCount();
    sceDmaGetChan(1)->tadr = 0x1230;
    sceDmaReset(1);
    EXPECT_EQ(EeDmaResetCount(), n + 1);
    EXPECT_EQ(sceDmaGetChan(1)->tadr, 0u);
    EXPECT_EQ(EeDmaCtrlRead() & 1, 1u);
    EXPECT_EQ(sceDmaGetChan(10), nullptr);
}

}  // namespace
