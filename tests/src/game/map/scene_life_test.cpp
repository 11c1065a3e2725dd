// The map scene's lifecycle over a disc: requests, loading through the data
// queue, the kind-3 callback, building, switching, deleting and release.
#include <functional>

#include "../../sys/data/data_fixture.h"
#include "map_fixture.h"
#include "src/game/g_font.h"
#include "src/game/g_map_camera.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_map_table.h"
#include "src/game/sys/g_task.h"

using maptest::rec;

namespace {

// Data ids of the test disc and the map ids that name them.
enum {
    ID_MAP_A = 1,      // demo map, entries from 5000
    ID_MAP_B = 2,      // demo map, entries from 6000
    ID_NO_INDEX = 3,   // an archive without an index file
    ID_MAP_C = 4,      // entries from 7000
    ID_MAP_D = 5,      // entries from 8000
};
// From 4 on, map ids and data ids part ways: MAP_C is 5 but its archive is data id 4, so a
// mixed-up id loads the wrong archive or none.
enum { MAP_A = 1, MAP_B = 2, MAP_NO_INDEX = 3, MAP_MISSING = 4, MAP_C = 5, MAP_D = 6, MAP_LOOSE = 7 };

// Each test calls Go, asks for maps by id and then runs frames until the load has come through.
// The wrapped map table turns map ids into the data ids of the disc built in SetUp, so the tests
// control what a request finds.
class MapSceneLife : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        // A data id is the position in this list, so MapDar(5000) at 1 is ID_MAP_A and the archive
        // without an index at 3 is ID_NO_INDEX. Entry 0 is filler, because data id 0 counts as no
        // archive.
        packed = {Pattern(100, 1), MapDar(5000), MapDar(6000), Dar({{7777, 0, Pattern(64, 3)}}), MapDar(7000),
                  MapDar(8000)};
        rec = {};
        rec.map_files = {{MAP_A, ID_MAP_A},         {MAP_B, ID_MAP_B}, {MAP_NO_INDEX, ID_NO_INDEX},
                         {MAP_MISSING, ID_MISSING}, {MAP_C, ID_MAP_C}, {MAP_D, ID_MAP_D},
                         {MAP_LOOSE, 0}};
    }
    void TearDown() override {
        if (started) {
            gMapSceneRelease();
            // Releases go through the data queue, so a few frames have to run before the scene
            // setup is taken down.
            for (int i = 0; i < 3; i++) MapFrame();
            setup.Down();
        }
        DataTest::TearDown();
    }
    void Go() {
        Start();
        setup.Up();
        gMapSceneInit();
        started = true;
        // Baselines for ExpectAllReleased, read after start-up so that the engine's own archives
        // and blocks are not counted as leaks.
        blocks = zuMemBlockCount();
        archives = DarNArchives();
        entries = DarNEntries();
    }
    static Bytes MapDar(u32 base) {
        Bytes b;
        std::string error;
        EXPECT_TRUE(mk::BuildDemoMapArchive(base, 0, b, error)) << error;
        return b;
    }
    // One frame as the battle runs it: data queue, releases, map step.
    static void MapFrame() {
        gDataLoadExec();
        gDataFreeExec();
        Blanks(1);
        gMapSceneUpdate();
    }
    // Gives the number of frames run before cond turned false: 0 if it was false at once, -1 if it
    // still held at all max checks. ASSERT_GE with 0 therefore means it ended in time, and
    // ASSERT_GT that it took at least one frame.
    static int FramesWhile(const std::function<bool()>& cond, int max = 600) {
        for (int n = 0; n < max; n++) {
            if (!cond()) return n;
            MapFrame();
        }
        return -1;
    }
    static const MapSceneWork& W() { return *gMapSceneGetWork(); }
    void ExpectAllReleased() {
        gMapSceneRelease();
        for (int i = 0; i < 3; i++) MapFrame();
        // Deleted characters give their memory back here, so that the block count can match.
        SCExecDeleteAll();
        EXPECT_EQ(zuMemBlockCount(), blocks);
        EXPECT_EQ(DarNArchives(), archives);
        EXPECT_EQ(DarNEntries(), entries);
    }

    maptest::SceneSetup setup;
    bool started = false;
    int blocks = 0, archives = 0, entries = 0;
};

