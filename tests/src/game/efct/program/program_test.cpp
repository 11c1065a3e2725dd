// Program parts: the dispatcher and the general kinds. The node's position,
// frame, characters and child effects are stand-ins; what the kinds do to
// them is recorded.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_e_null.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_lsba.h"
#include "src/game/efct/efct_motion.h"
#include "src/game/efct/efct_particle_parts.h"
#include "src/game/efct/efct_program_parts.h"
#include "src/game/g_lbsa.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_tex.h"
#include "zu/scene/zu_scene.h"
#include "src/game/efct/efct_script.h"
#include "src/game/g_bezier.h"
#include "src/game/g_camera.h"
#include "tools/lib/efct_builder.h"
#include "src/game/g_flag.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_main.h"
#include "tests/support/efct_inst.h"
#include "tests/support/wrap_real.h"
#include "zu/sys/zu_memory.h"

namespace {

// Holds what the wrappers answer and what they were asked. It is a global because they are plain
// functions without access to the fixture.
struct Record {
    std::vector<std::string> log;
    zuFVec pos{0, 0, 0, 1};
    zuMat ltm{};
    // Membership here decides whether a wrapper records a call or passes it on. TearDown frees
    // whatever is still listed.
    std::vector<EfctHeader*> mine;  // stand-in effects: calls on them are recorded
    SubCharacter chara{};
    bool haveChara = true;
    int flag2053 = 0;
    int created = 0;
    // Paired by index with found, so a test that fills this must also size found to the same
    // length, with nulls.
    std::vector<std::string> named;  // names the search finds, as stand-ins made on demand
    std::vector<EfctHeader*> found;
    u32 missingTex = 0;  // a texture absent from the loaded set
};
Record rec;

bool is_mine(const EfctHeader* h) {
    for (const EfctHeader* m : rec.mine)
        if (m == h) return true;
    return false;
}
// The name is the position in the list, that is the order of creation. Erasing a node moves later
// entries down, so compare names taken before a Destroy with care.
std::string name_of(const EfctHeader* h) {
    for (size_t i = 0; i < rec.mine.size(); i++)
        if (rec.mine[i] == h) return "e" + std::to_string(i);
    return "?";
}
std::string num(float f) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", static_cast<double>(f));
    return b;
}

// Zero-filled, so its links start out null. It goes into the list at once, which gives it a name
// and sees to its release.
EfctHeader* stand_in() {
    // Large enough to read as particle parts without a particle work.
    auto* h = static_cast<EfctHeader*>(zuCalloc(1, sizeof(EfctParticleParts)));
    rec.mine.push_back(h);
    return h;
}

// Float keys: (interType, time, value) triples, 1 = linear.
struct Keys {
    EfctFloatKey k[4];
};

