/*
 * Keeps the battle map's cursor: turns pad input into moves over grid cells, holds the cell and
 * its world position, and draws the cursor with its arrows and markers. SlgCursor_Init registers
 * an input task and a draw task, which meet in one shared work record. Input runs in a free mode,
 * stepping cell by cell, or an offset mode, pointing to one side of a base cell. Both modes refuse
 * cells outside an optional limit area, and a table of units lets the pad jump between them. Set
 * the limit before turning the unit table on, because the table is filtered by the limit and
 * changing the limit clears it.
 */
#include "src/game/slg/slg_cursor.h"

#include <cmath>
#include <cstdarg>

#include "src/game/g_sound.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_grid_draw.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_pad.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_task.h"
#include "src/gl/gl4zu.h"
#include "src/gl/gl4zu_prim.h"
#include "zu/libc/zu_libc.h"

namespace {

constexpr int CURSOR_TASK_PRI_INPUT = 0;
constexpr int CURSOR_TASK_PRI_DRAW = 100;
constexpr GLuint TEX_CURSOR_GLOW = 16583;
constexpr GLuint TEX_MARKER = 16749;
constexpr GLuint TEX_ARROW = 16750;
constexpr GLuint TEX_OUTSIDE = 18012;
constexpr float PI = 3.14159265358979f;

constexpr u16 PAD_UP = 0x1000, PAD_RIGHT = 0x2000, PAD_DOWN = 0x4000, PAD_LEFT = 0x8000;
constexpr u16 PAD_DIRS = PAD_UP | PAD_RIGHT | PAD_DOWN | PAD_LEFT;
constexpr int PAD_FUNC_NEXT_UNIT = 13;
constexpr int PAD_FUNC_PREV_UNIT = 14;

SLGCURSOR_WORK cursor_work;
// Left-stick repeat counter; how long the last pad arrow lingers, and which.
int cursor_count;
int count_down;
int old_flag;

bool Same(SLGGRID_POS a, SLGGRID_POS b) { return a.v == b.v && a.h == b.h; }

void AddUnitEntry(int unit) {
    SLGCURSOR_WORK& w = cursor_work;
    // A unit with several places in the turn order is listed once, and the
    // table never outgrows its 79 entries.
    if (w.unit_nums >= SLGCURSOR_UNIT_TABLE_MAX) return;
    for (int i = 0; i < w.unit_nums; i++)
        if (w.unit_table[i] == unit) return;
    w.unit_table[w.unit_nums++] = static_cast<s16>(unit);
}

bool UnitInLimit(int unit) {
    const SLGCURSOR_WORK& w = cursor_work;
    if (!(w.status & SLGCURSOR_STATUS_AREA_LIMIT)) return true;
    const SLGUNIT_WORK* u = SlgUnit_GetUnitWork(unit);
    return u && SlgGrid_CheckAreaHitWithUnit(w.area_limit, &u->gpos, unit);
}

// Judges the position already stored in the work, so callers write the new cell first, ask, and
// put the old one back on a refusal.
bool LimitRefuses() {
    const SLGCURSOR_WORK& w = cursor_work;
    if ((w.status & SLGCURSOR_STATUS_AREA_LIMIT) && !SlgCursor_IsInLimitArea()) return true;
    return !SlgGrid_CheckCursorMove(&w.gpos);
}

// One step of the free cursor along one axis; refused steps go back but
// still show their arrow.
void FreeStep(int dv, int dh, int arrow) {
    SLGCURSOR_WORK& w = cursor_work;
    const SLGGRID_POS back = w.gpos;
    w.gpos.v = static_cast<s8>(w.gpos.v + dv);
    w.gpos.h = static_cast<s8>(w.gpos.h + dh);
    if (LimitRefuses()) w.gpos = back;
    // The bits are 1 up, 2 right, 4 down and 8 left. They are ORed so that a vertical and a
    // horizontal step in one tick both show, as in 1 | 2 = 3.
    w.arrow_flag = static_cast<s8>(w.arrow_flag | arrow);
}

// Joins the pad's directions with a repeat made by hand for the left stick. Letting the stick go
// resets the counter, so the next push fires at once.
u16 ReadDirections() {
    u16 pad = SlgPad_ConvertCameraDir(gPadPureRepeat(0));
    if (gPadLStickPower(0) > 0.0f) {
        bool fired = false;
        for (int f = gGetDF(); f > 0; f--) {
            // The stick fires at counts 0, 8 and 12. At 12 the count drops back to 8 and goes on
            // to 9, so a held stick then fires every 4 frames. Several frames passed in one tick
            // still give at most one step.
            if (cursor_count == 0 || cursor_count == 8 || cursor_count == 12) fired = true;
            if (cursor_count == 12) cursor_count = 8;
            cursor_count++;
        }
        if (fired) pad = static_cast<u16>(pad | SlgPad_ConvertCameraDir_Stick());
    } else {
        cursor_count = 0;
    }
    return pad;
}

void ExecFree(u16 pad, SLGGRID_POS start) {
    SLGCURSOR_WORK& w = cursor_work;
    // The axes are stepped and checked one after the other, so a diagonal press can slide along an
    // obstacle: if the vertical step is refused, the horizontal one may still pass.
    if (pad & PAD_UP) FreeStep(-1, 0, 1);
    else if (pad & PAD_DOWN) FreeStep(1, 0, 4);
    if (pad & PAD_RIGHT) FreeStep(0, 1, 2);
    else if (pad & PAD_LEFT) FreeStep(0, -1, 8);
    if (Same(w.gpos, start)) return;

    const int active = SlgPTurn_GetActiveUnit();
    if (const SLGGRID_AREAINFO* move_area = SlgUnit_GetMoveAreaInfo(active)) {
        if (SlgGrid_CheckAreaHit(move_area, &w.gpos)) {
            gSoundSECall(SLGCURSOR_SE_MOVE);
            // Coming back inside arms the edge again. While the cursor stays outside, the count is
            // left alone, so it can roam there without being held at each step.
            w.move_area_out = 0;
        } else if (w.move_area_out < 2 && SlgPTurn_GetStep() != 1) {
            // The cursor sticks at the edge of the move area for two pushes.
            w.gpos = start;
            // Counts the pushes held back: 0 becomes 1, then 2, and the third push goes through
            // with the other sound. Since the position is back at the start, a held push isn't
            // reported as a change.
            w.move_area_out++;
        } else {
            gSoundSECall(SLGCURSOR_SE_AREA_OUT);
        }
    } else if (const SLGGRID_AREAINFO* attack_area = SlgUnit_GetAttackAreaInfo(active)) {
        gSoundSECall(SlgGrid_CheckAreaHit(attack_area, &w.gpos) ? SLGCURSOR_SE_DIR : SLGCURSOR_SE_MOVE);
    } else {
        w.move_area_out = 0;
        gSoundSECall(SLGCURSOR_SE_MOVE);
    }
}

// Points the cursor from the base cell to one of four sides. The new cell is worked out from
// base_gpos and not from the current cell, so repeated presses of one direction don't walk away.
void ExecOffset() {
    SLGCURSOR_WORK& w = cursor_work;
    int d;
    // A direction set from outside is used once and goes before the pad. As it already stands in
    // w.dir, it moves the cursor without the direction sound.
    if (w.bForceDirSet) {
        d = w.dir;
        w.bForceDirSet = 0;
    } else if (!w.bDirModeOne) {
        // The first pad read after entering the mode goes through gPadPress, and later ones
        // through gPadPush.
        d = SlgPad_GetDir(gPadPress(0));
        w.bDirModeOne = 1;
    } else {
        d = SlgPad_GetDir(gPadPush(0));
    }
    if (d < 0 || d > 3) return;
    const s8 old_dir = w.dir;
    const SLGGRID_POS old_pos = w.gpos;
    SLGGRID_POS p;
    SlgGrid_GetDirOffsetPos(&p, &w.base_gpos, d);
    // Around a unit of several cells, its own cells are stepped over.
    const int base_unit = SlgUnit_GetUnitIndex(&w.base_gpos);
    if (SlgUnit_IsValidIndex(base_unit) && SlgUnit_GetUnitIndex(&p) == base_unit) {
        const SLGGRID_POS first = p;
        // Takes one more step the same way: if the base is {6, 9} and its neighbour {6, 10} holds
        // the same unit, the cursor goes to {6, 11}.
        SlgGrid_GetDirOffsetPos(&p, &first, d);
    }
    w.dir = static_cast<s8>(d);
    w.gpos = p;
    if (LimitRefuses()) {
        w.dir = old_dir;
        w.gpos = old_pos;
    }
    if (w.dir != old_dir) gSoundSECall(SLGCURSOR_SE_DIR);
}

void ExecUnitJump() {
    SLGCURSOR_WORK& w = cursor_work;
    if (!(w.status & SLGCURSOR_STATUS_UNIT_CURSOR) || w.unit_nums <= 0) return;
    if (gPadPress(0) & PAD_DIRS) return;
    // Each button counts only while the other is not pressed, so holding both does nothing.
    const bool next = gPadRepeatF(0, PAD_FUNC_NEXT_UNIT) && !gPadPressF(0, PAD_FUNC_PREV_UNIT);
    const bool prev = gPadRepeatF(0, PAD_FUNC_PREV_UNIT) && !gPadPressF(0, PAD_FUNC_NEXT_UNIT);
    if (!next && !prev) return;
    // If the cursor has been moved by hand onto another listed unit, the jump counts from that
    // unit and not from the last one jumped to.
    if (w.unit_cursor >= 0) {
        const int here = SlgUnit_GetUnitIndex(&w.gpos);
        if (SlgUnit_IsValidIndex(here) && here != w.unit_table[w.unit_cursor]) {
            for (int i = 0; i < w.unit_nums; i++)
                if (w.unit_table[i] == here) {
                    w.unit_cursor = static_cast<s16>(i);
                    break;
                }
        }
    }
    // With no unit chosen yet the index is -1: next gives 0, and previous gives -2, which is
    // clamped to 0, so either button goes to the first entry.
    int to = w.unit_cursor + (next ? 1 : -1);
    if (to >= w.unit_nums) to = w.unit_nums - 1;
    if (to < 0) to = 0;
    if (to == w.unit_cursor) return;   // no wrap-around at either end
    w.unit_cursor = static_cast<s16>(to);
    const int unit = w.unit_table[to];
    if (w.status & SLGCURSOR_STATUS_AREA_LIMIT) {
        SLGGRID_POS p;
        // Fills p before the area search, so that it holds the unit's own position going in.
        SlgUnit_GetPos(unit, &p);
        SlgUnit_GetPosInArea(unit, w.area_limit, &p);
        SlgCursor_SetPos(&p);
    } else {
        SlgCursor_SetUnitPos(unit);
    }
    gSoundSECall(SLGCURSOR_SE_JUMP);
}

// Remembers the direction of the first step off the recorded cell. Later steps don't change it,
// even onto another neighbouring cell; only returning to the recorded cell clears it for a new
// choice.
void UpdateMoveDirRecord() {
    SLGCURSOR_WORK& w = cursor_work;
    if (!(w.status & SLGCURSOR_STATUS_MOVE_RECORD)) return;
    const int dist = SlgGrid_GetDist(&w.move_gpos, &w.gpos);
    if (dist == 0) w.move_dir = -1;
    else if (dist == 1 && w.move_dir == -1) w.move_dir = static_cast<s16>(SlgGrid_GetPosDir(&w.move_gpos, &w.gpos));
}

void _slgcursor_exec_grid() {
    SLGCURSOR_WORK& w = cursor_work;
    const u16 pad = ReadDirections();
    // Must be cleared before the step, because FreeStep only adds bits.
    w.arrow_flag = 0;
    w.bChange = 0;
    const SLGGRID_POS start = w.gpos;
    if (w.mode == 0) ExecFree(pad, start);
    else if (w.mode == 1) ExecOffset();
    if (!Same(w.gpos, start)) SlgGrid_GetCenterWorldPos(&w.pos, &w.gpos);
    // Settled before the unit jump, so bChange tells of pad moves in the current mode only.
    w.bChange = !Same(w.gpos, start);
    ExecUnitJump();
    UpdateMoveDirRecord();
}

// Blends the scale between the camera's current mode m and the one before it in the ring 0, 1, 2.
// In mode 1 at rate 0.5, p is 0 and f is 0.5, giving 1.2 * 0.5 + 1.0 * 0.5 = 1.1. Since p always
// differs from m, the divisor is never 0.
float _slgcursor_get_scale_by_camera_distance() {
    static const float table[3] = {1.0f, 1.2f, 1.3f};
    int m = SlgCamera_GetCameraMode();
    if (m < 0 || m > 2) m = 0;
    const int p = m == 0 ? 2 : m - 1;
    // Mode 0 comes from mode 2, so its rate is read as falling from 2 to 0: at rate 1, f is (1 -
    // 2) / (0 - 2) = 0.5 and the scale is 1.15.
    const float f = (SlgCamera_GetCameraModeRate() - static_cast<float>(p)) / static_cast<float>(m - p);
    return table[m] * f + table[p] * (1.0f - f);
}

void Vertex(const zuFVec& v) { glVertex3f(v.x, v.y, v.z); }

int _slgcursor_draw_main_grid(void*) {
    const SLGCURSOR_WORK& w = cursor_work;
    if (!w.bDisp) return 0;
    if (CellInfo* cell = SlgGrid_GetCellInfo(&w.gpos)) {
        zuFVec v[4];
        gMapGridCellGetVertices(cell, v);
        float col[3] = {1.0f, 1.0f, 1.0f};
        float height;
        bool outside = false;
        bool frame = true;
        const int unit = SlgUnit_GetUnitIndex(&w.gpos);
        if (!SlgUnit_IsValidIndex(unit)) {
            height = 60.0f;
            const SLGGRID_AREAINFO* move_area = SlgUnit_GetMoveAreaInfo(SlgPTurn_GetActiveUnit());
            outside = move_area && !SlgGrid_CheckAreaHit(move_area, &w.gpos);
            if (outside) {
                const u32 c = SlgGrid_GetAreaFilterColor();
                // The filter colour holds red in its lowest byte, then green, then blue.
                col[0] = static_cast<float>(c & 0xFF) / 255.0f;
                col[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
                col[2] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
            } else {
                col[0] = 0.5f;
                col[1] = 1.5f;
                col[2] = 0.5f;
            }
            zuFVec centre;
            SlgGrid_GetWorldPos(&centre, &w.gpos);
            centre.x += 50.0f;
            centre.y -= 2.5f;
            centre.z -= 50.0f;
            SlgCursor_DrawIndicatorForPad(&centre, w.arrow_flag);
        } else {
            const SLGUNIT_WORK* u = SlgUnit_GetUnitWork(unit);
            CellInfo* own = u ? SlgGrid_GetCellInfo(&u->gpos) : nullptr;
            frame = own != nullptr;
            height = 90.0f;
            if (own) {
                // Takes the corners from the unit's own cell, not the cursor's, so the frame
                // encloses the whole unit whichever of its cells the cursor is on.
                gMapGridCellGetVertices(own, v);
                const int slot = SlgUnit_IsRideOn(unit) ? 1 : 0;
                const int model_height = SlgData_GetModelHeight(SlgUnit_GetCharaID(unit, slot));
                const float h = static_cast<float>(model_height) * 2.0f / 3.0f;
                // The frame is at least 90 high: a model height of 120 gives 80 and stays at 90,
                // while 180 gives 120.
                if (h > height) height = h;
                const int size = SlgUnit_GetUnitSize(unit);
                if (size == SLG_UNIT_SIZE_BIG) {
                    // Corners 0 and 1 lie on the low z side, and 1 and 3 on the high x side. A big
                    // unit's frame therefore grows by 100 towards high x and low z, and a gate's
                    // by 300 both ways along z.
                    v[1].x += 100.0f;
                    v[3].x += 100.0f;
                    v[0].z -= 100.0f;
                    v[1].z -= 100.0f;
                } else if (size == SLG_UNIT_SIZE_GATE) {
                    v[0].z -= 300.0f;
                    v[1].z -= 300.0f;
                    v[2].z += 300.0f;
                    v[3].z += 300.0f;
                }
            }
        }
        if (frame) {
            glDisable(GL_LIGHTING);
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_GEQUAL);
            glDepthMask(1);
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.0f);
            if (outside) {
                // Outside the move area a tile blinks on the cell.
                static const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
                glBindTexture(GL_TEXTURE_2D, TEX_OUTSIDE);
                // The blink is done through alpha: at 0 the alpha test above drops the tile's
                // pixels, so in that half of the cycle it writes neither colour nor depth.
                glColor4f(1.0f, 1.0f, 1.0f, w.cross_anim_count > 0.5f ? 1.0f : 0.0f);
                glBegin(GL_TRIANGLE_STRIP);
                for (int i = 0; i < 4; i++) {
                    glTexCoord2f(uv[i][0], uv[i][1]);
                    glVertex3f(v[i].x, v[i].y - 2.5f, v[i].z);
                }
                glEnd();
            }
            // The glow is tested against depth but doesn't write it, so its walls don't cut each
            // other out.
            glDepthMask(0);
            glBlendFunc_PS2(0, 2, 0, 1, 0);
            glBindTexture(GL_TEXTURE_2D, TEX_CURSOR_GLOW);
            for (int i = 0; i < 4; i++) {
                // Draws the corners in by 5 on each side, so that the glow stands just inside the
                // cell border.
                v[i].x += (i % 2 == 0) ? 5.0f : -5.0f;
                v[i].z += (i < 2) ? 5.0f : -5.0f;
            }
            // Strip order 0, 1, 3, 2 walks round the border, and the repeated 0 closes the fourth
            // wall. Each corner is a quarter turn further in phase, so the fifth has gone a full
            // turn and matches the first without a seam.
            static const int ring[5] = {0, 1, 3, 2, 0};
            const float a = w.cursor_anim_count;
            glBegin(GL_TRIANGLE_STRIP);
            for (int k = 0; k < 5; k++) {
                const zuFVec& c = v[ring[k]];
                const float phase = static_cast<float>(k) * PI / 2.0f;
                glColor4f(col[0], col[1], col[2], 0.6f + 0.4f * std::sin(a + phase));
                glTexCoord2f(static_cast<float>(k), 1.0f / 128.0f);
                glVertex3f(c.x, c.y - height, c.z);
                glColor4f(col[0], col[1], col[2], 0.4f + 0.1f * std::sin(a / 2.0f + phase + PI / 2.0f));
                glTexCoord2f(static_cast<float>(k), 127.0f / 128.0f);
                Vertex(c);
            }
            glEnd();
        }
    }
    // Puts depth writing back on after the glow, for the cells below and whatever is drawn next.
    glDepthMask(1);
    glBlendFunc_PS2(0, 1, 0, 1, 0);
    glColor4f(1.0f, 0.0f, 0.0f, 0.5f);
    if (w.bBig) {
        // The cursor cell is the one with the lowest v and h of a 2 by 2 block; these are the
        // other three. Cells for which no square can be made are skipped.
        static const s8 others[3][2] = {{1, 0}, {0, 1}, {1, 1}};
        for (const auto& o : others) {
            const SLGGRID_POS p = {static_cast<s8>(w.gpos.v + o[0]), static_cast<s8>(w.gpos.h + o[1])};
            zuFVec q[4];
            if (!SlgGrid_MakeSquarePosTable(q, &p)) continue;
            glBegin(GL_TRIANGLE_STRIP);
            for (const zuFVec& c : q) Vertex(c);
            glEnd();
        }
    }
    zuFontPrintf("Cursor V:%d H:%d\n", w.gpos.v, w.gpos.h);
    return 0;
}

