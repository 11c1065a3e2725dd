/*
 * Draws a character's three rune slots and the four spell levels of the slot under the cursor, and
 * runs two selections on top of them. Choosing a spell goes through the rune window first and then
 * the spell window, with a detour for the long explanation; choosing a rune ends at the first
 * window. Both selections share one work record and the same opening and closing code, so only one
 * can be active at a time. They follow the order init, open, one select call a frame, then quit
 * until the windows are gone. The drawing functions also take windows from other callers, and
 * small helpers for subtitles, text colour and sliding windows sit alongside.
 */
#include "src/game/slg/menu/slg_menu_rune.h"

#include "src/game/g_message_subtitle.h"
#include "src/game/menu/menu_window_tex.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_rune.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "src/game/sys/g_pad.h"

namespace {

SlgMenu_SelectRune_Data SlgMenu_SelectRune_Work;
u8 help_message_flag;
int rune_id_backup;

// Maps a window row to an equipment slot. Row and slot are the same number here, and the magic
// window relies on that: it takes the row directly as the slot.
constexpr int equip_position[3] = {0, 1, 2};
constexpr int RUNE_SLOTS = 3, MAGIC_LEVELS = 4;
constexpr int TEX_RUNE_LEFT = 16681, TEX_RUNE_LEFT_BG = 16682, TEX_RUNE = 16446, TEX_RUNE_BG = 16447;
constexpr int TEX_MAGIC = 16683, TEX_CELL = 16686, TEX_ARROW_L = 16455, TEX_ARROW_R = 16456;
constexpr int CURSOR_TEX_TYPE = 2;
constexpr int MSG_COMMON = 9, MSG_EMPTY_SLOT = 18, MSG_KEY_HELP = 99;
constexpr int MSG_SPHERE_NAME = 7, MSG_MAGIC_NAME = 8, SUBTITLE_MAGIC = 8;
constexpr int KEY_HELP = 4;

bool LaidLeft(int type) { return type == SLG_RUNE_DISP_BATTLE || type == SLG_RUNE_DISP_PLAIN; }

void Grid(MenuWindowData* w, int rows) {
    w->cursor_x_num = 1;
    w->cursor_y_num = static_cast<s8>(rows);
    // The totals are filled in only while they are zero, so a second call on the same window keeps
    // what was set before.
    if (w->cursor_x_max == 0) w->cursor_x_max = 1;
    if (w->cursor_y_max == 0) w->cursor_y_max = static_cast<s16>(rows);
}

void Cell(MenuWindowData* w, int row, int x, int y) {
    MenuWindowDataCur* c = MenuWindowCreateCursor(w, 0, static_cast<s8>(row), static_cast<short>(x), static_cast<short>(y),
                                                  static_cast<short>(MenuWindowGetTextureW(TEX_CELL)),
                                                  static_cast<short>(MenuWindowGetTextureH(TEX_CELL)));
    c->tex_type = CURSOR_TEX_TYPE;
}

int UnitOf(int chara_id) { return SlgUnit_GetUnitIndexFromCharaIDAll(chara_id); }

// Whether the character's unit may use the sphere now.
bool Usable(int chara_id, int sphere) { return sphere > 0 && SlgRune_CheckUsableRune(UnitOf(chara_id), sphere) != 0; }

// Clearing the pointer matters because the text is made and removed several times while the rune
// window lives on.
void RemoveKeyHelp(SlgMenu_SelectRune_Data& d) {
    StrMenuWindowFree0(d.menu_help_str);
    d.menu_help_str = nullptr;
}

int RuneRow(const SlgMenu_SelectRune_Data& d) { return d.menu_rune ? d.menu_rune->cursor_y : 0; }

int SphereAt(const SlgMenu_SelectRune_Data& d, int row) {
    // A row outside the three slots counts as empty, which Usable and the callers treat as no
    // rune.
    return row >= 0 && row < RUNE_SLOTS ? SlgData_GetEquipSphere(d.chara_id, equip_position[row]) : 0;
}

// The opening slide of both windows, the magic window following the rune
// cursor.
int OpenStep(SlgMenu_SelectRune_Data& d) {
    // The rune cursor may have been placed after the windows were first drawn, so the spells are
    // redrawn for its present row.
    SlgMenu_DispMagicRemake(d.menu_magic, d.chara_id, RuneRow(d), 0, 0);
    if (!SlgMenu_AllDone({MenuWindowMoveOpen(d.menu_rune), MenuWindowMoveOpen(d.menu_magic)})) return 0;
    d.step = SLGMENU_SELECTRUNE_STEP_SELECT;
    return 1;
}

void InitWindows(SlgMenu_SelectRune_Data& d, int chara_id) {
    // Forgets the old windows without freeing them, so an earlier selection must have been quit.
    d = {};
    d.chara_id = chara_id;
    d.menu_rune = SlgMenu_DispRuneInit(0, 0, 1, SLG_RUNE_DISP_BATTLE);
    SlgMenu_DispRuneRemake(d.menu_rune, chara_id, 1, SLG_RUNE_DISP_BATTLE);
    // Made without a cursor: the spell window only mirrors the rune cursor until a rune has been
    // chosen.
    d.menu_magic = SlgMenu_DispMagicInit(0, 0, 0, 0, 0);
    SlgMenu_DispMagicRemake(d.menu_magic, chara_id, 0, 0, 0);
    d.return_id = -1;
}

// Gives 0 for a level whose maximum count is zero even if it has a spell id, the same rule by
// which the magic window leaves a level blank. It uses the stored rune, so RuneStep must have
// updated that first.
int MagicAt(const SlgMenu_SelectRune_Data& d, int row) {
    const int unit = UnitOf(d.chara_id);
    return SlgUnit_GetMagicCountMax(unit, d.rune_id, row) > 0 ? SlgUnit_GetMagicID(unit, d.rune_id, row) : 0;
}

int FirstMagicRow(const SlgMenu_SelectRune_Data& d) {
    for (int row = 0; row < MAGIC_LEVELS; row++)
        if (MagicAt(d, row) != 0) return row;
    // Row 0 is the fallback when the rune has no spell at all.
    return 0;
}

// Returns the spell once chosen and 0 otherwise. Cancelling here only goes back to the rune
// window, so it also gives 0 and not -1.
int MagicSelect(SlgMenu_SelectRune_Data& d) {
    MenuWindowData* m = d.menu_magic;
    const int result = MenuWindowSub(m);
    d.cursor_no = m->cursor_y;
    d.magic_id = MagicAt(d, m->cursor_y);
    // Help opens only on a row that holds a spell, since the help step looks its texts up by that
    // id.
    if (gPadPushF(0, KEY_HELP) && d.magic_id > 0) {
        RemoveKeyHelp(d);
        SlgMenu_SetHelpMessageFlag(1);
        MenuWindowSECallOK(m);
        d.step = SLGMENU_SELECTMAGIC_STEP_HELP;
        return 0;
    }
    if (result < 0) {
        RemoveKeyHelp(d);
        // The cursor goes off because the rune window takes the input again from the next frame.
        MenuWindowSetCursorOn(m, WINCUR_OFF);
        d.magic_id = 0;
        d.return_id = -1;
        MenuWindowSECallCancel(m);
        d.step = SLGMENU_SELECTRUNE_STEP_SELECT;
        return 0;
    }
    if (result == 0) return 0;
    // A spell with uses at most 3 but none left passes the first test and fails the second: it
    // stays visible and reachable but cannot be chosen.
    if (d.magic_id <= 0 || SlgUnit_GetMagicCount(UnitOf(d.chara_id), d.rune_id, m->cursor_y) < 1) {
        MenuWindowSECallError(m);
        return 0;
    }
    d.return_id = d.magic_id;
    RemoveKeyHelp(d);
    MenuWindowSECallOK(m);
    return d.magic_id;
}

int CloseBoth(SlgMenu_SelectRune_Data& d) {
    return SlgMenu_AllDone({MenuWindowMoveClose(d.menu_rune), MenuWindowMoveClose(d.menu_magic)});
}

// Cursor input on the rune window, the magic window following it.
int RuneStep(SlgMenu_SelectRune_Data& d) {
    // The order counts: the cursor moves first, then the spells are redrawn and the rune looked up
    // for the row it landed on.
    const int result = MenuWindowSub(d.menu_rune);
    const int row = RuneRow(d);
    SlgMenu_DispMagicRemake(d.menu_magic, d.chara_id, row, 0, 0);
    d.rune_id = SphereAt(d, row);
    return result;
}

int QuitBoth(SlgMenu_SelectRune_Data& d) {
    // Returns 0 for as long as the windows are sliding, so the caller repeats the call; the result
    // comes with the frame that frees them.
    if (!CloseBoth(d)) return 0;
    MenuWindowFree(d.menu_magic);
    MenuWindowFree(d.menu_rune);
    d.menu_magic = d.menu_rune = nullptr;
    // The text was made on the rune window freed above, so the old pointer must not be used again.
    d.menu_help_str = nullptr;
    return d.return_id;
}

}  // namespace