class ProgramTest : public testing::Test {
protected:
    // The record is reset first, as the rest builds on it. The matrix becomes the identity, so a
    // node's axes are the world's until a test tilts them.
    void SetUp() override {
        rec = Record{};
        for (int r = 0; r < 4; r++) rec.ltm.m[r][r] = 1.0f;
        gInitCameraContext();
        EfctControlWorkCreate();
        d_ = static_cast<EfctProgramPartsInitData*>(zuCalloc(1, sizeof(EfctProgramPartsInitData)));
        // Four value keys with four places each: key k starts at index 4 * (k - 1), so Value(3)
        // writes at 8.
        keys_ = static_cast<EfctFloatKey*>(zuCalloc(16, sizeof(EfctFloatKey)));
    }
    void TearDown() override {
        EfctControlWorkDestroy();
        for (EfctHeader* h : rec.mine) zuFree(h);
        zuFree(d_);
        zuFree(keys_);
    }
    // Value key k (1 to 4) holding v at every time.
    void Value(int k, float v) {
        // Keys have to stay valid while the node lives, as the description only points at them.
        // They belong to the fixture and are freed after the test body.
        EfctFloatKey* key = &keys_[4 * (k - 1)];
        key[0] = EfctFloatKey{0, 0.0f, v};
        EePtr32<EfctFloatKey>* fields[4] = {&d_->valueKey, &d_->valueKey2, &d_->valueKey3, &d_->valueKey4};
        u8* nums[4] = {&d_->valueKeyNums, &d_->valueKey2Nums, &d_->valueKey3Nums, &d_->valueKey4Nums};
        fields[k - 1]->set(key);
        *nums[k - 1] = 1;
    }
    // Builds a node of the given kind from the shared description, so d_ has to be filled in
    // before this call.
    EfctProgramPartsWork* Create(int kind, int children = 0) {
        d_->kind = static_cast<u8>(kind);
        auto* w = reinterpret_cast<EfctProgramPartsWork*>(EfctProgramPartsCreate(d_));
        w->header.magicControl = reinterpret_cast<EfctHeader*>(&rec);  // only passed on
        // link is the slot to fill next: first the node's child pointer, then the next pointer of
        // the child just added. The chain thus runs in the order e0, e1 and so on.
        EfctHeader** link = &w->header.child;
        for (int i = 0; i < children; i++) {
            *link = stand_in();
            link = &(*link)->next;
        }
        // Listed after its children, so with two children the node is e2. Being listed makes the
        // wrapped position and matrix calls answer for it from the record.
        rec.mine.push_back(&w->header);
        return w;
    }
    void Frame(EfctProgramPartsWork* w, float t, float dt = 1.0f / 30.0f) {
        // The time is set and not advanced by dt, so a test can jump to any moment.
        w->header.core.time = t;
        EfctProgramPartsUpdate(&w->header, dt);
    }
    // Tests call this for each node they create. The children are cut off first because they
    // belong to the list and are freed in TearDown.
    void Destroy(EfctProgramPartsWork* w) {
        w->header.child = nullptr;
        EfctFrameClear(&w->header.frameBody);
        EfctProgramPartsDestroy(&w->header);
        // Only the address is compared here. Left in the list, the node would be freed a second
        // time in TearDown.
        std::erase(rec.mine, &w->header);
    }
    EfctProgramPartsInitData* d_ = nullptr;
    EfctFloatKey* keys_ = nullptr;
};

}  // namespace

TEST_WRAP_REAL(EfctBasicMoveByTime);
TEST_WRAP_REAL(EfctBasicSetInstByNo);
TEST_WRAP_REAL(EfctBasicStop);
TEST_WRAP_REAL(EfctBasicGetWorldPos);
TEST_WRAP_REAL(EfctFrameGetLTM);
TEST_WRAP_REAL(SCSetGroupDrawFlag);
TEST_WRAP_REAL(EfctBasicGetDamageChara);
TEST_WRAP_REAL(EfctBasicGetSourceChara);
TEST_WRAP_REAL(gFlagGetValue);
TEST_WRAP_REAL(EfctControlWorkAddCharaSwordImage);
TEST_WRAP_REAL(EfctControlWorkStartSwordImage);
TEST_WRAP_REAL(EfctControlWorkDelSwordImage);
TEST_WRAP_REAL(EfctBasicCreate);
TEST_WRAP_REAL(EfctBasicDestroy);
TEST_WRAP_REAL(RandF);
TEST_WRAP_REAL(EfctBasicSearchChildByName);
TEST_WRAP_REAL(EfctNullEmitterSetSkipNullNo);
TEST_WRAP_REAL(EfctBasicAttachScMat);
TEST_WRAP_REAL(EfctBasicSetBoneEmitter2AllPP);
TEST_WRAP_REAL(TexAddress);
TEST_WRAP_REAL(gGraphicTexAlloc);
TEST_WRAP_REAL(gGraphicTexFree);
TEST_WRAP_REAL(TexW);
TEST_WRAP_REAL(TexH);
TEST_WRAP_REAL(zuSetFogPower);
TEST_WRAP_REAL(zuSetFogNearFar);

