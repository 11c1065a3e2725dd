// The particle-parts type: registration, create, and its instructions run
// through the effect script machine.
#include <cstring>
#include <string>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_e_bone.h"
#include "src/game/efct/efct_e_null.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_p_r_anim.h"
#include "src/game/efct/efct_p_r_line.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle_parts.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/g_camera.h"
#include "src/sys/s_dar.h"
#include "tools/lib/demo_embers.h"
#include "tools/lib/demo_rune.h"
#include "tools/lib/map_builder.h"
#include "tests/src/game/efct/shapes/shapes_fixture.h"
#include "tests/support/efct_inst.h"
#include "tests/support/efct_node.h"

namespace shapes {
namespace {

constexpr u16 PP = 0x8000;

class PartsTest : public testing::Test {
protected:
    void SetUp() override {
        heap_ = zuMemBlockCount();
        world = World{};
        gInitCameraContext();
        EfctControlWorkCreate();
        InitRand(3);
    }
    void TearDown() override {
        for (EfctHeader* h : live_) EfctBasicDestroy(h, 1, 0);
        EfctControlWorkDestroy();
        for (void* b : blocks_) zuFree(b);
        EXPECT_EQ(zuMemBlockCount(), heap_) << "engine heap blocks left";
    }

    // The demo map's archive (entries from `base`) registered; null when it
    // could not be.
    void* AddDemoMap(u32 base) { return AddArchive(mk::DemoMap(base, true)); }
    // An archive of `entries` registered; null when it could not be.
    void* AddArchive(const std::vector<CdDarEntry>& entries) {
        DarInit();
        mk::Bytes dar;
        std::string error;
        if (!CdDarBuild(entries, 0, dar, error)) return nullptr;
        void* file = zuMalloc(static_cast<int>(dar.size()));
        blocks_.push_back(file);
        std::memcpy(file, dar.data(), dar.size());
        return DarAdd(file) == 0 ? file : nullptr;
    }
    // The effect of the data header at entry `header`, created and started.
    static EfctHeader* StartDemoEffect(u32 header) {
        EfctInitData* root = EfctLoadingDataHeaderAttachAllData(static_cast<int>(header));
        EfctHeader* h = root ? EfctBasicCreate(root) : nullptr;
        if (!h) return nullptr;
        EfctBasicStart(h);
        EfctBasicStartInst(h);
        return h;
    }

    // A started particle-parts instance of type 2 running `words`, then a
    // long wait.
    EfctHeader* Parts(std::vector<u32> words, const mk::ParticleDesc& d = mk::ParticleSampleDesc(),
                      const mk::EmitterDesc& e = mk::SquareEmitterDesc(), bool start = true) {
        for (const auto& tail : {inst(2, 1000.0f), inst(0)}) words.insert(words.end(), tail.begin(), tail.end());
        const mk::Bytes rec = mk::BuildParticleWorkRecord(mk::BuildParticleData(d), mk::BuildEmitterRecord(e));
        EfctInitData* n = EfctTestNode(blocks_, EFCT_PARTICLE_PARTS, "pp", {}, {words}, rec.data(), rec.size());
        n->initData.set(EfctParticlePartsUnserialize(n->initData.get(), 0));
        EfctHeader* h = EfctBasicCreate(n);
        if (!h) return nullptr;
        live_.push_back(h);
        if (start) {
            EfctBasicStart(h);
            EfctBasicStartInst(h);
        }
        return h;
    }
    void Frames(EfctHeader* h, int n) {
        for (int i = 0; i < n; i++) EfctBasicUpdate(h, 1.0f / 60.0f);
    }

