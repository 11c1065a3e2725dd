/*
 * Checks the packets of the effect code as the hardware would get them. A test opens a packet,
 * adds register writes or uploads, closes the GIF tag and destroys the packet, which sends it; the
 * chain then lies parsed in sentChains, and the GS record holds the writes that arrived. Both,
 * like the print log, go on collecting until cleared, so tests that compare exact contents clear
 * them first. Packets in main memory and in the scratchpad are covered, as are the blend, depth
 * test and depth write settings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "platform/ee/ee_printf.h"
#include "src/game/efct/efct_test.h"
#include "src/sys/s_tex_tmp.h"
#include "tests/src/game/efct/render/render_fixture.h"
#include "zu/graph/zu_graphic.h"

namespace {

// Reads the 32-bit word with index i, so word 2 starts at byte 8. The copy through memcpy needs no
// alignment and breaks no aliasing rule.
u32 word(const unsigned char* p, int i) {
    u32 w;
    std::memcpy(&w, p + 4 * i, 4);
    return w;
}

using EfctPackets = EfctRenderTest;

TEST_F(EfctPackets, BufferSizesAndTheUncachedAlias) {
    const struct {
        int asked;
        size_t used;
    } cases[] = {{131072, 32768}, {131071, 131071}, {65536, 65536}, {80, 80}};
    // A request of 131072 bytes is cut to 32768, while one byte less is taken as asked, even
    // though it is no whole number of quadwords.
    for (const auto& c : cases) {
        EfctGifPacket pk;
        EfctGifPacketInit(&pk, c.asked);
        EXPECT_EQ(pk.buf_size, c.used) << c.asked;
        EXPECT_EQ(pk.first, 1);
        // The cursor writes where the buffer is: the uncached alias is the
        // buffer itself on the host.
        EXPECT_EQ(pk.packet.pBase, pk.packet_buffer);
        EXPECT_EQ(word(reinterpret_cast<unsigned char*>(pk.packet_buffer), 0), 0x11000000u);
        EfctGifPacketDestroy(&pk);
        EXPECT_EQ(pk.packet_buffer, nullptr);
    }
}

// The mask packet and the state restore: one and two register writes, each
// exactly filling the buffer asked for, read as the DMA will.
TEST_F(EfctPackets, OneOffPacketsHoldExactlyTheirWrites) {
    // The mask fills the upper 32 bits of FRAME. The shift binds tighter than the OR, so the
    // expected value is the frame buffer's setting with 0xFF000000 in its upper half.
    const u64 frame = zuGraphicFrameBufferMask(0);
    const struct {
        void (*send)();
        size_t bytes;
        std::vector<PktWrite> writes;
    } cases[] = {
        {[] { EfctFrameBufferMaskSet(0xFF000000u); }, 80, {{GS_FRAME_1, frame | 0xFF000000ul << 32}}},
        {[] { EfctRestDrawEnv(); }, 96, {{GS_ZBUF_1, gGraphicGetZBufferMask(0)}, {GS_TEST_1, 0x5920B}}},
    };
    for (const auto& c : cases) {
        sentChains.clear();
        EePrintfClear();
        c.send();
        ASSERT_EQ(sentChains.size(), 1u);
        const SentChain& s = sentChains[0];
        const PktChain& ch = s.chain;
        EXPECT_EQ(ch.error, "");
        ASSERT_EQ(ch.blocks.size(), 2u);
        EXPECT_EQ(ch.blocks[0].id, 1);   // the leading word read as an empty cnt tag
        EXPECT_EQ(ch.blocks[0].qwc, 0u);
        EXPECT_EQ(word(s.head, 0), 0x11000000u);
        const PktBlock& end = ch.blocks[1];
        EXPECT_EQ(end.id, 7);
        // The block holds the GIF tag and one quadword for each write. The VIF code in front of it
        // must give the same count.
        EXPECT_EQ(end.qwc, c.writes.size() + 1);
        EXPECT_EQ(end.vif[0], 0u);
        EXPECT_EQ(end.vif[1], 0x50000000u + c.writes.size() + 1);
        ASSERT_EQ(end.tags.size(), 1u);
        // The low bits count the writes, 0x8000 marks the end of the GIF packet and the top digit
        // says one register per loop, here A+D (0xE). Two writes give 0x1000000000008002.
        EXPECT_EQ(end.tags[0].lo, 0x1000000000008000ul | c.writes.size());
        EXPECT_EQ(end.tags[0].hi, 0xEu);
        ASSERT_EQ(ch.writes.size(), c.writes.size());
        for (size_t i = 0; i < c.writes.size(); i++) {
            EXPECT_EQ(ch.writes[i].reg, c.writes[i].reg);
            EXPECT_EQ(ch.writes[i].value, c.writes[i].value);
        }
        // The closing END, never reached, ends the buffer.
        EXPECT_EQ(ch.bytes + 16, c.bytes);
        EXPECT_EQ(word(s.head + ch.bytes, 0), 0x70000000u);
        EXPECT_TRUE(EePrintfLog().empty()) << "nothing dropped";
    }
    // Both reach the GS in the order sent.
    GsRecordClear();
    // The two masks differ, so a swap of the packets would show. A mask of 0 leaves the plain
    // frame value.
    EfctFrameBufferMaskSet(0xFF000000u);
    EfctFrameBufferMaskSet(0);
    EXPECT_EQ(GsRegWrites(GS_FRAME_1), (std::vector<uint64_t>{frame | 0xFF000000ul << 32, frame}));
}

TEST_F(EfctPackets, AnOverflowingPacketIsDroppedUnwritten) {
    EePrintfClear();
    EfctGifPacket* pk = Open(80);
    unsigned char* buf = reinterpret_cast<unsigned char*>(pk->packet_buffer);
    // A pattern laid behind the 80 bytes shows whether the second write touched anything there.
    std::memset(buf + 80, 0xA5, 176);
    sceVif1PkAddGsAD(&pk->packet, GS_FRAME_1, 1);
    sceVif1PkAddGsAD(&pk->packet, GS_FRAME_1, 2);   // one more than 80 bytes hold
    EfctPacketCloseGifTag(pk);
    EfctGifPacketDestroy(pk);
    EXPECT_TRUE(sentChains.empty());
    EXPECT_EQ(pk->packet_buffer, nullptr);
    for (int i = 80; i < 256; i++) ASSERT_EQ(buf[i], 0xA5) << "written past the buffer at " << i;
    // Dropping the packet leaves one log line and no chain, so the loss is reported and not
    // silent.
    ASSERT_EQ(EePrintfLog().size(), 1u);
    EXPECT_NE(EePrintfLog()[0].find("dropped"), std::string::npos);
    EXPECT_TRUE(GsRegWrites(GS_FRAME_1).empty());
}

TEST_F(EfctPackets, UploadOnlyPacketStillEndsTheChain) {
    Make({0x3001, 64, 64, 0});
    EfctGifPacket pk;
    EfctGifPacketInit(&pk, 4096);
    u64 tags[1] = {7};
    // With a count of 0 the null list of textures is not read and the tag keeps its 7. The size
    // stays at the one quadword the packet began with.
    EfctTexTransferGetTags(&pk, nullptr, tags, 0);
    EXPECT_EQ(tags[0], 7u);
    EXPECT_EQ(sceVif1PkSize(&pk.packet), 1) << "no upload for a count of 0";
    const u64 tex0 = EfctTexTransferGetTag(&pk, 0x3001);
    EXPECT_NE(tex0, TEX_DEFAULT_TEX0);
    EfctGifPacketDestroy(&pk);
    ASSERT_EQ(sentChains.size(), 1u);
    const PktChain& ch = sentChains[0].chain;
    EXPECT_EQ(ch.error, "");
    EXPECT_TRUE(ch.ended);
    // No GIF tag was closed here, so destroying the packet has to add the end tag itself, with no
    // data of its own. Without it the DMA would run on past the buffer.
    EXPECT_EQ(ch.blocks.back().id, 7);
    EXPECT_EQ(ch.blocks.back().qwc, 0u);
    EXPECT_EQ(ch.Values(0x50).size(), 1u) << "one image transfer";
}

TEST_F(EfctPackets, ScratchpadPacketCarriesEveryBlockInOrder) {
    EfctGifPacket pk;
    EfctSpadPacketInit(&pk, 4096);
    EXPECT_EQ(pk.buf_size, 4096u);
    // Each pass makes a block of its own that continues the chain; destroying the packet adds the
    // third, which ends it.
    for (u64 v : {1, 2}) {
        EfctPacketOpenGifTag2(&pk);
        sceVif1PkAddGsAD(&pk.packet, GS_FBA_1, v);
        EfctSPadPacketCloseGifTag(&pk);
    }
    EfctSPadPacketDestroy(&pk);
    EXPECT_EQ(pk.packet_buffer, nullptr);
    ASSERT_EQ(sentChains.size(), 1u);
    const PktChain& ch = sentChains[0].chain;
    EXPECT_EQ(ch.error, "");
    ASSERT_EQ(ch.blocks.size(), 3u);
    EXPECT_EQ(ch.blocks[0].id, 1);
    EXPECT_EQ(ch.blocks[1].id, 1);
    EXPECT_EQ(ch.blocks[2].id, 7);
    EXPECT_EQ(GsRegWrites(GS_FBA_1), (std::vector<uint64_t>{1, 2}));
}

// The blend table of the packets against the switch of the model renderers.
TEST_F(EfctPackets, BlendModes) {
    // The two sources differ for EFCT_BLEND_NEGA, 0x06 against 0x84, and both fall back to 0x44
    // for modes they do not know, such as 7 and -1.
    const struct {
        int mode;
        u64 table, tag;
    } cases[] = {{EFCT_BLEND_NORM, 0x44, 0x44}, {EFCT_BLEND_ADD, 0x48, 0x48}, {EFCT_BLEND_SUB, 0x42, 0x42},
                 {EFCT_BLEND_NEGA, 0x06, 0x84}, {EFCT_BLEND_LIGHT, 0x49, 0x49}, {7, 0x44, 0x44},
                 {-1, 0x44, 0x44}};
    Open();
    for (const auto& c : cases) {
        EfctAlphaBlendPacketSet(&pk_, c.mode);
        EXPECT_EQ(EfctGetAlphaBlendTag(c.mode), c.tag) << c.mode;
    }
    const std::vector<uint64_t> sent = SentValues(GS_ALPHA_1);
    ASSERT_EQ(sent.size(), std::size(cases));
    for (size_t i = 0; i < sent.size(); i++) EXPECT_EQ(sent[i], cases[i].table) << cases[i].mode;
}

TEST_F(EfctPackets, TestModesAndTheDepthLock) {
    const struct {
        unsigned testMode;
        bool lock;       // with the depth test switched off before the lock
        // The two values differ in the depth comparison alone: 0x3920B passes everything, 0x5920B
        // passes what is as near or nearer. Mode 2 acts like 0, and under the lock the mode asked
        // for makes no difference.
        u64 test;
    } cases[] = {{1, false, 0x3920B}, {0, false, 0x5920B}, {2, false, 0x5920B}, {0, true, 0x3920B}, {1, true, 0x3920B}};
    Open();
    for (const auto& c : cases) {
        EfctControlWork* w = EfctControlWorkGetWork();
        // The lock of the case before is taken off first, and a new one is set after the depth
        // test has been switched, so that the switch itself is made unlocked.
        w->flg = 0;
        EfctControlWorkSetZTest(c.lock ? 0 : 1);
        if (c.lock) w->flg = EFCT_CONTROL_FORCE_TEST;
        EfctBasicTestModeSet(c.testMode);
        EfctTestModePacketSet(&pk_);
        EXPECT_EQ(EfctControlWorkGetTestTag(), c.test) << c.testMode << " lock " << c.lock;
    }
    EfctZWritePacketSet(&pk_, 0);
    EfctZWritePacketSet(&pk_, 1);
    const SentChain& s = Send();
    const std::vector<uint64_t> sent = s.chain.Values(GS_TEST_1);
    ASSERT_EQ(sent.size(), std::size(cases));
    for (size_t i = 0; i < sent.size(); i++) EXPECT_EQ(sent[i], cases[i].test) << i;
    // The mask argument is the reverse of the write argument: writing off gives the value for mask
    // 1, writing on the value for mask 0.
    EXPECT_EQ(s.chain.Values(GS_ZBUF_1), (std::vector<uint64_t>{gGraphicGetZBufferMask(1), gGraphicGetZBufferMask(0)}));
    EXPECT_NE(gGraphicGetZBufferMask(1), gGraphicGetZBufferMask(0));
}

}  // namespace