extern "C" {
// Declared for wrappers that pass on calls for effects outside the record. The mangled names must
// match the signatures exactly.
int __real__Z19EfctBasicMoveByTimeP10EfctHeaderPK6zuFVecf(EfctHeader*, const zuFVec*, float);
int __real__Z20EfctBasicSetInstByNoP10EfctHeaderi(EfctHeader*, int);
EfctHeader* __real__Z13EfctBasicStopP10EfctHeader(EfctHeader*);
int __real__Z20EfctBasicGetWorldPosP10EfctHeaderP6zuFVec(EfctHeader*, zuFVec*);
zuMat* __real__Z15EfctFrameGetLTMP9EfctFrame(EfctFrame*);
EfctHeader* __real__Z15EfctBasicCreateP12EfctInitData(EfctInitData*);
EfctHeader* __real__Z16EfctBasicDestroyP10EfctHeaderii(EfctHeader*, int, int);

int __wrap__Z19EfctBasicMoveByTimeP10EfctHeaderPK6zuFVecf(EfctHeader* h, const zuFVec* p, float t) {
    if (!is_mine(h)) return __real__Z19EfctBasicMoveByTimeP10EfctHeaderPK6zuFVecf(h, p, t);
    rec.log.push_back("move " + name_of(h) + " " + num(p->x) + " " + num(p->y) + " " + num(p->z));
    return 1;
}
int __wrap__Z20EfctBasicSetInstByNoP10EfctHeaderi(EfctHeader* h, int no) {
    if (!is_mine(h)) return __real__Z20EfctBasicSetInstByNoP10EfctHeaderi(h, no);
    rec.log.push_back("restart " + name_of(h));
    return 1;
}
EfctHeader* __wrap__Z13EfctBasicStopP10EfctHeader(EfctHeader* h) {
    if (!is_mine(h)) return __real__Z13EfctBasicStopP10EfctHeader(h);
    rec.log.push_back("stop " + name_of(h));
    return h;
}
int __wrap__Z20EfctBasicGetWorldPosP10EfctHeaderP6zuFVec(EfctHeader* h, zuFVec* p) {
    if (!is_mine(h)) return __real__Z20EfctBasicGetWorldPosP10EfctHeaderP6zuFVec(h, p);
    *p = rec.pos;
    return 1;
}
zuMat* __wrap__Z15EfctFrameGetLTMP9EfctFrame(EfctFrame* f) {
    for (EfctHeader* h : rec.mine)
        if (&h->frameBody == f) return &rec.ltm;
    return __real__Z15EfctFrameGetLTMP9EfctFrame(f);
}
void __wrap__Z18SCSetGroupDrawFlagP12SubCharacterii(SubCharacter*, int id, int flag) {
    rec.log.push_back("group " + std::to_string(id) + " " + std::to_string(flag));
}
SubCharacter* __wrap__Z23EfctBasicGetDamageCharaP10EfctHeaderii(EfctHeader*, int, int) {
    return rec.haveChara ? &rec.chara : nullptr;
}
SubCharacter* __wrap__Z23EfctBasicGetSourceCharaP10EfctHeaderi(EfctHeader*, int) {
    return rec.haveChara ? &rec.chara : nullptr;
}
u_char __wrap__Z13gFlagGetValuej(u_int) { return static_cast<u_char>(rec.flag2053); }
// The trail's number, which comes back as "trail 4" when the trail is started.
int __wrap__Z33EfctControlWorkAddCharaSwordImagePv(void*) { return 4; }
int __wrap__Z30EfctControlWorkStartSwordImagei19EfctSwordImageAType(int no, EfctSwordImageAType) {
    rec.log.push_back("trail " + std::to_string(no));
    return 1;
}
int __wrap__Z28EfctControlWorkDelSwordImagei(int) { return 1; }
EfctHeader* __wrap__Z15EfctBasicCreateP12EfctInitData(EfctInitData* d) {
    // A description goes to the real function. A null one, as when no effect data are loaded,
    // yields a recorded effect, so a test can follow what happens to it.
    if (d) return __real__Z15EfctBasicCreateP12EfctInitData(d);
    rec.created++;
    return stand_in();
}
EfctHeader* __wrap__Z16EfctBasicDestroyP10EfctHeaderii(EfctHeader* h, int all, int data) {
    if (!is_mine(h)) return __real__Z16EfctBasicDestroyP10EfctHeaderii(h, all, data);
    rec.log.push_back("destroy " + name_of(h));
    // Only logged: the memory stays valid until TearDown, so a destroyed effect still has its
    // name.
    return nullptr;
}
// Takes the chance out of positions and intervals, so a test can name exact frames.
float __wrap__Z5RandFf(float) { return 0.0f; }
EfctHeader* __real__Z26EfctBasicSearchChildByNameP10EfctHeaderiPKc(EfctHeader*, int, const char*);
EfctHeader* __wrap__Z26EfctBasicSearchChildByNameP10EfctHeaderiPKc(EfctHeader* h, int type, const char* name) {
    if (!is_mine(h)) return __real__Z26EfctBasicSearchChildByNameP10EfctHeaderiPKc(h, type, name);
    for (size_t i = 0; i < rec.named.size(); i++) {
        if (rec.named[i] != name) continue;
        // Made at the first search and kept, so a second search for the name finds the same
        // effect.
        if (!rec.found[i]) rec.found[i] = stand_in();
        return rec.found[i];
    }
    return nullptr;
}
void __wrap__Z28EfctNullEmitterSetSkipNullNoP10EfctHeaderii(EfctHeader* h, int null, int skip) {
    rec.log.push_back("skip " + name_of(h) + " " + std::to_string(null) + " " + std::to_string(skip));
}
void __wrap__Z20EfctBasicAttachScMatP10EfctHeaderP12SubCharacter(EfctHeader*, SubCharacter*) {}
void __wrap__Z29EfctBasicSetBoneEmitter2AllPPP10EfctHeaderP12SubCharacter(EfctHeader*, SubCharacter*) {}
// Texture n stands at address n * 16 of a fake table; its size is 64 x 32.
TexHeader* __wrap__Z10TexAddressj(u_int no) {
    return no == rec.missingTex ? nullptr : reinterpret_cast<TexHeader*>(static_cast<uintptr_t>(no) * 16);
}
int __wrap__Z4TexWPK9TexHeader(const TexHeader*) { return 64; }
int __wrap__Z4TexHPK9TexHeader(const TexHeader*) { return 32; }
u_int __wrap__Z16gGraphicTexAllociii(int w, int h, int) {
    rec.log.push_back("alloc " + std::to_string(w) + "x" + std::to_string(h));
    // The log has just grown by one, so each allocation gets a different number, and none is 0.
    return 500 + static_cast<u_int>(rec.log.size());
}
void __wrap__Z15gGraphicTexFreej(u_int) { rec.log.push_back("free"); }
void __wrap__Z13zuSetFogPoweri(int pow) { rec.log.push_back("fog " + std::to_string(pow)); }
void __wrap__Z15zuSetFogNearFarff(float n, float f) { rec.log.push_back("near far " + num(n) + " " + num(f)); }
}

