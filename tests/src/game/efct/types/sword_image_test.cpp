/*
 * Checks weapon trails from table lookup to drawing: which nulls, kind and offsets a character's
 * weapon gives, how characters take and leave slots of the shared work, and how ribbons, arrows
 * and carried effects move frame by frame. Characters are zeroed blocks with an id, and their
 * nulls are faked at positions that can be computed from the null number. A test creates the work,
 * registers a character for a slot, starts that slot and then runs frames, each an update followed
 * by a render. Some tests skip registration and build the trail data by hand to reach kinds they
 * need directly.
 */
#include <cmath>
#include <map>

#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_basic_node_epu.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_ostrale.h"
#include "src/game/efct/efct_sword_image.h"
#include "src/game/efct/slg/slg_sword_image_data.h"
#include "src/map3d/m3_sc.h"
#include "tests/src/game/efct/types/types_fixture.h"
#include "tests/support/slg_tables.h"
#include "tests/support/wrap_real.h"
#include "zu/sys/zu_memory.h"

using namespace efcttypes;

namespace {

// Null n of a faked character sits at (100 n, 10 n, 0); only while the fake is on.
bool fakeNulls = false;

// Set in an id, this key selects monster data over character data: 0x2F with it has one arrow
// trail, without it the two trails of a double sword.
constexpr u32 MONSTER = SLG_SWORD_IMAGE_MONSTER_KEY;

// Characters 1 to 8 by weapon type (character w + 1 has type w), 10 a bow.
constexpr int SWORD_CHARA = 1;     // type 0
// Two trails: the first on nulls 8 and 9, the second on 10 and 11.
constexpr int DOUBLE_CHARA = 2;    // type 1
constexpr int BOW_CHARA = 5;       // type 4
constexpr int KNIFE_CHARA = 6;     // type 5

// Owns the characters handed to the work. Trails keep pointers to them, so they must live until
// the work is destroyed, which fixes the order in TearDown.
class SwordImageTest : public TypesTest {
protected:
    void SetUp() override {
        // The base goes first because it takes the heap count that its TearDown compares; what is
        // allocated from here on has to be released again.
        TypesTest::SetUp();
        tables_.Start();
        for (int w = 0; w < 17; w++) tables_.charas[w + 1].wp_type = static_cast<u8>(w);
        // Weapon type 17 has no trail data, which gives the tests a character whose registration
        // is refused.
        tables_.charas[18].wp_type = 17;
        tables_.Build();
        fakeNulls = true;
    }
    // The work goes before the characters its trails point to, and the base comes last because it
    // counts the heap blocks left. Destroying the work is harmless when a test made none or has
    // already destroyed it: the call then returns -1.
    void TearDown() override {
        fakeNulls = false;
        EfctControlWorkDestroySwordImage();
        for (SubCharacter* sc : scs_) zuFree(sc);
        tables_.Stop();
        TypesTest::TearDown();
    }
    // The block is zeroed, so fields not set here read as 0. The fixture keeps ownership and frees
    // it in TearDown; a test must not free it.
    SubCharacter* Chara(u32 id, bool shown = true) {
        auto* sc = static_cast<SubCharacter*>(zuCalloc(1, sizeof(SubCharacter)));
        sc->chara_id = id;
        if (shown) sc->status |= SCB_DISPLAY;
        scs_.push_back(sc);
        return sc;
    }
    // Can be called when the work exists already, as a second init keeps the first work.
    EfctSwordImageWork* Work() {
        EfctControlWorkInitSwordImage();
        return reinterpret_cast<EfctSwordImageWork*>(EfctBasicControlWorkGetSwordImageWork());
    }
    // One frame of the work: its trails' scripts and arrows, then the drawing.
    void Frame(EfctSwordImageWork* w, float dt = 1.0f / 60.0f) {
        // The update has to precede the render: scripts switch trails on in the first, and a shown
        // trail then gains one ribbon point per frame.
        EfctSwordImageWorkUpdate(&w->header, dt);
        EfctSwordImageWorkRender(&w->header);
    }