TEST_F(MapSceneLife, ChangeWaitsForItsArchiveThenBuildsOverTheCurrentMap) {
    Go();
    const int a = gMapSceneChangeFromMapID(MAP_A);
    ASSERT_EQ(a, 0);
    EXPECT_EQ(gMapGetActiveHandle(), 0);
    // While a change is pending the status is 2 for whichever handle is asked, even -1 or 4. That
    // is why the waits in these tests can ask about slot 0 although another slot is loading.
    for (int h = -1; h < 5; h++) EXPECT_EQ(gMapSceneGetStatus(h), 2) << h;
    const int frames = FramesWhile([] { return gMapSceneGetStatus(0) == 2; });
    ASSERT_GT(frames, 0);
    EXPECT_EQ(rec.effect_releases, 0) << "no map was current: nothing to release";
    EXPECT_EQ(gMapSceneGetStatus(a), 1);
    EXPECT_EQ(gMapSceneGetCurrentMapID(), MAP_A);
    EXPECT_EQ(W().tblDarInfo[a].bEnable, 1);
    ASSERT_NE(gMapSceneGetSubCharacter(0), nullptr);
    MapSceneObject* first = W().pCurrentScene;
    EXPECT_EQ(first->m_idMap, MAP_A);

    const int b = gMapSceneChangeFromMapID(MAP_B);
    ASSERT_EQ(b, 1);
    ASSERT_GE(FramesWhile([] { return gMapSceneGetStatus(1) == 2; }), 0);
    EXPECT_EQ(rec.effect_releases, 1) << "the old map's modules released before the build";
    EXPECT_EQ(gMapSceneGetCurrentMapID(), MAP_B);
    EXPECT_NE(W().pCurrentScene, first);
    EXPECT_EQ(W().tblDarInfo[a].pScene, first) << "the old scene stays until its slot is deleted";

    // Deleting the current slot keeps the map id; the step then updates the
    // modules only.
    gMapSceneDelete(b);
    EXPECT_EQ(W().pCurrentScene, nullptr);
    EXPECT_EQ(gMapSceneGetCurrentMapID(), MAP_B);
    EXPECT_EQ(gMapGetActiveHandle(), -1);
    MapFrame();
    ExpectAllReleased();
}

TEST_F(MapSceneLife, ReadRequestsAndSwitches) {
    Go();
    const int a = gMapSceneReadFromMapID(MAP_A);
    EXPECT_EQ(gMapSceneGetStatus(a), 0) << "a read is no change";
    ASSERT_NE(W().tblDarInfo[a].pScene, nullptr) << "its scene object exists at once";
    // Switching on needs the index file. Asked too early the call changes nothing, so it has to be
    // repeated after the load.
    gMapSceneSetUpdateFlag(a, 1);
    EXPECT_EQ(W().tblDarInfo[a].bEnable, 0) << "no index file yet: no switch";
    // Runs the load to its end without MapFrame; a plain read then holds its archive but has no
    // current scene.
    gMapSceneWaitLoading();
    EXPECT_EQ(gMapSceneGetStatus(a), 1);
    EXPECT_EQ(W().pCurrentScene, nullptr) << "not built until switched on";
    gMapSceneSetUpdateFlag(a, 1);
    EXPECT_EQ(gMapSceneGetCurrentMapID(), MAP_A);
    EXPECT_EQ(W().tblDarInfo[a].pScene->m_listSubCharacter.size(), 3u);

    const int b = gMapSceneReadFromMapID2(MAP_B);
    gMapSceneWaitLoading();
    gMapCameraSetActive(4);
    gMapSceneSetUpdateFlag(b, 1);
    EXPECT_EQ(gMapSceneGetCurrentMapID(), MAP_B);
    EXPECT_TRUE(W().tblDarInfo[a].pScene->m_listSubCharacter.empty()) << "A's elements released";
    EXPECT_EQ(W().tblDarInfo[a].bEnable, 1) << "but A stays switched on";
    // A's flag is still 1, so setting it to 1 is no change and B remains active.
    gMapSceneSetUpdateFlag(a, 1);
    EXPECT_EQ(gMapGetActiveHandle(), b) << "no effect until A is switched off";

    gMapCameraSetActive(2);
    // Switching off stores the active camera, 2, in the slot; switching on again reads it back.
    gMapSceneSetUpdateFlag(b, 0);
    EXPECT_EQ(W().tblDarInfo[b].idxCamera, 2);
    gMapSceneSetUpdateFlag(b, 1);
    EXPECT_EQ(gMapCameraGetActive(), 2) << "the camera comes back with the slot";
    gMapSceneEnableLightOnly(b);

    // Deletes of no slot or a free slot only release the modules.
    rec.effect_releases = 0;
    // Handle -1 stops before the module release, so the count stays 0; free slot 3 raises it to 1.
    // Neither touches the current map.
    gMapSceneDelete(-1);
    EXPECT_EQ(rec.effect_releases, 0);
    gMapSceneDelete(3);
    EXPECT_EQ(rec.effect_releases, 1);
    EXPECT_EQ(gMapSceneGetCurrentMapID(), MAP_B);

    // A change completes inside the wait.
    gMapSceneDelete(a);
    const int c = gMapSceneChangeFromMapID(MAP_C);
    gMapSceneWaitLoading();
    EXPECT_EQ(gMapSceneGetStatus(c), 1);
    EXPECT_EQ(gMapSceneGetCurrentMapID(), MAP_C);
    EXPECT_EQ(W().pCurrentScene, W().tblDarInfo[c].pScene);
    ExpectAllReleased();
}

