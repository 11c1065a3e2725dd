#include <cstring>
#include <map>
#include <string>

#include "src/game/efct/efct_add_efct_epu.h"
#include "src/game/efct/efct_aura.h"
#include "src/game/efct/efct_aura_epu.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_sword_particle.h"
#include "src/game/efct/efct_sword_particle_epu.h"
#include "src/map3d/m3_sc.h"
#include "tests/src/game/efct/types/types_fixture.h"
#include "tools/lib/efct_chara_builder.h"
#include "tools/lib/efct_screen_builder.h"
#include "zu/sys/zu_memory.h"

using namespace efcttypes;

namespace {

// A binary made usable in place, as the loader does with an archive entry.
class Loaded {
public:
    explicit Loaded(const mk::Bytes& b) {
        copy_ = zuMalloc(static_cast<int>(b.size()));
        std::memcpy(copy_, b.data(), b.size());
        auto* bin = static_cast<EfctBinaryHeader*>(copy_);
        root_ = EfctBinaryHeaderUnserialize(bin, static_cast<u32>(b.size()), 0);
        ok_ = root_ != nullptr;
    }
    ~Loaded() { zuFree(copy_); }
    bool ok() const { return ok_ && root_; }
    EfctInitData* root() const { return root_; }
    // The type data of the node named so (the root or a child); null when refused.
    template <class T>
    T* Data(const char* name) const {
        if (std::strcmp(root_->name, name) == 0) return static_cast<T*>(root_->initData.get());
        for (int i = 0; i < root_->childNums; i++) {
            EfctInitData* c = root_->childInitData.get()[i].get();
            if (std::strcmp(c->name, name) == 0) return static_cast<T*>(c->initData.get());
        }
        return nullptr;
    }

private:
    void* copy_ = nullptr;
    EfctInitData* root_ = nullptr;
    bool ok_ = false;
};

// The velocity's y, read as bytes: the record need not keep a vector's alignment.
float vel_y(const EfctSwordParticleControlInitData* d) {
    float y;
    std::memcpy(&y, reinterpret_cast<const char*>(d->vel.get()) + 4, sizeof y);
    return y;
}

}  // namespace

// Stored records of the character-bound types and the weapon-particle
// control are usable after loading, and what they name is checked first.
TEST_F(TypesTest, CharaBoundRecordsLoadUsable) {
    Loaded l(mk::EfctCharaBoundSampleBinary());
    ASSERT_TRUE(l.ok());
    auto* sp = l.Data<EfctSwordParticleControlInitData>("swptcl");
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->version, 2);
    EXPECT_EQ(vel_y(sp), -60.0f);
    for (EfctParticleData* p : {sp->firePData.get(), sp->earthPData.get(), sp->windPData.get(), sp->waterPData.get(),
                                sp->thunderPData.get()})
        ASSERT_NE(p, nullptr);
    EXPECT_EQ(sp->poisonPData.get(), sp->firePData.get()) << "one record named twice is made usable once";
    EXPECT_EQ(sp->firePData->pNumMax, 64);
    EXPECT_NE(sp->emitterInitData.get(), nullptr);
    EXPECT_NE(sp->thunderPRender.get(), nullptr);

    auto* aura = l.Data<EfctAuraInitData>("aura");
    ASSERT_NE(aura, nullptr);
    ASSERT_NE(aura->angerAura.get(), nullptr);
    EXPECT_EQ(aura->angerAura->particleData->pNumMax, 64);
    auto* add = l.Data<EfctAddEfctInitData>("adefc");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->fireDamage.addr | add->earthDamage.addr, 0u) << "the damage effects are not taken from the record";
    auto* alpha = l.Data<EfctAlphaCharaInitData>("alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->alphaKey.get()[1].f, 0.3f);
    auto* shadow = l.Data<EfctAddShadowInitData>("shadow");
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->umbraChangeKey.get()[0].f, 0.5f);

    // The tree made from them: the control with its renderers, and an aura
    // whose particles come from the loaded record.
    EfctHeader* h = EfctBasicCreate(l.root());
    ASSERT_NE(h, nullptr);
    EfctSwordParticleControl* control = EfctSwordParticleGetControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->pRender[EFCT_SWORD_PARTICLE_THUNDER].nums, 64);
    EXPECT_NE(control->header.core.flg & EFCT_FLG_KEEP, 0u);
    auto* sc = static_cast<SubCharacter*>(zuCalloc(1, sizeof(SubCharacter)));
    EXPECT_EQ(EfctControlWorkAddAuraEfct(sc, EFCT_AURA_AWAKE), 0);
    EfctControlWorkAuraEfctDelEfctBySubCharacter(sc);
    EfctBasicDestroy(h, 1, 0);
    EXPECT_EQ(EfctSwordParticleGetControl(), nullptr);
    zuFree(sc);
}

