// The map scene: the 3D place an event, a battle, a town or the world map is
// played on. One manager with four map slots loads a map's archive through
// the data-load queue, learns of its index file through the archive kind-3
// callback, builds the scene from it (the map's models into fixed slots, its
// other elements handed to the per-map modules) and updates the current
// scene once a frame. A handle is a slot index, 0 to 3.
#pragma once
#include <list>
#include <map>
#include <string>
#include <vector>

#include "src/map3d/m3_sc.h"
#include "src/nr/nr_allocator.h"
#include "zu/zu_vector.h"

class MovieMpeg;

constexpr int MAP_SCENE_SLOT_NUM = 4;          // map slots
constexpr int MAP_SCENE_MODEL_SLOT_NUM = 19;   // fixed model slots of a scene
constexpr int MAP_SCENE_FADE_NUM = 5;          // fade models, slots 14 to 18
constexpr int MAP_SCENE_EVENT_GROUP_NUM = 100;

// Element types of the index file.
enum {
    MAP_ELEMENT_GROUP_INFO = 0,
    MAP_ELEMENT_MODEL = 1,
    MAP_ELEMENT_SKY = 2,
    MAP_ELEMENT_SHADOW = 3,
    MAP_ELEMENT_WATER = 4,
    MAP_ELEMENT_HIT = 5,
    MAP_ELEMENT_CAMERA = 6,
    MAP_ELEMENT_LIGHT = 7,
    MAP_ELEMENT_SE = 8,
    MAP_ELEMENT_EVENT_POINT = 9,
    MAP_ELEMENT_EVENT_ELEMENT = 10,
    MAP_ELEMENT_EFFECT = 12,
    MAP_ELEMENT_SKY2 = 13,
    MAP_ELEMENT_SKY3 = 14,
    MAP_ELEMENT_SKY4 = 15,
    MAP_ELEMENT_CLOUD = 21,
    MAP_ELEMENT_CLOUD_SHADOW = 22,
    MAP_ELEMENT_EMITTER = 23,
    MAP_ELEMENT_GRID = 24,
    MAP_ELEMENT_TRANSPARENCY = 25,
    MAP_ELEMENT_ADD_COLOR = 26,
    MAP_ELEMENT_EVENT_CAMERA = 27,
    MAP_ELEMENT_FADE1 = 28,   // to 32: fade models 1 to 5
    MAP_ELEMENT_EVENT_GROUP_FLAG = 33,
    MAP_ELEMENT_BATTLE_GRID = 34,
    MAP_ELEMENT_OBJECT = 100,   // and above: placed objects
};

// Index file (DAR kind 3): a count, then count TypesInfo records.
struct TypesInfo {
    s32 type;
    s32 id;   // archive entry number of the element
};
static_assert(sizeof(TypesInfo) == 8);

struct GroupInfo {
    s32 group_num;
    s32 model_group_index;   // part group of the map model that holds the map proper
    s32 water_group_index;
    s32 sky_group_index;
    s32 event_group_num;
    s8 event_group_table[MAP_SCENE_EVENT_GROUP_NUM];   // part group per event group, -1 none
};
static_assert(sizeof(GroupInfo) == 120);

struct CloudData {
    s32 id_string;
    float ftblRoundTime[9];   // minutes per turn: slot 2, (unused), slots 5 to 11
};
static_assert(sizeof(CloudData) == 40);

struct EventGroupDefaultFlags {
    u64 bitflag[2];   // event group i: bit i % 64 of word i / 64, 1 shown
};
static_assert(sizeof(EventGroupDefaultFlags) == 16);

// Water element head; entries follow, each {type, sizeTotal, ...}.
struct MapWaterHeader {
    s32 numWater;
    s32 sizeTotal;
    s32 pad1, pad2;
};
static_assert(sizeof(MapWaterHeader) == 16);

// An element file read from the development host (loose-file scenes).
struct SceneElementData {
    u32 id;          // never used
    u16 count;       // requests since the file was read
    u16 dar : 1;     // registered as an archive, unregistered on release
    u16 model : 1;   // read as a model
    u16 pad : 14;
    void* ptr;       // the file (engine heap)
    u32 size;        // bytes the file holds: no element read from it reaches further
};

struct MapSceneFadeInfo {
    s32 up;       // fading in
    float velo;   // alpha per second, signed
    float alpha;  // 0 to 1
};

class MapSceneObject {
public:
    template <class T>
    using List = std::list<T, NR::ZuMallocAllocator<T>>;
    using Path = std::basic_string<char, std::char_traits<char>, NR::ZuMallocAllocator<char>>;
    using BinaryMap = std::map<Path, SceneElementData*, std::less<Path>,
                               NR::ZuMallocAllocator<std::pair<const Path, SceneElementData*>>>;