int _slgcursor_draw(void*) {
    SLGCURSOR_WORK& w = cursor_work;
    if (!w.bDisp) return 0;
    const float dt = gGetDT();
    w.cursor_anim_count += dt * 4.0f * PI;
    // Wraps by 4 PI and not 2 PI because the lower edge of the glow uses half this angle; a
    // shorter wrap would make it jump.
    if (w.cursor_anim_count > 3.0f * PI) w.cursor_anim_count -= 4.0f * PI;
    w.cross_anim_count += dt;
    if (w.cross_anim_count > 1.0f) w.cross_anim_count -= 1.0f;
    // Only the animation counters move here. The drawing itself is queued as a separate task.
    gTaskAdd1(1, 6, _slgcursor_draw_main_grid, nullptr);
    return 0;
}

}  // namespace

void SlgCursor_Init() {
    cursor_work = SLGCURSOR_WORK{};
    cursor_count = count_down = old_flag = 0;
    SLGCURSOR_WORK& w = cursor_work;
    w.gpos = {6, 9};
    w.dir = -1;
    w.move_dir = -1;
    w.add_limit_index = w.add_limit_area = -1;
    SlgGrid_GetCenterWorldPos(&w.pos, &w.gpos);
    SlgTask_AddTaskMain(CURSOR_TASK_PRI_DRAW, _slgcursor_draw, nullptr, "_slgcursor_draw");
    SlgTask_AddTaskMain(CURSOR_TASK_PRI_INPUT, SlgCursor_Exec, nullptr, "SlgCursor_Exec");
    SlgCamera_SetViewGridForce(&w.gpos);
}

