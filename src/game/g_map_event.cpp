/*
 * Keeps a registry of map event points whose records stay inside the bound files. Binding checks a
 * file, gives each of its points an entry and appends that entry to the list of the point's type.
 * Queries then take one of two paths: a local index goes through the offset table of the current
 * file alone, while a type and rank go through the type lists, which span all bound files. Init or
 * release must run before the first bind, and bound files must stay in memory until release.
 */
#include "src/game/g_map_event.h"

#include <cstddef>
#include <cstdio>

#include "platform/ee/ee_addr.h"
#include "src/game/g_map_element.h"
#include "zu/libc/zu_libc.h"

namespace {

EventManagerWork s_EventManager;

// Checks a file's offset table and blocks against `limit` bytes; the number
// of points, or -1.
int check_file(const unsigned char* top, u32 limit) {
    if (EeAddr(top) % 16 != 0 || limit < sizeof(EventHeader)) return -1;
    const EventHeader* h = reinterpret_cast<const EventHeader*>(top);
    if (h->numEventType < 0 || h->sizeOffsetTable < 0 || h->sizeOffsetTable % 4 != 0 ||
        static_cast<u32>(h->sizeOffsetTable) > limit - sizeof(EventHeader))
        return -1;
    u32 off = sizeof(EventHeader) + static_cast<u32>(h->sizeOffsetTable);
    int total = 0;
    for (int b = 0; b < h->numEventType; b++) {
        // off never exceeds limit at this point, so the unsigned subtraction cannot wrap. A block
        // whose size is not a multiple of 16 is caught here when another block follows it.
        if (limit - off < sizeof(EventBlockHeader) || off % 16 != 0) return -1;
        const EventBlockHeader* bh = reinterpret_cast<const EventBlockHeader*>(top + off);
        // Requiring at least one event also protects the division below from zero, and the minimum
        // size of 16 keeps its dividend from going negative.
        if (bh->typeEvent < 0 || bh->typeEvent >= MAP_EVENT_TYPE_NUM || bh->numEvent < 1 || bh->sizeBlock < 16 ||
            static_cast<u32>(bh->sizeBlock) > limit - off)
            return -1;
        // The record size is derived, not stored: a block of 112 bytes with 3 events gives (112 -
        // 16) / 3 = 32. Records may be longer than their type needs, but not shorter.
        const u32 stride = static_cast<u32>(bh->sizeBlock - 16) / static_cast<u32>(bh->numEvent);
        if (stride < MapEventRecordSize(bh->typeEvent) || stride % 16 != 0) return -1;
        total += bh->numEvent;
        off += static_cast<u32>(bh->sizeBlock);
    }
    return total;
}

// No bound file and a missing point are kept apart so that callers can stay quiet about the first
// and report the second.
enum Lookup { FOUND, NO_FILE, NO_POINT };

// The record of a local index in the current file, `need` bytes of it inside
// the file; an index outside the offset table counts as an empty entry.
Lookup by_local_index(int index, u32 need, const unsigned char** rec) {
    const EventManagerWork& w = s_EventManager;
    const EventHeader* h = w.ptblRegisteredBlock[w.idxCurrentBlock];
    if (!h) return NO_FILE;
    // The table holds 4-byte offsets, so a table of 40 bytes accepts indices 0 to 9.
    if (index < 0 || index >= h->sizeOffsetTable / 4) return NO_POINT;
    const unsigned char* top = reinterpret_cast<const unsigned char*>(h);
    const u32 off = reinterpret_cast<const u32*>(top + sizeof(EventHeader))[index];
    const u32 limit = w.sizeRegisteredBlock[w.idxCurrentBlock];
    // off is compared with limit before the subtraction, which would otherwise wrap. With a limit
    // of 256 and an offset of 240, a need of 32 fails because only 16 bytes are left. rec is set
    // only on FOUND.
    if (off == 0 || off % 16 != 0 || off > limit || limit - off < need) return NO_POINT;
    *rec = top + off;
    return FOUND;
}

// The record of the index-th point of a type, or null.
const void* by_type_rank(int type, int index) {
    const EventManagerWork& w = s_EventManager;
    if (type < 0 || type >= MAP_EVENT_TYPE_NUM || index < 0 || index >= EVENT_TYPE_INDEX_MAX ||
        index >= w.Type[type].num)
        return nullptr;
    const int e = w.Type[type].index[index];
    return e < 0 ? nullptr : w.Event[e].pEventData;
}

// Leaves pos untouched when there is no such point, so the caller should give it a value
// beforehand.
void rank_position(int type, int index, zuFVec* pos) {
    if (const void* u = by_type_rank(type, index)) *pos = static_cast<const Event_Union*>(u)->pos;
}

// The rotation travels in the w of the position. A result of 0 can mean either no such point or an
// unrotated one.
float rank_rotate(int type, int index) {
    const void* u = by_type_rank(type, index);
    return u ? static_cast<const Event_Union*>(u)->pos.w : 0.0f;
}

}  // namespace