// Advances and draws the subtitle for one frame, and closes it when its status reaches 0. Callers
// start the subtitle beforehand and stay in their waiting step until this gives true.
bool SlgMenu_SubtitleStep() {
    gMessageSubtitlePageControl();
    gMessageSubtitleDraw(0);
    if (gMessageSubtitleGetStatus(0) != 0) return false;
    gMessageSubtitleQuit(0);
    return true;
}

void SlgMenu_SetStrRGB(MenuWindowDataStr* s, int r, int g, int b) {
    if (!s) return;
    s->r = static_cast<s16>(r);
    s->g = static_cast<s16>(g);
    s->b = static_cast<s16>(b);
    // Alpha is set along with the colour, so a text that was faded before becomes fully drawn at
    // 128.
    s->a = 128;
}

MenuWindowDataStr* SlgMenu_SetKeyHelpStr(MenuWindowData* wd) {
    MenuWindowDataStr* s = MenuWindowSetMessageID(wd, MSG_COMMON, MSG_KEY_HELP, 24, -26);
    s->shadow = 1;
    SlgMenu_SetStrRGB(s, 111, 120, 125);
    return s;
}

MenuWindowData* SlgMenu_CreateTexWindow(int tex_id, int x, int y, bool from_left) {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_TEXTURE, tex_id, static_cast<s16>(x), static_cast<s16>(y), 0, 0);
    // The window is created with size 0 and takes its size from the texture here; the starting
    // position below needs that width.
    MenuWindowSetTextureWH(w);
    // Just outside the screen: a window 200 wide starts at -200 on the left, or at 640 on the
    // right.
    w->x_start = w->rx = from_left ? -w->w : 640;
    w->y_start = w->ry = static_cast<float>(y);
    return w;
}

