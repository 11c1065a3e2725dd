// Unite attacks, effect-driven event scenes, foot effects and footprints.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "src/game/efct/efct_basic_camera.h"
#include "src/game/efct/efct_basic_event.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_foot.h"
#include "src/game/efct/efct_footprint.h"
#include "src/game/efct/efct_footprint_epu.h"
#include "src/game/efct/efct_map.h"
#include "src/game/efct/efct_unite_attack.h"
#include "src/game/efct/efct_unite_attack_epu.h"
#include "src/game/g_event.h"
#include "src/game/g_flag.h"
#include "src/game/g_map_effect.h"
#include "src/game/g_map_hit.h"
#include "src/game/g_particle.h"
#include "src/game/g_tex_scroll.h"
#include "src/sys/s_dar.h"
#include "tests/support/dar_fixture.h"
#include "tests/support/wrap_real.h"
#include "tests/src/game/efct/magic/magic_fixture.h"

using namespace mctest;

namespace {

// The outside services these modules call, stood in while `on`.
struct Stubs {
    bool on = false;
    int eventStatus = 0;
    std::map<int, zuFVec> nulls;      // null positions of every character
    bool ground = true;               // the map has ground under every point
    float groundY = 10.0f;
    zuFVec lastFrom{};
    std::map<int, int> frame;         // texture-scroll frame by handle
    int endFrame = 60;
    std::vector<int> alphas;          // vertex alphas kicked
    std::vector<std::string> draw;    // particle calls other than the kicks
} stub;

}  // namespace

TEST_WRAP_REAL(EfctSCGetNullPos);
TEST_WRAP_REAL(SCGetTopSkeletonPos);
TEST_WRAP_REAL(gEventGetEventStatus);
TEST_WRAP_REAL(gMapHitDetectByPoint);
TEST_WRAP_REAL(gMapHitGetResultNear);
TEST_WRAP_REAL(gTexScrollGetFrame);
TEST_WRAP_REAL(gTexScrollGetEndFrame);
TEST_WRAP_REAL(gTexScrollGetHandleFromTexID);
TEST_WRAP_REAL(gParticleMakePacketVertexKick);
TEST_WRAP_REAL(gParticleDrawPre);
TEST_WRAP_REAL(gParticleDrawPost);
TEST_WRAP_REAL(gParticleBindTexture);
TEST_WRAP_REAL(gParticleAlphaBlend);
TEST_WRAP_REAL(gParticleMakePacketBegin);
TEST_WRAP_REAL(gParticleMakePacketEnd);

