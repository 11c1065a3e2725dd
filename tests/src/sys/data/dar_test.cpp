// The archive registry: lookups across archives, kind callbacks, hash chains,
// pool limits and archives whose tables cannot be trusted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "platform/ee/ee_printf.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

namespace {

struct Call {
    int kind;
    bool add;
    void* data;
    void* found;   // what a lookup of the entry's number gave inside the callback
};
std::vector<Call> calls;
u_int looked_up;   // the number the callbacks look up

template <int K, bool ADD>
int Record(void* data) {
    calls.push_back(Call{K, ADD, data, DarDataAddress(looked_up)});
    return 1;
}

template <int... K>
void SetAllKinds(std::integer_sequence<int, K...>) {
    (DarAddKindFunc(K, Record<K, true>, Record<K, false>), ...);
}

class Dar : public ::testing::Test {
protected:
    void SetUp() override {
        DarInit();
        calls.clear();
        looked_up = 0;
    }
    void TearDown() override {
        DarQuit();
        zuFreeAll();
    }

    // An archive in the engine heap, as the data layer leaves one.
    static u_char* Archive(const std::vector<CdDarEntry>& entries, std::vector<unsigned char>* bytes_out = nullptr) {
        std::vector<unsigned char> bytes;
        std::string error;
        EXPECT_TRUE(CdDarBuild(entries, 0, bytes, error)) << error;
        u_char* p = static_cast<u_char*>(zuMalloc(static_cast<int>(bytes.size())));
        std::memcpy(p, bytes.data(), bytes.size());
        if (bytes_out) *bytes_out = bytes;
        return p;
    }
    static std::vector<unsigned char> Bytes(size_t n, unsigned char fill) { return std::vector<unsigned char>(n, fill); }
    static u_int* Word(u_char* dar, u_int offset) { return reinterpret_cast<u_int*>(dar + offset); }
};

}  // namespace

TEST(DarFormat, BuilderLayout) {
    std::vector<unsigned char> b;
    std::string error;
    ASSERT_TRUE(CdDarBuild({{7, 2, {1, 2, 3}}, {9, 0, {}}, {11, 1, std::vector<unsigned char>(17, 4)}}, 42, b, error));
    auto word = [&](size_t at) { return u_int{b[at]} | u_int{b[at + 1]} << 8 | u_int{b[at + 2]} << 16 | u_int{b[at + 3]} << 24; };
    EXPECT_EQ(word(0), CD_DAR_ID);
    EXPECT_EQ(word(8), b.size());
    EXPECT_EQ(word(12), 42u);
    EXPECT_EQ(word(16), 3u);
    EXPECT_EQ(word(20), 32u);
    // Data 16-byte aligned behind the table, each offset counted from its row.
    const u_int rows[3][4] = {{7, 2, 80 - 32, 3}, {9, 0, 96 - 48, 0}, {11, 1, 96 - 64, 17}};
    for (u_int i = 0; i < 3; i++)
        for (u_int f = 0; f < 4; f++) EXPECT_EQ(word(CdDarRowOffset(i) + 4 * f), rows[i][f]) << i << "," << f;
    EXPECT_EQ(b[80], 1);
    EXPECT_EQ(b[96], 4);
    EXPECT_EQ(b.size(), 128u);

    EXPECT_FALSE(CdDarBuild({{1, 8, {}}}, 0, b, error));
    EXPECT_NE(error.find("kind 8"), std::string::npos);
    EXPECT_FALSE(CdDarBuild({{1, 0, {}}, {1, 0, {}}}, 0, b, error));
    EXPECT_NE(error.find("used twice"), std::string::npos);
}

TEST_F(Dar, OneNumberInTwoArchives) {
    u_char* a = Archive({{1000, 0, Bytes(8, 0xA)}, {1, 0, Bytes(4, 1)}});
    u_char* b = Archive({{1000, 0, Bytes(8, 0xB)}});
    DarAdd(a);
    DarAdd(b);
    ASSERT_NE(DarDataAddress(1000), nullptr);
    // Appended at the tail of its chain: the archive registered first holds the number.
    EXPECT_EQ(*static_cast<u_char*>(DarDataAddress(1000)), 0xA);
    EXPECT_EQ(DarDataSize(1000), 8u);

    // Unregistering removes the archive's own node, whichever is found.
    DarDel(a);
    ASSERT_NE(DarDataAddress(1000), nullptr);
    EXPECT_EQ(*static_cast<u_char*>(DarDataAddress(1000)), 0xB);
    EXPECT_EQ(DarDataAddress(1), nullptr);
    DarAdd(a);
    EXPECT_EQ(*static_cast<u_char*>(DarDataAddress(1000)), 0xB) << "now b is the older registration";
    DarDel(b);
    EXPECT_EQ(*static_cast<u_char*>(DarDataAddress(1000)), 0xA);
    DarDel(a);
    EXPECT_EQ(DarDataAddress(1000), nullptr);
    EXPECT_EQ(DarDataSize(1000), 0u);
    EXPECT_EQ(DarNEntries(), 0);
    EXPECT_EQ(DarNArchives(), 0);

    // Null and unknown archives are nothing to either call.
    EXPECT_EQ(DarAdd(nullptr), 0);
    EXPECT_EQ(DarDel(nullptr), 0);
    EXPECT_EQ(DarDel(a), 0);
    EXPECT_EQ(DarNArchives(), 0);
}

