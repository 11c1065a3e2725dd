/*
 * Pages and draws the turn queue as a row of ten plates. SlgMenu_TurnInfo steps the window's
 * state, moves mwp->select on the pad and queues slgMenu_TurnInfoPrint, which advances the
 * animations and draws. Both work on the single static `ti`, and the setters leave a slide, a
 * highlight or a switch there for the next call to pick up. Init must run first, and Quit must run
 * before another Init, because Init zeroes the object pointers without giving the objects back.
 */
#include "src/game/slg/slg_menu_turninfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/game/g_ctrl2d.h"
#include "src/game/g_sound.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_menu.h"
#include "src/game/slg/slg_menu_win_sub.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_main.h"
#include "zu/graph/zu_graphic.h"

namespace {

// Both the visible page and the size of the per-slot arrays. At 40 pixels a slot the row spans x
// 232 to 632, and the arrow positions in Init and Arrows are fixed to match.
constexpr int SLOTS = 10;
constexpr int SE_SCROLL = 148;
constexpr u16 PAD_L2 = 0x0001, PAD_R2 = 0x0002;
constexpr float TWO_PI = 6.28318530718f;
constexpr int DAR_TURN_TOP = 60107, DAR_MAGIC_READ = 60109, DAR_TUTO_ARROW = 16334;

// PlateRow picks the row and the attribute picks the column: row 2 with attribute 3 gives 17644.
const int face_tex_id[3][6] = {{16702, 16704, 16706, 16703, 16707, 16705},
                               {16696, 16698, 16701, 16697, 16699, 16700},
                               {17643, 17645, 17648, 17644, 17646, 17647}};
const OBJECT2D_TEXINFO ya_info[2] = {{16455, 0, 0, 16, 24}, {16456, 0, 0, 16, 24}};
const OBJECT2D_TEXINFO waku_info = {16869, 0, 0, 40, 52};
const OBJECT2D_TEXINFO plate_info = {16702, 0, 0, 40, 52};

// Slide of the whole strip. `flag` is 1 while moving out, -1 while moving back and 0 at rest;
// add_x and add_y are the full offset, x and y the share of it in force now.
struct MOVE_WORK {
    int flag;
    float add_x, add_y;
    float x, y;
    float timer, move_time;
};

// `timer` runs between 0 and 0.2 s and sets the brightness, rising while `step` is 1 and falling
// while it is 0. `timer2` is the phase of the pointer's bobbing, in radians.
struct ALPHA_WORK {
    u8 step, alpha, flag, frame;
    float timer, timer2;
    short x, y;
    GCtrl2DSingleObj tuto_ar;
    int tuto_ar_be;   // the pointer animation was built
};

// `direct` is 1 while brightening, 2 while dimming and 0 when idle. The cursor frame shares this
// type but uses `obj` alone.
struct YA_WORK {
    OBJECT2D_W* obj;
    int direct;
    int alpha;
    float timer;
};

// Growth of the head plate: `step` stays 0 while it grows and becomes 1 once 0.1 s has passed.
struct TOP_OBJ {
    float timer;
    int step;
};

struct TurnInfoStatic {
    // Borrowed from the caller of Init; Quit forgets the pointer and frees nothing behind it.
    SLGMENU_WORK* mwp;
    int previous_top_index;
    int win_cursor_stop;
    int window_switch;
    MOVE_WORK move_work;
    ALPHA_WORK alpha_w;
    YA_WORK ya_work[2];
    YA_WORK cursor;
    TOP_OBJ top_obj;
    OBJECT2D_W* ita_obj[SLOTS];
    OBJECT2D_W* face_obj;
    GCtrl2DSingleObj turn_top;
    // Frame of the emblem animation or, when negative, the number of draws to wait before it plays
    // again.
    int turn_frame;
    GCtrl2DSingleObj magic_read[SLOTS];
    // Kept by slot and not by unit, so after a scroll the slot carries on from its own frame.
    short magic_read_frame[SLOTS];
};
TurnInfoStatic ti;

// Also leaves mwp null, which the update and the print read as "not set up".
void Clear() { std::memset(static_cast<void*>(&ti), 0, sizeof ti); }

// The two character ids are tested first and so override the row of the unit's type.
int PlateRow(int unit_index, int chara) {
    const int real = SlgData_ConvertRealCharaID(chara);
    if (real == 0x1000003F || real == 0x10000069) return 1;
    switch (SlgUnit_GetUnitType(unit_index)) {
    case 1: return 1;
    case 2:
    case 3: return 2;
    default: return 0;
    }
}

// An attribute outside 0 to 5 falls back to column 0, which keeps the index inside the table.
int PlateTexture(int unit_index, int chara) {
    const int attr = SlgData_GetHaveAttribute(chara);
    return face_tex_id[PlateRow(unit_index, chara)][attr >= 0 && attr < 6 ? attr : 0];
}

// The flash of a scroll arrow: up to 192 over 0.2 s and back to 128.
void ArrowFlash(YA_WORK* ya) {
    if (ya->direct == 1) {
        ya->timer += gGetDT();
        if (ya->timer >= 0.2f) {
            ya->timer = 0.2f;
            ya->direct = 2;
        }
    } else if (ya->direct == 2) {
        ya->timer -= gGetDT();
        if (ya->timer <= 0.0f) {
            ya->timer = 0.0f;
            ya->direct = 0;
        }
    } else {
        return;
    }
    // The factor 5 turns 0.2 s into a full swing of 64: at 0.1 s the value is 160.
    ya->alpha = static_cast<int>(128.0f + 64.0f * 5.0f * ya->timer);
    if (ya->obj) gObject2d_SetColRGBA(ya->obj, ya->alpha, ya->alpha, ya->alpha, ya->alpha);
}

// Resetting the timer makes a press during a flash start over from 128.
void StartFlash(int k) {
    ti.ya_work[k].direct = 1;
    ti.ya_work[k].timer = 0.0f;
}

// `select` is the queue entry shown in the first slot. With 13 entries `max` is 3, so it runs from
// 0 to 3. The sound and the flash come only with a real move, and a fresh press of the opposite
// button blocks the step.
void Scroll() {
    SLGMENU_WORK* m = ti.mwp;
    const int max = SlgTurn_GetSortTurnPrimNum() - SLOTS;
    const u16 repeat = gPadRepeat(0), press = gPadPress(0);
    if ((repeat & PAD_R2) && !(press & PAD_L2)) {
        if (max > 0 && m->select < max) {
            gSoundSECall(SE_SCROLL);
            m->select++;
            StartFlash(1);
        }
    } else if ((repeat & PAD_L2) && !(press & PAD_R2)) {
        if (m->select > 0) {
            m->select--;
            gSoundSECall(SE_SCROLL);
            StartFlash(0);
        }
    }
}

// Lets the plates and faces pulse and draws the bobbing pointer. The brightness goes from 128 to
// 147 (96 * 0.2 is 19.2, cut to 19) and back; `tint` gets it in x, y and z while its w stays as
// the caller set it.
void Highlight(zuCVec* tint) {
    ALPHA_WORK& a = ti.alpha_w;
    const float dt = gGetDT();
    if (a.step == 1) {
        a.timer += dt;
        if (a.timer >= 0.2f) {
            a.timer = 0.2f;
            a.step = 0;
        }
    } else if (a.step == 0) {
        a.timer -= dt;
        if (a.timer <= 0.0f) {
            a.timer = 0.0f;
            a.step = 1;
        }
    }
    a.alpha = static_cast<u8>(static_cast<int>(96.0f * a.timer) + 128);
    tint->x = tint->y = tint->z = a.alpha;
    // Four radians a second make one bob last about 1.6 s, reaching 10 pixels to either side of
    // a.y.
    a.timer2 += 4.0f * dt;
    if (a.timer2 >= TWO_PI) a.timer2 = 0.0f;
    if (!a.tuto_ar_be) return;
    GCtrl2DSingleSetObjectPos(&a.tuto_ar, a.x, a.y + static_cast<int>(10.0f * std::cos(a.timer2)));
    GCtrl2DSingleSetDataFrame(&a.tuto_ar, a.frame);
    GCtrl2DSingleDrawMain(&a.tuto_ar);
    a.frame = static_cast<u8>(a.frame + 2);
    if (a.frame >= GCtrl2DSingleGetFrameNum(&a.tuto_ar)) a.frame = 0;
}

// The offset is the elapsed share of the move: add_y -60 over 0.5 s gives -30 at 0.25 s. The timer
// stops at either end, so a finished slide holds its place while the flag stays set.
void Slide() {
    MOVE_WORK& w = ti.move_work;
    if (w.flag == -1) {
        w.timer -= gGetDT();
        if (w.timer < 0.0f) w.timer = 0.0f;
    } else if (w.flag == 1) {
        w.timer += gGetDT();
        if (w.timer > w.move_time) w.timer = w.move_time;
    } else {
        return;
    }
    // Without a positive duration there is nothing to divide by, and the full offset applies at
    // once.
    w.x = w.move_time > 0.0f ? w.timer * w.add_x / w.move_time : w.add_x;
    w.y = w.move_time > 0.0f ? w.timer * w.add_y / w.move_time : w.add_y;
}

// Plays only while the queue's head is in view and fully grown; otherwise the frame returns to 0,
// so the next showing starts from the beginning. `s` is the head plate's scale, which keeps the
// two the same size.
void Emblem(int mx, int y, float s) {
    if (ti.mwp->select != 0 || ti.top_obj.step != 1) {
        ti.turn_frame = 0;
        return;
    }
    if (ti.turn_frame < 0) {
        ti.turn_frame++;
        return;
    }
    if (OBJECT2D_W* o = GCtrl2DSingleGetObject2DWork(&ti.turn_top)) gObject2d_SetDrawPosType(o, 2);
    GCtrl2DSingleSetObjectPos(&ti.turn_top, 227 + mx, y);
    GCtrl2DSingleSetDisplayFlag(&ti.turn_top, 1);
    GCtrl2DSingleSetDataFrame(&ti.turn_top, ti.turn_frame);
    GCtrl2DSingleSetObjectScale(&ti.turn_top, s, s);
    GCtrl2DSingleDrawMain(&ti.turn_top);
    ti.turn_frame += 2;
    if (ti.turn_frame >= GCtrl2DSingleGetFrameNum(&ti.turn_top)) {
        // A pause of an even number of draws, 30 to 64, before the next play.
        const int r = Rand(35);
        ti.turn_frame = (r + 30) % 2 == 0 ? -(r + 30) : -(r + 31);
    }
}

void Arrows(int mx, int y, int max) {
    for (int k = 0; k < 2; k++) {
        YA_WORK& ya = ti.ya_work[k];
        if (!ya.obj) continue;
        gObject2d_SetPosXY(ya.obj, 224 + 400 * k + mx, y + 16);
        // Runs for a hidden arrow too, so a flash begun by the last possible scroll still
        // finishes.
        ArrowFlash(&ya);
        // The left arrow shows when entries lie before the page, the right one when entries lie
        // after it.
        const int shown = k == 0 ? ti.mwp->select != 0 : max > 0 && ti.mwp->select != max;
        gObject2d_SetDispFlag(ya.obj, shown);
        gObject2d_Draw(ya.obj);
    }
}

}  // namespace

