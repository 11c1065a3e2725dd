// Map archives: the index file (kind 3) and the element files it names
// (models, group info, lights, event points, map elements, event-group
// flags, clouds), built into a scene and queried as the game does.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "src/game/g_event_map.h"
#include "src/game/g_map_event.h"
#include "src/game/g_map_light.h"
#include "src/game/g_map_scene.h"
#include "src/map3d/clani.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "src/nr/nr_allocator.h"
#include "src/sys/s_dar.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartMapScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    void* dar = FuzzCopyIn(data, size);
    if (DarAddSize(dar, static_cast<u_int>(size)) == 0) {
        // The first kind-3 entry of the table is the index file.
        FuzzBytes in(data, size);
        for (int i = 0; i < 5; i++) in.u32();
        const uint32_t n_data = in.u32();
        const uint32_t table = in.u32();
        void* ids = nullptr;
        for (uint32_t i = 0; i < n_data && i < 64 && !ids; i++) {
            const uint64_t at = uint64_t{table} + 16u * i;
            if (at + 16 > size) break;
            FuzzBytes row(data + at, 16);
            const uint32_t no = row.u32();
            if (row.u32() == 3) ids = DarDataAddress(no);
        }
        if (ids) {
            MapSceneObject* scene = NR::ZuMallocNew<MapSceneObject>(1);
            scene->CreateSceneFromIdsFile(ids);
            gMapLightApplyAll();
            for (int i = 0; i < gMapLightGetNum() && i < 256; i++) {
                zuFVec c;
                gMapLightGetColor(i, &c);
            }
            for (int i = 0; i < gMapEventGetNum() && i < 256; i++) {
                zuFVec p;
                gMapEventGetPositionFromIndex(i, &p);
                (void)gMapEventGetType(i);
            }
            for (int i = 0; i < gEventGetMapElementNum() && i < 256; i++) (void)gEventGetMapElementData(i);
            for (int i = 0; i < gMapSceneGetEventGroupNum() && i < 128; i++) (void)gMapSceneGetEventGroupFlag(i);
            scene->~MapSceneObject();
            zuFree(scene);
            // What the scene bound stays with the element managers until the
            // release list runs, as it does when the game releases a map.
            call_release_function_all();
        }
        DarDel(dar);
    }
    FuzzFree(dar);
    return 0;
}