TEST_F(Dar, KindCallbacksSeeTheEntryArriveAndLeave) {
    SetAllKinds(std::make_integer_sequence<int, 8>{});
    DarDelKindFunc(0);
    looked_up = 77;
    u_char* a = Archive({{77, 3, Bytes(16, 3)}, {78, 0, Bytes(16, 0)}, {79, 2, Bytes(16, 2)}});
    DarAdd(a);
    void* d77 = DarDataAddress(77);
    ASSERT_NE(d77, nullptr);
    // The add callback runs with the entry findable, in table order; kind 0 has none.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, 3);
    EXPECT_TRUE(calls[0].add);
    EXPECT_EQ(calls[0].data, d77);
    EXPECT_EQ(calls[0].found, d77);
    EXPECT_EQ(calls[1].kind, 2);
    EXPECT_EQ(calls[1].data, DarDataAddress(79));

    calls.clear();
    DarDel(a);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].add);
    EXPECT_EQ(calls[0].kind, 3);
    EXPECT_EQ(calls[0].data, d77);
    EXPECT_EQ(calls[0].found, nullptr) << "the delete callback runs once the entry is gone";
}

TEST_F(Dar, KindsBeyondTheTableGetNoCallback) {
    SetAllKinds(std::make_integer_sequence<int, 8>{});
    // Kinds outside 0..7 cannot be given callbacks either.
    DarAddKindFunc(8, Record<8, true>, Record<8, false>);
    DarAddKindFunc(-1, Record<8, true>, Record<8, false>);
    u_char* a = Archive({{5, 1, Bytes(4, 5)}, {6, 1, Bytes(4, 6)}, {7, 1, Bytes(4, 7)}});
    *Word(a, CdDarRowOffset(0) + 4) = 8;
    *Word(a, CdDarRowOffset(1) + 4) = 0xFFFFFFFF;
    EXPECT_EQ(DarAdd(a), 0);
    // Still findable, but only the valid kind's callback ran.
    EXPECT_NE(DarDataAddress(5), nullptr);
    EXPECT_NE(DarDataAddress(6), nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, 1);
    EXPECT_EQ(calls[0].data, DarDataAddress(7));
    calls.clear();
    DarDel(a);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, 1);
    EXPECT_EQ(DarNEntries(), 0);
}

TEST_F(Dar, SharedBucketsAndMoveToFront) {
    // 5, 133 and 261 share bucket 5; 6 lies in bucket 6.
    u_char* a = Archive({{5, 0, Bytes(1, 5)}, {133, 0, Bytes(2, 133)}, {6, 0, Bytes(3, 6)}, {261, 0, Bytes(4, 1)}});
    DarAdd(a);
    EXPECT_EQ(DarDataDepth(5), 0);
    EXPECT_EQ(DarDataDepth(133), 1);
    EXPECT_EQ(DarDataDepth(261), 2);
    EXPECT_EQ(DarDataDepth(6), 0);
    EXPECT_EQ(DarDataDepth(389), -1);

    EXPECT_EQ(*static_cast<u_char*>(DarDataAddress(133)), 133);
    EXPECT_EQ(DarDataDepth(133), 0);
    EXPECT_EQ(DarDataDepth(5), 1);
    EXPECT_EQ(*static_cast<u_char*>(DarDataAddress(133)), 133);
    EXPECT_EQ(DarDataDepth(133), 0) << "a second lookup leaves it at the head";
    EXPECT_EQ(DarDataSize(261), 4u);
    EXPECT_EQ(DarDataDepth(261), 0);
    EXPECT_EQ(DarDataDepth(133), 1);
    EXPECT_EQ(DarDataDepth(5), 2);
    EXPECT_EQ(DarDataAddress(389), nullptr);

    // Unregistering finds every node wherever the lookups moved it.
    DarDel(a);
    EXPECT_EQ(DarNEntries(), 0);
    for (u_int no : {5u, 133u, 261u, 6u}) EXPECT_EQ(DarDataAddress(no), nullptr) << no;
}

