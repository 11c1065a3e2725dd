/*
 * Runs the options menu as a step machine that is called once a frame until it returns 1. It loads
 * its data, builds and opens the window, then hands the row under the cursor to OptionRows, which
 * writes a changed setting straight back and has the window redrawn from the stored values. The
 * screen-position row leaves for its own chain of steps (fade in, adjust, fade out) and comes back
 * to the list. The work record, the window pointers and the saved screen position are file-wide,
 * so only one options menu can run at a time. The init function has to come before the type is
 * set, since it resets the type.
 */
#include "src/game/slg/menu/slg_menu_option.h"

#include <algorithm>

#include "src/game/g_message.h"
#include "src/game/slg/menu/slg_menu_rune.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_map.h"
#include "src/game/slg/slg_menu_turninfo.h"
#include "src/game/slg/slg_option.h"
#include "src/game/slg/slg_setting.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_pad_act.h"
#include "zu/graph/zu_graphic.h"

namespace {

constexpr int ROWS = 9, OPTION_DATA = 306, TEX_PATTERN = 17127, TEX_GAUGE = 16857, TEX_BAR = 16850;
constexpr int MSG_TITLE = 46, MSG_KEY = 68, MSG_KEY_NEW_GAME = 95, MSG_SEPARATOR = 11, MSG_DIVIDER = 47;
constexpr int MSG_ADJUST0 = 13, MSG_ADJUST1 = 14, MSG_SCREEN = 43;
constexpr int ADJUST_MAX = 24, VOLUME_MAX = 127;
constexpr u16 PAD_UP = 0x1000, PAD_RIGHT = 0x2000, PAD_DOWN = 0x4000, PAD_LEFT = 0x8000;

// These numbers are the cursor row, the index into the item and help tables and the factor for a
// row's height on screen, so reordering them means reordering both tables too.
enum { ROW_GRID, ROW_SHADOW, ROW_SPEED, ROW_VIBRATION, ROW_SCREEN, ROW_SOUND, ROW_BGM, ROW_SE, ROW_VOICE };

constexpr int menu_option_item_table[ROWS] = {23, 24, 25, 26, 27, 28, 29, 30, 31};
constexpr int grid_tex[4] = {17356, 17357, 17358, 17359};
// One line per row, one column per value index from HelpIndex. The zeros fill columns that
// HelpIndex does not produce for that row.
constexpr int menu_option_help_msg_tbl[ROWS][4] = {
    {51, 52, 53, 54}, {55, 56, 0, 0}, {57, 58, 59, 0}, {60, 61, 0, 0}, {62, 0, 0, 0},
    {63, 64, 0, 0},   {65, 0, 0, 0},  {66, 0, 0, 0},   {67, 0, 0, 0},
};

SlgMenu_Option_Data SlgMenu_Option_Work;
MenuWindowData* menu_option;
MenuWindowData* ichiawase;
MenuWindowData* adjust_help;
// Screen position at the moment adjusting began, put back when the player cancels.
int dx_org, dy_org;

short S(int v) { return static_cast<short>(v); }

// Clears the caller's pointer as well, so a second call does nothing and later null tests on the
// pointer hold.
void Free(MenuWindowData*& w) {
    if (w) MenuWindowFree(w);
    w = nullptr;
}

// The value texts of a row, the stored one raised and the others dim.
void ValueTexts(MenuWindowData* wd, int y, std::initializer_list<int> msgs, int stored) {
    // Texts are laid end to end by measured width: with a first text 40 wide and a divider 10
    // wide, they start at 254, 294 and 304.
    int x = 254, i = 0;
    for (int msg : msgs) {
        MenuWindowDataStr* s = MenuWindowSetMessageID(wd, 9, msg, S(x), S(y));
        if (i == stored) SlgMenu_SetStrUp(s);
        else SlgMenu_SetStrGrey(s);
        x += gMessageGetWidth(9, 0, msg, 0);
        // The count is raised before the test, so a divider follows each text except the last.
        if (++i < static_cast<int>(msgs.size())) {
            MenuWindowSetMessageID(wd, 9, MSG_DIVIDER, S(x), S(y));
            x += gMessageGetWidth(9, 0, MSG_DIVIDER, 0);
        }
    }
}

// The help line's value index of a row.
int HelpIndex(int row) {
    switch (row) {
    case ROW_GRID: return std::clamp(SlgSettingGetGridType(), 0, 3);
    case ROW_SHADOW: return SlgSettingGetUnitShadow() ? 1 : 0;
    // Speeds are stored from 1, columns count from 0: speed 3 reads column 2.
    case ROW_SPEED: return std::clamp(SlgOption_GetAISpeed() - 1, 0, 2);
    // The "on" text stands first in the row, so enabled maps to column 0 and disabled to column 1.
    case ROW_VIBRATION: return SlgSettingIsEnablePadActuator() ? 0 : 1;
    case ROW_SOUND: return SlgSettingGetSoundType() ? 0 : 1;
    default: return 0;
    }
}

// One step of a volume: right up while below the top, left down while above 0.
void Volume(u16 held, int (*get)(), int (*set)(int)) {
    const int v = get();
    int to = v;
    // Both tests start from the old value, so with left and right held together left wins: 100
    // becomes 99. At 127 right alone changes nothing, and the function returns without sound or
    // redraw.
    if ((held & PAD_RIGHT) && v + 1 <= VOLUME_MAX) to = v + 1;
    if ((held & PAD_LEFT) && v - 1 >= 0) to = v - 1;
    if (to == v) return;
    set(to);
    MenuWindowSECallCursor(menu_option);
    SlgMenu_OptionRemake(menu_option);
}

// A row of two or three values moved by left and right; the new value or
// the old one at the ends.
int Step(u16 keys, int v, int lo, int hi) {
    // Gives back the old value at either end, which is how callers tell that nothing changed: v 3
    // with hi 3 and right pressed stays 3. With both keys down left is tried first.
    if ((keys & PAD_LEFT) && v - 1 >= lo) return v - 1;
    if ((keys & PAD_RIGHT) && v + 1 <= hi) return v + 1;
    return v;
}

void OptionRows(SlgMenu_Option_Data& w) {
    // Three readings of the same pad: held keys drive the volumes frame by frame, repeating keys
    // step the multi-value rows, and fresh presses switch vibration and sound output.
    const u16 held = gPadPress(0), repeat = gPadRepeat(0), push = gPadPush(0);
    const int row = menu_option->cursor_y;
    w.cursor_no = S(row);
    // Chosen before the keys are handled, so a value changed in this frame gets its help text in
    // the next one.
    SlgMenu_SetTitlebar_HelpMsg(9, menu_option_help_msg_tbl[row][HelpIndex(row)]);
    const bool lr = (repeat & (PAD_LEFT | PAD_RIGHT)) != 0;
    switch (row) {
    case ROW_GRID: {
        const int v = SlgSettingGetGridType(), to = Step(repeat, v, 0, 3);
        if (to != v) {
            SlgSettingSetGridType(S(to));
            // Only type 0 passes the new mode on to the map; for the other types the setting is
            // just stored.
            if (w.type == 0) SlgMap_SetGridDispMode(to);
            MenuWindowSECallCursor(menu_option);
        }
        if (lr) SlgMenu_OptionRemake(menu_option);
        break;
    }
    case ROW_SHADOW: {
        const int v = SlgSettingGetUnitShadow(), to = Step(repeat, v, 0, 1);
        if (to != v) {
            SlgSettingSetUnitShadow(S(to));
            MenuWindowSECallCursor(menu_option);
        }
        if (lr) {
            SlgMenu_OptionRemake(menu_option);
            SlgUnit_SetShadowColorAll(0);
        }
        break;
    }
    case ROW_SPEED: {
        const int v = SlgOption_GetAISpeed(), to = Step(repeat, v, 1, 3);
        if (to != v) {
            SlgOption_SetAISpeed(to);
            MenuWindowSECallCursor(menu_option);
            SlgMenu_OptionRemake(menu_option);
        }
        break;
    }
    case ROW_VIBRATION: {
        const bool on = SlgSettingIsEnablePadActuator() != 0;
        // Right only switches off and left only switches on, following the order of the two texts,
        // so pressing towards the current value leaves the row alone.
        const bool off_now = on && (push & PAD_RIGHT), on_now = !on && (push & PAD_LEFT);
        if (!off_now && !on_now) break;
        SlgSettingSetEnablePadActuator(on_now ? 1 : 0);
        if (on_now) gPadActPresetSawToothWave(0, 1, 1, 1, 1, 0.5f, 1, 1.0f, 0);
        MenuWindowSetSEOK1();
        MenuWindowSECallCursor(menu_option);
        SlgMenu_OptionRemake(menu_option);
        break;
    }
    case ROW_SCREEN:
        if (gPadPushF(0, 0)) {
            MenuWindowSECallOK(menu_option);
            // The step changes while the caller is still in its option step; the caller checks for
            // this before it acts on a cancel from the same frame.
            w.step = MENU_OPTION_SCREEN_ADJUST_INIT;
        }
        break;
    case ROW_SOUND:
        if (push & (PAD_LEFT | PAD_RIGHT)) {
            // Type 1 is the left text and type 0 the right one, so right stores 0. There is no
            // comparison with the old value: a press towards the current choice stores it again
            // and still sounds.
            SlgSettingSetSoundType((push & PAD_RIGHT) ? 0 : 1);
            MenuWindowSetSEOK1();
            MenuWindowSECallCursor(menu_option);
            SlgMenu_OptionRemake(menu_option);
        }
        break;
    case ROW_BGM: Volume(held, SlgSettingGetSoundBGMVolume, SlgSettingSetSoundBGMVolume); break;
    case ROW_SE: Volume(held, SlgSettingGetSoundSEVolume, SlgSettingSetSoundSEVolume); break;
    case ROW_VOICE: Volume(held, SlgSettingGetSoundVoiceVolume, SlgSettingSetSoundVoiceVolume); break;
    default: break;
    }
}

void CreateAdjustHelp() {
    // The wider of the two lines plus 10 on both sides. A width of 200 puts the box at x 220,
    // centred on 320.
    const int w = std::max(gMessageGetWidth(9, 0, MSG_ADJUST0, 0), gMessageGetWidth(9, 0, MSG_ADJUST1, 0)) + 20;
    adjust_help = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, S(320 - w / 2), 256, S(w), 68);
    // Starts one full width left of the screen edge, from where the adjust step slides it in.
    adjust_help->x_start = adjust_help->rx = static_cast<float>(-w);
    adjust_help->x_speed = adjust_help->y_speed = 32;
    MenuWindowSetMessageID(adjust_help, 9, MSG_ADJUST0, 10, 10);
    MenuWindowSetMessageID(adjust_help, 9, MSG_ADJUST1, 10, 34);
}

