// Effect data files: attach and detach of a data header with its resources,
// the in-place and copied unserializing of the stored tree, and the refusal
// of broken binaries; the types' records fixed inside their binary.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ee/ee_printf.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_sphere_epu.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/efct/efct_fixture.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/efct_builder.h"
#include "tools/lib/particle_builder.h"
#include "zu/sys/zu_memory.h"

namespace efcttest {
namespace {

// Loads effect headers and binaries through a fixture archive and checks how the stored tree
// becomes usable, either in place or as a heap copy. Load registers the entries; attaching the
// header then turns the tree's offsets into pointers and counts its textures and animations in
// shared lists. Each successful attach takes one count, so it needs a detach of its own before the
// archive is replaced. Tests that need type data with a known layout put their own unserialize
// function into the TYPE_PLAIN table entry first. The remaining tests call the claim, key, string
// and pointer table helpers directly on small blocks.
constexpr int HEADER_ENTRY = 9001;

class LoadingData : public EfctDarTest {
protected:
    // The sample header and the given binary, with the animation and texture
    // entries it names.
    void Load(const mk::Bytes& binary, const mk::Bytes& header = mk::BuildEfctDataHeader(mk::EfctSampleHeaderDesc())) {
        // The former archive goes first, so the same entry numbers can be registered again.
        // Pointers into the old binary are dead after this call.
        DarFixtureRelease(archive_);
        std::vector<CdDarEntry> entries = {{HEADER_ENTRY, 0, header},
                                           {mk::EFCT_SAMPLE_BINARY_ENTRY, 0, binary}};
        for (int i = 0; i < 3; i++)
            entries.push_back({static_cast<uint32_t>(mk::EFCT_SAMPLE_ANIM_ENTRY + i), 0, mk::Bytes(16, 1)});
        // Entry 1 gets no texture, matching the sample effect that has an animation only; the
        // texture list therefore shows two names and the animation list three.
        for (int i : {0, 2})
            entries.push_back({static_cast<uint32_t>(mk::EFCT_SAMPLE_TEX_ENTRY + i), 0, mk::Bytes(16, 2)});
        archive_ = DarFixtureAdd(entries);
    }
    // Looks the address up on each call, because Load replaces the archive and with it the binary.
    static EfctBinaryHeader* Binary() {
        return static_cast<EfctBinaryHeader*>(DarDataAddress(mk::EFCT_SAMPLE_BINARY_ENTRY));
    }
    // "name:count" of each listed node after the head.
    static std::string Listed(EfctDataList* top) {
        std::string s;
        // The bottom check comes before the step, so the head itself is never printed and an empty
        // list gives an empty string.
        for (EfctDataList* n = top; !EfctDataListCheckBottom(n);) {
            n = n->next;
            s += std::string(s.empty() ? "" : " ") + n->name + ":" + std::to_string(n->count);
        }
        return s;
    }
    // Reads exactly n words without looking for the script's end, so the caller must know the
    // script is at least that long.
    static std::vector<u32> Words(const EfctTag* script, int n) {
        std::vector<u32> w(n);
        std::memcpy(w.data(), script, 4u * n);
        return w;
    }
};

TEST_F(LoadingData, AttachListsResourcesAndUnserializesInPlace) {
    Load(mk::EfctSampleBinary(5));
    EfctInitData* root = EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY);
    // The root returned is the node inside the binary itself, which shows that nothing was copied.
    ASSERT_EQ(root, EfctBinaryHeaderGetData(Binary()));
    EXPECT_EQ(Listed(EfctBasicControlWorkGetTexDataListTop()), "spark:1 ring:1") << "the second has no texture";
    EXPECT_EQ(Listed(EfctBasicControlWorkGetAnimDataListTop()),
              "works/conv/menu/spark/spark.2do:1 works/conv/menu/ring/ring.2do:1 "
              "works/conv/menu/smoke/smoke.2do:1")
        << "each new animation goes right after the first of its kind";
    EXPECT_EQ(EfctBasicControlWorkLoadTexData("ring"), DarDataAddress(mk::EFCT_SAMPLE_TEX_ENTRY + 2));
    // Gives back the count taken by the load above; otherwise ring would read 3 after the second
    // attach instead of 2.
    EfctBasicControlWorkDeleteTexData(nullptr, "ring");

