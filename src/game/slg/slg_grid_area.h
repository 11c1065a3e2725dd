// Grid areas: the 16 area slots of the grid work with their display state,
// hit tests, filters and counters, and the area data entry that describes
// the shapes of attacks and runes with its rotation by facing.
#pragma once
#include "src/game/slg/slg_grid.h"
#include "zu/zu_types.h"

constexpr u32 SLGGRID_AREA_DATA_ID = 52294;

enum {
    SLGGRID_DRAW_TYPE_NORMAL = 0,
    SLGGRID_DRAW_TYPE_BRIGHTNESS = 1,
    SLGGRID_DRAW_TYPE_CUBE = 2,
    SLGGRID_DRAW_TYPE_ADD_TILE = 3,
    SLGGRID_DRAW_TYPE_ATTRIBUTE = 4,
    SLGGRID_DRAW_TYPE_EDGE = 5,
    SLGGRID_DRAW_TYPE_POINT = 6,
};

// Area data entry: version 0, N, N offsets counted from 8 + 4N; each entry
// {n, n (v, h) offsets for a north-facing user, padding to 4, max distance}.
struct SLGGRID_AREADATA_HEADER {
    s32 version;
    s32 num;
};
static_assert(sizeof(SLGGRID_AREADATA_HEADER) == 8);

// Checks the area data the grid work holds, printing each faulty entry once;
// look-ups refuse those entries.
void SlgGrid_AreaDataCheck();

// Slots and maps.
SLGGRID_AREAINFO* SlgGrid_GetBlankAreaInfo();
void SlgGrid_ResetAreaInfo(SLGGRID_AREAINFO* area);
// Frees a slot at once (whatever its draw type): maps, display list, list.
void _reset_gridwork(SLGGRID_AREAINFO* area);
int SlgGrid_AddCalcMap(SLGGRID_AREAINFO* area);
void SlgGrid_ResetCalcMap(SLGGRID_AREAINFO* area);
SLGGRID_AREAINFO* SlgGrid_CopyAreaInfo(const SLGGRID_AREAINFO* area);
SLGGRID_AREAINFO* SlgGrid_ResizeAreaInfo(const SLGGRID_AREAINFO* area);
SLGGRID_AREAINFO* _resize_areainfo(const SLGGRID_AREAINFO* area);

// Display state.
void SlgGrid_AreaDispSwitch(SLGGRID_AREAINFO* area, int onoff);
void SlgGrid_AreaDispSetColor(SLGGRID_AREAINFO* area, int color);
void SlgGrid_AreaDispSetDrawType(SLGGRID_AREAINFO* area, int draw_type);
void SlgGrid_ChangeFollowCursorMode(SLGGRID_AREAINFO* area, int onoff, const SLGGRID_POS* base_gpos);

// Hit tests.
int SlgGrid_CheckAreaHit(const SLGGRID_AREAINFO* area, const SLGGRID_POS* pos);
int SlgGrid_CheckAreaHitWithUnit(const SLGGRID_AREAINFO* area, const SLGGRID_POS* pos, int unit_index);
int SlgGrid_CheckAreaHitWithUnitAll(const SLGGRID_AREAINFO* area, const SLGGRID_POS* pos, int unit_index);
int SlgGrid_CheckAreaHitMain(const SLGGRID_AREAINFO* area, const SLGGRID_POS* pos, int size, int is_all);
int SlgGrid_CheckAreaHitByAreaType(const SLGGRID_POS* check_gpos, const SLGGRID_POS* base_gpos, int area_type,
                                   int dir);

// Area data. Offset arrays are engine-heap blocks freed with
// SlgGrid_DestroyRotateAreaData.
const SLGGRID_POS* SlgGrid_GetAreaDataTopAddress(int area_type, int* data_num);
int SlgGrid_GetAreaDataMaxDist(int area_type);
SLGGRID_POS* SlgGrid_GetRotateAreaData(int area_type, int* data_num, int dir);
SLGGRID_POS* SlgGrid_GetReverseAreaData(int area_type, int* data_num, int dir);
void SlgGrid_DestroyRotateAreaData(SLGGRID_POS* cdata);
SLGGRID_POS* SlgGrid_GetReverseAreaDataInfoCheck(int area_type, int* dest_data_num, int unit_index, int magic_id,
                                                 int dir, const SLGGRID_POS* base_gpos);

// Filters and counters.
int SlgGrid_RemakeIsUnitArea(SLGGRID_AREAINFO* area);
int SlgGrid_RemakeIsOneUnitArea(SLGGRID_AREAINFO* area, int target_index);
int SlgGrid_RemakeIsUnitAreaByPartner(SLGGRID_AREAINFO* area, int unit_index, int is_patner);
int SlgGrid_GetAreaUnitNums(const SLGGRID_AREAINFO* area, int unit_index, int* all_nums, int* target_nums);
