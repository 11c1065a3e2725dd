/*
 * Hands out area slots from the grid work, reads shapes from the packed area data, and tests or
 * thins the cell lists the slots hold. A slot is claimed blank, filled by its user and given back,
 * either at once or after a wait as the single delayed release. Shape look-ups pass the table
 * check, then the entry check, and yield either a pointer into the archive data or a turned heap
 * copy that the caller frees. Cell lists can hold grid positions or offsets from a base, and
 * callers have to keep the two apart.
 */
#include "src/game/slg/slg_grid_area.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unite.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/gl/gl4zu_prim.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int MAGIC_TYPE_UNITE = 3;
constexpr int MAGIC_FLAG_HEIGHT_CHECK = 256;
// Compared with `<`, so a height difference of 2 passes and 3 does not.
constexpr int HEIGHT_LIMIT = 3;

// Matches by address, so a null pointer or an area that is not one of the grid work's slots gives
// -1.
int SlotIndex(const SLGGRID_AREAINFO* area) {
    SLGGRID_WORK* g = SlgGrid_GetWork();
    if (!g || !area) return -1;
    for (int i = 0; i < SLGGRID_AREA_SLOT_NUM; i++)
        if (&g->gwork[i] == area) return i;
    return -1;
}

inline SLGGRID_POS Add(SLGGRID_POS a, SLGGRID_POS b) {
    return {static_cast<s8>(a.v + b.v), static_cast<s8>(a.h + b.h)};
}
inline bool Same(SLGGRID_POS a, SLGGRID_POS b) { return a.v == b.v && a.h == b.h; }