    SlgTableSet tables_;
    std::vector<SubCharacter*> scs_;
};

// Null 8 gives (800, 80, 0) and null 9 gives (900, 90, 0), so a wrong null shows up in both x and
// y. The w of 1 fits the translation row it is copied into.
zuFVec null_point(int n) { return zuFVec{100.0f * static_cast<float>(n), 10.0f * static_cast<float>(n), 0.0f, 1.0f}; }

// The type behind imageWork depends on the trail's data and is not checked here: use this for
// ribbon trails and the next helper for arrow trails.
EfctOstraleWork* ribbon(EfctSwordImage* si) { return static_cast<EfctOstraleWork*>(si->imageWork); }
EfctArrowWork* arrow(EfctSwordImage* si) { return static_cast<EfctArrowWork*>(si->imageWork); }

}  // namespace

TEST_WRAP_REAL(EfctSCGetNullMat);

extern "C" {
int __real__Z16EfctSCGetNullMatP5zuMatP12SubCharacteri(zuMat* get, SubCharacter* scp, int nullID);
// The linker's wrap option sends calls for the plain symbol here and keeps the engine's function
// under the __real_ name. The names hold the mangled signature, so a changed parameter list needs
// both renamed.
int __wrap__Z16EfctSCGetNullMatP5zuMatP12SubCharacteri(zuMat* get, SubCharacter* scp, int nullID) {
    // With the fake off, tests of other suites in the same program get the engine's own matrices.
    if (!fakeNulls) return __real__Z16EfctSCGetNullMatP5zuMatP12SubCharacteri(get, scp, nullID);
    *get = zuMat{};
    // With no rotation, a trail's offset is simply added to the null: null 8 with an offset of -5
    // in y ends at (800, 75, 0).
    for (int r = 0; r < 3; r++) get->m[r][r] = 1.0f;
    get->v[3] = null_point(nullID);
    return 1;
}
}

TEST_F(SwordImageTest, TrailDataByCharacterAndWeapon) {
    struct Case {
        u32 id;
        int armsNo;
        // An arrowType of -1 marks a plain ribbon. In the row without data the remaining fields
        // are placeholders, as the loop leaves before comparing them.
        int kind, peak, root, arms, arrowType;   // arms 0: no data
    };
    // Arms numbers 5 and -1 both lie outside the double sword's two trails and both give the last
    // one, nulls 10 and 11, rather than null.
    const Case cases[] = {
        {SWORD_CHARA, 0, 0, 8, 9, 1, -1},
        {DOUBLE_CHARA, 0, 0, 8, 9, 2, -1},
        {DOUBLE_CHARA, 1, 0, 10, 11, 2, -1},
        {DOUBLE_CHARA, 5, 0, 10, 11, 2, -1},    // past the count: the last trail
        {DOUBLE_CHARA, -1, 0, 10, 11, 2, -1},
        {BOW_CHARA, 0, 1, 8, 9, 1, 0},
        {16, 0, 1, 8, 9, 1, 0},                 // weapon type 15
        {KNIFE_CHARA, 0, 1, 8, 9, 1, 1},
        {17, 0, 0, 8, 9, 1, -1},                // weapon type 16
        {18, 0, -1, 0, 0, 0, -1},               // weapon type 17: none
        {0x45, 0, 1, 8, 9, 1, 3},
        {0x39, 1, 0, 15, 16, 2, -1},
        {MONSTER | 0x2F, 0, 1, 8, 9, 1, 2},
        {MONSTER | 0x100A4, 0, 1, 8, 9, 1, 2},  // a monster of kind 164 by its low bits
        {MONSTER | 0xCE, 0, 1, 8, 9, 1, 4},
        {MONSTER | 0xBA, 0, 0, 8, 9, 1, -1},
        {MONSTER | 3, 0, 0, 8, 9, 1, -1},       // sample monsters carry spears (type 2)
        {0x2F, 0, 0, 8, 9, 2, -1},              // no monster key for a character: its sword pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << std::dec << " arms " << c.armsNo);
        EXPECT_EQ(SlgSwordImageGetArmsNums(static_cast<int>(c.id)), c.arms);
        const EfctSwordImageData* d = SlgEfctSwordImageGetEfctSwordImageData(static_cast<int>(c.id), c.armsNo);
        if (!c.arms) {
            EXPECT_EQ(d, nullptr);
            continue;
        }
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->swordImageType, c.kind);
        EXPECT_EQ(d->peakNullID, c.peak);
        EXPECT_EQ(d->rootNullID, c.root);
        // Arrow data may be read through this cast only for arrow rows; in the others
        // swordImageData has a different type.
        if (c.arrowType >= 0) {
            EXPECT_EQ(static_cast<EfctArrowWorkInitData*>(d->swordImageData)->arrowType, c.arrowType);
            EXPECT_EQ(d->peakDiff->y, -5.0f);
            EXPECT_NE(d->timingTable, nullptr);
        } else {
            EXPECT_EQ(d->timingTable, nullptr);
        }
    }
    // This monster's trail is a ribbon with its own colour and texture, so the data is read as
    // ribbon data.
    const auto* tinted = static_cast<EfctOstraleInitData*>(
        SlgEfctSwordImageGetEfctSwordImageData(static_cast<int>(MONSTER | 0xE), 0)->swordImageData);
    EXPECT_EQ(tinted->topColor.g, 32);
    EXPECT_EQ(tinted->texDataName.darId, 0x6406u);
}

