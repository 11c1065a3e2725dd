// Map sound entries and emitter points: binding, the type check, the
// listener position, group queries, point buffers and debug crosses, and
// blocks whose tables leave them.
#include <vector>

#include "mapfx_fixture.h"
#include "src/game/g_map_emitter.h"
#include "src/game/g_map_sound.h"
#include "tools/lib/mapelem_effect_builder.h"

using fxtest::rec;

namespace {

// Positions handed to the wrapped cross drawing, one entry per call and in call order. SetUp
// empties it, so a test counts only its own draws.
std::vector<zuFVec> axes;

}  // namespace

// With the linker's --wrap option, calls to ddAxis2 land here instead of drawing. Each cross must
// come without a matrix and at scale 10.
extern "C" void __wrap__Z7ddAxis2PA4_KfPK6zuFVecf(const float (*mat)[4], const zuFVec* pos, float scale) {
    EXPECT_EQ(mat, nullptr);
    EXPECT_EQ(scale, 10.0f);
    axes.push_back(*pos);
}

namespace {

using mk::SoundEntry;

class MapElements : public testing::Test {
protected:
    void SetUp() override {
        zuInitHeap();
        // The baseline is taken once the heap exists but before a test binds anything, so TearDown
        // can tell whether every block came back.
        blocks = zuMemBlockCount();
        rec = {};
        axes.clear();
        gMapSoundInit();
        gMapEmitterRelease();
    }
    void TearDown() override {
        gMapSoundRelease();
        gMapEmitterRelease();
        // The modules drop their bindings first, because the bound blocks belong to Heap and are
        // freed here; only after that can the count match the baseline.
        Heap.Free();
        EXPECT_EQ(zuMemBlockCount(), blocks);
    }
    int Invalid() const {
        int n = 0;
        // Each exact match adds 1, so the result is the number of entries reported since SetUp.
        for (const std::string& s : rec.printed) n += s == "type : Invalid!\n";
        return n;
    }
    envtest::HeapCopies Heap;
    int blocks = 0;
};

TEST_F(MapElements, SoundEntriesBindAndReportBadTypesOnce) {
    EXPECT_EQ(gMapSoundGetBinary(), nullptr);
    void* empty = Heap(mk::SoundFile({}));
    gMapSoundBindBinary(empty);
    EXPECT_EQ(gMapSoundGetBinary(), empty);
    EXPECT_EQ(Invalid(), 0);

    SoundEntry bad;
    bad.type = 3;
    // One invalid type between two valid ones: exactly one report is expected, and the file is
    // bound all the same.
    void* mixed = Heap(mk::SoundFile({SoundEntry(), bad, {SE_PRIM_BOUNDING_CUBE}}));
    gMapSoundBindBinary(mixed);
    EXPECT_EQ(Invalid(), 1);
    EXPECT_EQ(gMapSoundGetBinary(), mixed) << "bound in spite of the bad entry";
    gMapSoundUpdate();
    gMapSoundRelease();
    EXPECT_EQ(gMapSoundGetBinary(), nullptr);

    const float target[4] = {1, 2, 3, 4};
    // Set after the release, so the position must work with no sound file bound; all four
    // components, w included, come back.
    gMapSoundSetTargetPosition(target);
    const float* got = gMapSoundGetTargetPosition();
    for (int i = 0; i < 4; i++) EXPECT_EQ(got[i], target[i]);
}

TEST_F(MapElements, SoundBlockWhoseEntriesLeaveItIsRefused) {
    mk::Bytes b = mk::SoundFile({SoundEntry(), SoundEntry()});
    struct Case {
        size_t at;
        u32 value;
    } cases[] = {
        {0, 0x40000000},                      // more offsets than the block holds
        {16 + 4, 0x7FFFFFF0},                 // an entry beyond the end
        {16 + 4, static_cast<u32>(b.size()) - 8},   // an entry cut short by the end
    };
    // Each case patches one u32 of a valid two-entry block. The offsets start at byte 16, so 16 +
    // 4 is the second entry's; size - 8 leaves only 8 bytes for that entry.
    for (const Case& c : cases) {
        mk::Bytes bad = b;
        mk::PutAt(bad, c.at, c.value);
        // The intact block goes first, so the null below proves that a refusal also drops the
        // earlier binding.
        gMapSoundBindBinary(Heap(b));
        gMapSoundBindBinary(Heap(bad));
        EXPECT_EQ(gMapSoundGetBinary(), nullptr) << c.at;
    }
    EXPECT_EQ(Invalid(), 0) << "nothing of a refused block is read";
}

TEST_F(MapElements, EmitterGroupsAndPoints) {
    // Nothing bound: every query answers 0 or null and nothing is drawn.
    EXPECT_EQ(gMapEmitterGetGroupNum(), 0);
    EXPECT_EQ(gMapEmitterGetGroupMax(), 0);
    EXPECT_EQ(gMapEmitterGetVertexNum(0), 0);
    EXPECT_EQ(gMapEmitterGetVertexBuffer(0), nullptr);
    gMapEmitterDraw(0);
    EXPECT_TRUE(axes.empty());

    unsigned char* data = static_cast<unsigned char*>(Heap(mk::SampleEmitterFile()));
    gMapEmitterBindBinary(data);
    // Three groups give a max of 2, while both queries read 0 with nothing bound.
    EXPECT_EQ(gMapEmitterGetGroupNum(), 3);
    EXPECT_EQ(gMapEmitterGetGroupMax(), 2);
    EXPECT_EQ(gMapEmitterGetVertexNum(0), 3);
    ASSERT_NE(gMapEmitterGetVertexBuffer(0), nullptr);
    EXPECT_EQ(gMapEmitterGetVertexBuffer(0)[1].x, 50.0f);
    EXPECT_EQ(gMapEmitterGetVertexBuffer(1), nullptr) << "offset 0: no points";
    gMapEmitterDraw(0);
    // Group 1 has no points, so the three crosses all come from group 0.
    gMapEmitterDraw(1);
    ASSERT_EQ(axes.size(), 3u);
    EXPECT_EQ(axes[2].x, 100.0f);

    // A group counted with points but stored without any has no buffer.
    EfctEmitterTable t = {0, 5};
    // Table entries are 8 bytes, offset then count, so this overwrites entry 1 inside the bound
    // block. The new count shows without another bind: the queries read the caller's memory, not a
    // copy.
    std::memcpy(data + sizeof(EfctEmitterHeader) + 8, &t, sizeof t);
    EXPECT_EQ(gMapEmitterGetVertexNum(1), 5);
    EXPECT_EQ(gMapEmitterGetVertexBuffer(1), nullptr);
    // The count is 5 here, so the draw has to stop on the missing buffer rather than on the count.
    gMapEmitterDraw(1);
    EXPECT_EQ(axes.size(), 3u);

    gMapEmitterRelease();
    EXPECT_EQ(gMapEmitterGetGroupNum(), 0);
}

TEST_F(MapElements, EmitterBlockWhosePointsLeaveItIsRefused) {
    const mk::Bytes good = mk::SampleEmitterFile();
    struct Case {
        size_t at;
        u32 value;
    } cases[] = {
        {8, 1000},                                                  // table beyond the block
        {sizeof(EfctEmitterHeader) + 4, 1000},                      // points beyond the block
        {sizeof(EfctEmitterHeader), static_cast<u32>(good.size())}, // points start at the end
        {sizeof(EfctEmitterHeader), 20},                            // points not on quadwords
    };
    for (const Case& c : cases) {
        mk::Bytes bad = good;
        mk::PutAt(bad, c.at, c.value);
        // As with the sounds, a good block is bound first so that 0 groups can only come from the
        // refusal.
        gMapEmitterBindBinary(Heap(good));
        gMapEmitterBindBinary(Heap(bad));
        EXPECT_EQ(gMapEmitterGetGroupNum(), 0) << c.at;
    }
    // A good block still binds after the refusals. Indexes outside its three groups, on either
    // side, answer 0 or null.
    gMapEmitterBindBinary(Heap(good));
    EXPECT_EQ(gMapEmitterGetVertexNum(7), 0) << "a group beyond the table";
    EXPECT_EQ(gMapEmitterGetVertexBuffer(-1), nullptr);
}

}  // namespace
