// Small helpers shared by the battle's interface windows: 2D objects taken
// from the pool with one texture rectangle and given back, and the screen
// point of a world position.
#pragma once
#include "src/game/g_2d.h"
#include "zu/zu_vector.h"

// An object of the texture rectangle at (x, y) with the anchor `pos_type`
// (0 top-left, 1 centre, 2 top-right), at the back of the Z range, texture on,
// colour (128, 128, 128, a), shown when `disp` is nonzero; null when the pool
// is empty.
OBJECT2D_W* SlgWin_ObjCreate(const OBJECT2D_TEXINFO* info, int x, int y, int pos_type, int disp, int a);
// Gives the object back to the pool (null: nothing) and clears the pointer.
void SlgWin_ObjFree(OBJECT2D_W** obj);
// Moves the object and draws it now (null: nothing).
void SlgWin_ObjDrawAt(OBJECT2D_W* obj, int x, int y);
// The screen point of a world position (world-view, then view-screen with
// perspective), relative to the draw-area origin: x and y of the result.
zuIVec SlgWin_WorldToScreen(const zuFVec* world);
// The world position of null 14 (the head) of the unit's slot-0 scene
// character; false (and *pos untouched) without one.
bool SlgWin_UnitHeadPos(int unit_index, zuFVec* pos);
// Prints `text` now in `font_type` at (x, y) relative to the draw-area
// origin, its right end at x when `right` is nonzero, in `col`.
void SlgWin_Print(int font_type, int x, int y, int right, const zuCVec* col, const char* text);