// Outside types 0 to 4 the two lookups differ: types 5 and -1 give 0 for the arrow, but the bow
// falls back to 11668, the entry types 1 to 3 share.
TEST(SwordImageData, ArrowAndBowEntries) {
    const int arrows[] = {8620, 8620, 43884, 44018, 8620, 0, 0};
    const int bows[] = {11690, 11668, 11668, 11668, 48920, 11668, 11668};
    const int types[] = {0, 1, 2, 3, 4, 5, -1};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(EfctSlgArrowGetArrowInitDataDarID(types[i]), arrows[i]) << types[i];
        EXPECT_EQ(EfctSlgArrowGetBowInitDataDarID(types[i]), bows[i]) << types[i];
    }
}

// Without a work, adding and destroying answer -1 while start, fade and delete answer 0. Callers
// may therefore use these services before the work is made.
TEST_F(SwordImageTest, ServicesBeforeTheWorkGiveTheEmptyResult) {
    SubCharacter* sc = Chara(SWORD_CHARA);
    zuFVec target{};
    EXPECT_EQ(EfctControlWorkAddCharaSwordImage(sc), -1);
    EXPECT_EQ(EfctControlWorkStartSwordImage(0, EFCT_SWORD_IMAGE_DIRECT), 0);
    EXPECT_EQ(EfctControlWorkStartArrow(0, &target, EFCT_SWORD_IMAGE_DIRECT, 0.5f), 0);
    EXPECT_EQ(EfctControlWorkFadeOutSwordImage(0), 0);
    EXPECT_EQ(EfctControlWorkDelSwordImage(0), 0);
    EXPECT_EQ(EfctControlWorkDestroySwordImage(), -1);
    EXPECT_STREQ(EfctControlWorkGetFilePrefix(4), "swim");
    EXPECT_STREQ(EfctControlWorkGetFilePrefix(19), "swptcl");
}

