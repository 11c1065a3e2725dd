// The VIF code streams: register codes, DIRECT data reaching PATH2 however
// the stream is cut, and the codes that must stop the run.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/pkt/libpkt.h"
#include "platform/vif/vif.h"
#include "platform/vif/vu_math.h"
#include "platform/vif/vu_program.h"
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
    EXPECT_EXIT(feed(1, {0x63010000u}), testing::ExitedWithCode(3), "invalid UNPACK");
    EXPECT_EXIT(feed(1, {0x01000001u, 0x6c010000u}), testing::ExitedWithCode(3), "write length 0");
    EXPECT_EXIT(feed(1, {0x4a010000u}), testing::ExitedWithCode(3), "doubleword");
    // MSCAL at micro address 0 with no image there (another test may have
    // left one).
    std::memset(VuMemory(VU1_MICRO_ADDR, 16), 0, 16);
    EXPECT_EXIT(feed(1, {0x14000000u}), testing::ExitedWithCode(3), "no program image");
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

namespace {

alignas(16) uint32_t buf[2048];
alignas(16) uint32_t image[2 * 512];

// Feeds the words to the VIF from static memory, optionally in small pieces.
void Feed(int unit, const std::vector<uint32_t>& words, size_t piece = 0) {
    std::memcpy(buf, words.data(), words.size() * 4);
    if (!piece) piece = words.size();
    for (size_t i = 0; i < words.size(); i += piece) VifWrite(unit, buf + i, std::min(piece, words.size() - i));
}

uint32_t* Qw(int unit, uint32_t qw) {
    return reinterpret_cast<uint32_t*>(VuMemory(unit ? VU1_DATA_ADDR : VU0_DATA_ADDR, 0) + qw * 16);
}

// Writes a quadword of VU1 data memory as two 64-bit halves.
void put(uint32_t qw, uint64_t lo, uint64_t hi) {
    std::memcpy(Qw(1, qw), &lo, 8);
    std::memcpy(Qw(1, qw) + 2, &hi, 8);
}

std::vector<uint32_t> QwVec(int unit, uint32_t qw) {
    uint32_t* p = Qw(unit, qw);
    return {p[0], p[1], p[2], p[3]};
}

void Poison(int unit, uint32_t from, uint32_t count) {
    for (uint32_t i = 0; i < count; i++)
        for (int e = 0; e < 4; e++) Qw(unit, from + i)[e] = 0xdddddddd;
}

constexpr uint32_t Unpack(uint32_t cmd, uint32_t num, uint32_t addr, bool usn = false, bool flg = false) {
    return (cmd << 24) | ((num & 0xff) << 16) | (usn ? 0x4000u : 0) | (flg ? 0x8000u : 0) | addr;
}

using V = std::vector<uint32_t>;

TEST(VifUnpack, EveryFormatWithSignAndZeroExtension) {
    struct Case {
        const char* name;
        uint32_t cmd;
        bool usn;
        V data;
        V want;
    };
    const Case cases[] = {
        {"S-32", 0x60, false, {0x89abcdefu}, {0x89abcdefu, 0x89abcdefu, 0x89abcdefu, 0x89abcdefu}},
        {"S-16 signed", 0x61, false, {0x00008000u}, {0xffff8000u, 0xffff8000u, 0xffff8000u, 0xffff8000u}},
        {"S-16 unsigned", 0x61, true, {0x0000ffffu}, {0xffffu, 0xffffu, 0xffffu, 0xffffu}},
        {"S-8 signed", 0x62, false, {0x00000080u}, {0xffffff80u, 0xffffff80u, 0xffffff80u, 0xffffff80u}},
        {"S-8 unsigned", 0x62, true, {0x00000080u}, {0x80u, 0x80u, 0x80u, 0x80u}},
        {"V2-32", 0x64, false, {1, 2}, {1, 2, 1, 2}},
        {"V2-16", 0x65, false, {0x7fff8000u}, {0xffff8000u, 0x7fffu, 0xffff8000u, 0x7fffu}},
        {"V2-8", 0x66, true, {0x0000ff01u}, {1, 0xff, 1, 0xff}},
        {"V3-32", 0x68, false, {1, 2, 3}, {1, 2, 3, 0}},
        {"V3-16", 0x69, false, {0xfffe0001u, 0x00000003u}, {1, 0xfffffffeu, 3, 0}},
        {"V3-8", 0x6a, false, {0x00fe7f01u}, {1, 0x7f, 0xfffffffeu, 0}},
        {"V4-32", 0x6c, false, {1, 2, 3, 0xffffffffu}, {1, 2, 3, 0xffffffffu}},
        {"V4-16 signed", 0x6d, false, {0x80000001u, 0x7fffffffu}, {1, 0xffff8000u, 0xffffffffu, 0x7fff}},
        {"V4-16 unsigned", 0x6d, true, {0x80000001u, 0x7fffffffu}, {1, 0x8000, 0xffff, 0x7fff}},
        {"V4-8 signed", 0x6e, false, {0x807f01ffu}, {0xffffffffu, 1, 0x7f, 0xffffff80u}},
        {"V4-8 unsigned", 0x6e, true, {0x807f01ffu}, {0xff, 1, 0x7f, 0x80}},
        {"V4-5", 0x6f, false, {0x0000fc21u}, {0x08, 0x08, 0xf8, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VifReset(1);
        Poison(1, 0x10, 2);
        V words = {0x01000101u, Unpack(c.cmd, 1, 0x10, c.usn)};
        words.insert(words.end(), c.data.begin(), c.data.end());
        words.push_back(0x07000001u);   // MARK: the next code starts right after the data
        Feed(1, words);
        EXPECT_EQ(QwVec(1, 0x10), c.want);
        EXPECT_EQ(Qw(1, 0x11)[0], 0xddddddddu);
        EXPECT_EQ(VifRegs(1)->mark, 1u);
    }
}

TEST(VifUnpack, PaddedVectorsSplitDeliveriesAndWrappingAddresses) {
    // Three V3-16 vectors (18 bytes -> 5 words); the last vector's w lies past
    // the data and reads 0; delivered one word at a time.
    for (size_t piece : {size_t{0}, size_t{1}}) {
        VifReset(1);
        Poison(1, 0, 3);
        Feed(1, {0x01000101u, Unpack(0x69, 3, 0), 0x00020001u, 0x00040003u, 0x00060005u, 0x00080007u, 0x00000009u,
                 0x07000002u},
             piece);
        EXPECT_EQ(QwVec(1, 0), (V{1, 2, 3, 4}));
        EXPECT_EQ(QwVec(1, 2), (V{7, 8, 9, 0}));
        EXPECT_EQ(VifRegs(1)->mark, 2u);
    }
    // VU1 addresses wrap at 1024 quadwords, VU0 at 256; FLG means nothing on VIF0.
    VifReset(1);
    Feed(1, {0x01000101u, Unpack(0x60, 2, 0x3ff), 5, 6});
    EXPECT_EQ(Qw(1, 0x3ff)[0], 5u);
    EXPECT_EQ(Qw(1, 0)[0], 6u);
    VifReset(0);
    Feed(0, {0x01000101u, Unpack(0x60, 2, 0xff, false, true), 7, 8});
    EXPECT_EQ(Qw(0, 0xff)[0], 7u);
    EXPECT_EQ(Qw(0, 0)[0], 8u);
    // NUM 0 writes 256 quadwords.
    VifReset(0);
    Poison(0, 0, 256);
    V words = {0x01000101u, Unpack(0x62, 0, 0)};
    for (int i = 0; i < 64; i++) words.push_back(0x01010101u * static_cast<uint32_t>(i & 0x7f));
    Feed(0, words);
    EXPECT_EQ(Qw(0, 255)[3], 63u);
}

TEST(VifUnpack, WriteCyclesSkipAndFillWithMasks) {
    // Skipping (CL 4, WL 1): every fourth quadword; the others stay.
    VifReset(1);
    Poison(1, 0x20, 12);
    Feed(1, {0x01000104u, Unpack(0x60, 3, 0x20), 1, 2, 3});
    EXPECT_EQ(Qw(1, 0x20)[0], 1u);
    EXPECT_EQ(Qw(1, 0x24)[0], 2u);
    EXPECT_EQ(Qw(1, 0x28)[0], 3u);
    EXPECT_EQ(Qw(1, 0x21)[0], 0xddddddddu);
    // 0xC0C0C0C0 protects w only.
    VifReset(1);
    Poison(1, 0x20, 1);
    Feed(1, {0x20000000u, 0xc0c0c0c0u, 0x01000104u, Unpack(0x7c, 1, 0x20), 1, 2, 3, 4});
    EXPECT_EQ(QwVec(1, 0x20), (V{1, 2, 3, 0xddddddddu}));
    // Filling (CL 1, WL 3): input only in cycle 0; rows 1 and 2 of the mask give
    // the row register and the column of the write cycle. 4 quadwords read 2 vectors.
    VifReset(1);
    Poison(1, 0x30, 5);
    Feed(1, {0x30000000u, 10, 11, 12, 13, 0x31000000u, 20, 21, 22, 23, 0x20000000u,
             (0x55u << 8) | (0xaau << 16), 0x01000301u, Unpack(0x70, 4, 0x30), 1, 2, 0x07000003u});
    EXPECT_EQ(QwVec(1, 0x30), (V{1, 1, 1, 1}));
    EXPECT_EQ(QwVec(1, 0x31), (V{10, 11, 12, 13}));
    EXPECT_EQ(QwVec(1, 0x32), (V{22, 22, 22, 22}));
    EXPECT_EQ(QwVec(1, 0x33), (V{2, 2, 2, 2}));
    EXPECT_EQ(Qw(1, 0x34)[0], 0xddddddddu);
    EXPECT_EQ(VifRegs(1)->mark, 3u);
    // The column index is the write cycle capped at 3 (CL 6, WL 6: cycles 3, 4, 5 use C3).
    VifReset(1);
    Feed(1, {0x31000000u, 20, 21, 22, 23, 0x20000000u, 0xaa000000u, 0x01000606u, Unpack(0x70, 6, 0x40), 1, 2, 3, 4,
             5, 6});
    EXPECT_EQ(QwVec(1, 0x42), (V{3, 3, 3, 3}));
    EXPECT_EQ(QwVec(1, 0x45), (V{23, 23, 23, 23}));
}

TEST(VifUnpack, AdditionModes) {
    VifReset(0);
    Feed(0, {0x30000000u, 100, 200, 300, 400, 0x05000001u, 0x01000101u, Unpack(0x6c, 1, 0), 1, 2, 3, 4});
    EXPECT_EQ(QwVec(0, 0), (V{101, 202, 303, 404}));
    EXPECT_EQ(VifRegs(0)->row[0], 100u);
    // Difference mode accumulates into the row and leaves it changed; masked
    // components keep the row out of it.
    Feed(0, {0x05000002u, 0x01000404u, 0x20000000u, 0x000000c0u, Unpack(0x7c, 2, 4), 1, 1, 1, 1, 2, 2, 2, 2});
    EXPECT_EQ(QwVec(0, 4)[0], 101u);
    EXPECT_EQ(QwVec(0, 5), (V{103, 203, 303, 402}));
    EXPECT_EQ(VifRegs(0)->row[0], 103u);
    EXPECT_EQ(VifRegs(0)->row[3], 402u);
}

TEST(VifDoubleBuffer, TopsAlternatesAtEachProgramStart) {
    static uint32_t tops_seen[4], itops_seen[4];
    static int runs;
    static const VuProgram prog = {0x77, "probe", [](VuUnit& vu, uint32_t) -> uint32_t {
                                       tops_seen[runs] = vu.top;
                                       itops_seen[runs++] = vu.itop;
                                       return 0;
                                   }, 4};
    VuProgramImage(1, &prog, image);
    runs = 0;
    VifReset(1);
    V words = {0x03000010u, 0x02000200u, 0x01000101u, 0x04000030u, 0, 0x4a040000u};
    words.insert(words.end(), image, image + 8);
    words.insert(words.end(), {Unpack(0x60, 1, 1, false, true), 9, 0x14000000u, Unpack(0x60, 1, 1, false, true), 8,
                               0x04000031u, 0x14000000u, 0x17000000u});
    Feed(1, words);
    EXPECT_EQ(Qw(1, 0x11)[0], 9u);
    EXPECT_EQ(Qw(1, 0x211)[0], 8u);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ((V{tops_seen[0], tops_seen[1], tops_seen[2]}), (V{0x10, 0x210, 0x10}));
    EXPECT_EQ((V{itops_seen[0], itops_seen[1], itops_seen[2]}), (V{0x30, 0x31, 0x31}));
    EXPECT_EQ(VifRegs(1)->tops, 0x210u);
    Feed(1, {0x02000200u});   // OFFSET resets the buffer to BASE
    EXPECT_EQ(VifRegs(1)->tops, 0x10u);
    EXPECT_EQ(VifRegs(1)->dbf, 0u);
}

// Two programs loaded at the same micro address are told apart by the image
// that is there; MSCAL n runs from n minus the load address, MSCNT resumes.
std::vector<std::pair<int, uint32_t>> calls;
uint32_t ProgA(VuUnit&, uint32_t entry) {
    calls.push_back({0xa, entry});
    return entry + 10;
}
uint32_t ProgB(VuUnit& vu, uint32_t entry) {
    calls.push_back({0xb, entry});
    if (entry == 4) return VuRunAt(vu, 0x182);   // a jump into a routine slot
    return 2;
}
const VuProgram progA = {1, "a", ProgA, 300};
const VuProgram progB = {2, "b", ProgB, 16};

TEST(VifPrograms, IdentityByImageMscalAndMscnt) {
    alignas(16) static uint32_t imgA[2 * 300], imgB[2 * 16];
    VuProgramImage(1, &progA, imgA);
    VuProgramImage(1, &progB, imgB);
    VuProgramImage(0, &progA, imgA);
    VuProgramImage(0, &progB, imgB);
    calls.clear();
    VifReset(1);
    // A is 300 instructions: NUM 0 (256) then 44; MPG data starts after an odd word.
    V words = {0, 0x4a000100u};
    words.insert(words.end(), imgA, imgA + 512);
    words.insert(words.end(), {0, 0x4a2c0200u});
    words.insert(words.end(), imgA + 512, imgA + 600);
    words.insert(words.end(), {0x14000105u, 0x17000000u});
    Feed(1, words, 3);
    EXPECT_EQ(VuProgramAt(1, 0x100), 1);
    EXPECT_EQ(VuProgramAt(1, 0x100 + 299), 1);
    EXPECT_EQ(VuProgramAt(1, 0x100 + 300), -1);
    // B over the start of A: the uncovered tail of A still belongs to A.
    words = {0, 0x4a100100u};
    words.insert(words.end(), imgB, imgB + 32);
    words.insert(words.end(), {0x14000104u, 0x14000120u, 0});
    Feed(1, words);
    EXPECT_EQ(VuProgramAt(1, 0x100), 2);
    EXPECT_EQ(calls, (std::vector<std::pair<int, uint32_t>>{{0xa, 5}, {0xa, 15}, {0xb, 4}, {0xa, 0x82}, {0xa, 0x20}}));
    EXPECT_EQ(VuUnitOf(1)->pc, 0x100u + 0x20 + 10);
    // VU0: routines alternate between two slots; MPG wraps at the end of micro memory.
    calls.clear();
    VifReset(0);
    words = {0, 0x4a100100u};
    words.insert(words.end(), imgB, imgB + 32);
    words.insert(words.end(), {0, 0x4a1001f8u});
    words.insert(words.end(), imgB, imgB + 32);
    words.insert(words.end(), {0x14000101u, 0x14000002u});
    Feed(0, words);
    EXPECT_EQ(VuProgramAt(0, 0x1ff), 2);
    EXPECT_EQ(calls, (std::vector<std::pair<int, uint32_t>>{{0xb, 1}, {0xb, 10}}));
}

TEST(VifPrograms, XgkickSendsThePacketToPath1WrappingAtTheEnd) {
    VifReset(1);
    GifReset();
    GsRecordClear();
    // Tag at 0x3fe without EOP (one A+D), then the EOP tag wraps to quadword 0.
    put(0x3fe, GifTagLo(1, 0, 0, 0, GIF_PACKED, 1), 0xe);
    put(0x3ff, 41, 0x62);
    put(0, GifTagLo(2, 1, 0, 0, GIF_PACKED, 1), 0xe);
    put(1, 42, 0x62);
    put(2, 43, 0x62);
    put(3, 99, 0x62);   // past EOP: not sent
    EXPECT_EQ(VuXgkick(0x3fe), 5u);
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{41, 42, 43}));
    EXPECT_EQ(GsRecordCurrent().writes[0].path, GIF_PATH1);
}

// Queued kicks read the memory when they are queued, wrap like XGKICK, and
// reach PATH1 before a later plain kick's packet.
TEST(VifPrograms, QueuedXgkicksKeepTheirDataAndOrder) {
    VifReset(1);
    GifReset();
    GsRecordClear();
    auto label = [&](uint32_t qw, uint64_t value) {
        put(qw, GifTagLo(1, 1, 0, 0, GIF_PACKED, 1), 0xe);
        put(qw + 1, value, 0x62);
    };
    label(0x10, 1);
    EXPECT_EQ(VuXgkickQueued(0x10), 2u);
    label(0x10, 2);   // the packet rewritten in place after its kick
    put(0x3ff, GifTagLo(1, 1, 0, 0, GIF_PACKED, 1), 0xe);
    put(0, 3, 0x62);
    EXPECT_EQ(VuXgkickQueued(0x10), 2u);
    EXPECT_EQ(VuXgkickQueued(0x3ff), 2u);
    EXPECT_TRUE(LabelsOf(GsRecordCurrent()).empty());
    label(0x20, 4);
    EXPECT_EQ(VuXgkick(0x20), 2u);
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{1, 2, 3, 4}));

    // A queue that fills sends what it holds first; a chain longer than the
    // whole queue goes at once, after it.
    GsRecordClear();
    std::vector<uint64_t> want;
    for (uint64_t i = 0; i < 300; i++) {
        label(0x10, 100 + i);
        VuXgkickQueued(0x10);
        want.push_back(100 + i);
    }
    put(0x40, GifTagLo(600, 1, 0, 0, GIF_PACKED, 1), 0xe);
    for (uint32_t i = 0; i < 600; i++) put(0x41 + i, 1000 + i, 0x62), want.push_back(1000 + i);
    EXPECT_EQ(VuXgkickQueued(0x40), 601u);
    label(0x10, 5);
    VuXgkickQueued(0x10);
    want.push_back(5);
    VuXgkickFlush();
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), want);

    // Packets written into room taken in the queue keep their order too,
    // a full queue going first.
    GsRecordClear();
    want.clear();
    for (uint64_t i = 0; i < 300; i++) {
        const uint64_t packet[4] = {GifTagLo(1, 1, 0, 0, GIF_PACKED, 1), 0xe, 200 + i, 0x62};
        std::memcpy(VuXgkickQueueRoom(2), packet, sizeof packet);
        want.push_back(200 + i);
    }
    VuXgkickFlush();
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), want);
}