    std::vector<void*> blocks_;
    std::vector<EfctHeader*> live_;
    int heap_ = 0;
};

TEST_F(PartsTest, FiveIdsShareOneTableAndCreateFailsWithoutAWork) {
    const char* prefix[] = {"pp00", "pp01", "pp02", "pp03", "pp04"};
    const int ids[] = {2, 20, 21, 22, 23};
    for (int i = 0; i < 5; i++) {
        const EfctBasicFunc* f = EfctControlWorkGetFuncTable(ids[i]);
        ASSERT_NE(f, nullptr) << ids[i];
        EXPECT_EQ(f->createFunc, EfctParticlePartsCreate);
        EXPECT_EQ(f->funcTableNums, 11);
        EXPECT_STREQ(EfctControlWorkGetFilePrefix(ids[i]), prefix[i]);
    }
    // Particle data the work refuses: no instance, nothing left on the heap.
    EfctParticleWorkInitData none{};
    EXPECT_EQ(EfctParticlePartsCreate(&none), nullptr);
    EXPECT_EQ(EfctParticlePartsCreate(nullptr), nullptr);
}

TEST_F(PartsTest, WaitFlagModeZeroWaitsForTheEmissionToStop) {
    EfctHeader* h = Parts(script({inst(PP + 2, 1, 0), inst(PP + 7, 0.5f)}));
    ASSERT_NE(h, nullptr);
    Frames(h, 5);
    EXPECT_EQ(h->core.currentInstNo, 0);
    EXPECT_GT(EfctParticlePartsWork(h)->particleNum, 0);
    EfctParticleWorkStopEmitting(EfctParticlePartsWork(h));
    Frames(h, 1);
    EXPECT_EQ(h->core.currentInstNo, 2);
    EXPECT_TRUE(EfctParticleWorkCheckFlg(EfctParticlePartsWork(h), PARTICLE_WORK_FADE_OUT));
}

TEST_F(PartsTest, GroundWaitNeedsExactlyOneParticle) {
    // Embers rise (-y) from 0 toward a ceiling of ground at -5.
    world.ground = true;
    world.groundY = -5.0f;
    mk::ParticleDesc two = mk::ParticleSampleDesc(600.0f, 2);
    two.vel = {{0, 0.0f, -60.0f, 0.0f, 0.0f}};   // falling
    EfctHeader* h = Parts(script({inst(PP + 6)}), two);
    Frames(h, 20);
    EXPECT_EQ(EfctParticlePartsWork(h)->particleNum, 2);
    EXPECT_EQ(h->core.currentInstNo, 0);
    EXPECT_EQ(world.probes, 0);
    mk::ParticleDesc one = two;
    one.pNumMax = 1;
    EfctHeader* g = Parts(script({inst(PP + 6)}), one);
    int f = 0;
    while (g->core.currentInstNo == 0 && f < 10) {
        Frames(g, 1);
        f++;
    }
    EXPECT_EQ(g->core.currentInstNo, 1);
    // Put on the ground by the instruction, then moved by that frame's update.
    EXPECT_FLOAT_EQ(EfctParticlePartsWork(g)->particleTable[0].pos.y, -6.0f);
    EXPECT_GE(world.clears, 1);
}

TEST_F(PartsTest, FadeAlphaBeforeAndAfterTheStart) {
    EfctHeader* h = Parts({}, mk::ParticleSampleDesc(), mk::SquareEmitterDesc(), false);
    EfctParticlePartsSetFadeAlpha(h, 0.5f);
    EfctBasicStart(h);
    EXPECT_EQ(EfctParticlePartsWork(h)->fadeAlpha, 127);
    h->core.flg |= EFCT_FLG_INST;   // the script runs
    EfctParticlePartsSetFadeAlpha(h, 0.25f);
    EXPECT_EQ(EfctParticlePartsWork(h)->fadeAlpha, 63);
    EfctBasicStart(h);
    EXPECT_EQ(EfctParticlePartsWork(h)->fadeAlpha, 255);
}

TEST_F(PartsTest, BindingToASpellCharacterChecksSideAndIndex) {
    world.nodes = {{0, {0, 0, 0, 1}}};
    mk::BoneInfoDesc d;
    d.entries = {{0, 0, 1.0f, 0.0f, 0.0f}};
    auto* info = static_cast<EfctBoneInfoHeader*>(zuMalloc(static_cast<int>(mk::BuildBoneInfoRecord(d).size())));
    blocks_.push_back(info);
    const mk::Bytes b = mk::BuildBoneInfoRecord(d);
    std::memcpy(info, b.data(), b.size());
    info->unserialized = 1;
    info->boneInfoTable.set(reinterpret_cast<EfctBoneInfo*>(info + 1));

    SubCharacter* sc = Chara();
    EMCCharaControl cc[3] = {};
    cc[2].subChara = sc;
    EfctMagicControl mc{};
    mc.header.core.id = 8;
    mc.sourceMaxNums = 2;
    mc.targetMaxNums = 1;
    mc.charaControl = cc;
    struct Case {
        std::vector<u32> words;
        bool bound;
    };
    const Case cases[] = {
        {inst(PP + 5, 1, 0), true},     // target 0: entry 2
        {inst(PP + 5, 0, 0), false},    // source 0: no character
        {inst(PP + 5, 1, 1), false},    // past the targets
        {inst(PP + 5, 1, -1), false},   // negative
        {inst(PP + 5, 1), false},       // an operand short: stepped over
        {inst(PP + 8, 1, 0), false},    // a null bind on a bone emitter
    };
    for (const Case& c : cases) {
        EfctHeader* h = Parts(c.words, mk::ParticleSampleDesc(),
                              Shape(1, std::vector<EfctBoneEmitterKey>{{0, 0.0f, 1.0f, 0}}));
        h->magicControl = &mc.header;
        EfctEmitterWork* ew = EfctParticlePartsWork(h)->emitterWork;
        ew->boneInfoData = info;
        Frames(h, 1);
        EXPECT_EQ(h->core.currentInstNo, 1);
        auto* w = static_cast<EfctBoneEmitterWork*>(ew->work);
        EXPECT_EQ(w->subChara == sc, c.bound) << c.words.size();
        ew->boneInfoData = nullptr;
        h->magicControl = nullptr;
    }
}

TEST_F(PartsTest, NullSkipMarksAndIndicesFromOutside) {
    EfctHeader* h = Parts({}, mk::ParticleSampleDesc(),
                          Shape(22, std::vector<EfctNullEmitterKey>{{0, 0.0f, 0.0f, 0.0f, 65535, 0}}));
    auto* w = static_cast<EfctNullEmitterWork*>(EfctParticlePartsWork(h)->emitterWork->work);
    w->nullNo[3] = 42;
    // Marking twice or clearing twice counts once.
    for (int i = 0; i < 2; i++) EfctNullEmitterSetSkipNullNo(h, 1, 1);
    EXPECT_EQ(w->skipNums, 1);
    for (int i = 0; i < 2; i++) EfctNullEmitterSetSkipNullNo(h, 1, 0);
    EXPECT_EQ(w->skipNums, 0);
    for (int no : {-1, 64}) {
        EfctNullEmitterSetSkipNullNo(h, no, 1);
        EXPECT_EQ(EfctNullEmitterGetNullNo(h, no), -1) << no;
    }
    EXPECT_EQ(w->skipNums, 0);
    EXPECT_EQ(EfctNullEmitterGetNullNo(h, 3), 42);
    // Not a null emitter: nothing.
    EfctHeader* square = Parts({});
    EXPECT_EQ(EfctNullEmitterGetNullNo(square, 3), -1);
}

// The demo maps' ember fountain: its data header and binary load from the
// map's archive, the instance starts as the map starts it and emits; its
// sprite renderer finds the fountain's 2D animation by the header's name,
// and gravity brings the rising embers down again.
TEST_F(PartsTest, DemoFountainLoadsAndEmits) {
    constexpr u32 BASE = 40800;
    void* file = AddDemoMap(BASE);
    ASSERT_NE(file, nullptr);
    EfctHeader* h = StartDemoEffect(BASE + mk::DEMO_EMBER_HEADER);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->core.id, EFCT_PARTICLE_PARTS);
    for (int f = 0; f < 60; f++) EfctBasicUpdate(h, 1.0f / 60.0f);
    const EfctParticleWork* w = EfctParticlePartsWork(h);
    EXPECT_GT(w->particleNum, 30);
    EXPECT_LT(w->particleTable[0].vel.y, 0.0f) << "embers rise (-y)";
    ASSERT_NE(w->renderWork.renderFunc, nullptr) << "the sprite renderer is set";
    const auto* sprite = static_cast<const EfctP2DAnimRenderWork*>(w->renderWork.renderWork);
    EXPECT_EQ(sprite->type, static_cast<u32>(EFCT_P_ANIM));
    EXPECT_EQ(sprite->efctCtrl2D.obj_num, 1) << "the 2D animation is found and bound";
    EXPECT_NE(sprite->efctCtrl2D.tex, nullptr) << "and its texture";
    // The first embers, two and a half seconds out, have passed the top.
    for (int f = 0; f < 90; f++) EfctBasicUpdate(h, 1.0f / 60.0f);
    EXPECT_GT(w->particleTable[0].vel.y, 0.0f) << "the first ember falls back (+y)";
    EXPECT_TRUE(h->core.flg & EFCT_FLG_INST) << "the script waits for the end";
    EXPECT_TRUE(h->core.flg & EFCT_FLG_VISIBLE) << "shown, so that it is drawn";
    EfctBasicDestroy(h, 1, 0);
    EfctLoadingDataHeaderDetachAllData(static_cast<int>(BASE + mk::DEMO_EMBER_HEADER));
    DarDel(file);
}

// The demo maps' rain: drops scattered across the view fall down the map,
// a view-clip force is attached, and the streak renderer finds the rain's
// 2D animation by the header's name.
TEST_F(PartsTest, DemoRainLoadsAndFalls) {
    constexpr u32 BASE = 40800;
    void* file = AddDemoMap(BASE);
    ASSERT_NE(file, nullptr);
    EfctHeader* h = StartDemoEffect(BASE + mk::DEMO_RAIN_HEADER);
    ASSERT_NE(h, nullptr);
    for (int f = 0; f < 30; f++) EfctBasicUpdate(h, 1.0f / 60.0f);
    const EfctParticleWork* w = EfctParticlePartsWork(h);
    // Without a scene the view clip ends most drops at once; some live.
    ASSERT_NE(w->renderTop, nullptr);
    EXPECT_GT(w->renderTop->vel.y, 50.0f) << "drops fall (+y)";
    EXPECT_NE(w->forceFieldWork, nullptr) << "the view clip";
    ASSERT_NE(w->renderWork.renderFunc, nullptr) << "the streak renderer is set";
    const auto* line = static_cast<const EfctPLineWork*>(w->renderWork.renderWork);
    EXPECT_EQ(line->efctCtrl2D.obj_num, 1) << "the 2D animation is found and bound";
    EXPECT_NE(line->efctCtrl2D.tex, nullptr) << "and its texture";
    EfctBasicDestroy(h, 1, 0);
    EfctLoadingDataHeaderDetachAllData(static_cast<int>(BASE + mk::DEMO_RAIN_HEADER));
    DarDel(file);
}

// The demo battle's hit marks, each as the battle starts it at the blow: a
// burst of sparks drawn with the marks' shared 2D animation, which stops
// emitting at once and whose script ends once the last spark has died.
TEST_F(PartsTest, DemoHitMarksBurstAndEnd) {
    void* file = AddArchive(mk::DemoBattleEffectEntries());
    ASSERT_NE(file, nullptr);
    for (u32 mark : {43624u, 43627u, 51622u, 54123u}) {
        SCOPED_TRACE(mark);
        EfctHeader* h = StartDemoEffect(mark);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->core.id, EFCT_PARTICLE_PARTS);
        Frames(h, 6);
        const EfctParticleWork* w = EfctParticlePartsWork(h);
        EXPECT_GE(w->particleNum, 30) << "a burst";
        EXPECT_TRUE(h->core.flg & EFCT_FLG_VISIBLE) << "shown, so that it is drawn";
        ASSERT_NE(w->renderWork.renderFunc, nullptr);
        const auto* sprite = static_cast<const EfctP2DAnimRenderWork*>(w->renderWork.renderWork);
        EXPECT_EQ(sprite->efctCtrl2D.obj_num, 1) << "the 2D animation is found and bound";
        EXPECT_NE(sprite->efctCtrl2D.tex, nullptr) << "and its texture";
        Frames(h, 6);
        EXPECT_TRUE(h->core.flg & EFCT_FLG_INST) << "the script waits for the sparks";
        Frames(h, 18);
        EXPECT_EQ(w->particleNum, 0);
        EXPECT_FALSE(h->core.flg & EFCT_FLG_INST) << "the mark has ended by half a second";
        EfctBasicDestroy(h, 1, 0);
        EfctLoadingDataHeaderDetachAllData(static_cast<int>(mark));
    }
    DarDel(file);
}

}  // namespace
}  // namespace shapes