TEST_F(SwordImageTest, WorkIsMadeOnceRunsItsScriptAndIsDestroyed) {
    EfctSwordImageWork* w = Work();
    ASSERT_NE(w, nullptr);
    // A second init must not replace the work, or the slots already handed out would be lost.
    EfctControlWorkInitSwordImage();
    EXPECT_EQ(reinterpret_cast<EfctSwordImageWork*>(EfctBasicControlWorkGetSwordImageWork()), w);
    EXPECT_EQ(w->header.core.id, 4);
    // The flags are read after an update because the script that sets them runs there, not at
    // creation.
    EfctBasicUpdate(&w->header, 1.0f / 60.0f);
    EXPECT_EQ(w->header.core.flg & 0x60000u, 0x60000u) << "its script switches it on";
    // Refused registrations take no slot.
    EXPECT_EQ(EfctControlWorkAddCharaSwordImage(Chara(0)), -1);
    EXPECT_EQ(EfctControlWorkAddCharaSwordImage(Chara(18)), -1);
    EXPECT_EQ(w->nums, 0);
    // Slots are handed out in rising order from 0, which also shows that the two refusals used
    // none up. One registration beyond the maximum is refused with -1.
    for (int i = 0; i < EFCT_SWORD_IMAGE_CHARA_MAX; i++) ASSERT_EQ(EfctControlWorkAddCharaSwordImage(Chara(BOW_CHARA)), i);
    EXPECT_EQ(EfctControlWorkAddCharaSwordImage(Chara(SWORD_CHARA)), -1);
    // Destroyed with its slots full: the heap count in the base TearDown then shows whether the
    // trails went with it.
    EXPECT_EQ(EfctControlWorkDestroySwordImage(), 0);
    EXPECT_EQ(EfctBasicControlWorkGetSwordImageWork(), nullptr);
}

// Each blade's ribbon takes the points of its own nulls, drawn or hidden
// with its character.
TEST_F(SwordImageTest, DoubleSwordStartsTwoTrailsOnTheirOwnNulls) {
    EfctSwordImageWork* w = Work();
    SubCharacter* sc = Chara(DOUBLE_CHARA);
    const int slot = EfctControlWorkAddCharaSwordImage(sc);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(w->swordImageChara[0].swordImageNums, 2);
    // Index 2 is one past the two trails of this slot and gives null instead of a neighbour's
    // trail.
    EXPECT_EQ(EfctSwordImageWorkGetSwordImage(w, slot, 2), nullptr);
    // Takes the slot, not a trail, and starts both blades.
    EfctControlWorkStartSwordImage(slot, EFCT_SWORD_IMAGE_DIRECT);
    Frame(w);
    for (int arms = 0; arms < 2; arms++) {
        EfctSwordImage* si = EfctSwordImageWorkGetSwordImage(w, slot, arms);
        ASSERT_NE(si, nullptr);
        EXPECT_EQ(si->headerCore.flg & 0x60000u, 0x60000u) << arms;
        zuFVec blade[2];
        EfctSwordImageGetBladePos(si, blade);
        // Blade 0 expects nulls 8 and 9, blade 1 expects 10 and 11.
        EXPECT_EQ(Vec(blade[0]), Vec(null_point(8 + 2 * arms))) << arms;
        EXPECT_EQ(Vec(blade[1]), Vec(null_point(9 + 2 * arms))) << arms;
        EXPECT_EQ(ribbon(si)->currentPointNums, 1) << arms;
    }
    // Hidden, neither sampled nor advanced.
    sc->status &= ~SCB_DISPLAY;
    // A frame passes while the character is hidden and the point count stays at 1; shown again,
    // the ribbon goes on to 2 instead of starting over.
    Frame(w);
    EXPECT_EQ(ribbon(EfctSwordImageWorkGetSwordImage(w, slot, 0))->currentPointNums, 1);
    sc->status |= SCB_DISPLAY;
    Frame(w);
    EXPECT_EQ(ribbon(EfctSwordImageWorkGetSwordImage(w, slot, 0))->currentPointNums, 2);
    EfctControlWorkFadeOutSwordImage(slot);
    Frame(w);
    EXPECT_NE(ribbon(EfctSwordImageWorkGetSwordImage(w, slot, 1))->flg & EFCT_OSTRALE_FLG_FADE_OUT, 0);
}

