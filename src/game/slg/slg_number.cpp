/*
 * Shows the numbers that pop up over a unit for damage, recovery and experience, together with an
 * HP gauge, and applies the HP change itself. A request takes a slot from a fixed pool and changes
 * HP at once; a task then waits out the delay, projects the unit's position to the screen and
 * queues the drawing anew on each call. The slot is the only state shared between these steps. The
 * digits and the gauge run on separate clocks: the gauge animation clears its own flag bit when it
 * has finished, and the task frees the slot once the display time is over and that bit is gone.
 */
#include "src/game/slg/slg_number.h"

#include <cmath>
#include <cstring>

#include "src/game/efct/efct_chara_sub.h"
#include "src/game/g_font.h"
#include "src/game/g_sound.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_main.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_system.h"
#include "zu/vu0/zu_vu0.h"

namespace {

constexpr int TASK_PRIORITY = 0x3000;
constexpr float PI = 3.14159265f;
// Width of a full bar, equal to the 56 in the bar textures below; the two must change together.
constexpr float BAR_WIDTH = 56.0f;
constexpr int NULL_OVER_HEAD = 14;
constexpr char EXP_MARK[] = "\x81\x8f\x8c\x6f";

// The tasks hold raw pointers to these records, so the array must stay fixed in memory while a
// number is shown.
struct NumberStatic {
    SLG_NUMBER_WORK work[SLG_NUMBER_WORK_MAX];
};
NumberStatic number;

// Gauge textures by unit type: plate, front bar, back bar.
const OBJECT2D_TEXINFO ita_info[3] = {{17634, 0, 0, 64, 12}, {17633, 0, 0, 64, 12}, {17640, 0, 0, 64, 12}};
// The first index is the unit type, as in the plate table above, so the three tables need their
// rows in the same order.
const OBJECT2D_TEXINFO gauge_info[3] = {{17639, 0, 0, 56, 4}, {17638, 0, 0, 56, 4}, {17641, 0, 0, 56, 4}};
const OBJECT2D_TEXINFO b_gauge_info[3] = {{17741, 0, 0, 56, 4}, {17739, 0, 0, 56, 4}, {17740, 0, 0, 56, 4}};

SLG_NUMBER_WORK* N(void* data) { return static_cast<SLG_NUMBER_WORK*>(data); }

// Clears the pointers as well, so that the slot no longer refers to objects it has given up.
void ReleaseObjects(SLG_NUMBER_WORK* n) {
    gObject2d_ClearWork(n->obj_ita);
    gObject2d_ClearWork(n->obj_gauge);
    gObject2d_ClearWork(n->obj_b_gauge);
    n->obj_ita = n->obj_gauge = n->obj_b_gauge = nullptr;
}

// The size set here is just a start value for the two bars; the gauge drawing sets their width
// again from the HP on each call.
void SetUpObject(OBJECT2D_W* obj, const OBJECT2D_TEXINFO& tex, int h) {
    gObject2d_SetTexInfo(obj, &tex);
    gObject2d_SetBaseSizeXY(obj, tex.w, static_cast<float>(h));
    gObject2d_SetDispFlag(obj, 1);
    gObject2d_SetTextureBe(obj, 1);
    gObject2d_SetColRGBA(obj, 128, 128, 128, 128);
}

// The point the number stands over: null 14 of the unit's leading
// character, or a special object's position raised by its model height.
void TakeBasePos(SLG_NUMBER_WORK* n) {
    // Without a character the last position is kept: the one from the start of the number, or zero
    // if there never was one.
    SubCharacter* sc = SlgUnit_GetSCP(n->unit_index, 0);
    if (!sc) return;
    if (SlgUnit_GetUnitType(n->unit_index) == 3) {
        n->base_pos = sc->pos;
        n->base_pos.y -= static_cast<float>(SlgData_GetModelHeight(SlgUnit_GetCharaID(n->unit_index, 0)));
        return;
    }
    zuMat m;
    if (EfctSCGetNullMat(&m, sc, NULL_OVER_HEAD)) {
        // Row 3 of the matrix is its translation, that is, the position of the null.
        n->base_pos = m.v[3];
        n->base_pos.w = 1.0f;
    } else {
        n->base_pos = sc->pos;
    }
}

// Shrinks the number and gauge with the camera mode: rate 0 gives 1.0, rate 1 gives 0.9.
float DrawScale() { return 1.0f - SlgCamera_GetCameraModeRate() * 0.1f; }

}  // namespace