    // The tree in usable form, in place: children, scripts, variants.
    EXPECT_EQ(root->binaryFlg, 0);
    EXPECT_EQ(root->version, 6);
    EXPECT_EQ(root->flg, 0xF);
    ASSERT_EQ(root->childNums, 2);
    EePtr32<EfctInitData>* kids = root->childInitData.get();
    EXPECT_STREQ(kids[0]->name, "a");
    EXPECT_STREQ(kids[1]->name, "b");
    // The child table ends with an empty entry after its two children; the script and variant
    // tables below end the same way.
    EXPECT_FALSE(kids[2]);
    EXPECT_STREQ(kids[0]->childInitData.get()[0]->name, "a1");
    EePtr32<EfctTag>* scripts = root->instTag.get();
    EXPECT_EQ(Words(scripts[0].get(), 3), (std::vector<u32>{0x20001u, 0x3F800000u, 0u}));
    EXPECT_EQ(Words(scripts[1].get(), 3), (std::vector<u32>{0x30001u, 1u, 0x10000u}));
    EXPECT_FALSE(scripts[2]);
    // From this version on, type data is reached through a table of variants, one pointer for each
    // block. The sample marks its two blocks with first bytes 1 and 9.
    EePtr32<void>* variants = static_cast<EePtr32<void>*>(root->initData.get());
    EXPECT_EQ(static_cast<u8*>(variants[0].get())[0], 1);
    EXPECT_EQ(static_cast<u8*>(variants[1].get())[0], 9);
    EXPECT_FALSE(variants[2]);

    // A second attach finds the tree usable and leaves it alone; it counts
    // the resources again, so two detaches release them.
    root->refCount = 3;
    const std::vector<u8> before(reinterpret_cast<u8*>(Binary()), reinterpret_cast<u8*>(Binary()) + Binary()->binSize);
    EXPECT_EQ(EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY), root);
    EXPECT_EQ(std::memcmp(before.data(), Binary(), before.size()), 0);
    EXPECT_EQ(Listed(EfctBasicControlWorkGetTexDataListTop()), "spark:2 ring:2");
    EXPECT_EQ(EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY), nullptr);
    // The first of two detaches only lowers the counts; the names leave the lists with the second.
    EXPECT_EQ(Listed(EfctBasicControlWorkGetTexDataListTop()), "spark:1 ring:1");
    EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);
    EXPECT_EQ(Listed(EfctBasicControlWorkGetTexDataListTop()), "");
    EXPECT_EQ(Listed(EfctBasicControlWorkGetAnimDataListTop()), "");
    EXPECT_EQ(EfctBasicControlWorkLoadTexData("spark"), nullptr);
}

TEST_F(LoadingData, StoredVersionsMaskFlagsAndReadSixAfterwards) {
    // The flag bits kept depend on the stored version: 0x3F from version 6, 0xF for 5, 0x3 for 4
    // and 0x1 for 2 and 0. Afterwards the node reads version 6, except that version 0 stays 0.
    struct Case {
        u8 version, flg, after;
    } cases[] = {{5, 0xF, 6}, {4, 0x3, 6}, {2, 0x1, 6}, {0, 0x1, 0}, {6, 0x3F, 6}, {7, 0x3F, 6}};
    for (const Case& c : cases) {
        Load(mk::EfctSampleBinary(c.version));
        EfctInitData* root = EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY);
        ASSERT_NE(root, nullptr) << int{c.version};
        EXPECT_EQ(root->flg, c.flg) << int{c.version};
        EXPECT_EQ(root->version, c.after) << int{c.version};
        // Goes down to a1, two levels below the root, to show that the mask is applied to nested
        // nodes too.
        EXPECT_EQ(root->childInitData.get()[0]->childInitData.get()[0]->flg, c.flg) << "every node, " << int{c.version};
        // Version 0 has no variant table: initData points straight at the block, so its first byte
        // is read without another step.
        if (c.version == 0) {
            EXPECT_EQ(static_cast<u8*>(root->initData.get())[0], 1) << "one block of type data";
        }
        // Detached before the next Load, so that the shared lists hold nothing from the archive
        // about to be released.
        EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);
    }
}

