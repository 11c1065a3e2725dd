// Hit marks: effect entries and orientation rules by type, character,
// monster and weapon; the pool and the mark task's timing; where a mark
// stands and how it is turned; marks whose effect cannot be made.
#include <cmath>

#include "src/game/efct/efct_basic.h"
#include "src/game/slg/slg_bashi_mark.h"
#include "src/game/slg/slg_bashi_mark_data.h"
#include "src/game/slg/slg_task.h"
#include "src/game/sys/g_dt.h"
#include "tests/src/game/slg/camera/cam_fakes.h"
#include "zu/sys/zu_memory.h"

using camfake::world;

namespace {

constexpr int kMonster = 0x10000000;
constexpr int kSource = 1, kTarget = 2;

class Bashi : public testing::Test {
protected:
    void SetUp() override {
        world = camfake::World{};
        blocks = zuMemBlockCount();
        gInitRefreshRate();
        gSetIPF(2);
        gSetDT(2.0f / 59.94f);
        SlgTask_Init();
        SlgBashi_Init();
        world.camera.v[2] = zuFVec{0, 0, 1, 0};
    }
    void TearDown() override {
        SlgBashi_Quit();
        SlgTask_Quit();
        EXPECT_TRUE(world.live.empty());
        camfake::FreeCharacters();
        EXPECT_EQ(zuMemBlockCount(), blocks);
    }
    // Attacker and target as characters `chara` and 99 with scene characters.
    void Units(int chara, float yaw = 0.0f) {
        world.unit_chara[kSource] = chara;
        world.unit_chara[kTarget] = 99;
        world.scp[kSource] = camfake::Character({100, 0, 0, 1}, yaw, 10);
        world.scp[kTarget] = camfake::Character({300, 0, 0, 1}, 0.0f, 20);
    }
    // The one live instance.
    EfctHeader* Mark() { return world.live.size() == 1 ? world.live[0] : nullptr; }
    int blocks = 0;
};

TEST_F(Bashi, EntriesAndRotationsByTypeCharacterAndWeapon) {
    world.weapon = {{20, 9}, {21, 17}, {99, 4}, {kMonster | 100, 5}};
    struct Case {
        int id, type, hit, entry, rotate;
    };
    const Case cases[] = {
        {42, 1, 4, 51622, 0},   // sequence entry 1: weapon type 3
        {42, 1, 5, 11356, 5},   // entry 2: weapon type 8, rotate 5
        {42, 2, 5, 11359, 5},
        {46, 18, 5, 11359, 4},  // critical: the rotate table by effective type 8
        {57, 1, 0, 43612, 2},   {57, 19, 0, 43621, 2}, {85, 3, 0, 11670, 2},  {75, 2, 1, 43627, 2},
        {20, 1, 0, 53937, 3},   {21, 1, 0, 0, 0},      {99, 3, 7, 58757, 0},
        {20, 4, 0, 47100, 4},   {20, 9, 0, 50270, 4},  {20, 12, 0, 54402, 0}, {20, 15, 0, 0, 0},
        {20, 17, 0, 47102, 4},  {20, 20, 0, 58799, 0}, {20, 21, 0, 47104, 4}, {20, 22, 0, 0, 0},
        {20, 24, 0, 14918, 0},  {20, 25, 0, 0, 0},     {20, 0, 0, 0, 0},      {20, -1, 0, 0, 0},
        {kMonster | 30, 1, 0, 48602, 4},   // a monster of the first sequence
        {kMonster | 30, 1, 1, 48557, 0},   {kMonster | 85, 2, 2, 54123, 0},
        {kMonster | 47, 1, 3, 54328, 0},   {kMonster | 100, 1, 0, 54728, 0},
        {kMonster | 100, 19, 0, 54731, 0},
    };
    for (const Case& c : cases) {
        if (c.id & kMonster) world.monster[c.id] = 1;
        EXPECT_EQ(SlgBashiMarkGetDataID(c.id, c.type, c.hit), c.entry) << c.id << " " << c.type << " " << c.hit;
        EXPECT_EQ(SlgBashiMarkGetRotateType(c.id, c.type, c.hit), c.rotate) << c.id << " " << c.type << " " << c.hit;
    }
}

TEST_F(Bashi, MonsterWithoutWeaponTakesTheListInTurn) {
    const int plain = kMonster | 100, first = kMonster | 47, own = kMonster | 101;
    world.monster = {{plain, 1}, {first, 1}, {own, 1}};
    world.own_mark[own] = 777;
    const int row[4] = {54328, 11331, 11334, 11337};
    int prev = -1;
    for (int i = 0; i < 9; i++) {
        const int e = SlgBashiMarkGetDataID(plain, 1, 0);
        int at = -1;
        for (int k = 0; k < 4; k++)
            if (row[k] == e) at = k;
        ASSERT_NE(at, -1) << e;
        if (prev >= 0) {
            EXPECT_EQ(at, (prev + 1) % 4) << i;
        }
        prev = at;
        // Neither the fixed first entry nor the monster's own mark moves the turn.
        EXPECT_EQ(SlgBashiMarkGetDataID(first, 1, 0), 54328);
        EXPECT_EQ(SlgBashiMarkGetDataID(own, 1, 0), 777);
    }
}

TEST_F(Bashi, PoolTimingAndTheFourSecondLife) {
    Units(20);
    world.weapon[20] = 1;
    world.loaded[51622] = 1;
    const zuFVec diff{0, 0, 0, 0};
    SlgBashi_Start(kSource, kTarget, 0, &diff, 0, 0);
    EXPECT_EQ(SlgBashi_GetNums(), 0) << "type 0";
    for (int i = 0; i < 33; i++) SlgBashi_Start(kSource, kTarget, 0, &diff, 1, i);
    EXPECT_EQ(SlgBashi_GetNums(), 32) << "the 33rd is dropped";
    SlgTask_Exec();
    EXPECT_EQ(world.created, 32);
    EXPECT_EQ(world.started, 0);
    SlgTask_Exec();
    EXPECT_EQ(world.started, 32) << "start frame 0: shown at the first waiting step";
    int frames = 0;
    while (SlgBashi_GetNums() > 0 && frames < 200) {
        SlgTask_Exec();
        frames++;
    }
    EXPECT_EQ(frames, 120);   // 4 s at 1/29.97 s a frame
    EXPECT_EQ(world.destroyed, 32);
    EXPECT_EQ(world.detached, 32);

    // A later blow frame: 6 frames (0.2 s) of waiting after the first frame.
    SlgBashi_Start(kSource, kTarget, 6, &diff, 1, 0);
    SlgTask_Exec();
    int waited = 0;
    while (world.started == 32 && waited < 20) {
        SlgTask_Exec();
        waited++;
    }
    EXPECT_EQ(waited, 6);

    // A mark cleared by the module's quit ends its task without touching an
    // effect.
    SlgBashi_Start(kSource, kTarget, 6, &diff, 1, 0);
    SlgTask_Exec();
    SlgBashi_Quit();
    SlgTask_Exec();
    SlgTask_Exec();
    EXPECT_EQ(world.started, 33);
}

TEST_F(Bashi, MarkWithoutItsEffectIsFreedAtOnce) {
    Units(20);
    world.weapon[20] = 1;
    const zuFVec diff{0, 0, 0, 0};
    SlgBashi_Start(kSource, kTarget, 0, &diff, 1, 0);   // data not loaded
    SlgBashi_Start(kSource, kTarget, 0, &diff, 15, 0);  // a type without entry
    EXPECT_EQ(SlgBashi_GetNums(), 2);
    SlgTask_Exec();
    EXPECT_EQ(SlgBashi_GetNums(), 0);
    SlgTask_Exec();
    EXPECT_EQ(world.started, 0);
    EXPECT_TRUE(world.local_pos.empty());
    EXPECT_EQ(world.attached, world.detached);
}

TEST_F(Bashi, WhereTheMarkStands) {
    Units(20, static_cast<float>(M_PI) / 2.0f);   // attacker facing +x
    world.weapon[20] = 1;
    world.loaded = {{51622, 1}, {54399, 1}, {58799, 1}};
    world.cell_centre[kSource] = {0, 0, 0, 1};
    world.cell_centre[kTarget] = {100, 0, 200, 1};
    world.top[world.scp[kTarget]] = {300, 80, 0, 1};
    struct Case {
        int type, thrown;
        zuFVec want;
    };
    const Case cases[] = {
        {1, 0, {110, 0, 0 - 20, 1}},        // the attacker's frame, pulled 20 towards the viewer
        {1, 1, {100 - 20 * 100 / 223.607f, 80, 200 - 20 * 200 / 223.607f - 20, 1}},   // ranged: target's edge
        {10, 0, {100, 50, 200 - 20, 1}},    // on the target's cells, raised
        {20, 0, {100, 0, 200 - 20, 1}},     // on the cells, not raised
    };
    const zuFVec diff{0, 0, 10, 0};
    for (const Case& c : cases) {
        world.throw_weapon[kSource] = c.thrown;
        SlgBashi_Start(kSource, kTarget, 0, &diff, c.type, 0);
        SlgTask_Exec();
        SlgTask_Exec();
        EfctHeader* h = Mark();
        ASSERT_NE(h, nullptr) << c.type;
        const zuFVec p = world.local_pos[h];
        EXPECT_NEAR(p.x, c.want.x, 1e-3f) << c.type << " " << c.thrown;
        EXPECT_NEAR(p.y, c.want.y, 1e-3f) << c.type << " " << c.thrown;
        EXPECT_NEAR(p.z, c.want.z, 1e-3f) << c.type << " " << c.thrown;
        const zuMat* m = camfake::FrameOf(h);
        if (c.type != 1) {
            EXPECT_EQ(m->v[0].x, 0.0f) << "marks on cells are not turned";
        } else if (c.thrown) {
            EXPECT_NEAR(m->v[1].x, 1.0f, 1e-5f) << "Y towards the target";
            EXPECT_NEAR(m->v[0].z, -1.0f, 1e-5f);
        }
        SlgBashi_Quit();
        world.local_pos.clear();
    }
}

TEST_F(Bashi, OrientationBySwingAndRotateType) {
    Units(20, static_cast<float>(M_PI) / 2.0f);
    world.loaded = {{51622, 1}, {11356, 1}};
    SubCharacter* a = world.scp[kSource];
    const zuFVec diff{0, 0, 0, 0};

    // Type 0: X along the swing of the last frame, Y across it.
    world.weapon[20] = 1;
    world.null8[a] = {0, 0, 0, 1};
    SlgBashi_Start(kSource, kTarget, 2, &diff, 1, 0);
    SlgTask_Exec();   // init
    SlgTask_Exec();   // waiting: the swing's previous point
    world.null8[a] = {10, 0, 0, 1};
    SlgTask_Exec();
    ASSERT_EQ(world.started, 1);
    const zuMat* m = camfake::FrameOf(Mark());
    EXPECT_NEAR(m->v[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(m->v[1].y, 1.0f, 1e-5f);
    EXPECT_NEAR(m->v[2].z, 1.0f, 1e-5f);
    SlgBashi_Quit();

    // Without null 8, type 0 turns the attacker's matrix by (-pi/2, 0, pi).
    world.null8.clear();
    SlgBashi_Start(kSource, kTarget, 0, &diff, 1, 0);
    SlgTask_Exec();
    SlgTask_Exec();
    m = camfake::FrameOf(Mark());
    for (int r = 0; r < 3; r++)
        EXPECT_NEAR(std::sqrt(m->v[r].x * m->v[r].x + m->v[r].y * m->v[r].y + m->v[r].z * m->v[r].z), 1.0f, 1e-5f);
    EXPECT_NEAR(m->v[0].z, 1.0f, 1e-5f) << "the attacker's X (0, 0, -1) turned half round";
    SlgBashi_Quit();

    // Type 4 (weapon type 8): a quarter turn about the attacker's X.
    world.weapon[20] = 8;
    SlgBashi_Start(kSource, kTarget, 0, &diff, 1, 0);
    SlgTask_Exec();
    SlgTask_Exec();
    m = camfake::FrameOf(Mark());
    EXPECT_NEAR(m->v[0].z, -1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(m->v[1].x), 1.0f, 1e-5f) << "Y turned onto the attacker's Z";
}

}  // namespace