// Declared ahead because each step names the next one before it is defined: the start adds wait,
// wait switches to main, and main to end.
int _slgnumber_wait(void* data);
int _slgnumber_main(void* data);
int _slgnumber_end(void* data);

// A zero be marks a slot as free. Object pointers are overwritten without being released, so this
// must not run over slots that still hold a gauge.
void SlgNumber_Init() { std::memset(&number, 0, sizeof(number)); }

void SlgNumber_Quit() {
    for (SLG_NUMBER_WORK& n : number.work) ReleaseObjects(&n);
    std::memset(&number, 0, sizeof(number));
}

SLG_NUMBER_WORK* SlgNumber_GetWork(int index) {
    return index >= 0 && index < SLG_NUMBER_WORK_MAX ? &number.work[index] : nullptr;
}

// HP changes immediately, and wait_frame delays the display alone. Only the plain damage and
// recover types touch HP; the others just show value.
void SlgNumber_Start(int unit_index, int value, int type, int wait_frame) {
    SLG_NUMBER_WORK* n = nullptr;
    for (SLG_NUMBER_WORK& w : number.work)
        if (!w.be) {
            n = &w;
            break;
        }
    if (n) {
        std::memset(n, 0, sizeof(*n));
        n->be = SLG_NUMBER_BE_USE;
    }
    // Read before the change so that the gauge shows what really happened to HP, which can differ
    // from value. If HP of 30 stops at 0 under a damage of 50, the gauge moves by 30 while the
    // digits say 50.
    const int before = SlgUnit_GetHP(unit_index);
    if (type == SLG_NUMBER_TYPE_DAMAGE) SlgUnit_AddHP(unit_index, -value);
    if (type == SLG_NUMBER_TYPE_RECOVER) SlgUnit_AddHP(unit_index, value);
    // A full pool still changes HP; only the display is dropped.
    if (!n) return;
    n->disp_time = 0.8f;
    if (type == SLG_NUMBER_TYPE_DAMAGE || type == SLG_NUMBER_TYPE_RECOVER) {
        OBJECT2D_W* objs[3] = {gObject2d_SearchWork(), gObject2d_SearchWork(), gObject2d_SearchWork()};
        n->obj_ita = objs[0];
        n->obj_gauge = objs[1];
        n->obj_b_gauge = objs[2];
        if (objs[0] && objs[1] && objs[2]) {
            int row = SlgUnit_GetUnitType(unit_index);
            // Types without a row of their own, such as the special objects of type 3, use row 1
            // and don't read past the tables.
            if (row < 0 || row > 2) row = 1;
            SetUpObject(n->obj_ita, ita_info[row], ita_info[row].h);
            SetUpObject(n->obj_gauge, gauge_info[row], gauge_info[row].h);
            SetUpObject(n->obj_b_gauge, b_gauge_info[row], gauge_info[row].h);
            n->be |= SLG_NUMBER_BE_GAUGE;
            n->max_hp = static_cast<float>(SlgUnit_GetMaxHP(unit_index));
            n->after_hp = static_cast<float>(SlgUnit_GetHP(unit_index));
            // Signed change: 100 HP going down to 60 gives -40, and after_hp - hp_width gives back
            // the old 100.
            n->hp_width = n->after_hp - static_cast<float>(before);
            // Longer than the 0.8 of a number without a gauge, though still shorter than the gauge
            // animation, which goes on alone afterwards.
            n->disp_time = 1.2f;
        } else {
            // Without all three objects the number shows without its gauge.
            ReleaseObjects(n);
        }
    }
    n->unit_index = static_cast<s16>(unit_index);
    n->value = value;
    n->type = static_cast<u8>(type);
    n->wait_timer = gGetFtoT(wait_frame);
    // Offsets in sixteenths of a pixel, like scr_pos. They spread numbers that appear over the
    // same unit; a draw of 4 gives 64 in x, or 4 pixels, and -256 in y, or 16 pixels upwards.
    n->rand_pos = {Rand(10) * 16, (Rand(10) - 20) * 16, 0, 0};
    // Comes to 1.0. The other three scales stay 0 from the memset, which keeps the later digits
    // invisible until the first scale has been passed down to them.
    n->scale[0] = std::cos(0.0f) * 0.5f + 0.5f;
    n->alpha = 255;
    TakeBasePos(n);
    // If no task can be added, nothing would ever free the slot, so it is given back here. The HP
    // change stays.
    if (!SlgTask_AddTaskMain(TASK_PRIORITY, _slgnumber_wait, n, nullptr)) {
        ReleaseObjects(n);
        n->be = 0;
    }
}