void SetPatternAlpha(int a) {
    // The window's timer doubles as the fade counter: the open and close steps read it back to
    // work out the next alpha.
    ichiawase->int_timer = a;
    if (ichiawase->tex_window_top) ichiawase->tex_window_top->a = S(a);
}

// Moves the real picture at once, but the setting is stored only on confirmation. The position is
// read back from the graphics layer each frame, so no copy of it is kept here.
void ScreenAdjust(SlgMenu_Option_Data& w) {
    const u16 repeat = gPadRepeat(0);
    int x = zuGraphicScreenAdjustX(), y = zuGraphicScreenAdjustY();
    if (repeat & PAD_UP) y--;
    if (repeat & PAD_DOWN) y++;
    if (repeat & PAD_LEFT) x--;
    if (repeat & PAD_RIGHT) x++;
    // The range of -24 to 24 also lets both values fit the char casts used when they are stored.
    x = std::clamp(x, -ADJUST_MAX, ADJUST_MAX);
    y = std::clamp(y, -ADJUST_MAX, ADJUST_MAX);
    zuGraphicSetScreenAdjust(x, y);
    if (gPadPushF(0, 12)) {
        zuGraphicSetScreenAdjust(0, 0);
        MenuWindowSetSEOK1();
        MenuWindowSECallError(menu_option);
        // Resetting to the centre keeps the player on this screen; the zero position still has to
        // be confirmed to be stored, and cancelling brings back the old one.
        return;
    }
    if (gPadPushF(0, 0)) {
        SlgSettingSetScreenAdjustXY(static_cast<char>(x), static_cast<char>(y));
        Free(adjust_help);
        MenuWindowSetSEOK1();
        MenuWindowSECallOK(menu_option);
        w.step = MENU_OPTION_SCREEN_ADJUST_CLOSE;
    } else if (gPadPushF(0, 1)) {
        zuGraphicSetScreenAdjust(dx_org, dy_org);
        Free(adjust_help);
        MenuWindowSetSECancel();   // plays the cancel sound
        w.step = MENU_OPTION_SCREEN_ADJUST_CLOSE;
    }
}

}  // namespace