// The type's own unserialize operation gets each stored block and its flag.
std::vector<std::pair<int, int>> unserialized;
// Logs the first byte, which tells the sample's variants apart, and the flag, in call order. It
// allocates nothing even when asked for a copy.
void* record_unserialize(void* initData, int allocFlg) {
    unserialized.push_back({static_cast<u8*>(initData)[0], allocFlg});
    return static_cast<u8*>(initData) + 4;
}

TEST_F(LoadingData, HeapCopyLeavesTheStoredTreeAndCopiesScriptsToTheirEnd) {
    // The entry is copied whole and only one function replaced, so the type keeps its other
    // operations.
    EfctBasicFunc withData = *EfctControlWorkGetFuncTable(TYPE_PLAIN);
    withData.initDataUnserializeFunc = record_unserialize;
    EfctControlWorkSetFuncTable(TYPE_PLAIN, &withData);
    unserialized.clear();
    Load(mk::EfctSampleBinary(2));
    // The tree is unserialized directly here, without the attach, so the test checks the binary
    // itself first.
    ASSERT_EQ(EfctBinaryHeaderCheck(Binary(), static_cast<u32>(Binary()->binSize)), 1);
    EfctInitData* stored = EfctBinaryHeaderGetData(Binary());
    EfctInitData* copy = EfctInitDataUnserialize(stored, 1);
    ASSERT_NE(copy, stored);
    EXPECT_EQ(stored->binaryFlg, 1) << "the stored tree stays as it was";
    EXPECT_EQ(copy->binaryFlg, 0);
    EXPECT_EQ(copy->version, 6);
    // The nodes are root, a, a1 and b, with two blocks each: 4 * 2 = 8 calls. The root's own
    // blocks come first in the log.
    EXPECT_EQ(unserialized.size(), 8u) << "two variants in each of four nodes";
    EXPECT_EQ(unserialized[0], (std::pair<int, int>{1, 1}));
    EXPECT_EQ(unserialized[1], (std::pair<int, int>{9, 1}));
    EePtr32<EfctTag>* scripts = copy->instTag.get();
    EXPECT_EQ(Words(scripts[0].get(), 3), (std::vector<u32>{0x20001u, 0x3F800000u, 0u}));
    const u8* bin = reinterpret_cast<const u8*>(Binary());
    // The script must lie outside the binary's byte range; equal words alone would not tell a copy
    // from the original.
    const u8* s0 = reinterpret_cast<const u8*>(scripts[0].get());
    EXPECT_TRUE(s0 < bin || s0 >= bin + Binary()->binSize) << "a copy, not the stored script";
    EXPECT_STREQ(copy->childInitData.get()[0]->childInitData.get()[0]->name, "a1");
    EXPECT_FALSE(copy->childInitData.get()[2]);
    mk::EfctFreeUnserializedCopy(copy);

    // One node with two scripts and nothing else: the copy takes the node,
    // a table of three words and three words for each script.
    mk::EfctBinaryBuilder one;
    mk::EfctNode n;
    std::vector<u32> wait = mk::EfctInst(2, {0x3F800000u}), end = mk::EfctInst(0);
    // The closing instruction is one word, so each script has three: an instruction, its argument
    // and the end. The copy finds the script's length by reading up to that end.
    wait.insert(wait.end(), end.begin(), end.end());
    n.scripts = {wait, wait};
    one.Add(n);
    Load(one.Build());
    const int before = zuMemSize();
    EfctInitData* single = EfctInitDataUnserialize(EfctBinaryHeaderGetData(Binary()), 1);
    // 68 bytes for the node, 12 for the table of two pointers and its empty last entry, and 12 for
    // each script, 104 in all. Copying beyond a script's end would make the sum larger.
    EXPECT_EQ(zuMemSize() - before, 68 + 12 + 12 + 12);
    mk::EfctFreeUnserializedCopy(single);
}

// Adapts the sphere's unserialize function to the void pointer signature of the function table.
void* sphere_unserialize(void* initData, int allocFlg) { return EfctSphereInitDataUnserializeMain(initData, allocFlg); }