// Copies the bytes instead of casting the pointer, so the value may sit at any alignment.
s32 ReadS32(const u8* p) {
    s32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The area data when its header and offset table lie inside the archive
// entry: its size and type count. `report` prints the fault found.
const u8* AreaTable(u32* size, s32* num, bool report) {
    SLGGRID_WORK* g = SlgGrid_GetWork();
    const u8* data = g ? static_cast<const u8*>(g->area_data) : nullptr;
    if (!data) return nullptr;
    *size = DarDataSizeAt(data);
    if (*size < sizeof(SLGGRID_AREADATA_HEADER)) {
        if (report) std::fprintf(stderr, "SlgGrid: area data %u has no header\n", SLGGRID_AREA_DATA_ID);
        return nullptr;
    }
    const s32 version = ReadS32(data);
    *num = ReadS32(data + 4);
    if (version != 0) {
        if (report) std::fprintf(stderr, "SlgGrid: area data %u has version %d\n", SLGGRID_AREA_DATA_ID, version);
        return nullptr;
    }
    // The sum is done in 64 bits because 4 * num could wrap in 32: a count of 0x40000000 would
    // come out as 0 and pass. Three types need 8 + 12 = 20 bytes.
    if (*num < 0 || 8 + 4 * u64(u32(*num)) > *size) {
        if (report)
            std::fprintf(stderr, "SlgGrid: area data %u: %d types do not fit %u bytes\n", SLGGRID_AREA_DATA_ID, *num,
                         *size);
        return nullptr;
    }
    return data;
}

// The entry of `area_type` when it lies wholly inside the archive entry:
// its start and cell count.
const u8* AreaEntry(int area_type, int* count, bool report) {
    u32 size = 0;
    s32 num = 0;
    // Table faults stay silent here; SlgGrid_AreaDataCheck has them printed by its own AreaTable
    // call.
    const u8* data = AreaTable(&size, &num, false);
    if (!data || area_type < 0 || area_type >= num) return nullptr;
    const u64 table_end = 8 + 4 * u64(u32(num));
    const s32 offset = ReadS32(data + 8 + 4 * area_type);
    const u64 at = table_end + u64(u32(offset));
    const char* fault = nullptr;
    s32 n = 0;
    // The extra 4 bytes make sure the cell count itself can be read before ReadS32 touches it.
    if (offset < 0 || at + 4 > size) {
        fault = "an offset";
    } else {
        n = ReadS32(data + at);
        // An entry is the count, two bytes per cell, two bytes of padding after an odd count, and
        // the distance. With 5 cells that is 4 + 10 + 2 + 4 = 20 bytes.
        const u64 end = at + 4 + 2 * u64(u32(n)) + ((n & 1) ? 2 : 0) + 4;
        if (n < 0 || n > SLGGRID_AREA_POS_MAX || end > size) fault = "cells";
    }
    if (fault) {
        if (report)
            std::fprintf(stderr, "SlgGrid: area data %u: type %d has %s past the entry\n", SLGGRID_AREA_DATA_ID,
                         area_type, fault);
        return nullptr;
    }
    *count = n;
    return data + at;
}

SLGGRID_POS* NewPosArray(int n) {
    return static_cast<SLGGRID_POS*>(zuMalloc(SlgMisc_SizeAlign16(n > 0 ? n * 2 : 1)));
}

// Transforms an offset given for a north-facing user.
SLGGRID_POS Rotate(SLGGRID_POS p, int dir) {
    // Quarter turns about the user: (-2, 1) becomes (2, -1) for south, (-1, -2) for west and (1,
    // 2) for east. North and values outside the four facings, such as -1, leave the offset as it
    // is.
    switch (dir) {
    case SLG_DIR_SOUTH: return {static_cast<s8>(-p.v), static_cast<s8>(-p.h)};
    case SLG_DIR_WEST: return {static_cast<s8>(-p.h), p.v};
    case SLG_DIR_EAST: return {p.h, static_cast<s8>(-p.v)};
    default: return p;
    }
}
// Unlike Rotate, the sideways part h keeps its sign in each facing: (-2, 1) becomes (2, 1) for
// south, (1, -2) for west and (1, 2) for east. South and west are thus mirror images of the
// rotated shape.
SLGGRID_POS Reflect(SLGGRID_POS p, int dir) {
    switch (dir) {
    case SLG_DIR_SOUTH: return {static_cast<s8>(-p.v), p.h};
    case SLG_DIR_WEST: return {p.h, p.v};
    case SLG_DIR_EAST: return {p.h, static_cast<s8>(-p.v)};
    default: return p;
    }
}

// The result is a new block the caller must free. For a refused type it returns null and leaves
// `data_num` unwritten.
SLGGRID_POS* TransformedAreaData(int area_type, int* data_num, int dir, SLGGRID_POS (*f)(SLGGRID_POS, int)) {
    int n = 0;
    const SLGGRID_POS* src = SlgGrid_GetAreaDataTopAddress(area_type, &n);
    if (!src) return nullptr;
    SLGGRID_POS* out = NewPosArray(n);
    for (int i = 0; i < n; i++) out[i] = f(src[i], dir);
    if (data_num) *data_num = n;
    return out;
}

// Keeps, in order, the listed cells `keep` accepts.
template <typename Keep>
int FilterArea(SLGGRID_AREAINFO* area, Keep keep) {
    // Compacts in place: n never passes i, so a write cannot overwrite a cell still to be read.
    // The result is 1 even when no cell is left.
    if (!area) return 0;
    int n = 0;
    for (int i = 0; i < area->pos_nums; i++)
        if (keep(area->pos[i])) area->pos[n++] = area->pos[i];
    area->pos_nums = n;
    return 1;
}

}  // namespace

void SlgGrid_AreaDataCheck() {
    u32 size = 0;
    s32 num = 0;
    if (!AreaTable(&size, &num, true)) return;
    int n = 0;
    for (int t = 0; t < num; t++) AreaEntry(t, &n, true);
}

