// Building a map scene from the converted element files of one map as they
// lie on the development host, one file per element, named after the map's
// scene prefix. Every file read is kept in the scene's element cache, which
// the scene frees with its elements; an archive requested twice is
// registered once.
#include <cstdio>
#include <cstring>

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
#include "src/game/g_map_table.h"
#include "src/map3d/debug/io.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_data.h"
#include "zu/cd/zu_hd.h"
#include "zu/sys/zu_memory.h"

namespace {

// Builds file paths from a map prefix, reads each file through a cache keyed by path, and passes
// the buffer to a model slot or to the module that uses it. The cache entry owns the buffer and
// records its size, how often it was requested and whether it was registered as an archive. The
// loaders run in a fixed order, because later ones look at what earlier ones left in the scene.
// Files that do not exist are skipped quietly. Prefixes and names from list files are checked
// before they become part of a path.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

using Path = MapSceneObject::Path;

constexpr u32 PRI_MAP = 0x3000;
constexpr u32 PRI_TRANSPARENCY = 0x8000;
constexpr u32 PRI_ADD_COLOR = 0x9000;
constexpr u32 PRI_SKY = 0x2001;
constexpr u32 PRI_SKY2 = 0x1000;
constexpr u32 PRI_SKY3 = 0x2002;
constexpr u32 PRI_SKY4 = 0x2003;
constexpr u32 PRI_SHADOW = 0x3000;
constexpr u32 PRI_CLOUD_SHADOW = 0x5001;
constexpr u32 PRI_FADE = 0x9000;
// One byte of the name buffer is reserved for the terminating NUL.
constexpr int LIST_NAME_MAX = MAP_LIST_NAME_SIZE - 1;

// Map file X of map p: works/conv/chara/p/pX.
Path map_file(const char* p, const char* x) {
    Path s = "works/conv/chara/";
    s += p;
    s += '/';
    s += p;
    s += x;
    return s;
}

// Archive file X of map p: works/conv/dar/pX.
Path dar_file(const char* p, const char* x) {
    Path s = "works/conv/dar/";
    s += p;
    s += x;
    return s;
}


// A prefix that could leave its folder is refused as a whole, once.
bool check_prefix(const char* prefix, const char* who) {
    if (gMapScenePathNameIsSafe(prefix)) return true;
    // A null prefix is replaced for the message, since printing a null string with %s is
    // undefined.
    std::fprintf(stderr, "%s: scene prefix \"%s\" refused\n", who, prefix ? prefix : "(null)");
    return false;
}

}  // namespace

// Counts non-empty lines, including those map_object_list_cut will drop, so the result is an upper
// bound for its table. For "a\n\n#b\nc" it gives 3, while the cut keeps 2.
int map_object_list_count(const char* text) {
    int n = 0;
    for (size_t i = 0; text[i]; i++)
        if ((i == 0 || text[i - 1] == '\r' || text[i - 1] == '\n') && text[i] != '\r' && text[i] != '\n') n++;
    return n;
}

// Cuts the text in place and stores pointers into it, so the text must be writable and must
// outlive names. Lines that start with '#' or contain no letter, such as "123", are dropped, as
// are names beyond max.
int map_object_list_cut(char* text, char** names, int max) {
    int n = 0;
    char* c = text;
    while (*c) {
        while (*c == '\r' || *c == '\n') *c++ = '\0';
        if (!*c) break;
        char* line = c;
        while (*c && *c != '\r' && *c != '\n') c++;
        // The step past the separator is taken only when there is one, so the scan cannot run
        // beyond the final NUL.
        if (*c) *c++ = '\0';
        if (line[0] == '#') continue;
        bool letter = false;
        for (const char* k = line; *k; k++) letter = letter || is_letter(*k);
        if (letter && n < max) names[n++] = line;
    }
    return n;
}

// Returns 1 with a name, -1 with a shortened name if the line was too long, and 0 at the end.
// *text moves past the line read, so the caller just calls again. The buffer must hold
// MAP_LIST_NAME_SIZE bytes; it is zeroed first, which also terminates the name.
int map_archive_list_next(const char** text, char* name) {
    std::memset(name, 0, MAP_LIST_NAME_SIZE);
    const char* c = *text;
    while (*c) {
        int len = 0;
        bool too_long = false;
        for (; *c && *c != '\n'; c++) {
            // Carriage returns are dropped, so lines ending in "\r\n" give the same name as lines
            // ending in "\n".
            if (*c == '\r') continue;
            if (len < MAP_LIST_NAME_SIZE - 1) name[len++] = *c;
            else too_long = true;
        }
        if (*c == '\n') c++;
        // An empty line leaves name still zeroed, so the search can go on with the next line.
        if (!len) continue;
        *text = c;
        return too_long ? -1 : 1;
    }
    *text = c;
    return 0;
}

