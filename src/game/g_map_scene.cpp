/*
 * Loads maps into four slots, builds the 3D scene of one of them and steps it once a frame. A
 * request takes a free slot and queues its archive with a marker; map_dar_add_func later fills in
 * the slot's index file pointer, and check_requests settles requests whose marker passes without
 * one. A change is then built by gMapSceneUpdate, while a plain read stays unbuilt until
 * gMapSceneSetUpdateFlag switches it on. The state lives in s_Work, and gMapSceneInit has to run
 * before the first request because it sets the "none" values and registers the archive callback.
 */
#include "src/game/g_map_scene.h"

#include <cstdio>

#include "src/game/g_cloth.h"
#include "src/game/g_map_camera.h"
#include "src/game/g_map_effect.h"
#include "src/game/g_map_emitter.h"
#include "src/game/g_map_event.h"
#include "src/game/g_map_grid.h"
#include "src/game/g_map_hit.h"
#include "src/game/g_map_light.h"
#include "src/game/g_map_sound.h"
#include "src/game/g_map_table.h"
#include "src/game/g_map_water.h"
#include "src/game/g_shadow.h"
#include "src/game/g_tex_scroll.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_data.h"
#include "zu/sys/zu_memory.h"

namespace {

MapSceneWork s_Work;

constexpr int MAP_DAR_KIND = 3;
// The archive load and its sync marker use the same priority, so the marker stays behind the load
// it reports on.
constexpr int MAP_LOAD_PRI = 1;
constexpr float SKY_TURN_PER_MINUTE = 0.10471974f;   // pi / 30: radians per second for one turn a minute

MapSceneObject* new_scene(int map_id) { return NR::ZuMallocNew<MapSceneObject>(map_id); }

// Counterpart of new_scene: the object lives in zu heap memory, so its destructor is run by hand
// and the block goes back through zuFree, not delete.
void delete_scene(MapSceneObject* scene) {
    if (!scene) return;
    scene->~MapSceneObject();
    zuFree(scene);
}

bool valid_slot(int handle) { return handle >= 0 && handle < MAP_SCENE_SLOT_NUM; }

// The first slot with nothing requested in it; -1 when all four are in use
// (handing out slot 0 again would lose its map without releasing it).
int dar_work_alloc() {
    // A slot counts as free only when three fields are empty: id marks a load still on its way,
    // ptr an index file that has come, and pScene alone marks a loose-file scene, which has
    // neither.
    for (int i = 0; i < MAP_SCENE_SLOT_NUM; i++)
        if (!s_Work.tblDarInfo[i].ptr && s_Work.tblDarInfo[i].id == 0 && !s_Work.tblDarInfo[i].pScene) return i;
    std::fprintf(stderr, "gMapScene: all %d map slots are in use; request refused\n", MAP_SCENE_SLOT_NUM);
    return -1;
}

// A map without an archive in the packed data file (data id 0: it is read
// from loose files) cannot be requested here; nothing would ever arrive.
bool has_archive(int data_id, int map_id) {
    if (data_id > 0) return true;
    std::fprintf(stderr, "gMapScene: map %d has no archive (data id %d); request refused\n", map_id, data_id);
    return false;
}

// Queues a slot's archive and the marker that tells when it has come.
void queue_archive(int slot, int data_id) {
    // The load has to be queued before the marker. A marker ahead of it could pass first, and
    // check_requests would then drop a request whose archive was still coming.
    gDataLoad(FK_DAR, MAP_LOAD_PRI, static_cast<u_int>(data_id));
    s_Work.syncLoad[slot] = gDataLoadSyncSet(MAP_LOAD_PRI);
}

// Empties the slot's fields without freeing anything: the caller deletes the scene and gives back
// the archive first, since both pointers are lost here. syncLoad is reset separately.
void clear_slot(DarInfo* d) {
    d->pScene = nullptr;
    d->ptr = nullptr;
    d->id = 0;
    d->bEnable = 0;
    d->idMap = -1;
}

// Whether `data` lies in the archive loaded for data id `id`.
bool archive_holds(int id, const void* data) {
    const auto* base = static_cast<const unsigned char*>(DataAddress(id));
    const auto* p = static_cast<const unsigned char*>(data);
    // The range is half open: with a base of 0x1000 and a size of 0x200, 0x11FF is inside and
    // 0x1200 is not. An archive without an address holds nothing.
    return base && p >= base && p < base + DataSize(id);
}

// A request for an archive another slot already holds brings no new index
// file (the archive is registered once): it shares that slot's.
bool share_index_file(int slot) {
    DarInfo* d = &s_Work.tblDarInfo[slot];
    for (const DarInfo& other : s_Work.tblDarInfo) {
        // Skips the slot itself, slots on other archives, and slots that are still waiting and so
        // have no pointer to lend.
        if (&other == d || other.id != d->id || !other.ptr) continue;
        d->ptr = other.ptr;
        return true;
    }
    return false;
}

// A request whose archive never brought an index file (the read failed, or
// the archive has none) is dropped, so that no change waits for ever. Only
// this slot's own reference to its archive is given back.
void drop_failed_request(int slot) {
    DarInfo* d = &s_Work.tblDarInfo[slot];
    // The message comes first because it needs the data id and the archive's address, which the
    // steps below give up.
    std::fprintf(stderr, "gMapScene: map archive (data id %d) %s; request dropped\n", d->id,
                 DataAddress(d->id) ? "holds no index file" : "could not be read");
    if (d->id != 0) gDataFree(static_cast<u_int>(d->id));
    delete_scene(d->pScene);
    clear_slot(d);
    s_Work.syncLoad[slot] = -1;
    if (s_Work.idxLastReadDarInfo == slot) {
        s_Work.idxLastReadDarInfo = -1;
        // The pending change was waiting for this slot; left set, it would keep gMapSceneGetStatus
        // at 2 with nothing to arrive.
        s_Work.bNowChange = 0;
    }
    if (s_Work.idxActiveDarInfo == slot) s_Work.idxActiveDarInfo = -1;
}

// Settles each slot's marker. Free slots and slots with an index file need none; for the rest, a
// passed marker means the load is over, so the slot either shares another's index file or is
// dropped. Runs from both gMapSceneUpdate and gMapSceneGetStatus, so a caller that only polls the
// status also gets failed requests cleared.
void check_requests() {
    for (int i = 0; i < MAP_SCENE_SLOT_NUM; i++) {
        // A reference, so the assignments below write straight back to syncLoad.
        s32& code = s_Work.syncLoad[i];
        if (s_Work.tblDarInfo[i].id == 0) {
            code = -1;
            continue;
        }
        if (s_Work.tblDarInfo[i].ptr) {
            code = -1;
            continue;
        }
        if (code == -1) {   // the ring was full when the load was queued
            // A marker queued late still works, since it lands behind the archive that was queued
            // earlier.
            code = gDataLoadSyncSet(MAP_LOAD_PRI);
            continue;
        }
        if (gDataLoadSync(code)) continue;
        // The load has passed: this slot holds its own reference now.
        if (!share_index_file(i)) drop_failed_request(i);
    }
}

// Builds the scene object a read request created earlier; the slot must have both its scene and
// its index file. The current map and scene are set before the build, so code called during it
// already sees this map.
void build_slot(int slot) {
    DarInfo* d = &s_Work.tblDarInfo[slot];
    s_Work.idxActiveDarInfo = slot;
    s_Work.idCurrentMap = d->idMap;
    s_Work.pCurrentScene = d->pScene;
    d->pScene->CreateSceneFromIdsFile(d->ptr);
    // Selected after the build because the camera module was emptied when the map was switched
    // off.
    if (d->idxCamera >= 0) gMapCameraSetActive(d->idxCamera);
}

}  // namespace