TEST_F(Dar, PoolLimitsRefuseWholeArchives) {
    // An archive without entries takes an archive node only.
    u_char* empty = Archive({});
    EXPECT_EQ(DarAdd(empty), 0);
    EXPECT_EQ(DarNArchives(), 1);
    EXPECT_EQ(DarNEntries(), 0);

    // 5,120 entries fill the data pool; one more archive with entries is refused whole.
    std::vector<CdDarEntry> many;
    for (u_int i = 0; i < DAR_DATA_N - 1; i++) many.push_back({10000 + i, 0, {}});
    u_char* big = Archive(many);
    u_char* two = Archive({{1, 0, Bytes(1, 1)}, {2, 0, Bytes(1, 2)}});
    u_char* one = Archive({{3, 0, Bytes(1, 3)}});
    EXPECT_EQ(DarAdd(big), 0);
    EXPECT_EQ(DarAdd(two), -1);
    EXPECT_EQ(DarDataAddress(1), nullptr);
    EXPECT_EQ(DarNArchives(), 2);
    EXPECT_EQ(DarAdd(one), 0);
    EXPECT_EQ(DarNEntries(), DAR_DATA_N);
    EXPECT_NE(DarDataAddress(10000 + DAR_DATA_N - 2), nullptr);
    EXPECT_EQ(DarAdd(Archive({})), 0) << "no data node needed";
    DarDel(two);   // never registered: nothing happens
    EXPECT_EQ(DarNEntries(), DAR_DATA_N);
    DarDel(one);
    EXPECT_EQ(DarAdd(one), 0);
    DarDel(big);
    DarDel(one);
    EXPECT_EQ(DarNEntries(), 0);
    DarQuit();

    // 64 archives fill the archive pool.
    std::vector<u_char*> dars;
    for (int i = 0; i < DAR_DAR_N; i++) {
        dars.push_back(Archive({{static_cast<u_int>(i), 0, Bytes(1, 0)}}));
        ASSERT_EQ(DarAdd(dars.back()), 0) << i;
    }
    u_char* extra = Archive({{500, 0, Bytes(1, 0)}});
    EXPECT_EQ(DarAdd(extra), -1);
    EXPECT_EQ(DarDataAddress(500), nullptr);
    DarDel(dars[10]);
    EXPECT_EQ(DarAdd(extra), 0);
    EXPECT_NE(DarDataAddress(500), nullptr);
}