// Accepts a single path component of limited length. Separators and colons are refused, and so are
// names made up of dots alone, such as "..", while "a..b" passes.
bool gMapScenePathNameIsSafe(const char* name) {
    if (!name || !name[0]) return false;
    const size_t len = std::strlen(name);
    if (len > LIST_NAME_MAX) return false;
    bool only_dots = true;
    for (size_t i = 0; i < len; i++) {
        const char c = name[i];
        if (c == '/' || c == '\\' || c == ':') return false;
        if (c != '.') only_dots = false;
    }
    return !only_dots;
}

// ---- element cache

namespace {
// Matches the start of a buffer only; a pointer into the middle of a file is not found. size may
// be null when the caller just wants to know whether the data is cached.
bool cached_size(const MapSceneObject* scene, const void* data, u32* size) {
    if (!scene) return false;
    for (const auto& [path, entry] : scene->m_mapBinaryData) {
        if (entry->ptr != data) continue;
        if (size) *size = entry->size;
        return true;
    }
    return false;
}
}  // namespace

// Tries the current scene first and then the scene of each archive slot, so data of a scene that
// is loaded but not current is found too.
bool gMapSceneLooseFileSize(const void* data, u32* size) {
    if (!data) return false;
    const MapSceneWork* w = gMapSceneGetWork();
    if (cached_size(w->pCurrentScene, data, size)) return true;
    for (const DarInfo& d : w->tblDarInfo)
        if (cached_size(d.pScene, data, size)) return true;
    return false;
}

SceneElementData* MapSceneObject::ReadBinary(const Path& path) {
    auto it = m_mapBinaryData.find(path);
    if (it != m_mapBinaryData.end()) {
        // A count above 1 tells read_archive that the file was handled before.
        it->second->count++;
        return it->second;
    }
    // A missing element is no error: ask first so that the host loader does
    // not report it.
    if (HdDataSize(path.c_str()) <= 0) return nullptr;
    void* data = Load0(path.c_str());
    if (!data) return nullptr;
    // Load0 rounds its buffer up; the elements are held to the file itself.
    int size = Load0Size(path.c_str());
    const int exact = zuHdSize(path.c_str());
    // If Load0Size reports 2048 and the file has 1990 bytes, 1990 is kept. When zuHdSize gives no
    // positive size, the buffer size stands.
    if (exact > 0 && exact < size) size = exact;
    // Zeroed memory leaves the dar and model marks off until a loader sets them.
    auto* entry = static_cast<SceneElementData*>(zuCalloc(1, sizeof(SceneElementData)));
    if (!entry) {
        zuFree(data);
        return nullptr;
    }
    entry->count = 1;
    entry->ptr = data;
    entry->size = size > 0 ? static_cast<u32>(size) : 0;
    m_mapBinaryData.emplace(path, entry);
    return entry;
}

// Frees the entry whatever its count, so no other user of the file may remain. The pointer is
// compared with the cache before it is followed, and an entry that is not there is left alone.
void MapSceneObject::ReleaseBinary(SceneElementData* entry) {
    if (!entry) return;
    bool found = false;
    for (auto it = m_mapBinaryData.begin(); it != m_mapBinaryData.end();) {
        if (it->second != entry) {
            ++it;
            continue;
        }
        it = m_mapBinaryData.erase(it);
        found = true;
    }
    if (!found) return;
    // The archive is unregistered while its memory still exists, and only if registering it had
    // succeeded.
    if (entry->dar) DarDel(entry->ptr);
    zuFree(entry->ptr);
    zuFree(entry);
}

SceneElementData* MapSceneObject::read_archive(const Path& path) {
    SceneElementData* e = ReadBinary(path);
    // Registers on the first read only; a later request gets the cached entry back as it is.
    if (!e || e->count != 1) return e;
    if (DarAdd(e->ptr) == 0) {
        e->dar = 1;
    } else {
        // The file stays in the cache with dar at 0, so its release will free it without calling
        // DarDel.
        std::fprintf(stderr, "CreateSceneFromPrefix: %s is no archive; not registered\n", path.c_str());
    }
    return e;
}

