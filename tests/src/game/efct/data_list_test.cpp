// Resource lists: reference counts by name, refresh through the archive,
// the bone data's one-time fix, grouping by kind.
#include <cstring>
#include <string>

#include "src/game/efct/efct_data_list.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/efct/efct_fixture.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/bytes.h"
#include "zu/sys/zu_memory.h"

namespace efcttest {
namespace {

using DataList = EfctDarTest;

// The second add returns the first pointer and only raises the count, so its own 16-byte block
// never enters the list and is left to the fixture to free. Both deletes return null, while a
// reference remains and when the last one goes, because the caller gets no texture to free.
TEST_F(DataList, SameNameCountsOneNodeAndTheListNeverOwnsTextures) {
    void* tex = Alloc(16);
    EXPECT_EQ(EfctBasicControlWorkAddTexData(tex, "fire", 0), tex);
    EXPECT_EQ(EfctBasicControlWorkAddTexData(Alloc(16), "fire", 0), tex) << "the listed data";
    EfctDataList* top = EfctBasicControlWorkGetTexDataListTop();
    ASSERT_EQ(EfctDataListGetKeyNoDataNums(top, EFCT_DATA_TYPE_TEX), 1);
    EXPECT_EQ(top->next->count, 2u);
    EXPECT_EQ(EfctBasicControlWorkDeleteTexData(tex, "fire"), nullptr);
    EXPECT_EQ(EfctBasicControlWorkDeleteTexData(tex, "fire"), nullptr) << "texture data belong to their file";
    EXPECT_TRUE(EfctDataListCheckBottom(top));
    EXPECT_EQ(EfctBasicControlWorkLoadTexData("fire"), nullptr);
    EXPECT_EQ(EfctBasicControlWorkDeleteTexData(tex, "fire"), nullptr) << "not listed";
}

// 300 references do not fit in eight bits: a byte count would hold 300 - 256 = 44 and lose the
// node during the 299 deletes. The last delete finds no node and must do no harm.
TEST_F(DataList, CountsDoNotWrapPastByteRange) {
    void* tex = Alloc(16);
    for (int i = 0; i < 300; i++) EfctBasicControlWorkAddTexData(tex, "many", 0);
    for (int i = 0; i < 299; i++) EfctBasicControlWorkDeleteTexData(tex, "many");
    EXPECT_EQ(EfctBasicControlWorkLoadTexData("many"), tex) << "one reference is left";
    EfctBasicControlWorkDeleteTexData(tex, "many");
    EfctBasicControlWorkDeleteTexData(tex, "many");
    EXPECT_EQ(EfctBasicControlWorkLoadTexData("many"), nullptr);
}

TEST_F(DataList, DeleteLeavingReferencesTakesTheEntrysNewAddress) {
    archive_ = DarFixtureAdd({{700, 0, mk::Bytes(16, 7)}});
    void* old = Alloc(16);   // where the entry lay when it was listed
    EfctBasicControlWorkAddTexData(old, "moved", 700);
    // A second reference keeps the node alive through the delete below, which can then refresh its
    // address from entry 700.
    EfctBasicControlWorkAddTexData(old, "moved", 700);
    EXPECT_EQ(EfctBasicControlWorkDeleteTexData(old, "moved"), nullptr);
    EfctDataList* node = EfctDataListSearchByName(EfctBasicControlWorkGetTexDataListTop(), "moved");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->data, DarDataAddress(700));
    EXPECT_EQ(EfctDataListCheckInvalidData(node), 0);
    EXPECT_EQ(EfctBasicControlWorkLoadTexData("moved"), DarDataAddress(700)) << "loads look the entry up";
}

// The word at byte 12 is an offset from the start of the bone data until the first load turns it
// into an address and sets byte 4. 16 lies inside the 32-byte entry, while 32 is the first byte
// past it and is refused.
TEST_F(DataList, BoneDataInnerOffsetIsFixedOnceAndCheckedAgainstItsEntry) {
    mk::Bytes good(32, 0), outside(32, 0);
    mk::SetU32(good, 12, 16);
    mk::SetU32(outside, 12, 32);
    archive_ = DarFixtureAdd({{800, 0, good}, {801, 0, outside}});
    u8* bone = static_cast<u8*>(DarDataAddress(800));
    EfctBasicControlWorkAddBoneData(bone, "spine", 800);
    // A load that converted again would take the finished address for an offset, so repeated loads
    // must leave the word alone.
    for (int i = 0; i < 3; i++) EXPECT_EQ(EfctBasicControlWorkLoadBoneData("spine"), bone);
    u32 fixed;
    std::memcpy(&fixed, bone + 12, 4);
    EXPECT_EQ(bone[4], 1);
    EXPECT_EQ(fixed, EeAddr(bone + 16));

    EfctBasicControlWorkAddBoneData(DarDataAddress(801), "tail", 801);
    EXPECT_EQ(EfctBasicControlWorkLoadBoneData("tail"), nullptr) << "its offset lies past the entry";
    EXPECT_EQ(static_cast<u8*>(DarDataAddress(801))[4], 0);
}

TEST_F(DataList, StoredBoneDataIsSizedFirstAndItsWordAlwaysAnOffset) {
    // Byte 4 and the word at 12 as stored: a stored 1 does not make the word
    // an address. The entry is 32 bytes unless said otherwise.
    struct Case {
        const char* what;
        size_t size;
        u8 byte4;
        // The word at byte 12. 8 falls in the 16-byte header, 18 is inside the entry but
        // misaligned, and 0x7FFFFFF0 is far past 32 bytes, so all three are refused; 0 stands for
        // no table and loads.
        u32 word;
        bool loads;
        u32 table;   // the table's offset once loaded, 0 for none
    } cases[] = {
        {"empty", 0, 0, 0, false, 0},
        {"shorter than its header", 12, 0, 0, false, 0},
        {"byte 4 set, an address outside", 32, 1, 0x7FFFFFF0u, false, 0},
        {"byte 4 set, an offset inside", 32, 1, 16, true, 16},
        {"byte 4 set, no table", 32, 1, 0, true, 0},
        {"an offset into the header", 32, 0, 8, false, 0},
        {"an offset out of step", 32, 0, 18, false, 0},
    };
    // Each case takes a new entry number and a new name, so a node left by an earlier case cannot
    // answer for it.
    uint32_t no = 810;
    for (const Case& c : cases) {
        mk::Bytes b(c.size, 0);
        // Shorter entries have no room for the word at bytes 12 to 15, and writing it would run
        // past the vector.
        if (c.size >= 16) {
            b[4] = c.byte4;
            mk::SetU32(b, 12, c.word);
        }
        DarFixtureRelease(archive_);
        archive_ = DarFixtureAdd({{no, 0, b}});
        u8* bone = static_cast<u8*>(DarDataAddress(no));
        EfctBasicControlWorkAddBoneData(bone, c.what, static_cast<int>(no));
        // The second load meets data already converted or already refused and must give the same
        // answer.
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(EfctBasicControlWorkLoadBoneData(c.what) != nullptr, c.loads) << c.what << ", load " << i;
        }
        if (c.loads) {
            u32 fixed;
            std::memcpy(&fixed, bone + 12, 4);
            EXPECT_EQ(fixed, c.table ? EeAddr(bone + c.table) : 0u) << c.what;
        }
        no++;
    }
}