TEST_F(Dar, SizedArchivesKeepRowsAndDataInside) {
    SetAllKinds(std::make_integer_sequence<int, 8>{});
    std::vector<unsigned char> bytes;
    u_char* a = Archive({{1, 2, Bytes(16, 1)}, {2, 2, Bytes(16, 2)}, {3, 2, Bytes(16, 3)}}, &bytes);
    u_int size = static_cast<u_int>(bytes.size());
    // Row 1 points past the end, row 2 runs over it.
    *Word(a, CdDarRowOffset(1) + 8) = 0x7FFFFFF0;
    *Word(a, CdDarRowOffset(2) + 12) = 17;
    EXPECT_EQ(DarAddSize(a, size), 0);
    EXPECT_NE(DarDataAddress(1), nullptr);
    EXPECT_EQ(DarDataAddress(2), nullptr);
    EXPECT_EQ(DarDataAddress(3), nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(DarNEntries(), 1);
    calls.clear();
    DarDel(a);
    EXPECT_EQ(calls.size(), 1u) << "only the registered entry leaves";
    EXPECT_EQ(DarNEntries(), 0);

    // A table that does not lie inside the archive refuses it whole, and the
    // refusal names the archive by its number (unreadable in a header cut
    // short), never by a host address.
    struct Case {
        const char* what;
        u_int n_data, offset, size;
        const char* said;
    };
    const Case cases[] = {
        {"n_data beyond the size", 1000, 32, size, "DarAdd: archive 77: entry table outside the archive"},
        {"table offset beyond the size", 3, 0xFFFFFFF0, size, "DarAdd: archive 77: entry table outside"},
        {"shorter than a header", 0, 32, 16, "DarAdd: archive 0: entry table outside"},
        {"misaligned table", 3, 33, size, "DarAdd: archive 77: entry table outside"},
    };
    for (const Case& c : cases) {
        u_char* b = Archive({{9, 2, Bytes(16, 9)}, {10, 2, Bytes(16, 9)}, {11, 2, Bytes(16, 9)}});
        *Word(b, 12) = 77;
        *Word(b, 16) = c.n_data;
        *Word(b, 20) = c.offset;
        calls.clear();
        EePrintfClear();
        EXPECT_EQ(DarAddSize(b, c.size), -1) << c.what;
        EXPECT_EQ(DarNArchives(), 0) << c.what;
        EXPECT_TRUE(calls.empty()) << c.what;
        std::string said;
        for (const std::string& line : EePrintfLog()) said += line;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
    }
}

TEST_F(Dar, DeletingDoesNotTrustATableOverwrittenSinceItsAdd) {
    // Entries can overlap the table and be fixed up in place while loaded:
    // the archive still leaves whole, each entry through the kind it came with.
    SetAllKinds(std::make_integer_sequence<int, 8>{});
    u_char* a = Archive({{1, 2, Bytes(16, 1)}, {2, 3, Bytes(16, 2)}});
    ASSERT_EQ(DarAdd(a), 0);
    void* d1 = DarDataAddress(1);
    void* d2 = DarDataAddress(2);
    *Word(a, CdDarRowOffset(0)) = 500;       // number
    *Word(a, CdDarRowOffset(1) + 4) = 6;     // kind
    *Word(a, CdDarRowOffset(1) + 8) += 16;   // offset
    *Word(a, 16) = 0;                        // n_data
    calls.clear();
    DarDel(a);
    EXPECT_EQ(DarDataAddress(1), nullptr);
    EXPECT_EQ(DarDataAddress(2), nullptr);
    EXPECT_EQ(DarNEntries(), 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, 2);
    EXPECT_EQ(calls[0].data, d1);
    EXPECT_EQ(calls[1].kind, 3);
    EXPECT_EQ(calls[1].data, d2);
}

TEST_F(Dar, AFileShorterThanAHeaderIsNotRead) {
    // Its header is not read at all: a block of exactly that many bytes.
    for (u_int size : {0u, 16u}) {
        void* p = EeMemalign(16, size);
        EXPECT_EQ(DarAddSize(p, size), -1) << size;
        EeMemFree(p);
    }
    EXPECT_EQ(DarNArchives(), 0);
}

TEST_F(Dar, QuitUnregistersWhatOwnersLeft) {
    SetAllKinds(std::make_integer_sequence<int, 8>{});
    u_char* a = Archive({{1, 4, Bytes(4, 1)}});
    u_char* b = Archive({{2, 5, Bytes(4, 2)}});
    DarAdd(a);
    DarAdd(b);
    calls.clear();
    DarQuit();
    // Most recent first, each entry leaving through its kind.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, 5);
    EXPECT_EQ(calls[1].kind, 4);
    EXPECT_EQ(DarNArchives(), 0);
    EXPECT_EQ(DarNEntries(), 0);
    EXPECT_EQ(DarDataAddress(1), nullptr);
}

TEST_F(Dar, LookupsByDataAddress) {
    // 9 holds no bytes, so its data lie where 11's begin: the lower bucket
    // answers for the shared address.
    u_char* a = Archive({{7, 0, {1, 2, 3}}, {9, 0, {}}, {11, 0, Bytes(17, 4)}, {135, 0, Bytes(5, 5)}});
    u_char* b = Archive({{1000, 0, Bytes(8, 0xB)}});
    DarAdd(a);
    DarAdd(b);
    const struct {
        u_int no;
        u_int size;
        int answer;
    } cases[] = {{7, 3, 7}, {9, 0, 9}, {11, 0, 9}, {135, 5, 135}, {1000, 8, 1000}};
    for (const auto& c : cases) {
        void* p = DarDataAddress(c.no);
        EXPECT_EQ(DarDataSizeAt(p), c.size) << c.no;
        EXPECT_EQ(DarDataNoAt(p), c.answer) << c.no;
        EXPECT_TRUE(DarDataIsEntry(p)) << c.no;
    }
    // Only an entry's first byte is its address.
    EXPECT_FALSE(DarDataIsEntry(static_cast<u_char*>(DarDataAddress(7)) + 1));
    EXPECT_EQ(DarDataNoAt(nullptr), -1);
    EXPECT_EQ(DarDataSizeAt(nullptr), 0u);

    void* seven = DarDataAddress(7);
    void* thousand = DarDataAddress(1000);
    DarDel(a);
    EXPECT_FALSE(DarDataIsEntry(seven));
    EXPECT_EQ(DarDataNoAt(thousand), 1000);
    DarAdd(a);
    DarAdd(a);   // registered twice: the older registration answers
    EXPECT_EQ(DarDataNoAt(seven), 7);
    EXPECT_EQ(DarDataSizeAt(seven), 3u);
    DarDel(a);
    DarDel(a);
    DarDel(b);
    EXPECT_FALSE(DarDataIsEntry(thousand));
}
