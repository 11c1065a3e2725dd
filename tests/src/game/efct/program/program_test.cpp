// Program parts: the dispatcher and the general kinds. The node's position,
// frame, characters and child effects are stand-ins; what the kinds do to
// them is recorded.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_motion.h"
#include "src/game/efct/efct_program_parts.h"
#include "src/game/efct/efct_script.h"
#include "src/game/g_camera.h"
#include "src/game/g_flag.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_main.h"
#include "tests/support/wrap_real.h"
#include "zu/sys/zu_memory.h"

namespace {

struct Record {
    std::vector<std::string> log;
    zuFVec pos{0, 0, 0, 1};
    zuMat ltm{};
    std::vector<EfctHeader*> mine;  // stand-in effects: calls on them are recorded
    SubCharacter chara{};
    bool haveChara = true;
    int flag2053 = 0;
    int created = 0;
};
Record rec;

bool is_mine(const EfctHeader* h) {
    for (const EfctHeader* m : rec.mine)
        if (m == h) return true;
    return false;
}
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

EfctHeader* stand_in() {
    auto* h = static_cast<EfctHeader*>(zuCalloc(1, sizeof(EfctHeader)));
    rec.mine.push_back(h);
    return h;
}

// Float keys: (interType, time, value) triples, 1 = linear.
struct Keys {
    EfctFloatKey k[4];
};

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        rec = Record{};
        for (int r = 0; r < 4; r++) rec.ltm.m[r][r] = 1.0f;
        gInitCameraContext();
        EfctControlWorkCreate();
        d_ = static_cast<EfctProgramPartsInitData*>(zuCalloc(1, sizeof(EfctProgramPartsInitData)));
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
        EfctFloatKey* key = &keys_[4 * (k - 1)];
        key[0] = EfctFloatKey{0, 0.0f, v};
        EePtr32<EfctFloatKey>* fields[4] = {&d_->valueKey, &d_->valueKey2, &d_->valueKey3, &d_->valueKey4};
        u8* nums[4] = {&d_->valueKeyNums, &d_->valueKey2Nums, &d_->valueKey3Nums, &d_->valueKey4Nums};
        fields[k - 1]->set(key);
        *nums[k - 1] = 1;
    }
    EfctProgramPartsWork* Create(int kind, int children = 0) {
        d_->kind = static_cast<u8>(kind);
        auto* w = reinterpret_cast<EfctProgramPartsWork*>(EfctProgramPartsCreate(d_));
        w->header.magicControl = reinterpret_cast<EfctHeader*>(&rec);  // only passed on
        EfctHeader** link = &w->header.child;
        for (int i = 0; i < children; i++) {
            *link = stand_in();
            link = &(*link)->next;
        }
        rec.mine.push_back(&w->header);
        return w;
    }
    void Frame(EfctProgramPartsWork* w, float t, float dt = 1.0f / 30.0f) {
        w->header.core.time = t;
        EfctProgramPartsUpdate(&w->header, dt);
    }
    void Destroy(EfctProgramPartsWork* w) {
        std::erase(rec.mine, &w->header);
        w->header.child = nullptr;
        EfctProgramPartsDestroy(&w->header);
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

extern "C" {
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
int __wrap__Z33EfctControlWorkAddCharaSwordImagePv(void*) { return 4; }
int __wrap__Z30EfctControlWorkStartSwordImagei19EfctSwordImageAType(int no, EfctSwordImageAType) {
    rec.log.push_back("trail " + std::to_string(no));
    return 1;
}
int __wrap__Z28EfctControlWorkDelSwordImagei(int) { return 1; }
EfctHeader* __wrap__Z15EfctBasicCreateP12EfctInitData(EfctInitData* d) {
    if (d) return __real__Z15EfctBasicCreateP12EfctInitData(d);
    rec.created++;
    return stand_in();
}
EfctHeader* __wrap__Z16EfctBasicDestroyP10EfctHeaderii(EfctHeader* h, int all, int data) {
    if (!is_mine(h)) return __real__Z16EfctBasicDestroyP10EfctHeaderii(h, all, data);
    rec.log.push_back("destroy " + name_of(h));
    return nullptr;
}
float __wrap__Z5RandFf(float) { return 0.0f; }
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
    EXPECT_EQ(rec.log, (Log{"move e0 -2 10 0", "restart e0", "move e0 -3 10 0", "stop e0"}));

    // An axis lying in the surface never meets it: the splash stays over the node.
    rec.log.clear();
    rec.ltm.v[0] = zuFVec{1.0f, 0.0f, 0.0f, 0.0f};
    rec.pos = zuFVec{3, 12, 4, 1};
    Frame(w, 0.6f);
    EXPECT_EQ(rec.log, (Log{"move e0 3 10 4", "restart e0"}));
    Destroy(w);
}

TEST_F(ProgramTest, SplashOnLeavingWaitsItsTimeBeforeSplashingAgain) {
    Value(1, 10.0f);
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
        EXPECT_EQ(rec.log, f.splash ? (Log{"move e0 2 10 3", "restart e0"}) : Log{}) << "t " << f.t;
    }
    Destroy(w);
}

TEST_F(ProgramTest, RandomSmokeKeepsEachSmokeOneAndAHalfSecondsAndWaitsForAFreeSlot) {
    Value(3, 0.25f);  // small interval, shorter than a smoke's life
    Value(4, 100.0f);
    d_->s_max = 5;  // more than the three slots
    d_->l_max = 1;
    EfctProgramPartsWork* w = Create(13, 2);  // children e0, e1; the node e2
    EfctProgramPartsStart(&w->header);
    ASSERT_EQ(rec.created, 6);  // small smokes e3 to e5, large e6 to e8
    std::vector<std::string> events;
    for (int f = 1; f <= 10; f++) {
        const float t = f * 0.25f;
        rec.log.clear();
        Frame(w, t, 0.25f);
        for (const std::string& s : rec.log)
            if (s.rfind("move", 0) != 0) events.push_back(std::to_string(f) + " " + s);
        EXPECT_LE(w->sSmkNum, 3);
    }
    // One every 0.5 s; the first stops 1.5 s after it showed, and the next
    // waits for its slot.
    EXPECT_EQ(events, (Log{"2 restart e3", "4 restart e4", "6 restart e5", "8 stop e3", "9 restart e3",
                           "10 stop e4"}));
    rec.log.clear();
    Destroy(w);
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
        EXPECT_EQ(rec.log, (Log{"group 3 " + std::to_string(onoff), "group 3 " + std::to_string(!onoff)}));
        Destroy(w);
    }
}

TEST_F(ProgramTest, WeaponTrailOnCharacter51FollowsFlag2053) {
    struct Case {
        u32 id;
        int variant, flag;
        bool starts;
    };
    const Case cases[] = {
        {7, 0, 0, true}, {7, 1, 1, true}, {51, 0, 0, true}, {51, 0, 1, false}, {51, 1, 1, true}, {51, 1, 0, false},
    };
    for (const Case& c : cases) {
        rec.log.clear();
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
    EXPECT_EQ(EfctProgramPartsStart(&w->header), 1);
    Frame(w, 0.5f);
    EXPECT_EQ(EfctProgramPartsStop(&w->header), 1);
    EXPECT_TRUE(rec.log.empty());
    Destroy(w);
}
