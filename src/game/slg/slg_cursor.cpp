#include "src/game/slg/slg_cursor.h"

namespace {
SLGCURSOR_WORK cursor_work;
}  // namespace

void SlgCursor_Init() { cursor_work = SLGCURSOR_WORK{}; }
void SlgCursor_Quit() { cursor_work = SLGCURSOR_WORK{}; }
int SlgCursor_Exec(void*) { return 0; }
void SlgCursor_ExecView() {}
const SLGCURSOR_WORK* SlgCursor_GetWork() { return &cursor_work; }
void SlgCursor_DispSwitch(int) {}
void SlgCursor_LockSwitch(int) {}
void SlgCursor_BigSizeModeSwitch(int) {}
SLGGRID_POS* SlgCursor_GetPos() { return &cursor_work.gpos; }
zuFVec* SlgCursor_GetWorldPos() { return &cursor_work.pos; }
int SlgCursor_IsPosChange() { return 0; }
void SlgCursor_SetPos(const SLGGRID_POS*) {}
void SlgCursor_SetUnitPos(int) {}
void SlgCursor_SetAreaLimit(const SLGGRID_AREAINFO*, int) {}
void SlgCursor_SetAreaLimitWithAreaType(const SLGGRID_AREAINFO*, int, int) {}
void SlgCursor_ResetAreaLimit() {}
int SlgCursor_IsInLimitArea() { return 1; }
void SlgCursor_SetUnitCursorMode(int) {}
void SlgCursor_SetUnitCursorModeAtrMagic(int, int) {}
void SlgCursor_SetOffsetCursorMode(const SLGGRID_POS*) {}
void SlgCursor_ResetOffsetCursorMode() {}
int SlgCursor_GetOffsetCursorModeDir() { return -1; }
void SlgCursor_SetOffsetCursorModeDir(int) {}
void SlgCursor_SetMoveDirRecord(int, int) {}
int SlgCursor_GetMoveDirRecord() { return -1; }
void SlgCursor_MakeSuspendData() {}
void SlgCursor_ResumeData() {}
void SlgCursor_DrawIndicator(const zuFVec*, float, int, int) {}
void SlgCursor_DrawIndicatorForPad(const zuFVec*, int) {}