using Log = std::vector<std::string>;

TEST_F(ProgramTest, SplashRestartsOnlyOnEnteringFollowsWhileUnderAndStopsOnLeaving) {
    Value(1, 10.0f);  // the surface at y 10; y grows downwards
    EfctProgramPartsWork* w = Create(18, 1);
    EfctProgramPartsStart(&w->header);
    // The node's x axis slants down: (1, 1, 0).
    rec.ltm.v[0] = zuFVec{1.0f, 1.0f, 0.0f, 0.0f};
    rec.pos = zuFVec{0, 5, 0, 1};
    Frame(w, 0.1f);  // above: nothing
    rec.pos = zuFVec{0, 12, 0, 1};
    Frame(w, 0.2f);  // goes under: the crossing is 2 back along the axis
    rec.pos = zuFVec{1, 14, 0, 1};
    Frame(w, 0.3f);  // stays under: moved, not restarted
    rec.pos = zuFVec{1, 8, 0, 1};
    Frame(w, 0.4f);  // comes out
    Frame(w, 0.5f);
    // Traced along the axis (1, 1, 0): from (0, 12) the surface at 10 is 2 back, giving x -2; from
    // (1, 14) it is 4 back, giving 1 - 4 = -3. The second frame above the surface adds no further
    // stop.
    EXPECT_EQ(rec.log, (Log{"move e0 -2 10 0", "restart e0", "move e0 -3 10 0", "stop e0"}));

    // An axis lying in the surface never meets it: the splash stays over the node.
    rec.log.clear();
    // With no y part in the axis, the distance to the surface would be a division by 0. The splash
    // then takes the node's own x and z at the surface height.
    rec.ltm.v[0] = zuFVec{1.0f, 0.0f, 0.0f, 0.0f};
    rec.pos = zuFVec{3, 12, 4, 1};
    Frame(w, 0.6f);
    EXPECT_EQ(rec.log, (Log{"move e0 3 10 4", "restart e0"}));
    Destroy(w);
}

