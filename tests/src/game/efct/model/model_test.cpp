// Effect models: motion loops and queue, alpha, the wait instruction, file
// names and the stored motion table. The scene character is a plain record;
// the animation calls are recorded and the test says when a pass has ended.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_model.h"
#include "src/game/efct/efct_script.h"
#include "src/game/g_bezier.h"
#include "src/game/g_camera.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/map3d/m3_sc.h"
#include "tests/support/efct_inst.h"
#include "tests/support/wrap_real.h"
#include "tools/lib/efct_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

// What the wrapped animation calls share with the tests: log takes one line for each recorded call
// in order, running is the answer IsSCAnimeRunning gives, and charas holds the characters handed
// out so that TearDown can free them.
struct Record {
    std::vector<std::string> log;
    bool running = true;
    std::vector<SubCharacter*> charas;
};
// Global because the wrapped functions are free functions and cannot reach the fixture; SetUp
// resets it for each test.
Record rec;

// Motion data stand-ins: the motion's number plus one, as an address.
void* motion_marker(int no) { return reinterpret_cast<void*>(static_cast<uintptr_t>(0x100 * (no + 1))); }
// The inverse of motion_marker: motion 1 is 0x200, and 0x200 / 0x100 - 1 gives 1 again. The added
// one keeps motion 0 from being a null pointer. Markers are only compared or decoded here, never
// read through.
int marker_no(void* anime) { return static_cast<int>(reinterpret_cast<uintptr_t>(anime) / 0x100) - 1; }

// A stored-form description built in engine memory, its pointers made.
struct Desc {
    EfctModelInitData* d = nullptr;
    // Everything alloc hands out, freed by the destructor. A node made from this description
    // points into these blocks, so the Desc has to outlive it.
    std::vector<void*> blocks;

    // Passing 0 for createChara describes a node without a scene character.
    explicit Desc(int motions, u8 createChara = 1) {
        d = alloc<EfctModelInitData>(1);
        d->createChara = createChara;
        d->modelName.set(name("mdl"));
        // One entry more than there are motions: the last stays zero and ends the table. With two
        // motions, entries 0 and 1 are set and entry 2 is the end.
        auto* table = alloc<EePtr32<EfctModelMotionData>>(motions + 1);
        for (int i = 0; i < motions; i++) {
            auto* m = alloc<EfctModelMotionData>(1);
            // The number after the hyphen is what the wrapped loader reads back, so the log can
            // name the motion by its index.
            m->motionName.set(name(("abc-" + std::to_string(i)).c_str()));
            table[i].set(m);
        }
        d->motionDataTable.set(table);
    }
    ~Desc() {
        for (void* b : blocks) zuFree(b);
    }
    template <class T>
    T* alloc(int n) {
        // Zeroed memory matters here: the end of the motion table and the fields a test does not
        // set rely on it.
        void* p = zuCalloc(n, sizeof(T));
        blocks.push_back(p);
        return static_cast<T*>(p);
    }
    char* name(const char* s) {
        char* p = alloc<char>(static_cast<int>(std::strlen(s)) + 1);
        std::strcpy(p, s);
        return p;
    }
};

class ModelTest : public testing::Test {
protected:
    void SetUp() override {
        rec = Record{};
        gInitCameraContext();
        EfctControlWorkCreate();
        heapBlocks_ = zuMemBlockCount();
    }
    // The wrapped delete only logs, so the characters are still allocated here and are freed once
    // the control work is gone.
    void TearDown() override {
        EfctControlWorkDestroy();
        for (SubCharacter* sc : rec.charas) zuFree(sc);
    }

    // Makes the node directly, without the runtime, and fills in the header's data pointers by
    // hand. The log is cleared last, so that a test sees only the calls it causes itself.
    EfctModelWork* Create(Desc& desc) {
        auto* w = reinterpret_cast<EfctModelWork*>(EfctModelCreate(desc.d));
        w->header.initData = reinterpret_cast<EfctInitData*>(desc.d);  // any non-null: the node's own data
        w->header.currentInitData = desc.d;
        rec.log.clear();
        return w;
    }
    // One frame at whose start the playing pass has ended.
    void PassEnds(EfctModelWork* w) {
        // The pass counts as ended for this one update only. Running goes back to true afterwards,
        // so a plain EfctModelUpdate that follows finds the motion still playing.
        rec.running = false;
        EfctModelUpdate(&w->header, 1.0f / 30.0f);
        rec.running = true;
    }
    // Destroys a node made outside the runtime: its frame and keys first.
    void Drop(EfctModelWork* w) {
        EfctFrameClear(&w->header.frameBody);
        gKeyControlDestroy(w->header.posKey);
        gKeyControlDestroy(w->header.rotKey);
        gKeyControlDestroy(w->header.scaleKey);
        EfctModelDestroy(&w->header);
    }
    int heapBlocks_ = 0;
};

}  // namespace