// A number still waiting for its delay counts as shown too, since the bit is set from the start
// until the slot is cleared.
int SlgNumber_IsDisp(int unit_index) {
    for (const SLG_NUMBER_WORK& n : number.work)
        if ((n.be & SLG_NUMBER_BE_USE) && n.unit_index == unit_index) return 1;
    return 0;
}

int SlgNumber_IsDispAll() {
    for (const SLG_NUMBER_WORK& n : number.work)
        if (n.be & SLG_NUMBER_BE_USE) return 1;
    return 0;
}

int _slgnumber_wait(void* data) {
    SLG_NUMBER_WORK* n = N(data);
    n->timer += gGetDT();
    if (n->timer < n->wait_timer) return 0;
    // Both clocks restart: timer now measures the display time, and wait_timer becomes the clock
    // of the gauge steps, which would skip ahead if the delay were left in it.
    n->timer = 0;
    n->wait_timer = 0;
    // Taken again because the unit may have moved during the delay.
    TakeBasePos(n);
    if (n->type == SLG_NUMBER_TYPE_EXP) gSoundSECall(0x89);
    SlgTask_ChangeFuncMain(_slgnumber_main, nullptr);
    SlgTask_SetContinue(1);
    return 0;
}

int _slgnumber_main(void* data) {
    SLG_NUMBER_WORK* n = N(data);
    const float T = gGetFtoT(10);
    n->timer += gGetDT();
    const float t = n->timer < T ? n->timer : T;
    n->counter++;
    // Runs from 0 to 1.5 PI over ten frames and then stays there. Through the cosine below, the
    // scale goes 1.2, 1.0, 0.8 and ends at exactly 1.0.
    n->scale_timer = T > 0 ? t * 1.5f * PI / T : 0.0f;

    zuFVec p = n->base_pos, out = {2048.0f, 2048.0f, 0, 1};
    p.w = 1.0f;
    if (zu_scene_global_work.current) zuVu0RotTransPers(&out, zuGetWorldScreenMatrix(), &p);
    // A point behind or far off the screen stays off it but within the
    // drawing space, so that the integer positions below cannot overflow.
    out.x = std::isnan(out.x) ? 0.0f : zuClampFloat(out.x, 0.0f, 4095.0f);
    out.y = std::isnan(out.y) ? 0.0f : zuClampFloat(out.y, 0.0f, 4095.0f);
    // Two units are kept: whole buffer pixels for the gauge and sixteenths for the font, with 2048
    // as the screen centre. An out.x of 2148 in a buffer 640 wide gives 320 + 100 = 420 here and
    // 34368 in scr_pos.x.
    n->scr_base_pos.x = gGraphicBufferW() / 2 + static_cast<int>(out.x - 2048.0f);
    n->scr_base_pos.y = gGraphicBufferH() / 2 + static_cast<int>(out.y - 2048.0f);
    n->scr_pos.x = static_cast<int>(out.x * 16.0f);
    n->scr_pos.y = static_cast<int>(out.y * 16.0f);

    // The digits are finished, but the task stays alive while the gauge bit is set, since the
    // gauge drawing still uses this slot and its objects.
    if (n->timer >= n->disp_time) {
        if (!(n->be & SLG_NUMBER_BE_GAUGE)) {
            SlgTask_ChangeFuncMain(_slgnumber_end, nullptr);
            SlgTask_SetContinue(1);
            return 0;
        }
        gTaskAdd1(2, 7, _slgnumber_gauge_draw, n);
        return 0;
    }
    // Every second call hands the scales on by one digit, last one first so that none is
    // overwritten before it is copied. The second digit thus starts on the first call, the third
    // on the third and the fourth on the fifth, giving a wave from left to right.
    if (n->counter & 1) {
        n->scale[3] = n->scale[2];
        n->scale[2] = n->scale[1];
        n->scale[1] = n->scale[0];
    }
    const bool plain = n->type == SLG_NUMBER_TYPE_DAMAGE_F || n->type == SLG_NUMBER_TYPE_RECOVER_F;
    n->scale[0] = plain ? 1.0f : std::cos(n->scale_timer) * 0.2f + 1.0f;
    // These types don't bounce but rise evenly by 40 pixels over the display time, about 20 of
    // them at half time.
    if (plain) n->scr_pos.y -= static_cast<int>(40.0f / n->disp_time * n->timer) * 16;
    if (n->type == SLG_NUMBER_TYPE_RECOVER) {
        float a = 255.0f;
        // Fades in over the first 0.1 and out over the last 0.1; at 0.05 the alpha is 127.
        if (n->timer < 0.1f) a = n->timer * 255.0f * 10.0f;
        else if (n->disp_time - n->timer < 0.1f) a = (n->disp_time - n->timer) * 255.0f * 10.0f;
        n->alpha = static_cast<s16>(a < 0 ? 0 : a > 255 ? 255 : a);
    } else {
        n->alpha = 255;
    }
    gTaskAdd1(2, 8, _slgnumber_draw, n);
    if (n->be & SLG_NUMBER_BE_GAUGE) gTaskAdd1(2, 7, _slgnumber_gauge_draw, n);
    return 0;
}

