// Building a map scene from its index file: each element either becomes a
// scene character (a fixed model slot or a placed object), is kept by the
// scene, or is handed to the module that owns its format. Element data stay
// in the archive and are used in place.
#include <cstdio>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "src/game/g_event_map.h"
#include "src/game/g_map_camera.h"
#include "src/game/g_map_effect.h"
#include "src/game/g_map_emitter.h"
#include "src/game/g_map_event.h"
#include "src/game/g_map_grid.h"
#include "src/game/g_map_hit.h"
#include "src/game/g_map_light.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_map_sound.h"
#include "src/game/g_map_water.h"
#include "src/game/g_tex_scroll.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/sys/s_dar.h"

namespace {

// Walks an index of type and id pairs, resolves each id to its data through the archive registry,
// and lets one switch decide which slot, list or module receives it. Elements are handled strictly
// in index order, and some depend on earlier ones: the ground model looks at the group data
// already found, and water scrolls attach to slot models that already exist. Characters land both
// in a general list and, for fixed parts, in a slot table. Small queries at the end read the same
// index again for lights or sound data.
constexpr u32 PRI_MAP = 0x3000;
constexpr u32 PRI_TRANSPARENCY = 0x8000;
constexpr u32 PRI_SKY = 0x2001;
constexpr u32 PRI_SHADOW = 0x5000;
constexpr u32 PRI_SKY2 = 0x1000;
constexpr u32 PRI_SKY3 = 0x2002;
constexpr u32 PRI_SKY4 = 0x2003;
constexpr u32 PRI_CLOUD_SHADOW = 0x5001;
constexpr u32 PRI_ADD_COLOR = 0x9000;
constexpr u32 PRI_FADE = 0x9000;
constexpr u32 PRI_OBJECT = 0x6000;

constexpr int WATER_TYPE_MESH = 0;
constexpr int WATER_TYPE_SCROLL = 1;
constexpr u32 WATER_FLAG_SCROLL = 1u << 2;

// A marker of -1 rather than null, handed to SCCreateCharacter by each model created through
// create_model.
void* const NO_ANIME = reinterpret_cast<void*>(-1);

// Copies byte by byte because archive data may start at an address that is not a multiple of four.
u32 read_u32(const unsigned char* p) {
    u32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The element's data when it holds at least `need` bytes, else null (with a
// report: the scene goes on without it).
void* sized(void* data, s32 id, u32 need, const char* what) {
    // The size is looked up by id, not by pointer, so id must be the one that data was resolved
    // from.
    if (DarDataSize(static_cast<u_int>(id)) >= need) return data;
    std::fprintf(stderr, "CreateSceneFromIdsFile: %s (entry %d) holds %u bytes, fewer than %u; skipped\n", what, id,
                 DarDataSize(static_cast<u_int>(id)), need);
    return nullptr;
}

// Entries of an index file, as many as its archive entry holds.
u32 ids_count(const void* top) {
    // Data outside any archive carries no size and is taken as it is.
    if (!DarDataIsEntry(top)) return read_u32(static_cast<const unsigned char*>(top));
    const u32 size = DarDataSizeAt(top);
    const u32 count = size < 4 ? 0 : read_u32(static_cast<const unsigned char*>(top));
    // The count word takes the first 4 bytes and the rest is divided into whole entries. An
    // element of 4 + 10 * sizeof(TypesInfo) bytes that claims 12 entries yields 10, so the
    // callers' loops stay inside it.
    const u32 room = size < 4 ? 0 : (size - 4) / sizeof(TypesInfo);
    if (count <= room) return count;
    std::fprintf(stderr, "CreateSceneFromIdsFile: index file at 0x%08x lists %u elements, holds %u\n", EeAddr(top),
                 count, room);
    return room;
}

// Entry i starts right after the 4-byte count. There is no range check here, so i must be below
// what ids_count returned for the same data.
TypesInfo ids_entry(const void* top, u32 i) {
    TypesInfo t;
    std::memcpy(&t, static_cast<const unsigned char*>(top) + 4 + sizeof(TypesInfo) * i, sizeof t);
    return t;
}

}  // namespace

// Each character that gets created joins m_listSubCharacter, whether or not it also gets a slot; a
// failed creation leaves the list untouched.
SubCharacter* MapSceneObject::create_model(void* data, u32 priority) {
    SubCharacter* sc = SCCreateCharacter(priority, data, NO_ANIME);
    if (sc) m_listSubCharacter.push_back(sc);
    return sc;
}

// Storing into a slot replaces the pointer there, while the earlier character stays in
// m_listSubCharacter. If creation fails, the slot keeps its old value. The slot is not range
// checked; the callers here use 0 to 18.
SubCharacter* MapSceneObject::create_slot_model(int slot, void* data, u32 priority, bool lights) {
    SubCharacter* sc = create_model(data, priority);
    if (!sc) return nullptr;
    m_ptblSubCharacter[slot] = sc;
    if (lights) SCSetModelLightCheckCallback(sc, 1, gMapLightGetCallbackFunc(MAP_LIGHT_CALLBACKFUNC_NORMAL));
    return sc;
}

void MapSceneObject::place_object(void* data) {
    SubCharacter* sc = create_model(data, PRI_OBJECT);
    if (!sc) return;
    // The object stands at its placement through its position; its root bone
    // goes back to the origin.
    // A model the scene refused leaves the character without model work.
    ModelWork* mw = SCModelWorkAdr(sc);
    // Row 3 of the first matrix holds the translation. A root at (10, 0, 5) makes the character's
    // position (10, 0, 5) and is then zeroed; leaving it in place would apply the offset twice.
    zuMat* root = mw && ModelNSkeletons(data) > 0 ? ModelWorkMatrices(mw) : nullptr;
    if (root) {
        const zuFVec pos = {root->m[3][0], root->m[3][1], root->m[3][2], 1.0f};
        SCSetPos(sc, &pos);
        root->m[3][0] = root->m[3][1] = root->m[3][2] = 0.0f;
    }
    // Added even when there was no root matrix to move, so such an object is still in this list,
    // at its default position.
    m_listAutoSemiTransSubCharacter.push_back(sc);
}

void MapSceneObject::apply_cloud(const void* data) {
    // Read through a copy: an archive may place the entry at any byte.
    CloudData cloud;
    std::memcpy(&cloud, data, sizeof cloud);
    m_ftblSkyModelRotateSpeed[2] = cloud.ftblRoundTime[0];
    m_ftblSkyModelRotateSpeed[4] = 0.0f;
    // Slots 5 to 11 take ftblRoundTime[2] to [8], for example slot 7 takes [4]. Slot 2 took [0]
    // above, slot 4 is held at zero, and [1] is not used.
    for (int slot = 5; slot <= 11; slot++) m_ftblSkyModelRotateSpeed[slot] = cloud.ftblRoundTime[slot - 3];
}

// Works in two passes, first collecting the offsets of the entries and then binding them, so that
// a mesh may refer to a scroll entry that comes later in the element. Entries are passed on as
// pointers into data, which therefore has to stay loaded while the water is in use.
void MapSceneObject::bind_water(unsigned char* data, u32 size, SCFunc pre, SCFunc post) {
    MapWaterHeader h;
    if (size < sizeof h) {
        std::fprintf(stderr, "CreateSceneFromIdsFile: water element at 0x%08x: %u bytes, shorter than its header\n",
                     EeAddr(data), size);
        return;
    }
    std::memcpy(&h, data, sizeof h);
    // The entries as far as they lie inside the element.
    u32 offs[64];
    int n = 0;
    u32 off = sizeof h;
    for (int i = 0; i < h.numWater; i++) {
        // Each entry needs at least its 16-byte header. off never passes size, because total was
        // checked against the remainder, so this unsigned subtraction cannot wrap.
        if (size - off < 16) break;
        const u32 total = read_u32(data + off + 4);
        // The length at offset 4 includes the header itself. With 48 bytes left, a total of 64
        // ends the walk; a total below 16 ends it too, since zero would never advance.
        if (total < 16 || total > size - off) break;
        // Entries past the 64th are still stepped over but not kept, and n stays at 64.
        if (n < 64) offs[n++] = off;
        off += total;
    }
    if (n < h.numWater)
        std::fprintf(stderr, "CreateSceneFromIdsFile: water element at 0x%08x: %d of %d entries inside it\n",
                     EeAddr(data), n, h.numWater);
    for (int i = 0; i < n; i++) {
        unsigned char* entry = data + offs[i];
        const u32 type = read_u32(entry);
        // The meaning depends on the type: flag bits and an index for a mesh, or the value that
        // SCExistTexture looks for when the entry is a scroll.
        const u32 word = read_u32(entry + 12);
        if (type == WATER_TYPE_MESH) {
            if (word & WATER_FLAG_SCROLL) {
                // Bits 3 to 8 hold the index of the scroll entry. A word of 0x14 has bit 2 set and
                // gives 0x14 >> 3 = 2, so the mesh is paired with entry 2.
                const int k = static_cast<int>((word >> 3) & 0x3F);
                // offs is filled only up to n, so a larger index would read an offset that was
                // never written.
                if (k < n) {
                    gMapWaterBindBinaryWithTexScroll(entry, data + offs[k]);
                } else {
                    std::fprintf(stderr, "CreateSceneFromIdsFile: water mesh %d names scroll entry %d of %d\n", i, k, n);
                }
            } else {
                gMapWaterBindBinary(entry);
            }
        } else if (type == WATER_TYPE_SCROLL) {
            // A scroll is attached to each slot model that uses the texture. Models created after
            // this point, and placed objects, which have no slot, are not reached.
            for (SubCharacter* sc : m_ptblSubCharacter) {
                if (!sc || !SCExistTexture(sc, word, 1)) continue;
                gTexScrollBindBinary(sc, entry);
                SCSetPreDrawFunction(sc, pre);
                SCSetPostDrawFunction(sc, post);
            }
        }
    }
}

void MapSceneObject::create_event_objects() {
    for (int n = 0; n < GEVENT_MAP_ELEMENT_MAX; n++) {
        const GEventMapElement* e = gEventGetMapElementData(n);
        // val0 is an index into the map events; elements that name an invalid event are passed
        // over before their position is asked for.
        if (!e || gMapEventGetType(e->val0) == MAP_EVENT_INVALID) continue;
        if (e->type == 3) CreateCharacter(e->val0, e->val1);
        else if (e->type == 4) CreateObject(e->val0, e->val1);
    }
}

// Without group data only the ground model's first part group is drawn.
void MapSceneObject::create_ground_model(void* data, bool lights) {
    SubCharacter* sc = create_slot_model(0, data, PRI_MAP, lights);
    // A refused model leaves the character without a model work.
    ModelWork* mw = sc ? SCModelWorkAdr(sc) : nullptr;
    // With group data present all groups keep their draw flags. Otherwise group 0 stays on and 1
    // to groups - 1 are switched off, so a model with one group is unchanged.
    if (!mw || m_pGroupData) return;
    const int groups = ModelNGroups(data);
    for (int g = 1; g < groups; g++) ModelWorkSetGroupDrawFlag(mw, g, 0);
}

void MapSceneObject::CreateSceneFromIdsFile(const void* top) {
    // Stored before the null test, so passing null also makes later calls to ReCreateScene and
    // EnableLightOnly do nothing.
    m_pIdsData = const_cast<void*>(top);
    if (!top) return;
    bool lights = false, effects = false;
    const u32 count = ids_count(top);
    for (u32 i = 0; i < count; i++) {
        const TypesInfo t = ids_entry(top, i);
        void* data = DarDataAddress(static_cast<u_int>(t.id));
        if (!data) continue;
        switch (t.type) {
        case MAP_ELEMENT_GROUP_INFO:
            if (void* g = sized(data, t.id, sizeof(GroupInfo), "group info")) m_pGroupData = g;
            break;
        // The light callback is installed only if the group element came earlier in the index than
        // the model.
        case MAP_ELEMENT_MODEL: create_ground_model(data, m_pGroupData != nullptr); break;
        case MAP_ELEMENT_SKY: create_slot_model(2, data, PRI_SKY, false); break;
        case MAP_ELEMENT_SHADOW: create_slot_model(3, data, PRI_SHADOW, false); break;
        case MAP_ELEMENT_WATER:
            if (sized(data, t.id, sizeof(MapWaterHeader), "water"))
                bind_water(static_cast<unsigned char*>(data), DarDataSize(static_cast<u_int>(t.id)),
                           gTexScrollPreDrawFunction, gTexScrollPostDrawFunction);
            break;
        case MAP_ELEMENT_HIT: gMapHitBindBinary(data); break;
        case MAP_ELEMENT_CAMERA: gMapCameraBindBinary(data); break;
        case MAP_ELEMENT_LIGHT:
            gMapLightBindBinary(data);
            lights = true;
            break;
        case MAP_ELEMENT_SE:
            m_pSeData = data;
            gMapSoundBindBinary(data);
            break;
        case MAP_ELEMENT_EVENT_POINT: gMapEventBindBinary(data); break;
        case MAP_ELEMENT_EVENT_ELEMENT:
            gEventSetMapElement(data);
            create_event_objects();
            break;
        case MAP_ELEMENT_EFFECT:
            gMapEffectSetUp(data);
            effects = true;
            break;
        case MAP_ELEMENT_SKY2: create_slot_model(4, data, PRI_SKY2, false); break;
        case MAP_ELEMENT_SKY3: create_slot_model(5, data, PRI_SKY3, false); break;
        case MAP_ELEMENT_SKY4: create_slot_model(6, data, PRI_SKY4, false); break;
        case MAP_ELEMENT_CLOUD:
            if (void* c = sized(data, t.id, sizeof(CloudData), "cloud data")) apply_cloud(c);
            break;
        case MAP_ELEMENT_CLOUD_SHADOW: create_slot_model(12, data, PRI_CLOUD_SHADOW, false); break;
        case MAP_ELEMENT_EMITTER: gMapEmitterBindBinary(data); break;
        case MAP_ELEMENT_GRID: gMapGridBindBinary(data); break;
        case MAP_ELEMENT_TRANSPARENCY: create_slot_model(1, data, PRI_TRANSPARENCY, true); break;
        case MAP_ELEMENT_ADD_COLOR: create_slot_model(13, data, PRI_ADD_COLOR, true); break;
        case MAP_ELEMENT_EVENT_CAMERA: m_pEventCameraData = data; break;
        case MAP_ELEMENT_FADE1:
        case MAP_ELEMENT_FADE1 + 1:
        case MAP_ELEMENT_FADE1 + 2:
        case MAP_ELEMENT_FADE1 + 3:
        case MAP_ELEMENT_FADE1 + 4: {
            // The offset from the first fade type picks both slot and record: MAP_ELEMENT_FADE1 +
            // 2 gives k = 2, slot 16 and m_AttrFadeInfo[2].
            const int k = t.type - MAP_ELEMENT_FADE1;
            create_slot_model(14 + k, data, PRI_FADE, false);
            m_AttrFadeInfo[k] = {0, -1.0f, 0.0f};
            break;
        }
        case MAP_ELEMENT_EVENT_GROUP_FLAG:
            if (void* f = sized(data, t.id, sizeof(EventGroupDefaultFlags), "event group flags")) m_pEventGroupFlag = f;
            break;
        case MAP_ELEMENT_BATTLE_GRID: gMapGridBindEditerData(data); break;
        default:
            // Several types at or above MAP_ELEMENT_OBJECT may occur, one per object; unknown
            // types below it are ignored.
            if (t.type >= MAP_ELEMENT_OBJECT) place_object(data);
            break;
        }
    }
    // A scene whose index had no usable light element gets this fixed ambient light instead.
    if (!lights) {
        zuFVec ambient = {0.5f, 1.2f, 0.5f, 0.0f};
        gMapLightAddAmbient(&ambient);
    }
    if (!effects) gMapEffectSetUpNoEfct();
    CallbackSceneCreated();
}

// Runs the whole build again from the remembered index without releasing anything itself, so the
// old elements have to be gone and the index still loaded.
void MapSceneObject::ReCreateScene() { CreateSceneFromIdsFile(m_pIdsData); }

// Binds the light elements again and leaves the rest of the scene alone. No substitute ambient is
// added when there are none.
void MapSceneObject::EnableLightOnly() {
    if (!m_pIdsData) return;
    const u32 count = ids_count(m_pIdsData);
    for (u32 i = 0; i < count; i++) {
        const TypesInfo t = ids_entry(m_pIdsData, i);
        if (t.type != MAP_ELEMENT_LIGHT) continue;
        if (void* data = DarDataAddress(static_cast<u_int>(t.id))) gMapLightBindBinary(data);
    }
}

void MapSceneObject::ReCreateSE() {
    if (m_pSeData) gMapSoundBindBinary(m_pSeData);
}

void MapSceneObject::CreateCharacter(int, int) {}

void MapSceneObject::CreateObject(int idx, int model_id) {
    const float rot_y = gMapEventGetRotateYFromIndex(idx);
    SubCharacter* sc = gSlgModelCreate(model_id, 0, nullptr);
    if (!sc) return;
    zuFVec pos = {};
    gMapEventGetPositionFromIndex(idx, &pos);
    SCSetPosXYZ(sc, pos.x, pos.y, pos.z);
    SCSetRotXYZ(sc, 0.0f, rot_y, 0.0f);
    SCDisplaySwitch(sc, 1);
    // Kept apart from m_listSubCharacter, because this character comes from gSlgModelCreate and
    // not from create_model.
    m_listModelSC.push_back(sc);
}

void gMapSceneReCreateSE() {
    if (MapSceneObject* s = gMapSceneGetWork()->pCurrentScene) s->ReCreateSE();
}

// Looks in the slot that was read last, which need not be the current scene's. If the index has
// several sound elements the last one wins, and it may be null if its id does not resolve.
void* gMapSceneGetSeDataAddress() {
    const MapSceneWork* w = gMapSceneGetWork();
    const int slot = w->idxLastReadDarInfo;
    if (slot < 0 || slot >= MAP_SCENE_SLOT_NUM || !w->tblDarInfo[slot].ptr) return nullptr;
    const void* top = w->tblDarInfo[slot].ptr;
    const u32 count = ids_count(top);
    void* found = nullptr;
    for (u32 i = 0; i < count; i++) {
        const TypesInfo t = ids_entry(top, i);
        if (t.type == MAP_ELEMENT_SE) found = DarDataAddress(static_cast<u_int>(t.id));
    }
    return found;
}
