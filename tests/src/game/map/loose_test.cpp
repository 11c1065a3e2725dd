// Building a map scene from loose element files on the development host.
#include <filesystem>

#include "../../sys/data/data_fixture.h"
#include "map_fixture.h"
#include "src/game/g_event_map.h"
#include "src/game/g_map_camera.h"
#include "src/game/g_map_element.h"
#include "src/game/g_map_emitter.h"
#include "src/game/g_map_event.h"
#include "src/game/g_map_grid.h"
#include "src/game/g_map_hit.h"
#include "src/game/g_map_light.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_map_sound.h"
#include "src/map3d/m3_sc.h"
#include "tools/lib/mapelem_builder.h"

using maptest::rec;
using namespace mk;

namespace {

constexpr u32 TEX_A = 9100, TEX_B = 9101, EVENT_DAR = 9200;

class MapSceneLoose : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        packed = {Pattern(100, 1)};
        rec = {};
        Start();
        setup.Up();
        gMapSceneInit();
        blocks = zuMemBlockCount();
        archives = DarNArchives();
    }
    void TearDown() override {
        gMapSceneRelease();
        EXPECT_EQ(zuMemBlockCount(), blocks);
        EXPECT_EQ(DarNArchives(), archives);
        setup.Down();
        DataTest::TearDown();
    }
    void Put(const std::string& path, const Bytes& bytes) { WriteFile(host + "/" + path, bytes); }
    void Put(const std::string& path, const std::string& text) { Put(path, Bytes(text.begin(), text.end())); }
    void PutDemo(const std::string& p, u32 tex) {
        std::vector<LooseFile> files;
        std::string error;
        ASSERT_TRUE(BuildLooseDemoMap(p, tex, files, error)) << error;
        for (const LooseFile& f : files) Put(f.path, f.bytes);
    }
    // The demo map with every element a binder takes: the grid, hits, sound
    // entries and emitter points besides the loose demo's own.
    void PutWholeDemo(const std::string& p) {
        PutDemo(p, TEX_A);
        const std::vector<CdDarEntry> e = DemoMap(0);
        Put(LoosePath(p, ".grd"), e[DEMO_GRID].bytes);
        Put(LoosePath(p, ".hit"), e[DEMO_HITS].bytes);
        Put(LoosePath(p, ".sei"), e[DEMO_SOUND].bytes);
        Put(LoosePath(p, ".emt"), e[DEMO_EMITTER].bytes);
    }
    // Material + 1 of the demo floor under the origin; 0 without collision.
    static int FloorUnderOrigin() {
        zuFVec pre = {0.0f, 0.0f, 0.0f, 1.0f}, want = {5.0f, 0.0f, 0.0f, 1.0f}, out = {};
        return gMapHitWalkCheck(&out, &want, &pre, 5.0f);
    }
    static MapSceneObject* Scene() { return gMapSceneGetWork()->pCurrentScene; }
    static SceneElementData* Cached(const std::string& path) {
        auto it = Scene()->m_mapBinaryData.find(MapSceneObject::Path(path.c_str()));
        return it == Scene()->m_mapBinaryData.end() ? nullptr : it->second;
    }
    static Bytes Model(int groups) { return mk::BuildModel(GroupModel(groups)); }

    maptest::SceneSetup setup;
    int blocks = 0, archives = 0;
};