// A failed object creation leaves a null pointer, which the drawing code checks for, so the strip
// still works without that part.
void SlgMenu_TurnInfoInit(SLGMENU_WORK* pointer) {
    Clear();
    ti.mwp = pointer;
    for (int k = 0; k < SLOTS; k++)
        ti.ita_obj[k] = SlgWin_ObjCreate(&plate_info, 232 + 40 * k, 40, k == 0 ? 2 : 0, 1, 128);
    ti.face_obj = SlgWin_ObjCreate(&plate_info, 632, 40, 2, 1, 128);
    for (int k = 0; k < 2; k++) {
        ti.ya_work[k].obj = SlgWin_ObjCreate(&ya_info[k], 224 + 400 * k, 56, 0, 1, 128);
        ti.ya_work[k].alpha = 128;
    }
    ti.cursor.obj = SlgWin_ObjCreate(&waku_info, 0, 40, 0, 1, 128);
    GCtrl2DSingleInitByDarID(&ti.turn_top, DAR_TURN_TOP);
    for (GCtrl2DSingleObj& m : ti.magic_read) GCtrl2DSingleInitByDarID(&m, DAR_MAGIC_READ);
    // No unit has this index, so the first print takes the head as new and plays its growth.
    ti.previous_top_index = -1;
    ti.win_cursor_stop = 0;
    ti.window_switch = 1;
}

