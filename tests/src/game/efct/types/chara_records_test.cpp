#include <cstddef>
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
#include "tools/lib/efct_builder.h"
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
    // Particle records named over each other refuse the binary whole.
    EXPECT_FALSE(Loaded(mk::EfctCharaBoundSampleBinary(mk::EfctCharaBoundBreak::Overlap)).ok());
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

namespace {

u32 word_of(const mk::Bytes& b, size_t at) {
    u32 v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// A root of type `id` with `record` as its type data over one child, "a";
// with `over`, the child's node moved to lie over the record from its second
// word on (its offsets and the root's child entry following it), so that the
// record reads the words of a node the in-place pass rewrites.
mk::Bytes record_over_child(u16 id, const mk::Bytes& record, bool over) {
    mk::EfctBinaryBuilder b;
    mk::EfctNode root;
    root.id = id;
    root.name = "root";
    root.scripts = {mk::EfctWaitScript(1.0f)};
    root.typeData = {record};
    root.children = {1};
    b.Add(root);
    mk::EfctNode a;
    a.id = 25;
    a.name = "a";
    a.scripts = {mk::EfctWaitScript(1.0f)};
    b.Add(a);
    mk::Bytes bin = b.Build();
    if (!over) return bin;
    const size_t rootPos = word_of(bin, 8);
    const size_t record0 = rootPos + word_of(bin, rootPos + offsetof(EfctInitData, initData));
    const size_t entry = rootPos + word_of(bin, rootPos + offsetof(EfctInitData, childInitData));
    const size_t from = rootPos + word_of(bin, entry), to = record0 + 4;
    mk::Bytes node(bin.begin() + static_cast<long>(from), bin.begin() + static_cast<long>(from + sizeof(EfctInitData)));
    for (size_t field : {offsetof(EfctInitData, initData), offsetof(EfctInitData, instTag),
                         offsetof(EfctInitData, childInitData)})
        if (u32 v = word_of(node, field)) mk::SetU32(node, field, static_cast<u32>(v + from - to));
    std::memcpy(bin.data() + to, node.data(), node.size());
    mk::SetU32(bin, entry, static_cast<u32>(to - rootPos));
    return bin;
}

// Every node type whose record the in-place pass fixes: laid over another
// node's words, the binary is refused whole and left as it was; laid apart,
// it attaches, and attaches again to the same tree.
TEST_F(TypesTest, ARecordOverAnotherNodesWordsRefusesTheBinaryWhole) {
    mk::EfctModelDesc model;
    model.modelName = "m01";
    model.motionNames = {"abc-0"};
    mk::EfctProgramPartsDesc parts;
    parts.values[0] = {{1, 1, 0.0f, 1.0f}};
    mk::EfctMagicControlDesc mc;
    mc.childCopies = {{0x2, 0, -1, -1, 0}};
    mk::LensFlareDesc flare;
    flare.colorKey = {{0, 0.0f, 255, 255, 255, 255}};
    flare.scaleKey = {{0, 0.0f, 1.0f}};
    flare.texDataName = "flare";
    mk::EfctAlphaCharaDesc alpha;
    alpha.alphaKey = {{0, 0.0f, 1.0f}};
    const struct Case {
        u16 id;
        mk::Bytes record;
    } cases[] = {
        {5, mk::EfctFlashRecord({0, {{1, 1, 0, 10}}, 1, 2, {{0, 0, 255, 128, 0, 255}}})},
        {13, mk::EfctSphereRecord({0, 8, 16, 0, 0, {{1, 1, 0, 5}}, {}, {}, {}, "ring"})},
        {51, mk::EfctOstralePartsRecord({4, 0, 0, 0, 0, {{1, 0, 0, 5}}, 16})},
        {36, mk::EfctModelRecord(model)},
        {52, mk::EfctProgramPartsRecord(parts)},
        {8, mk::BuildEfctMagicControlRecord(mc)},
        {45, mk::EfctUniteAttackRecord({})},
        {30, mk::EfctSailRecord({0, 0, {{0, 0, 255, 255, 255, 255}}, "line", "splash"})},
        {55, mk::EfctFootPrintRecord({3, 1, 1, 4, "foot"})},
        {62, mk::EfctSlgMagicRecord(mc)},
        {24, mk::BuildLensFlareRecord(flare)},
        {41, mk::EfctAuraRecord(true, false)},
        {44, mk::EfctAlphaCharaRecord(alpha)},
    };
    for (const Case& c : cases) {
        for (bool over : {false, true}) {
            const mk::Bytes bytes = record_over_child(c.id, c.record, over);
            auto* bin = static_cast<EfctBinaryHeader*>(zuMalloc(static_cast<int>(bytes.size())));
            std::memcpy(bin, bytes.data(), bytes.size());
            ASSERT_EQ(EfctBinaryHeaderCheck(bin, static_cast<u32>(bytes.size())), 1) << c.id << " " << over;
            EfctInitData* root = EfctBinaryHeaderUnserialize(bin, static_cast<u32>(bytes.size()), 0);
            if (over) {
                EXPECT_EQ(root, nullptr) << "type " << c.id;
                EXPECT_EQ(std::memcmp(bin, bytes.data(), bytes.size()), 0) << "type " << c.id << ": nothing rewritten";
            } else {
                ASSERT_NE(root, nullptr) << "type " << c.id;
                EXPECT_STREQ(root->childInitData.get()[0]->name, "a");
                EXPECT_EQ(EfctBinaryHeaderUnserialize(bin, static_cast<u32>(bytes.size()), 0), root) << "type " << c.id;
            }
            zuFree(bin);
        }
    }
}

}  // namespace
