// Map event points: the named places of a map (link areas, character, object
// and effect spots, null points, demo and item markers) read from the map's
// event-point files, bound in place. Points are found by their local index
// (in the first file bound) or by their rank among the points of one type.
#pragma once
#include "zu/zu_vector.h"

enum {
    MAP_EVENT_TYPE_LINK = 0,
    MAP_EVENT_TYPE_EVENT = 1,
    MAP_EVENT_TYPE_ITEM = 2,
    MAP_EVENT_TYPE_CHARA = 3,
    MAP_EVENT_TYPE_OBJECT = 4,
    MAP_EVENT_TYPE_NULL = 5,
    MAP_EVENT_TYPE_EFFECT = 6,
    MAP_EVENT_TYPE_NUM = 7,
    MAP_EVENT_INVALID = -1,
};

constexpr int REGISTER_EVENT_BLOCK_MAX = 16;
constexpr int EVENT_MAX_NUM = 256;
constexpr int EVENT_TYPE_INDEX_MAX = 64;

// The event-point file (little-endian).
struct EventHeader {
    s32 numEventType;      // blocks after the offset table
    s32 sizeTotal;
    s32 sizeOffsetTable;   // bytes; entry i = file offset of local index i, 0 none
    s32 pad;
};
struct EventBlockHeader {
    s32 typeEvent;
    s32 numEvent;
    s32 sizeBlock;         // with this header
    s32 pad;
};
struct EventData {
    s32 event_type;
    u32 event_id;
    s32 local_index;
    s32 pad;
};
struct Event_Link {
    EventData data;
    zuFVec pos;            // w: rotation about Y
    float radius;
    s32 pad1, pad2, pad3;
};
struct Event_Demo {
    EventData data;
};
struct Event_Item {
    EventData data;
};
struct Event_Chara {
    EventData data;
    zuFVec pos;
};
struct Event_Object {
    EventData data;
    zuFVec pos;
};
struct Event_Null {
    EventData data;
    zuFVec pos;
    s32 link_index;        // local index of the point it hangs under
    s32 pad1, pad2, pad3;
};
struct Event_Effect {
    EventData data;
    zuFVec pos;
};
// Common view of every record with a position.
struct Event_Union {
    EventData data;
    zuFVec pos;
};
static_assert(sizeof(EventHeader) == 16 && sizeof(EventBlockHeader) == 16 && sizeof(EventData) == 16);
static_assert(sizeof(Event_Link) == 48 && sizeof(Event_Demo) == 16 && sizeof(Event_Item) == 16);
static_assert(sizeof(Event_Chara) == 32 && sizeof(Event_Object) == 32 && sizeof(Event_Null) == 48);
static_assert(sizeof(Event_Effect) == 32 && sizeof(Event_Union) == 32);

// Size of the record of a point type (0 to 6).
constexpr u32 MapEventRecordSize(int type) {
    return type == MAP_EVENT_TYPE_LINK || type == MAP_EVENT_TYPE_NULL    ? 48u
           : type == MAP_EVENT_TYPE_EVENT || type == MAP_EVENT_TYPE_ITEM ? 16u
                                                                         : 32u;
}

struct EventManagerEntry {
    void* pEventData;
    short auto_allocate;
    u8 type;       // 0xFF free
    u8 enable;
};

struct EventManagerTypeList {
    int num;
    int index[EVENT_TYPE_INDEX_MAX];   // Event entries in registration order, -1 free
};

struct EventManagerWork {
    int numEvent;
    int numRegisteredBlock;
    int idxCurrentBlock;
    EventHeader* ptblRegisteredBlock[REGISTER_EVENT_BLOCK_MAX];
    EventManagerEntry Event[EVENT_MAX_NUM];
    EventManagerTypeList Type[MAP_EVENT_TYPE_NUM];
    u32 sizeRegisteredBlock[REGISTER_EVENT_BLOCK_MAX];   // bytes each bound file may be read
};

void gMapEventInit();
void gMapEventBindBinary(void* data);
void gMapEventRelease();

int gMapEventGetNum();
int gMapEventGetNumType(int type);

// By local index, in the first file bound.
int gMapEventGetType(int index);
void gMapEventGetPositionFromIndex(int index, zuFVec* pos);
float gMapEventGetRotateYFromIndex(int index);
float gMapEventGetRadiusFromIndex(int index);
int gMapEventGetParentFromIndex(int index);

// By rank among the points of one type.
void gMapEventGetNullPositionFromIndex(int index, zuFVec* pos);
float gMapEventGetNullRotateYFromIndex(int index);
void gMapEventGetCharaPositionFromIndex(int index, zuFVec* pos);
float gMapEventGetCharaRotateYFromIndex(int index);
void gMapEventGetObjectPositionFromIndex(int index, zuFVec* pos);
float gMapEventGetObjectRotateYFromIndex(int index);
void gMapEventGetEffectPositionFromIndex(int index, zuFVec* pos);
float gMapEventGetEffectRotateYFromIndex(int index);
int gMapEventGetIndexFromTypeIndex(int type, int index);