TEST_WRAP_REAL(gSlgModelCreate);
TEST_WRAP_REAL(gSlgModelDelete);
TEST_WRAP_REAL(SCJointAnime);
TEST_WRAP_REAL(SCSetAnime);
TEST_WRAP_REAL(IsSCAnimeRunning);
TEST_WRAP_REAL(EfctBasicControlWorkLoadMotionData);

extern "C" {
// The linker sends calls of the real function to the __wrap_ name, which is built on the mangled
// C++ name. That name encodes the parameter types, so a changed signature needs a changed name
// here too.
SubCharacter* __wrap__Z15gSlgModelCreateiiPFvP12SubCharacterE(int, int, SCFunc) {
    auto* sc = static_cast<SubCharacter*>(zuCalloc(1, sizeof(SubCharacter)));
    // Kept for TearDown, which does the freeing.
    rec.charas.push_back(sc);
    return sc;
}
// Logs without freeing, as TearDown frees every character in rec.charas and would otherwise do so
// twice.
void __wrap__Z15gSlgModelDeleteP12SubCharacter(SubCharacter*) { rec.log.push_back("delete"); }
// Writes motion, restart and frame: "joint 1 r0 f4" is motion 1 started without restart at frame
// 4.
void __wrap__Z12SCJointAnimeP12SubCharacterPvii(SubCharacter*, void* anime, int restart, int frame) {
    rec.log.push_back("joint " + std::to_string(marker_no(anime)) + " r" + std::to_string(restart) + " f" +
                      std::to_string(frame));
}
// A repeat of the same motion is set through this call and not through SCJointAnime, so the log
// tells a loop from a new start.
void __wrap__Z10SCSetAnimeP12SubCharacterPvi(SubCharacter*, void* anime, int) {
    rec.log.push_back("again " + std::to_string(marker_no(anime)));
}
int __wrap__Z16IsSCAnimeRunningP12SubCharacter(SubCharacter*) { return rec.running ? 1 : 0; }
// Turns "abc-1" into the marker of motion 1. The name must contain a hyphen, as those made by Desc
// do.
void* __wrap__Z34EfctBasicControlWorkLoadMotionDataPKc(const char* name) {
    return motion_marker(std::atoi(std::strchr(name, '-') + 1));
}
}

using Log = std::vector<std::string>;

TEST_F(ModelTest, LoopCountPlaysThatManyMoreTimesThenTheQueuedMotionWithoutAGap) {
    Desc desc(2);
    EfctModelWork* w = Create(desc);
    ASSERT_EQ(w->motionNums, 2);
    // The loop count is 2, which makes three passes in all.
    ASSERT_TRUE(EfctModelStartMotion(w, 0, 1, 2, 0));
    ASSERT_TRUE(EfctModelSetNextMotion(w, 1, 4, 0));
    EfctModelUpdate(&w->header, 1.0f / 30.0f);  // still running: nothing
    // The first two ends each use up one loop and log "again 0". The third finds none left and
    // starts the queued motion in that same update, at its frame 4, so no frame passes without a
    // motion.
    for (int i = 0; i < 3; i++) PassEnds(w);
    EXPECT_EQ(rec.log, (Log{"joint 0 r1 f0", "again 0", "again 0", "joint 1 r0 f4"}));
    EXPECT_TRUE(w->header.core.flg & EFCT_MODEL_FLG_MOTION);
    PassEnds(w);  // the last queued motion ends: idle
    EXPECT_FALSE(w->header.core.flg & EFCT_MODEL_FLG_MOTION);
    Drop(w);
}