// Returns null both when the file is missing and when no character could be made; in the second
// case the file remains cached and marked as a model.
SubCharacter* MapSceneObject::read_slot_model(const Path& path, int slot, u32 priority, bool lights) {
    SceneElementData* e = ReadBinary(path);
    if (!e) return nullptr;
    e->model = 1;
    return create_slot_model(slot, e->ptr, priority, lights);
}

// ---- the loaders, in the order a scene is built

void MapSceneObject::LoadElements_Group(const char* p) {
    SceneElementData* e = ReadBinary(map_file(p, ".grp"));
    // Also clears the pointer when the file is missing or too short. create_ground_model tests it,
    // so this loader has to run before LoadElements_BG.
    m_pGroupData = e && e->size >= sizeof(GroupInfo) ? e->ptr : nullptr;
}

void MapSceneObject::LoadElements_BG(const char* p) {
    SceneElementData* e = ReadBinary(map_file(p, ".model"));
    if (!e) return;
    e->model = 1;
    create_ground_model(e->ptr, true);
    read_archive(dar_file(p, "_tex.dar"));
}

void MapSceneObject::LoadElements_Transparency(const char* p) {
    read_slot_model(map_file(p, "_transparency.model"), 1, PRI_TRANSPARENCY, true);
}

void MapSceneObject::LoadElements_AddColor(const char* p) {
    read_slot_model(map_file(p, "_addcolor.model"), 13, PRI_ADD_COLOR, true);
}

void MapSceneObject::LoadElements_Sky(const char* p) {
    read_slot_model(map_file(p, "_sky.model"), 2, PRI_SKY, false);
    read_slot_model(map_file(p, "_sky2.model"), 4, PRI_SKY2, false);
    // The slot advances only when a model was created. If _sky3 is missing, _sky4 takes slot 5 and
    // PRI_SKY3; if both exist they take slots 5 and 6.
    int slot = 5;
    for (int n = 3; n <= 4; n++) {
        char x[32];
        std::snprintf(x, sizeof x, "_sky%d.model", n);
        if (read_slot_model(map_file(p, x), slot, slot == 5 ? PRI_SKY3 : PRI_SKY4, false)) slot++;
    }
}

void MapSceneObject::LoadElements_Shadow(const char* p) {
    // The suffix is part of the folder name as well: prefix "m01" reads
    // works/conv/chara/m01kage/m01kage.model.
    Path path = "works/conv/chara/";
    path += p;
    path += "kage/";
    path += p;
    path += "kage.model";
    if (!read_slot_model(path, 3, PRI_SHADOW, false)) return;
    read_archive(dar_file(p, "kage_tex.dar"));
}

void MapSceneObject::LoadElements_Objects(const char* p) {
    const Path list_path = map_file(p, "_object.list");
    if (HdDataSize(list_path.c_str()) <= 0) return;
    char* text = static_cast<char*>(Load0(list_path.c_str()));
    if (!text) return;
    // Load0 leaves zeros past the file, so the text ends at its first NUL.
    const int max = map_object_list_count(text);
    // Room for at least one pointer is requested, so a null result means that memory ran out and
    // not that the list was empty.
    char** table = static_cast<char**>(zuCalloc(max > 0 ? max : 1, sizeof(char*)));
    const int n = table ? map_object_list_cut(text, table, max) : 0;
    for (int k = 0; k < n; k++) {
        if (!gMapScenePathNameIsSafe(table[k])) {
            std::fprintf(stderr, "CreateSceneFromPrefix: %s: object name \"%s\" refused\n", list_path.c_str(), table[k]);
            continue;
        }
        Path path = "works/conv/chara/";
        path += p;
        path += '/';
        path += table[k];
        path += ".model";
        // A name listed twice shares one cached file but is placed as two characters.
        SceneElementData* e = ReadBinary(path);
        if (!e) continue;
        e->model = 1;
        place_object(e->ptr);
    }
    zuFree(table);
    // The names in the table point into this text, so it is freed only after the loop is done with
    // them.
    zuFree(text);
}

void MapSceneObject::LoadElements_CloudShadow(const char* p) {
    read_slot_model(map_file(p, "_cloudshadow.model"), 12, PRI_CLOUD_SHADOW, false);
}

void MapSceneObject::LoadElements_Texture(const char* p) { read_archive(dar_file(p, "_spheremap_tex.dar")); }

void MapSceneObject::LoadElements_Water(const char* p) {
    SceneElementData* e = ReadBinary(map_file(p, ".wat"));
    if (!e || e->size < sizeof(MapWaterHeader)) return;
    // The scroll goes onto slot models made so far, which is why the model loaders come earlier in
    // CreateSceneFromPrefix.
    bind_water(static_cast<unsigned char*>(e->ptr), e->size, pre_func_draw_scroll, post_func_draw_scroll);
}

