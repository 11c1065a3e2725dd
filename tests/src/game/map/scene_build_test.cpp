// Building a map scene from its index file, and the queries and controls on
// the scene.
#include <memory>

#include "map_fixture.h"
#include "src/game/g_map_light.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_tex_scroll.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_dar.h"

using maptest::HeapFile;
using maptest::rec;
using namespace mk;

namespace {

constexpr u32 BASE = 5000;

TypesInfo T(s32 type, u32 no) { return {type, static_cast<s32>(no)}; }

// Each test describes an index file, lets Build turn it into an archive and a scene, and then
// looks at the scene's fields and at rec. The scene points into the archive's memory, so the
// fixture keeps both and takes them down in order: scene, registration, heap copy.
class MapSceneBuild : public testing::Test {
protected:
    void SetUp() override {
        rec = {};
        DarInit();
        gMapSceneInit();
        setup.Up();
        // Taken after every module is up, so the comparison in TearDown covers just what the test
        // itself allocated.
        blocks = zuMemBlockCount();
    }
    void TearDown() override {
        Drop();
        gMapSceneRelease();
        for (auto& f : files) DarDel(f->data);
        files.clear();
        setup.Down();
        EXPECT_EQ(zuMemBlockCount(), blocks);
        DarQuit();
    }
    // Registers an archive of the demo map's elements plus `more`, with the
    // index file `ids` as entry 1, and builds a scene from it.
    MapSceneObject* Build(const std::vector<TypesInfo>& ids, std::vector<CdDarEntry> more = {}) {
        // A second Build in one test puts entry 1 and the demo elements in a new archive under the
        // same ids, so the earlier archive has to be out of the registry first.
        Drop();
        std::vector<CdDarEntry> e = DemoMap(BASE);
        e.erase(e.begin());   // the demo's own index file
        for (CdDarEntry& m : more) e.push_back(std::move(m));
        e.push_back({1, 3, BuildIds(ids)});
        Bytes dar;
        std::string error;
        EXPECT_TRUE(CdDarBuild(e, 0, dar, error)) << error;
        files.push_back(std::make_unique<HeapFile>(dar));
        EXPECT_EQ(DarAdd(files.back()->data), 0);
        scene = NR::ZuMallocNew<MapSceneObject>(7);
        scene->CreateSceneFromIdsFile(DarDataAddress(1));
        return scene;
    }
    void Drop() {
        if (!scene) return;
        // The object sits in memory from the engine heap, so its destructor is called by hand and
        // zuFree follows; delete would go to the wrong allocator.
        scene->~MapSceneObject();
        zuFree(scene);
        scene = nullptr;
        // Each build pushes one archive, so the last one belongs to the scene just destroyed. It
        // goes after the scene, which holds addresses inside it.
        DarDel(files.empty() ? nullptr : files.back()->data);
    }
    static int Drawn(SubCharacter* sc, int group) { return ModelWorkGroupDrawFlag(SCModelWorkAdr(sc), group); }
    static std::vector<TypesInfo> Demo() {
        std::vector<TypesInfo> ids;
        const u32 kinds[] = {MAP_ELEMENT_GROUP_INFO,        MAP_ELEMENT_MODEL,           MAP_ELEMENT_SKY,
                             MAP_ELEMENT_LIGHT,             MAP_ELEMENT_EVENT_POINT,     MAP_ELEMENT_EVENT_ELEMENT,
                             MAP_ELEMENT_EVENT_GROUP_FLAG, MAP_ELEMENT_CLOUD,           MAP_ELEMENT_OBJECT};
        // The order of kinds fixes the ids: k = 0 gives the group info id 5001, k = 1 the map
        // model 5002 and k = 8 the placed object 5009. Tests that use BASE + 2 or BASE + 3 rely on
        // this.
        for (u32 k = 0; k < 9; k++) ids.push_back(T(static_cast<s32>(kinds[k]), BASE + 1 + k));
        return ids;
    }

