// Map event points and map event elements.
#include "map_fixture.h"
#include "src/game/g_event_map.h"
#include "src/game/g_map_event.h"
#include "src/sys/s_dar.h"

using maptest::HasMessage;
using maptest::HeapFile;
using maptest::rec;
using namespace mk;

namespace {

// Each test gets a freshly initialised event module and leaves it released, so bound files and
// counts do not carry over to the next one. The record is emptied after the init call, so message
// checks see only what the test itself caused.
class MapEvent : public testing::Test {
protected:
    void SetUp() override {
        gMapEventInit();
        rec = {};
    }
    void TearDown() override { gMapEventRelease(); }
};

// Two character points and one effect point; local index 1 has no point.
Bytes TwoBlocks() {
    // Each entry is type, local index, then position with the Y rotation in w. The last argument
    // sizes the local index table: four entries, 0 to 3. The table starts at byte 16 with 4 bytes
    // per entry, so the first block lies at 16 + 4 x 4 = 32; the damage test relies on these
    // offsets.
    return BuildEvents({{MAP_EVENT_TYPE_CHARA, 0, {1, 2, 3, 0.25f}},
                        {MAP_EVENT_TYPE_CHARA, 2, {4, 5, 6, 0.5f}},
                        {MAP_EVENT_TYPE_EFFECT, 3, {7, 8, 9, 0.75f}}},
                       4);
}

TEST_F(MapEvent, PointsByLocalIndexAndByType) {
    HeapFile f(TwoBlocks());
    gMapEventBindBinary(f.data);
    EXPECT_EQ(gMapEventGetNum(), 3);
    EXPECT_EQ(gMapEventGetNumType(MAP_EVENT_TYPE_CHARA), 2);
    EXPECT_EQ(gMapEventGetNumType(MAP_EVENT_TYPE_EFFECT), 1);
    EXPECT_EQ(gMapEventGetNumType(9), 0);
    EXPECT_EQ(gMapEventGetType(3), MAP_EVENT_TYPE_EFFECT);
    zuFVec pos = {};
    gMapEventGetPositionFromIndex(2, &pos);
    EXPECT_EQ(pos.x, 4.0f);
    EXPECT_EQ(gMapEventGetRotateYFromIndex(3), 0.75f) << "the rotation is pos.w";
    // Typed getters count within one type. Effect 0 is therefore the point at local index 3, whose
    // z is 9.
    gMapEventGetEffectPositionFromIndex(0, &pos);
    EXPECT_EQ(pos.z, 9.0f);
    EXPECT_EQ(gMapEventGetCharaRotateYFromIndex(1), 0.5f);
    EXPECT_EQ(gMapEventGetIndexFromTypeIndex(MAP_EVENT_TYPE_CHARA, 1), 2);

    // Local indexes without a point, outside the table or of the wrong type.
    for (int bad : {1, 4, -1, 100000}) {
        rec.messages.clear();
        // The sentinel shows that a failed lookup leaves the caller's vector untouched instead of
        // zeroing it.
        pos = {-5, -5, -5, -5};
        EXPECT_EQ(gMapEventGetType(bad), MAP_EVENT_INVALID) << bad;
        gMapEventGetPositionFromIndex(bad, &pos);
        EXPECT_EQ(pos.x, -5.0f) << bad;
        EXPECT_TRUE(HasMessage("Invalid local index : " + std::to_string(bad) + "\n")) << bad;
        EXPECT_EQ(gMapEventGetRotateYFromIndex(bad), 0.0f);
        EXPECT_EQ(gMapEventGetParentFromIndex(bad), -1);
        EXPECT_TRUE(HasMessage("Invalid local index\n"));
    }
    // Local index 0 exists but is a character point, which carries neither radius nor parent. The
    // getters answer 0 and -1 and log a message of their own.
    EXPECT_EQ(gMapEventGetRadiusFromIndex(0), 0.0f);
    EXPECT_TRUE(HasMessage("Cannot get event-info radius\n"));
    EXPECT_EQ(gMapEventGetParentFromIndex(0), -1);
    EXPECT_TRUE(HasMessage("Cannot get event-info link_index\n"));
    // Ranks beyond the type's points answer nothing.
    EXPECT_EQ(gMapEventGetIndexFromTypeIndex(MAP_EVENT_TYPE_CHARA, 2), -1);
    EXPECT_EQ(gMapEventGetNullRotateYFromIndex(0), 0.0f);

    gMapEventRelease();
    EXPECT_EQ(gMapEventGetNum(), 0);
    EXPECT_EQ(gMapEventGetNumType(MAP_EVENT_TYPE_CHARA), 0);
    // With nothing bound the answer is -1, unlike the 0 given for a bad index while a file is
    // bound.
    EXPECT_EQ(gMapEventGetRotateYFromIndex(0), -1.0f) << "no file";
}

TEST_F(MapEvent, SecondFileCountsButLocalGettersReadTheFirst) {
    HeapFile a(TwoBlocks());
    HeapFile b(BuildEvents({{MAP_EVENT_TYPE_LINK, 0, {10, 0, 0, 0}, 3.5f}, {MAP_EVENT_TYPE_NULL, 1, {}, 0, 7}}, 2));
    gMapEventBindBinary(a.data);
    gMapEventBindBinary(b.data);
    EXPECT_EQ(gMapEventGetNum(), 5);
    EXPECT_EQ(gMapEventGetNumType(MAP_EVENT_TYPE_LINK), 1);
    EXPECT_EQ(gMapEventGetType(0), MAP_EVENT_TYPE_CHARA) << "first file";
    // The search by type runs over both files, but the result is an index local to the second one.
    // Passing that 1 to a local getter would ask the first file, where index 1 has no point.
    EXPECT_EQ(gMapEventGetIndexFromTypeIndex(MAP_EVENT_TYPE_NULL, 0), 1);

    // Read alone, the second file's own getters work.
    gMapEventRelease();
    gMapEventBindBinary(b.data);
    EXPECT_EQ(gMapEventGetRadiusFromIndex(0), 3.5f);
    EXPECT_EQ(gMapEventGetParentFromIndex(1), 7);
}

TEST_F(MapEvent, DamagedFilesAreRefused) {
    const Bytes good = TwoBlocks();
    // Each case overwrites one 32-bit value in a good file. Offset 8 is in the file header; 32, 36
    // and 40 are the first block's type, record count and extent.
    struct Case {
        const char* name;
        size_t offset;
        s32 value;
    } cases[] = {
        {"offset table past the end", 8, 4096},
        {"block past the end", 32 + 8, 4096},
        {"type 7", 32, 7},
        {"no records", 32 + 4, 0},
    };
    for (const Case& k : cases) {
        Bytes b = good;
        std::memcpy(&b[k.offset], &k.value, 4);
        HeapFile f(b);
        gMapEventBindBinary(f.data);
        // A refused file leaves nothing bound, so the loop needs no release between cases.
        EXPECT_EQ(gMapEventGetNum(), 0) << k.name;
        EXPECT_EQ(gMapEventGetType(0), MAP_EVENT_INVALID) << k.name;
    }
    // An offset entry pointing past the file answers as an empty entry.
    Bytes b = good;
    const u32 far = 4096;
    // Byte 16 is the table entry of local index 0. Only that lookup is lost: the blocks are
    // intact, so the file is bound and still counts three points.
    std::memcpy(&b[16], &far, 4);
    HeapFile f(b);
    gMapEventBindBinary(f.data);
    EXPECT_EQ(gMapEventGetNum(), 3);
    EXPECT_EQ(gMapEventGetType(0), MAP_EVENT_INVALID);
}

TEST(MapElement, ElementsByNumber) {
    // The first field is the type, the second the element number and the third val1. Number 5
    // appears twice, and 64 and 65535 have no lookup, yet the count below still includes all five
    // records.
    std::vector<GEventMapElement> e = {{4, 5, 1, 0, 0, 0, 0, 0}, {3, 2, 0, 0, 0, 0, 0, 0}, {4, 5, 9, 0, 0, 0, 0, 0},
                                       {4, 64, 0, 0, 0, 0, 0, 0}, {4, 65535, 0, 0, 0, 0, 0, 0}};
    HeapFile f(BuildElements(e));
    EXPECT_EQ(gEventSetMapElement(f.data), 0);
    EXPECT_EQ(gEventGetMapElementNum(), 5);
    ASSERT_NE(gEventGetMapElementData(5), nullptr);
    EXPECT_EQ(gEventGetMapElementData(5)->val1, 9) << "the later element 5";
    EXPECT_EQ(gEventGetMapElementData(2)->type, 3);
    EXPECT_EQ(gEventGetMapElementData(0), nullptr) << "unused number below the count";
    EXPECT_EQ(gEventGetMapElementData(64), nullptr);
    EXPECT_EQ(gEventGetMapElementData(-1), nullptr);
    EXPECT_EQ(gEventCheckMapEvent(0), 0);

    // Binding an empty table succeeds and replaces the earlier one, so element 5 can no longer be
    // found.
    HeapFile none(BuildElements({}));
    EXPECT_EQ(gEventSetMapElement(none.data), 0);
    EXPECT_EQ(gEventGetMapElementNum(), 0);
    EXPECT_EQ(gEventGetMapElementData(5), nullptr);
    EXPECT_EQ(gEventSetMapElement(nullptr), 1);
}

TEST(MapElement, CountBeyondItsArchiveEntryIsCut) {
    DarInit();
    // The count says 40, the entry holds 2 elements.
    Bytes data = BuildElements({{4, 1, 0, 0, 0, 0, 0, 0}, {4, 2, 0, 0, 0, 0, 0, 0}});
    const u16 n = 40;
    // The element count is the 16-bit value at byte 6.
    std::memcpy(&data[6], &n, 2);
    Bytes dar;
    std::string error;
    // Entry 78 holds element 3 and follows entry 77. Trusting the count of 40 would run on into
    // it, so a lookup of 3 that finds nothing proves the cut.
    ASSERT_TRUE(CdDarBuild({{77, 0, data}, {78, 0, BuildElements({{4, 3, 0, 0, 0, 0, 0, 0}})}}, 0, dar, error));
    HeapFile f(dar);
    ASSERT_EQ(DarAdd(f.data), 0);
    gEventSetMapElement(DarDataAddress(77));
    EXPECT_EQ(gEventGetMapElementNum(), 2);
    EXPECT_NE(gEventGetMapElementData(2), nullptr);
    EXPECT_EQ(gEventGetMapElementData(3), nullptr) << "the next entry's element is not read";
    DarDel(f.data);
    DarQuit();
}

}  // namespace