TEST_F(ProgramTest, SplashOnLeavingWaitsItsTimeBeforeSplashingAgain) {
    Value(1, 10.0f);
    // The least time between two splashes, in seconds.
    d_->time = 1.0f;
    EfctProgramPartsWork* w = Create(19, 1);
    EfctProgramPartsStart(&w->header);
    const struct {
        float t, y;
        bool splash;
    } frames[] = {
        {0.1f, 12, false}, {0.2f, 8, true},    // under, then out: splash at t 0.2
        {0.5f, 12, false}, {0.6f, 8, false},   // out again 0.4 s later: too soon
        {1.3f, 12, false}, {1.4f, 8, true},    // 1.2 s after the last splash
    };
    for (const auto& f : frames) {
        rec.log.clear();
        rec.pos = zuFVec{2, f.y, 3, 1};
        Frame(w, f.t);
        // The first dive at 0.1 gives nothing, as this kind splashes on the way out only. The
        // splash stands at the surface, y 10, not at the node's y 8.
        EXPECT_EQ(rec.log, f.splash ? (Log{"move e0 2 10 3", "restart e0"}) : Log{}) << "t " << f.t;
    }
    Destroy(w);
}

TEST_F(ProgramTest, RandomSmokeKeepsEachSmokeOneAndAHalfSecondsAndWaitsForAFreeSlot) {
    Value(3, 0.25f);  // small interval, shorter than a smoke's life
    // Longer than the 2.5 s played here, so the large smokes are created but do not show.
    Value(4, 100.0f);
    d_->s_max = 5;  // more than the three slots
    d_->l_max = 1;
    EfctProgramPartsWork* w = Create(13, 2);  // children e0, e1; the node e2
    EfctProgramPartsStart(&w->header);
    // Three slots for each size are filled at the start whatever the maximum says: 5 for the small
    // and 1 for the large.
    ASSERT_EQ(rec.created, 6);  // small smokes e3 to e5, large e6 to e8
    std::vector<std::string> events;
    for (int f = 1; f <= 10; f++) {
        // Steps of 0.25 s are exact in binary, so no frame is gained or lost to rounding.
        const float t = f * 0.25f;
        rec.log.clear();
        Frame(w, t, 0.25f);
        for (const std::string& s : rec.log)
            if (s.rfind("move", 0) != 0) events.push_back(std::to_string(f) + " " + s);
        // e3 shows in frame 2 and stops in frame 8, six steps of 0.25 s later. Frame 8 would be
        // the turn of the next smoke, but the three slots are still taken, so e3 comes back in
        // frame 9.
        EXPECT_LE(w->sSmkNum, 3);
    }
    // One every 0.5 s; the first stops 1.5 s after it showed, and the next
    // waits for its slot.
    EXPECT_EQ(events, (Log{"2 restart e3", "4 restart e4", "6 restart e5", "8 stop e3", "9 restart e3",
                           "10 stop e4"}));
    rec.log.clear();
    Destroy(w);
    // Released slot by slot, the small one and then the large one, including the large smokes that
    // did not show.
    EXPECT_EQ(rec.log, (Log{"destroy e3", "destroy e6", "destroy e4", "destroy e7", "destroy e5", "destroy e8"}));
}

TEST_F(ProgramTest, ModelGroupEndsWithTheOppositeFlag) {
    d_->group_no = 3;
    for (int onoff : {1, 0}) {
        rec.log.clear();
        d_->onoff = static_cast<u8>(onoff);
        EfctProgramPartsWork* w = Create(8);
        EfctProgramPartsStart(&w->header);
        EfctProgramPartsStop(&w->header);
        // The stop undoes the start: with 1 the group is switched on and then off, with 0 off and
        // then on.
        EXPECT_EQ(rec.log, (Log{"group 3 " + std::to_string(onoff), "group 3 " + std::to_string(!onoff)}));
        Destroy(w);
    }
}