void gMapEventInit() {
    EventManagerWork& w = s_EventManager;
    w.numEvent = 0;
    w.numRegisteredBlock = 0;
    w.idxCurrentBlock = 0;
    for (int i = 0; i < REGISTER_EVENT_BLOCK_MAX; i++) {
        w.ptblRegisteredBlock[i] = nullptr;
        w.sizeRegisteredBlock[i] = 0;
    }
    for (EventManagerEntry& e : w.Event) e = {nullptr, 0, 0xFF, 1};
    for (EventManagerTypeList& t : w.Type) {
        t.num = 0;
        // -1 marks a free place, which the bind searches for. Lists left at zero would look full
        // and take no points.
        for (int& i : t.index) i = -1;
    }
}

void gMapEventBindBinary(void* data) {
    EventManagerWork& w = s_EventManager;
    if (!data) return;
    int slot = -1;
    for (int i = 0; i < REGISTER_EVENT_BLOCK_MAX; i++) {
        if (!w.ptblRegisteredBlock[i]) {
            slot = i;
            break;
        }
    }
    unsigned char* top = static_cast<unsigned char*>(data);
    EventHeader* h = static_cast<EventHeader*>(data);
    const u32 limit = gMapElementLimitAt(data, offsetof(EventHeader, sizeTotal));
    const int n = check_file(top, limit);
    int free_entries = 0;
    for (const EventManagerEntry& e : w.Event) free_entries += e.pEventData == nullptr;
    // Everything is decided before the first write, so a refused file leaves the registry as it
    // was.
    if (slot < 0 || n < 0 || n > free_entries) {
        gMapElementRefuse("gMapEventBindBinary", "event-point file", data, limit, "%s",
                          slot < 0 ? "16 files bound" : n < 0 ? "blocks outside the file or malformed" : "too many points");
        return;
    }
    w.ptblRegisteredBlock[slot] = h;
    w.sizeRegisteredBlock[slot] = limit;
    u32 off = sizeof(EventHeader) + static_cast<u32>(h->sizeOffsetTable);
    int entry = 0;
    for (int b = 0; b < h->numEventType; b++) {
        const EventBlockHeader* bh = reinterpret_cast<const EventBlockHeader*>(top + off);
        const u32 stride = static_cast<u32>(bh->sizeBlock - 16) / static_cast<u32>(bh->numEvent);
        EventManagerTypeList& list = w.Type[bh->typeEvent];
        // The search for a free entry has no bound of its own; it ends because n was checked
        // against the free entries. entry only moves forward, since the ones behind it are taken.
        for (int r = 0; r < bh->numEvent; r++) {
            while (w.Event[entry].pEventData) entry++;
            EventManagerEntry& e = w.Event[entry];
            e.pEventData = top + off + sizeof(EventBlockHeader) + stride * static_cast<u32>(r);
            e.auto_allocate = 0;
            e.type = static_cast<u8>(bh->typeEvent);
            // Takes the first free place, so ranks continue over files: after a file with 3 points
            // of a type, the next file's first one gets rank 3. If the list is full, the point
            // keeps its entry but has no rank.
            for (int& i : list.index) {
                if (i == -1) {
                    i = entry;
                    list.num++;
                    break;
                }
            }
        }
        off += static_cast<u32>(bh->sizeBlock);
    }
    w.numEvent += n;
    w.numRegisteredBlock++;
}

// Must run before the memory of the bound files goes away, since both the entries and the file
// slots point into it.
void gMapEventRelease() {
    // Records are always used in place (auto_allocate stays 0), so nothing is
    // freed here.
    EventManagerWork& w = s_EventManager;
    for (EventManagerEntry& e : w.Event) {
        e.pEventData = nullptr;
        e.auto_allocate = 0;
        e.type = 0xFF;
    }
    for (EventManagerTypeList& t : w.Type) {
        t.num = 0;
        for (int& i : t.index) i = -1;
    }
    w.numEvent = 0;
    for (int i = 0; i < REGISTER_EVENT_BLOCK_MAX; i++) {
        w.ptblRegisteredBlock[i] = nullptr;
        w.sizeRegisteredBlock[i] = 0;
    }
}

int gMapEventGetNum() { return s_EventManager.numEvent; }