void MapSceneObject::LoadElements_Hit(const char* p) {
    if (SceneElementData* e = ReadBinary(map_file(p, ".hit"))) gMapHitBindBinary(e->ptr);
}

void MapSceneObject::LoadElements_Camera(const char* p) {
    if (SceneElementData* e = ReadBinary(map_file(p, ".cams"))) gMapCameraBindBinary(e->ptr);
}

void MapSceneObject::LoadElements_Light(const char* p) {
    if (SceneElementData* e = ReadBinary(map_file(p, ".lgts"))) gMapLightBindBinary(e->ptr);
}

void MapSceneObject::LoadElements_SE(const char* p) {
    SceneElementData* e = ReadBinary(map_file(p, ".sei"));
    if (!e) return;
    m_pSeData = e->ptr;
    gMapSoundBindBinary(e->ptr);
}

void MapSceneObject::LoadElements_Foot(const char* p) {
    char q[LIST_NAME_MAX + 1];
    size_t n = 0;
    // Digits are removed from the prefix, so maps that differ only by number share a file: both
    // "m01" and "m02" read works/conv/sound/map/m/m.fti.
    for (const char* c = p; *c && n < LIST_NAME_MAX; c++)
        if (*c < '0' || *c > '9') q[n++] = *c;
    q[n] = '\0';
    // A prefix of digits only leaves no folder name.
    if (!n) return;
    Path path = "works/conv/sound/map/";
    path += q;
    path += '/';
    path += q;
    path += ".fti";
    // Nothing is bound here; the file is just put into the cache.
    ReadBinary(path);
}

void MapSceneObject::LoadElements_PlantObjects(const char* p) { read_archive(dar_file(p, "_object.dar")); }

void MapSceneObject::LoadElements_Event(const char* p) {
    // The events are bound first because create_event_objects, at the end of this loader, asks for
    // their types and positions.
    if (SceneElementData* e = ReadBinary(map_file(p, ".evts"))) gMapEventBindBinary(e->ptr);
    Path folder = "works/conv/event/map/";
    folder += p;
    folder += '/';
    const Path list_path = folder + "mapobject.lst";
    if (HdDataSize(list_path.c_str()) > 0) {
        if (const char* text = static_cast<const char*>(Load0(list_path.c_str()))) {
            const char* c = text;
            char name[MAP_LIST_NAME_SIZE];
            int got;
            while ((got = map_archive_list_next(&c, name)) != 0) {
                // A name that was too long arrives cut off and could match some other archive, so
                // it is refused as well; the message marks it with "...".
                if (got < 0 || !gMapScenePathNameIsSafe(name)) {
                    std::fprintf(stderr, "CreateSceneFromPrefix: %s: archive name \"%s%s\" refused\n",
                                 list_path.c_str(), name, got < 0 ? "..." : "");
                    continue;
                }
                Path path = "works/conv/dar/";
                path += name;
                path += ".dar";
                // The listed archives are registered before the event objects are created further
                // down.
                read_archive(path);
            }
            zuFree(const_cast<char*>(text));
        }
    }
    Path mib = folder;
    mib += p;
    mib += ".mib";
    if (SceneElementData* e = ReadBinary(mib)) {
        gEventSetMapElement(e->ptr);
        create_event_objects();
    }
}

void MapSceneObject::LoadElements_Grid(const char* p) {
    if (SceneElementData* e = ReadBinary(map_file(p, ".grd"))) gMapGridBindBinary(e->ptr);
    Path path = "works/conv/slg/mapgrid/";
    path += p;
    path += '/';
    path += p;
    path += ".meg";
    if (SceneElementData* e = ReadBinary(path)) gMapGridBindEditerData(e->ptr);
}

void MapSceneObject::LoadElements_Cloud(const char* p) {
    SceneElementData* e = ReadBinary(map_file(p, ".cld"));
    // apply_cloud copies a whole CloudData, so a shorter file is ignored and the rotation speeds
    // stay as they were.
    if (e && e->size >= sizeof(CloudData)) apply_cloud(e->ptr);
}

void MapSceneObject::LoadElements_Emitter(const char* p) {
    if (SceneElementData* e = ReadBinary(map_file(p, ".emt"))) gMapEmitterBindBinary(e->ptr);
}