TEST_F(TypesTest, CharaBoundRecordsRefuseWhatLiesOutsideOrOverlaps) {
    {
        Loaded l(mk::EfctCharaBoundSampleBinary(mk::EfctCharaBoundBreak::OffsetPastEnd));
        ASSERT_TRUE(l.ok());
        auto* sp = l.Data<EfctSwordParticleControlInitData>("swptcl");
        ASSERT_NE(sp, nullptr);
        EXPECT_EQ(sp->firePData.get(), nullptr);
        EXPECT_NE(sp->earthPData.get(), nullptr);
        auto* aura = l.Data<EfctAuraInitData>("aura");
        ASSERT_NE(aura, nullptr);
        EXPECT_EQ(aura->angerAura.get(), nullptr);
        EXPECT_NE(aura->awakeAura.get(), nullptr);
    }
    {
        Loaded l(mk::EfctCharaBoundSampleBinary(mk::EfctCharaBoundBreak::Overlap));
        ASSERT_TRUE(l.ok());
        EXPECT_EQ(l.Data<EfctSwordParticleControlInitData>("swptcl"), nullptr);
        EXPECT_EQ(l.Data<EfctAuraInitData>("aura"), nullptr);
    }
    // Keys past their record lie over the next node, which is rewritten: the
    // binary is refused whole.
    EXPECT_FALSE(Loaded(mk::EfctCharaBoundSampleBinary(mk::EfctCharaBoundBreak::KeysPastEnd)).ok());
    {
        Loaded l(mk::EfctCharaBoundSampleBinary(mk::EfctCharaBoundBreak::KeysCountZero));
        ASSERT_TRUE(l.ok());
        // A count of 0 is no keys.
        auto* alpha = l.Data<EfctAlphaCharaInitData>("alpha");
        ASSERT_NE(alpha, nullptr);
        EXPECT_EQ(alpha->alphaKey.get(), nullptr);
        EfctHeader* h = EfctBasicCreate(l.root());
        ASSERT_NE(h, nullptr);
        EfctBasicStart(h);
        for (int f = 0; f < 3; f++) EfctBasicUpdateMainWithoutRender(h, 0.1f);
        EfctBasicDestroy(h, 1, 0);
    }
}

// Without a velocity of its own (or before version 1) the control takes the
// built-in one; renderers only from version 2.
TEST_F(TypesTest, WeaponParticleVelocityAndRenderersByVersion) {
    struct Case {
        u8 version;
        bool vel;
        float y;
        bool renders;
    };
    for (const Case& c : {Case{0, true, -30.0f, false}, Case{1, true, -60.0f, false}, Case{2, false, -30.0f, true}}) {
        mk::EfctSwordParticleDesc d;
        d.version = c.version;
        d.vel = c.vel;
        Loaded l(mk::BuildOneNodeBinary(19, "swptcl", mk::EfctSwordParticleRecord(d)));
        ASSERT_TRUE(l.ok());
        auto* sp = l.Data<EfctSwordParticleControlInitData>("swptcl");
        ASSERT_NE(sp, nullptr) << int{c.version};
        EXPECT_EQ(vel_y(sp), c.y) << int{c.version};
        EXPECT_EQ(sp->firePRender.get() != nullptr, c.renders) << int{c.version};
        EXPECT_EQ(sp->version, 2);
    }
}