int gMapEventGetNumType(int type) {
    if (type < 0 || type >= MAP_EVENT_TYPE_NUM) return 0;
    return s_EventManager.Type[type].num;
}

// Returns MAP_EVENT_INVALID without a message, both when no file is bound and when the index has
// no point.
int gMapEventGetType(int index) {
    const unsigned char* rec;
    if (by_local_index(index, sizeof(EventData), &rec) != FOUND) return MAP_EVENT_INVALID;
    return reinterpret_cast<const EventData*>(rec)->event_type;
}

// Copies the whole vector, so w receives the rotation. On failure pos keeps its old value.
void gMapEventGetPositionFromIndex(int index, zuFVec* pos) {
    const unsigned char* rec;
    const Lookup l = by_local_index(index, sizeof(Event_Union), &rec);
    if (l == NO_POINT) zulibc::printf("Invalid local index : %d\n", index);
    if (l == FOUND) *pos = reinterpret_cast<const Event_Union*>(rec)->pos;
}

float gMapEventGetRotateYFromIndex(int index) {
    const unsigned char* rec;
    switch (by_local_index(index, sizeof(Event_Union), &rec)) {
    case NO_FILE: return -1.0f;
    case NO_POINT: zulibc::printf("Invalid local index\n"); return 0.0f;
    default: return reinterpret_cast<const Event_Union*>(rec)->pos.w;
    }
}

float gMapEventGetRadiusFromIndex(int index) {
    const unsigned char* rec;
    switch (by_local_index(index, sizeof(EventData), &rec)) {
    case NO_FILE: return -1.0f;
    case NO_POINT: zulibc::printf("Invalid local index\n"); return 0.0f;
    default: break;
    }
    const unsigned char* dummy;
    // Looked up a second time with the full link size: the first lookup only proved that the
    // common part lies inside the file, and a link record reaches further. The record is the same,
    // so the second pointer is not needed.
    if (reinterpret_cast<const EventData*>(rec)->event_type != MAP_EVENT_TYPE_LINK ||
        by_local_index(index, sizeof(Event_Link), &dummy) != FOUND) {
        zulibc::printf("Cannot get event-info radius\n");
        return 0.0f;
    }
    return reinterpret_cast<const Event_Link*>(rec)->radius;
}

// Uses the same two-step lookup as the radius, but every failure gives -1.
int gMapEventGetParentFromIndex(int index) {
    const unsigned char* rec;
    switch (by_local_index(index, sizeof(EventData), &rec)) {
    case NO_FILE: return -1;
    case NO_POINT: zulibc::printf("Invalid local index\n"); return -1;
    default: break;
    }
    const unsigned char* dummy;
    if (reinterpret_cast<const EventData*>(rec)->event_type != MAP_EVENT_TYPE_NULL ||
        by_local_index(index, sizeof(Event_Null), &dummy) != FOUND) {
        zulibc::printf("Cannot get event-info link_index\n");
        return -1;
    }
    return reinterpret_cast<const Event_Null*>(rec)->link_index;
}

// These getters take a rank within the type, not a local index, and print nothing when it is out
// of range.
void gMapEventGetNullPositionFromIndex(int index, zuFVec* pos) { rank_position(MAP_EVENT_TYPE_NULL, index, pos); }
float gMapEventGetNullRotateYFromIndex(int index) { return rank_rotate(MAP_EVENT_TYPE_NULL, index); }
void gMapEventGetCharaPositionFromIndex(int index, zuFVec* pos) { rank_position(MAP_EVENT_TYPE_CHARA, index, pos); }
float gMapEventGetCharaRotateYFromIndex(int index) { return rank_rotate(MAP_EVENT_TYPE_CHARA, index); }
void gMapEventGetObjectPositionFromIndex(int index, zuFVec* pos) { rank_position(MAP_EVENT_TYPE_OBJECT, index, pos); }
float gMapEventGetObjectRotateYFromIndex(int index) { return rank_rotate(MAP_EVENT_TYPE_OBJECT, index); }
void gMapEventGetEffectPositionFromIndex(int index, zuFVec* pos) { rank_position(MAP_EVENT_TYPE_EFFECT, index, pos); }
float gMapEventGetEffectRotateYFromIndex(int index) { return rank_rotate(MAP_EVENT_TYPE_EFFECT, index); }

// Turns a rank into the local index stored in the record. That number belongs to the point's own
// file, while lookups by local index read the current file only.
int gMapEventGetIndexFromTypeIndex(int type, int index) {
    const void* u = by_type_rank(type, index);
    return u ? static_cast<const EventData*>(u)->local_index : -1;
}