void SlgCursor_Quit() {
    // The limit copy is an area slot of the grid: give it back with the cursor.
    SlgGrid_ResetAreaInfo(cursor_work.area_limit);
    // Wiping the work also loses the area pointer, so the area has to be given back first.
    cursor_work = SLGCURSOR_WORK{};
    cursor_count = count_down = old_flag = 0;
}

int SlgCursor_Exec(void*) {
    if (!cursor_work.bLock) _slgcursor_exec_grid();
    return 0;
}

void SlgCursor_ExecView() {}

const SLGCURSOR_WORK* SlgCursor_GetWork() { return &cursor_work; }

// Hiding also locks the cursor, but showing doesn't unlock it. After a hide,
// SlgCursor_LockSwitch(0) is what brings back both input and display.
void SlgCursor_DispSwitch(int onoff) {
    cursor_work.bDisp = onoff ? 1 : 0;
    if (!onoff) SlgCursor_LockSwitch(1);
}

void SlgCursor_LockSwitch(int onoff) {
    cursor_work.bLock = onoff ? 1 : 0;
    // The input step that clears the arrows doesn't run while locked, so the last arrow would
    // otherwise stay lit.
    if (onoff) cursor_work.arrow_flag = 0;
    else cursor_work.bDisp = 1;
}

