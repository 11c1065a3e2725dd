/*
 * Tests the characters of a scene: the two fixed pools they come from, the priority-ordered list
 * they sit in, and the matrices, animation, models and attach points they carry. The fixture
 * builds model and animation files in memory and hands the raw buffers to the SC functions.
 * Deletion runs in two steps that the tests depend on: SCDeleteCharacter marks an entry and
 * SCExecDeleteAll gives it back. A frame is played as setters first, then SCUpdate, then
 * SCAnimeMatrixUpdateAll where the model's own work matrices are read. A block still held after
 * teardown fails the fixture test that took it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/vu0/libvu0.h"
#include "src/sys/s_dar.h"
#include "src/game/g_map_hit.h"
#include "src/map3d/clani.h"
#include "src/map3d/m3_func.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_scutil.h"
#include "src/map3d/m3_view.h"
#include "src/map3d/skelton.h"
#include "tools/lib/anime_builder.h"
#include "tools/lib/model_builder.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

// Owns one copy of a built file in the engine heap. Copying is deleted because two owners would
// free the same block twice.
struct HeapFile {
    void* data;
    explicit HeapFile(const std::vector<u8>& b) {
        data = zuMalloc(static_cast<int>(b.size()));
        std::memcpy(data, b.data(), b.size());
    }
    ~HeapFile() { zuFree(data); }
    HeapFile(const HeapFile&) = delete;
    HeapFile& operator=(const HeapFile&) = delete;
};

// A chain of n bones, each 10 units above its parent, with attach point 7
// bound to the last bone.
mk::ModelDesc Chain(int n) {
    mk::ModelDesc d;
    for (int i = 0; i < n; i++) {
        // These are poses in model space, not offsets from the parent: bone 2 is placed at 20, and
        // ModelWithMoreSkeletons reads 20 back, not 30.
        d.initial.push_back(mk::Translate(0, 10.0f * i, 0));
        // Bone 0 gets parent -1, which marks the root.
        d.parents.push_back(static_cast<s16>(i - 1));
    }
    d.funcs = {{static_cast<s16>(n - 1), 7}};
    d.n_groups = 0;
    return d;
}

// Root translation x = frame number; bone 1 turns about z by 0.1 per frame.
std::vector<u8> Counter(int frames, int bones) {
    mk::AnimeDesc d;
    d.roots = {true};
    for (int f = 0; f < frames; f++) {
        std::vector<mk::AnimeKey> keys(bones);
        keys[0].type = TYPE_ROT_TRANS;
        keys[0].t[0] = static_cast<float>(f);
        for (int b = 1; b < bones; b++) {
            keys[b].type = TYPE_ROT_TRANS;
            // Keys, unlike the initial poses in Chain, are relative to the parent. At frame 3 bone
            // 1 therefore ends up at x 3 from the root and y 10 from its own key, turned by 0.3.
            keys[b].t[1] = 10.0f;
            keys[b].r[2] = 0.1f * f;
        }
        d.frames.push_back(keys);
    }
    return mk::BuildAnime(d);
}

class SceneCharacters : public testing::Test {
protected:
    void SetUp() override {
        std::memset(&scene, 0, sizeof scene);
        zuInitSceneContext(&scene);
        zuSetSceneContext(&scene);
        zuInitAnime3d();
        zuAnime3dSetDF(1.0f);
        ClusterAnimeInit();
        InitViewMan();
        InitSubMan();
        // Taken last, so that the blocks set-up itself takes, and the three files built with the
        // fixture before SetUp runs, belong to the baseline and do not count as leaks.
        heap_blocks = zuMemBlockCount();
    }
    void TearDown() override {
        QuitSubMan();
        // Release is deferred to this pass, so it has to run before the counts are compared;
        // entries still waiting for it would hold their blocks.
        SCExecDeleteAll();
        // Every block a character took is back.
        EXPECT_EQ(zuMemBlockCount(), heap_blocks);
        // The scene is a member of the fixture, so the global pointer to it must not outlive the
        // test.
        zuSetSceneContext(nullptr);
    }
    // Snapshot of the list from head to tail. Entries deleted but not yet released are still in
    // it.
    static std::vector<SubCharacter*> List() {
        std::vector<SubCharacter*> v;
        for (SubCharacter* s = SCGetHeadCharacter(); s; s = s->next) v.push_back(s);
        return v;
    }
    zuScene scene;
    int heap_blocks = 0;
    HeapFile model{mk::BuildModel(Chain(2))};
    HeapFile model3{mk::BuildModel(Chain(3))};
    HeapFile anime{Counter(10, 2)};
};

// Fills the pool of characters with models to its last entry, then frees a single one to follow
// its handle through deletion, release and reuse.
TEST_F(SceneCharacters, PoolsAndHandles) {
    std::vector<SubCharacter*> made;
    for (int i = 0; i < SC_WORK_MAX; i++) {
        SubCharacter* s = SCCreateCharacter(SC_PRI_CHARA, model.data, nullptr);
        ASSERT_NE(s, nullptr) << i;
        made.push_back(s);
    }
    EXPECT_EQ(SCCreateCharacter(SC_PRI_CHARA, model.data, nullptr), nullptr);
    EXPECT_EQ(SCGetCharaTotal(), SC_WORK_MAX);
    EXPECT_EQ(SCCountFree(1), 0);
    EXPECT_EQ(made[0]->status, SCB_VALID | SCB_DISPLAY | SCB_NO_SHADOW | SCB_WITH_MODEL);

    SubCharacter* victim = made[40];
    // Kept before the delete, because deleting changes the id in the entry.
    u32 old = victim->id;
    EXPECT_EQ(SCSearchID(old), victim);
    SCDeleteCharacter(victim);
    SCDeleteCharacter(victim);  // twice: ignored
    // The id moves on by SC_ID_REUSE at the first delete and only once. A handle kept from before
    // stops matching right away, even though the entry is not free yet.
    EXPECT_EQ(victim->id, old + SC_ID_REUSE);
    EXPECT_EQ(SCGetCharaTotal(), SC_WORK_MAX - 1);
    EXPECT_EQ(SCSearchID(old), nullptr);  // stale before the release pass
    EXPECT_EQ(SCCreateCharacter(SC_PRI_CHARA, model.data, nullptr), nullptr);  // not released yet
    SCExecDeleteAll();
    SubCharacter* again = SCCreateCharacter(SC_PRI_CHARA, model.data, nullptr);
    // All other entries are taken, so the released one is the only one that can come back.
    // Creation does not advance the id a second time.
    ASSERT_EQ(again, victim);
    EXPECT_EQ(again->id, old + SC_ID_REUSE);
    EXPECT_EQ(SCSearchID(again->id), again);
    EXPECT_EQ(SCSearchID(old), nullptr);

    // The model pool is full again here, so this succeeds only because characters without a model
    // have a pool of their own. Its first handle is SC_ID_NO_MODEL itself.
    SubCharacter* nm = SCCreateNoModelCharacter(SC_PRI_EFFECT);
    EXPECT_EQ(nm->id, static_cast<u32>(SC_ID_NO_MODEL));
    EXPECT_EQ(SCSearchID(nm->id), nm);
    // Malformed handles: wrong pool bits, index beyond the pool.
    for (u32 bad : {0x000u, 0x600u, 0x200u + 100, 0x400u + 50, 0x400u + 0x1FF})
        EXPECT_EQ(SCSearchID(bad), nullptr) << std::hex << bad;
    // Starts at 1 because nm already holds one entry of this pool.
    for (int i = 1; i < SC_WORK_NM_MAX; i++) ASSERT_NE(SCCreateNoModelCharacter(0), nullptr);
    EXPECT_EQ(SCCreateNoModelCharacter(0), nullptr);
    EXPECT_EQ(SCGetNoModelCharaTotal(), SC_WORK_NM_MAX);
}

TEST_F(SceneCharacters, ListOrderSearchAndRelease) {
    SubCharacter* a = SCCreateNoModelCharacter(SC_PRI_CHARA);
    SubCharacter* b = SCCreateNoModelCharacter(SC_PRI_BG);
    SubCharacter* c = SCCreateNoModelCharacter(SC_PRI_CHARA);
    SubCharacter* d = SCCreateNoModelCharacter(SC_PRI_EFFECT);
    // Created as a, b, c, d and listed as b, a, c, d: priority decides the place, and equal
    // priorities keep their order of creation.
    EXPECT_EQ(List(), (std::vector<SubCharacter*>{b, a, c, d}));
    EXPECT_EQ(SCSearchPriority(SC_PRI_CHARA), a);
    // Priority 0 continues the search before it: after a comes c, the other one with SC_PRI_CHARA,
    // and then nothing.
    EXPECT_EQ(SCSearchPriority(0), c);
    EXPECT_EQ(SCSearchPriority(0), nullptr);
    EXPECT_EQ(SCSearchPriorityGreater(SC_PRI_CHARA), d);

    // A character deleted by a per-frame function is released in the same
    // frame; the cursor of a search moves past it.
    SCSearchPriority(SC_PRI_CHARA);  // cursor on c
    // The function of a deletes c, the very entry the running walk would reach next. This works
    // because deleting leaves the entry linked.
    SCSetFunction(a, [](SubCharacter* s) { SCDeleteCharacter(s->next); });
    SCExecFunctionAll();
    EXPECT_FALSE(IsSCValid(c));
    // c is no longer valid but still linked, so the list keeps its length until the release pass.
    EXPECT_EQ(List().size(), 4u);
    SCExecDeleteAll();
    EXPECT_EQ(List(), (std::vector<SubCharacter*>{b, a, d}));
    // c, where the cursor stood, is gone. The search has to go on behind it, where d has another
    // priority, so the answer is null and not a released entry.
    EXPECT_EQ(SCSearchPriority(0), nullptr);
    // Argument 0 counts the pool without models, 1 the pool with them. Here b, a and d are still
    // in use.
    EXPECT_EQ(SCCountFree(0), SC_WORK_NM_MAX - 3);
}

TEST_F(SceneCharacters, DepthSortKeepsLayers) {
    struct {
        u32 pri;
        float z;
    } in[] = {{SC_PRI_BG, 5}, {SC_PRI_CHARA, 10}, {SC_PRI_CHARA, 30}, {SC_PRI_CHARA + 1, 20},
              {SC_PRI_CHARA, 30}, {SC_PRI_CHARA, 10}, {SC_PRI_EFFECT, 1}, {SC_PRI_EFFECT, 2}};
    // Filled in creation order, so s[i] belongs to in[i] wherever the sort moves it in the list.
    std::vector<SubCharacter*> s;
    for (auto& c : in) {
        s.push_back(SCCreateNoModelCharacter(c.pri));
        s.back()->z_in_view_coordinate = c.z;
    }
    // The mask selects the priority bits that make up a layer, so SC_PRI_CHARA and SC_PRI_CHARA +
    // 1 are sorted together. The depths come out as 5, then 30 30 20 10 10, then 2 1.
    SCSortZ_KeepPriority(0xF000);
    // Layers keep their order; inside one, far first.
    std::vector<SubCharacter*> l = List();
    EXPECT_EQ(l.front(), s[0]);
    EXPECT_EQ(std::vector<SubCharacter*>(l.end() - 2, l.end()), (std::vector<SubCharacter*>{s[7], s[6]}));
    // The last step, i = 5, compares the final 10 of the character layer with the 2 of the effect
    // layer. It crosses a layer edge and holds only because of the depths chosen above.
    for (size_t i = 2; i < 6; i++) EXPECT_GE(l[i]->z_in_view_coordinate, l[i + 1]->z_in_view_coordinate) << i;
    EXPECT_EQ(l[1], s[2]);  // the first of two equally far ones stays first
    EXPECT_EQ(l[2], s[4]);
}

TEST_F(SceneCharacters, DepthSortKeepsEqualPairInOrder) {
    SubCharacter* a = SCCreateNoModelCharacter(SC_PRI_CHARA);
    SubCharacter* b = SCCreateNoModelCharacter(SC_PRI_CHARA);
    // With equal depths the order of creation must survive; a sort that also swapped equal entries
    // would return b, a.
    a->z_in_view_coordinate = b->z_in_view_coordinate = 5.0f;
    SCSortZ_KeepPriority(0xF000);
    EXPECT_EQ(List(), (std::vector<SubCharacter*>{a, b}));
    b->z_in_view_coordinate = 6.0f;
    SCSortZ_KeepPriority(0xF000);
    EXPECT_EQ(List(), (std::vector<SubCharacter*>{b, a}));
}

TEST_F(SceneCharacters, CalculateZFromCamera) {
    SubCharacter* near = SCCreateCharacter(SC_PRI_CHARA, model.data, nullptr);
    SubCharacter* far = SCCreateNoModelCharacter(SC_PRI_CHARA);
    SCSetPosXYZ(near, 0, 0, 10);
    SCSetPosXYZ(far, 0, 0, 50);
    SCUpdate(near);
    SCUpdate(far);
    // near has a model but no animation data, so its bones are rebuilt by an explicit call, after
    // SCUpdate has brought its matrix to the new position.
    SCReconstructSkeletonMatrices(near);
    CameraLookSwitch(1);
    SetCameraCenterXYZ(0, 0, -10);
    zuFVec t{0, 0, 0, 1};
    SetCameraLookCenter(&t);
    // Publishes the view matrix from the camera values set above, so it has to come before the
    // depths are calculated.
    CallViewManagerVSync();
    SCCalculateZ();
    // The camera stands at z -10 and looks along +z, so z 10 is 20 deep and z 50 is 60 deep.
    EXPECT_NEAR(near->z_in_view_coordinate, 20.0f, 1e-3f);
    EXPECT_NEAR(far->z_in_view_coordinate, 60.0f, 1e-3f);
    SCSortZ_KeepPriority(0xF000);
    EXPECT_EQ(SCGetHeadCharacter(), far);
}

TEST_F(SceneCharacters, MatrixUpdate) {
    SubCharacter* s = SCCreateNoModelCharacter(SC_PRI_CHARA);
    SCSetRotXYZ(s, 0, 3.5f, -3.0f);
    zuFVec p{1, 2, 3, 0};
    SCSetPos(s, &p);
    // The w of 0 passed in is replaced, since a position needs w = 1 to be moved by the
    // translation row of a matrix.
    EXPECT_EQ(s->pos.w, 1.0f);
    SCUpdateMatrix(s);
    // Angles outside -pi to pi are brought back by a full turn: 3.5 becomes about -2.783. The -3.0
    // is inside the range and must stay exactly as given.
    EXPECT_NEAR(s->rot.y, 3.5f - 2 * M3_PI, 1e-5f);
    EXPECT_EQ(s->rot.z, -3.0f);
    EXPECT_EQ(s->mat.m[3][2], 3.0f);

    // A given rotation is scaled once, however many updates run.
    zuMat r;
    zuFVec rot{0.3f, 0, 0, 0};
    sceVu0UnitMatrix(r.m);
    sceVu0RotMatrixX(r.m, r.m, 0.5f);
    SCSetRotMat(s, &r);
    SCSetScale(s, 2.0f);
    // Scaling the already scaled result again would give a factor of 8 after three updates instead
    // of 2.
    for (int i = 0; i < 3; i++) SCUpdateMatrix(s);
    EXPECT_FLOAT_EQ(s->mat.m[1][1], 2.0f * r.m[1][1]);
    // While a rotation matrix is in force, added angles have no effect on the result. This turn is
    // about x as well, so it would show in m[1][1].
    SCAddRot(s, &rot);
    SCUpdateMatrix(s);
    EXPECT_FLOAT_EQ(s->mat.m[1][1], 2.0f * r.m[1][1]);
    // Rows written straight into the public matrix are kept, scaled once.
    zuMat q;
    sceVu0UnitMatrix(q.m);
    sceVu0RotMatrixZ(q.m, q.m, 1.0f);
    CopyMatrixM(&s->mat, &q);
    for (int i = 0; i < 3; i++) SCUpdateMatrix(s);
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 4; col++) EXPECT_FLOAT_EQ(s->mat.m[row][col], 2.0f * q.m[row][col]) << row << col;
    SCSetRotY(s, 0);
    // A negative scale is held at 0.
    SCSetScale(s, -1.0f);
    EXPECT_EQ(s->scale, 0.0f);

    // The collision cylinder follows the position.
    MapHitCylinder cyl{{0, 0, 0, 5}, {0, 1, 0, 40}};
    s->hit_work = &cyl;
    SCSetPosXYZ(s, 7, 100, 9);
    SCUpdate(s);
    // The centre takes x from the position, while y ends up 20 above it (100 - 80, with y pointing
    // down), half the 40 in the second vector's w. The w of the centre is left alone.
    EXPECT_EQ(cyl.center.x, 7.0f);
    EXPECT_EQ(cyl.center.y, 80.0f);
    EXPECT_EQ(cyl.center.w, 5.0f);
    // The cylinder lives on the stack and the character lasts until teardown, so the link has to
    // be cut here.
    s->hit_work = nullptr;
}

TEST_F(SceneCharacters, AnimationRunsPausesAndStops) {
    SubCharacter* s = SCCreateCharacter(SC_PRI_CHARA, model.data, anime.data);
    EXPECT_TRUE(s->status & SCB_ANIME_EXEC);
    EXPECT_EQ(SCTotalAnimeFrame(s), 10);
    for (int i = 0; i < 3; i++) SCUpdate(s);
    // The first update after a start shows frame 0, so three updates lead to frame 2. The root's x
    // equals the frame number and confirms that the bones moved along.
    EXPECT_EQ(SCNowAnimeFrame(s), 2);
    EXPECT_FLOAT_EQ(SCSkeltonMat(s, 0)->m[3][0], 2.0f);
    SCAnimeMatrixUpdateAll();
    // This pass carries the bones over into the model's work matrices and clears the update bit,
    // which marks bones not yet carried over.
    EXPECT_FALSE(s->status & SCB_ANIME_UPDATE);
    EXPECT_FLOAT_EQ(ModelWorkMatrices(SCModelWorkAdr(s))[0].m[3][0], 2.0f);

    // Paused: frame and bones stay, the matrix follows pos.
    SCAnimePauseSwitch(s, 1);
    SCSetPosXYZ(s, 0, 0, 50);
    SCUpdate(s);
    EXPECT_EQ(SCNowAnimeFrame(s), 2);
    EXPECT_FALSE(s->status & SCB_ANIME_UPDATE);
    EXPECT_EQ(s->mat.m[3][2], 50.0f);
    SCAnimePauseSwitch(s, 0);

    // The same data with flag 0 only clears the loop bit.
    SCLoopAnimeSwitch(s, 1);
    // Position 2 is kept, since flag 0 with the data already playing is no restart; flag 1 below
    // starts over even with the same data.
    SCSetAnime(s, anime.data, 0);
    EXPECT_FALSE(IsSCLoopAnime(s));
    EXPECT_EQ(SCNowAnimeFrame(s), 2);
    SCSetAnime(s, anime.data, 1);  // restart
    SCUpdate(s);
    EXPECT_EQ(SCNowAnimeFrame(s), 0);

    // Non-looping: the exec bit goes at the last frame.
    for (int i = 0; i < 9; i++) SCUpdate(s);
    // The restart has shown frame 0, and nine more updates reach frame 9, the last of the ten.
    EXPECT_FALSE(s->status & SCB_ANIME_EXEC);
    EXPECT_FALSE(IsSCAnimeRunning(s));
    SCSetToLastAnimeFlame(s);
    // The jump to the end gives 8, one short of the last index, 9.
    EXPECT_EQ(SCNowAnimeFrame(s), 8);

    // A blend into the data.
    SCJointAnime(s, anime.data, 1, 4);
    EXPECT_TRUE(IsSCAnimeJointing(s));
    EXPECT_TRUE(IsSCAnimeRunning(s));
    // The value -1 is no address but a request to drop the animation. It works in the middle of a
    // blend too.
    SCSetAnime(s, reinterpret_cast<void*>(-1), 1);
    EXPECT_FALSE(s->status & (SCB_ANIME_EXEC | SCB_ANIME_LOOP));
    EXPECT_FALSE(IsSCAnimeFrameInitialized(s));
}

TEST_F(SceneCharacters, ModelWithMoreSkeletons) {
    SubCharacter* s = SCCreateCharacter(SC_PRI_CHARA, model.data, anime.data);
    EXPECT_EQ(SCAnime3d(s)->sk_num, 2);
    SCSetModel(s, model3.data, anime.data);
    // The animation work has to grow with the model, from 2 skeletons to 3, although the animation
    // data only has keys for two.
    EXPECT_EQ(SCAnime3d(s)->sk_num, 3);
    SCSetRelativeMatrices(s, 1);
    SCReconstructSkeletonMatrices(s);
    EXPECT_FLOAT_EQ(SCSkeltonMat(s, 2)->m[3][1], 20.0f);
    SCUpdate(s);
    SCAnimeMatrixUpdateAll();
    // An invalid model changes nothing.
    std::vector<u8> junk(256, 0);
    HeapFile bad(junk);
    SCSetModel(s, bad.data, nullptr);
    // The refused model leaves the earlier one bound, so the character stays usable.
    EXPECT_EQ(SCModelAdr(s), model3.data);
    // A character created with an invalid model behaves as one without.
    SubCharacter* t = SCCreateCharacter(SC_PRI_CHARA, bad.data, nullptr);
    ASSERT_NE(t, nullptr);
    // This tells that the entry is of the kind that can hold a model, not that one is bound; code
    // that needs the model's work has to check SCModelWorkAdr for null.
    EXPECT_TRUE(IsSCWithModel(t));
    EXPECT_EQ(SCModelWorkAdr(t), nullptr);
    // The fallback is the address of the shared unit matrix, so callers can read through the
    // result but must not write to it.
    EXPECT_EQ(SCTopSkeletonMatrix(t), &zu_unit_matrix);
    SCSetGroupDrawFlag(t, 0, 1);
    EXPECT_EQ(SCGroupDrawFlag(t, 0), 0);
    // Nothing is asserted from here on: update, matrix pass and drawing only have to get through
    // without model work.
    SCUpdate(t);
    SCAnimeMatrixUpdateAll();
    SCDrawOne(t, &zu_unit_matrix);
}

TEST_F(SceneCharacters, SetModelLeavesCharactersWithoutAModelAlone) {
    // Entries of the smaller pool have no room for a model: setting one must
    // not write into the next entry, nor past the pool for the last one.
    std::vector<SubCharacter*> nm;
    for (int i = 0; i < SC_WORK_NM_MAX; i++) nm.push_back(SCCreateNoModelCharacter(SC_PRI_CHARA));
    ASSERT_EQ(nm.back(), SCSearchID(SC_ID_NO_MODEL + SC_WORK_NM_MAX - 1));
    // nm[1] lies right behind nm[0], so an overrun from there would land in it. The position gives
    // it recognisable contents to compare later.
    SCSetPosXYZ(nm[1], 1, 2, 3);
    SCUpdateMatrix(nm[1]);
    const zuMat before = nm[1]->mat;
    for (SubCharacter* s : {nm[0], nm.back()}) {
        SCSetModel(s, model.data, anime.data);
        SCSetModel(s, nullptr, nullptr);
        EXPECT_FALSE(IsSCWithModel(s));
        EXPECT_EQ(SCModelAdr(s), nullptr);
    }
    EXPECT_EQ(std::memcmp(&nm[1]->mat, &before, sizeof before), 0);
    EXPECT_EQ(nm[1]->pos.z, 3.0f);
    // Head and length are checked because an overrun could also damage the list links.
    EXPECT_EQ(SCGetHeadCharacter(), nm[0]);
    EXPECT_EQ(List().size(), static_cast<size_t>(SC_WORK_NM_MAX));
}

TEST_F(SceneCharacters, ArchiveModelsMustLieInsideTheirEntry) {
    // One archive entry holding the model, once whole and once cut short.
    const std::vector<u8> file = mk::BuildModel(Chain(2));
    // The buffer holds the whole model in both passes; only the size in the entry differs. Reading
    // past the entry would find good data at 160, so nothing but the size check can refuse the
    // model.
    for (const u_int size : {static_cast<u_int>(file.size()), u_int{160}}) {
        SCOPED_TRACE(size);
        DarInit();
        std::vector<u8> dar(64 + file.size(), 0);
        DarHeader h{};
        h.n_data = 1;
        h.offset = 32;
        // The 32 here counts from the entry table at byte 32, not from the start of the archive:
        // 32 + 32 gives byte 64, where the model is copied.
        const DataHeader e = {900, 0, 32, size};
        std::memcpy(dar.data(), &h, sizeof h);
        std::memcpy(dar.data() + 32, &e, sizeof e);
        std::memcpy(dar.data() + 64, file.data(), file.size());
        HeapFile archive(dar);
        ASSERT_EQ(DarAddSize(archive.data, static_cast<u_int>(dar.size())), 0);
        void* m = DarDataAddress(900);
        EXPECT_EQ(DarDataSizeAt(m), size);
        SubCharacter* s = SCCreateCharacter(SC_PRI_CHARA, m, nullptr);
        ASSERT_NE(s, nullptr);
        // A character is created either way; only the whole entry gives it model work.
        EXPECT_EQ(SCModelWorkAdr(s) != nullptr, size == file.size());
        SCDeleteCharacter(s);
        // The character goes first, then the archive registration, and the buffer itself at the
        // end of the pass, so nothing refers to memory already freed.
        SCExecDeleteAll();
        DarQuit();
    }
}

TEST_F(SceneCharacters, AttachPointsFollowSkeleton) {
    SubCharacter* s = SCCreateCharacter(SC_PRI_CHARA, model.data, anime.data);
    SCSetPosXYZ(s, 100, 0, 0);
    for (int i = 0; i < 4; i++) SCUpdate(s);  // frame 3: root x 3, bone 1 turned 0.3 about z
    SCAnimeMatrixUpdateAll();
    zuFVec pos;
    SCGetNullPos(&pos, s, 7);
    EXPECT_NEAR(pos.x, 103.0f, 1e-4f);
    EXPECT_NEAR(pos.y, 10.0f, 1e-4f);
    // Takes the bone index instead of an attach id. Id 7 is bound to bone 1, so both calls give
    // the same point.
    SCGetNullPosSK(&pos, s, 1);
    EXPECT_NEAR(pos.x, 103.0f, 1e-4f);
    zuFVec tip{0, 5, 0, 1}, got;
    SCGetVectorCompNullMat(&got, &tip, s, 7);
    // The tip 5 above the bone turns with it: by 0.3 it goes to (-1.478, 4.777) from the bone, so
    // to about (101.52, 14.78).
    EXPECT_NEAR(got.x, 103.0f - 5.0f * std::sin(0.3f), 1e-3f);
    EXPECT_NEAR(got.y, 10.0f + 5.0f * std::cos(0.3f), 1e-3f);

    // An id the model does not bind gives the character's own matrix.
    zuMat m;
    SCGetNullMat(&m, s, 99);
    EXPECT_EQ(std::memcmp(&m, &s->mat, sizeof m), 0);
    // The model has bones 0 and 1, so 2 is the first index beyond it.
    EXPECT_EQ(SCGetNullMatSKAddress(s, 2), nullptr);
    EXPECT_EQ(SCGetNullMatSKAddress(s, -1), nullptr);

    // Without a model the matrix stays as it was.
    SubCharacter* nm = SCCreateNoModelCharacter(0);
    zuMat keep{};
    keep.m[0][0] = 42;
    SCGetNullMat(&keep, nm, 7);
    SCGetNullMatSK(&keep, nm, 0);
    EXPECT_EQ(keep.m[0][0], 42.0f);
}

TEST_F(SceneCharacters, OpacityAndMoves) {
    SubCharacter* s = SCCreateNoModelCharacter(0);
    SCSetAlphaSmooth(s, 0.0f, 1.0f);
    std::vector<float> a;
    for (int i = 0; i < 5; i++) {
        SCUpdateAlpha(s, 0.25f);
        a.push_back(SCAlpha(s));
    }
    // A new character is fully opaque; each update takes off 0.25, and the fifth stays at the
    // target. All the values are exact in binary, so comparing with == is fine.
    EXPECT_EQ(a, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f, 0.0f}));
    // A target below 0 does not take the opacity under 0.
    SCSetAlphaSmooth(s, -1.0f, 0.0f);
    EXPECT_EQ(SCAlpha(s), 0.0f);

    s->speed.y = 199.0f;
    SCFreefallSub(s);
    // Fall speed is capped at 200, and further calls leave it there.
    EXPECT_EQ(s->speed.y, 200.0f);
    SCFreefallSub(s);
    EXPECT_EQ(s->speed.y, 200.0f);
    s->speed = zuFVec{2, 0, 0, 0};
    SCMoveSubSpAn(s);
    // speed.x is used here as a speed along the character's own axis: without any rotation, 2
    // moves it along -y.
    EXPECT_FLOAT_EQ(s->pos.y, -2.0f);
    s->speed = zuFVec{1, 2, 3, 0};
    SCMoveSubDXYZ(s);
    EXPECT_FLOAT_EQ(s->pos.z, 3.0f);

    SubCharacter* t = SCCreateNoModelCharacter(0);
    SCSetPosXYZ(t, 10, 0, 0);
    SCTurnScp(s, 0.1f, t);
    // The direction to t is off by more than 0.1, so the turn is cut to that limit.
    EXPECT_FLOAT_EQ(s->rot.y, 0.1f);
}

TEST(SkeletonArrays, ParentsAndChain) {
    const s16 parents[] = {-1, 0, 1};
    zuSkelton* top = GetSkeletons(3, parents);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top[0].parent, nullptr);
    // The skeletons form one array: parent indices become pointers into it, and next links the
    // elements in index order.
    EXPECT_EQ(top[2].parent, &top[1]);
    EXPECT_EQ(top[0].next, &top[1]);
    EXPECT_EQ(top[1].next, &top[2]);
    EXPECT_EQ(top[2].next, nullptr);
    EXPECT_EQ(GetNthSkeleton(top, 2), &top[2]);
    FreeSkeltons(top);
    FreeSkeltons(nullptr);
    EXPECT_EQ(GetSkeletons(0, parents), nullptr);
    const s16 forward[] = {-1, 2, 0};  // a parent after its child
    // Refused because a walk along next must meet every parent before its children.
    EXPECT_EQ(GetSkeletons(3, forward), nullptr);
}

}  // namespace