void MapSceneObject::LoadElements_Effect(const char* p) {
    // This block does not go through ReadBinary, so it has no entry in the scene's element cache.
    if (void* block = gMapEffectReadBinary(p)) {
        gMapEffectSetUp(block);
        gMapEffectAllStart(0);
    } else {
        gMapEffectSetUpNoEfct();
    }
}

void MapSceneObject::LoadElements_EventCamera(const char* p) {
    Path path = "works/conv/slg/event/mapcam/";
    path += p;
    path += "_cam.evb";
    if (SceneElementData* e = ReadBinary(path)) m_pEventCameraData = e->ptr;
}

void MapSceneObject::LoadElements_FadeModel(const char* p) {
    for (int n = 1; n <= MAP_SCENE_FADE_NUM; n++) {
        char x[32];
        std::snprintf(x, sizeof x, "_fade%d.model", n);
        // File numbers start at 1 while records start at 0: _fade1 goes to slot 14 and
        // m_AttrFadeInfo[0].
        SubCharacter* sc = read_slot_model(map_file(p, x), 13 + n, PRI_FADE, true);
        if (!sc) continue;
        m_AttrFadeInfo[n - 1] = {0, -1.0f, 0.0f};
        // Fade models start fully transparent, and the control flag below is raised once at least
        // one of them exists.
        SCSetAlpha(sc, 0.0f);
        m_bFadeControl = 1;
    }
}

void MapSceneObject::CreateSceneFromPrefix(const char* prefix) {
    if (check_prefix(prefix, "CreateSceneFromPrefix")) {
        // The order matters: group data before the ground model, models before water, and plant
        // archives before events.
        LoadElements_Group(prefix);
        LoadElements_BG(prefix);
        LoadElements_Transparency(prefix);
        LoadElements_AddColor(prefix);
        LoadElements_Sky(prefix);
        LoadElements_Shadow(prefix);
        LoadElements_Objects(prefix);
        LoadElements_CloudShadow(prefix);
        LoadElements_Texture(prefix);
        LoadElements_Water(prefix);
        LoadElements_Hit(prefix);
        LoadElements_Camera(prefix);
        LoadElements_Light(prefix);
        LoadElements_SE(prefix);
        LoadElements_Foot(prefix);
        LoadElements_PlantObjects(prefix);
        LoadElements_Event(prefix);
        LoadElements_Grid(prefix);
        LoadElements_Cloud(prefix);
        LoadElements_Emitter(prefix);
        LoadElements_Effect(prefix);
        LoadElements_EventCamera(prefix);
        LoadElements_FadeModel(prefix);
    }
    // Called even when the prefix was refused, so the callback cannot assume that any element was
    // loaded.
    CallbackSceneCreated();
}

void MapSceneObject::AddModelFromPrefix(const char* prefix) {
    if (!check_prefix(prefix, "AddModelFromPrefix")) return;
    SceneElementData* e = ReadBinary(map_file(prefix, ".model"));
    if (!e) return;
    e->model = 1;
    // The model gets no slot and no light callback, and all its part groups keep their draw flags.
    create_model(e->ptr, PRI_MAP);
    read_archive(dar_file(prefix, "_tex.dar"));
}

void MapSceneObject::ReloadHitDataFromPrefix(const char* prefix) {
    if (!check_prefix(prefix, "ReloadHitDataFromPrefix")) return;
    auto it = m_mapBinaryData.find(map_file(prefix, ".hit"));
    // A scene that never loaded a hit file for this prefix is left unchanged.
    if (it == m_mapBinaryData.end()) return;
    SceneElementData* old = it->second;
    // Taking the entry out of the cache makes LoadElements_Hit read the file again; otherwise
    // ReadBinary would return the old data.
    m_mapBinaryData.erase(it);
    // The collision module lets go of the old file before it is freed; it
    // holds the new one when that is there and sound, else nothing.
    gMapHitRelease();
    LoadElements_Hit(prefix);
    zuFree(old->ptr);
    zuFree(old);
}

// ---- manager

void gMapSceneChangeFromPrefix(const char* prefix) {
    // The old scene is released and the manager set up again before the new files are read.
    gMapSceneRelease();
    gMapSceneInit();
    gMapSceneReadFromPrefix(prefix);
}

void gMapSceneAddModelFromPrefix(const char* prefix) {
    // Without a current scene the request is dropped.
    if (MapSceneObject* s = gMapSceneGetWork()->pCurrentScene) s->AddModelFromPrefix(prefix);
}

void gMapSceneReloadHitDataFromPrefix(const char* prefix) {
    if (MapSceneObject* s = gMapSceneGetWork()->pCurrentScene) s->ReloadHitDataFromPrefix(prefix);
}
