/*
 * Runs the cloth simulation on small cape characters and compares its internal state with values
 * worked out by hand. A grid description is built into a parameter block, placed in an archive
 * entry and attached to a character, and frames are then stepped while the tests read particles,
 * springs, wind and ground back from the shared pool cs. Many tests step one frame first, because
 * that frame settles the particles on their bones, and only then overwrite a position or velocity
 * and step again. Loops over several cases delete the cloth at the end of a case, so that a pool
 * slot is free for the next.
 */
#include <cmath>
#include <cstring>

#include "tests/src/game/chara/chara_fixture.h"

namespace {

using mk::ClothDesc;
using mk::ClothObjectDesc;

// Grids are u chains of v particles, and particle arrays run down one chain before the next
// begins: particle i belongs to chain i / v and row i % v. Row 0 is the fixed top.
class ClothTest : public CharaFixture {
protected:
    // A character of CapeModel(u, v) with the given block, simulated always.
    SubCharacter* Caped(int u, int v, const ClothDesc& d, int* result = nullptr) {
        SubCharacter* s = Character(mk::CapeModel(u, v));
        // A new entry number per block keeps the lookup by number from meeting an earlier block. A
        // refusal is not checked here: it shows in result, or as a null from Cloth.
        const int r = gClothAddCharacter(s, Entry(mk::BuildClothParam(d), next_no++));
        if (result) *result = r;
        gClothSetCalcMode(s, 3);
        return s;
    }
    // One object with the builder's default forces. Tests that need gravity to swing the cape
    // start from this one, and tests that need exact positions start from Still.
    static ClothDesc Plain(int u, int v, int type = CS_OBJTYPE_OPEN) {
        ClothDesc d;
        d.objects = {mk::CapeObject(u, v, type)};
        return d;
    }
    // Free of forces: no gravity, no spring constants, no air.
    static ClothDesc Still(int u, int v) {
        ClothDesc d = Plain(u, v);
        CL_OBJPARM& p = d.objects[0].parm;
        p.g_y = 0.0f;
        // Zero constants remove the spring forces but not the length correction: a stretched
        // spring is still pulled back, as the test of stretched springs shows.
        p.structK = p.shearK = p.flexK = 0.0f;
        return d;
    }
    // Particle i of the first object. The character must have its cloth, since the result of Cloth
    // is used without a null check.
    static CS_OBJ_POS* P(SubCharacter* s, int i) { return &Cloth(s)->pObj[0].pObjPos[i]; }
    static void ExpectVec(const zuFVec& v, float x, float y, float z, float tol = 1e-4f) {
        EXPECT_NEAR(v.x, x, tol);
        EXPECT_NEAR(v.y, y, tol);
        EXPECT_NEAR(v.z, z, tol);
    }
    u32 next_no = 200;
};

// Counts for the open 3x4 grid: structural 3 * 3 down plus 2 * 4 across = 17, shear 2 * 2 * 3 =
// 12, flex 3 * 2 down plus 1 * 4 across = 10. Closing it joins the last column to the first, so
// the across counts use 3 columns: 9 + 12 = 21, 2 * 3 * 3 = 18 and 6 + 12 = 18.
TEST_F(ClothTest, SpringsOfOpenAndClosedGrids) {
    struct Case {
        int u, v, type, reserved, structural, shear, flex, zero_length;
    };
    const Case cases[] = {
        {3, 4, CS_OBJTYPE_OPEN, 39, 17, 12, 10, 0},
        {3, 4, CS_OBJTYPE_CLOSE, 59, 21, 18, 18, 0},
        {2, 3, CS_OBJTYPE_CLOSE, 28, 10, 8, 8, 6},  // flex springs join each particle to itself
        {1, 3, CS_OBJTYPE_CLOSE, 3, 2, 0, 1, 0},    // one column cannot close
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << "x" << c.v << " type " << c.type);
        // The reserve is an upper bound, not the exact count: the closed 3x4 grid reserves 59 and
        // builds 57, while the open one reserves and builds 39.
        EXPECT_EQ(cs_nSpring(c.u, c.v, c.type), c.reserved);
        SubCharacter* s = Caped(c.u, c.v, Plain(c.u, c.v, c.type));
        ASSERT_NE(Cloth(s), nullptr);
        const CS_OBJ& o = Cloth(s)->pObj[0];
        int n[3] = {}, zero = 0;
        for (int i = 0; i < o.nSpring; i++) {
            n[o.pSpring[i].type]++;
            // The comparison adds 1 for a spring with rest length 0. In the closed 2x3 grid a step
            // of two columns comes back to the same column, which gives 2 * 3 = 6 of them.
            zero += o.pSpring[i].rest == 0.0f;
            EXPECT_LT(o.pSpring[i].num1, o.num_uv);
            EXPECT_LT(o.pSpring[i].num2, o.num_uv);
        }
        EXPECT_EQ(n[CS_SPRING_STRUCT], c.structural);
        EXPECT_EQ(n[CS_SPRING_SHARE], c.shear);
        EXPECT_EQ(n[CS_SPRING_FLEX], c.flex);
        EXPECT_EQ(zero, c.zero_length);
        EXPECT_EQ(o.nSpring, c.structural + c.shear + c.flex);
        // Row 0 hangs on its bones: a spring between two of them moves
        // nothing, one to a free particle moves that end only.
        if (c.u >= 2) {
            EXPECT_EQ(o.pSpring[0].move_type, CS_SPRING_NONE);
        }
        // With two or more columns, spring 0 runs across row 0 and spring 1 goes down to row 1. A
        // single column has no spring across, so its spring 0 is already the one going down.
        EXPECT_EQ(o.pSpring[c.u >= 2 ? 1 : 0].move_type, CS_SPRING_B);
        EXPECT_EQ(o.pObjPos[0].lock, CS_POS_LOCK);
        // Index 1 is the second row of the first chain, not the top of the second chain, so it is
        // free.
        EXPECT_EQ(o.pObjPos[1].lock, CS_POS_FREE);
    }
}