int SlgMenu_GetHelpMessageFlag() { return help_message_flag; }
// Reduced to 0 or 1 before it goes into a single byte; a plain cast would turn 256 into 0.
void SlgMenu_SetHelpMessageFlag(int flag) { help_message_flag = flag != 0; }
void SlgWmap_SetSelectRuneID(int rune_id) { rune_id_backup = rune_id; }
int SlgWmap_GetSelectRuneID() { return rune_id_backup; }

MenuWindowData* SlgMenu_DispRuneInit(int dx, int dy, int cursor_flag, int type) {
    MenuWindowData* w = LaidLeft(type) ? SlgMenu_CreateTexWindow(TEX_RUNE_LEFT, dx, dy + 96, true)
                                       : SlgMenu_CreateTexWindow(TEX_RUNE, dx + 344, dy + 160, false);
    if (cursor_flag) {
        Grid(w, RUNE_SLOTS);
        MenuWindowSetCursorOn(w, WINCUR_CURSOR);
    }
    MenuWindowSetSE(w, 1);
    return w;
}

// Redraws the slots by display type. A slot shows its rune's name, an empty-slot text, or nothing
// when it is empty and SlgData_CheckEquipSphereParam fails. Grey marks what the current type does
// not allow.
void SlgMenu_DispRuneRemake(MenuWindowData* wd, int chara_id, int, int type) {
    if (!wd) return;
    SlgMenu_SetCharaRGBA(chara_id, wd);
    MenuWindowChildPartsFree(wd);
    MenuWindowSetTextureAuto(wd, LaidLeft(type) ? TEX_RUNE_LEFT_BG : TEX_RUNE_BG, 0, 0);
    if (chara_id >= 1) {
        const int x = LaidLeft(type) ? 78 : 70;
        const int chosen = SlgWmap_GetSelectRuneID();
        for (int row = 0; row < RUNE_SLOTS; row++) {
            const int s = equip_position[row];
            const int y = 9 + 24 * row;
            Cell(wd, s, x - 2, y - 1);
            int sphere = SlgData_GetEquipSphere(chara_id, s);
            // Outside battle a debug sphere is treated as an empty slot, so its name is not shown.
            if (type != SLG_RUNE_DISP_BATTLE && gSlgSphereIsDebugSphere(sphere)) sphere = 0;
            const bool fits_chosen = SlgData_CheckEquipSphere(chara_id, s, chosen) != 0;
            if (sphere > 0) {
                bool grey = false;
                // In battle only present usability counts. The tests below belong to the other
                // types and add up: one failed test is enough to grey the name.
                if (type == SLG_RUNE_DISP_BATTLE) grey = !Usable(chara_id, sphere);
                if (type == SLG_RUNE_DISP_STATUS || type == SLG_RUNE_DISP_DETACH || type == SLG_RUNE_DISP_ATTACH)
                    grey = grey || !SlgData_CheckEquipSphere(chara_id, s, 0);
                if (type == SLG_RUNE_DISP_DETACH || type == SLG_RUNE_DISP_ATTACH)
                    grey = grey || SlgItem_RuneToSphereID(sphere) < 1;
                if (type == SLG_RUNE_DISP_ATTACH) grey = grey || !fits_chosen;
                MenuWindowDataStr* name = MenuWindowSetMessageID(wd, MSG_SPHERE_NAME, gSlgSphereGetNameMsgID(sphere),
                                                                 static_cast<short>(x), static_cast<short>(y));
                if (grey) SlgMenu_SetStrGrey(name);
            } else if (SlgData_CheckEquipSphereParam(chara_id, s)) {
                MenuWindowDataStr* empty =
                    MenuWindowSetMessageID(wd, MSG_COMMON, MSG_EMPTY_SLOT, static_cast<short>(x), static_cast<short>(y));
                // An empty slot is drawn bright only while attaching, and only if the rune
                // remembered by SlgWmap_SetSelectRuneID fits it.
                if (type != SLG_RUNE_DISP_ATTACH || !fits_chosen) SlgMenu_SetStrGrey(empty);
            }
        }
    }
    if (type == SLG_RUNE_DISP_STATUS) {
        MenuWindowSetTextureAuto(wd, TEX_ARROW_L, -8, 32);
        MenuWindowSetTextureAuto(wd, TEX_ARROW_R, 280, 32);
    }
}

