/*
 * Shows short notices over units and a level-up window that moves from old to new values. Both use
 * fixed slots in one static block: a start call claims a free slot and adds a battle task on it,
 * which waits out a delay, runs for a set time, then frees its objects and zeroes the slot. While
 * it runs, the task updates the slot and queues a draw that reads the same slot. The in-use mark
 * `be` ties this together: once it is cleared, the slot can be claimed again and a task still on
 * it ends at its next call.
 */
#include "src/game/slg/slg_str.h"

#include <cstdio>
#include <cstring>

#include "src/game/g_font.h"
#include "src/game/g_message.h"
#include "src/game/slg/slg_calc.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_fukidashi_control.h"
#include "src/game/slg/slg_menu_win_sub.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_task.h"

namespace {

constexpr int TASK_PRIORITY = 12288;
constexpr int LETTERS = 8;
constexpr int TALK_LEVEL_UP = 23;
constexpr int MSG_CHARA_NAME = 4;
constexpr int FONT_VALUE = 3, FONT_RISE = 15, FONT_NOTICE = 14;
constexpr int PARAMS = 9;

const OBJECT2D_TEXINFO level_tinfop = {18187, 0, 0, 16, 24};
const OBJECT2D_TEXINFO param_tinfop[9] = {{16646, 0, 0, 64, 24}, {16653, 0, 0, 64, 24}, {16651, 0, 0, 64, 24},
                                          {16648, 0, 0, 64, 24}, {16645, 0, 0, 64, 24}, {16650, 0, 0, 64, 24},
                                          {16649, 0, 0, 64, 24}, {16652, 0, 0, 64, 24}, {16647, 0, 0, 64, 24}};
const OBJECT2D_TEXINFO words_tinfop[12] = {
    {18171, 0, 0, 96, 48}, {18172, 0, 0, 96, 48}, {18173, 0, 0, 96, 48}, {18174, 0, 0, 96, 48},
    {18175, 0, 0, 96, 48}, {18176, 0, 0, 96, 48}, {18177, 0, 0, 96, 48}, {18179, 0, 0, 96, 48},
    {18180, 0, 0, 96, 48}, {18182, 0, 0, 96, 48}, {18178, 0, 0, 96, 48}, {18181, 0, 0, 96, 48}};
const OBJECT2D_TEXINFO level_panel[2] = {{16690, 0, 0, 240, 160}, {18200, 0, 0, 240, 160}};

struct STR_WINDOW {
    OBJECT2D_W* obj[LETTERS];
    float obj_rot[LETTERS];
    float scale[LETTERS];
    int alpha[LETTERS];
    zuIVec scr_offset_pos[LETTERS];
    // Bit 0 marks the slot as in use; bit 1, set by `calc_level_up`, means the last three letters
    // have begun to appear.
    int be;
    int type;
    int unit_index;
    int value;
    int counter;
    int step;
    zuFVec base_pos;
    zuIVec scr_base_pos;
    zuIVec scr_pos;
    float timer;
    // Holds the delay left before the notice starts, then restarts from 0 as the clock that fades
    // in letters 5 to 7.
    float wait_timer;
    float disp_time;
};

struct LEVEL_WINDOW {
    OBJECT2D_W* obj[2];
    float timer;
    int alpha;
    int number_color;
    int number_alpha;
    float number_timer;
    int step;
    int be;
    int end_flag;
    int unit_index;
    // In each row [0] is the value and [1] its rise; row 0 is HP and the others are indexed by
    // parameter number.
    int param[PARAMS][2];
    int level[2];
    int color_type;
};

struct StrStatic {
    STR_WINDOW str_win[SLG_STR_WINDOW_MAX];
    LEVEL_WINDOW l_window[SLG_LEVEL_WINDOW_MAX];
    GMessageData text;
};
StrStatic sw;

STR_WINDOW* S(void* data) { return static_cast<STR_WINDOW*>(data); }
LEVEL_WINDOW* L(void* data) { return static_cast<LEVEL_WINDOW*>(data); }

// The notice's alpha: in over the first 0.2 s, out over the last 0.2 s.
int Fade(float t, float disp_time) {
    // 1275 is 255 / 0.2, so 0.1 s gives 127 and both ramps meet the plateau at 255. `_slgstr_exec`
    // leaves before the timer reaches `disp_time`, which keeps the closing ramp above zero.
    if (t < 0.2f) return static_cast<int>(1275.0f * t);
    if (t > disp_time - 0.2f) return static_cast<int>(1275.0f * (disp_time - t));
    return 255;
}

void StrFree(STR_WINDOW* s) {
    for (OBJECT2D_W*& o : s->obj) SlgWin_ObjFree(&o);
    // Zeroing clears `be` along with the object pointers, so this both releases the slot and stops
    // a task that still holds it.
    std::memset(static_cast<void*>(s), 0, sizeof *s);
}

void LevelFree(LEVEL_WINDOW* l) {
    for (OBJECT2D_W*& o : l->obj) SlgWin_ObjFree(&o);
    std::memset(static_cast<void*>(l), 0, sizeof *l);
}

void level_up_init(STR_WINDOW* s) {
    const int W = gGraphicBufferW() / 2, H = gGraphicBufferH() / 2, w = level_tinfop.w;
    for (int k = 0; k < LETTERS; k++) {
        OBJECT2D_TEXINFO t = level_tinfop;
        t.u = static_cast<s16>(16 * k);
        s->obj[k] = SlgWin_ObjCreate(&t, 0, 0, 1, 1, 128);
        if (s->obj[k]) gObject2d_SetControlScaleFlag(s->obj[k], 1);
        // With letters 16 wide, letter 0 sits 40 left of the screen's middle and letter 7 sits 72
        // right of it.
        s->scr_offset_pos[k] = {W - static_cast<int>(2.5f * w) + k * w, H, 0, 0};
    }
    s->disp_time = 1.5f;
}

void param_up_init(STR_WINDOW* s) {
    // Type 3 takes `param_tinfop[2]`, type 10 takes `words_tinfop[0]` and type 21 the last word,
    // [11]. The range check in `SlgStr_StatusStart` keeps both indexes inside their tables; type 0
    // goes to `level_up_init` instead.
    const OBJECT2D_TEXINFO* t = s->type <= 9 ? &param_tinfop[s->type - 1] : &words_tinfop[s->type - 10];
    s->obj[0] = SlgWin_ObjCreate(t, 0, 0, 1, 1, 128);
    s->scr_offset_pos[0] = {gGraphicBufferW() / 2, gGraphicBufferH() / 2, 0, 0};
    s->disp_time = s->type <= 9 ? 0.6f : 1.5f;
    if (s->type == 11) {
        // A three-hit blow of weapon type 4 holds the word longer.
        const int actor = SlgPTurn_GetActiveUnit();
        if (SlgData_GetWeaponType(SlgUnit_GetCharaID(actor, 0)) == 4 &&
            SlgCalc_GetNormalAttackCount(actor, s->unit_index, 2, 0) == 3)
            s->disp_time += 0.8f;
    }
}

void calc_level_up(STR_WINDOW* s) {
    s->counter++;
    // Letters 1 to 4 replay letter 0, each two calls behind the one before. The loop must run
    // downward: upward it would copy letter 0 into all four in a single pass.
    if (s->counter & 1) {
        for (int k = 4; k >= 1; k--) {
            s->alpha[k] = s->alpha[k - 1];
            s->scale[k] = s->scale[k - 1];
        }
    }
    // The growth speeds up as it goes: from 0 the calls give 0.1, 0.22, about 0.42, about 0.86,
    // then the cap of 1. It depends on the number of calls, not on elapsed time.
    s->scale[0] += 2.0f * s->scale[0] * s->scale[0] + 0.1f;
    if (s->scale[0] > 1.0f) s->scale[0] = 1.0f;
    s->alpha[0] = Fade(s->timer, s->disp_time);
    // Full alpha on letter 4 means the chain has arrived, so the last three letters start
    // together. The bit stays set, so they carry on when letter 4 dims again.
    if (s->alpha[4] >= 255) s->be |= 2;
    if (!(s->be & 2)) return;
    s->wait_timer += gGetDT();
    // The huge display time disables the fade-out branch, leaving only a fade-in on the letters'
    // own clock. In the last 0.2 s they switch to the notice's timer and dim together with letter
    // 0.
    const int a = s->timer > s->disp_time - 0.2f ? Fade(s->timer, s->disp_time) : Fade(s->wait_timer, 1e9f);
    for (int k = 5; k < LETTERS; k++) {
        s->scale[k] = 1.0f;
        s->alpha[k] = a;
    }
}

void DrawObj(OBJECT2D_W* o, int alpha, float sy, int x, int y) {
    if (!o) return;
    // Notices keep alpha on a 0 to 255 scale and halve it for drawing, so 255 becomes 127.
    gObject2d_SetColRGBA(o, 128, 128, 128, (alpha / 2) & 0xFF);
    gObject2d_SetScaleXY(o, 1.0f, sy);
    SlgWin_ObjDrawAt(o, x, y);
}

int draw(void* data) {
    STR_WINDOW* s = S(data);
    if (s->type == 0) {
        for (int k = 0; k < LETTERS; k++)
            DrawObj(s->obj[k], s->alpha[k], s->scale[k], s->scr_base_pos.x + s->scr_offset_pos[k].x,
                    s->scr_base_pos.y + s->scr_offset_pos[k].y);
        return 1;
    }
    // Labels drift up by as much as 40 pixels: at 0.3 s of 0.6 s the shift is 20. It does not
    // build up, because `_slgstr_exec` sets the base position afresh before queuing each draw.
    if (s->type <= 9) s->scr_base_pos.y -= static_cast<int>(40.0f * s->timer / s->disp_time);
    const int x = s->scr_base_pos.x + s->scr_offset_pos[0].x, y = s->scr_base_pos.y + s->scr_offset_pos[0].y;
    DrawObj(s->obj[0], s->alpha[0], 1.0f, x, y);
    if (s->type <= 9) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", s->value);
        const zuCVec col = {128, 128, 128, static_cast<u8>(s->alpha[0] / 2)};
        SlgWin_Print(FONT_NOTICE, x + 32, y - 12, 0, &col, text);
    }
    return 1;
}

