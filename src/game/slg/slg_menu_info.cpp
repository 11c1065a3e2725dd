/*
 * Chooses and draws the battle's unit, terrain and attack forecast windows. SlgMenu_UnitInfoMain
 * picks a layout from the turn step and the unit under the cursor, records it through
 * SlgMenu_UnitInfoOpen and adds 2D tasks for the matching draw callbacks. The callbacks are given
 * a null argument and read the units from the shared ui, so the indexes there must be set before
 * the tasks run. SlgMenu_UnitInfoInit builds the 2D objects they draw, and SlgMenu_UnitInfoQuit
 * frees them.
 */
#include "src/game/slg/slg_menu_info.h"

#include <cstdio>
#include <cstring>

#include "src/game/g_event.h"
#include "src/game/g_message.h"
#include "src/game/g_option.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_rune.h"
#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_calc.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_menu_win_sub.h"
#include "src/game/slg/slg_option.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_task.h"
#include "src/map3d/m3_sc.h"

namespace {

constexpr int TLV_INFO = 8;
constexpr int MSG_CHARA_NAME = 4, MSG_MONSTER_NAME = 5;
// Bits 18 to 29; a unit with a status in this range gets the status icon.
constexpr u64 STATUS_ICON_MASK = 0x3FFC0000;
constexpr int FONT_FIGURES = 3;

// Parts of unit window 0 (entries 0-3) and 1 (4-7); the labels and element
// icons take their texture before use.
OBJECT2D_TEXINFO tinfop[8] = {{16420, 0, 0, 200, 88}, {18199, 0, 0, 200, 88}, {16459, 0, 0, 32, 16},
                              {0, 0, 0, 32, 32},      {17224, 0, 0, 200, 88}, {18198, 0, 0, 200, 88},
                              {16459, 0, 0, 32, 16},  {0, 0, 0, 32, 32}};
// Indexed by attribute; 0 means no icon, and callers hide the part in that case.
const int rune_tex[6] = {0, 16462, 16468, 16460, 16464, 16466};
// The terrain window's parts (the same for every language).
const OBJECT2D_TEXINFO c_info[4] = {
    {16688, 0, 0, 168, 48}, {18193, 0, 0, 168, 48}, {17210, 0, 0, 168, 48}, {18192, 0, 0, 168, 48}};
const OBJECT2D_TEXINFO at_info[4] = {
    {18208, 0, 0, 144, 80}, {18207, 0, 0, 144, 80}, {18205, 0, 0, 128, 60}, {18206, 0, 0, 128, 60}};
const OBJECT2D_TEXINFO element_info = {0, 0, 0, 32, 32};
const zuCVec face_tint = {128, 128, 128, 128};
const zuCVec text_col = {128, 128, 128, 128};

struct UNIT_WINDOW {
    // Set 0 is the right-hand window for unit_index, set 1 the left-hand one for a second unit. In
    // each set 0 is the tinted plate, 2 the status icon and 3 the element icon.
    OBJECT2D_W* obj[2][4];
    OBJECT2D_W* c_obj[4];
    OBJECT2D_W* at_obj[3];
    u_int info;
    // 0 shows one unit, 1 only the terrain, 2 an attacker with its target and the forecast.
    int type;
    int step;
    float s_timer, e_timer;
    float x, y;
    float sx, sy, ex, ey;
    int chara_id;
    int unit_index;
    int enemy_index, enemy_id;
    // The unit another_uwin_draw shows on the left: the target in type 2, otherwise the unit under
    // the cursor.
    int another_index;
};

struct UnitInfoStatic {
    UNIT_WINDOW u_win;
    // While this is 0, SlgMenu_UnitInfoMain adds no windows.
    int window_disp;
    GMessageData text;
};
UnitInfoStatic ui;

// A negative index means no unit and gives -1, so an empty cell under the cursor can be passed
// straight in.
int CharaOf(int unit) { return unit < 0 ? -1 : SlgUnit_GetCharaID(unit, 0); }

int UnitUnderCursor() {
    const SLGGRID_POS* p = SlgCursor_GetPos();
    return p ? SlgUnit_GetUnitIndex(p) : -1;
}

// The plate colour of a side; other types keep the colour.
void SideTint(OBJECT2D_W* obj, int unit) {
    if (!obj) return;
    switch (SlgUnit_GetUnitType(unit)) {
    case 0: gObject2d_SetColRGBA(obj, 128, 128, 128, 128); break;
    case 1:
    case 3: gObject2d_SetColRGBA(obj, 166, 120, 113, 128); break;
    case 2: gObject2d_SetColRGBA(obj, 100, 107, 78, 128); break;
    default: break;
    }
}

int RuneTex(int attr) { return attr >= 0 && attr < 6 ? rune_tex[attr] : 0; }

void SetTex(OBJECT2D_W* obj, int tex) {
    if (!obj) return;
    // Starts from the object's current info so that only the texture changes and the source
    // rectangle stays as it was.
    OBJECT2D_TEXINFO t = obj->tinfo;
    t.tex_id = tex;
    gObject2d_SetTexInfo(obj, &t);
}

// Element and status icons of window k for a unit.
void Icons(int k, int unit, int chara) {
    const int tex = RuneTex(SlgData_GetHaveAttribute(chara));
    SetTex(ui.u_win.obj[k][3], tex);
    if (ui.u_win.obj[k][3]) gObject2d_SetDispFlag(ui.u_win.obj[k][3], tex != 0);
    if (ui.u_win.obj[k][2]) gObject2d_SetDispFlag(ui.u_win.obj[k][2], SlgUnit_CheckStatus(unit, STATUS_ICON_MASK));
}

// Draws in array order, so the plate at index 0 goes down before the parts on top of it. Null
// entries are skipped, which covers a gap such as c_obj[2].
void DrawParts(OBJECT2D_W* const* parts, int n) {
    for (int i = 0; i < n; i++)
        if (parts[i]) gObject2d_Draw(parts[i]);
}

void Name(int chara, int x, int align) {
    gMessageSetFontType(FONT_FIGURES);
    // Bit 28 of the character id selects the monster name table instead of the character one.
    gMessageDrawDirect(&ui.text, (chara & 0x10000000) ? MSG_MONSTER_NAME : MSG_CHARA_NAME,
                       SlgData_GetCharaNameID(chara), x, 360, 1.0f, 1.0f, 0, align);
    // The font type is global to the message code, so it is put back to 0 for whatever draws next.
    gMessageSetFontType(0);
}

bool AiHidden() {
    return SlgPTurn_IsAITurn() &&
           (SlgOption_GetAISpeed() == 3 || SlgPTurn_CheckUnitAction(SLG_PTURN_ACT_CHANTING));
}

void Text(int x, int y, int right, const char* text) {
    MenuWindowDispMessageSimple(FONT_FIGURES, static_cast<short>(x), static_cast<short>(y), 0, static_cast<char>(right),
                                &text_col, text);
}

void Figure(int x, int y, int right, const char* fmt, int v) {
    // The longest int takes 11 characters and a terminator, so the plain number formats used here
    // fit in 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, fmt, v);
    Text(x, y, right, text);
}

}  // namespace