extern "C" {
int __real__Z16EfctSCGetNullPosP6zuFVecP12SubCharacteri(zuFVec*, SubCharacter*, int);
void __real__Z19SCGetTopSkeletonPosP12SubCharacterP6zuFVec(SubCharacter*, zuFVec*);
int __real__Z20gEventGetEventStatusv();
int __real__Z20gMapHitDetectByPointPvS_PFbRKN9collision9CIdentityEE(void*, void*, MapHitCallbackFucntion);
void __real__Z20gMapHitGetResultNearP9HitResulti(HitResult*, int);
int __real__Z18gTexScrollGetFramei(int);
int __real__Z21gTexScrollGetEndFramei(int);
int __real__Z28gTexScrollGetHandleFromTexIDii(int, int);
void __real__Z29gParticleMakePacketVertexKickv();
void __real__Z16gParticleDrawPrev();
void __real__Z17gParticleDrawPostv();
void __real__Z20gParticleBindTexturej(u_int);
void __real__Z19gParticleAlphaBlendiiiii(int, int, int, int, int);
void __real__Z24gParticleMakePacketBegini(int);
void __real__Z22gParticleMakePacketEndv();

// Null 14 and the toe and heel nulls at the character's position plus the
// offset given for that null; the top skeleton node 50 above it.
int __wrap__Z16EfctSCGetNullPosP6zuFVecP12SubCharacteri(zuFVec* dest, SubCharacter* sc, int id) {
    if (!stub.on) return __real__Z16EfctSCGetNullPosP6zuFVecP12SubCharacteri(dest, sc, id);
    if (!dest || !sc) return 0;
    const zuFVec o = stub.nulls.count(id) ? stub.nulls[id] : zuFVec{};
    *dest = zuFVec{sc->pos.x + o.x, sc->pos.y + o.y, sc->pos.z + o.z, 1.0f};
    return 1;
}
void __wrap__Z19SCGetTopSkeletonPosP12SubCharacterP6zuFVec(SubCharacter* sc, zuFVec* pos) {
    if (!stub.on) return __real__Z19SCGetTopSkeletonPosP12SubCharacterP6zuFVec(sc, pos);
    *pos = zuFVec{sc->pos.x, sc->pos.y - 50.0f, sc->pos.z, 1.0f};
}
int __wrap__Z20gEventGetEventStatusv() {
    return stub.on ? stub.eventStatus : __real__Z20gEventGetEventStatusv();
}
int __wrap__Z20gMapHitDetectByPointPvS_PFbRKN9collision9CIdentityEE(void* pos, void* velo, MapHitCallbackFucntion f) {
    if (!stub.on) return __real__Z20gMapHitDetectByPointPvS_PFbRKN9collision9CIdentityEE(pos, velo, f);
    stub.lastFrom = *static_cast<zuFVec*>(pos);
    return stub.ground ? 1 : 0;
}
void __wrap__Z20gMapHitGetResultNearP9HitResulti(HitResult* r, int i) {
    if (!stub.on) return __real__Z20gMapHitGetResultNearP9HitResulti(r, i);
    r->vecPoint = zuFVec{stub.lastFrom.x, stub.groundY, stub.lastFrom.z, 1.0f};
    r->vecNormal = zuFVec{0.0f, -3.0f, 0.0f, 0.0f};
}
int __wrap__Z18gTexScrollGetFramei(int h) {
    return stub.on ? stub.frame[h] : __real__Z18gTexScrollGetFramei(h);
}
int __wrap__Z21gTexScrollGetEndFramei(int h) {
    return stub.on ? stub.endFrame : __real__Z21gTexScrollGetEndFramei(h);
}
// Texture ids are their own scroll handles.
int __wrap__Z28gTexScrollGetHandleFromTexIDii(int tex, int no) {
    return stub.on ? tex : __real__Z28gTexScrollGetHandleFromTexIDii(tex, no);
}
// The particle pipeline is recorded, not run: it needs the draw environment.
void __wrap__Z29gParticleMakePacketVertexKickv() {
    if (!stub.on) return __real__Z29gParticleMakePacketVertexKickv();
    stub.alphas.push_back(gParticleTemplate()->color.w);
}
void __wrap__Z16gParticleDrawPrev() {
    if (!stub.on) return __real__Z16gParticleDrawPrev();
    stub.draw.push_back("pre");
}
void __wrap__Z17gParticleDrawPostv() {
    if (!stub.on) return __real__Z17gParticleDrawPostv();
    stub.draw.push_back("post");
}
void __wrap__Z20gParticleBindTexturej(u_int tex) {
    if (!stub.on) return __real__Z20gParticleBindTexturej(tex);
    stub.draw.push_back("texture " + std::to_string(tex));
}
void __wrap__Z19gParticleAlphaBlendiiiii(int a, int b, int c, int d, int fix) {
    if (!stub.on) return __real__Z19gParticleAlphaBlendiiiii(a, b, c, d, fix);
    stub.draw.push_back("blend " + std::to_string(a) + std::to_string(b) + std::to_string(c) + std::to_string(d));
}
void __wrap__Z24gParticleMakePacketBegini(int type) {
    if (!stub.on) return __real__Z24gParticleMakePacketBegini(type);
    stub.draw.push_back("begin " + std::to_string(type));
}
void __wrap__Z22gParticleMakePacketEndv() {
    if (!stub.on) return __real__Z22gParticleMakePacketEndv();
    stub.draw.push_back("end");
}
}