TEST_F(ModelTest, NegativeLoopRepeatsUntilAMotionIsQueuedAndNeverWraps) {
    Desc desc(2);
    EfctModelWork* w = Create(desc);
    // -128 is the lowest value a signed byte holds, the worst start for a counter that went on
    // counting down.
    EfctModelStartMotion(w, 0, 1, -128, 0);
    // 300 passes are more than the 256 values of a byte, so a counter that wrapped would have
    // turned positive and run out on the way. It has to settle at -1 instead.
    for (int i = 0; i < 300; i++) PassEnds(w);
    EXPECT_EQ(w->loopNums, -1);
    EXPECT_EQ(rec.log.back(), "again 0");
    rec.log.clear();
    EfctModelSetNextMotion(w, 1, 0, 0);
    // The pass is still running in this update, so the queued motion must wait for its end even
    // though the loop is endless.
    EfctModelUpdate(&w->header, 1.0f / 30.0f);
    EXPECT_TRUE(rec.log.empty()) << "the pass in progress is not cut";
    PassEnds(w);
    EXPECT_EQ(rec.log, (Log{"joint 1 r0 f0"}));
    Drop(w);
}

TEST_F(ModelTest, MotionNumbersOutOfRangeAndAFullQueueAreRefused) {
    Desc desc(2);
    EfctModelWork* w = Create(desc);
    // With two motions the valid numbers are 0 and 1, so 2 is the first one past the end.
    EXPECT_FALSE(EfctModelStartMotion(w, 2, 1, 0, 0));
    EXPECT_FALSE(EfctModelStartMotion(w, -1, 1, 0, 0));
    EXPECT_FALSE(EfctModelSetNextMotion(w, -1, 0, 0));
    for (int i = 0; i < EFCT_MODEL_NEXT_MOTION_MAX; i++) EXPECT_TRUE(EfctModelSetNextMotion(w, 1, 0, 0));
    // Motion 0 exists, so a full queue is the only ground for refusing it.
    EXPECT_FALSE(EfctModelSetNextMotion(w, 0, 0, 0));
    // Queueing plays nothing by itself; a queued motion starts in an update.
    EXPECT_TRUE(rec.log.empty());
    Drop(w);

    Desc none(1, 0);  // no scene character: nothing plays
    w = Create(none);
    EXPECT_EQ(w->scp, nullptr);
    EXPECT_FALSE(EfctModelStartMotion(w, 0, 1, 0, 0));
    Drop(w);
}

TEST_F(ModelTest, InstructionsWaitForTheLastQueuedMotionAndSkipMissingOnes) {
    Desc desc(2);
    EfctModelWork* w = Create(desc);
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(EFCT_TYPE_EFCT_MODEL);
    ASSERT_NE(f, nullptr);
    // In order: start motion 0, queue motion 1, queue the missing motion 7, wait for the motions,
    // set the alpha. The last one gives the script somewhere to go after the wait.
    std::vector<u32> words = script({inst(0x8000, 0), inst(0x8003, 1, 0, 0), inst(0x8003, 7, 0, 0),
                                     inst(0x8001), inst(0x8004, 0.5f)});
    auto* tags = static_cast<EfctTag*>(zuCalloc(static_cast<int>(words.size()), 4));
    std::memcpy(tags, words.data(), words.size() * 4);
    EfctHeaderCore& core = w->header.core;
    core.currentTag = tags;
    EXPECT_EQ(EfctBasicDoInst(&w->header, f), EFCT_RET_END);  // start 0
    EXPECT_EQ(EfctBasicDoInst(&w->header, f), EFCT_RET_END);  // queue 1
    EXPECT_EQ(EfctBasicDoInst(&w->header, f), EFCT_RET_END);  // 7 does not exist: skipped, not waited for
    // The wait instruction's own position. While it answers EFCT_RET_CONT the script must stay on
    // it, so that the next call runs it again.
    EfctTag* wait = core.currentTag;
    EXPECT_EQ(EfctBasicDoInst(&w->header, f), EFCT_RET_CONT);
    PassEnds(w);  // 0 ends, 1 starts
    // Motion 0 is over but motion 1 has just taken its place, so the wait goes on until the queue
    // is empty as well.
    EXPECT_EQ(EfctBasicDoInst(&w->header, f), EFCT_RET_CONT);
    EXPECT_EQ(core.currentTag, wait);
    PassEnds(w);  // 1 ends, none queued
    EXPECT_EQ(EfctBasicDoInst(&w->header, f), EFCT_RET_END);
    EXPECT_NE(core.currentTag, wait);
    EXPECT_EQ(rec.log, (Log{"joint 0 r1 f0", "joint 1 r0 f0"}));
    // The node must not keep a pointer into the words freed on the next line.
    core.currentTag = nullptr;
    zuFree(tags);
    Drop(w);
}