TEST_F(ProgramTest, InstructionsStoredWithoutTheirOperandsAreSkipped) {
    d_->group_no = 3;
    EfctProgramPartsWork* w = Create(8);
    EfctProgramPartsStart(&w->header);
    // A value no operand here supplies: if an instruction took a neighbouring word as its step
    // time, the check at the end would see it change.
    w->step_time = 0.125f;
    rec.log.clear();
    // Each with one operand fewer than it reads, then the End word.
    const EfctFunc* f = EfctProgramPartsGetFuncTable();
    // insts[n] is instruction 0x8000 + n and goes to entry n of the function table, so the order
    // here must follow the table.
    const std::vector<u32> insts[] = {inst(0x8000, 1), inst(0x8001), inst(0x8002, 3), inst(0x8003)};
    for (int n = 0; n < 4; n++) {
        const std::vector<u32> words = script({insts[n], inst(0)});
        auto* tags = static_cast<EfctTag*>(zuCalloc(static_cast<int>(words.size()), 4));
        std::memcpy(tags, words.data(), words.size() * 4);
        w->header.core.currentTag = tags;
        EXPECT_EQ(f[n](&w->header), EFCT_RET_END) << n;
        // The tag must stop on the End word. Reading the absent operand would swallow that word
        // and carry on behind it.
        EXPECT_EQ(w->header.core.currentTag, tags + insts[n].size()) << n;
        // Cleared before the words are freed, so the node keeps no pointer into them.
        w->header.core.currentTag = nullptr;
        zuFree(tags);
    }
    EXPECT_EQ(w->step_time, 0.125f);
    EXPECT_TRUE(rec.log.empty()) << "no group switched, no null skipped";
    Destroy(w);
}

TEST_F(ProgramTest, WeaponTrailOnCharacter51FollowsFlag2053) {
    struct Case {
        u32 id;
        int variant, flag;
        bool starts;
    };
    // Character 51 starts its trail only when the variant and the flag agree: (0, 0) and (1, 1)
    // start it, (0, 1) and (1, 0) do not.
    const Case cases[] = {
        {7, 0, 0, true}, {7, 1, 1, true}, {51, 0, 0, true}, {51, 0, 1, false}, {51, 1, 1, true}, {51, 1, 0, false},
    };
    for (const Case& c : cases) {
        rec.log.clear();
        // The id, the flag and the variant are all set before the start, which is where the
        // decision is made.
        rec.chara.id = c.id;
        rec.flag2053 = c.flag;
        d_->flg = static_cast<u8>(c.variant);
        EfctProgramPartsWork* w = Create(3);
        EfctProgramPartsStart(&w->header);
        EXPECT_EQ(rec.log, c.starts ? Log{"trail 4"} : Log{}) << c.id << " " << c.variant << " " << c.flag;
        Destroy(w);
    }
}

TEST_F(ProgramTest, KindsOutsideTheTablesDoNothing) {
    EfctProgramPartsWork* w = Create(25, 1);
    // An unknown kind still reports 1 from start and stop, and the child is neither moved nor
    // stopped.
    EXPECT_EQ(EfctProgramPartsStart(&w->header), 1);
    Frame(w, 0.5f);
    EXPECT_EQ(EfctProgramPartsStop(&w->header), 1);
    EXPECT_TRUE(rec.log.empty());
    Destroy(w);
}

TEST_F(ProgramTest, DeathBurstsOnePerStepWithTheSecondGroupHalfAStepBehind) {
    rec.named = {"2_ev_elel_exp03", "2_ev_elel_exp02", "s0a0_msh0_00", "s0a0_msh0_01"};
    // One place for each name above; the search fills them in as the start asks for them.
    rec.found.assign(4, nullptr);
    EfctProgramPartsWork* w = Create(5);
    EfctProgramPartsStart(&w->header);
    ASSERT_NE(w->ballHeader[1], nullptr);
    std::vector<std::string> fired;
    // Plays from the first frame again and notes the frames in which a counter moves. The first
    // counter has to go up by exactly one, so its return to 0 is not taken for a burst.
    auto run = [&](int frames) {
        fired.clear();
        for (int k = 1; k <= frames; k++) {
            const int a = w->count, b = w->count2;
            Frame(w, k / 32.0f);  // exact steps of 1/32 s
            if (w->count == a + 1) fired.push_back("a" + std::to_string(k));
            // Any change counts here, because the last burst of this group falls in the frame that
            // also resets the counters.
            if (w->count2 != b) fired.push_back("b" + std::to_string(k));
        }
    };
    run(40);
    EXPECT_TRUE(fired.empty()) << "a step of 0 fires nothing";
    // Four frames of 1/32 s make one step, so the expected frames below are exact.
    w->step_time = 0.125f;
    // The last burst, i = 8, is b at 4 * 8 + 7 = 39, so the run ends with it.
    run(39);
    std::vector<std::string> expected;
    for (int i = 0; i < 9; i++) {
        // The time must be past the step, not just at it: frame 4 is exactly 0.125 s and fires
        // nothing, frame 5 does. Half a step later is frame 6, so b fires in frame 7.
        expected.push_back("a" + std::to_string(4 * i + 5));  // just after (i + 1) steps
        expected.push_back("b" + std::to_string(4 * i + 7));  // half a step later
    }
    EXPECT_EQ(fired, expected);
    // Both groups done: they start over with the script time.
    EXPECT_EQ(w->count, 0);
    // Frame had set the time to 39/32, so the 0 was written by the node itself.
    EXPECT_EQ(w->header.core.time, 0.0f);
    Destroy(w);
}