namespace {

class StubTest : public McTest {
protected:
    void SetUp() override {
        McTest::SetUp();
        stub = Stubs{};
        stub.on = true;
    }
    void TearDown() override {
        stub.on = false;
        McTest::TearDown();
    }
};

// ---- event scenes ----

using EventSceneTest = StubTest;

TEST_F(EventSceneTest, EndRestoresOnlyWhatTheTypeOwns) {
    struct Case {
        u32 type;
        bool dataExists;
        u8 startAfter, endAfter;   // flags 600 and 601 after the end
    };
    // Type 0 leaves the game flags alone; type 1 lowers them only when its
    // archive entry exists.
    const Case cases[] = {{0, false, 1, 1}, {1, false, 1, 1}};
    for (const Case& c : cases) {
        EfctEventDriveData drive{};
        drive.eventType = c.type;
        drive.eventDarID = 0x7FFF0;
        drive.eventStartFlg = 600;
        drive.eventEndFlg = 601;
        gFlagSetValue(600, 1);
        gFlagSetValue(601, 1);
        EXPECT_EQ(EfctBasicEventPrepare(&drive), 0) << "no script data in the archive";
        EfctControlWorkSetFlg(EFCT_CONTROL_EVENT, 1);
        gEventStatusSkipON();
        EfctBasicEventEnd(&drive);
        EXPECT_EQ(gFlagGetValue(600), c.startAfter) << "type " << c.type;
        EXPECT_EQ(gFlagGetValue(601), c.endAfter) << "type " << c.type;
        EXPECT_FALSE(EfctControlWorkCheckFlg(EFCT_CONTROL_EVENT));
        EXPECT_FALSE(gEventIsStatusSkip());
    }
    gFlagSetValue(600, 0);
    gFlagSetValue(601, 0);
}

// ---- unite attacks ----

class UniteTest : public StubTest {
protected:
    EfctUniteAttackInitData* Record(int uniteType, const mk::EfctMagicControlDesc& mc) {
        auto* d = static_cast<EfctUniteAttackInitData*>(Alloc(sizeof(EfctUniteAttackInitData)));
        d->uniteAttackType = uniteType;
        d->emcInitData.set(McRecord(mc));
        return d;
    }
    EfctHeader* Unite(std::vector<std::vector<u32>> scripts, const mk::EfctMagicControlDesc& mc = {}) {
        EfctInitData* n = Node(EFCT_TYPE_UNITE_ATTACK, "unite", {}, std::move(scripts));
        n->initData.set(Record(1, mc));
        return EfctBasicCreate(n);
    }
    // A unite attack whose script asks for its event scene, waits for its
    // end and then 10 s, started.
    EfctHeader* EventUnite() {
        EfctHeader* h = Unite({script({inst(EFCT_UATTACK_START_EVENT), inst(EFCT_UATTACK_WAIT_EVENT_END),
                                       inst(EFCT_INST_WAIT_TIME, 10.0f), inst(EFCT_INST_END)})});
        if (!h) return nullptr;
        EfctBasicStart(h);
        EfctBasicStartInst(h);
        return h;
    }
};

TEST_F(UniteTest, TypesOutsideOneToFortyCreateNothing) {
    for (int t : {0, 41, -1}) EXPECT_EQ(EfctUniteAttackCreate(Record(t, {})), nullptr) << t;
    EfctHeader* h = EfctUniteAttackCreate(Record(40, {}));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->core.id, EFCT_TYPE_UNITE_ATTACK);
    EXPECT_NE(EfctMagicControlOf(h), nullptr);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(UniteTest, StoredRecordIsCheckedBeforeItIsFixed) {
    mk::EfctUniteAttackDesc d;
    d.magicControl.sourceNums = 2;
    for (auto how : {mk::EfctRecordBreak::None, mk::EfctRecordBreak::OffsetPastEnd}) {
        const mk::Bytes bytes = mk::EfctUniteAttackRecord(d, how);
        void* data = Alloc(bytes.size());
        std::memcpy(data, bytes.data(), bytes.size());
        EfctBasicUnserializeSetSpan(data, static_cast<u32>(bytes.size()));
        auto* r = static_cast<EfctUniteAttackInitData*>(EfctUniteAttackUnserialize(data, 0));
        EfctBasicUnserializeSetSpan(nullptr, 0);
        if (how == mk::EfctRecordBreak::None) {
            ASSERT_NE(r, nullptr);
            ASSERT_NE(r->emcInitData.get(), nullptr);
            EXPECT_EQ(r->emcInitData.get()->sourceNums, 2);
        } else {
            EXPECT_EQ(r, nullptr);
        }
    }
}

TEST_F(UniteTest, WaitEventEndWaitsForTheHandshake) {
    EfctHeader* h = EventUnite();
    ASSERT_NE(h, nullptr);
    auto* w = reinterpret_cast<EfctUniteAttackWork*>(h);
    auto at = [h] { return h->core.currentTag ? h->core.currentTag->inst.instID : -1; };
    // The event system reports a running scene: the script stays on the wait.
    stub.eventStatus = 1;
    for (int f = 0; f < 10; f++) EfctBasicUpdate(h, DT);
    EXPECT_EQ(at(), EFCT_UATTACK_WAIT_EVENT_END);
    EXPECT_EQ(w->unitAttackFlg & (EFCT_UATTACK_FLG_START_REQ | EFCT_UATTACK_FLG_EVENT_END), 0u);
    EXPECT_TRUE(w->unitAttackFlg & EFCT_UATTACK_FLG_EVENT_RUN);
    // Once the scene no longer runs the end is taken and the wait released.
    stub.eventStatus = 0;
    for (int f = 0; f < 3; f++) EfctBasicUpdate(h, DT);
    EXPECT_TRUE(w->unitAttackFlg & EFCT_UATTACK_FLG_EVENT_END);
    EXPECT_EQ(at(), EFCT_INST_WAIT_TIME);
    EfctBasicDestroy(h, 1, 0);
}

// A unite type whose stored scene record is loaded plays that scene through
// the event system, of either kind: the script's request prepares and starts
// it (kind 0: its script handed to event slot 1; kind 1, run from game flags:
// its start flag raised), control flag 0x800 lets the control work's early
// update run the event frames, the wait holds while it runs, and its end
// ends the scene (kind 1 lowering its flags) and releases the wait.
TEST_F(UniteTest, ScriptRequestPlaysTheTypesStoredEventScene) {
    stub.on = false;
    DarInit();
    constexpr u32 SCENE_ENTRY = 9040, START_FLAG = 600, END_FLAG = 601;
    const mk::Bytes scene(64, 0);
    for (u32 kind : {0u, 1u}) {
        SCOPED_TRACE(kind);
        gFlagSetValue(START_FLAG, 0);
        gFlagSetValue(END_FLAG, 1);
        void* dar = DarFixtureAdd(
            {{EFCT_UNITE_EVENT_DRIVE_DAR_ID + 1, 0,
              mk::EfctEventDriveRecord({kind, SCENE_ENTRY, START_FLAG, END_FLAG, "scene", "chapter"})},
             {SCENE_ENTRY, 0, scene}});
        EfctHeader* h = EventUnite();
        ASSERT_NE(h, nullptr);
        auto* w = reinterpret_cast<EfctUniteAttackWork*>(h);
        auto at = [h] { return h->core.currentTag ? h->core.currentTag->inst.instID : -1; };
        auto frame = [h] {
            EfctControlWorkEarlyUpdate();
            EfctBasicUpdate(h, DT);
        };
        for (int f = 0; f < 5; f++) frame();
        EXPECT_EQ(w->eventStarted, 1);
        if (kind == 0) {
            EXPECT_EQ(gEventGetDataAddress(1), DarDataAddress(SCENE_ENTRY)) << "the scene's script in slot 1";
        }
        EXPECT_EQ(gFlagGetValue(START_FLAG), kind) << "kind 1 raises its start flag";
        EXPECT_EQ(gEventGetEventStatus(), 1);
        EXPECT_TRUE(EfctControlWorkCheckFlg(EFCT_CONTROL_EVENT));
        EXPECT_TRUE(gEventIsStatusSkip());
        EXPECT_EQ(at(), EFCT_UATTACK_WAIT_EVENT_END) << "held while the scene runs";
        // The scene ends the event.
        gEventExitEvent();
        for (int f = 0; f < 3; f++) frame();
        EXPECT_EQ(w->eventStarted, 0);
        EXPECT_FALSE(EfctControlWorkCheckFlg(EFCT_CONTROL_EVENT));
        EXPECT_FALSE(gEventIsStatusSkip());
        EXPECT_EQ(gFlagGetValue(START_FLAG), 0);
        EXPECT_EQ(gFlagGetValue(END_FLAG), kind == 0 ? 1 : 0) << "kind 1 lowers its flags";
        EXPECT_EQ(at(), EFCT_INST_WAIT_TIME) << "released once the scene is over";
        EfctBasicDestroy(h, 1, 0);
        DarFixtureRelease(dar);
    }
    gFlagSetValue(END_FLAG, 0);
}

TEST_F(UniteTest, CameraFramesFromBehindTheSourcesAtItsHeight) {
    EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA, 0);
    EfctBasicCameraStopEfctCamera();
    mk::EfctMagicControlDesc mc;
    mc.sourceNums = 2;
    mc.targetNums = 1;
    EfctHeader* h = Unite({WaitScript(1.0f)}, mc);
    ASSERT_NE(h, nullptr);
    EMCAddSourceChara(h, Chara(-10.0f, 0.0f, 0.0f));
    EMCAddSourceChara(h, Chara(10.0f, 0.0f, 0.0f));
    EMCAddTargetChara(h, Chara(0.0f, 0.0f, 100.0f));
    const int table[] = {0, 1};
    // Looks at y (-60 + 0) / 2 (the lowest start -60, the target's null at
    // 0): at that height the pull-back keeps the camera's height.
    const float height = -30.0f, r = 80.0f;
    EfctUniteAttackTargetDamageCamera(h, table, 2, 0.0f, r, height, nullptr, nullptr);
    zuFVec cam{};
    EfctBasicCameraGetCameraPos(&cam);
    EXPECT_NEAR(cam.x, 0.0f, 1e-3f);
    EXPECT_NEAR(cam.y, height, 1e-3f);
    EXPECT_LE(cam.z, -r + 1e-3f) << "behind the sources, away from the target";
    EXPECT_TRUE(std::isfinite(cam.z));

