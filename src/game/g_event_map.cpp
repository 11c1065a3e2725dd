/*
 * Indexes a map's element records by number without copying them, so the data given to
 * gEventSetMapElement must stay in memory while lookups are made. Setting new data checks
 * alignment and length, then fills a pointer table that gEventGetMapElementData reads. Setting
 * null or refused data leaves the table empty.
 */
#include "src/game/g_event_map.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "src/game/g_map_element.h"
#include "src/game/g_message.h"
#include "src/sys/s_dar.h"
#include "zu/libc/zu_libc.h"

namespace {

GEventMapScene gevent_map_scene;
GEventMapEventList gevent_map_event;   // nothing adds to it

}  // namespace

int gEventSetMapElement(void* data) {
    // Cleared before any check, so a refused block cannot leave pointers to the previous map's
    // elements.
    std::memset(&gevent_map_scene, 0, sizeof gevent_map_scene);
    if (!data) {
        gevent_map_scene.element_num = 0;
        return 1;
    }
    unsigned char* top = static_cast<unsigned char*>(data);
    // Elements are handed out in place, so they must lie as their fields do;
    // archives place entries on 16-byte boundaries.
    if (reinterpret_cast<uintptr_t>(top + GEVENT_MAP_ELEMENT_HEAD) % alignof(GEventMapElement) != 0) {
        std::fprintf(stderr, "gEventSetMapElement: element data at 0x%08x refused: not aligned\n", EeAddr(data));
        gevent_map_scene.element_num = 0;
        return 1;
    }
    // Elements are read only as far as their archive entry or loose file
    // reaches; a block made in memory is taken as its count says.
    const u32 limit = gMapElementLimit(data, UINT32_MAX);
    if (limit < GEVENT_MAP_ELEMENT_HEAD) {
        gMapElementRefuse("gEventSetMapElement", "element data", data, limit, "shorter than its head");
        gevent_map_scene.element_num = 0;
        return 1;
    }
    u16 count;
    std::memcpy(&count, top + 6, sizeof count);
    gevent_map_scene.element_num = count;
    zulibc::printf("ELEM_NUM:%d\n", count);
    gevent_map_scene.top_elem = reinterpret_cast<GEventMapElement*>(top + GEVENT_MAP_ELEMENT_HEAD);
    int usable = count;
    // Whole elements that fit after the head: a limit of 100 bytes leaves 92, room for 5. A count
    // of 8 is then cut to 5.
    const u32 room = (limit - GEVENT_MAP_ELEMENT_HEAD) / sizeof(GEventMapElement);
    if (room < count) {
        std::fprintf(stderr, "gEventSetMapElement: element data at 0x%08x holds %u of its %d elements\n", EeAddr(data),
                     room, count);
        usable = static_cast<int>(room);
        gevent_map_scene.element_num = usable;
    }
    int bad = 0;
    for (int i = 0; i < usable; i++) {
        GEventMapElement* e = gevent_map_scene.top_elem + i;
        if (e->val0 >= GEVENT_MAP_ELEMENT_MAX) {
            bad++;
            continue;
        }
        // When two elements carry the same number, the later one replaces the earlier in the
        // table.
        gevent_map_scene.elem[e->val0] = e;
    }
    if (bad)
        std::fprintf(stderr, "gEventSetMapElement: element data at 0x%08x: %d elements numbered 64 or more skipped\n",
                     EeAddr(data), bad);
    return 0;
}

// Counts the elements present in the data, including those skipped for a number of 64 or more, so
// it is not an upper bound for lookup numbers.
int gEventGetMapElementNum() { return gevent_map_scene.element_num; }

// Null both for a number outside 0 to 63 and for one that no element carries.
GEventMapElement* gEventGetMapElementData(int n) {
    if (n < 0 || n >= GEVENT_MAP_ELEMENT_MAX) return nullptr;
    return gevent_map_scene.elem[n];
}

int gEventCheckMapEvent(int event_no) {
    for (int i = 0; i < gevent_map_event.event_num && i < 16; i++)
        if (gevent_map_event.event_type[i] == event_no) return 1;
    return 0;
}

void gEventMapSetNameData() { gMessageSetDataAddress(15, DarDataAddress(GEVENT_MAP_NAME_ENTRY)); }