int _slgnumber_end(void* data) {
    SLG_NUMBER_WORK* n = N(data);
    // Must come before the memset, which would wipe the object pointers.
    ReleaseObjects(n);
    std::memset(n, 0, sizeof(*n));
    return 1;
}

int _slgnumber_draw(void* data) {
    SLG_NUMBER_WORK* n = N(data);
    const float s = DrawScale();
    static const int font_type[5] = {1, 1, 5, 5, 11};
    GFontWork gfw;
    GFontWorkInit(&gfw, 0, 0);
    GFontSetFontType(&gfw, font_type[n->type < 5 ? n->type : 0]);
    GFontSetScale(&gfw, s, s);
    // Width of the whole number at its resting scale, used to centre it on the unit.
    const int W = GFontGetWide(&gfw, 0, "%d", n->value);
    const int y = n->scr_pos.y + n->rand_pos.y - 256;
    // Digits one at a time from the thousands group down, so that each can
    // bounce on its own; leading zeros are not printed.
    const int groups[4] = {n->value / 1000, n->value / 100 % 10, n->value / 10 % 10, n->value % 10};
    int printed = 0, width = 0;
    for (int g = 0; g < 4; g++) {
        // The last group is printed even when 0, so a value of 0 shows one digit. Zeros after a
        // printed group stay: 1005 prints 1, 0, 0, 5, and 12345 prints 12, 3, 4, 5.
        if (!printed && groups[g] == 0 && g < 3) continue;
        // Indexed by the digits printed so far, not by the group, so the leftmost visible digit
        // leads the bounce for short numbers as well.
        const float sc = n->scale[printed < 4 ? printed : 3] * s;
        GFontSetScale(&gfw, sc, sc);
        GFontSetPosition(&gfw, n->scr_pos.x + n->rand_pos.x + (width - W / 2) * 16, y, 0);
        GFontSetColor(&gfw, 128, 128, 128, n->alpha / 2);
        GFontPrint(&gfw, "%d", groups[g]);
        // The advance is measured at the resting scale; with the bouncing one, the digits to the
        // right would jitter sideways.
        GFontSetScale(&gfw, s, s);
        width += GFontGetWide(&gfw, 0, "%d", groups[g]);
        printed++;
    }
    if (n->type == SLG_NUMBER_TYPE_EXP) {
        // The mark is text, the escape (yen sign) and the kanji for
        // experience, which the conversion turns into the experience icon.
        GFontSetScale(&gfw, s, s);
        GFontSetPosition(&gfw, n->scr_pos.x + n->rand_pos.x + (W / 2) * 16, y, 0);
        GFontPrint(&gfw, "%s", EXP_MARK);
    }
    return 1;
}