int _slgstr_exit(void* data) {
    StrFree(S(data));
    return 1;
}

int _slgstr_exec(void* data) {
    STR_WINDOW* s = S(data);
    if (!(s->be & 1)) return 1;   // ended by the battle's end
    s->timer += gGetDT();
    if (s->timer >= s->disp_time) {
        SlgTask_ChangeFuncMain(_slgstr_exit, "_slgstr_exit");
        SlgTask_SetContinue(1);
        return 0;
    }
    if (s->type == 0) {
        calc_level_up(s);
        s->scr_base_pos = {180, 56, 0, 0};
    } else {
        s->alpha[0] = Fade(s->timer, s->disp_time);
        const zuIVec p = SlgWin_WorldToScreen(&s->base_pos);
        // Half the buffer size is taken off here because `scr_offset_pos[0]` adds it back when
        // drawing, which puts the picture exactly on the projected point.
        s->scr_base_pos = {p.x - gGraphicBufferW() / 2, p.y - gGraphicBufferH() / 2, 0, 0};
    }
    gTaskAdd(TID_2D, TLV_2D_7, draw, s);
    return 0;
}

int _slgstr_init(void* data) {
    STR_WINDOW* s = S(data);
    if (!(s->be & 1)) return 1;
    s->wait_timer -= gGetDT();
    if (s->wait_timer > 0.0f) return 0;
    // Dropping the overshoot matters because `calc_level_up` goes on to count up from this field.
    s->wait_timer = 0.0f;
    // The head position is read once, when the delay ends. Later frames only project it again, so
    // the notice follows the camera but not a unit that moves away.
    SlgWin_UnitHeadPos(s->unit_index, &s->base_pos);
    if (s->type == 0) level_up_init(s);
    else param_up_init(s);
    SlgTask_ChangeFuncMain(_slgstr_exec, "_slgstr_exec");
    return 0;
}