TEST_F(MapSceneLoose, BuildsEveryElementFoundAndReleasesThemAll) {
    PutDemo("tslg007", TEX_A);
    // Only the third and fourth extra skies' second exists: it moves up to slot 5.
    Put(LoosePath("tslg007", "_sky4.model"), Model(1));
    Put(LoosePath("tslg007", "_fade2.model"), Model(1));
    Put(LoosePath("tslg007", ".hit"), Pattern(300, 4));
    // The foot file's folder is the prefix without its digits.
    Put("works/conv/sound/map/tslg/tslg.fti", Pattern(40, 5));
    // Object list: a comment, blank lines, a line without letters, a name
    // trying to leave its folder, the same name twice, the last line without
    // a line end.
    Put(LoosePath("tslg007", "_object.list"),
        std::string("# objects\r\ntslg007_obj\r\n\r\n\n123 -!\n..\\up\ntslg007_obj"));
    // Archive list: a good name (with CR LF), a name over 31 characters and
    // one with a separator; only the first is read.
    Bytes evdar;
    std::string error;
    ASSERT_TRUE(CdDarBuild({{EVENT_DAR, 0, Bytes(32, 1)}}, 0, evdar, error)) << error;
    Put("works/conv/dar/evobj.dar", evdar);
    Put("works/conv/dar/" + std::string(40, 'x') + ".dar", evdar);
    Put("works/conv/event/map/tslg007/mapobject.lst", "evobj\r\n" + std::string(40, 'x') + "\n../evobj");

    testing::internal::CaptureStderr();
    gMapSceneReadFromPrefix("tslg007");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("object name \"..\\up\" refused"), std::string::npos) << err;
    EXPECT_NE(err.find("archive name \"" + std::string(31, 'x') + "...\" refused"), std::string::npos) << err;
    EXPECT_NE(err.find("archive name \"../evobj\" refused"), std::string::npos) << err;

    const MapSceneWork& w = *gMapSceneGetWork();
    MapSceneObject* s = Scene();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(w.idCurrentMap, 320);
    const int slot = w.idxActiveDarInfo;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(w.tblDarInfo[slot].pScene, s);
    EXPECT_EQ(w.tblDarInfo[slot].idMap, 320);
    EXPECT_EQ(gMapSceneGetStatus(slot), 0);   // no archive: the slot counts as free

    for (int k : {0, 2, 5, 15}) EXPECT_NE(s->m_ptblSubCharacter[k], nullptr) << k;
    for (int k : {1, 3, 4, 6, 12, 13, 14}) EXPECT_EQ(s->m_ptblSubCharacter[k], nullptr) << k;
    EXPECT_EQ(s->m_ptblSubCharacter[5]->priority, 0x2002u);
    EXPECT_EQ(s->m_ptblSubCharacter[0]->priority, 0x3000u);
    EXPECT_TRUE(s->m_bFadeControl);
    EXPECT_EQ(s->m_AttrFadeInfo[1].velo, -1.0f);
    EXPECT_NE(s->m_pGroupData, nullptr);
    EXPECT_EQ(s->m_pEventGroupFlag, nullptr);
    EXPECT_EQ(gMapCameraGetContextNum(), 6) << "the camera block";

    // Two objects share one model file.
    EXPECT_EQ(s->m_listAutoSemiTransSubCharacter.size(), 2u);
    ASSERT_NE(Cached("works/conv/chara/tslg007/tslg007_obj.model"), nullptr);
    EXPECT_EQ(Cached("works/conv/chara/tslg007/tslg007_obj.model")->count, 2);
    EXPECT_TRUE(Cached("works/conv/chara/tslg007/tslg007_obj.model")->model);

    ASSERT_NE(Cached("works/conv/sound/map/tslg/tslg.fti"), nullptr);
    ASSERT_EQ(rec.hits.size(), 1u);
    EXPECT_EQ(rec.hits[0], Cached(LoosePath("tslg007", ".hit"))->ptr);
    EXPECT_NE(DarDataAddress(TEX_A), nullptr);
    EXPECT_NE(DarDataAddress(EVENT_DAR), nullptr);
    EXPECT_TRUE(Cached(LooseDarPath("tslg007", "_tex.dar"))->dar);
    EXPECT_EQ(DarNArchives(), archives + 2);

    gMapSceneRelease();
    EXPECT_EQ(DarDataAddress(TEX_A), nullptr);
    EXPECT_EQ(DarDataAddress(EVENT_DAR), nullptr);
}

TEST_F(MapSceneLoose, EveryBinderTakesTheRealFilesOfAMap) {
    rec.real_hits = true;
    PutWholeDemo("tslg007");
    const Bytes meg = mk::SampleGridFile(4, 4);
    Put("works/conv/slg/mapgrid/tslg007/tslg007.meg", meg);
    gMapSceneReadFromPrefix("tslg007");
    // The battle grid is read later, held to the file as it lies.
    EXPECT_EQ(gMapElementLimit(gMapGridGetEditerData(), 0), meg.size());
    EXPECT_EQ(gMapLightGetLightNumByBindBinary(), 3);
    EXPECT_EQ(gMapEventGetNum(), 4);
    EXPECT_EQ(gEventGetMapElementNum(), 2);
    EXPECT_EQ(gMapGridGetGridNumX(), 4);
    EXPECT_NE(gMapSoundGetBinary(), nullptr);
    EXPECT_GT(gMapEmitterGetGroupNum(), 0);
    EXPECT_EQ(gMapCameraGetContextNum(), 6);
    EXPECT_EQ(FloorUnderOrigin(), 3) << "the floor's material 2: the scene has collision";

    // A reloaded collision file that cannot be bound leaves no collision,
    // and nothing bound to the old file it replaced.
    Bytes cut = DemoMap(0)[DEMO_HITS].bytes;
    cut.resize(cut.size() / 2);
    Put(LoosePath("tslg007", ".hit"), cut);
    gMapSceneReloadHitDataFromPrefix("tslg007");
    EXPECT_EQ(FloorUnderOrigin(), 0);
    Put(LoosePath("tslg007", ".hit"), DemoMap(0)[DEMO_HITS].bytes);
    gMapSceneReloadHitDataFromPrefix("tslg007");
    EXPECT_EQ(FloorUnderOrigin(), 3);
}