// ---- scene object

MapSceneObject::MapSceneObject(int map_id)
    : m_pIdsData(nullptr),
      m_pGroupData(nullptr),
      m_pSeData(nullptr),
      m_pEventCameraData(nullptr),
      m_pEventGroupFlag(nullptr),
      m_idMap(map_id),
      m_idForceLoadingSeaMovie(0),
      m_bFadeControl(0) {
    for (int i = 0; i < MAP_SCENE_MODEL_SLOT_NUM; i++) {
        m_ptblSubCharacter[i] = nullptr;
        m_ftblSkyModelRotateSpeed[i] = 0.0f;
    }
    // Default minutes per turn for the sky models in slots 2, 5 and 6; the other slots start at 0
    // and stand still.
    m_ftblSkyModelRotateSpeed[2] = 30.0f;
    m_ftblSkyModelRotateSpeed[5] = 8.0f;
    m_ftblSkyModelRotateSpeed[6] = 3.0f;
    for (MapSceneFadeInfo& f : m_AttrFadeInfo) f = {0, 0.0f, 0.0f};
}

MapSceneObject::~MapSceneObject() { ReleaseAllData(); }

// Also forgets the index file data, which ReleaseElements keeps. The pointers are only cleared,
// not freed: the memory belongs to the archive or to m_mapBinaryData.
void MapSceneObject::ReleaseAllData() {
    ReleaseElements();
    m_bFadeControl = 0;
    m_pIdsData = nullptr;
    m_pGroupData = nullptr;
    m_pSeData = nullptr;
}