TEST_F(ClothTest, EvenParticleCountsArePaddedBeforeTheEndLengths) {
    struct Case {
        int u, v;
        u32 bytes;
    };
    // Shared by both sizes are 4 + 10 + 60 fixed bytes, then come 2 bytes per particle and 4 per
    // chain for the end lengths. With 6 particles the lengths would start at 4 + 10 + 12 = 26, so
    // 2 bytes of padding move them to 28. With 5 particles they start at 24 and need none.
    const Case cases[] = {{2, 3, 4 + 10 + 12 + 2 + 8 + 60}, {1, 5, 4 + 10 + 10 + 4 + 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << "x" << c.v);
        ClothDesc d = Plain(c.u, c.v);
        for (int k = 0; k < c.u; k++) d.objects[0].ends[k] = 30.0f + 10.0f * k;
        const std::vector<u8> block = mk::BuildClothParam(d);
        ASSERT_EQ(block.size(), c.bytes);
        // The check returns the size of a complete block, and 0 when even the last byte is
        // missing.
        EXPECT_EQ(cs_CheckParam(block.data(), c.bytes), c.bytes);
        EXPECT_EQ(cs_CheckParam(block.data(), c.bytes - 1), 0u);
        SubCharacter* s = Caped(c.u, c.v, d);
        ASSERT_NE(Cloth(s), nullptr);
        // Each chain's end bone hangs by its own end length, in tenths.
        for (int k = 0; k < c.u; k++) {
            // The last row of chain k, which is particle 2 or 5 in the 2x3 grid. The stored
            // lengths 30 and 40 become 3.0 and 4.0.
            const CS_OBJ_POS& end = Cloth(s)->pObj[0].pObjPos[k * c.v + c.v - 1];
            EXPECT_EQ(end.alloc, 1);
            EXPECT_FLOAT_EQ(end.pSk->local_t.x, 3.0f + 1.0f * k);
        }
    }
}