TEST_F(MapSceneLoose, LooseFilesAreHeldToTheSizeTheyHaveNotTheSizeTheyClaim) {
    rec.real_hits = true;
    const std::vector<CdDarEntry> e = DemoMap(0);
    auto cut = [&](DemoEntry k, size_t n) { return Bytes(e[k].bytes.begin(), e[k].bytes.begin() + n); };
    auto less = [&](DemoEntry k, size_t n) { return cut(k, e[k].bytes.size() - n); };
    // Element data of 8 bytes whose count claims 65,535 elements.
    Bytes elements(8, 0);
    elements[6] = elements[7] = 0xFF;
    Bytes cams = mk::CameraBlock(mk::SampleCameras());
    const s32 claim = 1 << 20;
    std::memcpy(cams.data() + 4, &claim, 4);
    const std::string p = "tslg007";
    // Every file but the last is shorter than its header says, its records
    // running past its end: its binder holds nothing. The last claims 1 MiB
    // but holds all its records: it is bound, and nothing past it is read.
    const struct {
        const char* what;
        std::string path;
        Bytes bytes;
        int (*bound)();
        int want;
    } cases[] = {
        {"grid, cells past the end", LoosePath(p, ".grd"), cut(DEMO_GRID, 160), gMapGridGetGridNumX, 0},
        {"lights, last record cut", LoosePath(p, ".lgts"), less(DEMO_LIGHTS, 16), gMapLightGetLightNumByBindBinary, 0},
        {"event points, last record cut", LoosePath(p, ".evts"), less(DEMO_EVENTS, 16), gMapEventGetNum, 0},
        {"sound entries, head only", LoosePath(p, ".sei"), cut(DEMO_SOUND, 16),
         [] { return gMapSoundGetBinary() != nullptr ? 1 : 0; }, 0},
        {"emitter points, head only", LoosePath(p, ".emt"), cut(DEMO_EMITTER, 16), gMapEmitterGetGroupNum, 0},
        {"hits, half a tree", LoosePath(p, ".hit"), less(DEMO_HITS, e[DEMO_HITS].bytes.size() / 2), FloorUnderOrigin,
         0},
        {"map elements, 65,535 claimed", "works/conv/event/map/" + p + "/" + p + ".mib", elements,
         gEventGetMapElementNum, 0},
        {"cameras, last record cut", LoosePath(p, ".cams"), less(DEMO_CAMERA, 16), gMapCameraGetContextNum, 0},
        {"cameras, 1 MiB claimed", LoosePath(p, ".cams"), cams, gMapCameraGetContextNum, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutWholeDemo(p);
        Put(c.path, c.bytes);
        testing::internal::CaptureStderr();
        gMapSceneChangeFromPrefix(p.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.bound(), c.want) << err;
        EXPECT_NE(gMapSceneGetSubCharacter(0), nullptr) << "the scene is built without it";
    }
    gMapSceneRelease();
}

TEST_F(MapSceneLoose, ReadingTwiceAddsToTheSameSceneAndRegistersArchivesOnce) {
    PutDemo("tslg007", TEX_A);
    PutDemo("tslg008", TEX_B);
    gMapSceneReadFromPrefix("tslg007");
    MapSceneObject* s = Scene();
    const size_t models = s->m_listSubCharacter.size();
    gMapSceneReadFromPrefix("tslg008");
    EXPECT_EQ(Scene(), s);
    EXPECT_EQ(s->m_listSubCharacter.size(), 2 * models);
    EXPECT_EQ(DarNArchives(), archives + 2);

    // A further model of the first map: its texture archive is already in.
    gMapSceneAddModelFromPrefix("tslg007");
    EXPECT_EQ(s->m_listSubCharacter.size(), 2 * models + 1);
    EXPECT_EQ(s->m_listSubCharacter.back()->priority, 0x3000u);
    EXPECT_EQ(Cached(LooseDarPath("tslg007", "_tex.dar"))->count, 2);
    EXPECT_EQ(DarNArchives(), archives + 2);

    // Two slots hold the one scene: releasing them frees it once.
    gMapSceneRelease();
    EXPECT_EQ(DarNArchives(), archives);
}

TEST_F(MapSceneLoose, ReloadsTheCollisionFileOnlyWhenItWasRead) {
    PutDemo("tslg007", TEX_A);
    gMapSceneReadFromPrefix("tslg007");
    gMapSceneReloadHitDataFromPrefix("tslg007");
    EXPECT_TRUE(rec.hits.empty());

    Put(LoosePath("tslg007", ".hit"), Pattern(300, 1));
    gMapSceneReadFromPrefix("tslg007");
    ASSERT_EQ(rec.hits.size(), 1u);
    const int held = zuMemBlockCount();

    Put(LoosePath("tslg007", ".hit"), Pattern(500, 2));
    gMapSceneReloadHitDataFromPrefix("tslg007");
    ASSERT_EQ(rec.hits.size(), 2u);
    SceneElementData* e = Cached(LoosePath("tslg007", ".hit"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(rec.hits[1], e->ptr);
    EXPECT_EQ(e->count, 1);
    EXPECT_EQ(std::memcmp(e->ptr, Pattern(500, 2).data(), 500), 0);
    EXPECT_EQ(zuMemBlockCount(), held);   // the old file went

    std::filesystem::remove(host + "/" + LoosePath("tslg007", ".hit"));
    gMapSceneReloadHitDataFromPrefix("tslg007");
    EXPECT_EQ(Cached(LoosePath("tslg007", ".hit")), nullptr);
    EXPECT_EQ(rec.hits.size(), 2u);
}

TEST_F(MapSceneLoose, RefusesPrefixesThatCouldLeaveTheirFolder) {
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"tslg007", true},         {std::string(31, 'a'), true}, {std::string(32, 'a'), false},
        {"", false},               {"..", false},                {".", false},
        {"a/b", false},            {"a\\b", false},              {"c:x", false},
        {"..a", true},
    };
    for (const auto& c : cases) EXPECT_EQ(gMapScenePathNameIsSafe(c.name.c_str()), c.safe) << c.name;
    EXPECT_FALSE(gMapScenePathNameIsSafe(nullptr));

    // The map file of "../tslg007" would be the real map's folder seen from
    // one level up; nothing is read.
    PutDemo("tslg007", TEX_A);
    testing::internal::CaptureStderr();
    gMapSceneReadFromPrefix("../tslg007");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("scene prefix \"../tslg007\" refused"), std::string::npos) << err;
    ASSERT_NE(Scene(), nullptr);
    EXPECT_TRUE(Scene()->m_mapBinaryData.empty());
    EXPECT_TRUE(Scene()->m_listSubCharacter.empty());
}