void status_print(int type, int chara_id) {
    // Type 0 prints over the right-hand window, any other type over the left-hand one at x 0.
    const int bx = type == 0 ? 432 : 0, by = 384;
    MFontPrintCodeStart();
    Figure(bx + 128, by, 1, "%3d", SlgData_GetNowHpParam(chara_id));
    Figure(bx + 192, by, 1, "%d", SlgData_GetParam(chara_id, 0));
    Figure(bx + 112, by + 32, 1, "%d", SlgData_GetLevel(chara_id));
    // The four counts sit 32 pixels apart: at x 512, 544, 576 and 608 on the right, or 80 to 176
    // on the left.
    for (int level = 0; level < 4; level++)
        Figure(bx + 80 + 32 * level, by + 16, 0, "%1d", SlgData_GetMagicCount(chara_id, level));
    const int exp = SlgData_GetExp(chara_id);
    // Only the part below a full thousand is shown, so 2350 prints 350; zero or negative values
    // print 0.
    Figure(bx + 192, by + 32, 1, "%d", exp > 0 ? exp % 1000 : 0);
    MFontPrintCodeEnd();
}

// Prepares and draws the left-hand window. Tint and icons are set at draw time because
// another_uwin_draw and suikomi_draw share these objects for different units; window 0 gets its
// own in SlgMenu_UnitInfoOpen.
void status_window_set(int index) {
    const int chara = CharaOf(index);
    SideTint(ui.u_win.obj[1][0], index);
    Icons(1, index, chara);
    DrawParts(ui.u_win.obj[1], 4);
    Name(chara, 20, 0);
}