// ---- the level-up window ----

int _slgstr_levelup_exit(void* data) {
    LevelFree(L(data));
    return 1;
}

void Rise(int x, int y, int rise, int color, int alpha) {
    char text[16];
    std::snprintf(text, sizeof text, "+%d", rise);
    const zuCVec col = {static_cast<u8>(color), static_cast<u8>(color), static_cast<u8>(color), static_cast<u8>(alpha)};
    SlgWin_Print(FONT_RISE, x, y, 0, &col, text);
}

void Value(int x, int y, int value, int color_type, int alpha) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    const zuCVec* rgb = GFontGetColorRGBfromType(color_type);
    const zuCVec col = {rgb->x, rgb->y, rgb->z, static_cast<u8>(alpha)};
    SlgWin_Print(FONT_VALUE, x, y, 1, &col, text);
}

int _levelup_draw(void* data) {
    LEVEL_WINDOW* l = L(data);
    for (OBJECT2D_W* o : l->obj)
        if (o) gObject2d_Draw(o);
    const zuCVec* rgb = GFontGetColorRGBfromType(0);
    const zuCVec name_col = {rgb->x, rgb->y, rgb->z, static_cast<u8>(l->alpha)};
    gMessageSetFontType(FONT_VALUE);
    gMessageDrawDirectSetColor(&sw.text, MSG_CHARA_NAME,
                               SlgData_GetCharaNameID(SlgUnit_GetCharaID(l->unit_index, 0)), 516, 292, 1.0f, 1.0f, 0,
                               1, &name_col);
    gMessageSetFontType(0);
    const int nc = l->number_color, na = l->number_alpha;
    // Value minus rise is what appears. A stored 34 with a rise of 4 shows 30 beside +4; after
    // `level_up_count` the stored 38 shows 34. Rows without a rise keep colour type 0.
    Value(616, 316, l->param[0][0] - l->param[0][1], l->param[0][1] ? l->color_type : 0, l->alpha);
    if (l->param[0][1]) Rise(552, 316, l->param[0][1], nc, na);
    Value(512, 316, l->level[0] - l->level[1], l->color_type, l->alpha);
    Rise(448, 316, l->level[1], nc, na);
    for (int p = 1; p < PARAMS; p++) {
        // Parameters 1 to 8 fill two columns of four: parameter 6 gives column 1, row 1, so its
        // value is at 616, 364 and its rise 64 to the left.
        const int g = (p - 1) / 4, r = (p - 1) % 4;
        const int rise = l->param[p][1];
        Value(512 + 104 * g, 340 + 24 * r, l->param[p][0] - rise, rise ? l->color_type : 0, l->alpha);
        if (rise) Rise(448 + 104 * g, 340 + 24 * r, rise, nc, na);
    }
    return 1;
}