TEST_F(ModelTest, InstructionsStoredWithoutTheirOperandsAreSkipped) {
    Desc desc(2);
    EfctModelWork* w = Create(desc);
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(EFCT_TYPE_EFCT_MODEL);
    ASSERT_NE(f, nullptr);
    // This update runs before the alpha is noted, so that the value compared at the end is one an
    // update has already had its effect on.
    EfctModelUpdate(&w->header, 1.0f / 30.0f);
    ASSERT_NE(w->scp, nullptr);
    const float alpha = w->scp->alpha;
    rec.log.clear();
    // Each with one operand fewer than it reads, then the End word.
    EfctHeaderCore& core = w->header.core;
    for (const std::vector<u32>& i : {inst(0x8000), inst(0x8002, 0.25f), inst(0x8003, 1, 0), inst(0x8004)}) {
        const std::vector<u32> words = script({i, inst(0)});
        auto* tags = static_cast<EfctTag*>(zuCalloc(static_cast<int>(words.size()), 4));
        std::memcpy(tags, words.data(), words.size() * 4);
        core.currentTag = tags;
        EXPECT_EQ(EfctBasicDoInst(&w->header, f), EFCT_RET_END);
        // The skip covers just the words stored, so it lands on the End word and does not take
        // that word for the missing operand.
        EXPECT_EQ(core.currentTag, tags + i.size());
        core.currentTag = nullptr;
        zuFree(tags);
    }
    // A motion queued or an alpha set by mistake would only show in an update, hence one more
    // before the checks.
    EfctModelUpdate(&w->header, 1.0f / 30.0f);
    EXPECT_TRUE(rec.log.empty()) << "no motion started or queued";
    EXPECT_FALSE(core.flg & EFCT_MODEL_FLG_ALPHA);
    EXPECT_EQ(w->scp->alpha, alpha);
    Drop(w);
}