// Takes the first free slot, or returns null when all are in use. Old cells stay in `pos` and
// count as gone because `pos_nums` is 0.
SLGGRID_AREAINFO* SlgGrid_GetBlankAreaInfo() {
    SLGGRID_WORK* g = SlgGrid_GetWork();
    if (!g) return nullptr;
    for (int i = 0; i < SLGGRID_AREA_SLOT_NUM; i++) {
        if (g->be[i]) continue;
        g->be[i] = 1;
        SLGGRID_AREAINFO* a = &g->gwork[i];
        a->pos_nums = 0;
        a->counter = 0.0f;
        a->bDraw = a->bMoveArea = a->bMoveCostMode = a->bHeightCheck = a->bFollowCursor = 0;
        a->draw_type = 0;
        a->bPad = 0;
        a->draw_color = 0;
        a->size_type = 0;
        a->dir = -1;
        a->base_pos = {0, 0};
        // The pointers are cleared without freeing, which relies on _reset_gridwork having
        // released the maps and display list of the slot's last user.
        a->grid_map = nullptr;
        a->cost_map = nullptr;
        a->dlist = 0;
        return a;
    }
    return nullptr;
}

void _reset_gridwork(SLGGRID_AREAINFO* area) {
    const int slot = SlotIndex(area);
    if (slot < 0) return;
    SLGGRID_WORK* g = SlgGrid_GetWork();
    g->be[slot] = 0;
    area->pos_nums = 0;
    if (area->dlist) glDeleteLists(area->dlist, 1);
    area->dlist = 0;
    SlgGrid_ResetCalcMap(area);
    // Forgetting the slot here matters once it is reused: a stale pointer would make
    // SlgGrid_ResetAreaInfo ignore the new user's release.
    if (g->delay_release_area == area) g->delay_release_area = nullptr;
}

void SlgGrid_ResetAreaInfo(SLGGRID_AREAINFO* area) {
    const int slot = SlotIndex(area);
    SLGGRID_WORK* g = SlgGrid_GetWork();
    // A free slot or the area already fading out is not given back again.
    if (slot < 0 || !g->be[slot] || g->delay_release_area == area) return;
    // A brightness area keeps its slot marked as used while it waits. There is room for one: if A
    // waits and B is released the same way, A is freed at once and B takes its place.
    if (area->draw_type == SLGGRID_DRAW_TYPE_BRIGHTNESS) {
        if (g->delay_release_area) _reset_gridwork(g->delay_release_area);
        g->delay_release_area = area;
        return;
    }
    _reset_gridwork(area);
}

// Call it on an area without maps, since the pointers are overwritten. The maps hold one byte per
// grid cell, and their contents are not set here.
int SlgGrid_AddCalcMap(SLGGRID_AREAINFO* area) {
    if (!area) return 0;
    const int size = SlgMisc_SizeAlign16(SLGGRID_NUM * SLGGRID_NUM);
    area->grid_map = static_cast<s8*>(zuMalloc(size));
    area->cost_map = static_cast<s8*>(zuMalloc(size));
    return 1;
}

void SlgGrid_ResetCalcMap(SLGGRID_AREAINFO* area) {
    if (!area) return;
    if (area->grid_map) zuFree(area->grid_map);
    if (area->cost_map) zuFree(area->cost_map);
    area->grid_map = nullptr;
    area->cost_map = nullptr;
}

SLGGRID_AREAINFO* SlgGrid_CopyAreaInfo(const SLGGRID_AREAINFO* area) {
    if (!area) return nullptr;
    SLGGRID_AREAINFO* copy = SlgGrid_GetBlankAreaInfo();
    if (!copy) return nullptr;
    std::memcpy(static_cast<void*>(copy), area, sizeof *copy);
    // The slot that owns the maps frees them, so a copy sharing the pointers would free them a
    // second time.
    copy->grid_map = nullptr;
    copy->cost_map = nullptr;
    copy->bDraw = 0;
    // The display list stays the original's: released once, with it.
    copy->dlist = 0;
    return copy;
}