TEST(VuMath, ConversionsSaturateAndTruncate) {
    EXPECT_EQ(VuFtoi0(-1.9f), -1);
    EXPECT_EQ(VuFtoi4(1.99f), 31);
    EXPECT_EQ(VuFtoi12(-0.5f), -2048);
    EXPECT_EQ(VuFtoi15(1.0f), 32768);
    EXPECT_EQ(VuFtoi4(3e9f), INT32_MAX);
    EXPECT_EQ(VuFtoi0(-3e9f), INT32_MIN);
    EXPECT_EQ(VuFtoi4(std::numeric_limits<float>::infinity()), INT32_MAX);
    EXPECT_EQ(VuFtoi0(std::nanf("")), INT32_MAX);
    EXPECT_EQ(VuItof4(24), 1.5f);
}

TEST(VifDma, ToScratchpadReadsVu0DataMemoryByItsAddress) {
    Qw(0, 3)[1] = 0x12345678u;
    sceDmaChan* ch = sceDmaGetChan(DMA_CHANNEL_TO_SPR);
    ch->sadr = 0;
    sceDmaSendN(ch, reinterpret_cast<void*>(uintptr_t{VU0_DATA_ADDR}), 240);
    sceDmaSync(ch, 0, 0);
    EXPECT_EQ(static_cast<uint32_t*>(EePtr(EE_SCRATCHPAD))[3 * 4 + 1], 0x12345678u);
}

}  // namespace