int _slgnumber_gauge_draw(void* data) {
    SLG_NUMBER_WORK* n = N(data);
    // The bit is set only when all three objects were found, so without it the object pointers
    // below can't be relied on.
    if (!(n->be & SLG_NUMBER_BE_GAUGE)) return 1;
    const float s = DrawScale();
    n->wait_timer += gGetDT();
    const float old = n->after_hp - n->hp_width;
    const bool recover = n->type == SLG_NUMBER_TYPE_RECOVER;
    // Returns the share of the change still to go, from 1 at the start to 0 at len, along a sine
    // for recovery and two parabolas otherwise. For 100 HP falling to 60, half time gives 0.5 and
    // a bar at 60 + 0.5 * 40 = 80.
    auto ease = [recover](float len, float timer) {
        const float p = len > 0 ? (len - timer) / len : 0.0f;
        if (recover) return std::sin((p - 0.5f) * PI) * 0.5f + 0.5f;
        return p < 0.5f ? 2.0f * p * p : 1.0f - 2.0f * (p - 1.0f) * (p - 1.0f);
    };
    float front = old, back = old;
    // The steps hold the old value for 0.2, move the front bar for 0.6, hold for 0.3, move the
    // back bar for 0.2 and rest for 0.2. That is 1.5 or a little more, as each change of step
    // drops the time that ran over.
    switch (n->gauge_step) {
        case 0:
            if (n->wait_timer >= 0.2f) {
                n->gauge_step = 1;
                n->wait_timer = 0;
            }
            break;
        case 1:
        case 2: {
            // Step 2 lasts no longer than the call that reaches it: once the time is up, the code
            // runs on to step 3 with the front bar exactly at the new HP.
            if (n->gauge_step == 1) {
                if (n->wait_timer >= 0.6f) {
                    n->wait_timer = 0.6f;
                    n->gauge_step = 2;
                }
                front = n->after_hp - ease(0.6f, n->wait_timer) * n->hp_width;
                if (n->gauge_step == 1) break;
            }
            n->wait_timer = 0;
            n->gauge_step = 3;
            front = n->after_hp;
            break;
        }
        case 3:
        case 4:
        case 5: {
            front = n->after_hp;
            if (n->gauge_step == 3) {
                // Meanwhile the back bar still shows the old HP, so after damage the lost part
                // stays visible behind the shorter front bar.
                if (n->wait_timer < 0.3f) break;
                n->gauge_step = 4;
                n->wait_timer = 0;
            }
            if (n->gauge_step == 4) {
                if (n->wait_timer >= 0.2f) {
                    n->wait_timer = 0.2f;
                    n->gauge_step = 5;
                }
                back = n->after_hp - ease(0.2f, n->wait_timer) * n->hp_width;
                if (n->gauge_step == 4) break;
            }
            n->wait_timer = 0;
            n->gauge_step = 6;
            back = n->after_hp;
            break;
        }
        default:
            front = back = n->after_hp;
            if (n->wait_timer >= 0.2f) {
                // Tells the main task that the gauge is done; once the display time has also
                // passed, it can release the objects and the slot.
                n->be &= static_cast<u8>(~SLG_NUMBER_BE_GAUGE);
                return 1;
            }
            break;
    }
    const int x = n->scr_base_pos.x, y = n->scr_base_pos.y;
    // Moves the bars left by about half their full width: at scale 1 by 28 pixels, and up by 2.
    const int bx = x - static_cast<int>(s * 28.5f), by = y - static_cast<int>(s * 2.4f);
    // Rounds down to whole pixels, so 60 of 200 HP gives 16 of the 56. A maximum of 0 gives an
    // empty bar and avoids the division.
    auto bar = [n](float hp) { return n->max_hp > 0 ? static_cast<int>(hp * BAR_WIDTH / n->max_hp) : 0; };
    gObject2d_SetPosXY(n->obj_ita, x, y);
    gObject2d_SetScaleXY(n->obj_ita, s, s);
    gObject2d_Draw(n->obj_ita);
    gObject2d_SetPosXY(n->obj_b_gauge, bx, by);
    gObject2d_SetBaseSizeXY(n->obj_b_gauge, static_cast<float>(bar(back)), 4.0f);
    gObject2d_SetScaleXY(n->obj_b_gauge, s, s);
    gObject2d_Draw(n->obj_b_gauge);
    gObject2d_SetPosXY(n->obj_gauge, bx, by);
    gObject2d_SetBaseSizeXY(n->obj_gauge, static_cast<float>(bar(front)), 4.0f);
    gObject2d_SetScaleXY(n->obj_gauge, s, s);
    gObject2d_Draw(n->obj_gauge);
    return 1;
}