void SlgCursor_BigSizeModeSwitch(int onoff) { cursor_work.bBig = onoff ? 1 : 0; }

// This is the live position: writing through it passes by the check in SlgCursor_SetPos and leaves
// the world position stale.
SLGGRID_POS* SlgCursor_GetPos() { return &cursor_work.gpos; }
zuFVec* SlgCursor_GetWorldPos() { return &cursor_work.pos; }
// bChange isn't refreshed while locked, so an old value is masked here.
int SlgCursor_IsPosChange() { return cursor_work.bLock ? 0 : cursor_work.bChange; }

// Leaves the cursor where it is, without notice, when pos is null or the grid refuses the cell.
// The limit area is not checked here.
void SlgCursor_SetPos(const SLGGRID_POS* pos) {
    if (!pos || !SlgGrid_CheckCursorMove(pos)) return;
    cursor_work.gpos = *pos;
    SlgGrid_GetCenterWorldPos(&cursor_work.pos, pos);
}

void SlgCursor_SetUnitPos(int unit_index) {
    if (!SlgUnit_IsValidIndex(unit_index) || SlgUnit_IsLRodUnit(unit_index)) return;
    SLGGRID_POS p;
    SlgUnit_GetPos(unit_index, &p);
    SlgCursor_SetPos(&p);
    // In offset mode the direction has to follow the jump, or it would no longer agree with the
    // cell pointed at.
    if (cursor_work.mode == 1) cursor_work.dir = static_cast<s8>(SlgGrid_GetPosDir(&cursor_work.base_gpos, &p));
}

