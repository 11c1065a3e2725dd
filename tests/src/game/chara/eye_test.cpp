/*
 * Checks the face animation of a character: blinking, eye textures, head turning and nodding, and
 * the equipment groups that follow the animation keys. The setters mostly record a wish in the
 * character's eye work, and gEyeAnimeExec turns it into textures, head angles or equipment, so
 * tests set first, step frames and then read back. Expected frame counts rest on the fixture's
 * clock of two vertical blanks per frame. Works come from the shared pool eye_work, whose places
 * are given back by a delete, by a clear or by the frame that finds the character gone.
 */
#include <cmath>
#include <string>

#include "tests/src/game/chara/chara_fixture.h"

namespace {

class EyeTest : public CharaFixture {
protected:
    SubCharacter* Face(const mk::ModelDesc& d = mk::CapeModel(3, 4)) {
        SubCharacter* s = Character(d);
        // Built once per test and shared by its faces, since a second entry numbered 100 would
        // make the lookup ambiguous.
        if (!record) record = static_cast<EYE_TEX*>(Entry(mk::EyeTexBytes(mk::CapeEyeTex()), 100));
        SCAddEyeAnime(s, record);
        return s;
    }
    // The eye states of n frames: o open, h half closed, c closed.
    std::string Blinks(SubCharacter* s, int n) {
        std::string seq;
        for (int i = 0; i < n; i++) {
            gEyeAnimeExec();
            seq += "ohc"[Eye(s)->eye.tex];
        }
        return seq;
    }
    // Finds the place of a texture id in the model, then reads what the character shows there
    // instead. 0 means that no replacement is set.
    static u32 Shown(SubCharacter* s, u32 tex) {
        return SCModelWorkAdr(s)->textures[ModelTextureIndex(SCModelAdr(s), tex)];
    }
    static std::vector<int> Groups(SubCharacter* s) {
        std::vector<int> g;
        for (int i = 0; i < 5; i++) g.push_back(SCGroupDrawFlag(s, i));
        return g;
    }
    EYE_TEX* record = nullptr;
};

TEST_F(EyeTest, BlinkCyclesCountVsyncsAndLaterCyclesStartEarly) {
    SubCharacter* s = Face();
    SCSetEyeBlink(s, EYE_BLINK_TEST);
    InitRand(99);
    const std::string seq = Blinks(s, 300);
    // The same seed again yields the number the blink drew, provided that the blink was the first
    // to draw after the seeding above.
    InitRand(99);
    const int early = Rand(20);
    // 240 vsyncs open at two per frame, then 4 half, 4 closed, 4 half; the
    // next cycle begins `early` vsyncs into its open step.
    const int open2 = (240 - early + 1) / 2;
    const std::string expect = std::string(119, 'o') + "hhcchh" + std::string(open2, 'o') + "hhcchh";
    EXPECT_EQ(seq.substr(0, expect.size()), expect) << "early " << early;

    // The same type again changes nothing; another restarts the cycle.
    SCSetEyeBlink(s, EYE_BLINK_TEST);
    EXPECT_NE(Eye(s)->eye.timer, 0);
    SCSetEyeBlink(s, EYE_BLINK_ONCE);
    // A single blink starts half closed at once and, when done, changes its own type to the open
    // one.
    EXPECT_EQ(Blinks(s, 40), "hhcchh" + std::string(34, 'o'));
    EXPECT_EQ(Eye(s)->eye.type, EYE_BLINK_OPEN);
}

TEST_F(EyeTest, DirectionAndStatePickTheEyeTextures) {
    SubCharacter* s = Face();
    struct Case {
        int dir, type;
        u32 left, right;
    };
    const Case cases[] = {
        {EYE_DIR_NORMAL, EYE_BLINK_OPEN, 0x2000, 0x2001},     {EYE_DIR_LEFT, EYE_BLINK_OPEN, 0x2004, 0x2005},
        {EYE_DIR_RIGHT, EYE_BLINK_OPEN, 0x2005, 0x2004},      {EYE_DIR_RIGHT, EYE_BLINK_CLOSE, 0x2003, 0x2003},
        {EYE_DIR_PAIN, EYE_BLINK_OPEN, 0x200E, 0x200E},       {EYE_DIR_RESOLUTION, EYE_BLINK_OPEN, 0x200F, 0x200F},
        {EYE_DIR_RESOLUTION, EYE_BLINK_CLOSE, 0x2010, 0x2010},
    };
    for (const Case& c : cases) {
        SCSetEyeDirection(s, c.dir);
        SCSetEyeBlink(s, c.type);
        // The textures are chosen here from both settings together. Closed eyes override the
        // right-hand look, but EYE_DIR_RESOLUTION has a closed texture of its own.
        gEyeAnimeExec();
        EXPECT_EQ(Shown(s, 0x2000), c.left) << c.dir << " " << c.type;
        EXPECT_EQ(Shown(s, 0x2001), c.right) << c.dir << " " << c.type;
    }
    // Type 0 leaves the textures as they were last set.
    SCResetTexFake(s);
    SCSetEyeBlink(s, EYE_BLINK_NONE);
    gEyeAnimeExec();
    EXPECT_EQ(Shown(s, 0x2000), 0u);
}

TEST_F(EyeTest, HeadLooksAtPointsWithinItsLimits) {
    SubCharacter* s = Face();
    struct Case {
        zuFVec target;
        float head_x, head_z;
    };
    // The sine of 135 degrees equals that of 45, about 0.707, which is the sideways limit. The
    // pitch limit of 0.408407 radians gives about 0.397, positive when looking up, since y grows
    // downwards.
    const float side = std::sin(0.75f * 3.14159265f);
    const Case cases[] = {
        {{0, 0, 50, 1}, 0.0f, 0.0f},                      // straight ahead
        {{50, 0, 0, 1}, 0.0f, -side},                     // 90 degrees: held at 45
        {{-50, 0, 0, 1}, 0.0f, side},
        {{0, -50, 10, 1}, std::sin(0.408407f), 0.0f},     // far above: pitch limit
        {{0, 50, 10, 1}, -std::sin(0.408407f), 0.0f},
    };
    for (const Case& c : cases) {
        zuFVec t = c.target;
        SCSetHeadSearchPos(s, &t);
        // The head eases towards its target, so it gets time to settle within the tolerance before
        // the next target is set.
        Frames(80);
        EXPECT_NEAR(Eye(s)->head_x, c.head_x, 1e-3) << t.x << " " << t.y << " " << t.z;
        EXPECT_NEAR(Eye(s)->head_z, c.head_z, 1e-3) << t.x << " " << t.y << " " << t.z;
    }
    // The hook turns the head bone only.
    zuAnime3d* ap = SCAnime3d(s);
    ASSERT_NE(ap->hook2, nullptr);
    zuMat out = mk::Unit(), rot = mk::Unit();
    // The hook returns 0 for a bone it leaves alone and 1 for the head, whose matrix it has
    // written.
    EXPECT_EQ(ap->hook2(&out, ap, &rot, 2), 0);
    EXPECT_EQ(ap->hook2(&out, ap, &rot, SCGetHeadSkeletonID(s)), 1);
    // Head up: the bone's down axis leans to -z... its y row stays a unit row.
    EXPECT_NEAR(out.m[1][0] * out.m[1][0] + out.m[1][1] * out.m[1][1] + out.m[1][2] * out.m[1][2], 1.0f, 1e-5);
    EXPECT_GT(std::fabs(out.m[1][0]), 0.1f);
}

TEST_F(EyeTest, DeletedTargetEasesBackAndRemovesTheHook) {
    SubCharacter* s = Face();
    SubCharacter* t = Character(mk::CapeModel(1, 2));
    SCSetPosXYZ(t, 50, 0, 0);
    SCUpdateMatrix(t);
    SCSetHeadSearchSubCharacter2(s, t);
    Frames(40);
    EXPECT_EQ(SCGetHeadControlMode(s), HEAD_CTRL_SEARCH_SCP);
    EXPECT_NEAR(Eye(s)->head_z, -std::sin(0.75f * 3.14159265f), 1e-3);
    SCDeleteCharacter(t);
    int frames = 0;
    // The bound of 100 keeps a head that does not let go from hanging the test.
    while (SCGetHeadControlMode(s) != HEAD_CTRL_NONE && frames < 100) {
        Frames(1);
        frames++;
        if (SCGetHeadControlMode(s) != HEAD_CTRL_NONE) {
            EXPECT_EQ(SCGetHeadControlMode(s), HEAD_CTRL_RELEASE);
        }
    }
    // 0.707 x 0.75^n falls below 0.01 after 15 frames.
    EXPECT_EQ(frames, 16);
    EXPECT_LT(std::fabs(Eye(s)->head_z), 0.01f);
    EXPECT_EQ(SCAnime3d(s)->hook2, nullptr);
}

TEST_F(EyeTest, NodsEndByThemselvesAndPadOneLeavesTheHeadNeutral) {
    SubCharacter* s = Face();
    SCSetHeadMoveType(s, HEAD_MOVE_YES_LOOP);
    int frames = 0;
    while (SCGetHeadMoveType(s) == HEAD_MOVE_YES_LOOP && frames < 100) {
        Frames(1);
        frames++;
        EXPECT_LE(Eye(s)->head_x, 0.0f);
    }
    // The nod lasts 1.2 seconds: 1.2 / (2 / 59.94) = 35.96, so it ends in the 36th frame. Until
    // then the head goes to the negative side only.
    EXPECT_EQ(frames, static_cast<int>(std::ceil(1.2f / FRAME_DT)));
    Frames(40);
    EXPECT_EQ(SCGetHeadControlMode(s), HEAD_CTRL_NONE);

    SCSetHeadMoveType(s, HEAD_MOVE_UP);
    Frames(60);
    EXPECT_NEAR(Eye(s)->head_x, 0.2f, 1e-4);
    // With nothing pressed the raised head returns to neutral, yet the mode stays, unlike a
    // finished nod, which falls back to HEAD_CTRL_NONE.
    SCSetHeadControlMode(s, HEAD_CTRL_TEST);
    Frames(40);
    EXPECT_LT(std::fabs(Eye(s)->head_x), 1e-4);
    EXPECT_EQ(SCGetHeadControlMode(s), HEAD_CTRL_TEST);
}

TEST_F(EyeTest, EquipmentMasksShowGroupsAndLeaveTheShield) {
    SubCharacter* s = Face();
    // Hidden first, so that group 3 would betray an equipment change that switched the shield on.
    SCSetShieldDisp(s, 0);
    struct Case {
        int level, equip;
        std::vector<int> groups;  // groups 0..4; 3 is the shield
    };
    const Case cases[] = {
        {0, EQ_NORMAL, {1, 0, 0, 0, 1}},
        {0, EQ_MOUNT, {1, 1, 0, 0, 1}},
        {1, EQ_MOUNT, {1, 0, 1, 0, 1}},
        {2, EQ_PULL, {1, 0, 0, 0, 1}},
        {2, EQ_BATH, {1, 0, 0, 0, 0}},
    };
    // The level decides which group a mount shows: group 1 at level 0, group 2 at level 1. Bathing
    // hides group 4 as well.
    for (const Case& c : cases) {
        SCSetWeaponLevel(s, c.level);
        SCSetEquipment(s, c.equip);
        EXPECT_EQ(Groups(s), c.groups) << c.level << " " << c.equip;
        EXPECT_EQ(SCGetWeaponLevel(s), c.level);
        EXPECT_EQ(SCGetEquipment(s), c.equip);
    }
    SCSetShieldDisp(s, 1);
    EXPECT_EQ(SCGroupDrawFlag(s, 3), 1);

    // Values past the tables change nothing.
    SCSetEquipment(s, EQ_MAX);
    SCSetWeaponLevel(s, 3);
    SCSetEyeBlink(s, EYE_BLINK_MAX);
    SCSetEyeDirection(s, EYE_DIR_MAX);
    EXPECT_EQ(SCGetEquipment(s), EQ_BATH);
    EXPECT_EQ(SCGetWeaponLevel(s), 2);
    EXPECT_EQ(Eye(s)->eye.type, EYE_BLINK_NORMAL);
    EXPECT_EQ(Eye(s)->eye.dir, EYE_DIR_NORMAL);
}

TEST_F(EyeTest, AnimationKeysChangeTheEquipmentUnlessDisabled) {
    mk::ModelDesc d = mk::CapeModel(3, 4);
    // Pairs of a bone and its function number. The keys below are indexed by the bone, while the
    // function decides which equipment it calls for.
    d.funcs = {{2, 14}, {3, 8}, {4, 9}, {5, 10}, {6, 11}, {7, 5}};
    SubCharacter* s = Face(d);
    u8* key = SCAnime3d(s)->key;

    SCSetAutoEquipChangeDisable(s);
    key[2] = 1;
    gEyeAnimeExec();
    EXPECT_EQ(SCGetEquipment(s), EQ_NORMAL);
    EXPECT_EQ(key[2], 0);  // read and cleared all the same
    // Setting the equipment directly also lifts the disable: key 2 works again in the first case
    // below, with no other call in between.
    SCSetEquipment(s, EQ_NORMAL);

    struct Case {
        int bone, equip;
    };
    const Case cases[] = {{2, EQ_MOUNT}, {3, EQ_TAKE}, {4, EQ_THROW}, {5, EQ_PULL}, {6, EQ_PULL_L}, {7, EQ_PULL_L}};
    for (const Case& c : cases) {
        key[c.bone] = 1;
        gEyeAnimeExec();
        EXPECT_EQ(SCGetEquipment(s), c.equip) << c.bone;
        EXPECT_EQ(key[c.bone], 0);
    }
    // Changed in the entry after the character was added. The record is read on use, so the same
    // key now leads to the arrow variant.
    record->flag = EYE_FLAG_BOW;
    key[3] = 1;
    gEyeAnimeExec();
    EXPECT_EQ(SCGetEquipment(s), EQ_TAKE_ARROW);
}

TEST_F(EyeTest, FramesStepWorksTakenPastFreeOnesAndAfterAClear) {
    SubCharacter* a = Face();
    SubCharacter* b = Face();
    SubCharacter* c = Face();
    // Frees the two works before that of c. A step that stopped at the first free place would
    // leave c without its blink.
    SCDeleteEyeAnime(a);
    SCDeleteEyeAnime(b);
    SCSetEyeBlink(c, EYE_BLINK_ONCE);
    EXPECT_EQ(Blinks(c, 7), "hhcchho");

    // Clears the pool while c still exists. The next face must get place 0 and be stepped like a
    // first one.
    gEyeAnimeInit();
    SubCharacter* d = Face();
    EXPECT_EQ(Eye(d), &eye_work[0]);
    SCSetEyeBlink(d, EYE_BLINK_ONCE);
    EXPECT_EQ(Blinks(d, 7), "hhcchho");
}

TEST_F(EyeTest, PoolRecordSizeAndLifetime) {
    std::vector<SubCharacter*> made;
    for (int i = 0; i < EYE_WORK_MAX + 1; i++) made.push_back(Face(mk::CapeModel(1, 2)));
    EXPECT_NE(Eye(made[EYE_WORK_MAX - 1]), nullptr);
    EXPECT_EQ(Eye(made[EYE_WORK_MAX]), nullptr);  // the 81st gets none

    // A character deleted or without its model loses its work next frame.
    SCDeleteCharacter(made[0]);
    SCSetModel(made[1], nullptr, nullptr);
    gEyeAnimeExec();
    EXPECT_EQ(Eye(made[0]), nullptr);
    EXPECT_EQ(Eye(made[1]), nullptr);
    SCDeleteEyeAnime(made[2]);
    EXPECT_EQ(Eye(made[2]), nullptr);

    // A record whose entry is shorter than 120 bytes is refused.
    std::vector<u8> short_record = mk::EyeTexBytes(mk::CapeEyeTex());
    short_record.resize(100);
    SubCharacter* other = made[3];
    // Gives the work back first, so that a refusal can only come from the short record and not
    // from a work already held.
    SCDeleteEyeAnime(other);
    // Earlier refusals, such as that of the character past the pool's end, may have left messages;
    // the count below needs an empty log.
    EePrintfClear();
    SCAddEyeAnime(other, static_cast<EYE_TEX*>(Entry(short_record, 101)));
    EXPECT_EQ(Eye(other), nullptr);
    ASSERT_EQ(EePrintfLog().size(), 1u);
    EXPECT_NE(EePrintfLog()[0].find("100 bytes"), std::string::npos);
}

}  // namespace