void SlgMenu_TurnInfoQuit() {
    for (OBJECT2D_W*& o : ti.ita_obj) SlgWin_ObjFree(&o);
    SlgWin_ObjFree(&ti.face_obj);
    for (YA_WORK& ya : ti.ya_work) SlgWin_ObjFree(&ya.obj);
    SlgWin_ObjFree(&ti.cursor.obj);
    GCtrl2DSingleDataQuit(&ti.turn_top);
    for (GCtrl2DSingleObj& m : ti.magic_read) GCtrl2DSingleDataQuit(&m);
    // The pointer animation exists only between SlgTurnInfo_SetAlpha calls that built and removed
    // it, unlike the others, which Init sets up.
    if (ti.alpha_w.tuto_ar_be) GCtrl2DSingleDataQuit(&ti.alpha_w.tuto_ar);
    Clear();
}

// Step 0 starts the window, step 1 runs it until `loop` is cleared from outside, and step 2
// reports SLG_MENU_END and returns to step 0. While the switch or the game mode hides the strip,
// the function returns before any of this, so neither the steps nor the scrolling advance.
int SlgMenu_TurnInfo(int) {
    SLGMENU_WORK* m = ti.mwp;
    if (!m) return 0;
    if (ti.window_switch == 0 || (SlgGame_GetMode() != 1 && ti.window_switch != -1)) return 0;
    switch (m->step) {
    case 0:
        m->step = 1;
        m->loop = 1;
        return 0;
    case 2:
        m->status = SLG_MENU_END;
        m->step = 0;
        return 0;
    case 1:
        if (m->loop == 0) {
            m->step = 2;
            return 0;
        }
        break;
    default: return 0;
    }
    if (ti.win_cursor_stop == 0) Scroll();
    // Queued after Scroll, so the print already sees the new `select`. With fewer than two units
    // in battle there is no order to show.
    if (SlgUnit_GetBattleUnitNums() >= 2) gTaskAdd(TID_2D, TLV_2D_WINDOW, slgMenu_TurnInfoPrint, nullptr);
    return 0;
}