void SlgCursor_SetAreaLimit(const SLGGRID_AREAINFO* area_limit, int unit_index) {
    // Type -1 stands for no additional area and switches off the second test in
    // SlgCursor_IsInLimitArea.
    const int type = SlgUnit_IsValidIndex(unit_index) ? SlgUnit_GetAttackAddCursorArea(unit_index) : -1;
    SlgCursor_SetAreaLimitWithAreaType(area_limit, unit_index, type);
}

void SlgCursor_SetAreaLimitWithAreaType(const SLGGRID_AREAINFO* area_limit, int unit_index, int area_type) {
    // Gives back the previous copy before the new one is made, so area_limit must not be the
    // cursor's own current limit.
    SlgCursor_ResetAreaLimit();
    SLGCURSOR_WORK& w = cursor_work;
    w.area_limit = SlgGrid_CopyAreaInfo(area_limit);
    // Without a copy (no free area slot) nothing would count as inside and
    // the cursor could not move at all: the limit is then not set.
    if (!w.area_limit) return;
    w.add_limit_area = static_cast<s16>(area_type);
    w.add_limit_index = static_cast<s16>(unit_index);
    w.status |= SLGCURSOR_STATUS_AREA_LIMIT;
}

void SlgCursor_ResetAreaLimit() {
    // The unit table was filtered by the limit that is going away, so it is dropped too.
    SlgCursor_SetUnitCursorMode(0);
    SLGCURSOR_WORK& w = cursor_work;
    SlgGrid_ResetAreaInfo(w.area_limit);
    w.area_limit = nullptr;
    w.add_limit_index = w.add_limit_area = -1;
    w.move_area_out = 0;
    w.status &= ~SLGCURSOR_STATUS_AREA_LIMIT;
}