MenuWindowData* SlgMenu_DispMagicInit(int dx, int dy, int, int cursor_flag, int) {
    MenuWindowData* w = SlgMenu_CreateTexWindow(TEX_MAGIC, dx + 68, dy + 184, true);
    w->y_start = w->ry = 184;
    if (cursor_flag) {
        Grid(w, MAGIC_LEVELS);
        MenuWindowSetCursorOn(w, WINCUR_CURSOR);
    }
    MenuWindowSetSE(w, 1);
    return w;
}

void SlgMenu_DispMagicRemake(MenuWindowData* wd, int chara_id, int rune_no, int, int) {
    if (!wd) return;
    SlgMenu_SetCharaRGBA(chara_id, wd);
    MenuWindowChildPartsFree(wd);
    // A slot number out of range leaves the sphere at 0 instead of reading past the slots.
    const int sphere = rune_no >= 0 && rune_no < RUNE_SLOTS ? SlgData_GetEquipSphere(chara_id, rune_no) : 0;
    const int unit = UnitOf(chara_id);
    for (int k = 0; k < MAGIC_LEVELS; k++) {
        const int y = 9 + 24 * k;
        Cell(wd, k, 8, y - 1);
        const int magic = SlgUnit_GetMagicID(unit, sphere, k);
        if (magic == 0 || SlgUnit_GetMagicCountMax(unit, sphere, k) <= 0) {
            // A level with no magic shows nothing, so the cursor steps over it.
            MenuWindowCursorLockOn(wd, 0, k);
            continue;
        }
        MenuWindowDataStr* name =
            MenuWindowSetMessageID(wd, MSG_MAGIC_NAME, gSlgMagicGetNameMsgID(magic), 10, static_cast<short>(y));
        // Grey covers both reasons a spell is out of reach: no uses left, or a rune that the unit
        // cannot use now. Unlike a blank level, the row is not locked for the cursor.
        if (SlgUnit_GetMagicCount(unit, sphere, k) < 1 || !SlgRune_CheckUsableRune(unit, sphere)) SlgMenu_SetStrGrey(name);
    }
}