// Frees what was built but leaves the object usable, so the same map can be built again later.
// Order matters: shadow and cloth entries refer to the characters and go before the characters
// themselves.
void MapSceneObject::ReleaseElements() {
    CallbackSceneReleased();
    gMapEffectResetCharaRender();
    for (SubCharacter* sc : m_listShadowingSubCharacter) gDelShadowCharacterID(sc, 0);
    m_listShadowingSubCharacter.clear();
    for (SubCharacter* sc : m_listSubCharacter) {
        gClothDelCharacter(sc);
        SCDeleteCharacter(sc);
    }
    m_listSubCharacter.clear();
    for (SubCharacter* sc : m_listModelSC) gSlgModelDelete(sc);
    m_listModelSC.clear();
    for (auto& [path, entry] : m_mapBinaryData) {
        // An archive is unregistered while its memory still exists, and only then is the file
        // freed, followed by its entry.
        if (entry->dar) DarDel(entry->ptr);
        zuFree(entry->ptr);
        zuFree(entry);
    }
    m_mapBinaryData.clear();
    // These slots and the semi-transparent list hold plain pointers that are not deleted here;
    // they are cleared so that nothing reaches a deleted model.
    for (SubCharacter*& sc : m_ptblSubCharacter) sc = nullptr;
    m_listAutoSemiTransSubCharacter.clear();
}

// Advances the scene by one frame: cameras, lights and characters first, then the turning sky
// models, then the fade models if fading is enabled.
void MapSceneObject::Update() {
    const float dt = gGetDT();
    CallbackSceneUpdated();
    gMapCameraEvaluateAlgorithm();
    gMapCameraUpdateMatrix();
    gMapLightApplyAll();
    for (SubCharacter* sc : m_listSubCharacter) SCUpdate(sc);
    static const int rotating[] = {2, 5, 6, 7, 8, 9, 10, 11};
    // The speed is minutes per turn, so larger is slower: 30 gives 0.10472 / 30 = 0.00349 radians
    // a second, a full turn in 1800 seconds.
    for (int slot : rotating) {
        SubCharacter* sc = m_ptblSubCharacter[slot];
        // A value of 0 stands for a model that does not turn.
        if (sc && m_ftblSkyModelRotateSpeed[slot] != 0.0f)
            SCAddRotY(sc, dt * SKY_TURN_PER_MINUTE / m_ftblSkyModelRotateSpeed[slot]);
    }
    if (!m_bFadeControl) return;
    for (int k = 0; k < MAP_SCENE_FADE_NUM; k++) {
        // Fade model k sits in slot 14 + k. An empty slot is passed over without moving its alpha.
        SubCharacter* sc = m_ptblSubCharacter[14 + k];
        MapSceneFadeInfo& f = m_AttrFadeInfo[k];
        if (!sc) continue;
        if (f.up) {
            // The exact comparison works because the clamp below stores exactly 1.0; a finished
            // fade then costs no further alpha calls. Fading out does the same with 0.0.
            if (f.alpha == 1.0f) continue;
            f.alpha += f.velo * dt;
            if (f.alpha > 1.0f) f.alpha = 1.0f;
        } else {
            if (f.alpha == 0.0f) continue;
            f.alpha += f.velo * dt;
            if (f.alpha < 0.0f) f.alpha = 0.0f;
        }
        SCSetAlpha(sc, f.alpha);
    }
}