TEST_F(LoadingData, TypeRecordsAreFixedInPlaceInsideTheirBinary) {
    EfctBasicFunc sphere = *EfctControlWorkGetFuncTable(TYPE_PLAIN);
    sphere.initDataUnserializeFunc = sphere_unserialize;
    EfctControlWorkSetFuncTable(TYPE_PLAIN, &sphere);
    const EfctUnserializeRecord& r = EfctSphereInitDataUnserializeRecord;
    // Slot 3 is the colour keys and slot 5 the texture name, as the checks below read them; the
    // other slots stay empty.
    std::vector<mk::StoredSlot> slots(6);
    slots[3] = mk::Keys(std::vector<EfctRGBAKey>{{1, 0.0f, 9, 8, 7, 6}});
    slots[5] = mk::Name("ring");
    for (mk::RecordBreak how : {mk::RecordBreak::None, mk::RecordBreak::ArrayPastEnd}) {
        mk::EfctBinaryBuilder b;
        mk::EfctNode n;
        n.id = TYPE_PLAIN;
        // The record comes last, so an array past it lies past the binary.
        n.typeData = {mk::BuildStoredRecord(r, mk::Bytes(r.size, 0), slots, how)};
        b.Add(n);
        Load(b.Build());
        EfctInitData* root = EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY);
        // A record with an array out of range does not stop the attach: the tree is still
        // returned, but the node's type data is null.
        ASSERT_NE(root, nullptr);
        auto* d = static_cast<EfctSphereInitData*>(root->initData.get());
        if (how == mk::RecordBreak::None) {
            ASSERT_NE(d, nullptr);
            const u8* bin = reinterpret_cast<const u8*>(Binary());
            const u8* at = reinterpret_cast<const u8*>(d);
            EXPECT_TRUE(at > bin && at < bin + Binary()->binSize) << "in place";
            // The key was written as {1, 0.0f, 9, 8, 7, 6}, so red is 9. Reading it through d
            // shows that the offset has become a pointer to the right words.
            EXPECT_EQ(d->colorKey.get()[0].r, 9);
            EXPECT_STREQ(d->texDataName.get(), "ring");
        } else {
            EXPECT_EQ(d, nullptr) << "an array past the binary refuses the record";
        }
        EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);
    }
}

// A claimant is its kind with its extent: another one meeting any word of a
// claimant that rewrites is refused, whatever byte either starts at, a
// record of another type over the very same block too; the same one again
// merges; claimants that only read may share words.
TEST_F(LoadingData, ClaimantsOwnTheirWordsAlone) {
    Load(mk::EfctSampleBinary(5));
    void* bin = Binary();
    const u32 size = static_cast<u32>(Binary()->binSize);
    const u32 name = static_cast<u32>(Binary()->offset) + 4;   // the root's name, "root"
    enum Kind { REC, KEYS, NAME };
    struct Claim {
        Kind kind;
        u32 at, len;
        const char* type = "EfctSphereInitData";
    };
    // Turns a table row into the matching helper call and reports whether it was accepted. Keys
    // are passed as one key of len bytes, so len is their whole extent; a name ignores len,
    // because its extent follows from the string.
    auto claim = [&](const Claim& c) {
        if (c.kind == REC) return EfctBasicUnserializeRecordAt(bin, c.at, c.len, c.type) != nullptr;
        if (c.kind == KEYS) return EfctBasicUnserializeKeyFunc(bin, 0, 1, static_cast<int>(c.at), static_cast<int>(c.len)) != nullptr;
        return EfctBasicUnserializeStrFunc(bin, 0, static_cast<int>(c.at)) != nullptr;
    };
    // Rows give a byte offset and a length. A record at 16 of length 8 covers bytes 16 to 23, so
    // keys at 20 meet its second word and are refused, while a record at 24 only touches its end
    // and is accepted.
    const struct {
        const char* what;
        Claim first, second;
        bool secondHolds;
    } cases[] = {
        {"record then keys from its first word", {REC, 16, 8}, {KEYS, 16, 8}, false},
        {"keys then a record from their first word", {KEYS, 16, 8}, {REC, 16, 8}, false},
        {"record then a longer record from its first word", {REC, 16, 8}, {REC, 16, 12}, false},
        {"keys then a record from their second word", {KEYS, 16, 8}, {REC, 20, 4}, false},
        {"a record then keys over its last word", {REC, 16, 8}, {KEYS, 20, 8}, false},
        {"a name then a record over it", {NAME, name, 0}, {REC, name, 4}, false},
        {"keys read over keys", {KEYS, 16, 8}, {KEYS, 20, 4}, true},
        {"keys read over a name", {NAME, name, 0}, {KEYS, name, 4}, true},
        {"record again", {REC, 16, 8}, {REC, 16, 8}, true},
        {"a record of another type over the same block", {REC, 16, 8}, {REC, 16, 8, "EfctLightInitData"}, false},
        {"keys again", {KEYS, 16, 8}, {KEYS, 16, 8}, true},
        {"name again", {NAME, name, 0}, {NAME, name, 0}, true},
        {"records side by side", {REC, 16, 8}, {REC, 24, 8}, true},
    };
    for (const auto& c : cases) {
        // Setting the span starts a new set of claims, so a claim from one row cannot refuse one
        // in the next.
        EfctBasicUnserializeSetSpan(bin, size);
        EXPECT_TRUE(claim(c.first)) << c.what;
        EXPECT_EQ(claim(c.second), c.secondHolds) << c.what;
        // Closes the span, so that later helper calls on other blocks are not measured against
        // this binary.
        EfctBasicUnserializeSetSpan(nullptr, 0);
    }
}