TEST_F(ModelTest, AlphaIsSetAtOnceOrKeyedAndNearlyOpaqueIsOpaque) {
    // No motions are needed here; the table holds only its closing zero, and the character is
    // still created.
    Desc desc(0);
    EfctModelWork* w = Create(desc);
    // A time of 0 sets the value at once, and 0.999 is close enough to full to be raised to
    // exactly 1.
    EfctModelSetAlpha(w, 0.999f, 0.0f);
    EfctModelUpdate(&w->header, 1.0f / 30.0f);
    EXPECT_EQ(w->scp->alpha, 1.0f);
    EfctModelSetAlpha(w, 0.25f, 0.0f);
    EfctModelUpdate(&w->header, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(w->scp->alpha, 0.25f);

    // A key from the current 0.25 to 0.75 over half a second. The flag stays up for as long as the
    // key runs.
    EfctModelSetAlpha(w, 0.75f, 0.5f);
    EXPECT_TRUE(w->header.core.flg & EFCT_MODEL_FLG_ALPHA);
    EfctModelUpdate(&w->header, 0.25f);
    EXPECT_FLOAT_EQ(w->scp->alpha, 0.25f) << "the key starts from the current alpha";
    // Steps until the key clears its flag. The limit of four updates ends the loop if the flag
    // never drops, and the check below then fails.
    for (int i = 0; i < 4 && (w->header.core.flg & EFCT_MODEL_FLG_ALPHA); i++) EfctModelUpdate(&w->header, 0.25f);
    EXPECT_FALSE(w->header.core.flg & EFCT_MODEL_FLG_ALPHA);
    EXPECT_FLOAT_EQ(w->scp->alpha, 0.75f);
    Drop(w);
}

TEST_F(ModelTest, CreatedCharacterIsHiddenUntilShownAndDeletedWithTheNode) {
    Desc desc(1);
    EfctModelWork* w = Create(desc);
    ASSERT_NE(w->scp, nullptr);
    // This id is given when the description's flg is 0; the second half of the test sets flg to 1
    // and expects another.
    EXPECT_EQ(w->scp->alpha_id, 129);
    EXPECT_FALSE(SCGetDisplaySwitch(w->scp));
    // Raising the flag shows nothing by itself: the update carries it over to the character's
    // display switch.
    w->header.core.flg |= EFCT_FLG_VISIBLE;
    EfctModelUpdate(&w->header, 1.0f / 30.0f);
    EXPECT_TRUE(SCGetDisplaySwitch(w->scp));
    Drop(w);
    // Create cleared the log and no motion was started, so the deletion is the only entry.
    EXPECT_EQ(rec.log, (Log{"delete"}));

    Desc own(1);
    own.d->flg = 1;
    w = Create(own);
    EXPECT_NE(w->scp->alpha_id, 129);
    Drop(w);
}

TEST(ModelFileNames, MotionFolderIsTheNameBeforeItsHyphen) {
    struct Case {
        const char* name;
        const char* motion;
        const char* cluster;
    };
    // The folder is cut at the first hyphen: "ab-c-2" lies in "ab", not in "ab-c". A leading
    // hyphen gives an empty folder and so a double slash, while a name without a hyphen, or no
    // name, gives null.
    const Case cases[] = {
        {"abc-1", "works/conv/chara/abc/abc-1.bin2", "works/conv/chara/abc/abc-1.clani"},
        {"ab-c-2", "works/conv/chara/ab/ab-c-2.bin2", "works/conv/chara/ab/ab-c-2.clani"},
        {"-x", "works/conv/chara//-x.bin2", "works/conv/chara//-x.clani"},
        {"abc", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        char file[128];
        const char* m = EfctModelGetMotionDataFileFullPassName(c.name, file);
        // A std::string cannot be made from a null pointer, so null is spelled as a word on both
        // sides. The comparison comes before the next call, which fills the same buffer again.
        EXPECT_EQ(m ? std::string(m) : "null", c.motion ? c.motion : "null") << (c.name ? c.name : "null");
        const char* k = EfctModelGetClusterDataFileFullPassName(c.name, file);
        EXPECT_EQ(k ? std::string(k) : "null", c.cluster ? c.cluster : "null") << (c.name ? c.name : "null");
    }
    char file[128];
    // A model file has no folder of its own, so its name needs no hyphen.
    EXPECT_STREQ(EfctModelGetModelDataFileFullPassName("m01", file), "works/conv/dar/m01.dar");
}

TEST_F(ModelTest, StoredMotionTableIsMadeUsableUpToItsZero) {
    // Record, then the table of offsets, the motion records and their names.
    struct Stored {
        EfctModelInitData d;
        u32 table[3];
        EfctModelMotionData m[2];
        char names[2][8];
    };
    auto* s = static_cast<Stored*>(zuCalloc(1, sizeof(Stored)));
    // Stored pointers are offsets, not addresses. This one counts from the record, which lies at
    // the start of the block.
    s->d.motionDataTable.addr = offsetof(Stored, table);
    s->d.createChara = 1;
    for (int i = 0; i < 2; i++) {
        // The entries count from the start of the block too, and only two of the three are filled:
        // table[2] stays 0 and ends the table.
        s->table[i] = static_cast<u32>(offsetof(Stored, m) + i * sizeof(EfctModelMotionData));
        // A name's offset counts from its own motion record, so the record's position is taken
        // off: for i = 1 that is names + 8 less m + sizeof(EfctModelMotionData).
        s->m[i].motionName.addr = static_cast<u32>(offsetof(Stored, names) + 8 * i - offsetof(Stored, m) -
                                                   i * sizeof(EfctModelMotionData));
        std::snprintf(s->names[i], 8, "ab-%d", i);
    }
    // Tells the unserializer how far the block reaches, the bound against which the second half of
    // the test is refused.
    EfctBasicUnserializeSetSpan(s, sizeof(Stored));
    auto* d = static_cast<EfctModelInitData*>(EfctModelUnserialize(s, 0));
    // The record is converted in place, so the result is the same address.
    ASSERT_EQ(d, &s->d);
    const auto* t = d->motionDataTable.get();
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t[0]->motionName.get(), "ab-0");
    EXPECT_STREQ(t[1]->motionName.get(), "ab-1");
    EXPECT_FALSE(t[2]);
    zuFree(s);

    // A table running past the binary without its 0 is refused.
    auto* s2 = static_cast<Stored*>(zuCalloc(1, sizeof(Stored)));
    // The table now begins at the last word of the block. Its one entry is not 0, so the search
    // for the end would have to read on outside.
    s2->d.motionDataTable.addr = sizeof(Stored) - 4;
    s2->names[1][4] = 1;  // the last word is not 0
    EfctBasicUnserializeSetSpan(s2, sizeof(Stored));
    d = static_cast<EfctModelInitData*>(EfctModelUnserialize(s2, 0));
    ASSERT_NE(d, nullptr);
    // Only the table is dropped; the record itself is still returned.
    EXPECT_FALSE(d->motionDataTable);
    // The span is taken back before the block it describes is freed.
    EfctBasicUnserializeSetSpan(nullptr, 0);
    zuFree(s2);
}

TEST_F(ModelTest, MotionTableOverAnotherNodeRefusesTheBinaryAndLeavesItAlone) {
    // The sample binary's model is the root's first child, a program part its
    // second: the model's motion table is pointed at the part's node, whose
    // type-data offset it would otherwise rewrite into an address.
    const mk::Bytes bytes = mk::EfctSampleModelBinary();
    // The first round loads the sample as it is, to show that it is accepted; the second differs
    // from it only in the patched table offset.
    for (const bool overNode : {false, true}) {
        auto* bin = static_cast<EfctBinaryHeader*>(zuMalloc(static_cast<int>(bytes.size())));
        std::memcpy(bin, bytes.data(), bytes.size());
        u8* base = reinterpret_cast<u8*>(bin);
        // Reads a word at a position counted from the start of the binary; memcpy makes the read
        // independent of alignment.
        auto word = [base](u32 pos) {
            u32 v;
            std::memcpy(&v, base + pos, 4);
            return v;
        };
        // The positions are worked out before unserializing, while the fields still hold offsets.
        // An offset counts from the record that holds it: children from the root, type data from
        // its node.
        const u32 rootPos = static_cast<u32>(bin->offset);
        const u32 children = rootPos + word(rootPos + offsetof(EfctInitData, childInitData));
        const u32 modelPos = rootPos + word(children);
        const u32 partPos = rootPos + word(children + 4);
        const u32 recordPos = modelPos + word(modelPos + offsetof(EfctInitData, initData));
        const u32 partRecord = partPos + word(partPos + offsetof(EfctInitData, initData));
        if (overNode) {
            // The table's offset counts from the model's record, so that position is subtracted to
            // land exactly on the part's initData field.
            const u32 table = partPos + static_cast<u32>(offsetof(EfctInitData, initData)) - recordPos;
            std::memcpy(base + recordPos + offsetof(EfctModelInitData, motionDataTable), &table, 4);
        }
        // The header check passes in both rounds, so a refusal can only come from the
        // unserializing below.
        ASSERT_EQ(EfctBinaryHeaderCheck(bin, static_cast<u32>(bytes.size())), 1);
        EfctInitData* root = EfctBinaryHeaderUnserialize(bin, static_cast<u32>(bytes.size()), 0);
        if (overNode) {
            EXPECT_EQ(root, nullptr);
            // The part's field must still hold its offset and not an address, which shows that the
            // refusal came before anything was written there.
            EXPECT_EQ(word(partPos + offsetof(EfctInitData, initData)), partRecord - partPos) << "left as stored";
            zuFree(bin);
            continue;
        }
        ASSERT_NE(root, nullptr);
        const EfctInitData* model = root->childInitData.get()[0].get();
        const EfctInitData* part = root->childInitData.get()[1].get();
        EXPECT_EQ(part->initData.get(), base + partRecord) << "the part keeps its own record";
        const auto* d = static_cast<const EfctModelInitData*>(model->initData.get());
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->modelName.get(), "m01");
        EXPECT_STREQ(d->motionDataTable.get()[1]->motionName.get(), "abc-1");
        zuFree(bin);
    }
}