// Creates nothing: loading and window building wait for the first calls of SlgMenu_Option. A type
// set before this call is lost.
int SlgMenu_Option_Init() {
    SlgMenu_Option_Work.return_id = -1;
    SlgMenu_Option_Work.cursor_no = 0;
    SlgMenu_Option_Work.type = 0;
    SlgMenu_Option_Work.step = MENU_OPTION_INIT;
    return 1;
}

void SlgMenu_Option_SetType(int type) { SlgMenu_Option_Work.type = type; }

MenuWindowData* SlgMenu_OptionInit() {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 52, 80, 536, 320);
    w->w_start = w->w = 32;
    w->h_start = w->h = 32;
    // Half the difference between full and starting size, 252 across and 144 down, so the small
    // frame begins in the middle of the area it grows to fill.
    w->ax = (536 - 32) / 2.0f;
    w->ay = (320 - 32) / 2.0f;
    w->w_speed = w->h_speed = 32;
    w->cursor_x_num = 1;
    w->cursor_x_max = 1;
    w->cursor_y_num = ROWS;
    w->cursor_y_max = ROWS;
    MenuWindowSetCursorOn(w, WINCUR_CURSOR);
    SlgMenu_OptionRemake(w);
    return w;
}

// Rebuilds the entire contents from the stored settings, so a setting must be written before this
// is called. The cursor cells are among the parts made again.
void SlgMenu_OptionRemake(MenuWindowData* wd) {
    if (!wd) return;
    MenuWindowChildPartsFree(wd);
    for (int k = 0; k < ROWS; k++) {
        // Row 2 has its text at 85 and its cursor cell one pixel higher, at 84.
        const int y = 21 + 32 * k;
        MenuWindowSetMessageID(wd, 9, menu_option_item_table[k], 23, S(y));
        MenuWindowSetCursorType(MenuWindowCreateCursor(wd, 0, static_cast<s8>(k), 20, S(20 + 32 * k), 0, 0), 2, 0, 0);
        MenuWindowSetMessageID(wd, 9, MSG_SEPARATOR, 233, S(y));
    }
    const int grid = SlgSettingGetGridType();
    for (int i = 0; i < 4; i++) {
        MenuWindowDataTex* t = MenuWindowSetTextureAuto(wd, grid_tex[i], S(259 + 63 * i), 16);
        // The grid row shows pictures instead of texts; the stored one is drawn at 128 and the
        // rest darkened to 48.
        const short c = i == grid ? 128 : 48;
        t->r = t->g = t->b = c;
        t->a = 128;
        if (i < 3) MenuWindowSetMessageID(wd, 9, MSG_DIVIDER, S(296 + 63 * i), 21);
    }
    ValueTexts(wd, 21 + 32 * ROW_SHADOW, {36, 37}, SlgSettingGetUnitShadow());
    ValueTexts(wd, 21 + 32 * ROW_SPEED, {38, 39, 40}, SlgOption_GetAISpeed() - 1);
    ValueTexts(wd, 21 + 32 * ROW_VIBRATION, {41, 42}, SlgSettingIsEnablePadActuator() ? 0 : 1);
    MenuWindowSetMessageID(wd, 9, MSG_SCREEN, 254, S(21 + 32 * ROW_SCREEN));
    ValueTexts(wd, 21 + 32 * ROW_SOUND, {44, 45}, SlgSettingGetSoundType() ? 0 : 1);
    const int volumes[3] = {SlgSettingGetSoundBGMVolume(), SlgSettingGetSoundSEVolume(), SlgSettingGetSoundVoiceVolume()};
    for (int i = 0; i < 3; i++) {
        MenuWindowSetTextureAuto(wd, TEX_GAUGE, 256, S(212 + 32 * i));
        // Two pixels per volume step: 100 gives a bar 200 wide and the top value 254. The clamp
        // keeps a stored value outside the range from overrunning the gauge.
        MenuWindowSetTexture(wd, TEX_BAR, 260, S(216 + 32 * i), 0, 0, S(2 * std::clamp(volumes[i], 0, VOLUME_MAX)), 16);
    }
}

