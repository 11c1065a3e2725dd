// The live instances' heap budget over a magic control's life: what its
// second initialisation and its character frames take is charged too; a
// creation that would pass the budget never takes its size first, and
// auras started by a script past it are refused, not a halt.
#include <cstring>
#include <string>

#include "src/game/efct/efct_aura.h"
#include "src/game/efct/efct_aura_epu.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_mc_inst.h"
#include "src/game/efct/efct_particle.h"
#include "tests/src/game/efct/magic/magic_fixture.h"
#include "tools/lib/efct_builder.h"
#include "tools/lib/particle_builder.h"
#include "zu/sys/zu_memory.h"

namespace mctest {
namespace {

class InstanceHeap : public McTest {
protected:
    // The sample magic control's tree, made usable in place.
    EfctInitData* SampleRoot() {
        const mk::Bytes bytes = mk::EfctMagicControlSampleBinary();
        auto* bin = static_cast<EfctBinaryHeader*>(Alloc(bytes.size()));
        std::memcpy(bin, bytes.data(), bytes.size());
        return EfctBinaryHeaderUnserialize(bin, static_cast<u32>(bytes.size()), 0);
    }
};

TEST_F(InstanceHeap, EveryBlockAnInstanceTakesLaterIsCharged) {
    EfctInitData* root = SampleRoot();
    ASSERT_NE(root, nullptr);
    SubCharacter* charas[5];
    for (int i = 0; i < 5; i++) charas[i] = Chara(static_cast<float>(i), 0, 0);
    // A first life brings up what the engine keeps from then on.
    auto life = [&] {
        EfctHeader* h = EfctBasicCreate(root);
        EMCAddSourceChara(h, charas[4]);
        for (int i = 0; i < 4; i++) EMCAddTargetChara(h, charas[i]);
        EMC2ndInit(h);
        for (int kind = 0; kind < EFCT_INST_CHARA_SIDE_NUMS; kind++) EMCAttachFrameToTargetNull(h, kind, 0, 0);
        EfctBasicDestroy(h, 1, 0);
    };
    life();
    const int heap = zuMemTaken();
    const u32 charged = EfctControlWorkGetWork()->instanceHeap;
    auto uncharged = [&] {
        return static_cast<long>(zuMemTaken() - heap) - static_cast<long>(EfctControlWorkGetWork()->instanceHeap - charged);
    };
    EfctHeader* h = EfctBasicCreate(root);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(uncharged(), 0) << "at creation";
    EMCAddSourceChara(h, charas[4]);
    for (int i = 0; i < 4; i++) EMCAddTargetChara(h, charas[i]);
    EMC2ndInit(h);
    EXPECT_EQ(uncharged(), 0) << "after the second initialisation";
    for (int kind = 0; kind < EFCT_INST_CHARA_SIDE_NUMS; kind++) EMCAttachFrameToTargetNull(h, kind, 0, 0);
    EXPECT_EQ(uncharged(), 0) << "after character frames";
    EfctBasicDestroy(h, 1, 0);
    EXPECT_EQ(zuMemTaken(), heap);
    EXPECT_EQ(EfctControlWorkGetWork()->instanceHeap, charged);
}

// The budget filled but for `room` bytes (a multiple of 128): a block charged
// whose footprint is the rest.
void* FillBudget(u32 room) {
    const u32 rest = EFCT_INSTANCE_HEAP_MAX - EfctControlWorkGetWork()->instanceHeap - room;
    return rest > 128 ? EfctControlWorkAlloc(static_cast<int>(rest - 128), "filler") : nullptr;
}

// Blocks the creation's types and other modules (key controls) take alike
// are charged before they are taken: with room for part of a magic control,
// the heap's peak never passes the room, however the cut falls between a
// node's work and the key controls it makes after.
TEST_F(InstanceHeap, ACreationPastTheBudgetNeverTakesItsSize) {
    EfctInitData* root = SampleRoot();
    ASSERT_NE(root, nullptr);
    EfctBasicDestroy(EfctBasicCreate(root), 1, 0);
    const int heap = zuMemTaken();
    EfctHeader* whole = EfctBasicCreate(root);
    ASSERT_NE(whole, nullptr);
    const u32 size = static_cast<u32>(zuMemTaken() - heap);
    EfctBasicDestroy(whole, 1, 0);
    testing::internal::CaptureStderr();
    for (u32 room = 0; room <= size; room += 128) {
        SCOPED_TRACE(room);
        void* filler = FillBudget(room);
        ASSERT_NE(filler, nullptr);
        // The heap raised to its peak so far: the peak then shows what the
        // creation took at its most.
        const int peak = zuMemMaxSize();
        void* raise = zuMalloc(peak - zuMemSize());
        EfctHeader* h = EfctBasicCreate(root);
        EXPECT_LE(zuMemMaxSize() - peak, static_cast<int>(room));
        EXPECT_LE(EfctControlWorkGetWork()->instanceHeap, EFCT_INSTANCE_HEAP_MAX);
        if (room == size) {
            EXPECT_NE(h, nullptr) << "room for all of it";
        }
        EfctBasicDestroy(h, 1, 0);
        zuFree(raise);
        EfctControlWorkFree(filler);
        ASSERT_EQ(zuMemTaken(), heap);
        ASSERT_EQ(EfctControlWorkGetWork()->instanceHeap, 0u);
    }
    testing::internal::GetCapturedStderr();
}

// Four auras of full tables started by a magic control's script (the
// instruction a damage starts them by): the one that fits is made, the rest
// refused with one line, and the heap stays within the budget; they used to
// take the heap past its end.
TEST_F(InstanceHeap, AurasOfFullTablesStartedByAScriptAreRefusedPastTheBudget) {
    const mk::Bytes b = mk::BuildParticleWorkRecord(mk::BuildParticleData(mk::ParticleSampleDesc(30.0f, 0xFFFF)),
                                                    mk::BuildEmitterRecord(mk::SquareEmitterDesc()));
    void* particles = Alloc(b.size());
    std::memcpy(particles, b.data(), b.size());
    auto* auraData = static_cast<EfctAuraInitData*>(Alloc(sizeof(EfctAuraInitData)));
    auraData->angerAura.set(
        reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(particles, 0)));
    EfctHeader* aura = EfctAuraWorkCreate(auraData);
    ASSERT_NE(aura, nullptr);
    aura->core.id = 41;
    std::vector<std::vector<u32>> insts;
    for (int i = 0; i < 4; i++) insts.push_back(inst(EFCT_MC_START_AURA_DAMAGE, 1, i, static_cast<int>(EFCT_AURA_ANGER)));
    insts.push_back(inst(EFCT_INST_WAIT_TIME, 100.0f));
    insts.push_back(inst(EFCT_INST_END));
    mk::EfctMagicControlDesc d;
    d.sourceNums = 1;
    d.targetNums = 4;
    std::vector<u32> words;
    for (const auto& i : insts) words.insert(words.end(), i.begin(), i.end());
    EfctHeader* h = EfctBasicCreate(McNode(8, "mc", d, {}, {words}));
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < 4; i++) EMCAddTargetChara(h, Chara(static_cast<float>(i), 0, 0));
    EMC2ndInit(h);
    EfctBasicStart(h);
    EfctBasicStartInst(h);
    const int peak = zuMemMaxSize();
    testing::internal::CaptureStderr();
    EfctBasicUpdate(h, DT);
    const std::string out = testing::internal::GetCapturedStderr();
    const auto* w = reinterpret_cast<EfctAuraWork*>(aura);
    int made = 0;
    for (const EfctAuraCharaWork& s : w->auraCharaWork) made += s.particleWork != nullptr;
    const u32 table = sizeof(EfctParticleWork) + 0xFFFF * sizeof(EfctParticle);
    EXPECT_EQ(made, static_cast<int>(EFCT_INSTANCE_HEAP_MAX / table));
    EXPECT_LE(EfctControlWorkGetWork()->instanceHeap, EFCT_INSTANCE_HEAP_MAX);
    EXPECT_LE(zuMemMaxSize() - peak, static_cast<int>(EFCT_INSTANCE_HEAP_MAX));
    size_t lines = 0;
    for (size_t at = out.find("left out"); at != std::string::npos; at = out.find("left out", at + 1)) lines++;
    EXPECT_EQ(lines, 1u) << out;
    EfctBasicDestroy(h, 1, 0);
    EfctBasicDestroy(aura, 1, 0);
    EXPECT_EQ(EfctControlWorkGetWork()->instanceHeap, 0u);
}

}  // namespace
}  // namespace mctest