void LevelAlpha(LEVEL_WINDOW* l) {
    for (OBJECT2D_W* o : l->obj)
        if (o) gObject2d_SetColRGBA(o, 128, 128, 128, l->alpha);
}

// The rises join the values: the same draw shows the new values from now on.
void level_up_count(LEVEL_WINDOW* l) {
    // This must run just once per window, since a second pass would add the rises again.
    for (auto& p : l->param) p[0] += p[1];
    l->level[0] += l->level[1];
}

int _slgstr_levelup_exec(void* data) {
    LEVEL_WINDOW* l = L(data);
    if (!l->be) return 1;
    const float dt = gGetDT();
    switch (l->step) {
    case 0:
        l->timer += dt;
        // Alpha climbs to 128 in 0.5 s; the rises stay invisible until `number_alpha` is set at
        // the end of this step.
        l->alpha = static_cast<int>(256.0f * l->timer);
        if (l->timer >= 0.5f) {
            l->number_alpha = 128;
            l->step = 1;
            l->timer = 0.0f;
            l->alpha = 128;
        }
        LevelAlpha(l);
        break;
    case 1:
        l->timer += dt;
        if (l->timer < 2.0f) {
            l->number_timer += dt;
            if (l->number_timer < 0.25f) {
                // The brightness of the rises pulses between 112 and 144 once a second. It starts
                // at 128, peaks at 0.25 s and is back at 112 at 0.75 s, where the timer jumps to
                // -0.25 so the next climb joins without a step.
                l->number_color = static_cast<int>(112.0f + 64.0f * (l->number_timer + 0.25f));
            } else {
                l->number_color = static_cast<int>(144.0f - 64.0f * (l->number_timer - 0.25f));
                if (l->number_timer >= 0.75f) {
                    l->number_color = 112;
                    l->number_timer = -0.25f;
                }
            }
        } else {
            l->number_alpha = 0;
            level_up_count(l);
            l->color_type = 3;
            l->step = 2;
            l->timer = 0.0f;
        }
        break;
    case 2:
        if (gPadPushF(0, 0)) {
            l->step = 3;
            break;
        }
        l->timer += dt;
        if (l->timer >= 3.0f) {
            l->timer = 0.0f;
            l->step = 3;
        }
        break;
    case 3:
        // Raised before the window is gone, so a caller polling `SlgMenu_StrLevelUpEndCheck` can
        // go on while the rest of the fade plays.
        if (l->timer >= 0.25f) l->end_flag = 1;
        l->timer += dt;
        l->alpha = static_cast<int>(128.0f - 256.0f * l->timer);
        if (l->timer >= 0.5f) {
            l->alpha = 0;
            l->step = 4;
            l->timer = 0.0f;
            SlgTask_ChangeFuncMain(_slgstr_levelup_exit, "_slgstr_levelup_exit");
            // Leaving here queues no draw for a slot whose objects are about to be freed.
            return 0;
        }
        LevelAlpha(l);
        break;
    default: break;
    }
    gTaskAdd(TID_2D, TLV_2D_6, _levelup_draw, l);
    return 0;
}