// Widens each cell of a big unit's area to a 2 by 2 block in a new slot. Null for a normal size
// means there is nothing to widen, but it also stands for a null input or no free slot.
SLGGRID_AREAINFO* _resize_areainfo(const SLGGRID_AREAINFO* area) {
    if (!area || area->size_type == SLG_UNIT_SIZE_NORMAL) return nullptr;
    SLGGRID_AREAINFO* out = SlgGrid_CopyAreaInfo(area);
    if (!out) return nullptr;
    out->pos_nums = 0;
    // A size that is neither normal nor big yields an empty copy.
    if (area->size_type != SLG_UNIT_SIZE_BIG) return out;
    static const SLGGRID_POS spread[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Seen marks over every byte pair, so repeats are found at once.
    u8* seen = static_cast<u8*>(zuCalloc(256 * 256, 1));
    for (int i = 0; i < area->pos_nums && out->pos_nums < SLGGRID_AREA_POS_MAX; i++) {
        for (int k = 0; k < 4 && out->pos_nums < SLGGRID_AREA_POS_MAX; k++) {
            // Neighbouring cells overlap: (5, 5) and (5, 6) give eight candidates but six cells,
            // as (5, 6) and (6, 6) come up twice.
            const SLGGRID_POS p = Add(area->pos[i], spread[k]);
            // The u8 casts keep the index within the table for negative coordinates: (-1, 2) maps
            // to 255 * 256 + 2 = 65282.
            u8& mark = seen[static_cast<u8>(p.v) * 256 + static_cast<u8>(p.h)];
            if (mark) continue;
            mark = 1;
            out->pos[out->pos_nums++] = p;
        }
    }
    zuFree(seen);
    return out;
}

SLGGRID_AREAINFO* SlgGrid_ResizeAreaInfo(const SLGGRID_AREAINFO* area) { return _resize_areainfo(area); }

void SlgGrid_AreaDispSwitch(SLGGRID_AREAINFO* area, int onoff) {
    if (area) area->bDraw = onoff ? 1 : 0;
}

void SlgGrid_AreaDispSetColor(SLGGRID_AREAINFO* area, int color) {
    if (area) area->draw_color = static_cast<s16>(color);
}

void SlgGrid_AreaDispSetDrawType(SLGGRID_AREAINFO* area, int draw_type) {
    if (area) area->draw_type = static_cast<u16>(draw_type & 15);
}

// Switches the list between grid positions and offsets. With base (10, 4), cell (12, 5) becomes
// (2, 1), and leaving the mode at (7, 7) makes it (9, 8). Asking for the current mode changes
// nothing, and leaving without a base position is ignored.
void SlgGrid_ChangeFollowCursorMode(SLGGRID_AREAINFO* area, int onoff, const SLGGRID_POS* base_gpos) {
    if (!area) return;
    if (!area->bFollowCursor && onoff) {
        area->bFollowCursor = 1;
        for (int i = 0; i < area->pos_nums; i++)
            area->pos[i] = {static_cast<s8>(area->pos[i].v - area->base_pos.v),
                            static_cast<s8>(area->pos[i].h - area->base_pos.h)};
        area->base_pos = {0, 0};
    } else if (area->bFollowCursor && !onoff && base_gpos) {
        area->bFollowCursor = 0;
        for (int i = 0; i < area->pos_nums; i++) area->pos[i] = Add(area->pos[i], *base_gpos);
        area->base_pos = *base_gpos;
    }
}

int SlgGrid_CheckAreaHit(const SLGGRID_AREAINFO* area, const SLGGRID_POS* pos) {
    return SlgGrid_CheckAreaHitMain(area, pos, 0, 0);
}

int SlgGrid_CheckAreaHitWithUnit(const SLGGRID_AREAINFO* area, const SLGGRID_POS* pos, int unit_index) {
    return SlgGrid_CheckAreaHitMain(area, pos, SlgUnit_GetUnitSize(unit_index), 0);
}

int SlgGrid_CheckAreaHitWithUnitAll(const SLGGRID_AREAINFO* area, const SLGGRID_POS* pos, int unit_index) {
    return SlgGrid_CheckAreaHitMain(area, pos, SlgUnit_GetUnitSize(unit_index), 1);
}

// Lays the footprint for `size` at `pos` and looks up its cells in the list. Without `is_all` one
// listed cell is enough; with it, one unlisted cell fails the test.
int SlgGrid_CheckAreaHitMain(const SLGGRID_AREAINFO* area, const SLGGRID_POS* pos, int size, int is_all) {
    if (!area || !pos) return 0;
    const SLGUNIT_AREA* row = SlgUnit_GetUnitAreaData(size);
    const int cells = row ? row->grid_nums : 0;
    for (int j = 0; j < cells; j++) {
        const SLGGRID_POS p = Add(*pos, row->gpos[j]);
        bool listed = false;
        for (int i = 0; i < area->pos_nums && !listed; i++) listed = Same(area->pos[i], p);
        if (listed && !is_all) return 1;
        if (!listed && is_all) return 0;
    }
    return is_all ? 1 : 0;
}

int SlgGrid_CheckAreaHitByAreaType(const SLGGRID_POS* check_gpos, const SLGGRID_POS* base_gpos, int area_type,
                                   int dir) {
    if (!check_gpos) return 0;
    const SLGGRID_POS b = base_gpos ? *base_gpos : SLGGRID_POS{0, 0};
    int n = 0;
    const SLGGRID_POS* shape;
    SLGGRID_POS* reflected = nullptr;
    // Without a facing the archive data is read directly, so `reflected` stays null and the
    // release at the end does nothing.
    if (dir == -1) {
        shape = SlgGrid_GetAreaDataTopAddress(area_type, &n);
    } else {
        reflected = SlgGrid_GetReverseAreaData(area_type, &n, dir);
        shape = reflected;
    }
    int hit = 0;
    for (int i = 0; shape && i < n && !hit; i++) hit = Same(*check_gpos, Add(b, shape[i]));
    SlgGrid_DestroyRotateAreaData(reflected);
    return hit;
}

// The pointer leads into the archive data: it must not be freed and is good only as long as that
// data is.
const SLGGRID_POS* SlgGrid_GetAreaDataTopAddress(int area_type, int* data_num) {
    int n = 0;
    const u8* entry = AreaEntry(area_type, &n, false);
    if (!entry) return nullptr;
    if (data_num) *data_num = n;
    return reinterpret_cast<const SLGGRID_POS*>(entry + 4);
}

// The distance follows the cells and their padding, at byte 16 for 5 cells. A refused type gives
// 0.
int SlgGrid_GetAreaDataMaxDist(int area_type) {
    int n = 0;
    const u8* entry = AreaEntry(area_type, &n, false);
    return entry ? ReadS32(entry + 4 + 2 * n + ((n & 1) ? 2 : 0)) : 0;
}

SLGGRID_POS* SlgGrid_GetRotateAreaData(int area_type, int* data_num, int dir) {
    return TransformedAreaData(area_type, data_num, dir, Rotate);
}

SLGGRID_POS* SlgGrid_GetReverseAreaData(int area_type, int* data_num, int dir) {
    return TransformedAreaData(area_type, data_num, dir, Reflect);
}

void SlgGrid_DestroyRotateAreaData(SLGGRID_POS* cdata) {
    if (cdata) zuFree(cdata);
}

// Returns grid positions, not offsets as SlgGrid_GetReverseAreaData does, so callers must not add
// the base again. An array with no cells kept is still non-null and must be freed.
SLGGRID_POS* SlgGrid_GetReverseAreaDataInfoCheck(int area_type, int* dest_data_num, int unit_index, int magic_id,
                                                 int dir, const SLGGRID_POS* base_gpos) {
    int n = 0;
    SLGGRID_POS* cdata = SlgGrid_GetReverseAreaData(area_type, &n, dir);
    if (!cdata) return nullptr;
    const bool through = gSlgMagicIsThrough(magic_id) != 0;
    const int type = gSlgMagicGetMagicType(magic_id);
    SLGGRID_POS* out = NewPosArray(n);
    SLGGRID_POS b = base_gpos ? *base_gpos : SLGGRID_POS{0, 0};
    SLGGRID_POS o;
    if (type != MAGIC_TYPE_UNITE && unit_index != -1 && SlgUnit_GetMagicBasePos(unit_index, nullptr, dir, &o))
        b = Add(b, o);
    int base_height;
    // Unite magic with the height check measures from the unit's own cell; everything else
    // measures from the base cell, including any offset added above.
    if (type == MAGIC_TYPE_UNITE && unit_index != -1 &&
        SlgUnite_IsUseAreaHeightCheck(SlgUnite_MagicID2UniteID(magic_id))) {
        SLGGRID_POS own = {0, 0};
        SlgUnit_GetPos(unit_index, &own);
        base_height = SlgGrid_GetHeight(&own);
    } else {
        base_height = SlgGrid_GetHeight(&b);
    }
    const bool height_rule = dir != -1 && gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_HEIGHT_CHECK);
    int kept = 0;
    for (int i = 0; i < n; i++) {
        const SLGGRID_POS p = Add(b, cdata[i]);
        if (!SlgGrid_CheckCursorMove(&p)) continue;
        const int u = SlgUnit_GetUnitIndex(&p);
        // Magic that does not pass through stops at the first unit in list order. That unit's cell
        // is kept without a height test, and later cells are dropped.
        if (!through && u >= 0 && u < SLGUNIT_MAX) {
            out[kept++] = p;
            break;
        }
        // Sky cells are exempt from the height rule. From base height 4, a cell at 6 is kept and
        // one at 7 is dropped.
        if (SlgGrid_IsSkyGrid(&p) || !height_rule || std::abs(base_height - SlgGrid_GetHeight(&p)) < HEIGHT_LIMIT)
            out[kept++] = p;
    }
    if (dest_data_num) *dest_data_num = kept;
    SlgGrid_DestroyRotateAreaData(cdata);
    return out;
}