// Without a limit everything counts as inside. With one, a cell passes if it is in the copied area
// or in the additional area type laid out from the given unit's present position.
int SlgCursor_IsInLimitArea() {
    const SLGCURSOR_WORK& w = cursor_work;
    if (!(w.status & SLGCURSOR_STATUS_AREA_LIMIT)) return 1;
    if (SlgGrid_CheckAreaHit(w.area_limit, &w.gpos)) return 1;
    if (!SlgUnit_IsValidIndex(w.add_limit_index) || w.add_limit_area < 0 || !SlgGrid_CheckCursorMove(&w.gpos)) return 0;
    SLGGRID_POS base;
    SlgUnit_GetPos(w.add_limit_index, &base);
    return SlgGrid_CheckAreaHitByAreaType(&w.gpos, &base, w.add_limit_area, w.area_limit ? w.area_limit->dir : -1) ? 1
                                                                                                                   : 0;
}

void SlgCursor_SetUnitCursorMode(int onoff) {
    SLGCURSOR_WORK& w = cursor_work;
    if (!onoff) {
        w.unit_nums = w.unit_cursor = 0;
        w.status &= ~(SLGCURSOR_STATUS_UNIT_CURSOR | SLGCURSOR_STATUS_ATR_TABLE);
        return;
    }
    w.unit_cursor = -1;
    w.unit_nums = 0;
    w.status |= SLGCURSOR_STATUS_UNIT_CURSOR;
    const int current = SlgTurn_GetCurrentUnitIndex();
    // A current unit that isn't at the head of the turn order is entered first by hand. With
    // current 5 and order 3, 5, 8 the table becomes 5, 3, 8, as the second 5 is dropped.
    if (current != SlgTurn_GetUnitIndex(0) && SlgUnit_IsValidIndex(current) &&
        SlgUnit_GetUnitType(current) != SLGUNIT_TYPE_SPOBJ && UnitInLimit(current))
        AddUnitEntry(current);
    const int n = SlgTurn_GetSortTurnPrimNum();
    for (int i = 0; i < n; i++) {
        const int u = SlgTurn_GetUnitIndex(i);
        if (!SlgUnit_IsValidIndex(u) || SlgUnit_GetUnitType(u) == SLGUNIT_TYPE_SPOBJ ||
            SlgUnit_CheckStatus(u, SLG_STATUS_SUIKOMI) || !UnitInLimit(u))
            continue;
        AddUnitEntry(u);
    }
    // Starts the table at the unit under the cursor. If none is listed there the index stays -1.
    const int here = SlgUnit_GetUnitIndex(&w.gpos);
    for (int i = 0; i < w.unit_nums && SlgUnit_IsValidIndex(here); i++)
        if (w.unit_table[i] == here) {
            w.unit_cursor = static_cast<s16>(i);
            break;
        }
}