// Each case spoils one thing in an otherwise valid 3x4 block. The add must then return an error
// and undo whatever it had allocated or taken over by that point.
TEST_F(ClothTest, BadBlocksAndBonesAreRefusedWithTheHeapBack) {
    struct Case {
        const char* what;
        void (*edit)(ClothDesc&);
    };
    // Entries run down the chains, so with v = 4 entry 1 is a middle row, entry 3 the end of the
    // first chain and entry 4 the top of the second. A u of 65 makes 65 * 4 = 260 particles.
    const Case cases[] = {
        {"no bone in a middle row", [](ClothDesc& d) { d.objects[0].entries[1] = CL_POS_NO_BONE; }},
        {"row 0 past the skeleton", [](ClothDesc& d) { d.objects[0].entries[4] = 300; }},
        {"shape on a missing bone", [](ClothDesc& d) { d.cols = {CL_COL{CS_COLID_SPHERE, 99, 0, 0, 0, 0, 0, 0, 1, 1, 1}}; }},
        {"control on a missing bone", [](ClothDesc& d) {
             // An end entry of 0 refers to control record 0, so that record has to exist and its
             // bone, here 40, has to be in the skeleton. The next case leaves the record out.
             d.objects[0].entries[3] = 0;
             d.ctrls = {CL_CTRL{40, 0, 0, 0, 0}};
         }},
        {"control record missing", [](ClothDesc& d) { d.objects[0].entries[3] = 0; }},
        {"one-row object", [](ClothDesc& d) {
             // Three columns of one row need three entries, so the list is cut to match and the
             // row count is the only thing left to refuse.
             d.objects[0].v = 1;
             d.objects[0].entries.resize(3);
         }},
        {"more than 256 particles", [](ClothDesc& d) { d.objects[0].u = 65; }},
        {"negative shape count", [](ClothDesc& d) { d.cols = {CL_COL{}}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClothDesc d = Plain(3, 4);
        c.edit(d);
        std::vector<u8> block = mk::BuildClothParam(d);
        // The builder takes the count from the list and cannot write a negative one, so both bytes
        // of the 16-bit count are set to 0xFF, which reads as -1.
        if (std::strcmp(c.what, "negative shape count") == 0) block[2] = block[3] = 0xFF;
        SubCharacter* s = Character(mk::CapeModel(3, 4));
        void* entry = Entry(block, next_no++);
        // Counted after the character and the archive are made, since both allocate. The
        // difference then belongs to the refused add alone.
        const int blocks = zuMemBlockCount();
        EePrintfClear();
        EXPECT_EQ(gClothAddCharacter(s, entry), CS_ERROR);
        EXPECT_EQ(zuMemBlockCount(), blocks);
        EXPECT_EQ(cs.alloc_count, 0);
        EXPECT_EQ(Cloth(s), nullptr);
        // Each refusal reports itself once, without a second message from the clean-up.
        EXPECT_EQ(EePrintfLog().size(), 1u);
        // The bones it visited stay driven by the animation.
        for (int b = 0; b < SCAnime3d(s)->sk_num; b++) EXPECT_EQ(SCSkelton(s, b)->untouchable, 0) << b;
    }
}

TEST_F(ClothTest, AddingIsRefusedForNullDuplicatesLooseDataAndAFullPool) {
    const std::vector<u8> block = mk::BuildClothParam(Plain(1, 2));
    void* entry = Entry(block, 300);
    SubCharacter* s = Character(mk::CapeModel(1, 2));
    EXPECT_EQ(gClothAddCharacter(nullptr, entry), CS_ERROR);
    EXPECT_EQ(gClothAddCharacter(s, nullptr), CS_ERROR);
    // Outside an archive entry the block's size is unknown.
    void* loose = zuMalloc(static_cast<int>(block.size()));
    std::memcpy(loose, block.data(), block.size());
    EXPECT_EQ(gClothAddCharacter(s, loose), CS_ERROR);
    zuFree(loose);
    EXPECT_EQ(gClothAddCharacter(s, entry), CS_SUCCESS);
    // The same character cannot hold two cloths, even with the entry that has just been accepted.
    EXPECT_EQ(gClothAddCharacter(s, entry), CS_ERROR);
    // Starts at 1 because s already holds a place. The characters share one entry, so a block is
    // not tied to a single user.
    for (int i = 1; i < CS_CLOTH_MAX; i++)
        EXPECT_EQ(gClothAddCharacter(Character(mk::CapeModel(1, 2)), entry), CS_SUCCESS);
    EXPECT_EQ(gClothAddCharacter(Character(mk::CapeModel(1, 2)), entry), CS_ERROR);
    EXPECT_EQ(cs.alloc_count, CS_CLOTH_MAX);
    EXPECT_EQ(gClothDelCharacter(s), CS_SUCCESS);
    // The second delete must report an error and leave the count alone. Otherwise alloc_count
    // would drop twice for one cloth.
    EXPECT_EQ(gClothDelCharacter(s), CS_ERROR);
    EXPECT_EQ(cs.alloc_count, CS_CLOTH_MAX - 1);
}

TEST_F(ClothTest, ControlsChooseObjectsGroundAndCoordinates) {
    ClothDesc d = Plain(1, 3);
    d.objects.push_back(d.objects[0]);
    // The second object is a copy that differs only in its init_flag. That tells the masks apart:
    // bit 0 stands for the first object and bit 1 for the second.
    d.objects[1].init_flag = 0;
    SubCharacter* s = Caped(1, 3, d);
    CS_CLOTH* cl = Cloth(s);
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->ground_mode, CS_GROUND_NONE);  // model 0 has no ground
    EXPECT_EQ(cl->calc_coord, CS_COORD_LOCAL);
    // Both objects are on after an add, whatever their init_flag: bits 0 and 1 give 3.
    EXPECT_EQ(cl->calc_obj, 3u);
    // While the cloth drives a bone it is marked untouchable. Turning the last object off below
    // has to clear the mark, or the animation could not move the bone again.
    EXPECT_EQ(SCSkelton(s, 1)->untouchable, 1);

    gClothSelectCalcObject(s, CS_CALC_OBJ_PART2);
    EXPECT_EQ(Cloth(s)->calc_obj, 0u);  // its mask is 0: nothing moves
    EXPECT_EQ(SCSkelton(s, 1)->untouchable, 0);
    gClothSelectCalcObject(s, CS_CALC_OBJ_PART);
    EXPECT_EQ(Cloth(s)->calc_obj, 1u);
    gClothSetCalcObject(s, 2);
    EXPECT_EQ(Cloth(s)->calc_obj, 2u);
    gClothSelectCalcObject(s, CS_CALC_OBJ_OFF);
    EXPECT_EQ(Cloth(s)->calc_obj, 0u);
    // Switching the calculation off keeps the cloth in the pool; only deleting it gives the place
    // back.
    EXPECT_EQ(cs.alloc_count, 1);

    EXPECT_EQ(gClothGetGroundMode(nullptr), CS_GROUND_SCENE);
    gClothSetLocalGroundHeight(s, 3.0f);
    EXPECT_EQ(gClothGetGroundMode(s), CS_GROUND_CHARA_LOCAL);
    gClothStabilizeEnable(s, 0);
    // The flag is cleared by hand so that the following check can tell an ignored request from a
    // flag left over from the add.
    Cloth(s)->flag &= static_cast<u8>(~CS_FLAG_STABLE);
    gClothStabilize(s);
    EXPECT_EQ(Cloth(s)->flag & CS_FLAG_STABLE, 0);
    gClothSetCalcCoord(s, CS_COORD_WORLD);  // a new space always resets
    EXPECT_NE(Cloth(s)->flag & CS_FLAG_STABLE, 0);

    gClothSetDefaultCalcCoord(CS_COORD_LOCAL_SK);
    SubCharacter* other = Character(mk::CapeModel(1, 3));
    // The id must be set before the add, which picks the ground mode from it: model 0 gets none,
    // this one gets the scene's. The default space is likewise taken over at the add.
    other->chara_id = 7;
    ASSERT_EQ(gClothAddCharacter(other, Entry(mk::BuildClothParam(Plain(1, 3)), 301)), CS_SUCCESS);
    EXPECT_EQ(Cloth(other)->calc_coord, CS_COORD_LOCAL_SK);
    EXPECT_EQ(Cloth(other)->ground_mode, CS_GROUND_SCENE);
}

TEST_F(ClothTest, ACharacterGoneOrReskinnedLosesItsCloth) {
    SubCharacter* a = Caped(1, 3, Plain(1, 3));
    SubCharacter* b = Caped(1, 3, Plain(1, 3));
    Frames(1);
    SCDeleteCharacter(a);
    // A model of another bone count gets a new skeleton: the particles'
    // bones are gone with the old one.
    SubCharacter* c = Character(mk::CapeModel(2, 3));  // 7 bones to b's 5
    SCSetModel(b, SCModelAdr(c), nullptr);
    // Neither the deletion nor the model change removes the cloth here; the next frame finds that
    // the character no longer fits. Below, a serves only as an address to compare.
    Frames(1);
    EXPECT_EQ(Cloth(a), nullptr);
    EXPECT_EQ(Cloth(b), nullptr);
    EXPECT_EQ(cs.alloc_count, 0);
}

TEST_F(ClothTest, APausedFrameChangesNothing) {
    SubCharacter* s = Caped(3, 4, Plain(3, 4));
    // Wind is switched on so that wind_theta would advance in a running frame; without it the
    // comparison below would prove less.
    gClothSetWind(0.3f, 200.0f);
    Frames(10);
    const CS_OBJ& o = Cloth(s)->pObj[0];
    std::vector<CS_OBJ_POS> before(o.pObjPos, o.pObjPos + o.num_uv);
    const float theta = cs.wind_theta;
    // A step this short counts as a pause. The particles are compared byte for byte, so even a
    // rounding change in a velocity or normal would show.
    gSetDT(0.00005f);
    gClothExec();
    EXPECT_EQ(cs.wind_theta, theta);
    EXPECT_EQ(std::memcmp(before.data(), o.pObjPos, before.size() * sizeof(CS_OBJ_POS)), 0);
}

TEST_F(ClothTest, SpeedIsLimitedPerAxis) {
    SubCharacter* s = Caped(1, 2, Still(1, 2));
    Frames(1);
    CS_OBJ_POS* end = P(s, 1);
    const zuFVec start = end->nowpos;
    // Towards the fixed top: the spring is compressed, so only the limit acts.
    end->nowvel = zuFVec{-1000.0f, 0.0f, 50.0f, 0.0f};
    // One millisecond makes the limit easy to read: x is cut from 1000 to 250 and moves 0.25,
    // while z keeps its 50 and moves 0.05. A limit on the length of the vector would have
    // shortened z as well.
    gSetDT(0.001f);
    gClothExec();
    ExpectVec(end->nowpos, start.x - 0.25f, start.y, start.z + 0.05f, 1e-5f);
    ExpectVec(end->nowvel, -250.0f, 0.0f, 50.0f, 0.05f);
}

TEST_F(ClothTest, StretchedSpringsAreRestoredAndCompressedOnesLeft) {
    SubCharacter* s = Caped(1, 3, Still(1, 3));
    Frames(1);
    ExpectVec(P(s, 1)->nowpos, 0.0f, 1.0f, 0.0f);
    ExpectVec(P(s, 2)->nowpos, 1.0f, 1.0f, 0.0f);
    // The spring between particles 1 and 2 has rest length 1, so x = 1.5 leaves an excess of 0.5.
    // Each end takes 0.25, giving 0.25 and 1.25.
    P(s, 2)->nowpos.x = 1.5f;
    Frames(1);
    // Each free end of the 1.5 x rest spring moves half of the excess.
    ExpectVec(P(s, 1)->nowpos, 0.25f, 1.0f, 0.0f);
    ExpectVec(P(s, 2)->nowpos, 1.25f, 1.0f, 0.0f);
    // The correction also enters the velocity, as distance over time: -0.25 / (2 / 59.94) is about
    // -7.5.
    EXPECT_NEAR(P(s, 2)->nowvel.x, -0.25f / FRAME_DT, 1e-2);

    P(s, 1)->nowpos = zuFVec{0.0f, 1.0f, 0.0f, 1.0f};
    P(s, 2)->nowpos = zuFVec{0.5f, 1.0f, 0.0f, 1.0f};
    // Cleared so that the speed from the correction above does not move the particles. Half the
    // rest length must then stay as it is, since cloth may fold but not stretch.
    P(s, 1)->nowvel = P(s, 2)->nowvel = zuFVec{};
    Frames(1);
    ExpectVec(P(s, 2)->nowpos, 0.5f, 1.0f, 0.0f);
}

TEST_F(ClothTest, ChainLimitsPullBendsBelowNinetyDegreesStraighter) {
    struct Case {
        float rate;
        zuFVec end, expect;
    };
    // The end lies one rest length from particle 2, at 45 degrees to the chain, so its springs are
    // not stretched and the limit acts alone. The share is (1 - 0.7071) * 0.5 = 0.1464 of the way
    // to the straight position (0, 3): x = 0.7071 * 0.8536 = 0.6036 and y = 2.7071 + 0.2929 *
    // 0.1464 = 2.75.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {0.5f, {h, 2.0f + h, 0, 1}, {0.603553f, 2.75f, 0, 1}},  // 45 degrees: (1 - cos) x rate of the way
        {0.0f, {h, 2.0f + h, 0, 1}, {h, 2.0f + h, 0, 1}},       // no rate, no limit
        {0.5f, {1.0f, 2.0f, 0, 1}, {1.0f, 2.0f, 0, 1}},         // 90 degrees stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        ClothDesc d = Still(1, 4);
        d.objects[0].parm.int_rate = c.rate;
        SubCharacter* s = Caped(1, 4, d);
        Frames(1);
        ExpectVec(P(s, 2)->nowpos, 0.0f, 2.0f, 0.0f);
        P(s, 3)->nowpos = c.end;
        P(s, 3)->nowvel = zuFVec{};
        Frames(1);
        ExpectVec(P(s, 3)->nowpos, c.expect.x, c.expect.y, c.expect.z, 1e-5f);
        gClothDelCharacter(s);
    }
}