// A record's key offset of 0 names the record itself: its keys would be read
// from words its own fix rewrites.
TEST_F(LoadingData, KeysOverTheirOwnRecordRefuseTheBinary) {
    EfctBasicFunc sphere = *EfctControlWorkGetFuncTable(TYPE_PLAIN);
    sphere.initDataUnserializeFunc = sphere_unserialize;
    EfctControlWorkSetFuncTable(TYPE_PLAIN, &sphere);
    const EfctUnserializeRecord& r = EfctSphereInitDataUnserializeRecord;
    std::vector<mk::StoredSlot> slots(6);
    slots[3] = mk::Keys(std::vector<EfctRGBAKey>{{1, 0.0f, 9, 8, 7, 6}, {1, 1.0f, 9, 8, 7, 6}});
    // Built as a sound record with two keys, so the offset changed on the next line is the only
    // thing wrong with it.
    mk::Bytes record = mk::BuildStoredRecord(r, mk::Bytes(r.size, 0), slots, mk::RecordBreak::None);
    mk::SetU32(record, offsetof(EfctSphereInitData, colorKey), 0);
    mk::EfctBinaryBuilder b;
    mk::EfctNode n;
    n.id = TYPE_PLAIN;
    n.typeData = {record};
    b.Add(n);
    const mk::Bytes binary = b.Build();
    Load(binary);
    // Unlike an array past the end, which only costs the node its type data, this refuses the
    // whole binary.
    EXPECT_EQ(EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY), nullptr);
    // Compares every byte with what was loaded, so a refused attempt may leave behind neither a
    // converted pointer nor a cleared flag.
    EXPECT_EQ(std::memcmp(Binary(), binary.data(), binary.size()), 0) << "left as stored";
}

