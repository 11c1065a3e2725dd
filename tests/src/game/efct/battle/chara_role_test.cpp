// Characters by role: the index rules of sources, targets, extras and
// effect-model characters, the reaction roles, positions, blade nulls and the
// battle side of a role.
#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_motion.h"
#include "src/map3d/m3_sc.h"
#include "zu/scene/zu_scene.h"
#include "tests/src/game/efct/battle/battle_fixture.h"

namespace efctbattle {
namespace {

// Holds two sources, three targets, one extra and one effect-model character, so table entries 0
// and 1 are sources, 2 to 4 targets and 5 the extra.
class Roles : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        emc_ = MagicControl(2, 3, 1, 1);
        h_ = static_cast<EfctHeader*>(Alloc(sizeof(EfctHeader)));
        // An effect points to the header inside the magic control, not to the control's own type.
        h_->magicControl = &emc_->header;
    }
    // chara_id of the character found, 0 for none.
    u32 Id(int role, int n) {
        const SubCharacter* sc = EfctBasicGetChara(h_, role, n);
        // 0 can mean none because the fixture numbers its characters from 1.
        return sc ? sc->chara_id : 0;
    }
    EfctMagicControl* emc_ = nullptr;
    EfctHeader* h_ = nullptr;
};

TEST_F(Roles, IndicesFollowSourcesTargetsExtras) {
    struct Case {
        int role, n;
        u32 id;   // table index + 1; 0 none
    };
    // Each role adds its start in the table to n and checks n against its own count. Target 2 is
    // entry 2 + 2 = 4, id 5. Target 3 would land on the extra at entry 5 and has to be refused
    // instead. Role 2 reads the separate effect-model table.
    for (Case c : {Case{0, 0, 1}, Case{0, 1, 2}, Case{0, 2, 0}, Case{1, 0, 3}, Case{1, 2, 5}, Case{1, 3, 0},
                   Case{7, 0, 6}, Case{7, 1, 0}, Case{2, 0, 101}, Case{2, 1, 0}, Case{1, -1, 0}, Case{8, 0, 0}}) {
        EXPECT_EQ(Id(c.role, c.n), c.id) << "role " << c.role << " n " << c.n;
    }
    EXPECT_EQ(EfctBasicGetExtraChara(h_, 0)->chara_id, 6u);
    // An effect without a magic control has no characters, and the look-up has to return null for
    // it.
    h_->magicControl = nullptr;
    EXPECT_EQ(EfctBasicGetSourceChara(h_, 0), nullptr);
}

TEST_F(Roles, ReactionRoles) {
    rec.reaction[1][0] = {2};      // the first damaged target is target 2
    rec.reaction[1][1] = {0};      // the first healed target is target 0
    rec.reaction[0][0] = {1};
    // Roles 3 and 4 are damaged and healed targets, 5 and 6 the same for sources. The list gives
    // an index within the side, so damaged target 2 is table entry 4, id 5, and damaged source 1
    // is id 2.
    EXPECT_EQ(Id(3, 0), 5u);
    EXPECT_EQ(Id(4, 0), 3u);
    EXPECT_EQ(Id(5, 0), 2u);
    EXPECT_EQ(Id(6, 0), 0u) << "no healed source";
    EXPECT_EQ(Id(3, 1), 0u);

    // Positions read healed roles as damaged ones.
    zuFVec p = {};
    // Role 4 would be target 0 at x = 3 if it were read as healed; the answer of 5 comes from the
    // damaged list.
    EXPECT_EQ(EfctBasicGetCharaPos(h_, 4, 0, 2, 0, &p), 1);
    EXPECT_EQ(p.x, 5.0f) << "the first damaged target";
    p.x = -1.0f;
    // The two failures differ: without a character the output is left alone, while an unknown
    // position type clears it. Both return 0.
    EXPECT_EQ(EfctBasicGetCharaPos(h_, 1, 9, 2, 0, &p), 0);
    EXPECT_EQ(p.x, -1.0f) << "untouched without a character";
    EXPECT_EQ(EfctBasicGetCharaPos(h_, 1, 0, 7, 0, &p), 0);
    EXPECT_EQ(p.x, 0.0f) << "another position type gives zero";
}