TEST_F(MapSceneLife, ArchiveRequestBuildsMapMinusOne) {
    Go();
    // A request by data id carries no map id, so the current id reads -1 even after the archive
    // has loaded.
    const int h = gMapSceneReadFromDarID(ID_MAP_A);
    gMapSceneWaitLoading();
    EXPECT_EQ(gMapSceneGetStatus(h), 1);
    EXPECT_EQ(gMapSceneGetCurrentMapID(), -1);
    EXPECT_NE(gMapSceneGetSeDataAddress(), nullptr) << "the demo map's sound entries";
    rec.effect_releases = 0;
    gMapSceneChangeFromMapID(MAP_B);
    gMapSceneWaitLoading();
    EXPECT_EQ(rec.effect_releases, 0) << "map -1 is not current: nothing released";
    ExpectAllReleased();
}

TEST_F(MapSceneLife, FailedLoadsDoNotWaitForEver) {
    Go();
    const struct {
        int map;
        const char* report;
    } failed[] = {
        {MAP_MISSING, "map archive (data id 100) could not be read; request dropped"},
        {MAP_NO_INDEX, "map archive (data id 3) holds no index file; request dropped"},
    };
    for (const auto& [map, report] : failed) {
        SCOPED_TRACE(map);
        const int h = gMapSceneChangeFromMapID(map);
        ASSERT_GE(h, 0);
        EXPECT_EQ(gMapSceneGetStatus(h), 2);
        testing::internal::CaptureStderr();
        const int frames = FramesWhile([] { return gMapSceneGetStatus(0) == 2; });
        // Read before the ASSERT, which would return from the test and leave stderr captured.
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_GE(frames, 0) << "still loading";
        EXPECT_NE(err.find(report), std::string::npos) << err;
        EXPECT_EQ(gMapSceneGetStatus(h), 0);
        EXPECT_EQ(W().tblDarInfo[h].id, 0) << "the slot is free again";
        EXPECT_EQ(gMapGetActiveHandle(), -1);
        EXPECT_EQ(W().pCurrentScene, nullptr);
    }
    // A map read from loose files has no archive: refused at once.
    EXPECT_EQ(gMapSceneChangeFromMapID(MAP_LOOSE), -1);
    EXPECT_EQ(gMapSceneReadFromMapID(MAP_LOOSE), -1);
    EXPECT_EQ(gMapSceneReadFromDarID(0), -1);
    // A refusal has to leave no change pending, since no load would ever come to end it.
    EXPECT_EQ(W().bNowChange, 0);
    const int r = gMapSceneReadFromMapID(MAP_MISSING);
    // A failed read never shows status 2, as no change is pending, so the wait looks at the slot's
    // id instead.
    ASSERT_GE(FramesWhile([r] { return W().tblDarInfo[r].id != 0; }), 0);
    // The disc still serves a good map afterwards.
    const int a = gMapSceneChangeFromMapID(MAP_A);
    gMapSceneWaitLoading();
    EXPECT_EQ(gMapSceneGetStatus(a), 1);
    EXPECT_EQ(gMapSceneGetCurrentMapID(), MAP_A);
    ExpectAllReleased();
}

TEST_F(MapSceneLife, OverlappingRequestsFileEachIndexFileInItsOwnSlot) {
    Go();
    // A read and, before its archive has come, a change to another map.
    const int a = gMapSceneReadFromMapID(MAP_A);
    const int b = gMapSceneChangeFromMapID(MAP_B);
    // Both archives are on their way at once. When the change is done, each slot has to hold the
    // index file of its own map, entry 5000 for A and 6000 for B.
    ASSERT_GE(FramesWhile([] { return gMapSceneGetStatus(0) == 2; }), 0);
    EXPECT_EQ(W().tblDarInfo[a].ptr, DarDataAddress(5000));
    EXPECT_EQ(W().tblDarInfo[b].ptr, DarDataAddress(6000));
    ASSERT_NE(W().pCurrentScene, nullptr);
    EXPECT_EQ(W().pCurrentScene->m_pIdsData, DarDataAddress(6000)) << "the change built from its own map";
    // Frames later the read still holds its map, and the current scene runs
    // on a loaded archive.
    for (int i = 0; i < 4; i++) MapFrame();
    EXPECT_EQ(W().tblDarInfo[a].id, ID_MAP_A);
    EXPECT_EQ(gMapSceneGetStatus(a), 1);
    EXPECT_NE(DarDataAddress(5000), nullptr);
    gMapSceneSetUpdateFlag(a, 1);
    EXPECT_EQ(gMapSceneGetCurrentMapID(), MAP_A);
    EXPECT_EQ(W().pCurrentScene->m_pIdsData, DarDataAddress(5000));
    MapFrame();
    ExpectAllReleased();
}