// Relies on SlgMenu_UnitInfoOpen having set the tint and icons for chara_id. Unlike the other draw
// callbacks it makes no AI turn check, so this window stays up during AI turns.
int uwin_draw(void*) {
    const UNIT_WINDOW& w = ui.u_win;
    DrawParts(w.obj[0], 4);
    MenuWindowDispFaceSlg(w.chara_id, 0, 0, 504, 224, &face_tint, 128.0f, 128.0f);
    Name(w.chara_id, 620, 4);
    status_print(0, w.chara_id);
    return 1;
}

int another_uwin_draw(void*) {
    if (AiHidden()) return 1;
    const int idx = ui.u_win.another_index;
    status_window_set(idx);
    const int chara = CharaOf(idx);
    // When both windows show the same character id, the left one leaves out the face but still
    // prints name and figures.
    if (chara != ui.u_win.chara_id) MenuWindowDispFaceSlg(chara, 0, 0, 8, 224, &face_tint, 128.0f, 128.0f);
    status_print(1, chara);
    return 1;
}

int suikomi_draw(void*) {
    if (SlgPTurn_IsAITurn()) return 1;
    const int s = SlgUnit_GetSuikomiUnitIndex(ui.u_win.unit_index);
    if (s < 0) return 1;
    status_window_set(s);
    MenuWindowDispFaceSlg(CharaOf(s), 0, 0, 8, 224, &face_tint, 128.0f, 128.0f);
    status_print(1, CharaOf(s));
    return 1;
}

// Draws the terrain under the cursor in one of three forms: plate and label alone for cells only
// the cursor may enter, the same with a dash for cells only fliers may enter, or all parts with
// the element icon and the height.
int cwin_draw(void*) {
    if (SlgPTurn_IsAITurn()) return 1;
    const SLGGRID_POS* pos = SlgCursor_GetPos();
    if (!pos) return 1;
    OBJECT2D_W* const* c = ui.u_win.c_obj;
    // The plate and label are built hidden; the window shows them.
    for (int i = 0; i < 2; i++)
        if (c[i]) gObject2d_SetDispFlag(c[i], 1);
    const int tex = RuneTex(SlgGrid_GetGridAttribute(pos));
    SetTex(c[3], tex);
    if (c[3]) gObject2d_SetDispFlag(c[3], tex != 0);
    if (SlgGrid_CheckCursorMoveOnly(pos)) {
        if (c[1]) gObject2d_SetTexInfo(c[1], &c_info[2]);
        // Returns before MFontPrintCodeStart, so the start and end calls stay paired.
        DrawParts(c, 2);
        return 1;
    }
    MFontPrintCodeStart();
    if (SlgGrid_IsFlyUnitOnly(SlgGrid_GetGridKind(pos))) {
        if (c[1]) gObject2d_SetTexInfo(c[1], &c_info[3]);
        DrawParts(c, 2);
        // A long dash in the font's two-byte code.
        Text(156, 416, 1, "\x81\x5B");
    } else {
        if (c[1]) gObject2d_SetTexInfo(c[1], &c_info[1]);
        DrawParts(c, 4);
        Figure(156, 416, 1, "%d", SlgGrid_GetHeight(pos));
    }
    MFontPrintCodeEnd();
    return 1;
}