TEST_F(Roles, BladeNullsAndSides) {
    // Entry 2 is the first target, as the two sources come before it.
    emc_->charaControl[2].subChara->chara_id = 5;   // target 0
    // For this chara_id nulls 11 and 12 are exchanged for 9 and 8, and others pass through. A
    // different id, or no magic control at all, gives the number back unchanged.
    EXPECT_EQ(EfctBasicGetRealBladeNull(&emc_->header, 1, 0, 11), 9);
    EXPECT_EQ(EfctBasicGetRealBladeNull(&emc_->header, 1, 0, 12), 8);
    EXPECT_EQ(EfctBasicGetRealBladeNull(&emc_->header, 1, 0, 7), 7);
    emc_->charaControl[2].subChara->chara_id = 0;
    EXPECT_EQ(EfctBasicGetRealBladeNull(&emc_->header, 1, 0, 11), 11);
    EXPECT_EQ(EfctBasicGetRealBladeNull(nullptr, 1, 0, 11), 11);

    const int sides[12] = {0, 1, -1, 1, 1, 0, 0, -1, 0, 0, 0, 0};
    for (int code = 0; code < 12; code++) EXPECT_EQ(EfctCharaSideToBtlCharaSide(code), sides[code]) << code;
    // Codes outside 0 to 11 give the same -1 as codes 2 and 7, which have no battle side.
    EXPECT_EQ(EfctCharaSideToBtlCharaSide(12), -1);
    EXPECT_EQ(EfctCharaSideToBtlCharaSide(-1), -1);
}

TEST_F(Roles, PlacementAtANullByRole) {
    EfctHeader* e = EfctBasicCreate(Node(TYPE_PLAIN, "E"));
    e->magicControl = &emc_->header;
    // Unlike the position look-up, placement by role 4 does use the healed list.
    rec.reaction[1][1] = {2};   // the first healed target is target 2
    zuFVec p;
    EXPECT_EQ(EfctBasicSetPosForCharaNullPos(e, 1, 1, 6), 1);
    EfctBasicGetLocalPos(e, &p);
    EXPECT_EQ(p.x, 101.0f);
    EXPECT_EQ(p.y, 6.0f);
    EXPECT_EQ(EfctBasicSetPosForCharaNullPos(e, 4, 0, 6), 1);
    EfctBasicGetLocalPos(e, &p);
    EXPECT_EQ(p.x, 102.0f) << "the first healed target";
    // The return value tells whether the role is known, not whether the effect moved: healed
    // target 1 is not in the list, yet the call returns 1. Role 8 returns 0.
    EXPECT_EQ(EfctBasicSetPosForCharaNullPos(e, 4, 1, 6), 1) << "attempted";
    EfctBasicGetLocalPos(e, &p);
    EXPECT_EQ(p.x, 102.0f) << "no such character: the position stays";
    EXPECT_EQ(EfctBasicSetPosForCharaNullPos(e, 8, 0, 6), 0);
    e->magicControl = nullptr;
    EXPECT_EQ(EfctBasicSetPosForTargetCharaNullPos(e, 0, 6), 0);
}