// ---- manager

void gMapSceneInit() {
    MapSceneWork& w = s_Work;
    for (int i = 0; i < MAP_SCENE_SLOT_NUM; i++) {
        DarInfo& d = w.tblDarInfo[i];
        clear_slot(&d);
        d.idxCamera = -1;
        w.syncLoad[i] = -1;
    }
    // Zero would mean slot 0 or map 0, so -1 has to be written for "none".
    w.idxActiveDarInfo = -1;
    w.idxLastReadDarInfo = -1;
    w.idCurrentMap = -1;
    w.idNextScene = -1;
    w.bNowChange = 0;
    w.count = 60;
    w.fadeFrame = 60;
    w.frameCount = 0;
    w.pCurrentScene = nullptr;
    w.pBackgroundScene = nullptr;
    w.pSeaMpeg = nullptr;
    w.pMpegObjectOwner = nullptr;
    gMapCameraInit();
    gMapLightInit();
    gMapEventInit();
    gMapWaterInit();
    gTexScrollInit();
    gMapSoundInit();
    gMapEffectInit();
    gMapHitInit();
    DarAddKindFunc(MAP_DAR_KIND, map_dar_add_func, map_dar_del_func);
}

// Requests a map that gMapSceneUpdate builds by itself once the index file is there. Returns the
// slot, or -1 with the state untouched when there is no archive or no free slot.
int gMapSceneChangeFromMapID(int id) {
    const int file = gMapGetFileIDFromMapID(id);
    if (!has_archive(file, id)) return -1;
    const int slot = dar_work_alloc();
    if (slot < 0) return -1;
    DarInfo* d = &s_Work.tblDarInfo[slot];
    s_Work.idxLastReadDarInfo = slot;
    s_Work.idxActiveDarInfo = slot;
    d->idMap = static_cast<s16>(id);
    d->id = file;
    queue_archive(slot, file);
    s_Work.count = s_Work.fadeFrame;
    s_Work.idNextScene = id;
    s_Work.bNowChange = 1;
    return slot;
}

namespace {
// Requests a map without showing it: the scene object is created now but stays empty until
// gMapSceneSetUpdateFlag builds it.
int read_request(int map_id, int file) {
    if (!has_archive(file, map_id)) return -1;
    const int slot = dar_work_alloc();
    if (slot < 0) return -1;
    DarInfo* d = &s_Work.tblDarInfo[slot];
    s_Work.idxLastReadDarInfo = slot;
    d->id = file;
    d->pScene = new_scene(map_id);
    d->idMap = static_cast<s16>(map_id);
    queue_archive(slot, file);
    s_Work.idNextScene = map_id;
    // Keeps gMapSceneUpdate from building this map as soon as its archive arrives.
    s_Work.bNowChange = 0;
    return slot;
}
}  // namespace

int gMapSceneReadFromMapID(int map_id) { return read_request(map_id, gMapGetFileIDFromMapID(map_id)); }

int gMapSceneReadFromMapID2(int map_id) {
    // A nonzero diff file is loaded in place of the map's usual archive; 0 means the map has none.
    const int diff = gMapGetDiffFileIDFromMapID(map_id);
    return read_request(map_id, diff != 0 ? diff : gMapGetFileIDFromMapID(map_id));
}