// Builds the unit table from cells matching the magic's target attribute. Magic without such an
// attribute leaves the present table and limit untouched.
void SlgCursor_SetUnitCursorModeAtrMagic(int onoff, int magic_id) {
    SLGCURSOR_WORK& w = cursor_work;
    if (!onoff) {
        SlgCursor_SetUnitCursorMode(0);
        return;
    }
    if (!gSlgMagicIsMagicTargetAttribute(magic_id)) return;
    const int attribute = gSlgMagicGetTargetAttribute(magic_id, 0);
    w.unit_attribute = static_cast<s16>(attribute);
    SLGGRID_AREAINFO* area = nullptr;
    if (gSlgMagicGetMagicType(magic_id) == 1) {
        if (w.status & SLGCURSOR_STATUS_ATR_TABLE) return;   // once per use
        SlgCursor_ResetAreaLimit();
        area = SlgGrid_MakeAttributeArea(attribute);
        SlgGrid_RemakeIsUnitArea(area);
    } else {
        // This also clears the ATR_TABLE bit, so for the other magic types the table is built anew
        // on each call.
        SlgCursor_ResetAreaLimit();
        const int active = SlgPTurn_GetActiveUnit();
        area = SlgGrid_MakeAttributeArea(attribute);
        SlgGrid_RemakeIsUnitAreaByPartner(area, active, 1);
        const SLGUNIT_WORK* u = SlgUnit_GetUnitWork(active);
        const SLGGRID_AREAINFO* extra = u ? u->magic_effect_area : nullptr;
        // An effect area that follows the cursor is passed over in favour of the use area. The
        // chosen area's cells are then added, without doubles and only up to the area's capacity.
        if (u && (!extra || extra->bFollowCursor)) extra = u->magic_use_area;
        for (int i = 0; area && extra && i < extra->pos_nums && area->pos_nums < SLGGRID_AREA_POS_MAX; i++)
            if (!SlgGrid_CheckAreaHit(area, &extra->pos[i])) area->pos[area->pos_nums++] = extra->pos[i];
    }
    // The attribute cells limit the table while it is built, and no longer.
    w.area_limit = area;
    if (area) w.status |= SLGCURSOR_STATUS_AREA_LIMIT;
    SlgCursor_SetUnitCursorMode(1);
    w.status |= SLGCURSOR_STATUS_ATR_TABLE;
    // The area is lent to the work without a copy, so the pointer must be dropped before the slot
    // is given back, or a later SlgCursor_ResetAreaLimit would give it back a second time.
    w.area_limit = nullptr;
    w.status &= ~SLGCURSOR_STATUS_AREA_LIMIT;
    SlgGrid_ResetAreaInfo(area);
}

void SlgCursor_SetOffsetCursorMode(const SLGGRID_POS* base_gpos) {
    SLGCURSOR_WORK& w = cursor_work;
    w.mode = 1;
    // A null base keeps the one from before. The cursor itself doesn't move until a direction is
    // chosen.
    if (base_gpos) w.base_gpos = *base_gpos;
    w.dir = -1;
    w.bForceDirSet = 0;
    w.bDirModeOne = 0;
}

void SlgCursor_ResetOffsetCursorMode() {
    SLGCURSOR_WORK& w = cursor_work;
    if (w.mode == 1) {
        const SLGGRID_POS base = w.base_gpos;
        // Leaving the mode returns the cursor to the base cell; outside the mode there is nothing
        // to undo.
        SlgCursor_SetPos(&base);
        w.dir = -1;
        w.bForceDirSet = 0;
    }
    w.mode = 0;
}

int SlgCursor_GetOffsetCursorModeDir() { return cursor_work.mode == 1 ? cursor_work.dir : -1; }

// Only stores the direction. The cursor moves at the next unlocked input step, though
// SlgCursor_GetOffsetCursorModeDir already reports the new value.
void SlgCursor_SetOffsetCursorModeDir(int dir) {
    if (cursor_work.mode != 1) return;
    cursor_work.dir = static_cast<s8>(dir);
    cursor_work.bForceDirSet = 1;
}

void SlgCursor_SetMoveDirRecord(int unit_index, int onoff) {
    SLGCURSOR_WORK& w = cursor_work;
    if (onoff) {
        w.status |= SLGCURSOR_STATUS_MOVE_RECORD;
        SlgUnit_GetPos(unit_index, &w.move_gpos);
    } else {
        w.status &= ~SLGCURSOR_STATUS_MOVE_RECORD;
    }
    w.move_dir = -1;
}

int SlgCursor_GetMoveDirRecord() {
    return (cursor_work.status & SLGCURSOR_STATUS_MOVE_RECORD) ? cursor_work.move_dir : -1;
}

void SlgCursor_MakeSuspendData() {
    if (SlgCursorSaveData* save = SlgSavedataGetCursor()) save->pos = cursor_work.gpos;
}

