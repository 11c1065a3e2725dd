// Water files: the map scene's walk of the records hands meshes and texture
// scrolls to the water and scroll modules; the surfaces are then stepped,
// drawn by the water VU1 program, tested against moving points, dropped on
// and released.
#include <cstring>
#include <utility>

#include "fuzz/fuzz_support.h"
#include "platform/ee/ee_kernel.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_map_water.h"
#include "src/game/g_tex_scroll.h"
#include "src/game/sys/g_dt.h"
#include "src/map3d/clani.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "src/maplibs/water/zu_water.h"
#include "src/nr/nr_allocator.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_updater.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

// The step and the draw run over every point of a surface, row by row, alike
// for every row: a surface of up to 16,384 points, stepped up to 16 times a
// frame, costs tens of milliseconds. Surfaces up to this many points (wide
// enough for three bands of columns) are stepped and drawn; the larger ones
// are bound, tested, dropped on and released only. The fuzzer moves what it
// mutates into the smaller ones.
constexpr int kDrawnPointsMax = 320;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The draw streams rows to VU1 through the packet pool and task layer;
    // the main thread runs below the task thread, as the system's does, so
    // that the queued transfers run when it waits for them.
    FuzzStartDisplay();
    ChangeThreadPriority(0, 41);
    UpdaterInit();
    TexInit();
    FuzzStartMapScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint32_t ENTRY = 24100;
    if (FuzzDarWrap(data, size, ENTRY, 0)) {
        const uint32_t ids_bytes[3] = {1, MAP_ELEMENT_WATER, ENTRY};
        void* ids = FuzzCopyIn(reinterpret_cast<const uint8_t*>(ids_bytes), sizeof ids_bytes);
        MapSceneObject* scene = NR::ZuMallocNew<MapSceneObject>(1);
        scene->CreateSceneFromIdsFile(ids);
        gSetDT(1.0f / 30.0f);
        gMapWaterSetForcePitchingFlag(1);
        // One step: every later one runs the same simulation over every point
        // of every surface, up to 16 times a frame on a damaged speed.
        gTexScrollUpdate();
        // The step passes over free entries: the larger surfaces are taken
        // out of the table for it and put back.
        MapWaterEntry* table = const_cast<MapWaterWork*>(gMapWaterGetWork())->tblWater;
        zuWaterVU1* unstepped[MAP_WATER_MAX] = {};
        for (int h = 0; h < MAP_WATER_MAX; h++) {
            zuWaterVU1* w = table[h].pWater;
            if (w && w->GetStepU() * w->GetStepV() > kDrawnPointsMax) std::swap(unstepped[h], table[h].pWater);
        }
        gMapWaterUpdate();
        for (int h = 0; h < MAP_WATER_MAX; h++)
            if (unstepped[h]) table[h].pWater = unstepped[h];
        for (int h = 0; h < MAP_WATER_MAX; h++) {
            const zuWaterVU1* w = gMapWaterGetWork()->tblWater[h].pWater;
            gMapWaterSetDisplayFlag(h, w && w->GetStepU() * w->GetStepV() <= kDrawnPointsMax);
        }
        gMapWaterDraw();
        TaskPause();
        TaskStart();
        for (int h = 0; h < gMapWaterGetNum() && h < MAP_WATER_MAX; h++) {
            float pos[3] = {static_cast<float>(h), -5.0f, 3.0f}, velo[3] = {0.0f, 10.0f, 0.0f};
            (void)gMapWaterCheckWaterByPoint(pos, velo);
            gMapWaterDropByPosition(h, pos, 1.0f);
            gMapWaterDrop(h, h, h, 1.0f);
        }
        gMapWaterSetForcePitchingFlag(0);
        gMapWaterRelease();
        gTexScrollRelease();
        scene->~MapSceneObject();
        zuFree(scene);
        FuzzFree(ids);
    }
    FuzzDarRelease();
    return 0;
}