TEST_F(ClothTest, ZeroLengthSpringsAndDegenerateShapesKeepEveryParticleFinite) {
    // The closed two-column grid brings the six springs of length 0 with it. They have no
    // direction, so dividing by their length would spread NaN through the grid.
    ClothDesc d = Plain(2, 3, CS_OBJTYPE_CLOSE);
    d.objects[0].parm.int_rate = 0.3f;
    d.objects[0].parm.wind_x = 80.0f;
    // A sphere centred on a free particle, a cylinder of height 0.
    d.cols = {CL_COL{CS_COLID_SPHERE, 2, 0, 0, 0, 0, 0, 0, 3, 3, 0},
              CL_COL{CS_COLID_CYLINDER, 1, 0, 0, 0, 0, 0, 0, 4, 6, 0}};
    SubCharacter* s = Caped(2, 3, d);
    ASSERT_NE(Cloth(s), nullptr);
    gClothSetWind(1.0f, 120.0f);
    auto finite = [](const zuFVec& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    // Stops at the first bad value, so the message names the frame and the particle where it began
    // and not where it had spread to.
    for (int f = 0; f < 120; f++) {
        Frames(1);
        const CS_OBJ& o = Cloth(s)->pObj[0];
        for (int i = 0; i < o.num_uv; i++) {
            const CS_OBJ_POS& q = o.pObjPos[i];
            ASSERT_TRUE(finite(q.nowpos) && finite(q.nowvel) && finite(q.normal) && finite(q.FSpring))
                << "frame " << f << " particle " << i;
            // The matrices are checked too, because a bad direction can first show in the bone
            // turned from it.
            for (const zuFVec& row : q.pSk->m.v) ASSERT_TRUE(finite(row)) << "frame " << f << " bone " << i;
        }
    }
    // A stopped cloth clock is a paused cloth.
    gClothSetAnimeSpeed(s, 0.0f);
    const zuFVec before = P(s, 1)->nowpos;
    Frames(1);
    EXPECT_EQ(std::memcmp(&before, &P(s, 1)->nowpos, sizeof before), 0);
}

TEST_F(ClothTest, AHalfTurnOrAJumpResetsToTheBones) {
    struct Case {
        const char* what;
        float turn, move;
        bool reset;
    };
    const Case cases[] = {
        {"half turn", 3.14159265f, 0.0f, true},
        {"jump", 0.0f, 20.0f, true},
        {"small turn", 0.5f, 0.0f, false},
        {"step", 0.0f, 5.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SubCharacter* s = Caped(3, 4, Plain(3, 4));
        // In world space a move of the character reaches the particles as a sudden distance to
        // their bones.
        gClothSetCalcCoord(s, CS_COORD_WORLD);
        // The cape needs some speed before the move. If it hung at rest, previous velocities of
        // zero would not prove a reset.
        Frames(20);
        SCSetRotY(s, c.turn);
        SCSetPosXYZ(s, c.move, 0.0f, 0.0f);
        // The setters change rotation and position; the matrix that the cloth follows has to be
        // updated before the frame.
        SCUpdateMatrix(s);
        Frames(1);
        const CS_OBJ& o = Cloth(s)->pObj[0];
        bool all_still = true;
        for (int i = 0; i < o.num_uv; i++) {
            const CS_OBJ_POS& q = o.pObjPos[i];
            all_still = all_still && q.prevel.x == 0.0f && q.prevel.y == 0.0f && q.prevel.z == 0.0f;
            // Particle 9 is in column 9 / 4 = 2 and hangs at x = 4: the half turn takes it to -4
            // and the jump to 20 + 4 = 24. The tolerance stays below the column spacing of 2, so a
            // mix-up of columns fails.
            if (c.reset && q.lock == CS_POS_FREE) {
                // Started from its bone, carried with the character: column
                // k hangs at x = 2k, mirrored by the half turn.
                EXPECT_NEAR(q.prepos.x, c.move + (c.turn != 0.0f ? -1.0f : 1.0f) * (i / 4) * 2.0f, 1.5f) << i;
            }
        }
        EXPECT_EQ(all_still, c.reset);
        gClothDelCharacter(s);
    }
}

TEST_F(ClothTest, CylindersPushOutRadiallyAndColFlagSkipsTheFirstShape) {
    for (u16 col_flag : {1, 0}) {
        SCOPED_TRACE(col_flag);
        ClothDesc d = Still(1, 3);
        d.objects[0].col_flag = col_flag;
        // Axis along y through (0, *, 0.3), radius 0.5, from y = 0 to 2.
        d.cols = {CL_COL{CS_COLID_CYLINDER, 0, 0, 10, 3, 0, 0, 0, 5, 5, 20}};
        // Particle 1 at (0, 1, 0) is 0.3 from the axis and is pushed to the radius along z: 0.3 -
        // 0.5 = -0.2. Particle 2 at x = 1 is about 1.04 away and stays. With a col_flag of 0 the
        // shape is passed over.
        SubCharacter* s = Caped(1, 3, d);
        Frames(1);
        ExpectVec(P(s, 1)->nowpos, 0.0f, 1.0f, col_flag ? -0.2f : 0.0f, 1e-5f);
        ExpectVec(P(s, 2)->nowpos, 1.0f, 1.0f, 0.0f, 1e-5f);
        gClothDelCharacter(s);
    }
}

TEST_F(ClothTest, GroundAtTheLowerHeelOrTheCharacter) {
    for (bool both_heels : {true, false}) {
        SCOPED_TRACE(both_heels);
        mk::ModelDesc m = mk::CapeModel(1, 8);
        // Takes away one heel, after which the automatic ground falls back to the character's own
        // height, 0.
        if (!both_heels) m.funcs.pop_back();
        SubCharacter* s = Character(m);
        ASSERT_EQ(gClothAddCharacter(s, Entry(mk::BuildClothParam(Plain(1, 8)), next_no++)), CS_SUCCESS);
        gClothSetCalcMode(s, 3);
        gClothSetGroundMode(s, CS_GROUND_AUTO);
        Frames(3);
        // y grows downwards, so the lower heel is the one with the larger y. The chain of eight
        // would hang past 5, so the limit really acts.
        const float ground = both_heels ? 5.0f : 0.0f;  // heels at y 4 and 5
        EXPECT_EQ(Cloth(s)->ground_y, ground);
        for (int i = 1; i < 8; i++) EXPECT_LE(P(s, i)->nowpos.y, ground + 1e-5f) << i;
        gClothDelCharacter(s);
    }
}

TEST_F(ClothTest, GroundHeightsBySpace) {
    struct Case {
        int coord, mode;
        float ground;
    };
    // Scene ground 3, the character's 4, the character standing at y = -2.
    const Case cases[] = {
        {CS_COORD_LOCAL, CS_GROUND_SCENE, 3.0f},       {CS_COORD_LOCAL, CS_GROUND_CHARA, 4.0f},
        {CS_COORD_LOCAL, CS_GROUND_CHARA_LOCAL, 6.0f}, {CS_COORD_WORLD, CS_GROUND_SCENE, 1.0f},
        {CS_COORD_WORLD, CS_GROUND_CHARA, 2.0f},       {CS_COORD_WORLD, CS_GROUND_CHARA_LOCAL, 4.0f},
    };
    gClothSetSceneGroundHeight(3.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coord << " " << c.mode);
        SubCharacter* s = Caped(1, 3, Plain(1, 3));
        SCSetPosXYZ(s, 0.0f, -2.0f, 0.0f);
        SCUpdateMatrix(s);
        gClothSetCalcCoord(s, c.coord);
        gClothSetGroundHeight(s, 4.0f);
        // The mode comes after the height, because a height call can choose a mode itself, as
        // gClothSetLocalGroundHeight does in the controls test.
        gClothSetGroundMode(s, c.mode);
        Frames(1);
        // In CS_COORD_LOCAL the scene and character heights are used as given, 3 and 4, and in
        // CS_COORD_WORLD the character's y is added: 3 - 2 = 1 and 4 - 2 = 2.
        // CS_GROUND_CHARA_LOCAL goes the other way: 4 as given in the world, and 4 + 2 = 6
        // locally.
        EXPECT_FLOAT_EQ(Cloth(s)->ground_y, c.ground);
        gClothDelCharacter(s);
    }
}

TEST_F(ClothTest, RootFixedParticlesKeepTheirPlace) {
    ClothDesc d = Plain(1, 4);
    // The lock is a flag bit beside the bone number in the entry, so it is added with an OR and
    // the bone stays valid.
    d.objects[0].entries[1] |= CL_POS_LOCK2;
    SubCharacter* s = Caped(1, 4, d);
    EXPECT_EQ(P(s, 1)->lock, CS_POS_LOCK2);
    Frames(30);
    ExpectVec(P(s, 1)->nowpos, 0.0f, 1.0f, 0.0f, 1e-6f);
    EXPECT_GT(P(s, 3)->nowpos.y, 2.5f);  // the free end swung down
}

TEST_F(ClothTest, StrongOwnWindTakesOnlyTheGlobalWindAlongIt) {
    struct Case {
        float own_x, dir;
        zuFVec expect;  // before the swing factor
    };
    const float pi = 3.14159265f;
    // Own wind is stored in tenths, so 5000 is 500 and 1000 is 100. Direction 0 blows along z and
    // pi / 2 along x, with the global speed at 100.
    const Case cases[] = {
        {5000.0f, pi / 2, {600, 0, 0, 0}},    // strong, global along it: added in full
        {5000.0f, 0.0f, {500, 0, 0, 0}},      // strong, global across it: left out
        {5000.0f, -pi / 2, {500, 0, 0, 0}},   // strong, global against it: left out
        {1000.0f, 0.0f, {100, 0, 100, 0}},    // weak: the sum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own_x << " " << c.dir);
        ClothDesc d = Plain(1, 3);
        d.objects[0].parm.wind_x = c.own_x;
        SubCharacter* s = Caped(1, 3, d);
        gClothSetWind(c.dir, 100.0f);
        Frames(1);
        // Read after the frame, since the expected vector must be scaled by the swing of the same
        // frame. The w component holds the scaled length, for example 141.4 * k in the weak case.
        const float k = std::fabs(3.0f * cs.wind_amp + 1.0f);
        ExpectVec(cs.wind_work, c.expect.x * k, c.expect.y * k, c.expect.z * k, 1e-2f);
        EXPECT_NEAR(cs.wind_work.w, std::sqrt(c.expect.x * c.expect.x + c.expect.z * c.expect.z) * k, 1e-2);
        gClothDelCharacter(s);
    }
}

TEST_F(ClothTest, NormalsOnlyWithWind) {
    for (float speed : {0.0f, 150.0f}) {
        SCOPED_TRACE(speed);
        SubCharacter* s = Caped(3, 4, Plain(3, 4));
        gClothSetWind(0.0f, speed);
        Frames(2);
        // Particle 5 is in the second chain, second row: a free one with neighbours on every side.
        // Without wind its normal stays zero, not merely out of date.
        const CS_OBJ_POS& q = *P(s, 5);
        const float len = std::sqrt(q.normal.x * q.normal.x + q.normal.y * q.normal.y + q.normal.z * q.normal.z);
        EXPECT_NEAR(len, speed > 0.0f ? 1.0f : 0.0f, 1e-4);
        gClothDelCharacter(s);
    }
}

}  // namespace