int gMapSceneReadFromDarID(unsigned int id) {
    if (!has_archive(static_cast<int>(id), -1)) return -1;
    const int slot = dar_work_alloc();
    if (slot < 0) return -1;
    s_Work.idxLastReadDarInfo = slot;
    s_Work.tblDarInfo[slot].id = static_cast<s32>(id);
    queue_archive(slot, static_cast<int>(id));
    // Only the archive is known here, not the map, so the scene is later built with map id -1.
    s_Work.idNextScene = -1;
    s_Work.bNowChange = 1;
    return slot;
}

// Builds a loaded map or takes its elements down, keeping the scene object and index file for
// another build. A call made before the index file has arrived is ignored, so wait until
// gMapSceneGetStatus gives 1.
void gMapSceneSetUpdateFlag(int handle, int true_or_false) {
    if (!valid_slot(handle)) return;
    DarInfo* d = &s_Work.tblDarInfo[handle];
    // Reduced to 0 or 1 so that it compares properly with bEnable; a flag of 5 counts as already
    // on.
    const s8 flag = true_or_false != 0;
    if (!d->ptr || d->bEnable == flag || !d->pScene) return;
    d->bEnable = flag;
    if (!flag) {
        // Read before the release below empties the camera module; build_slot selects it again.
        d->idxCamera = static_cast<s8>(gMapCameraGetActive());
        d->pScene->ReleaseElements();
        call_release_function_all();
        return;
    }
    const int active = s_Work.idxActiveDarInfo;
    // The per-map modules are shared between slots, so the active map is taken down before another
    // is built.
    if (active != handle && active != -1) {
        if (MapSceneObject* other = s_Work.tblDarInfo[active].pScene) other->ReleaseElements();
        call_release_function_all();
    }
    build_slot(handle);
}

// Returns 2 while a change is pending, whatever the handle; otherwise 1 once the slot's index file
// is there, and 0 for a slot that is empty, still loading or out of range.
int gMapSceneGetStatus(int handle) {
    check_requests();
    if (s_Work.bNowChange) return 2;
    if (!valid_slot(handle)) return 0;
    return s_Work.tblDarInfo[handle].ptr ? 1 : 0;
}

// Blocks until loading is done, then runs one update, which builds a pending change at once.
void gMapSceneWaitLoading() {
    gDataWaitLoading();
    gMapSceneUpdate();
}

void gMapSceneUpdate() {
    MapSceneWork& w = s_Work;
    check_requests();
    if (w.bNowChange) {
        const int slot = w.idxLastReadDarInfo;
        if (!valid_slot(slot)) {
            w.bNowChange = 0;
            return;
        }
        DarInfo* d = &w.tblDarInfo[slot];
        // Still loading: the whole frame's scene update is skipped until the index file comes.
        if (!d->ptr) return;
        // The modules are emptied before the new scene fills them; released afterwards, they would
        // lose the new map's data.
        if (w.idCurrentMap >= 0) call_release_function_all();
        w.bNowChange = 0;
        w.idCurrentMap = w.idNextScene;
        MapSceneObject* scene = new_scene(w.idNextScene);
        w.pCurrentScene = scene;
        scene->CreateSceneFromIdsFile(d->ptr);
        // A slot that already held a scene object (a read request turned
        // into a change) keeps it only until it is replaced here.
        if (d->pScene && d->pScene != scene) delete_scene(d->pScene);
        d->pScene = scene;
        d->bEnable = 1;
        w.idxActiveDarInfo = slot;
        d->idMap = static_cast<s16>(w.idNextScene);
        return;
    }
    gTexScrollUpdate();
    gMapWaterUpdate();
    if (w.pCurrentScene) w.pCurrentScene->Update();
    gMapSoundUpdate();
    gMapEffectUpdate();
}

