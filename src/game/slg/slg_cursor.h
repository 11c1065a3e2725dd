// Grid cursor: the player's pointer on the battle grid. One cell, moved by
// the direction buttons and the left stick relative to the camera, kept
// inside an area while the battle asks for a choice, able to jump between
// units or to pick one of the cells around a unit (offset mode). It records
// the first direction stepped away from a unit for the path search, draws
// itself and is kept in the suspend data.
#pragma once
#include "src/game/slg/slg_grid.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

constexpr int SLGCURSOR_UNIT_TABLE_MAX = 79;

// Status bits.
enum {
    SLGCURSOR_STATUS_AREA_LIMIT = 1 << 0,
    SLGCURSOR_STATUS_UNIT_CURSOR = 1 << 1,
    SLGCURSOR_STATUS_MOVE_RECORD = 1 << 2,
    SLGCURSOR_STATUS_ATR_TABLE = 1 << 3,
};

// Sound effects of the cursor.
enum {
    SLGCURSOR_SE_DIR = 134,        // offset direction changed, or onto the attack area
    SLGCURSOR_SE_MOVE = 146,       // moved
    SLGCURSOR_SE_AREA_OUT = 147,   // left the move area
    SLGCURSOR_SE_JUMP = 148,       // jumped to another unit
};

struct _SLGCURSOR_WORK {
    u16 bDisp : 1;
    u16 bLock : 1;
    u16 bBig : 1;
    u16 bChange : 1;
    u16 bForceDirSet : 1;
    u16 bDirModeOne : 1;
    u16 pad : 10;
    s8 mode;   // 0 free, 1 offset
    s8 dir;
    s8 arrow_flag;   // 1 row - 1, 2 column + 1, 4 row + 1, 8 column - 1
    s8 move_area_out;
    s32 status;
    SLGGRID_POS gpos;
    zuFVec pos;
    SLGGRID_POS base_gpos;
    SLGGRID_POS move_gpos;
    s16 move_dir;
    SLGGRID_AREAINFO* area_limit;
    s16 add_limit_index;
    s16 add_limit_area;
    s16 unit_table[SLGCURSOR_UNIT_TABLE_MAX];
    s16 unit_nums;
    s16 unit_cursor;
    s16 unit_attribute;
    float cursor_anim_count;
    float cross_anim_count;
};
typedef _SLGCURSOR_WORK SLGCURSOR_WORK;

// Life cycle and tasks.
void SlgCursor_Init();
void SlgCursor_Quit();
int SlgCursor_Exec(void* data);
void SlgCursor_ExecView();
// The cursor record (read-only; for the battle's views and the tests).
const SLGCURSOR_WORK* SlgCursor_GetWork();

void SlgCursor_DispSwitch(int onoff);
void SlgCursor_LockSwitch(int onoff);
void SlgCursor_BigSizeModeSwitch(int onoff);

// The cursor cell (pointer into the cursor record) and its world centre.
SLGGRID_POS* SlgCursor_GetPos();
zuFVec* SlgCursor_GetWorldPos();
int SlgCursor_IsPosChange();
void SlgCursor_SetPos(const SLGGRID_POS* pos);
void SlgCursor_SetUnitPos(int unit_index);

// Area limit.
void SlgCursor_SetAreaLimit(const SLGGRID_AREAINFO* area_limit, int unit_index);
void SlgCursor_SetAreaLimitWithAreaType(const SLGGRID_AREAINFO* area_limit, int unit_index, int area_type);
void SlgCursor_ResetAreaLimit();
int SlgCursor_IsInLimitArea();

// Unit jumps.
void SlgCursor_SetUnitCursorMode(int onoff);
void SlgCursor_SetUnitCursorModeAtrMagic(int onoff, int magic_id);

// Offset mode: one of the cells around `base_gpos`.
void SlgCursor_SetOffsetCursorMode(const SLGGRID_POS* base_gpos);
void SlgCursor_ResetOffsetCursorMode();
int SlgCursor_GetOffsetCursorModeDir();
void SlgCursor_SetOffsetCursorModeDir(int dir);

// Move-direction record: the first direction stepped from the unit.
void SlgCursor_SetMoveDirRecord(int unit_index, int onoff);
int SlgCursor_GetMoveDirRecord();

// Suspend data.
void SlgCursor_MakeSuspendData();
void SlgCursor_ResumeData();

// Markers on the grid.
void SlgCursor_DrawIndicator(const zuFVec* center_ptr, float offset, int dir, int type);
void SlgCursor_DrawIndicatorForPad(const zuFVec* center_ptr, int arrow_flag);
