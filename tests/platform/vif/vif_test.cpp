// The VIF code streams: register codes, DIRECT data reaching PATH2 however
// the stream is cut, and the codes that must stop the run.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/pkt/libpkt.h"
#include "platform/vif/vif.h"
#include "tests/platform/dma/packet_writer.h"

namespace {

alignas(16) uint32_t stream[64];

TEST(Vif, RegisterCodesAndTheirDataWordsSetTheRegisters) {
    VifReset(1);
    const uint32_t words[] = {
        0x01000104u,                    // STCYCL CL 4, WL 1
        0x03000010u,                    // BASE 0x10
        0x02000200u,                    // OFFSET 0x200: TOPS = BASE, DBF 0
        0x04000030u,                    // ITOP
        0x05000002u,                    // STMOD 2
        0x07001234u,                    // MARK
        0x20000000u, 0xc0c0c0c0u,       // STMASK
        0x30000000u, 1, 2, 3, 4,        // STROW
        0x31000000u, 5, 6, 7, 8,        // STCOL
        0x10000000u, 0x11000000u, 0x13000000u, 0x80000000u,   // FLUSHE, FLUSH, FLUSHA, NOP with I bit
    };
    // Delivered one word at a time: data words may follow their code later.
    for (uint32_t w : words) VifWrite(1, &w, 1);
    const VifRegisters* r = VifRegs(1);
    EXPECT_EQ(r->cycle, 0x104u);
    EXPECT_EQ(r->base, 0x10u);
    EXPECT_EQ(r->ofst, 0x200u);
    EXPECT_EQ(r->tops, 0x10u);
    EXPECT_EQ(r->itops, 0x30u);
    EXPECT_EQ(r->mode, 2u);
    EXPECT_EQ(r->mark, 0x1234u);
    EXPECT_EQ(r->mask, 0xc0c0c0c0u);
    EXPECT_EQ(r->row[3], 4u);
    EXPECT_EQ(r->col[0], 5u);
}

TEST(Vif, DirectDataReachesPath2WholeOrInLooseWords) {
    for (size_t piece : {size_t{16}, size_t{1}, size_t{3}}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece << " words");
        VifReset(1);
        GifReset();
        GsRecordClear();
        PacketWriter w(stream);
        w.words(0, 0, 0, VifCodeDirect(4));
        w.label(1);
        w.label(2);
        w.words(0, 0, 0, VifCodeDirectHL(2));
        w.label(3);
        size_t n = static_cast<size_t>(w.p - stream);
        for (size_t i = 0; i < n; i += piece) VifWrite(1, stream + i, std::min(piece, n - i));
        EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{1, 2, 3}));
    }
}

TEST(Vif, MisplacedDirectUnsupportedAndForeignCodesStopTheRun) {
    auto feed = [](int unit, std::vector<uint32_t> words) {
        VifReset(unit);
        std::memcpy(stream, words.data(), words.size() * 4);
        VifWrite(unit, stream, words.size());
    };
    EXPECT_EXIT(feed(1, {0, 0, VifCodeDirect(1), 0}), testing::ExitedWithCode(3), "not the last word");
    EXPECT_EXIT(feed(1, {0x6c018000u}), testing::ExitedWithCode(3), "UNPACK");
    EXPECT_EXIT(feed(1, {0x14000000u}), testing::ExitedWithCode(3), "not supported");
    EXPECT_EXIT(feed(0, {0, 0, 0, VifCodeDirect(1)}), testing::ExitedWithCode(3), "VIF1 command");
    EXPECT_EXIT(feed(1, {0x08000000u}), testing::ExitedWithCode(3), "invalid code");
}

TEST(Vif, VectorUnitMemoriesAreFoundByTheirAddresses) {
    EXPECT_NE(VuMemory(VU0_DATA_ADDR, 16), nullptr);
    EXPECT_EQ(VuMemory(VU0_DATA_ADDR + VU0_MEM_SIZE - 16, 16) + 16, VuMemory(VU0_DATA_ADDR, 0) + VU0_MEM_SIZE);
    EXPECT_EQ(VuMemory(VU0_DATA_ADDR + VU0_MEM_SIZE - 16, 32), nullptr);
    EXPECT_NE(VuMemory(VU1_DATA_ADDR + VU1_MEM_SIZE - 16, 16), nullptr);
    EXPECT_EQ(VuMemory(0x11010000u, 16), nullptr);
    EXPECT_EQ(EeVif0StatRead() & 0x0f000003u, 0u);
}

}  // namespace