TEST_F(ProgramTest, AttributeBodySwitchesOrbNullsOnOnePairPerStep) {
    rec.named = {"00a0_msh0_00", "00a0_msh0_01"};
    rec.found.assign(2, nullptr);
    EfctProgramPartsWork* w = Create(0);
    EfctProgramPartsStart(&w->header);
    ASSERT_NE(w->ballHeader[1], nullptr);
    // The start turns off 54 nulls on each of two orbs, 108 in all. The last character of a skip
    // line is the flag, and 1 means skipped.
    EXPECT_EQ(std::count_if(rec.log.begin(), rec.log.end(),
                            [](const std::string& s) { return s.rfind("skip", 0) == 0 && s.back() == '1'; }),
              108);
    w->step_time = 0.125f;
    const std::string orb0 = name_of(w->ballHeader[0]), orb1 = name_of(w->ballHeader[1]);
    // The 27th pair comes in frame 4 * 26 + 1 = 105; the frames after it show that no null beyond
    // the last is touched.
    for (int k = 1; k <= 140; k++) {
        rec.log.clear();
        Frame(w, k / 32.0f);
        // Frames 1 to 4 belong to pair 0 and 5 to 8 to pair 1. Pair c frees null c on one orb and
        // c + 27 on the other, in the first frame of its four.
        const int c = (k - 1) / 4;
        if ((k - 1) % 4 == 0 && c < 27)
            EXPECT_EQ(rec.log, (Log{"skip " + orb0 + " " + std::to_string(c) + " 0",
                                    "skip " + orb1 + " " + std::to_string(c + 27) + " 0"}))
                << k;
        else
            EXPECT_EQ(rec.log, Log{}) << k;
    }
    EXPECT_EQ(w->count, 27);
    Destroy(w);
    // The attribute module's state is global and outlives the node, so it is put back for the
    // tests that follow.
    gEnemyLbsaInit();
}

TEST_F(ProgramTest, TextureCrossFadeOnlyForItsMonster) {
    // One below the id that this kind accepts: the start leaves the character alone and allocates
    // nothing.
    rec.chara.id = 846;
    EfctProgramPartsWork* w = Create(6);
    EfctProgramPartsStart(&w->header);
    EXPECT_EQ(w->scp, nullptr);
    EXPECT_TRUE(rec.log.empty());
    Destroy(w);

    rec.chara.id = 847;
    rec.missingTex = 11790;  // its row gets no image
    w = Create(6);
    EfctProgramPartsStart(&w->header);
    EXPECT_EQ(w->scp, &rec.chara);
    // The row without its texture is passed over, and the six images that were made are the six
    // freed by the stop.
    EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "alloc 64x32"), 6);
    EXPECT_EQ(rec.chara.pre_draw_function, EfctLbscDeadTexFakePreDrawFunc);
    rec.log.clear();
    EfctProgramPartsStop(&w->header);
    EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "free"), 6);
    // The character outlives the node. If the hook stayed, its next draw would use the images just
    // freed.
    EXPECT_EQ(rec.chara.pre_draw_function, nullptr);
    EXPECT_EQ(w->scp, nullptr);
    Destroy(w);
}