// tex1 opens its kind at the bottom, anim2 goes right after anim1, and anim3 then goes between
// those two, which gives anim1 anim3 anim2 tex1.
TEST_F(DataList, NewNodesGoRightAfterTheFirstOfTheirKind) {
    EfctDataList* top = EfctDataListCreate();
    EfctDataListInitTop(top);
    void* a = Alloc(4);
    EfctDataListAddData(top, a, "anim1", 0, EFCT_DATA_TYPE_ANIM);
    EfctDataListAddData(top, a, "tex1", 1, EFCT_DATA_TYPE_TEX);
    EfctDataListAddData(top, a, "anim2", 1, EFCT_DATA_TYPE_ANIM);
    EfctDataListAddData(top, a, "anim3", 1, EFCT_DATA_TYPE_ANIM);
    std::string order;
    for (EfctDataList* n = top; !EfctDataListCheckBottom(n);) order += (n = n->next)->name + std::string(" ");
    EXPECT_EQ(order, "anim1 anim3 anim2 tex1 ");
    EXPECT_EQ(EfctDataListSearchBottom(top)->name, std::string("tex1"));
    EXPECT_EQ(EfctDataListSearchTop(EfctDataListSearchBottom(top)), top);

    // The callback walk stops at the first 0; owned data are handed back.
    int calls = 0;
    // The callback returns 1 on its first call and 0 on its second, so only two of the four nodes
    // are visited.
    EfctDataListCallBack(top->next, nullptr, [](EfctDataList*, void* n) -> int { return ++*static_cast<int*>(n) < 2; },
                         &calls);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(EfctDataListDecData(top, "anim1", nullptr), a) << "added with noDel 0";
    // Static, because a lambda that converts to a plain function pointer cannot capture a local.
    static int destroyed;
    destroyed = 0;
    // The nodes still listed were added with noDel 1, so this is the one entry whose data get
    // destroyed.
    EfctDataListAddData(top, Alloc(4), "owned", 0, EFCT_DATA_TYPE_MOTION);
    EfctDataListDestroyAllList(top, 1, [](void*) { destroyed++; });
    EXPECT_EQ(destroyed, 1) << "only data the list owns";
}

}  // namespace
}  // namespace efcttest