// Data from a disc is stored: a binary that only says it is usable is
// refused; one this module made usable where it lies is taken again.
TEST_F(LoadingData, OnlyABinaryMadeUsableHereIsTakenAsUsable) {
    EfctBasicFunc sphere = *EfctControlWorkGetFuncTable(TYPE_PLAIN);
    sphere.initDataUnserializeFunc = sphere_unserialize;
    EfctControlWorkSetFuncTable(TYPE_PLAIN, &sphere);
    const EfctUnserializeRecord& r = EfctSphereInitDataUnserializeRecord;
    std::vector<mk::StoredSlot> slots(6);
    slots[3] = mk::Keys(std::vector<EfctRGBAKey>{{1, 0.0f, 9, 8, 7, 6}});
    mk::EfctBinaryBuilder b;
    mk::EfctNode n;
    n.id = TYPE_PLAIN;
    n.typeData = {mk::BuildStoredRecord(r, mk::Bytes(r.size, 0), slots, mk::RecordBreak::None)};
    b.Add(n);
    // A size of its own, apart from the other tests' binaries.
    mk::Bytes binary = b.Build();
    binary.resize(binary.size() + 44, 0);
    // The word at byte 4 holds the binary's size and has to follow the resize.
    mk::SetU32(binary, 4, static_cast<u32>(binary.size()));
    Load(binary);
    // Written as the in-place pass would, its key pointer anywhere.
    EfctInitData* root = EfctBinaryHeaderGetData(Binary());
    // In stored form initData holds an offset from its own node. The address must be worked out
    // before the set below replaces that offset with a pointer.
    auto* d = reinterpret_cast<EfctSphereInitData*>(reinterpret_cast<u8*>(root) + root->initData.addr);
    // Clearing binaryFlg is how a tree says it is already usable. Together with the real pointer
    // above and the arbitrary key address below, this imitates a converted tree.
    root->binaryFlg = 0;
    root->initData.set(d);
    d->colorKey.addr = 0x100;
    const u32 size = static_cast<u32>(binary.size());
    // The two checks answer different questions: this one looks at the tree's structure, the next
    // at whether the usable form was made here. The attach needs both for a tree marked usable.
    EXPECT_EQ(EfctBinaryHeaderCheck(Binary(), size), 1) << "its tree is sound";
    EXPECT_EQ(EfctBinaryHeaderClaimsHold(Binary(), size), 0);
    EXPECT_EQ(EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY), nullptr);

    // Loaded afresh as stored data, this time converted by the attach itself. The second attach
    // then accepts the usable form and returns the same node.
    Load(binary);
    EfctInitData* made = EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY), made) << "attached again";
    EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);
    EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);

    // The archive read again into the same place, its bytes those of the
    // tree made usable there: another file, so its flag is not believed.
    const EfctBinaryHeader* was = Binary();
    const mk::Bytes usable(reinterpret_cast<const u8*>(was), reinterpret_cast<const u8*>(was) + size);
    Load(binary);
    // The saved image holds pointers into the old place, so the case means something only if the
    // new archive lies at the same address. The address alone must then not be enough to accept
    // it.
    ASSERT_EQ(Binary(), was) << "the heap gives the same place again";
    std::memcpy(Binary(), usable.data(), size);
    EXPECT_EQ(EfctBinaryHeaderClaimsHold(Binary(), size), 0);
    EXPECT_EQ(EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY), nullptr);
}

// A file read over a usable binary into the same live heap block (a buffer
// loaded again) is stored data: any byte of the usable image changed,
// wherever it lies, refuses it. Only the nodes' reference counts change at
// run time.
TEST_F(LoadingData, AnyByteReadOverAUsableBinaryRefusesIt) {
    Load(mk::EfctSampleBinary(5));
    EfctInitData* root = EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY);
    ASSERT_NE(root, nullptr);
    auto* bytes = reinterpret_cast<u8*>(Binary());
    const u32 size = static_cast<u32>(Binary()->binSize);
    // Marks the bytes that may change at run time, two for each node's 16-bit reference count; the
    // loop below leaves them out.
    std::vector<bool> counts(size);
    std::vector<EfctInitData*> nodes{root};
    // Walks the tree breadth first while the vector grows. An index is used because push_back may
    // move the elements and would invalidate an iterator.
    for (size_t i = 0; i < nodes.size(); i++) {
        const u32 at = EeAddr(nodes[i]) - EeAddr(bytes) + offsetof(EfctInitData, refCount);
        counts[at] = counts[at + 1] = true;
        // Gives the nodes the counts 2, 3, 4 and so on, so that the check below has to accept
        // changed counts in children as well as in the root.
        nodes[i]->refCount = static_cast<u16>(i + 2);
        for (u32 c = 0; c < nodes[i]->childNums; c++) nodes.push_back(nodes[i]->childInitData.get()[c].get());
    }
    ASSERT_GT(nodes.size(), 1u);
    ASSERT_EQ(EfctBinaryHeaderClaimsHold(Binary(), size), 1) << "reference counts are run-time state";
    int taken = 0;
    for (u32 i = 0; i < size; i++) {
        if (counts[i]) continue;
        // Flips one bit and flips it back after the check, so each trial differs from the usable
        // image in a single byte. Any trial accepted would raise taken above 0.
        bytes[i] ^= 0x40;
        taken += EfctBinaryHeaderClaimsHold(Binary(), size);
        bytes[i] ^= 0x40;
    }
    EXPECT_EQ(taken, 0);
    // The refusals in the loop must not have used up the record of the conversion: with the bytes
    // restored, the tree is accepted again.
    EXPECT_EQ(EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY), root) << "as it was made, taken again";
    for (EfctInitData* n : nodes) n->refCount = 0;
    EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);
    EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);
}