    // All participants on one point: no direction to take, the last is kept.
    for (int i = 0; i < 2; i++) Mc(h)->charaControl[i].subChara->pos = zuFVec{0.0f, 0.0f, 100.0f, 1.0f};
    EfctUniteAttackTargetDamageCamera(h, table, 2, 0.0f, r, height, nullptr, nullptr);
    EfctBasicCameraGetCameraPos(&cam);
    EXPECT_TRUE(std::isfinite(cam.x) && std::isfinite(cam.z));
    // An empty table frames nothing.
    const zuFVec before = cam;
    EfctUniteAttackTargetDamageCamera(h, table, 0, 0.0f, r, height, nullptr, nullptr);
    EfctBasicCameraGetCameraPos(&cam);
    EXPECT_EQ(cam.z, before.z);
    EfctBasicDestroy(h, 1, 0);
}

// ---- foot effects and footprints ----

constexpr int WALKER_SLOT = 9;   // the walker slot of ground type 0

class FootTest : public StubTest {
protected:
    void SetUp() override {
        StubTest::SetUp();
        EfctFootInit();
        // Toe 10 ahead of the heel.
        stub.nulls[3] = stub.nulls[4] = zuFVec{0.0f, 0.0f, 10.0f, 0.0f};
        walker_ = Chara(0.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        for (int t = 0; t < EFCT_FOOT_TYPE_MAX; t++) EfctFootDestroy(t);
        StubTest::TearDown();
    }
    EfctInitData* FootNode(const mk::EfctFootPrintDesc& fd) {
        const mk::Bytes print = mk::EfctFootPrintRecord(fd);
        mk::EfctMagicControlDesc mc;
        mc.sourceNums = 2;
        return McNode(EFCT_TYPE_MAP, "foot", mc, {Node(EFCT_TYPE_FOOT_PRINT, "print", {}, {}, print)},
                      {WaitScript(1.0f)});
    }
    // A slot with windows (tex id, start, end) 0 and 1; tex -1: none.
    bool Slot(int type, int tex0, int s0, int e0, int tex1, int s1, int e1, const mk::EfctFootPrintDesc& fd = {}) {
        MapEfctElem elem{};
        elem.tex_id0 = tex0, elem.start_frame0 = static_cast<s16>(s0), elem.end_frame0 = static_cast<s16>(e0);
        elem.tex_id1 = tex1, elem.start_frame1 = static_cast<s16>(s1), elem.end_frame1 = static_cast<s16>(e1);
        if (!EfctFootCreate(FootNode(fd), type, &elem)) return false;
        EfctFootSetDispFlag(type, 1);
        EMCAddSourceChara(EfctFootGetWork(type)->header_r, walker_);
        return true;
    }
    EfctHeader* Print(int type) { return EfctFootGetWork(type)->header_r->child; }
    EfctFootPrintWork* PrintWork(int type) { return reinterpret_cast<EfctFootPrintWork*>(Print(type)); }
    // A print that has lived `age` at full strength, then the wash.
    u32 WashedAt(int type, float age) {
        EfctFootPrintObj& o = PrintWork(type)->footPrintObj[0];
        o.flg = EFCT_FOOT_PRINT_LIVE;
        o.timer = age;
        EfctFootUpdate(type);
        return o.flg;
    }

    SubCharacter* walker_ = nullptr;
};

TEST_F(FootTest, TextureWindowsGateTheWash) {
    // Window 0 wraps: 40 .. 60 and 0 .. 10 of a 60-frame scroll; window 1
    // never holds.
    ASSERT_TRUE(Slot(WALKER_SLOT, 5, 40, 10, 6, 100, 100));
    stub.frame[6] = 0;
    ASSERT_EQ(EfctFootPrintStart(Print(WALKER_SLOT)), 1);
    ASSERT_EQ(PrintWork(WALKER_SLOT)->footPrintObj[0].flg, EFCT_FOOT_PRINT_LIVE);
    for (int f : {40, 50, 60, 0, 10}) {
        stub.frame[5] = f;
        EXPECT_EQ(WashedAt(WALKER_SLOT, 1.5f), EFCT_FOOT_PRINT_FORCE) << "frame " << f;
    }
    for (int f : {11, 25, 39}) {
        stub.frame[5] = f;
        EXPECT_EQ(WashedAt(WALKER_SLOT, 1.5f), EFCT_FOOT_PRINT_LIVE) << "frame " << f;
    }
}

TEST_F(FootTest, SlotsWithoutOrWithOneWindow) {
    // No windows: the test gives -1, so the wash never runs.
    ASSERT_TRUE(Slot(WALKER_SLOT, -1, 0, 0, -1, 0, 0));
    EfctFootPrintStart(Print(WALKER_SLOT));
    EXPECT_EQ(WashedAt(WALKER_SLOT, 2.9f), EFCT_FOOT_PRINT_LIVE);
    // One window given: the missing one holds, so the print is washed
    // whatever the scroll's frame.
    ASSERT_TRUE(Slot(WALKER_SLOT + 1, 5, 10, 20, -1, 0, 0));
    EfctFootPrintStart(Print(WALKER_SLOT + 1));
    stub.frame[5] = 55;
    EXPECT_EQ(WashedAt(WALKER_SLOT + 1, 1.5f), EFCT_FOOT_PRINT_FORCE);
}

TEST_F(FootTest, ForcedFadeNeedsAThirdOfTheLife) {
    mk::EfctFootPrintDesc fd;
    fd.lifeTime = 3.0f;
    fd.awayTime = 2.0f;
    ASSERT_TRUE(Slot(WALKER_SLOT, 5, 0, 100, -1, 0, 0, fd));
    EfctFootPrintStart(Print(WALKER_SLOT));
    EXPECT_EQ(WashedAt(WALKER_SLOT, 0.9f), EFCT_FOOT_PRINT_LIVE);
    EXPECT_EQ(WashedAt(WALKER_SLOT, 1.0f), EFCT_FOOT_PRINT_FORCE);
    const EfctFootPrintObj& o = PrintWork(WALKER_SLOT)->footPrintObj[0];
    EXPECT_FLOAT_EQ(o.force_away_time, 1.0f);
    EXPECT_EQ(o.timer, 0.0f);
    // The forced fade frees it after its own time.
    EfctFootPrintUpdate(Print(WALKER_SLOT), 0.6f);
    EXPECT_EQ(o.flg, EFCT_FOOT_PRINT_FORCE);
    EfctFootPrintUpdate(Print(WALKER_SLOT), 0.6f);
    EXPECT_EQ(o.flg, EFCT_FOOT_PRINT_FREE);
}

TEST_F(FootTest, PrintsAreLaidOnTheGroundAndAge) {
    mk::EfctFootPrintDesc fd;
    fd.maxNum = 2.7f;   // two slots
    ASSERT_TRUE(Slot(0, -1, 0, 0, -1, 0, 0, fd));
    EfctFootPrintWork* w = PrintWork(0);
    ASSERT_EQ(w->footPrintObjMax, 2);
    for (int i = 0; i < 3; i++) EfctFootPrintStart(Print(0));
    EXPECT_EQ(w->footPrintObj[0].flg, EFCT_FOOT_PRINT_LIVE);
    EXPECT_EQ(w->footPrintObj[1].flg, EFCT_FOOT_PRINT_LIVE);
    const EfctFootPrintObj& o = w->footPrintObj[0];
    // Laid under the toe, 2 above the ground along the (normalised) normal.
    EXPECT_EQ(o.fr, 0u);
    EXPECT_NEAR(o.mat.v[3].y, stub.groundY - 2.0f, 1e-4f);
    EXPECT_NEAR(o.mat.v[1].y, -1.0f, 1e-6f);
    EXPECT_NEAR(o.mat.v[2].z, 1.0f, 1e-6f);
    EXPECT_NEAR(o.size, 10.0f, 1e-4f);
    // Toe and heel on one point: the frame keeps finite axes.
    stub.nulls[3] = zuFVec{};
    EfctFootPrintStop(Print(0));
    EfctFootPrintStart(Print(0));
    for (int r = 0; r < 3; r++) EXPECT_TRUE(std::isfinite(o.mat.v[r].x) && std::isfinite(o.mat.v[r].z));
    // No ground under either null: nothing laid.
    stub.ground = false;
    EfctFootPrintStart(Print(0));
    EXPECT_EQ(w->footPrintObj[1].flg, EFCT_FOOT_PRINT_FREE);
    // Ageing: full strength for lifeTime, then awayTime of fading.
    EfctFootPrintUpdate(Print(0), 3.1f);
    EXPECT_EQ(o.flg, EFCT_FOOT_PRINT_AWAY);
    EfctFootPrintUpdate(Print(0), 1.1f);
    EXPECT_EQ(o.flg, EFCT_FOOT_PRINT_FREE);
}

TEST_F(FootTest, FractionalMaxNumBelowOneLaysNothing) {
    mk::EfctFootPrintDesc fd;
    fd.maxNum = 0.5f;
    ASSERT_TRUE(Slot(0, -1, 0, 0, -1, 0, 0, fd));
    EXPECT_EQ(PrintWork(0)->footPrintObjMax, 0);
    EXPECT_EQ(EfctFootPrintStart(Print(0)), 1);
    EXPECT_EQ(EfctFootPrintUpdate(Print(0), 1.0f), 0);
}

TEST_F(FootTest, StrengthIsClampedWhenDrawn) {
    struct Case {
        float alpha;
        int vertexAlpha;
    };
    for (const Case& c : {Case{3.0f, 243}, Case{-1.0f, 0}, Case{1.0f, 128}}) {
        mk::EfctFootPrintDesc fd;
        fd.alpha = c.alpha;
        ASSERT_TRUE(Slot(0, -1, 0, 0, -1, 0, 0, fd));
        EfctFootPrintStart(Print(0));
        stub.alphas.clear();
        stub.draw.clear();
        EfctFootPrintRender(Print(0));
        // One strip of four corners, darkening the ground, texture 0 without
        // an animation.
        EXPECT_EQ(stub.draw, (std::vector<std::string>{"pre", "texture 0", "blend 2001", "begin 2", "end", "post"}));
        ASSERT_EQ(stub.alphas.size(), 4u);
        EXPECT_EQ(stub.alphas[0], 0);
        EXPECT_EQ(stub.alphas[1], 0);
        EXPECT_EQ(stub.alphas[2], c.vertexAlpha) << c.alpha;
        EXPECT_EQ(stub.alphas[3], c.vertexAlpha) << c.alpha;
        EfctFootDestroy(0);
    }
}

TEST_F(FootTest, FootfallsFireByKindMoveAndHit) {
    ASSERT_TRUE(Slot(0, -1, 0, 0, -1, 0, 0));
    ASSERT_TRUE(Slot(WALKER_SLOT, -1, 0, 0, -1, 0, 0));
    auto started = [](int type) {
        EfctHeader* h = EfctFootGetWork(type)->header_r;
        const bool s = h->core.flg & EFCT_FLG_START;
        h->core.flg &= ~EFCT_FLG_START;
        return s;
    };
    started(0), started(WALKER_SLOT);
    // Standing (move 0): the walker slot fires, the ground slot does not.
    EfctFootCallEfctBySCP(walker_, 0, 0, 0);
    EXPECT_FALSE(started(0));
    EXPECT_TRUE(started(WALKER_SLOT));
    EXPECT_EQ(EfctFootGetWork(WALKER_SLOT)->scp, walker_);
    EXPECT_TRUE(EfctFootGetWork(WALKER_SLOT)->addSource);
    EfctFootCallEfctBySCP(walker_, 0, 1, 0);
    EXPECT_TRUE(started(0));
    // Inside the zone where the children are stopped: nothing starts.
    reinterpret_cast<EfctMapControl*>(EfctFootGetWork(0)->header_r)->beHit = 1;
    ASSERT_EQ(EfctMapCheckHitInfo(EfctFootGetWork(0)->header_r), 1);
    EfctFootCallEfctBySCP(walker_, 0, 1, 0);
    EXPECT_FALSE(started(0));
    // The stop forgets the walker and removes it as a source.
    const int sources = Mc(EfctFootGetWork(WALKER_SLOT)->header_r)->sourceNums;
    EfctFootStop(WALKER_SLOT);
    EXPECT_EQ(EfctFootGetWork(WALKER_SLOT)->scp, nullptr);
    EXPECT_FALSE(EfctFootGetWork(WALKER_SLOT)->disp);
    EXPECT_LT(Mc(EfctFootGetWork(WALKER_SLOT)->header_r)->sourceNums, sources);
}

TEST_F(FootTest, SlotIndicesOutsideTheTableAreInert) {
    for (int t : {20, 21, -1, 100}) {
        EXPECT_EQ(EfctFootCreate(FootNode({}), t, nullptr), 0) << t;
        EfctFootCallEfctBySCP(walker_, t, 1, 0);
        EXPECT_EQ(EfctFootCallEfct(t, 1, 0), 0);
        EfctFootUpdate(t);
        EfctFootStop(t);
        EXPECT_EQ(EfctFootCheckFootSound(77, t, 1, 0), 77);
        EXPECT_EQ(EfctFootCheckDispFlag(t), 0);
    }
    EXPECT_EQ(EfctFootGetEfctType(42), -1);
    EXPECT_EQ(EfctFootGetEfctType(9), EFCT_FOOT_KIND_WALKER);
    EXPECT_EQ(EfctFootGetEfctType(18), EFCT_FOOT_KIND_GROUND);
    // Ground type 11's walker slot would be 20: nothing beyond the table.
    ASSERT_TRUE(Slot(11, -1, 0, 0, -1, 0, 0));
    EfctFootCallEfctBySCP(walker_, 11, 1, 0);
}

}  // namespace