// The slot's counter steps on with each arrow and wraps at its number of trails. Three arrows over
// two trails use 0, 1, 0 and leave it at 1; over one trail it returns to 0. The double sword's
// trails are ribbons, yet the attack type is still noted on them.
TEST_F(SwordImageTest, ArrowsAlternateOverTheTrailsOfASlot) {
    EfctSwordImageWork* w = Work();
    const int two = EfctControlWorkAddCharaSwordImage(Chara(DOUBLE_CHARA));
    const int one = EfctControlWorkAddCharaSwordImage(Chara(BOW_CHARA));
    zuFVec target{0.0f, 0.0f, 500.0f, 1.0f};
    const int counter = EFCT_SWORD_IMAGE_COUNTER, direct = EFCT_SWORD_IMAGE_DIRECT;
    const int types[] = {counter, direct, counter};
    for (int t : types) {
        EfctControlWorkStartArrow(two, &target, static_cast<EfctSwordImageAType>(t), 0.5f);
        EfctControlWorkStartArrow(one, &target, static_cast<EfctSwordImageAType>(t), 0.5f);
    }
    EXPECT_EQ(w->swordImageChara[two].no, 1);
    EXPECT_EQ(EfctSwordImageWorkGetSwordImage(w, two, 0)->attackType, counter) << "arrows 1 and 3";
    EXPECT_EQ(EfctSwordImageWorkGetSwordImage(w, two, 1)->attackType, direct) << "arrow 2";
    EXPECT_EQ(w->swordImageChara[one].no, 0);
    EXPECT_EQ(EfctSwordImageWorkGetSwordImage(w, one, 0)->attackType, counter);
}

// The flight lasts time + 1/15 s: a time of 0 still reaches the target.
TEST_F(SwordImageTest, ArrowOfFlightTimeZeroArrivesAfterOneFifteenth) {
    EfctSwordImageWork* w = Work();
    const int slot = EfctControlWorkAddCharaSwordImage(Chara(BOW_CHARA));
    zuFVec target{300.0f, 40.0f, -200.0f, 1.0f};
    // From x 800 to 300 within four frames of 1/60 s the arrow covers 125 units a frame on
    // average. Without the added 1/15 s a time of 0 would leave no frame to travel in.
    EfctControlWorkStartArrow(slot, &target, EFCT_SWORD_IMAGE_DIRECT, 0.0f);
    EfctSwordImage* si = EfctSwordImageWorkGetSwordImage(w, slot, 0);
    EfctArrowWork* a = arrow(si);
    EXPECT_EQ(Vec(a->pos), "(800 75 0)") << "null 8 with the tip offset";
    // The root lies at (900, 95, 0), null 9 moved by 5 in y, so root minus tip is 100 in x and 95
    // - 75 = 20 in y.
    EXPECT_EQ(Vec(a->diff), "(100 20 0)") << "root - tip";
    EXPECT_EQ(a->acc.y, 490.0f);
    for (int f = 0; f < 4; f++) Frame(w, 1.0f / 60.0f);
    // Compared with a tolerance because the position is summed up in float steps.
    EXPECT_NEAR(a->pos.x, target.x, 1e-2f);
    EXPECT_NEAR(a->pos.y, target.y, 1e-2f);
    EXPECT_NEAR(a->pos.z, target.z, 1e-2f);
    EXPECT_EQ(si->headerCore.flg & 0x60000u, 0x60000u);
    EXPECT_NE(a->ostrale->flg & EFCT_OSTRALE_FLG_DISP, 0) << "switched on while drawn";
    zuFVec blade[2];
    EfctSwordImageGetBladePos(si, blade);
    // For an arrow in flight the blade's tip is the arrow itself, no longer the null on the bow.
    EXPECT_EQ(Vec(blade[0]), Vec(a->pos));
}

