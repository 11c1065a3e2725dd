// Map event elements: the small fixed records of a map that place event
// characters and objects and tie map hits to events, found by element number
// (0 to 63); the message binary of map names; the triggered map events.
#pragma once
#include "zu/zu_types.h"

struct GEventMapElement {
    s16 type;   // 3 event character, 4 event object, ...
    u16 val0;   // element number
    u16 val1, val2, val3, val4, val5, val6;
};
static_assert(sizeof(GEventMapElement) == 16);

// The same record seen as an effect element.
struct GEventMapElementEfct {
    s16 type;
    u16 hitid;
    u32 edhid;
    u8 efctno;
    u8 flag;
    s16 modelid;
    s16 startflag;
    s16 endflag;
};
static_assert(sizeof(GEventMapElementEfct) == 16);

constexpr int GEVENT_MAP_ELEMENT_MAX = 64;

struct GEventMapScene {
    int element_num;
    GEventMapElement* elem[GEVENT_MAP_ELEMENT_MAX];   // by element number
    GEventMapElement* top_elem;
};

struct GEventMapEventList {
    int event_type[16];
    int event_num;
};

// Map element data: bytes 6 and 7 the count (u16), 16-byte elements from 8.
constexpr int GEVENT_MAP_ELEMENT_HEAD = 8;

// 1 for no data, else 0.
int gEventSetMapElement(void* data);
int gEventGetMapElementNum();
GEventMapElement* gEventGetMapElementData(int n);
int gEventCheckMapEvent(int event_no);
// Binds message type 15 to the map names (archive entry 28438).
void gEventMapSetNameData();

constexpr u_int GEVENT_MAP_NAME_ENTRY = 28438;