TEST_F(MapSceneLife, ChangeToAMapAnotherSlotHoldsSharesItsIndexFile) {
    Go();
    const int a = gMapSceneReadFromMapID(MAP_A);
    gMapSceneWaitLoading();
    const int b = gMapSceneChangeFromMapID(MAP_A);
    ASSERT_NE(b, a);
    ASSERT_GE(FramesWhile([] { return gMapSceneGetStatus(0) == 2; }), 0);
    // Equal addresses mean that the archive is in memory once, with two slots pointing into it.
    EXPECT_EQ(W().tblDarInfo[b].ptr, W().tblDarInfo[a].ptr);
    EXPECT_EQ(gMapSceneGetStatus(b), 1);
    EXPECT_EQ(gMapGetActiveHandle(), b);
    ASSERT_NE(W().pCurrentScene, nullptr);
    EXPECT_NE(gMapSceneGetSubCharacter(0), nullptr);
    // Each slot holds its own reference: deleting the read leaves the
    // archive to the change.
    gMapSceneDelete(a);
    for (int i = 0; i < 3; i++) MapFrame();
    EXPECT_EQ(DarDataAddress(5000), W().tblDarInfo[b].ptr);
    ExpectAllReleased();
}

TEST_F(MapSceneLife, FourSlotsFullRefuseAFifth) {
    Go();
    int handles[4];
    const int maps[4] = {MAP_A, MAP_B, MAP_C, MAP_D};
    for (int i = 0; i < 4; i++) {
        handles[i] = gMapSceneReadFromMapID(maps[i]);
        // Free slots are handed out from the lowest up, so the handles are 0 to 3.
        EXPECT_EQ(handles[i], i);
        gMapSceneWaitLoading();
        EXPECT_EQ(gMapSceneGetStatus(i), 1);
    }
    // Remembered because a refused request returns -1 and must not fall back on slot 0.
    void* zero = W().tblDarInfo[0].ptr;
    EXPECT_EQ(gMapSceneChangeFromMapID(MAP_A), -1);
    EXPECT_EQ(gMapSceneReadFromDarID(ID_MAP_A), -1);
    EXPECT_EQ(W().tblDarInfo[0].ptr, zero) << "slot 0 untouched";
    EXPECT_EQ(W().bNowChange, 0);
    gMapSceneDelete(2);
    // Slot 2 is the only free one, so the new handle has to be 2.
    EXPECT_EQ(gMapSceneReadFromMapID(MAP_C), 2) << "a deleted slot is free";
    gMapSceneWaitLoading();
    ExpectAllReleased();
}

TEST_F(MapSceneLife, MapNameForOneFrame) {
    Go();
    gTaskInit();
    gMapSceneDispComment(10, 300);
    // The second call in the same frame must not add a second task, or the name would be printed
    // twice.
    gMapSceneDispComment(10, 300);
    gTaskExec(2);
    EXPECT_TRUE(rec.prints.empty()) << "no current map";
    gMapSceneChangeFromMapID(MAP_A);
    gMapSceneWaitLoading();
    gMapSceneDispComment(10, 300);
    gMapSceneDispComment(10, 300);
    gTaskExec(2);
    ASSERT_EQ(rec.prints.size(), 1u) << "one task for the frame";
    // The print position is the draw area's corner plus the request, times 16. x is (10 + 1728) *
    // 16 = 27808; 300 modulo 256 is 44, so y is (44 + 1824) * 16 = 29888.
    const std::string want = std::to_string((10 + 1728) * 16) + "," + std::to_string((44 + 1824) * 16) + ":" +
                             gMapGetSceneComment(MAP_A);
    EXPECT_EQ(rec.prints[0], want) << "y taken modulo 256";
    // No request came before this run, so the count stays at 1.
    gTaskExec(2);
    EXPECT_EQ(rec.prints.size(), 1u) << "shown only on frames that ask";
    ExpectAllReleased();
}

}  // namespace