// The data is built by hand with zero offsets, so the arrow starts exactly at null 8. The arrow
// keeps reading arrowData after its creation, which is why these locals must outlive it.
TEST_F(SwordImageTest, HomingArrowCurvesInOnlyFromTheSide) {
    EfctOstraleInitData ribbonData = {EFCT_OSTRALE_INIT_DAR_ID, 6, 2, 1, 0, {nullptr, 0}, {}, {}, 128, 1, 0, {}};
    EfctArrowWorkInitData arrowData = {&ribbonData, 90.0f, 0};
    const zuFVec peakDiff{0.0f, 0.0f, 0.0f, 1.0f};
    EfctSwordImageData data = {0, EFCT_SWORD_IMAGE_TYPE_HOMING_ARROW, 0, 8, 9, &peakDiff, &peakDiff,
                               &arrowData, efctArrowTimingTable};
    EfctSwordImage si{};
    si.initData = &data;
    si.subChara = Chara(BOW_CHARA);
    EfctArrowWork* a = EfctArrowWorkCreate(&arrowData);
    ASSERT_NE(a, nullptr);
    const float start = null_point(8).x;
    // Sideways acceleration starts at a distance of 100 in x: 99 gives none, 100 gives the full
    // 4500. Beyond that only the side counts, as -150 gives -4500, the same amount with the other
    // sign.
    const struct {
        float dx, ax;
    } cases[] = {{99.0f, 0.0f}, {-99.0f, 0.0f}, {100.0f, 4500.0f}, {-150.0f, -4500.0f}};
    for (const auto& c : cases) {
        const zuFVec target{start + c.dx, 0.0f, 300.0f, 1.0f};
        // The same arrow is set up again for each target, so a value left over from the previous
        // case would fail the next one.
        EfctArrowWorkSetUpHomingArrow(a, &si, &target, 0.5f);
        EXPECT_EQ(a->acc.x, c.ax) << c.dx;
        EXPECT_EQ(a->acc.y, 490.0f) << c.dx;
    }
    // The spin stays within [0, 2π), both ways.
    EfctArrowWorkUpdate(a, 5.0f);
    EXPECT_NEAR(a->rad, 0.5f * 3.14159265f, 1e-4f);
    // The change reaches the arrow through its pointer to the data. From 0, one second at -90
    // degrees wraps to 270, or 1.5 π.
    arrowData.dGrad = -90.0f;
    a->rad = 0.0f;
    EfctArrowWorkUpdate(a, 1.0f);
    EXPECT_NEAR(a->rad, 1.5f * 3.14159265f, 1e-4f);
    // The arrow belongs to no slot, so destroying the work would not free it.
    EfctArrowWorkDestroy(a);
}

TEST_F(SwordImageTest, DeletingSlotZeroLeavesTheOthersReachable) {
    EfctSwordImageWork* w = Work();
    for (int i = 0; i < 3; i++) ASSERT_EQ(EfctControlWorkAddCharaSwordImage(Chara(SWORD_CHARA)), i);
    EfctControlWorkDelSwordImage(0);
    // nums counts the slots in use and is no upper bound for their indexes: here it is 2 while
    // slot 2 is still occupied. A loop that ended at nums would miss that slot.
    EXPECT_EQ(w->nums, 2);
    EXPECT_EQ(EfctSwordImageWorkGetSwordImage(w, 0, 0), nullptr);
    for (int slot : {1, 2}) EfctControlWorkStartSwordImage(slot, EFCT_SWORD_IMAGE_DIRECT);
    Frame(w);
    EfctSwordImageWorkStop(&w->header);
    for (int slot : {1, 2}) {
        EfctOstraleWork* r = ribbon(EfctSwordImageWorkGetSwordImage(w, slot, 0));
        EXPECT_EQ(r->flg & (EFCT_OSTRALE_FLG_RUN | EFCT_OSTRALE_FLG_DISP), 0) << slot;
        // Gives the restart something to undo: afterwards the fade flag must be gone and alpha
        // back at 255.
        EfctOstraleFadeOut(r, 1.0f);
    }
    EfctSwordImageWorkRestart(&w->header);
    for (int slot : {1, 2}) {
        EfctOstraleWork* r = ribbon(EfctSwordImageWorkGetSwordImage(w, slot, 0));
        EXPECT_EQ(r->flg & EFCT_OSTRALE_FLG_FADE_OUT, 0) << slot;
        EXPECT_EQ(r->alpha, 255) << slot;
    }
    EXPECT_EQ(EfctControlWorkAddCharaSwordImage(Chara(SWORD_CHARA)), 0) << "the freed slot is taken again";
}