// Draws the forecast between unit_index and enemy_index. Steps 6 and 7 compute it for the selected
// magic, any other step for a normal attack. A target out of reach returns before anything is
// drawn, leaving just the two unit windows.
int atwin_draw(void*) {
    if (AiHidden()) return 1;
    UNIT_WINDOW& w = ui.u_win;
    const int unit = w.unit_index, enemy = w.enemy_index;
    const int catch_dir = SlgUnit_GetCatchType(unit, enemy);
    const int step = SlgPTurn_GetStep();
    // c_per stays 0 on the magic path, so the counter hit and damage below come out as 0 too.
    int hit = 0, damage = 0, status = 0, c_per = 0;
    const OBJECT2D_TEXINFO* label = &at_info[2];
    if (step == 6 || step == 7) {
        const int magic = SlgPTurn_GetExecMagicID();
        hit = SlgCalc_GetMagicHitProbability(unit, enemy, catch_dir, magic);
        const int target_attr = gSlgMagicIsMagicTargetAttribute(magic);
        if (step == 6) {
            // A hit chance of 0 hides the forecast only for magic aimed at a target attribute;
            // other magic still shows it if the enemy is inside area kind 0 or 3.
            if (target_attr && hit <= 0) return 1;
            if (!SlgUnit_IsUnitInArea(enemy, 0, magic) && !SlgUnit_IsUnitInArea(enemy, 3, magic)) return 1;
        } else {
            // In step 7 a hit chance of 0 always hides the forecast, and the area test is skipped
            // for target-attribute magic.
            if (hit <= 0) return 1;
            if (!target_attr && !SlgUnit_IsUnitInArea(enemy, 3, magic) && !SlgUnit_IsUnitInArea(enemy, 1, magic))
                return 1;
        }
        damage = damage_limit_check(SlgCalc_GetMagicTotalDamageAverage(unit, enemy, magic));
        status = SlgCalc_GetMagicAddStatusProbabilityAll(unit, enemy, magic, catch_dir);
        // The effect on this enemy picks the label: 3, 4, 5, 7 and 8 swap in the second one, and
        // 10 shows no forecast at all.
        switch (SlgPTurn_GetMagicEfctType(enemy)) {
        case 3:
        case 4:
        case 5:
        case 7:
        case 8: label = &at_info[3]; break;
        case 10: return 1;
        default: break;
        }
    } else {
        if (!SlgUnit_IsUnitInArea(enemy, 2, 0)) return 1;
        hit = SlgCalc_GetAttackHitProbability(unit, enemy, catch_dir);
        damage = damage_limit_check(SlgCalc_GetNormalAttackTotalDamageAverage(unit, enemy, catch_dir));
        c_per = SlgCalc_GetAttackCounterProbability(unit, enemy, catch_dir, 0, nullptr, nullptr);
        status = SlgCalc_GetAttackAddStatusProbabilityAll(unit, enemy, catch_dir);
    }
    if (w.at_obj[2]) gObject2d_SetTexInfo(w.at_obj[2], label);
    DrawParts(w.at_obj, 3);
    // The counter is shown as computed: no 999 limit.
    const int c_hit = c_per ? SlgCalc_GetAttackHitProbability(enemy, unit, 0) : 0;
    const int c_damage = c_per ? SlgCalc_GetCounterAttackTotalDamageAverage(enemy, unit, 0) : 0;
    // Rows pair up across the two columns as HP, damage and hit chance, but the fourth differs:
    // added status chance for the attacker, counter chance for the target. They print at y 362,
    // 382, 402 and 422.
    const int attacker[4] = {SlgData_GetNowHpParam(w.chara_id), damage, hit, status};
    const int target[4] = {SlgData_GetNowHpParam(w.enemy_id), c_damage, c_hit, c_per};
    MFontPrintCodeStart();
    for (int r = 0; r < 4; r++) {
        Figure(426, 362 + 20 * r, 1, "%d", attacker[r]);
        Figure(242, 362 + 20 * r, 1, "%d", target[r]);
    }
    MFontPrintCodeEnd();
    return 1;
}

int _slgwin_draw_arrow(void*) {
    if (SlgPTurn_IsAITurn() && SlgOption_GetAISpeed() == 3) return 1;
    const int unit = ui.u_win.unit_index;
    // A riding unit is drawn from slot 1, and the same slot must supply the model height below, or
    // the marker would sit at the wrong height.
    const int slot = SlgUnit_IsRideOn(unit) ? 1 : 0;
    SubCharacter* scp = SlgUnit_GetSCP(unit, slot);
    if (!scp) return 1;
    const zuFVec center = {scp->pos.x, scp->pos.y, scp->pos.z, 1.0f};
    // The character stands at its feet; the marker goes over its head, as
    // the setup's does, not as far under the floor.
    SlgCursor_DrawIndicator(&center, static_cast<float>(SlgData_GetModelHeight(SlgUnit_GetCharaID(unit, slot))),
                            SlgUnit_GetDir(unit), 0);
    return 1;
}