int SlgMenu_Option() {
    SlgMenu_Option_Data& w = SlgMenu_Option_Work;
    switch (w.step) {
    case MENU_OPTION_INIT:
        // Cleared so that the end step deletes a title bar only if this run made one.
        w.menu_titlebar = nullptr;
        gDataLoad(2, 0, OPTION_DATA);
        w.step = MENU_OPTION_LOAD_WAIT;
        return 0;
    case MENU_OPTION_LOAD_WAIT:
        // The window is built only after loading has finished, because its parts are set up at
        // that moment.
        if (gDataIsLoading()) return 0;
        menu_option = SlgMenu_OptionInit();
        // An existing title bar is reused and stays the property of whoever made it.
        if (!SlgMenu_GetTitlebar() && w.type != 2) {
            w.menu_titlebar = SlgMenu_CreateTitlebar();
            if (w.type == 0) SlgTrunInfo_SetWindowSwitch(0);
        }
        w.step = MENU_OPTION_OPEN;
        return 0;
    case MENU_OPTION_OPEN: {
        // Called before the title bar's early return, so that both windows move in the same
        // frames. The close step does the same.
        const int open = MenuWindowOpen(menu_option);
        if (w.menu_titlebar && !MenuWindowMoveOpen(w.menu_titlebar)) return 0;
        if (!open) return 0;
        SlgMenu_SetTitlebar_TitleMsg(9, MSG_TITLE);
        SlgMenu_SetTitlebar_KeyMsg(9, w.type == 1 ? MSG_KEY_NEW_GAME : MSG_KEY);
        w.step = MENU_OPTION_OPTION;
        return 0;
    }
    case MENU_OPTION_OPTION: {
        const int result = MenuWindowSub(menu_option);
        // Follows the cursor movement, so the keys act on the row the cursor is on now.
        OptionRows(w);
        if (w.step == MENU_OPTION_OPTION && result < 0) {
            MenuWindowSECallCancel(menu_option);
            w.step = MENU_OPTION_CLOSE;
        }
        return 0;
    }
    case MENU_OPTION_SCREEN_ADJUST_INIT:
        ichiawase = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 0, 0, 0, 0);
        MenuWindowSetTextureAuto(ichiawase, TEX_PATTERN, 0, 0);
        SetPatternAlpha(0);
        w.step = MENU_OPTION_SCREEN_ADJUST_OPEN;
        return 0;
    case MENU_OPTION_SCREEN_ADJUST_OPEN: {
        // Rises by 8 a frame, so the pattern needs 16 frames to reach 128; adjusting waits for
        // that.
        SetPatternAlpha(std::min(ichiawase->int_timer + 8, 128));
        if (!MenuWindowOpen(ichiawase) || ichiawase->int_timer < 128) return 0;
        // Taken once, before the first adjustment can alter the position.
        dx_org = zuGraphicScreenAdjustX();
        dy_org = zuGraphicScreenAdjustY();
        CreateAdjustHelp();
        w.step = MENU_OPTION_SCREEN_ADJUST;
        return 0;
    }
    case MENU_OPTION_SCREEN_ADJUST:
        // Adjusting already works while the help box slides in. The test is needed because
        // ScreenAdjust frees the box when it finishes.
        if (adjust_help) MenuWindowMoveOpen(adjust_help);
        ScreenAdjust(w);
        return 0;
    case MENU_OPTION_SCREEN_ADJUST_CLOSE:
        SetPatternAlpha(std::max(ichiawase->int_timer - 8, 0));
        if (ichiawase->int_timer > 0) return 0;
        Free(ichiawase);
        w.step = MENU_OPTION_OPTION;
        return 0;
    case MENU_OPTION_CLOSE: {
        const int closed = MenuWindowClose(menu_option);
        if (w.menu_titlebar && !MenuWindowMoveClose(w.menu_titlebar)) return 0;
        if (!closed) return 0;
        SlgMenu_SetTitlebar_TitleMsg(9, 0);
        SlgMenu_SetTitlebar_HelpMsg(9, 0);
        SlgMenu_SetTitlebar_KeyMsg(9, 0);
        w.step = MENU_OPTION_END;
        return 0;
    }
    case MENU_OPTION_END:
        // Takes things down in the reverse order of loading: first the window, then the data.
        Free(menu_option);
        gDataFree(OPTION_DATA);
        if (w.menu_titlebar) {
            SlgMenu_DeleteTitlebar();
            w.menu_titlebar = nullptr;
        }
        if (w.type == 0) SlgTrunInfo_SetWindowSwitch(1);
        // Back to the default, so that the next opening is not treated as a new game or setup menu
        // by accident.
        w.type = 0;
        SlgWmap_SetOptionFlag(1);
        return 1;
    default:
        return 0;
    }
}