int SlgMenu_SelectMagic_Init(int chara_id) {
    SlgMenu_SelectRune_Data& d = SlgMenu_SelectRune_Work;
    InitWindows(d, chara_id);
    int found = -1;
    // Puts the cursor on the first usable rune: with slot 0 empty, slot 1 unusable and slot 2
    // usable it starts on row 2. If none is usable it stays where the window placed it.
    for (int row = 0; row < RUNE_SLOTS && found < 0; row++) {
        d.rune_id = SphereAt(d, row);
        if (Usable(chara_id, d.rune_id)) found = row;
    }
    if (found >= 0) d.menu_rune->cursor_y = static_cast<s8>(found);
    d.step = SLGMENU_SELECTRUNE_STEP_OPEN;
    return 1;
}

int SlgMenu_SelectMagic_Open() {
    SlgMenu_SelectRune_Data& d = SlgMenu_SelectRune_Work;
    // The comparison depends on the step numbers: those after opening must not be lower than the
    // rune selection step.
    if (d.step != SLGMENU_SELECTRUNE_STEP_OPEN) return d.step >= SLGMENU_SELECTRUNE_STEP_SELECT ? 1 : 0;
    return OpenStep(d);
}

// Gives the chosen spell, -1 when cancelled at the rune window, and 0 in all other frames. It also
// runs the opening slide, so it works without separate Open calls.
int SlgMenu_SelectMagic() {
    SlgMenu_SelectRune_Data& d = SlgMenu_SelectRune_Work;
    switch (d.step) {
    case SLGMENU_SELECTRUNE_STEP_OPEN:
        OpenStep(d);
        return 0;
    case SLGMENU_SELECTRUNE_STEP_SELECT: {
        const int result = RuneStep(d);
        // No spell is chosen while the player is on the rune window, so the getter must not report
        // one from an earlier visit.
        d.magic_id = 0;
        if (result < 0) {
            d.return_id = -1;
            MenuWindowSECallCancel(d.menu_magic);
            return -1;
        }
        if (result == 0) return 0;
        if (!Usable(d.chara_id, d.rune_id)) {
            MenuWindowSECallError(d.menu_magic);
            return 0;
        }
        // The window was made without a cursor, so its grid has to be set before the cursor is
        // switched on.
        Grid(d.menu_magic, MAGIC_LEVELS);
        // The row kept from another rune may be one this rune leaves blank.
        if (MagicAt(d, d.menu_magic->cursor_y) == 0) d.menu_magic->cursor_y = static_cast<s8>(FirstMagicRow(d));
        MenuWindowSetCursorOn(d.menu_magic, WINCUR_CURSOR);
        d.menu_help_str = SlgMenu_SetKeyHelpStr(d.menu_rune);
        MenuWindowSECallOK(d.menu_magic);
        d.step = SLGMENU_SELECTMAGIC_STEP_SELECT;
        return 0;
    }
    case SLGMENU_SELECTMAGIC_STEP_SELECT:
        return MagicSelect(d);
    case SLGMENU_SELECTMAGIC_STEP_HELP:
        gMessageSubtitleSetDataType(SUBTITLE_MAGIC);
        gMessageSubtitleInit(0, gSlgMagicGetNameMsgID(d.magic_id), gSlgMagicGetLongExplainMsgID(d.magic_id), 0);
        d.step = SLGMENU_SELECTMAGIC_STEP_HELP_WAIT;
        return 0;
    case SLGMENU_SELECTMAGIC_STEP_HELP_WAIT:
        if (!SlgMenu_SubtitleStep()) return 0;
        // The hint was removed when help opened and is made anew for the spell list.
        d.menu_help_str = SlgMenu_SetKeyHelpStr(d.menu_rune);
        SlgMenu_SetHelpMessageFlag(0);
        d.step = SLGMENU_SELECTMAGIC_STEP_SELECT;
        return 0;
    default:
        return 0;
    }
}