int SlgGrid_RemakeIsUnitArea(SLGGRID_AREAINFO* area) {
    return FilterArea(area, [](SLGGRID_POS p) { return SlgUnit_GetUnitIndex(&p) != -1; });
}

// Keeps just the first listed cell where the target is found, so a unit found on several cells
// leaves a single entry.
int SlgGrid_RemakeIsOneUnitArea(SLGGRID_AREAINFO* area, int target_index) {
    bool found = false;
    return FilterArea(area, [&](SLGGRID_POS p) {
        if (found || SlgUnit_GetUnitIndex(&p) != target_index) return false;
        found = true;
        return true;
    });
}

int SlgGrid_RemakeIsUnitAreaByPartner(SLGGRID_AREAINFO* area, int unit_index, int is_patner) {
    const int want = is_patner ? 1 : 0;
    return FilterArea(area, [&](SLGGRID_POS p) {
        const int u = SlgUnit_GetUnitIndex(&p);
        // The index is checked before it reaches SlgUnit_IsPartner, and the comparison expects
        // that call to answer exactly 0 or 1.
        return SlgUnit_IsValidIndex(u) && SlgUnit_IsPartner(unit_index, u) == want;
    });
}

// Counts cells, not units: a unit found on two listed cells adds two. Targets are units that are
// not partners of `unit_index`.
int SlgGrid_GetAreaUnitNums(const SLGGRID_AREAINFO* area, int unit_index, int* all_nums, int* target_nums) {
    if (!area || !all_nums || !target_nums) return 0;
    *all_nums = 0;
    *target_nums = 0;
    // A following area lists offsets, so the cursor position is added to reach real cells.
    const SLGGRID_POS origin = area->bFollowCursor ? *SlgCursor_GetPos() : SLGGRID_POS{0, 0};
    for (int i = 0; i < area->pos_nums; i++) {
        const SLGGRID_POS p = Add(area->pos[i], origin);
        const int u = SlgUnit_GetUnitIndex(&p);
        if (!SlgUnit_IsValidIndex(u)) continue;
        (*all_nums)++;
        if (!SlgUnit_IsPartner(unit_index, u)) (*target_nums)++;
    }
    return 1;
}