void SlgCursor_ResumeData() {
    if (const SlgCursorSaveData* save = SlgSavedataGetCursor()) {
        const SLGGRID_POS p = save->pos;
        // Goes through the normal check, so a saved cell that the grid refuses leaves the cursor
        // where it is.
        SlgCursor_SetPos(&p);
    }
}

void SlgCursor_DrawIndicatorForPad(const zuFVec* center_ptr, int arrow_flag) {
    if (arrow_flag) {
        old_flag = arrow_flag;
        // The last arrow lingers: after a call with a flag, nine calls without one still draw it,
        // and the tenth brings the count to 0 and stops.
        count_down = 10;
    } else {
        if (count_down > 0) count_down--;
        if (count_down <= 0) {
            old_flag = 0;
            return;
        }
        arrow_flag = old_flag;
    }
    const SLGCURSOR_WORK& w = cursor_work;
    zuFVec centre;
    if (center_ptr) {
        centre = *center_ptr;
    } else if (SlgUnit_IsValidIndex(SlgUnit_GetUnitIndex(&w.gpos))) {
        SlgGrid_GetCenterWorldPos(&centre, &w.gpos);
    } else {
        return;
    }
    CellInfo* cell = SlgGrid_GetCellInfo(&w.gpos);
    if (!cell) return;
    int arrow = 0;
    float sx = 0.0f, sz = 0.0f;
    const u32 nc = cell->not_connect_flag;
    // A diagonal shows one arrow: 3 shows up, 6 right, 12 down and 9 left. The bits of
    // not_connect_flag are ordered differently from arrow_flag, with 4 tested for right and 2 for
    // down. A set bit shifts the arrow by 15 along its axis.
    switch (arrow_flag) {
    case 1:
    case 3:
        if (nc & 1) sz = -15.0f;
        break;
    case 2:
    case 6:
        arrow = 1;
        if (nc & 4) sx = -15.0f;
        break;
    case 4:
    case 12:
        arrow = 2;
        if (nc & 2) sz = 15.0f;
        break;
    case 8:
    case 9:
        arrow = 3;
        if (nc & 8) sx = 15.0f;
        break;
    default:
        break;
    }
    static const float uv[4][4][2] = {
        {{0, 1}, {1, 1}, {0, 0}, {1, 0}},
        {{1, 1}, {1, 0}, {0, 1}, {0, 0}},
        {{1, 0}, {0, 0}, {1, 1}, {0, 1}},
        {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
    };
    static const int swap[2][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}};
    zuFVec v[4];
    gMapGridCellGetVertices(cell, v);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, TEX_ARROW);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 4; i++) {
        // is_reverse is used as an index, so it must be 0 or 1; 1 exchanges the vertices within
        // each pair.
        const float* t = uv[arrow][swap[cell->is_reverse][i]];
        glTexCoord2f(t[0], t[1]);
        // Enlarges the cell outline by half around the centre but keeps each corner's own y, so
        // the arrow follows sloping ground.
        glVertex3f(centre.x + sx + (v[i].x - centre.x) * 1.5f, v[i].y - 5.0f,
                   centre.z + sz + (v[i].z - centre.z) * 1.5f);
    }
    glEnd();
}

void SlgCursor_DrawIndicator(const zuFVec* center_ptr, float offset, int dir, int type) {
    const float s = _slgcursor_get_scale_by_camera_distance();
    zuFVec centre;
    int facing = dir;
    if (center_ptr) {
        centre = *center_ptr;
    } else {
        const int unit = SlgUnit_GetUnitIndex(&cursor_work.gpos);
        if (!SlgUnit_IsValidIndex(unit)) return;
        SlgGrid_GetCenterWorldPos(&centre, &cursor_work.gpos);
        // Without a given centre the marker belongs to the unit under the cursor, and that unit's
        // facing replaces dir.
        facing = SlgUnit_GetDir(unit);
    }
    centre.y -= offset * s;
    const float scale = type != 0 ? s + 0.5f : s;
    const float r = static_cast<float>(SlgUnit_GetDirDegree(facing)) * PI / 180.0f;
    const float c = std::cos(r), sn = std::sin(r);
    static const float corner[4][2] = {{-50, -50}, {50, -50}, {-50, 50}, {50, 50}};
    static const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // The marker's rows run along the facing; the arrow shares the pad
    // arrow's picture, whose rows run against the press, so its rows are
    // read the other way round or the aim would point back at the caster.
    const bool flip = type != 0;
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, type != 0 ? TEX_ARROW : TEX_MARKER);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 4; i++) {
        const float x = corner[i][0] * scale, z = corner[i][1] * scale;
        glTexCoord2f(uv[i][0], flip ? 1.0f - uv[i][1] : uv[i][1]);
        // Turns the square about the vertical axis. At 90 degrees and scale 1, corner (-50, -50)
        // lands at (-50, 50) from the centre.
        glVertex3f(centre.x + x * c + z * sn, centre.y, centre.z - x * sn + z * c);
    }
    glEnd();
}