// Caps the top only, to three digits: 1000 becomes 999, while a negative value passes unchanged.
int damage_limit_check(int damage) { return damage < 1000 ? damage : 999; }

void SlgMenu_UnitInfoInit() {
    // This wipes the object pointers, so SlgMenu_UnitInfoQuit must run before a second call or the
    // old objects can no longer be freed.
    std::memset(static_cast<void*>(&ui), 0, sizeof ui);
    UNIT_WINDOW& w = ui.u_win;
    const int lang = gOptionGetLanguage();
    tinfop[1].tex_id = lang >= 1 && lang <= 5 ? 18199 : 18199;
    tinfop[5].tex_id = lang >= 1 && lang <= 5 ? 18198 : 18198;
    for (int k = 0; k < 2; k++) {
        const int x = k == 0 ? 440 : 0;
        for (int i = 0; i < 4; i++) w.obj[k][i] = SlgWin_ObjCreate(&tinfop[4 * k + i], x, 352, 0, 1, 128);
        // The icons are created at the plate's corner and moved here: x 448 on the right, 16 on
        // the left, with status at y 384 and element 16 pixels below.
        if (w.obj[k][2]) gObject2d_SetPosXY(w.obj[k][2], x + (k == 0 ? 8 : 16), 384);
        if (w.obj[k][3]) gObject2d_SetPosXY(w.obj[k][3], x + (k == 0 ? 8 : 16), 400);
    }
    w.c_obj[0] = SlgWin_ObjCreate(&c_info[0], 0, 392, 0, 0, 128);
    w.c_obj[1] = SlgWin_ObjCreate(&c_info[1], 0, 392, 0, 0, 128);
    w.c_obj[3] = SlgWin_ObjCreate(&element_info, 12, 402, 0, 0, 128);
    w.at_obj[0] = SlgWin_ObjCreate(&at_info[0], 320, 360, 0, 1, 128);
    w.at_obj[1] = SlgWin_ObjCreate(&at_info[1], 176, 360, 0, 1, 128);
    w.at_obj[2] = SlgWin_ObjCreate(&at_info[2], 256, 360, 0, 1, 128);
    w.x = 440.0f;
    w.y = 352.0f;
    // The memset left these at 0, which counts as a real unit index, so "none" has to be written
    // as -1.
    w.chara_id = w.enemy_id = -1;
    w.unit_index = w.enemy_index = w.another_index = -1;
    ui.window_disp = 1;
}

void SlgMenu_UnitInfoQuit() {
    UNIT_WINDOW& w = ui.u_win;
    for (auto& k : w.obj)
        for (OBJECT2D_W*& o : k) SlgWin_ObjFree(&o);
    for (OBJECT2D_W*& o : w.c_obj) SlgWin_ObjFree(&o);
    for (OBJECT2D_W*& o : w.at_obj) SlgWin_ObjFree(&o);
    // Comes after the frees because it erases the pointers. It also clears window_disp, so
    // SlgMenu_UnitInfoMain stays idle until the next init.
    std::memset(static_cast<void*>(&ui), 0, sizeof ui);
}

void SlgMenu_SetUnitInfoDisp(int on_off) { ui.window_disp = on_off; }

// Records what the draw callbacks will show. Type 0 makes index the main unit; type 1 ignores
// index and keeps the stored units; type 2 stores index as the target and keeps unit_index as the
// attacker, so a type 0 call must have set that unit earlier.
void SlgMenu_UnitInfoOpen(int index, int type, u_int u_info) {
    UNIT_WINDOW& w = ui.u_win;
    if (type == 2) {
        w.enemy_index = index;
        w.enemy_id = CharaOf(index);
    } else if (type != 1) {
        w.unit_index = index;
        w.chara_id = CharaOf(index);
    }
    w.step = 2;
    w.info = u_info;
    w.s_timer = w.e_timer = gGetDT();
    w.type = type;
    if (type == 0) {
        SideTint(w.obj[0][0], w.unit_index);
        Icons(0, w.unit_index, w.chara_id);
    } else if (type == 2) {
        SideTint(w.at_obj[0], w.unit_index);
        // Looked up again from unit_index, since this call changed only the enemy.
        w.chara_id = CharaOf(w.unit_index);
        Icons(0, w.unit_index, w.chara_id);
        SideTint(w.at_obj[1], w.enemy_index);
        // Puts the target in the left-hand window.
        w.another_index = w.enemy_index;
    }
}

