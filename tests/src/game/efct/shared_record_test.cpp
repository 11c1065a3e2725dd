// Records of two types named by one offset: each type's fix reads the other's
// rewritten words as its own fields, so the binary is refused whole.
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_aura_epu.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_magic_control_epu.h"
#include "src/game/efct/efct_sphere_epu.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/efct/efct_fixture.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/bytes.h"
#include "zu/sys/zu_memory.h"

namespace efcttest {
namespace {

constexpr int BINARY_ENTRY = 9000;

// A root of type `rootId` with one child of type `childId`, both naming the
// record at 160 (`record`, followed by `tail`), in stored form.
mk::Bytes TwoNodesOneRecord(u16 rootId, u16 childId, const mk::Bytes& record, const mk::Bytes& tail) {
    constexpr u32 ROOT = 16, TABLE = 84, CHILD = 92, RECORD = 160;
    mk::Bytes b(RECORD + record.size() + tail.size(), 0);
    mk::SetU32(b, 4, static_cast<u32>(b.size()));
    mk::SetU32(b, 8, ROOT);
    for (u32 node : {ROOT, CHILD}) {
        mk::SetU16(b, node, node == ROOT ? rootId : childId);
        b[node + 2] = 1;   // stored
        mk::SetU32(b, node + 36, RECORD - node);
    }
    b[ROOT + 44] = 1;
    mk::SetU32(b, ROOT + 48, TABLE - ROOT);
    mk::SetU32(b, TABLE, CHILD - ROOT);
    std::memcpy(&b[RECORD], record.data(), record.size());
    std::memcpy(&b[RECORD + record.size()], tail.data(), tail.size());
    return b;
}

class SharedRecord : public EfctDarTest {
protected:
    bool Holds(const mk::Bytes& binary) {
        DarFixtureRelease(archive_);
        archive_ = DarFixtureAdd({{BINARY_ENTRY, 0, binary}});
        auto* bin = static_cast<EfctBinaryHeader*>(DarDataAddress(BINARY_ENTRY));
        return EfctBinaryHeaderClaimsHold(bin, DarDataSizeAt(bin)) != 0;
    }
};

// The added shadow's colour keys (56 at 56 from the record) are the sphere's
// radius keys too: the shadow's fix rewrites its colour-key offset (the
// sphere's slice counts), the sphere's its radius-key offset (the shadow's
// four key counts).
mk::Bytes ShadowAndSphereRecord() {
    mk::Bytes r(56, 0);
    r[5] = 1;              // shadow: character 1; sphere: one radius key
    mk::SetU32(r, 8, 56);  // shadow: colour keys; sphere: slice counts 56, 0
    r[24] = 56;            // shadow: 56 colour keys; sphere: radius keys at 56
    return r;
}

mk::Bytes Keys12(int n) {
    mk::Bytes k(12u * n, 0);
    for (int i = 0; i < n; i++) {
        mk::PutAt(k, 12u * i + 4, static_cast<float>(i));
        mk::SetU32(k, 12u * i + 8, 0x40404040u);
    }
    return k;
}

// The flash's colour keys lie past the record; to the model words 20 and 24
// are reserved, and its motion table (word 8, the flash's size keys) is none.
mk::Bytes FlashAndModelRecord() {
    mk::Bytes r(28, 0);
    mk::SetU32(r, 20, 28);   // flash: colour keys at 28
    r[24] = 1;               // flash: one colour key
    return r;
}

// A magic control at the root and an aura below it whose anger aura names
// the magic control's record (16 bytes) as a particle work (16 bytes too),
// when `merged`; otherwise the aura names none. The magic control rewrites
// nothing of its record (no table); its first word is the particle work's
// offset of 48 zero bytes.
mk::Bytes MagicControlRecordAsParticleWork(bool merged) {
    constexpr u16 MAGIC_CONTROL = 8, AURA = 41;
    constexpr u32 RECORD = 160, AURA_RECORD = RECORD + sizeof(EfctMagicControlInitData),
                  ZEROS = AURA_RECORD + sizeof(EfctAuraInitData);
    mk::Bytes record(sizeof(EfctMagicControlInitData), 0);
    mk::SetU32(record, 0, ZEROS - RECORD);
    mk::Bytes b = TwoNodesOneRecord(MAGIC_CONTROL, AURA, record, mk::Bytes(sizeof(EfctAuraInitData) + 48, 0));
    mk::SetU32(b, 92 + 36, AURA_RECORD - 92);   // the aura's own record
    if (merged) mk::SetU32(b, AURA_RECORD + offsetof(EfctAuraInitData, angerAura), RECORD - AURA_RECORD);
    return b;
}

}  // namespace

// Records of two types over one block are two claimants however alike their
// extents: the second is refused though the first rewrote none of its words.
TEST_F(SharedRecord, RecordsOfTwoTypesWithOneExtentMeet) {
    EfctMagicControlAttachECW();   // the fixture's own type holds the id otherwise
    EXPECT_TRUE(Holds(MagicControlRecordAsParticleWork(false))) << "each record on its own";
    EXPECT_FALSE(Holds(MagicControlRecordAsParticleWork(true)));
}

TEST_F(SharedRecord, TwoTypesOnOneRecordAreRefusedWhole) {
    constexpr u16 FLASH = 5, SPHERE = 13, MODEL = 36, ADD_SHADOW = 46;
    const struct {
        const char* what;
        mk::Bytes binary;
    } cases[] = {
        {"added shadow, then a sphere", TwoNodesOneRecord(ADD_SHADOW, SPHERE, ShadowAndSphereRecord(), Keys12(56))},
        {"sphere, then an added shadow", TwoNodesOneRecord(SPHERE, ADD_SHADOW, ShadowAndSphereRecord(), Keys12(56))},
        {"model, then a flash", TwoNodesOneRecord(MODEL, FLASH, FlashAndModelRecord(), Keys12(1))},
        {"flash, then a model", TwoNodesOneRecord(FLASH, MODEL, FlashAndModelRecord(), Keys12(1))},
    };
    for (const auto& c : cases) EXPECT_FALSE(Holds(c.binary)) << c.what;
}

// A binary made usable where it lies is taken again in usable form; once its
// archive is freed, another file read into the same place is stored data
// whatever its flags say.
TEST_F(SharedRecord, AFileReadWhereAUsableBinaryLayIsStored) {
    constexpr u16 SPHERE = 13;
    constexpr u32 ROOT = 16, RECORD = 84, KEYS = RECORD + sizeof(EfctSphereInitData);
    mk::Bytes stored(KEYS + 12 + 52, 0);   // a size of its own
    mk::SetU32(stored, 4, static_cast<u32>(stored.size()));
    mk::SetU32(stored, 8, ROOT);
    mk::SetU16(stored, ROOT, SPHERE);
    stored[ROOT + 2] = 1;
    mk::SetU32(stored, ROOT + 36, RECORD - ROOT);
    mk::SetU32(stored, RECORD + offsetof(EfctSphereInitData, colorKey), KEYS - RECORD);
    stored[RECORD + offsetof(EfctSphereInitData, colorKeyNums)] = 1;

    ASSERT_TRUE(Holds(stored));
    auto* bin = static_cast<EfctBinaryHeader*>(DarDataAddress(BINARY_ENTRY));
    ASSERT_NE(EfctBinaryHeaderUnserialize(bin, DarDataSizeAt(bin), 0), nullptr);
    const u32 where = EeAddr(bin);
    // The same tree in usable form, its colour keys far outside the binary.
    mk::Bytes forged(stored.size());
    std::memcpy(forged.data(), bin, forged.size());
    mk::SetU32(forged, RECORD + offsetof(EfctSphereInitData, colorKey), where + 0x100000);
    forged[RECORD + offsetof(EfctSphereInitData, colorKeyNums)] = 255;

    const bool holds = Holds(forged);
    ASSERT_EQ(EeAddr(DarDataAddress(BINARY_ENTRY)), where) << "the file lies where the usable binary lay";
    EXPECT_FALSE(holds);
}

// `count` copies of a stored one-sphere binary as archive entries from
// BINARY_ENTRY on, in one archive.
void LoadSpheres(void*& archive, int count) {
    constexpr u16 SPHERE = 13;
    constexpr u32 ROOT = 16, RECORD = 84;
    mk::Bytes stored(RECORD + sizeof(EfctSphereInitData), 0);
    mk::SetU32(stored, 4, static_cast<u32>(stored.size()));
    mk::SetU32(stored, 8, ROOT);
    mk::SetU16(stored, ROOT, SPHERE);
    stored[ROOT + 2] = 1;
    mk::SetU32(stored, ROOT + 36, RECORD - ROOT);
    std::vector<CdDarEntry> entries;
    for (int i = 0; i < count; i++) entries.push_back({static_cast<uint32_t>(BINARY_ENTRY + i), 0, stored});
    DarFixtureRelease(archive);
    archive = DarFixtureAdd(entries);
}

EfctBinaryHeader* Sphere(int i) {
    return static_cast<EfctBinaryHeader*>(DarDataAddress(static_cast<u_int>(BINARY_ENTRY + i)));
}

// Every binary made usable in place and still loaded is taken again, however
// many were made usable since.
TEST_F(SharedRecord, ALoadedUsableBinaryIsTakenAgainAfterManyOthers) {
    constexpr int LOADED = 300;
    LoadSpheres(archive_, LOADED);
    std::vector<EfctInitData*> roots;
    for (int i = 0; i < LOADED; i++) roots.push_back(EfctBinaryHeaderUnserialize(Sphere(i), DarDataSizeAt(Sphere(i)), 0));
    for (int i = 0; i < LOADED; i++) {
        ASSERT_NE(roots[i], nullptr);
        EXPECT_EQ(EfctBinaryHeaderUnserialize(Sphere(i), DarDataSizeAt(Sphere(i)), 0), roots[i]) << "binary " << i;
    }
}

// Whether a remembered binary's heap block still lives is one lookup: with
// hundreds remembered and a hundred thousand blocks newer than theirs, each
// binary made usable walked the blocks once per remembered one (seconds).
TEST_F(SharedRecord, MakingABinaryUsableLooksUpTheRememberedOnesBlocks) {
    constexpr int LOADED = 1200, BLOCKS = 100000;
    LoadSpheres(archive_, LOADED + 1);
    for (int i = 0; i < LOADED; i++) ASSERT_NE(EfctBinaryHeaderUnserialize(Sphere(i), DarDataSizeAt(Sphere(i)), 0), nullptr);
    std::vector<void*> blocks(BLOCKS);
    for (void*& p : blocks) p = zuMalloc(0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(EfctBinaryHeaderUnserialize(Sphere(LOADED), DarDataSizeAt(Sphere(LOADED)), 0), nullptr);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (void* p : blocks) zuFree(p);
    // Milliseconds under the sanitizers; the walks took seconds.
    EXPECT_LT(took, 0.5);
    EXPECT_EQ(EfctBinaryHeaderUnserialize(Sphere(0), DarDataSizeAt(Sphere(0)), 0), EfctBinaryHeaderGetData(Sphere(0)))
        << "still remembered";
}

// A sound tree of type-25 nodes without records: `width` children each,
// `levels` levels below the root (several MiB at 40 by 3).
mk::Bytes WideTree(u32 width, int levels) {
    std::vector<std::vector<u32>> children(1);
    std::vector<u32> level{0};
    for (int d = 0; d < levels; d++) {
        std::vector<u32> next;
        for (u32 p : level)
            for (u32 i = 0; i < width; i++) {
                children.emplace_back();
                const u32 c = static_cast<u32>(children.size() - 1);
                children[p].push_back(c);
                next.push_back(c);
            }
        level = next;
    }
    std::vector<u32> at;
    u32 end = 16;
    for (const auto& c : children) {
        at.push_back(end);
        end += 68 + (c.empty() ? 0 : 4 * static_cast<u32>(c.size() + 1));
    }
    mk::Bytes b(end, 0);
    mk::SetU32(b, 4, end);
    mk::SetU32(b, 8, 16);
    for (size_t i = 0; i < children.size(); i++) {
        const u32 p = at[i];
        mk::SetU16(b, p, 25);
        b[p + 2] = 1;
        if (children[i].empty()) continue;
        b[p + 44] = static_cast<u8>(children[i].size());
        mk::SetU32(b, p + 48, 68);
        for (size_t k = 0; k < children[i].size(); k++) mk::SetU32(b, p + 68 + 4 * k, at[children[i][k]] - p);
    }
    return b;
}

// A binary the engine heap holds, but whose check needs more than is left,
// is refused: the check does not halt the game.
TEST_F(SharedRecord, ALargeBinaryIsCheckedOrRefusedWithoutAHalt) {
    const mk::Bytes binary = WideTree(40, 3);
    EXPECT_EXIT(
        {
            Holds(binary);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// A data header that is its own effect binary, its model name read from the
// root node's bytes from its stored flag on: the name the detach reads is not
// the one the attach added, unless the file is refused.
TEST_F(SharedRecord, AHeaderNamingWordsItsBinaryRewritesIsRefused) {
    constexpr int ENTRY = 9001;
    constexpr u32 ROOT = 64, IDS = 1000;
    mk::Bytes b(0x10000, 0);
    mk::SetU32(b, 0, ENTRY);   // the binary: itself
    b[6] = 1;                  // one model; the binary's size, 0x10000
    b[8] = ROOT;               // events (not attached); the root's offset
    mk::SetU32(b, 24, IDS);    // model ids
    mk::SetU32(b, 44, ROOT + 2);   // model names: from the root's stored flag on
    mk::SetU32(b, IDS, 5);
    mk::SetU16(b, ROOT, 25);
    b[ROOT + 2] = 1;
    b[ROOT + 3] = 'A';
    std::memcpy(&b[ROOT + 4], "model", 5);
    DarFixtureRelease(archive_);
    archive_ = DarFixtureAdd({{ENTRY, 0, b}});
    const int blocks = zuMemBlockCount();
    const EfctInitData* root = EfctLoadingDataHeaderAttachAllData(ENTRY);
    EfctLoadingDataHeaderDetachAllData(ENTRY);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(zuMemBlockCount(), blocks) << "the model the attach listed is still listed";
    EfctBasicControlWorkDeleteAllModelData();
}

}  // namespace efcttest