TEST_F(ProgramTest, FaceBlendWithScrollingSwitchesToModeThreeWhenItsKeyReachesOne) {
    // A linear ramp from 0 at 0 s to 1 at 1 s, so the blend equals the time in this test.
    keys_[0] = EfctFloatKey{1, 0.0f, 0.0f};
    keys_[1] = EfctFloatKey{1, 1.0f, 1.0f};
    d_->valueKey.set(keys_);
    d_->valueKeyNums = 2;
    EfctProgramPartsWork* w = Create(10);
    EfctProgramPartsStart(&w->header);
    // Points at the module's live state, so each read below sees what the last frame wrote.
    const work* W = gEnemyLbsaGetWork();
    EXPECT_EQ(W->mode, 2);
    Frame(w, 0.5f);
    EXPECT_EQ(W->mode, 2);
    EXPECT_FLOAT_EQ(W->face_tex_blend, 0.5f);
    EXPECT_FLOAT_EQ(W->dh, -0.0005f);
    Frame(w, 1.0f);
    EXPECT_EQ(W->mode, 3);
    // The scroll ends together with the blend: mode 3 shows the new face outright.
    EXPECT_EQ(W->dh, 0.0f);
    Destroy(w);
    gEnemyLbsaInit();
}

TEST_F(ProgramTest, FogChangeKeepsItsPowerInRange) {
    Value(2, 4.0f);  // far
    Value(3, 2.0f);  // near
    EfctProgramPartsWork* w = Create(17);
    const struct {
        float power;
        // Below 0 becomes 0, above 255 becomes 255, and 100.7 is cut to 100, not rounded. A NaN
        // must be caught before the conversion, as turning one into an int is undefined in C++ and
        // it fails ordinary range comparisons.
        int expected;
    } cases[] = {{-3.0f, 0}, {100.7f, 100}, {1000.0f, 255}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        rec.log.clear();
        keys_[0].f = c.power;
        Value(1, c.power);
        Frame(w, 0.5f);
        // The keys 2 and 4 arrive as near 100 and far 200, fifty times their values.
        EXPECT_EQ(rec.log, (Log{"fog " + std::to_string(c.expected), "near far 100 200"})) << c.power;
    }
    Destroy(w);
}

TEST_F(ProgramTest, EnemyVariantsReadTheirEmbeddedMagicControlAndRunWithoutTheirData) {
    for (bool bita : {false, true}) {
        mk::EfctMagicControlDesc emc;
        emc.sourceNums = 1;
        emc.targetNums = 2;
        const mk::Bytes stored = mk::EfctEnemyRecord(bita, 1, emc);
        // A copy in the program's own heap, writable for the unserialize step. It is kept until
        // the node is gone, since the description handed to the node comes from it.
        void* rec48 = zuCalloc(1, static_cast<int>(stored.size()));
        std::memcpy(rec48, stored.data(), stored.size());
        // The span tells the unserialize code where the record ends. It is global state, so it is
        // set right before the call and cleared right after, or a later call would be measured
        // against this record.
        EfctBasicUnserializeSetSpan(rec48, static_cast<u32>(stored.size()));
        const EfctBasicFunc* f = EfctControlWorkGetFuncTable(bita ? EFCT_BITA : EFCT_LSBA);
        ASSERT_NE(f, nullptr);
        // Both variants are read through the same type, which relies on the embedded description
        // being at the same place in each.
        auto* d = static_cast<EfctLSBAInitData*>(f->initDataUnserializeFunc(rec48, 0));
        EfctBasicUnserializeSetSpan(nullptr, 0);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->emcInitData);
        EXPECT_EQ(d->emcInitData->sourceNums, 1);
        EXPECT_EQ(d->emcInitData->targetNums, 2);
        // No effect data is loaded: every effect stays null and every operation skips it.
        EfctHeader* h = f->createFunc(d);
        ASSERT_NE(h, nullptr);
        h->core.statusFlg |= EFCT_STATUS_HIDE;
        EXPECT_EQ(f->updateFunc(h, 1.0f / 30.0f), 0);
        EXPECT_EQ(f->startFunc(h), 1);
        EXPECT_EQ(f->stopFunc(h), 1);
        EfctFrameClear(&h->frameBody);  // what the runtime's destroy does before the type's
        // The three key controls are released here, before the type's own destroy, while the
        // header that holds them is still valid.
        gKeyControlDestroy(h->posKey);
        gKeyControlDestroy(h->rotKey);
        gKeyControlDestroy(h->scaleKey);
        EXPECT_EQ(f->destroyFunc(h), 1);
        zuFree(rec48);
    }
    // Without a description: a zero-filled work.
    EfctHeader* h = EfctLSBACreate(nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(reinterpret_cast<EfctLSBA*>(h)->ballEffect, nullptr);
    EXPECT_EQ(reinterpret_cast<EfctLSBA*>(h)->magicControl.sourceMaxNums, 0);
    zuFree(h);
}
