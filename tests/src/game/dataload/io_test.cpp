// Whole-file reads from the development host.
#include "../../sys/data/data_fixture.h"
#include "src/map3d/debug/io.h"

namespace {

class Io : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        IoInit();
    }
};

}  // namespace

TEST_F(Io, Load0ReadsWholeFilesAndRemembersTheLast) {
    Start();
    WriteFile(host + "/dbg/a.bin", Pattern(3000, 1));
    WriteFile(host + "/b.bin", Pattern(4097, 2));

    u_char* a = static_cast<u_char*>(Load0("dbg/a.bin"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::memcmp(a, Pattern(3000, 1).data(), 3000), 0);
    // The 3000 file bytes are followed by zeros up to the rounded size and for 64 bytes past it.
    // Sizes step by 2048: 3000 gives 4096, 4097 gives 6144.
    for (int i = 3000; i < 4096 + 64; i++) ASSERT_EQ(a[i], 0) << i;
    EXPECT_EQ(Load0Size("dbg/a.bin"), 4096);
    EXPECT_EQ(Load0Size("b.bin"), 6144);

    // The remembered size holds until the next Load0.
    WriteFile(host + "/dbg/a.bin", Pattern(10000, 1));
    EXPECT_EQ(Load0Size("dbg/a.bin"), 4096);
    // Even a failed load replaces the remembered entry, so a.bin is measured afresh on the next
    // line: 10000 rounds up to 5 * 2048 = 10240.
    EXPECT_EQ(Load0("missing.bin"), nullptr);
    EXPECT_EQ(Load0Size("dbg/a.bin"), 10240);
    EXPECT_EQ(Load0Size("missing.bin"), 0);
    EXPECT_EQ(Load0(nullptr), nullptr);

    zuFree(a);
    EXPECT_EQ(zuMemBlockCount(), heap_blocks);
}