int SlgMenu_SelectMagic_GetRuneID() { return SlgMenu_SelectRune_Work.rune_id; }
int SlgMenu_SelectMagic_GetMagicID() { return SlgMenu_SelectRune_Work.magic_id; }
int SlgMenu_GetSelectMagic_GetRuneIDCursor() { return RuneRow(SlgMenu_SelectRune_Work); }
// Ignored without a window or for a row outside 0 to 2. The stored rune catches up at the next
// RuneStep.
void SlgMenu_SetSelectMagic_GetRuneIDCursor(int pos_y) {
    if (MenuWindowData* w = SlgMenu_SelectRune_Work.menu_rune; w && pos_y >= 0 && pos_y < RUNE_SLOTS)
        w->cursor_y = static_cast<s8>(pos_y);
}
int SlgMenu_SelectMagic_Close() { return CloseBoth(SlgMenu_SelectRune_Work); }
int SlgMenu_SelectMagic_Quit() { return QuitBoth(SlgMenu_SelectRune_Work); }

int SlgMenu_SelectRune_Init(int chara_id) {
    SlgMenu_SelectRune_Data& d = SlgMenu_SelectRune_Work;
    InitWindows(d, chara_id);
    d.step = SLGMENU_SELECTRUNE_STEP_OPEN;
    return 1;
}

// Both selections keep their step in the same record, so the spell selection's opening serves here
// unchanged.
int SlgMenu_SelectRune_Open() { return SlgMenu_SelectMagic_Open(); }

int SlgMenu_SelectRune() {
    SlgMenu_SelectRune_Data& d = SlgMenu_SelectRune_Work;
    if (d.step == SLGMENU_SELECTRUNE_STEP_OPEN) {
        OpenStep(d);
        return 0;
    }
    if (d.step != SLGMENU_SELECTRUNE_STEP_SELECT) return 0;
    const int result = RuneStep(d);
    if (result < 0) {
        d.return_id = -1;
        MenuWindowSECallCancel(d.menu_rune);
        return -1;
    }
    if (result == 0) return 0;
    // Only an empty slot is refused. Unlike the spell selection, this accepts a rune that is drawn
    // grey because the unit cannot use it now.
    if (d.rune_id <= 0) {
        MenuWindowSECallError(d.menu_rune);
        return 0;
    }
    d.return_id = d.rune_id;
    MenuWindowSECallOK(d.menu_rune);
    return d.rune_id;
}

int SlgMenu_SelectRune_Close() { return CloseBoth(SlgMenu_SelectRune_Work); }
int SlgMenu_SelectRune_Quit() { return QuitBoth(SlgMenu_SelectRune_Work); }