TEST_F(LoadingData, BrokenBinariesAndHeadersAreRefusedWithNothingAttached) {
    using mk::EfctBreak;
    const EfctBreak breaks[] = {EfctBreak::ChildPastEnd, EfctBreak::Cycle, EfctBreak::ScriptNoEnd,
                                EfctBreak::TableNoTerminator, EfctBreak::NoSpareEntry};
    for (EfctBreak b : breaks) {
        Load(mk::EfctSampleBinary(5, b));
        EXPECT_EQ(EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY), nullptr) << static_cast<int>(b);
        // A set flag means the tree is still in stored form, so the breaks must be found without
        // leaving it half converted.
        EXPECT_EQ(EfctBinaryHeaderGetData(Binary())->binaryFlg, 1) << "left as stored";
        // The refused attach must not leave texture counts behind, since no detach will follow it.
        EXPECT_EQ(Listed(EfctBasicControlWorkGetTexDataListTop()), "") << static_cast<int>(b);
    }
    // A binary larger than its entry claims to be.
    mk::Bytes longer = mk::EfctSampleBinary(5);
    // The size claimed is one word more than the entry really holds.
    mk::SetU32(longer, 4, static_cast<u32>(longer.size() + 4));
    Load(longer);
    EXPECT_EQ(EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY), nullptr);
    // A header whose name table runs past its entry.
    mk::Bytes header = mk::BuildEfctDataHeader(mk::EfctSampleHeaderDesc());
    mk::SetU32(header, 12, static_cast<u32>(header.size() - 100));
    Load(mk::EfctSampleBinary(5), header);
    EXPECT_EQ(EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY), nullptr);
    // Two ways of having no header at all, an entry number absent from the archive and null
    // addresses, end in the same null result.
    EXPECT_EQ(EfctLoadingDataHeaderAttachAllData(12345), nullptr) << "not loaded";
    EXPECT_EQ(EfctLoadingDataHeaderAttachAllDataByDataAddress(nullptr, nullptr), nullptr);
}

TEST_F(LoadingData, EffectsLeftOutAreReportedOnceEach) {
    const std::string header = "effect data " + std::to_string(HEADER_ENTRY);
    const std::string binary = std::to_string(mk::EFCT_SAMPLE_BINARY_ENTRY);
    struct Case {
        const char* what;
        mk::Bytes binary;
        std::string line;
    } cases[] = {
        {"emptied binary", mk::Bytes{}, header + ": binary " + binary + " damaged, effect left out\n"},
        {"broken binary", mk::EfctSampleBinary(5, mk::EfctBreak::Cycle),
         header + ": binary " + binary + " damaged, effect left out\n"},
    };
    for (const Case& c : cases) {
        // Attached once, so that a later refusal is news.
        Load(mk::EfctSampleBinary(5));
        ASSERT_NE(EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY), nullptr) << c.what;
        EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);
        // Puts the damaged binary under the same entry numbers that have just attached well.
        Load(c.binary);
        // Cleared only now, so the log can hold nothing but the lines of the three attempts below.
        EePrintfClear();
        for (int i = 0; i < 3; i++) EXPECT_EQ(EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY), nullptr) << c.what;
        EXPECT_EQ(EePrintfLog(), std::vector<std::string>{c.line}) << c.what << ": once, however often tried";
    }
    EePrintfClear();
    // This entry number appears in no other test of this file; a report already given for it would
    // not be printed again.
    EXPECT_EQ(EfctLoadingDataHeaderAttachAllData(12399), nullptr);
    EXPECT_EQ(EfctLoadingDataHeaderAttachAllData(12399), nullptr);
    EXPECT_EQ(EePrintfLog(), std::vector<std::string>{"effect data 12399: header not loaded, effect left out\n"});
}