// The recorder and the carried effect keep the newest two tip points; the
// carried effect hides while its character is hidden.
TEST_F(SwordImageTest, RecorderAndCarriedEffectFollowTheTip) {
    // Registration is bypassed: two trails are placed into slot 0 by hand, one that records points
    // and one that carries an effect, on different nulls so that their results cannot be confused.
    EfctSwordImageWork* w = Work();
    SubCharacter* sc = Chara(SWORD_CHARA);
    auto* node = static_cast<EfctInitData*>(zuCalloc(1, sizeof(EfctInitData)));
    auto* nodeData = static_cast<EfctNodeInitData*>(zuCalloc(1, sizeof(EfctNodeInitData)));
    node->id = 25;
    node->initData.set(nodeData);
    const zuFVec zero{0.0f, 0.0f, 0.0f, 1.0f};
    EfctEfectPartsSwordImageData parts = {0, 0, 0, 0};
    EfctSwordImageData recorder = {0, EFCT_SWORD_IMAGE_TYPE_NO_EFFECT, 0, 8, 9, &zero, &zero, nullptr, nullptr};
    EfctSwordImageData carried = {0, EFCT_SWORD_IMAGE_TYPE_EFFECT_PARTS, 0, 10, 11, &zero, &zero, &parts, nullptr};
    EfctSwordImageChara& c = w->swordImageChara[0];
    // Both counts are normally kept by registration; they must match the trails placed below for
    // the frames and the deletion to work on them.
    c.swordImageNums = 2;
    w->nums = 1;
    for (int i = 0; i < 2; i++) {
        // Trails and their image works come from the engine heap because deleting the slot
        // releases them; the test frees neither.
        auto* si = static_cast<EfctSwordImage*>(zuCalloc(1, sizeof(EfctSwordImage)));
        si->initData = i ? &carried : &recorder;
        si->subChara = sc;
        si->imageWork = i ? static_cast<void*>(EfctEffectSwordImageCreate(&carried, sc))
                          : zuCalloc(1, sizeof(EfctDummySwordImage));
        // Set by hand since the trails are not started through the service.
        si->headerCore.flg = EFCT_SWORD_IMAGE_FLG_FOLLOW;
        c.swordImage[i] = si;
    }
    auto* e = static_cast<EfctSwordImageEfct*>(c.swordImage[1]->imageWork);
    e->efct = EfctBasicCreate(node);
    ASSERT_NE(e->efct, nullptr);
    Frame(w);
    zuFVec blade[2];
    // After a single sample both entries hold the same point, so the blade has no length yet.
    EfctSwordImageGetBladePos(c.swordImage[0], blade);
    EXPECT_EQ(Vec(blade[0]), Vec(null_point(8)));
    EXPECT_EQ(Vec(blade[1]), Vec(null_point(8))) << "one point in both";
    EXPECT_EQ(Vec(e->posTable[0]), Vec(null_point(10)));
    EXPECT_EQ(e->efct->core.statusFlg & EFCT_STATUS_HIDE, 0u);
    sc->status &= ~SCB_DISPLAY;
    Frame(w);
    EXPECT_NE(e->efct->core.statusFlg & EFCT_STATUS_HIDE, 0u);
    sc->status |= SCB_DISPLAY;
    Frame(w);
    EXPECT_EQ(e->efct->core.statusFlg & EFCT_STATUS_HIDE, 0u);
    EXPECT_EQ(Vec(static_cast<EfctDummySwordImage*>(c.swordImage[0]->imageWork)->pos[1]), Vec(null_point(8)));
    // The slot goes before the node data below, because the carried effect was created from that
    // data.
    EfctControlWorkDelSwordImage(0);
    EXPECT_EQ(w->nums, 0);
    zuFree(nodeData);
    zuFree(node);
}