// Frees a slot in any state, including one still loading. The scene goes before the archive it was
// built from.
void gMapSceneDelete(int map_handle) {
    if (!valid_slot(map_handle)) return;
    DarInfo* d = &s_Work.tblDarInfo[map_handle];
    if (d->pScene) {
        // Cleared before the object is deleted, or the next gMapSceneUpdate would use freed
        // memory.
        if (s_Work.pCurrentScene == d->pScene) s_Work.pCurrentScene = nullptr;
        // Loose-file reads share one scene object between their slots.
        for (DarInfo& other : s_Work.tblDarInfo)
            if (&other != d && other.pScene == d->pScene) clear_slot(&other);
        delete_scene(d->pScene);
    }
    if (d->id != 0) gDataFree(static_cast<u_int>(d->id));
    clear_slot(d);
    s_Work.syncLoad[map_handle] = -1;
    if (s_Work.idxLastReadDarInfo == map_handle) {
        s_Work.idxLastReadDarInfo = -1;
        s_Work.bNowChange = 0;   // the change it waited for is gone
    }
    if (s_Work.idxActiveDarInfo == map_handle) s_Work.idxActiveDarInfo = -1;
    call_release_function_all();
}

void gMapSceneRelease() {
    for (int i = 0; i < MAP_SCENE_SLOT_NUM; i++) gMapSceneDelete(i);
    s_Work.idCurrentMap = -1;
    s_Work.pSeaMpeg = nullptr;
    s_Work.idxActiveDarInfo = -1;
    s_Work.idxLastReadDarInfo = -1;
    s_Work.idNextScene = -1;
    call_release_function_all();
    // Unregistered last, so the callback is still in place while the slots give back their
    // archives.
    DarDelKindFunc(MAP_DAR_KIND);
}

// Builds at once from loose files. The slot keeps id 0 and no index file, so check_requests leaves
// it alone and pScene is what marks it as taken. An existing current scene is reused, not
// replaced.
void gMapSceneReadFromPrefix(const char* prefix) {
    const int slot = dar_work_alloc();
    if (slot < 0) return;
    s_Work.idxLastReadDarInfo = slot;
    s_Work.idxActiveDarInfo = slot;
    const int map_id = prefix ? gMapGetMapIDFromScenePrefix(prefix) : -1;
    s_Work.idCurrentMap = map_id;
    DarInfo* d = &s_Work.tblDarInfo[slot];
    d->idMap = static_cast<s16>(map_id);
    if (!s_Work.pCurrentScene) s_Work.pCurrentScene = new_scene(static_cast<s16>(map_id));
    d->pScene = s_Work.pCurrentScene;
    d->bEnable = 1;
    s_Work.pCurrentScene->CreateSceneFromPrefix(prefix);
}

int gMapSceneGetCurrentMapID() { return s_Work.idCurrentMap; }
int gMapGetActiveHandle() { return s_Work.idxActiveDarInfo; }

void gMapSceneEnableLightOnly(int handle) {
    if (!valid_slot(handle) || !s_Work.tblDarInfo[handle].pScene) return;
    s_Work.tblDarInfo[handle].pScene->EnableLightOnly();
}

// Each index file goes to the slots whose requested archive holds it, so a
// request made before an earlier one has arrived leaves both maps whole.
int map_dar_add_func(void* data) {
    // Two slots waiting for the same archive both get the pointer in this one call. Slots already
    // served are left as they are.
    for (DarInfo& d : s_Work.tblDarInfo)
        if (d.id != 0 && !d.ptr && archive_holds(d.id, data)) d.ptr = data;
    return 1;
}

int map_dar_del_func(void*) { return 1; }

// Empties the per-map modules only. Models belong to the scene object and go through
// ReleaseElements.
void call_release_function_all() {
    gMapEffectRelease();
    gMapEmitterRelease();
    gMapGridRelease();
    gMapSoundRelease();
    gMapWaterRelease();
    gMapHitRelease();
    gMapEventRelease();
    gMapLightRelease();
    gMapCameraRelease();
    gTexScrollRelease();
}

const MapSceneWork* gMapSceneGetWork() { return &s_Work; }
MapSceneWork* map_scene_work() { return &s_Work; }
