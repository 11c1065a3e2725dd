/*
 * Runs the character alpha effect and the added shadow effect against a hand-built character, and
 * checks the shadow's direction lookup by itself. The fixture chains a magic control to a
 * character control to one SubCharacter, and a test hands that chain to an effect through
 * h->magicControl before its first update. Updates then write to the character, its alpha or one
 * of its shadow ids, and the results are read back from there and from the effect's work.
 */
#include "src/game/efct/efct_add_shadow_epu.h"
#include "src/game/efct/efct_alpha_chara.h"
#include "src/game/efct/efct_alpha_chara_epu.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/g_shadow.h"
#include "src/map3d/m3_sc.h"
#include "tests/src/game/efct/types/types_fixture.h"
#include "zu/sys/zu_memory.h"

using namespace efcttypes;

namespace {

// A magic control whose one source is the test's character.
class CharaTypeTest : public TypesTest {
protected:
    void SetUp() override {
        TypesTest::SetUp();
        sc_ = static_cast<SubCharacter*>(zuCalloc(1, sizeof(SubCharacter)));
        mc_ = static_cast<EfctMagicControl*>(zuCalloc(1, sizeof(EfctMagicControl)));
        chara_ = static_cast<EMCCharaControl*>(zuCalloc(1, sizeof(EMCCharaControl)));
        mc_->header.core.id = 8;
        mc_->sourceMaxNums = 1;
        mc_->charaControl = chara_;
        chara_->subChara = sc_;
    }
    void TearDown() override {
        // Shadow ids are registered under sc_, so all of them are given back while it still
        // exists; the base fixture is taken down last, in reverse of SetUp.
        for (int id = 0; id < SHADOW_W_MAX; id++) gDelShadowCharacterID(sc_, id);
        zuFree(chara_);
        zuFree(mc_);
        zuFree(sc_);
        TypesTest::TearDown();
    }
    SubCharacter* sc_ = nullptr;
    EfctMagicControl* mc_ = nullptr;
    EMCCharaControl* chara_ = nullptr;
};

}  // namespace

TEST_F(CharaTypeTest, AlphaKeyNearOneGivesAnOpaqueCharacterAndStopRestoresIt) {
    // Stored records point into the console's address space: the engine heap.
    struct Data {
        EfctAlphaCharaInitData d;
        EfctFloatKey keys[1];
    };
    auto* data = static_cast<Data*>(zuCalloc(1, sizeof(Data)));
    EfctAlphaCharaInitData& d = data->d;
    EfctFloatKey* keys = data->keys;
    d.alphaKey.set(keys);
    d.alphaKeyNums = 1;
    EfctHeader* h = EfctAlphaCharaCreate(&d);
    ASSERT_NE(h, nullptr);
    h->magicControl = &mc_->header;
    struct Case {
        float key, alpha;
    };
    // A key is held at 0 from below, and one close to 1 is rounded up: 0.99 gives 1, while 0.98 is
    // still used as it is. The last case leaves 0.98 behind, which the check after the loop relies
    // on.
    for (const Case& c : {Case{0.99f, 1.0f}, Case{0.5f, 0.5f}, Case{-0.5f, 0.0f}, Case{0.98f, 0.98f}}) {
        keys[0].f = c.key;
        EfctAlphaCharaUpdate(h, 0.0f);
        EXPECT_FLOAT_EQ(sc_->alpha, c.alpha) << c.key;
    }
    // A kind naming no character of the control does nothing.
    d.target = 1;
    keys[0].f = 0.25f;
    EfctAlphaCharaUpdate(h, 0.0f);
    EXPECT_FLOAT_EQ(sc_->alpha, 0.98f);
    d.target = 0;
    // The effect was made directly by its type's create, so the started flag and the type number
    // are filled in by hand for the generic destroy to end it as a running alpha effect.
    h->core.flg |= EFCT_FLG_START;
    h->core.id = 44;
    EfctBasicDestroy(h, 1, 0);
    EXPECT_FLOAT_EQ(sc_->alpha, 1.0f);
    EXPECT_EQ(EfctAlphaCharaCreate(nullptr), nullptr);
    zuFree(data);
}

TEST_F(CharaTypeTest, AddedShadowWaitsForAFreeIdAndIsRemovedOnce) {
    // Takes every id, so the first update finds none free and must leave kind and no at -1.
    for (int id = 0; id < SHADOW_W_MAX; id++) gAddShadowCharacterID(sc_, id, nullptr);
    struct Data {
        EfctAddShadowInitData d;
        EfctAddShadowDirKey dir[2];
    };
    auto* data = static_cast<Data*>(zuCalloc(1, sizeof(Data)));
    EfctAddShadowDirKey* dir = data->dir;
    dir[0] = {1, 0.0f, 0.0f, 1.0f, 0.0f};
    dir[1] = {0, 1.0f, 1.0f, 1.0f, 1.0f};
    EfctAddShadowInitData& d = data->d;
    d.kind = 1;
    d.dirKey.set(dir);
    d.dirKeyNums = 2;
    EfctHeader* h = EfctAddShadowCreate(&d);
    ASSERT_NE(h, nullptr);
    auto* w = reinterpret_cast<EfctAddShadowWork*>(h);
    h->magicControl = &mc_->header;
    h->core.flg |= EFCT_FLG_VISIBLE;
    EfctAddShadowUpdate(h, 0.0f);
    EXPECT_EQ(w->kind, -1);
    EXPECT_EQ(w->no, -1);

    // Frees exactly one id. The next update has to take 5, after which no blank one is left.
    gDelShadowCharacterID(sc_, 5);
    EfctAddShadowUpdate(h, 0.0f);
    EXPECT_EQ(w->kind, 1);
    EXPECT_EQ(w->no, 5);
    EXPECT_EQ(gGetShadowBlankID(sc_), -1);

    EfctAddShadowStop(h);
    EXPECT_EQ(w->no, -1);
    EXPECT_EQ(gGetShadowBlankID(sc_), 5);
    // The id now belongs to someone else. Had the first stop not reset no to -1, the second would
    // remove this foreign shadow.
    gAddShadowCharacterID(sc_, 5, nullptr);
    EfctAddShadowStop(h);
    EXPECT_EQ(gGetShadowBlankID(sc_), -1) << "a second stop removes nothing more";
    h->core.id = 46;
    EfctBasicDestroy(h, 1, 0);
    zuFree(data);
}

TEST(AddShadowDir, KeysStepOrInterpolate) {
    const EfctAddShadowDirKey keys[3] = {
        {1, 0.0f, 0.0f, 0.0f, 0.0f}, {0, 1.0f, 2.0f, 4.0f, 6.0f}, {0, 2.0f, -1.0f, -1.0f, -1.0f}};
    struct Case {
        int nums;
        float t;
        const char* dir;
    };
    // The first field of the key at the start of a span decides: 1 interpolates, 0 holds. At 0.5,
    // halfway from (0 0 0) to (2 4 6), the result is (1 2 3); at 1.5 the second key is held. A
    // single key, or a time past the last, gives that key's direction.
    for (const Case& c : {Case{1, 5.0f, "(0 0 0)"}, Case{3, 0.5f, "(1 2 3)"}, Case{3, 1.5f, "(2 4 6)"},
                          Case{3, 9.0f, "(-1 -1 -1)"}}) {
        EXPECT_EQ(Vec(EfctAddShadowGetDir(keys, c.nums, c.t)), c.dir) << c.nums << " " << c.t;
    }
}