    maptest::SceneSetup setup;
    std::vector<std::unique_ptr<HeapFile>> files;
    MapSceneObject* scene = nullptr;
    int blocks = 0;
};

TEST_F(MapSceneBuild, EmptyIndexGetsTheDefaultLightAndEffects) {
    Build({});
    EXPECT_EQ(maptest::SceneSetup::Characters(), 0);
    ASSERT_EQ(gMapLightGetNum(), 1);
    EXPECT_EQ(gMapLightGetType(0), MAP_LIGHT_TYPE_SCENE_AMBIENT);
    zuFVec c;
    gMapLightGetColor(0, &c);
    EXPECT_TRUE(c.x == 0.5f && c.y == 1.2f && c.z == 0.5f && c.w == 0.0f);
    EXPECT_EQ(rec.effect_no_efct, 1);
    EXPECT_EQ(scene->m_pIdsData, DarDataAddress(1));
}

TEST_F(MapSceneBuild, MapModelBeforeAndAfterItsGroupInfo) {
    for (bool groups_first : {false, true}) {
        SCOPED_TRACE(groups_first);
        std::vector<TypesInfo> ids = {T(MAP_ELEMENT_MODEL, BASE + 2)};
        // Elements are taken in file order. With the model first there is no group data yet when
        // it is built, so only part group 0 is drawn and no light callback is set; with the group
        // info first all three groups show.
        ids.insert(groups_first ? ids.begin() : ids.end(), T(MAP_ELEMENT_GROUP_INFO, BASE + 1));
        Build(ids);
        SubCharacter* map = scene->m_ptblSubCharacter[0];
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(Drawn(map, 0), 1);
        EXPECT_EQ(Drawn(map, 1), groups_first);
        EXPECT_EQ(Drawn(map, 2), groups_first);
        EXPECT_EQ(SCModelWorkAdr(map)->light_check_callback != nullptr, groups_first);
    }
}

TEST_F(MapSceneBuild, IgnoredTypesLeaveNoTrace) {
    std::vector<TypesInfo> ids;
    // Every one of these points at a real model, so a type handled by mistake would create a
    // character and fail the count.
    for (s32 t : {11, 16, 17, 18, 19, 20, 35, 60, 99, -1, -100}) ids.push_back(T(t, BASE + 2));
    ids.push_back(T(MAP_ELEMENT_MODEL, 999999));   // no such entry
    Build(ids);
    EXPECT_EQ(maptest::SceneSetup::Characters(), 0);
    EXPECT_EQ(gMapLightGetNum(), 1) << "only the default light";
    EXPECT_EQ(scene->m_pGroupData, nullptr);
    EXPECT_EQ(scene->m_pEventCameraData, nullptr);
    EXPECT_TRUE(rec.waters.empty() && rec.scrolls.empty() && rec.slg_model_ids.empty());
}

TEST_F(MapSceneBuild, WholeDemoMap) {
    HeapFile object_model(mk::BuildModel(GroupModel(1)));
    rec.slg_model = object_model.data;
    std::vector<TypesInfo> ids = Demo();
    ids.push_back(T(MAP_ELEMENT_MODEL, BASE + 2));   // a second map model takes slot 0
    // Fade types run on from MAP_ELEMENT_FADE1, which has slot 14; two further gives slot 16 and
    // m_AttrFadeInfo[2].
    ids.push_back(T(MAP_ELEMENT_FADE1 + 2, BASE + 3));
    ids.push_back(T(MAP_ELEMENT_EVENT_CAMERA, BASE + 7));
    Build(ids);
    // Map model twice, sky, placed object, fade model.
    EXPECT_EQ(scene->m_listSubCharacter.size(), 5u);
    // The list keeps creation order: map model, sky, placed object, second map model, fade model.
    // Index 3 is thus the second map model, which replaced the first in slot 0 but did not remove
    // it from the list.
    EXPECT_EQ(scene->m_ptblSubCharacter[0], *std::next(scene->m_listSubCharacter.begin(), 3));
    EXPECT_EQ(scene->m_ptblSubCharacter[2]->priority, 0x2001u);
    EXPECT_EQ(scene->m_ptblSubCharacter[16]->priority, 0x9000u);
    EXPECT_EQ(scene->m_AttrFadeInfo[2].velo, -1.0f);
    EXPECT_EQ(scene->m_bFadeControl, 0) << "index-file scenes do not animate fades";
    EXPECT_EQ(gMapLightGetNum(), 3) << "the map's lights, no default";
    EXPECT_EQ(rec.effect_no_efct, 1);
    EXPECT_EQ(scene->m_pEventCameraData, DarDataAddress(BASE + 7));

    // The placed object stands at its root's translation; the root goes home.
    ASSERT_EQ(scene->m_listAutoSemiTransSubCharacter.size(), 1u);
    SubCharacter* obj = scene->m_listAutoSemiTransSubCharacter.front();
    EXPECT_EQ(obj->priority, 0x6000u);
    EXPECT_TRUE(obj->pos.x == 40.0f && obj->pos.y == 0.0f && obj->pos.z == -30.0f);
    // The translation moved from the root matrix to pos; left in both, the object would be shifted
    // twice.
    EXPECT_EQ(ModelWorkMatrices(SCModelWorkAdr(obj))[0].m[3][0], 0.0f);

    // Element 2 (type 4, model 7) stands on event point 2; element 0 (type 3)
    // creates nothing.
    EXPECT_EQ(rec.slg_model_ids, std::vector<int>{7});
    ASSERT_EQ(scene->m_listModelSC.size(), 1u);
    SubCharacter* ev = scene->m_listModelSC.front();
    EXPECT_TRUE(ev->pos.x == 0.0f && ev->pos.z == -20.0f);
    EXPECT_EQ(ev->rot.y, 1.5f);

    // Clouds: sky once in 20 minutes, slot 4 and slots 5 to 11 still.
    EXPECT_EQ(scene->m_ftblSkyModelRotateSpeed[2], 20.0f);
    EXPECT_EQ(scene->m_ftblSkyModelRotateSpeed[5], 0.0f);
    gSetDT(1.0f);
    scene->Update();
    // 0.10471974 is one sixtieth of a full turn in radians, the step per second for a one-minute
    // turn. At 20 minutes per turn, one second gives about 0.005236.
    EXPECT_FLOAT_EQ(scene->m_ptblSubCharacter[2]->rot.y, 0.10471974f / 20.0f);
    EXPECT_EQ(scene->m_ptblSubCharacter[0]->rot.y, 0.0f) << "the map model never turns";
    gSetDT(0.0f);

    // Only the lights bound again.
    gMapLightRelease();
    const size_t characters = scene->m_listSubCharacter.size();
    scene->EnableLightOnly();
    EXPECT_EQ(gMapLightGetNum(), 3);
    EXPECT_EQ(scene->m_listSubCharacter.size(), characters);

    // Dropped here and not in TearDown, because the event character was built from object_model,
    // which is freed when this body ends.
    Drop();
    EXPECT_EQ(rec.slg_deleted, 1);
}

TEST_F(MapSceneBuild, ReCreateSceneOverUnreleasedElementsBuildsEveryModelAgain) {
    Build(Demo());
    // Map model, sky, placed object.
    ASSERT_EQ(scene->m_listSubCharacter.size(), 3u);
    SubCharacter* first_map = scene->m_ptblSubCharacter[0];
    const int characters = maptest::SceneSetup::Characters();
    // Nothing is released first, so the new elements join the old ones: the list grows from 3 to 6
    // and slot 0 is overwritten.
    scene->ReCreateScene();
    EXPECT_EQ(scene->m_listSubCharacter.size(), 6u);
    // No slg_model is set in this test, so the event element adds no character and the growth is
    // just the map model, sky and placed object.
    EXPECT_EQ(maptest::SceneSetup::Characters(), characters + 3);
    EXPECT_NE(scene->m_ptblSubCharacter[0], first_map) << "the slot holds the second map model";
    EXPECT_EQ(scene->m_listAutoSemiTransSubCharacter.size(), 2u);
    // Released and built again: one of each. The drop frees both sets.
    scene->ReleaseElements();
    scene->ReCreateScene();
    EXPECT_EQ(scene->m_listSubCharacter.size(), 3u);
}

TEST_F(MapSceneBuild, WaterWalkAndTextureScrolls) {
    // Entry 0: a plain mesh; entry 1: a mesh scrolled by entry 0; entry 2: a
    // scroll of texture 0x1000 (the map model's group 0).
    Bytes w(16, 0);
    // An entry is 32 bytes with four words in front: type, size, zero and a word whose meaning
    // depends on the type. Behind the 16-byte header the three entries start at 16, 48 and 80.
    auto entry = [&](u32 type, u32 word) {
        const u32 rec_[4] = {type, 32, 0, word};
        const size_t at = w.size();
        w.resize(at + 32, 0);
        std::memcpy(&w[at], rec_, sizeof rec_);
    };
    entry(0, 0);
    // Bit 2 marks a scrolled mesh and the bits from 3 up hold the index of the entry that scrolls
    // it, here 0.
    entry(0, 4 | (0 << 3));
    entry(1, 0x1000);
    // Known only once all entries are in: 16 + 3 * 32 = 112 bytes.
    const s32 n = 3, total = static_cast<s32>(w.size());
    std::memcpy(&w[0], &n, 4);
    std::memcpy(&w[4], &total, 4);
    for (bool models_first : {false, true}) {
        SCOPED_TRACE(models_first);
        rec = {};
        std::vector<TypesInfo> ids = {T(MAP_ELEMENT_WATER, 77)};
        ids.insert(models_first ? ids.begin() : ids.end(), T(MAP_ELEMENT_MODEL, BASE + 2));
        Build(ids, {{77, 0, w}});
        void* water = DarDataAddress(77);
        unsigned char* top = static_cast<unsigned char*>(water);
        EXPECT_EQ(rec.waters, std::vector<void*>{top + 16});
        ASSERT_EQ(rec.scrolled_waters.size(), 1u);
        EXPECT_EQ(rec.scrolled_waters[0].first, top + 48);
        EXPECT_EQ(rec.scrolled_waters[0].second, top + 16) << "scroll index 0 is the first entry";
        // A texture scroll is bound to models that exist when the water element is read, so the
        // order in the index decides whether anything is recorded.
        if (models_first) {
            ASSERT_EQ(rec.scrolls.size(), 1u);
            EXPECT_EQ(rec.scrolls[0].first, scene->m_ptblSubCharacter[0]);
            EXPECT_EQ(scene->m_ptblSubCharacter[0]->pre_draw_function, gTexScrollPreDrawFunction);
        } else {
            EXPECT_TRUE(rec.scrolls.empty()) << "no model yet to scroll";
        }
    }
}

TEST_F(MapSceneBuild, ElementsShorterThanTheirFormatAreSkipped) {
    // The index is put together here and not through Build, because its count has to be falsified
    // afterwards. Setting scene and files still lets TearDown clean up.
    Bytes idsfile = BuildIds({T(MAP_ELEMENT_GROUP_INFO, 80), T(MAP_ELEMENT_CLOUD, 81)});
    const u32 lie = 50;   // more entries than the file holds
    // The first word is the entry count. The file has two entries, so a reader that went by the 50
    // would run past the end.
    std::memcpy(idsfile.data(), &lie, 4);
    std::vector<CdDarEntry> e = {{80, 0, Bytes(40, 0)}, {81, 0, Bytes(12, 0)}, {2, 3, idsfile}};
    Bytes dar;
    std::string error;
    ASSERT_TRUE(CdDarBuild(e, 0, dar, error));
    files.push_back(std::make_unique<HeapFile>(dar));
    ASSERT_EQ(DarAdd(files.back()->data), 0);
    scene = NR::ZuMallocNew<MapSceneObject>(7);
    scene->CreateSceneFromIdsFile(DarDataAddress(2));
    EXPECT_EQ(scene->m_pGroupData, nullptr);
    EXPECT_EQ(scene->m_ftblSkyModelRotateSpeed[2], 30.0f) << "defaults kept";
}

TEST_F(MapSceneBuild, EventGroupsAndDisplayFlags) {
    std::vector<TypesInfo> ids = Demo();
    ids.push_back(T(MAP_ELEMENT_FADE1, BASE + 3));
    ids.push_back(T(MAP_ELEMENT_CLOUD_SHADOW, BASE + 3));
    Build(ids);
    SubCharacter* map = scene->m_ptblSubCharacter[0];
    EXPECT_EQ(scene->GetEventGroupNum(), 2);
    scene->SetEventGroupFlag(1, false);
    EXPECT_EQ(Drawn(map, 2), 0);
    EXPECT_EQ(scene->GetEventGroupFlag(1), 0);
    EXPECT_EQ(rec.effect_groups, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(scene->GetEventGroupTexID(1), 0x1002u);
    scene->SetEvengGroupFlagDefault();
    EXPECT_EQ(Drawn(map, 1), 1) << "group 0 shown by default";
    EXPECT_EQ(Drawn(map, 2), 0);
    // Event groups without a part group or outside 0..99.
    for (int bad : {5, 99, 100, -1, 1 << 30}) {
        // 5 and 99 are in range but have no part group; 100, -1 and 1 << 30 are out of range. The
        // effects must not hear of either kind, and the queries answer -1 and 0.
        rec.effect_groups.clear();
        scene->SetEventGroupFlag(bad, true);
        EXPECT_TRUE(rec.effect_groups.empty()) << bad;
        EXPECT_EQ(scene->GetEventGroupFlag(bad), -1) << bad;
        EXPECT_EQ(scene->GetEventGroupTexID(bad), 0u) << bad;
    }

    scene->SetDisplayFlag(0, false);
    EXPECT_FALSE(scene->GetDisplayFlag(0));
    scene->SetDisplayFlag(14, false);
    scene->SetDisplayFlag(14, true);
    EXPECT_EQ(Drawn(scene->m_ptblSubCharacter[14], 0), 1);
    EXPECT_FALSE(scene->GetDisplayFlag(14)) << "fade slots always answer 0";
    scene->SetDisplayFlag(12, false);
    EXPECT_EQ(Drawn(scene->m_ptblSubCharacter[12], 0), 1) << "the cloud shadow is not switched";
    for (int bad : {19, -1, 1000}) {
        scene->SetDisplayFlag(bad, false);
        EXPECT_FALSE(scene->GetDisplayFlag(bad));
    }

    // Part groups the model does not have are left alone.
    GroupInfo wild = Groups(9, {{0, 50}});
    Build({T(MAP_ELEMENT_GROUP_INFO, 70), T(MAP_ELEMENT_MODEL, BASE + 2)}, {{70, 0, Raw(wild)}});
    // Build destroyed the previous scene, so the old map pointer is dead and has to be fetched
    // again.
    map = scene->m_ptblSubCharacter[0];
    scene->SetEventGroupFlag(0, false);
    scene->SetDisplayFlag(0, false);
    EXPECT_EQ(scene->GetEventGroupFlag(0), 0);
    EXPECT_FALSE(scene->GetDisplayFlag(0));
    for (int g = 0; g < 3; g++) EXPECT_EQ(Drawn(map, g), 1) << g;

    // Without a map model the effects of the group still follow.
    rec.effect_groups.clear();
    Build({T(MAP_ELEMENT_GROUP_INFO, BASE + 1)});
    scene->SetEventGroupFlag(0, true);
    EXPECT_EQ(rec.effect_groups, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(scene->GetEventGroupFlag(0), -1);
}

TEST_F(MapSceneBuild, NearestPlacedObjectAndFades) {
    // The objects stand at x = 10, -10 and 50. From the origin the distances are 10, 10 and 50,
    // from x = 45 they are 35, 55 and 5, which picks the first and the third.
    Build({T(MAP_ELEMENT_OBJECT, 90), T(MAP_ELEMENT_OBJECT + 5, 91), T(MAP_ELEMENT_OBJECT, 92),
           T(MAP_ELEMENT_FADE1 + 2, BASE + 3)},
          {{90, 0, mk::BuildModel(GroupModel(1, 10, 0, 0))},
           {91, 0, mk::BuildModel(GroupModel(1, -10, 0, 0))},
           {92, 0, mk::BuildModel(GroupModel(1, 50, 0, 0))}});
    auto it = scene->m_listAutoSemiTransSubCharacter.begin();
    zuFVec origin = {0, 0, 0, 1}, right = {45, 0, 0, 1};
    EXPECT_EQ(scene->GetAutoSemiTransSubCharacter(&origin), *it) << "equal distances: the first";
    EXPECT_EQ(scene->GetAutoSemiTransSubCharacter(&right), *std::next(it, 2));
    scene->SetAutoSemiTransSubCharacterDisplayFlag(0);
    EXPECT_EQ(SCGetDisplaySwitch(*it), 0u);

    // Fade model 3 rises from 0 to 1 in two seconds once fade control is on.
    SubCharacter* fade = scene->m_ptblSubCharacter[16];
    scene->m_bFadeControl = 1;
    // Fade numbers count from 1, so 3 is slot 16. Over 2 seconds at 0.5 per update alpha gains
    // 0.25 each time, reaches 1 on the fourth update and is held there on the fifth.
    scene->SetFadeAttribute(3, true, 2.0f);
    gSetDT(0.5f);
    std::vector<float> seen;
    for (int i = 0; i < 5; i++) {
        scene->Update();
        seen.push_back(SCAlpha(fade));
    }
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
    // No time at all: the fade ends on the next update.
    scene->SetFadeAttribute(3, false, 0.0f);
    scene->Update();
    EXPECT_EQ(SCAlpha(fade), 0.0f);
    scene->SetFadeAttribute(9, true, 1.0f);   // no such fade model
    // A sky value of 0 keeps the model still instead of dividing by it.
    scene->m_ptblSubCharacter[7] = fade;
    // The fade model is lent to slot 7 while the frame time is still 0.5, so a turning slot would
    // show in rot.y.
    const float before = fade->rot.y;
    scene->Update();
    EXPECT_EQ(fade->rot.y, before);
    scene->m_ptblSubCharacter[7] = nullptr;
    gSetDT(0.0f);
}

}  // namespace