int _slgstr_levelup_init(void* data) {
    LEVEL_WINDOW* l = L(data);
    if (!l->be) return 1;
    l->timer -= gGetDT();
    if (l->timer > 0.0f) return 0;
    l->timer = 0.0f;
    for (int k = 0; k < 2; k++) l->obj[k] = SlgWin_ObjCreate(&level_panel[k], 400, 280, 0, 1, 0);
    const int u = l->unit_index;
    // The values are read when the delay ends, not at the start call, so the unit's level and
    // rises must still be in place by then.
    l->param[0][0] = SlgUnit_GetHP(u);
    l->param[0][1] = SlgUnit_GetUpParam(u, 0);
    l->level[0] = SlgUnit_GetLevel(u);
    l->level[1] = SlgUnit_GetUpLevel(u);
    for (int p = 1; p < PARAMS; p++) {
        l->param[p][0] = SlgUnit_GetParamBase(u, p);
        l->param[p][1] = SlgUnit_GetUpParam(u, p);
    }
    SlgTask_ChangeFuncMain(_slgstr_levelup_exec, "_slgstr_levelup_exec");
    return 0;
}

}  // namespace

// Objects are not freed here; `SlgMenu_StrStatusQuit` has to release them first or their pointers
// are lost.
void SlgMenu_StrStatusInit() { std::memset(static_cast<void*>(&sw), 0, sizeof sw); }

void SlgMenu_StrStatusQuit() {
    for (STR_WINDOW& s : sw.str_win) StrFree(&s);
    for (LEVEL_WINDOW& l : sw.l_window) LevelFree(&l);
}

void SlgStr_StatusStart(int unit_index, int value, int type, int wait_frame) {
    if (type < 0 || type > 21) return;
    for (STR_WINDOW& s : sw.str_win) {
        if (s.be & 1) continue;
        std::memset(static_cast<void*>(&s), 0, sizeof s);
        s.be = 1;
        s.unit_index = unit_index;
        s.value = value;
        s.type = type;
        s.wait_timer = gGetFtoT(wait_frame);
        SlgTask_AddTaskMain(TASK_PRIORITY, _slgstr_init, &s, "_slgstr_init");
        return;
    }
    // All fourteen busy: the notice is left out.
}

void SlgMenu_StrLevelUpStart(int unit_index, int wait_frame) {
    for (LEVEL_WINDOW& l : sw.l_window) {
        if (l.be) continue;
        std::memset(static_cast<void*>(&l), 0, sizeof l);
        l.be = 1;
        l.unit_index = unit_index;
        l.timer = gGetFtoT(wait_frame);
        l.number_color = 128;
        SlgTask_AddTaskMain(TASK_PRIORITY, _slgstr_levelup_init, &l, "_slgstr_levelup_init");
        SlgFukidashi_SetSerifu(unit_index, -1, 4 * wait_frame, TALK_LEVEL_UP);
        // The lettering has no delay of its own, so it comes up ahead of a delayed window. With
        // both window slots busy, the speech and the lettering are left out too.
        SlgStr_StatusStart(unit_index, 0, 0, 0);
        return;
    }
}

int SlgMenu_StrLevelUpEndCheck(int unit_index) {
    for (const LEVEL_WINDOW& l : sw.l_window)
        if (l.be && l.unit_index == unit_index) return l.end_flag;
    // Answering 1 for a unit without a window keeps a waiting caller from hanging when no slot was
    // free.
    return 1;
}