TEST_F(LoadingData, SharedHelpersCopyOrPointIntoTheSource) {
    u8* src = static_cast<u8*>(Alloc(16));
    // Eight letters, a zero byte at index 8 and seven more letters: 16 bytes, without the
    // literal's own terminator.
    std::memcpy(src, "abcdefgh\0ijklmno", 16);
    // The arguments after the flag are count, offset and element size. Two keys of two bytes at
    // offset 4 cover "efgh", and without copying the result points at them in the source.
    EXPECT_EQ(EfctBasicUnserializeKeyFunc(src, 0, 2, 4, 2), src + 4);
    // A count of zero gives null, even when a copy is asked for.
    EXPECT_EQ(EfctBasicUnserializeKeyFunc(src, 1, 0, 4, 2), nullptr);
    void* keys = EfctBasicUnserializeKeyFunc(src, 1, 2, 4, 2);
    EXPECT_EQ(std::memcmp(keys, "efgh", 4), 0);
    // The copy runs from offset 2 to the zero byte at index 8, so the letters after it are left
    // out.
    char* text = EfctBasicUnserializeStrFunc(src, 1, 2);
    EXPECT_STREQ(text, "cdefgh");
    EXPECT_EQ(EfctBasicUnserializeStrFunc(src, 0, 2), reinterpret_cast<char*>(src + 2));
    EXPECT_EQ(EfctBasicUnserializeBinaryFunc(nullptr, 1, 4, "EfctHeader"), nullptr);
    // Copies made with the flag set belong to the caller and go back to the zu heap; the pointers
    // into src are not freed.
    zuFree(keys);
    zuFree(text);
}

}  // namespace
}  // namespace efcttest

namespace efcttest {
namespace {

// Type data with a table of sub-records: each stored entry is an offset from
// the data's start; the record's first byte is doubled on unserializing.
void* double_first(u32 entry, void* dataTop, int) {
    u8* rec = static_cast<u8*>(dataTop) + entry;
    rec[0] = static_cast<u8>(rec[0] * 2);
    return rec;
}
// Leaves an entry as it is, so that serializing only has to turn pointers back into offsets.
void* same(void* entry) { return entry; }
int destroyed;
// Counts instead of freeing, because the entries point into the test's block and were not
// allocated one by one.
void count_destroy(void*) { destroyed++; }

TEST_F(LoadingData, PointerTablesRoundTrip) {
    u8* top = static_cast<u8*>(Alloc(64));
    // Two offsets from the block's start and a closing 0. The table is put at byte 8, since an
    // offset of 0 means that there is no table.
    const u32 table[] = {32, 40, 0};
    std::memcpy(top + 8, table, sizeof table);
    top[32] = 3;
    top[40] = 5;
    EXPECT_EQ(EfctBasicPTableUnserialize(0, top, double_first, 0, "table"), nullptr);
    EePtr32<void>* inPlace = EfctBasicPTableUnserialize(8, top, double_first, 0, "table");
    // Pointers are as wide as the stored offsets, so the table is converted in its own slots
    // without moving.
    EXPECT_EQ(static_cast<void*>(inPlace), top + 8);
    EXPECT_EQ(inPlace[0].get(), top + 32);
    EXPECT_EQ(top[40], 10);
    EXPECT_FALSE(inPlace[2]);

    EfctControlWorkInitBuffer();
    u32* stored = EfctBasicPTableSerialize(inPlace, top, same);
    ASSERT_NE(stored, nullptr);
    // Serializing reverses the conversion: top + 32 becomes 32 again, and the empty last entry
    // becomes 0.
    EXPECT_EQ(stored[0], 32u);
    EXPECT_EQ(stored[1], 40u);
    EXPECT_EQ(stored[2], 0u);

    // The slots at byte 8 still hold pointers from the in-place pass, and reading those as offsets
    // would lead outside the block.
    std::memcpy(top + 8, stored, sizeof table);   // stored form again
    EePtr32<void>* copy = EfctBasicPTableUnserialize(8, top, double_first, 1, "table");
    EXPECT_NE(static_cast<void*>(copy), top + 8);
    // Only the table is new; its second entry still names the record at byte 40 of the source.
    EXPECT_EQ(copy[1].get(), top + 40);
    destroyed = 0;
    EfctBasicPTableDestroy(copy, count_destroy);
    // One call for each of the two records; the empty last entry ends the walk and is not passed
    // on.
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
}  // namespace efcttest