    void* m_pIdsData;
    void* m_pGroupData;
    void* m_pSeData;
    void* m_pEventCameraData;
    void* m_pEventGroupFlag;
    s32 m_idMap;
    s32 m_idForceLoadingSeaMovie;
    SubCharacter* m_ptblSubCharacter[MAP_SCENE_MODEL_SLOT_NUM];
    float m_ftblSkyModelRotateSpeed[MAP_SCENE_MODEL_SLOT_NUM];
    s32 m_bFadeControl;
    MapSceneFadeInfo m_AttrFadeInfo[MAP_SCENE_FADE_NUM];
    std::vector<int, NR::ZuMallocAllocator<int>> m_vectorCharaID;
    List<SubCharacter*> m_listModelSC;
    List<SubCharacter*> m_listShadowingSubCharacter;
    BinaryMap m_mapBinaryData;
    List<SubCharacter*> m_listSubCharacter;
    List<SubCharacter*> m_listAutoSemiTransSubCharacter;

    explicit MapSceneObject(int map_id);
    ~MapSceneObject();
    MapSceneObject(const MapSceneObject&) = delete;
    MapSceneObject& operator=(const MapSceneObject&) = delete;

    void ReleaseAllData();
    void ReleaseElements();
    void Update();

    // Building from the index file.
    void CreateSceneFromIdsFile(const void* top);
    void ReCreateScene();
    void EnableLightOnly();
    void ReCreateSE();
    void CreateCharacter(int idx, int chara_id);
    void CreateObject(int idx, int model_id);

    // Building from loose element files on the development host.
    void CreateSceneFromPrefix(const char* prefix);
    SceneElementData* ReadBinary(const Path& path);
    void ReleaseBinary(SceneElementData* entry);
    void AddModelFromPrefix(const char* prefix);
    void ReloadHitDataFromPrefix(const char* prefix);

    // Draw hooks.
    void CallbackSceneCreated();
    void CallbackSceneUpdated();
    void CallbackSceneReleased();

    // Queries and controls.
    void SetDisplayFlag(int type, bool flag);
    bool GetDisplayFlag(int type) const;
    int GetEventGroupNum() const;
    void SetEventGroupFlag(int index, bool flag);
    int GetEventGroupFlag(int index);
    unsigned int GetEventGroupTexID(int index);
    void SetEvengGroupFlagDefault();
    void SetEventObjectFlag(bool flag);
    SubCharacter* GetAutoSemiTransSubCharacter(zuFVec* pos);
    void SetAutoSemiTransSubCharacterDisplayFlag(int flag);
    void SetFadeAttribute(int attr_type, bool disp, float time);

private:
    SubCharacter* create_model(void* data, u32 priority);
    SubCharacter* create_slot_model(int slot, void* data, u32 priority, bool lights);
    void create_ground_model(void* data, bool lights);
    void bind_water(unsigned char* data, u32 size, SCFunc pre, SCFunc post);
    SubCharacter* read_slot_model(const Path& path, int slot, u32 priority, bool lights);
    SceneElementData* read_archive(const Path& path);
    void LoadElements_Group(const char* p);
    void LoadElements_BG(const char* p);
    void LoadElements_Transparency(const char* p);
    void LoadElements_AddColor(const char* p);
    void LoadElements_Sky(const char* p);
    void LoadElements_Shadow(const char* p);
    void LoadElements_Objects(const char* p);
    void LoadElements_CloudShadow(const char* p);
    void LoadElements_Texture(const char* p);
    void LoadElements_Water(const char* p);
    void LoadElements_Hit(const char* p);
    void LoadElements_Camera(const char* p);
    void LoadElements_Light(const char* p);
    void LoadElements_SE(const char* p);
    void LoadElements_Foot(const char* p);
    void LoadElements_PlantObjects(const char* p);
    void LoadElements_Event(const char* p);
    void LoadElements_Grid(const char* p);
    void LoadElements_Cloud(const char* p);
    void LoadElements_Emitter(const char* p);
    void LoadElements_Effect(const char* p);
    void LoadElements_EventCamera(const char* p);
    void LoadElements_FadeModel(const char* p);
    void apply_cloud(const void* data);
    void place_object(void* data);
    void create_event_objects();
};

// One map slot.
struct DarInfo {
    s32 id;                  // data id of the archive, 0 none
    void* ptr;               // the archive's index file; null until registered
    MapSceneObject* pScene;
    s8 idxCamera;            // map camera active when switched off, -1 none
    s8 bEnable;              // 1 while built
    s16 idMap;               // -1 none
};