void SlgMenu_UnitInfoClose() {
    ui.u_win.step = 4;
    ui.u_win.info = 0;
}

// Returns 1 after adding windows for this frame and 0 when nothing is to be shown. Call it each
// frame the windows should stay up.
int SlgMenu_UnitInfoMain() {
    const int A = SlgTurn_GetCurrentUnitIndex();
    const bool sp_obj = A >= 0 && SlgAI_IsSpObj(A);
    // When the current unit is one SlgAI_IsSpObj accepts, it stands in for the unit under the
    // cursor.
    const int T = sp_obj ? A : UnitUnderCursor();
    // Read before any open call below, so this is the main unit kept from earlier frames.
    const int U = ui.u_win.unit_index;
    if (gEventGetEventStatus() == 1 || SlgMenu_GetHelpMessageFlag() || ui.window_disp == 0) return 0;
    if (T >= 0 && (SlgUnit_IsShipUnit(T) == 1 || SlgUnit_IsLRodUnit(T) == 1)) return 0;
    const int p = SlgPTurn_GetStep();
    switch (p) {
    case 0:
        if (T >= 0) SlgMenu_UnitInfoOpen(T, 0, 5);
        else if (SlgGame_GetMode() == 0) SlgMenu_UnitInfoOpen(-1, 1, 0);
        else return 0;
        break;
    case 1:
        if (T >= 0) SlgMenu_UnitInfoOpen(T, 0, 5);
        else SlgMenu_UnitInfoOpen(-1, 1, 0);
        break;
    case 3:
    case 4:
    case 9:
    // These steps stay on the stored unit even when the cursor moves to another one.
    case 17: SlgMenu_UnitInfoOpen(U, 0, 5); break;
    case 5:
        // An attack cannot be forecast against the unit itself, so its own cell counts as empty
        // here. Steps 6 and 7 do accept the unit as its own target.
        if (T < 0 || T == U) SlgMenu_UnitInfoOpen(U, 0, 5);
        else SlgMenu_UnitInfoOpen(T, 2, 0);
        break;
    case 6:
    case 7:
        if (T >= 0) SlgMenu_UnitInfoOpen(T, 2, 0);
        else SlgMenu_UnitInfoOpen(U, 0, 5);
        break;
    default: return 0;
    }
    switch (ui.u_win.type) {
    case 0: {
        if (p == 3 && !sp_obj) gTaskAdd1(TID_3D, TLV_3D_DIR_ARROW, _slgwin_draw_arrow, nullptr);
        gTaskAdd(TID_2D, TLV_INFO, uwin_draw, nullptr);
        const int cur = ui.u_win.unit_index;
        // A unit with a linked suikomi unit gets neither terrain nor cursor window; the linked
        // unit is shown on the left, and only in step 1.
        if (SlgUnit_GetSuikomiUnitIndex(cur) != -1) {
            if (p == 1) gTaskAdd(TID_2D, TLV_INFO, suikomi_draw, nullptr);
            break;
        }
        // The cursor is read again because T may be the current unit instead. Terrain and second
        // unit share the lower left of the screen, so only one of them is added.
        const int C = UnitUnderCursor();
        if (C == -1 || C == cur) {
            gTaskAdd(TID_2D, TLV_INFO, cwin_draw, nullptr);
        } else {
            ui.u_win.another_index = C;
            gTaskAdd(TID_2D, TLV_INFO, another_uwin_draw, nullptr);
        }
        break;
    }
    case 1: gTaskAdd(TID_2D, TLV_INFO, cwin_draw, nullptr); break;
    case 2:
        gTaskAdd(TID_2D, TLV_INFO, uwin_draw, nullptr);
        gTaskAdd(TID_2D, TLV_INFO, another_uwin_draw, nullptr);
        // Always added with type 2; atwin_draw decides for itself whether the target is in reach.
        gTaskAdd(TID_2D, TLV_INFO, atwin_draw, nullptr);
        break;
    default: break;
    }
    return 1;
}