void SlgMenu_TurnInfoDispInit() {
    if (ti.mwp) ti.mwp->select = 0;
}

// Starting a slide out (1) rewinds the timer and returns the strip to the queue's head. Sliding
// back (-1) keeps the timer, so it can turn round midway, but it must be given the same offset and
// time or the strip jumps. 0 puts it back at once.
void SlgTurnInfo_SetMoveFlag(int flag, int move_x, int move_y, float move_time) {
    MOVE_WORK& w = ti.move_work;
    w.flag = flag;
    w.add_x = static_cast<float>(move_x);
    w.add_y = static_cast<float>(move_y);
    w.move_time = move_time;
    if (flag == 1) {
        w.timer = 0.0f;
        if (ti.mwp) ti.mwp->select = 0;
    } else if (flag == 0) {
        w.x = w.y = w.timer = 0.0f;
    }
}

// 1 starts the highlight and builds the pointer, 0 ends it and releases the pointer, 2 only moves
// a pointer that exists. The position is stored in each case, since Highlight draws from it.
void SlgTurnInfo_SetAlpha(int flag, int x, int y) {
    ALPHA_WORK& a = ti.alpha_w;
    a.x = static_cast<short>(x);
    a.y = static_cast<short>(y);
    a.timer2 = 0.0f;
    if (flag == 1) {
        a.flag = 1;
        a.timer = 0.0f;
        a.alpha = 0;
        // A second start must release the earlier animation before the same object is set up
        // again.
        if (a.tuto_ar_be) GCtrl2DSingleDataQuit(&a.tuto_ar);
        a.tuto_ar_be = GCtrl2DSingleInitByDarID(&a.tuto_ar, DAR_TUTO_ARROW) ? 1 : 0;
        if (a.tuto_ar_be) {
            if (OBJECT2D_W* o = GCtrl2DSingleGetObject2DWork(&a.tuto_ar)) gObject2d_SetDrawPosType(o, 1);
            GCtrl2DSingleSetObjectPos(&a.tuto_ar, x, y);
            GCtrl2DSingleSetDisplayFlag(&a.tuto_ar, 1);
        }
    } else if (flag == 0) {
        a.timer = 0.0f;
        a.flag = 0;
        a.alpha = 0;
        if (a.tuto_ar_be) GCtrl2DSingleDataQuit(&a.tuto_ar);
        a.tuto_ar_be = 0;
    } else if (flag == 2 && a.tuto_ar_be) {
        GCtrl2DSingleSetObjectPos(&a.tuto_ar, x, y);
    }
}