TEST(MapLooseLists, ObjectListNames) {
    const struct {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"# only a comment\r\n\r\n#another\n", {}},
        {"\n\n\r\r", {}},
        {"123\n-- !\nabc", {"abc"}},                   // last line without a line end
        {"a\rb\r\nc\n\nd", {"a", "b", "c", "d"}},      // CR, CR LF, LF, a run of ends
        {"x 1\n#x\n  y\n", {"x 1", "  y"}},            // whole lines, comments only at the start
        {std::string("one\0two\n", 8), {"one"}},      // the text ends at its first NUL
    };
    for (const auto& c : cases) {
        std::vector<char> text(c.text.begin(), c.text.end());
        text.push_back('\0');
        const int max = map_object_list_count(text.data());
        std::vector<char*> names(static_cast<size_t>(max) + 1);
        const int n = map_object_list_cut(text.data(), names.data(), max);
        std::vector<std::string> got(names.begin(), names.begin() + n);
        EXPECT_EQ(got, c.names) << c.text;
    }
}

TEST(MapLooseLists, ArchiveListNames) {
    const std::string text = "ab\r\r\n\n" + std::string(31, 'k') + "\n" + std::string(32, 'z') + "\nlast";
    const char* c = text.c_str();
    char name[MAP_LIST_NAME_SIZE];
    const std::vector<std::pair<int, std::string>> want = {
        {1, "ab"}, {1, std::string(31, 'k')}, {-1, std::string(31, 'z')}, {1, "last"}, {0, ""}};
    for (const auto& [r, s] : want) {
        EXPECT_EQ(map_archive_list_next(&c, name), r) << s;
        EXPECT_EQ(std::string(name), s);
        EXPECT_EQ(name[MAP_LIST_NAME_SIZE - 1], '\0');
    }
}

}  // namespace