TEST_F(Roles, AttachingKeepsTheOffsetOnlyWhenAsked) {
    EfctHeader* e = EfctBasicCreate(Node(TYPE_PLAIN, "E"));
    e->magicControl = &emc_->header;
    auto* bone = static_cast<EfctFrame*>(Alloc(sizeof(EfctFrame)));
    EfctFrameInit(bone);
    // The wrapped frame maker hands this out as the bone; left null, there would be no parent to
    // attach to.
    rec.charaFrame = bone;
    struct Case {
        u32 flg;
        float x;
    };
    // Both cases start from the same offset of 5. Without the flag attaching clears the
    // translation to 0; with it the 5 survives.
    for (Case c : {Case{0, 0.0f}, Case{EFCT_FLG_KEEP_OFFSET, 5.0f}}) {
        const zuFVec offset = {5.0f, 0.0f, 0.0f, 1.0f};
        EfctBasicSetLocalPos(e, &offset);
        // Clears the flag before setting the case's value, so nothing carries over from the
        // previous round.
        e->core.flg = (e->core.flg & ~EFCT_FLG_KEEP_OFFSET) | c.flg;
        EXPECT_EQ(EfctBasicAttachCharaBone(e, 1, 0, 3, 0), 1);
        EXPECT_EQ(e->frame->parent, bone);
        EXPECT_EQ(e->frame->matrix.v[3].x, c.x) << c.flg;
    }
    // Unlinks the effect's frame before the bone is cleared, so that neither still refers to the
    // other at tear-down.
    EfctFrameRemoveChild(e->frame);
    EfctFrameClear(bone);
}

TEST_F(Roles, GrabStandsOffTheCharacterFacingIt) {
    EfctHeader* e = EfctBasicCreate(Node(TYPE_PLAIN, "E"));
    e->magicControl = &emc_->header;
    SubCharacter* target = emc_->charaControl[2].subChara;   // target 0, at x = 3
    // Alloc leaves the matrix all zero, which has no axes to place anything by.
    target->mat = zu_unit_matrix;
    target->radius = 20;
    // The instance stands at the origin, on the character's -x side.
    EXPECT_EQ(EfctBasicAttachGrubAttach(e, 1, 0, 1.0f, 0.0f, 0), 1);
    zuFVec p;
    EfctBasicGetLocalPos(e, &p);
    // The distance is 10 from the radius plus 50 from the factor of 1.0. It is negative because
    // the instance stays on the side where it already stands.
    EXPECT_FLOAT_EQ(p.x, -60.0f) << "20 x 10 x 0.05 + 1 x 5 x 10";
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    // A quarter turn about y points the instance along +x, towards the character.
    EXPECT_FLOAT_EQ(e->currentRot.y, 1.5707964f);
    EXPECT_EQ(e->checkSC, nullptr) << "the init data does not ask for the draw check";
    EXPECT_EQ(EfctBasicAttachGrubAttach(e, 8, 0, 1.0f, 0.0f, 0), 0);
}

TEST_F(Roles, CharacterFollowsTheEffect) {
    EfctHeader* e = EfctBasicCreate(Node(TYPE_PLAIN, "E"));
    e->magicControl = &emc_->header;
    // Entry 1 is source 1, the one that role 0 with index 1 names in the attach call.
    SubCharacter* source = emc_->charaControl[1].subChara;
    source->mat = zu_unit_matrix;
    for (int row = 0; row < 3; row++) source->mat.m[row][row] = 2.0f;
    source->mat.v[3] = {7.0f, 0.0f, 1.0f, 1.0f};
    source->scale = 2.0f;
    source->rot = {0.0f, 0.5f, 0.0f, 0.0f};
    EfctBasicAttachCharaToSelf(e, 0, 1, 1);
    EXPECT_EQ(e->checkSC, source);
    EXPECT_TRUE(e->core.flg & EFCT_FLG_KEEP_OFFSET);
    // The matrix axes and the scale are both 2, and the frame still gets 2 and not 4, so the scale
    // counts once.
    EXPECT_EQ(e->frame->matrix.m[0][0], 2.0f) << "its axes scaled by its scale";
    EXPECT_EQ(e->frame->matrix.v[3].x, 7.0f);
    EXPECT_EQ(e->currentRot.y, 0.5f);
    zuFVec s;
    EfctBasicGetCurrentScale(e, &s);
    EXPECT_EQ(s.x, 2.0f);
    // Ends the tie to the character's matrix while the frame and the character both still exist.
    EfctFrameDetachSCMatToMe(e->frame);
}

}  // namespace
}  // namespace efctbattle