// Nonzero stops the paging by pad; the strip is still drawn.
void SlgTrunInfo_SetWinCursor(int onoff) { ti.win_cursor_stop = onoff ? 1 : 0; }

void SlgTrunInfo_SetWindowSwitch(int onoff) { ti.window_switch = onoff; }

int slgMenu_TurnInfoPrint(void*) {
    SLGMENU_WORK* m = ti.mwp;
    // Quit may have cleared `ti` after this task was queued.
    if (!m) return 1;
    // Last allowed value of `select`; 6 entries give -4, which counts as no scrolling.
    const int max = SlgTurn_GetSortTurnPrimNum() - SLOTS;
    // Compares the unit, not the turn, so a unit that acts twice in a row does not grow again.
    if (const SLG_TURN_PRIM* head = SlgTurn_GetTurn(0); head && head->unit_index != ti.previous_top_index) {
        ti.previous_top_index = head->unit_index;
        ti.top_obj = TOP_OBJ{};
    }
    // A queue shrunk to ten entries or fewer scrolls back to its head.
    m->select = std::min(m->select, std::max(max, 0));

    zuCVec tint = {128, 128, 128, 128};
    if (ti.alpha_w.flag) Highlight(&tint);
    Slide();
    const int mx = static_cast<int>(ti.move_work.x);
    // A help bar time of 1 lifts the strip by 32 pixels, from 40 to 8.
    const int y = static_cast<int>(40 - static_cast<int>(32.0f * SlgMenu_GetHelpBarTime()) + ti.move_work.y);
    const SLGGRID_POS* cpos = SlgCursor_GetPos();
    const int under_cursor = cpos ? SlgUnit_GetUnitIndex(cpos) : -1;

    float s = 1.0f;
    // `i` counts slots on the screen and `t` entries of the queue. A unit can hold several
    // entries, and the one cursor object is then placed and drawn again for each.
    for (int i = 0, t = m->select; i < SLOTS && t < m->select + SLOTS; i++, t++) {
        const SLG_TURN_PRIM* e = SlgTurn_GetTurn(t);
        if (!e) break;
        const int unit = e->unit_index;
        const int chara = SlgUnit_GetCharaID(unit, 0);
        const bool head = i == 0 && m->select == 0;
        const int slot_x = 232 + 40 * i + mx;
        OBJECT2D_W* plate = ti.ita_obj[i];
        if (plate) {
            const OBJECT2D_TEXINFO info = {static_cast<u32>(PlateTexture(unit, chara)), 0, 0, 40, 52};
            gObject2d_SetTexInfo(plate, &info);
            const int a = ti.alpha_w.flag ? ti.alpha_w.alpha : 128;
            gObject2d_SetColRGBA(plate, a, a, a, a);
        }
        if (head) {
            if (ti.top_obj.step == 0) {
                ti.top_obj.timer += gGetDT();
                if (ti.top_obj.timer >= 0.1f) ti.top_obj.step = 1;
            }
            // The scale goes from 1.0 to about 1.12. The plate is anchored at its top right
            // corner, x 272, so it grows left and down and leaves the next slot uncovered.
            s = 1.0f + 0.12f * 10.0f * ti.top_obj.timer;
            if (plate) gObject2d_SetScaleXY(plate, s, s);
            SlgWin_ObjDrawAt(plate, 272 + mx, y);
        } else if (i == 0) {
            if (plate) gObject2d_SetScaleXY(plate, 1.0f, 1.0f);
            // Scrolling away from the head rewinds the growth, so it plays again on return.
            ti.top_obj = TOP_OBJ{};
            SlgWin_ObjDrawAt(plate, 272 + mx, y);
        } else {
            SlgWin_ObjDrawAt(plate, slot_x, y);
        }
        if (head && ti.face_obj) {
            const OBJECT2D_TEXINFO face = {static_cast<u32>(SlgData_GetFaceTexID(chara, 0)), 0, 0, 128, 128};
            gObject2d_SetTexInfo(ti.face_obj, &face);
            gObject2d_SetScaleXY(ti.face_obj, s, s);
            // The object was created with the plate's 40 by 52 size, so the square face size has
            // to be set here.
            gObject2d_SetPosXYZWH(ti.face_obj, 272 + mx, y, static_cast<int>(zuGraphicBufferZmax()), 40, 40);
            gObject2d_Draw(ti.face_obj);
        } else if (!head) {
            MenuWindowDispFaceSlg(chara, 0, 0, static_cast<short>(slot_x), static_cast<short>(y), &tint, 40.0f, 40.0f);
        }
        if (unit == under_cursor && ti.cursor.obj) {
            OBJECT2D_W* c = ti.cursor.obj;
            gObject2d_SetDrawPosType(c, head ? 2 : 0);
            gObject2d_SetScaleXY(c, head ? s : 1.0f, head ? s : 1.0f);
            gObject2d_SetPosXYZWH(c, head ? 272 + mx : slot_x, y, static_cast<int>(zuGraphicBufferZmax()), 40, 52);
            gObject2d_Draw(c);
        }
        if (e->wait_type == 3) {
            GCtrl2DSingleObj& r = ti.magic_read[i];
            GCtrl2DSingleSetObjectPos(&r, 208 + 40 * i + mx, y + 12);
            GCtrl2DSingleSetDisplayFlag(&r, 1);
            GCtrl2DSingleSetDataFrame(&r, ti.magic_read_frame[i]);
            GCtrl2DSingleDrawMain(&r);
            if (ti.magic_read_frame[i] < GCtrl2DSingleGetFrameNum(&r)) ti.magic_read_frame[i] += 2;
            else ti.magic_read_frame[i] = 0;
        } else {
            ti.magic_read_frame[i] = 0;
        }
    }
    // Comes after the loop because it needs the scale and the growth step that the head's slot has
    // just updated.
    Emblem(mx, y, s);
    Arrows(mx, y, max);
    return 1;
}