struct MapSceneWork {
    s32 idCurrentMap;
    s32 idNextScene;
    s32 bNowChange;
    s32 count;
    s32 fadeFrame;
    s32 idxActiveDarInfo;
    s32 idxLastReadDarInfo;
    s32 frameCount;
    DarInfo tblDarInfo[MAP_SCENE_SLOT_NUM];
    MapSceneObject* pCurrentScene;
    MapSceneObject* pBackgroundScene;
    MovieMpeg* pSeaMpeg;
    void* pMpegObjectOwner;
    // Sync marker queued behind each slot's archive (-1 none): once it has
    // passed without an index file having arrived, the request has failed.
    s32 syncLoad[MAP_SCENE_SLOT_NUM];
};

// Manager.
void gMapSceneInit();
int gMapSceneChangeFromMapID(int id);
int gMapSceneReadFromMapID(int map_id);
int gMapSceneReadFromMapID2(int map_id);
int gMapSceneReadFromDarID(unsigned int id);
void gMapSceneSetUpdateFlag(int handle, int true_or_false);
int gMapSceneGetStatus(int handle);
void gMapSceneWaitLoading();
void gMapSceneUpdate();
void gMapSceneDelete(int map_handle);
void gMapSceneRelease();
int gMapSceneGetCurrentMapID();
int gMapGetActiveHandle();
void gMapSceneEnableLightOnly(int handle);

int map_dar_add_func(void* data);
int map_dar_del_func(void* data);
void call_release_function_all();

// The manager's work, read by the draw hooks and the tests; the sea movie
// functions keep their movie object in it.
const MapSceneWork* gMapSceneGetWork();
MapSceneWork* map_scene_work();

// Building.
void gMapSceneReCreateSE();
// Loose element files on the development host, by scene prefix.
void gMapSceneReadFromPrefix(const char* prefix);
void gMapSceneChangeFromPrefix(const char* prefix);
void gMapSceneAddModelFromPrefix(const char* prefix);
void gMapSceneReloadHitDataFromPrefix(const char* prefix);
// Whether a scene prefix or a name from a list file may enter a host path:
// 1 to 31 characters, no path separator or drive mark, not only dots.
bool gMapScenePathNameIsSafe(const char* name);
// Whether `data` is the start of a loose file in the element cache of a scene
// of the slots or of the current scene; its size in `size` (may be null).
bool gMapSceneLooseFileSize(const void* data, u32* size);
// The list files of a loose-file map. Object list: lines end at CR or LF; a
// line starting with '#' or holding no letter is skipped. Cuts the lines in
// place and collects at most `max` names; returns how many.
int map_object_list_count(const char* text);
int map_object_list_cut(char* text, char** names, int max);
// Event object archive list: the next name (CRs dropped) into `name`, a
// zeroed buffer of MAP_LIST_NAME_SIZE; 1 for a name, -1 for a line too long
// (its first 31 characters kept), 0 at the end of the text.
constexpr int MAP_LIST_NAME_SIZE = 32;
int map_archive_list_next(const char** text, char* name);

// Draw hooks for the map's models.
void pre_func_draw_scroll(SubCharacter* scp);
void post_func_draw_scroll(SubCharacter* scp);
void pre_func_draw_sea(SubCharacter* scp);
void post_func_draw_sea(SubCharacter* scp);
void pre_func_draw_scroll_and_sea(SubCharacter* scp);
void post_func_draw_scroll_and_sea(SubCharacter* scp);

// The sea movie.
void gMapSceneCreateMovie(int movie_file_id, void* owner);
MovieMpeg* gMapSceneGetMovieObject();
void gMapSceneDeleteMovie(void* owner);
void* gMapSceneGetSeDataAddress();

// Queries and controls of the current scene.
SubCharacter* gMapSceneGetSubCharacter(int sc_type);
void gMapSceneSetDisplayFlag(int type, int flag);
int gMapSceneGetDisplayFlag(int type);
int gMapSceneGetEventGroupNum();
void gMapSceneSetEventGroupFlag(int index, int true_or_false);
int gMapSceneGetEventGroupFlag(int index);
unsigned int gMapSceneGetEventGroupTexID(int index);
void gMapSceneSetEventGroupFlagDefault();
void gMapSceneSetEventObjectFlag(int true_or_false);
SubCharacter* gMapSceneGetAutoSemiTransSubCharacter(zuFVec* pos);
void gMapSceneSetAutoSemiTransSubCharacterDisplayFlag(int flag);
void gMapSceneFadeAttributeModel(int attr_type, int disp, float time);
float gMapSceneGetSkyModelRotateSpeed(int index);
void gMapSceneSetSkyModelRotateSpeed(int index, float speed);
void* gMapSceneGetEventCameraData();
void gMapSceneDispComment(int x, int y);
int callback_display_comment(void* data);
