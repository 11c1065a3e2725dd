/*
 * Runs the camp as a step machine: SlgWmap_CampMain drives Step, which waits for events, loads the
 * picture, fades it in, serves the command menu and finally closes into the map, the town, an
 * event's mode or a loaded save. The command rows are rebuilt into one shared table, and the
 * choice is read back from that table by row. wmap_sub_result holds the outcome while the closing
 * steps run, and a_timer holds the picture's alpha across frames. The title bar is borrowed from
 * the menu code, whereas the command window is made and freed here.
 */
#include "src/game/slg_wmap/slg_wmap_camp.h"

#include "src/game/g_draw.h"
#include "src/game/g_event.h"
#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_message.h"
#include "src/game/g_sound.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_setting.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_camp_party.h"
#include "src/game/slg_wmap/slg_wmap_camp_system.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/slg_wmap/slg_wmap_town.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"

namespace {

// The order matters: StepNextValue moves to the following number, so each OPEN step must stand
// directly before the step it leads to, and the two FADE_END steps directly before their own END.
// Step also tests ranges of these values.
enum {
    STEP_INIT = 0,
    STEP_INIT2 = 1,
    STEP_INIT_EVENT = 2,
    STEP_INIT_MAIN = 3,
    STEP_BGLOAD = 4,
    STEP_WAIT0 = 5,
    STEP_WAIT1 = 6,
    STEP_EVENT_MODE = 7,
    STEP_MENU_MODE = 8,
    STEP_MENU_OPEN = 9,
    STEP_MENU_SELECT = 10,
    STEP_PARTYMENU_OPEN = 11,
    STEP_PARTYMENU = 12,
    STEP_CAMP_OPEN = 13,
    STEP_CAMP = 14,
    STEP_CAMP_WAIT = 15,
    STEP_SYSTEM_OPEN = 16,
    STEP_SYSTEM = 17,
    STEP_CLOSE_KAKUNIN_OPEN = 18,
    STEP_CLOSE_KAKUNIN = 19,
    STEP_CLOSE_KAKUNIN_CANSEL = 20,
    STEP_CLOSE_KAKUNIN_CLOSE = 21,
    STEP_EVENT_CLOSE = 22,
    STEP_MENU_CLOSE = 23,
    STEP_CLOSE_MAP_LOAD = 24,
    STEP_CLOSE_MAP_LOAD_WAIT = 25,
    STEP_CLOSE_WAIT = 26,
    STEP_FADE_END = 27,
    STEP_END = 28,
    STEP_FADE_END2 = 29,
    STEP_END2 = 30,
};

constexpr int CH_CAMP = 1, CAMP_STREAM = 1412, CHARA_MAX = 143;
constexpr int FLAG_CAMP_EVENT = 32, FLAG_NO_CAMP_EXIT = 35;
constexpr int START_TYPE_TOWN = 1, START_TYPE_LOADED = 2;
// A full fade takes 128 / 8 = 16 changes of alpha.
constexpr int ALPHA_STEP = 8, ALPHA_FULL = 128, MSG_TITLE = 152, MSG_TOWN = 28;
// Indexed by command id, not by row: without a town the leaving command sits on row 3 but has id
// 4, and so still gets text 131.
constexpr s16 help_text[SLG_CAMP_EVENT_END + 1] = {128, 129, 130, 139, 131};

MenuItemWork menu_item_tbl[5];
int menu_item_num;
MenuWindowData* menu_command;
MenuWindowData* menu_titlebar;
MenuWindowData* menu_dialog;
// What STEP_END returns: 1 from the start, changed to 2 when Close finds that an event takes over.
int wmap_sub_result;
int a_timer;

int Place() { return SlgWmap_GetPlaceID(); }

// The timer is kept even when there is no background window, so the fade steps still count to
// their end. Both a and a_bk are written to keep the two alphas equal.
void SetAlpha(int a) {
    a_timer = a;
    if (MenuWindowData* bg = SlgWmap_GetBG()) bg->a = bg->a_bk = static_cast<s16>(a);
}

void Add(s16 id, s16 msg_id) { menu_item_tbl[menu_item_num++] = {1, 10, msg_id, id, 0}; }

// Does nothing when no second background exists, so both the menu and the end step may call it.
// The reset function is detached before the texture is freed by hand, so that a later reset does
// not run it again.
void FreeOtherBackground() {
    if (!SlgWmap_GetBGOther()) return;
    SlgWmap_FreeBGMenu(1);
    ResetFuncDetach(SlgBg_FreeTex);
    SlgBg_FreeTex();
}

void FreeCampBackground() {
    SlgWmap_FreeBGMenu(0);
    ResetFuncDetach(SlgBg_FreeCampTex);
    SlgBg_FreeCampTex();
}

// Clears the pointer as well, because STEP_MENU_MODE builds a new window only when it is null and
// the fade steps may come here after Close has already freed it.
void FreeCommand() {
    if (menu_command) MenuWindowFree(menu_command);
    menu_command = nullptr;
}

// Back from a submenu: the command window was closed but not freed, so it only has to open again.
void ToMenu() {
    SlgMenu_SetTitlebar_TitleMsg(10, MSG_TITLE);
    StepSetValue(STEP_MENU_OPEN);
}

// An event asked for another game mode while the menu waits.
bool EventLeaves(int scene) {
    if (scene != 2) return false;
    SlgWmap_QuitPotch();
    StepSetValue(STEP_EVENT_CLOSE);
    return true;
}

// One frame of the command menu. Events are asked first, and while one runs the menu takes no
// input. MenuWindowSub gives the chosen row counted from 1, so r = 2 is table entry 1; results
// outside 1 to menu_item_num leave the menu waiting.
void Select() {
    const int scene = gEventCheck(1);
    if (scene == 1 || EventLeaves(scene)) return;
    const int r = MenuWindowSub(menu_command);
    const int row = menu_command->cursor_y;
    if (row >= 0 && row < menu_item_num) SlgMenu_SetTitlebar_HelpMsg(10, help_text[menu_item_tbl[row].id]);
    if (r <= 0 || r > menu_item_num) {
        SlgWmap_AddPotch();
        return;
    }
    SlgMenu_SetTitlebar_HelpMsg(10, 0);
    MenuWindowSECallOK(menu_command);
    switch (menu_item_tbl[r - 1].id) {
    case SLG_CAMP_EVENT_PARTYMENU:
        SlgMenu_SetTitlebar_TitleMsg(10, 69);
        StepSetValue(STEP_PARTYMENU_OPEN);
        break;
    case SLG_CAMP_EVENT_CAMP: StepSetValue(STEP_CAMP_OPEN); break;
    case SLG_CAMP_EVENT_SYSTEM: StepSetValue(STEP_SYSTEM_OPEN); break;
    case SLG_CAMP_EVENT_TOWN:
        // The start type is the signal to the closing steps: Close skips the map reload for it,
        // and STEP_END leaves the camp background in place.
        SlgWmap_SetStartType(START_TYPE_TOWN);
        SlgWmap_QuitPotch();
        StepSetValue(STEP_MENU_CLOSE);
        break;
    default:
        // Leaving the camp is the one command that asks for confirmation first.
        menu_dialog = SlgMenu_DialogInit(10, 89);
        StepSetValue(STEP_CLOSE_KAKUNIN_OPEN);
        break;
    }
}

// Shared end of STEP_EVENT_CLOSE and STEP_MENU_CLOSE. It returns 0 throughout and picks the next
// step once both windows are shut. The cases are tested in order: town, event taking over, no
// world map, and last the normal return with a map reload.
int Close(bool by_event) {
    // Moved before the test below, so that a command window still closing does not keep the title
    // bar from moving in the same frame. A missing bar counts as closed.
    const bool bar = !menu_titlebar || MenuWindowMoveClose(menu_titlebar);
    if (!MenuWindowMoveClose(menu_command) || !bar) return 0;
    FreeCommand();
    if (SlgWmap_GetStartType() == START_TYPE_TOWN) {
        gSoundStreamFadeoutTime(CH_CAMP, 1.0f);
        StepSetValue(STEP_END);
        return 0;
    }
    // After an event's request the screen fades out unless the event is a world map change. After
    // the player's own choice it does so if flag 32, which STEP_CAMP raises, is still set.
    if (by_event ? !gEventIsWorldMapChange() : gFlagGetValue(FLAG_CAMP_EVENT) != 0) {
        zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
        gSoundStreamFadeoutTime(CH_CAMP, 1.0f);
        wmap_sub_result = 2;
        StepSetValue(STEP_FADE_END);
        return 0;
    }
    // Without a map to reload, SetMapView is not run from here, so the stream has to be faded at
    // this point; STEP_END waits for it to stop.
    if (SlgWmap_GetNoWorldMapFlag()) {
        gSoundStreamFadeoutTime(CH_CAMP, 1.0f);
        StepSetValue(STEP_CLOSE_WAIT);
        return 0;
    }
    SetAlpha(ALPHA_FULL);
    SlgMenu_SetTitlebar_TitleMsg(10, 0);
    SlgMenu_SetTitlebar_KeyMsg(9, 0);
    MenuWindowChildFree(SlgWmap_GetWmapData());
    StepSetValue(STEP_CLOSE_MAP_LOAD);
    return 0;
}

// Handed to both map reload calls, so that side and camera are set from the current place as part
// of the reload. It also starts the music fade that STEP_END waits for.
void SetMapView() {
    SlgWmap_SetSide(SlgWmap_GetPlaceSide(Place()));
    SlgCamera_SetViewMode(static_cast<short>(SlgWmap_GetCameraMode()));
    gSoundStreamFadeoutTime(CH_CAMP, 0.5f);
}

int Step() {
    const int step = StepValue();
    // Covers the submenu and dialog steps; Select makes this call itself. The closing steps are
    // left out because SlgWmap_QuitPotch has run by then.
    if ((step >= STEP_PARTYMENU_OPEN && step <= STEP_CAMP_OPEN) || (step >= STEP_SYSTEM_OPEN && step <= STEP_CLOSE_KAKUNIN_CANSEL))
        SlgWmap_AddPotch();
    switch (step) {
    case STEP_INIT:
        menu_dialog = nullptr;
        SlgWmap_CreateNewBG();
        wmap_sub_result = 1;
        StepNextValue();
        [[fallthrough]];
    case STEP_INIT2: {
        const int scene = gEventCheck(1);
        if (scene == 0) {
            StepSetValue(STEP_INIT_MAIN);
            return 0;
        }
        // Load types 1 to 4 are waited out in STEP_INIT_EVENT. Type 5 stays in this step and asks
        // again each frame until the event wants another mode. Any other type lets the camp open
        // at once.
        const int type = gEventGetLoadEventType();
        if (type >= 1 && type <= 4) StepSetValue(STEP_INIT_EVENT);
        else if (type == 5) {
            if (scene == 2) return wmap_sub_result = 2;
        } else StepSetValue(STEP_INIT_MAIN);
        return 0;
    }
    case STEP_INIT_EVENT: {
        const int scene = gEventCheck(1);
        if (scene == 0) StepSetValue(STEP_INIT_MAIN);
        if (scene == 2) return wmap_sub_result = 2;
        return 0;
    }
    case STEP_INIT_MAIN:
        menu_command = nullptr;
        menu_titlebar = SlgMenu_GetTitlebar();
        SlgMenu_SetTitlebar_TitleMsg(10, 27);
        SlgBg_LoadCampTex(SlgWmap_GetCampLevel());
        SlgWmap_InitPotch();
        gSoundStreamFadeoutTime(CH_CAMP, 1.0f);
        StepNextValue();
        [[fallthrough]];
    case STEP_BGLOAD:
        if (gDataIsLoading()) return 0;
        StepNextValue();
        [[fallthrough]];
    // The stream faded out in STEP_INIT_MAIN must have stopped before the camp music starts on the
    // same channel.
    case STEP_WAIT0:
        if (gSoundStreamIsPlaying(CH_CAMP)) return 0;
        if (MenuWindowData* bg = SlgWmap_GetBG()) {
            bg->tex_type = SlgBg_GetCampTexID();
            bg->r = bg->g = bg->b = 128;
        }
        SlgBg_SetCampTex();
        ResetFuncAttach(SlgBg_FreeCampTex);
        // After a black-back event the picture starts at full alpha under a black screen, so
        // STEP_WAIT1 passes at once (128 + 8 exceeds 128). Otherwise it rises from 0 in 16 frames.
        SetAlpha(gEventGetBlackBackEvent() ? ALPHA_FULL : 0);
        if (gEventGetBlackBackEvent()) gGraphicFadeout(0, 0, 0, 0, 0);
        zuGraphicFadein(30);
        gSoundStreamPlay(CH_CAMP, CAMP_STREAM);
        StepNextValue();
        [[fallthrough]];
    case STEP_WAIT1:
        if (a_timer + ALPHA_STEP <= ALPHA_FULL) {
            SetAlpha(a_timer + ALPHA_STEP);
            if (a_timer < ALPHA_FULL) return 0;
        }
        SetAlpha(ALPHA_FULL);
        SlgWmap_SetMapMode(2);
        StepSetValue(STEP_MENU_MODE);
        return 0;
    case STEP_MENU_MODE: {
        FreeOtherBackground();
        const int scene = gEventCheck(1);
        if (scene == 1) return 0;
        // Made before EventLeaves is asked, because the closing step that follows works on
        // menu_command.
        if (!menu_command) menu_command = SlgWmap_CampCommandInit();
        if (EventLeaves(scene)) return 0;
        zuGraphicFadein(30);
        StepNextValue();
        [[fallthrough]];
    }
    case STEP_MENU_OPEN: {
        const bool bar = !menu_titlebar || MenuWindowMoveOpen(menu_titlebar);
        if (!MenuWindowMoveOpen(menu_command) || !bar) return 0;
        SlgMenu_SetTitlebar_TitleMsg(10, MSG_TITLE);
        SlgMenu_SetTitlebar_KeyMsg(9, 3);
        StepSetValue(STEP_MENU_SELECT);
        return 0;
    }
    case STEP_MENU_SELECT: Select(); return 0;
    case STEP_PARTYMENU_OPEN:
    case STEP_CAMP_OPEN:
    case STEP_SYSTEM_OPEN:
        if (MenuWindowMoveClose(menu_command)) StepNextValue();
        return 0;
    case STEP_PARTYMENU:
        if (SlgWmap_CampPartyMenuMain()) ToMenu();
        return 0;
    case STEP_CAMP:
        // Raises the flag and then waits a frame, so the event check in STEP_CAMP_WAIT runs with
        // it set. A result of 0 there means the event is over and the menu returns.
        gFlagSetValue(FLAG_CAMP_EVENT, 1);
        StepNextValue();
        return 0;
    case STEP_CAMP_WAIT: {
        const int scene = gEventCheck(1);
        if (scene == 0) ToMenu();
        else EventLeaves(scene);
        return 0;
    }
    case STEP_SYSTEM: {
        const int r = SlgWmap_CampSystem();
        if (r == 1) ToMenu();
        // A save was loaded: the rows are rebuilt from the loaded place and flags, and the camp
        // fades out through the second pair of end steps, which returns 3.
        if (r == 3) {
            FreeCommand();
            menu_command = SlgWmap_CampCommandInit();
            SlgWmap_QuitPotch();
            SlgWmap_SetStartType(START_TYPE_LOADED);
            zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
            gSoundStreamFadeoutTime(CH_CAMP, 1.0f);
            StepSetValue(STEP_FADE_END2);
        }
        return 0;
    }
    case STEP_CLOSE_KAKUNIN_OPEN:
        if (!SlgShop_DialogOpened(menu_dialog)) return 0;
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepNextValue();
        return 0;
    case STEP_CLOSE_KAKUNIN: {
        const int r = SlgShop_DialogAnswer(menu_dialog);
        if (r == 1) StepSetValue(STEP_CLOSE_KAKUNIN_CLOSE);
        if (r == 2) StepSetValue(STEP_CLOSE_KAKUNIN_CANSEL);
        return 0;
    }
    // Both answers wait for the dialog to shut; only then does "no" reopen the menu or "yes" start
    // closing the camp.
    case STEP_CLOSE_KAKUNIN_CANSEL:
    case STEP_CLOSE_KAKUNIN_CLOSE:
        if (!SlgShop_DialogClosed(&menu_dialog)) return 0;
        if (step == STEP_CLOSE_KAKUNIN_CANSEL) {
            StepSetValue(STEP_MENU_OPEN);
        } else {
            SlgWmap_QuitPotch();
            StepSetValue(STEP_MENU_CLOSE);
        }
        return 0;
    case STEP_EVENT_CLOSE: return Close(true);
    case STEP_MENU_CLOSE: return Close(false);
    case STEP_CLOSE_MAP_LOAD:
        if (SlgWmap_ReloadMap(SetMapView)) {
            StepNextValue();
        } else {
            StepSetValue(STEP_CLOSE_WAIT);
        }
        return 0;
    case STEP_CLOSE_MAP_LOAD_WAIT:
        if (SlgWmap_ReloadMapWait(SetMapView)) StepNextValue();
        return 0;
    case STEP_CLOSE_WAIT:
        // Counts down from 128 by 8; the frame after alpha reaches 0 goes on to STEP_END.
        if (a_timer - ALPHA_STEP < 0) {
            SetAlpha(0);
            StepSetValue(STEP_END);
        } else {
            SetAlpha(a_timer - ALPHA_STEP);
        }
        return 0;
    case STEP_FADE_END:
    case STEP_FADE_END2:
        if (!zuGraphicIsFadeoutEnd()) return 0;
        FreeCommand();
        StepNextValue();
        return 0;
    case STEP_END:
    case STEP_END2:
        if (gSoundStreamIsPlaying(CH_CAMP)) return 0;
        FreeOtherBackground();
        // The camp picture is kept for one outcome only, entering the town with result 1. After a
        // load it is freed whatever the start type.
        if (step == STEP_END2 || !(SlgWmap_GetStartType() == START_TYPE_TOWN && wmap_sub_result == 1)) FreeCampBackground();
        if (step == STEP_END) return wmap_sub_result;
        SlgSettingUpdate();
        return 3;
    default:
        return 0;
    }
}

}  // namespace

// Counts the character ids 0 to 142 whose flag 1 is set: up to 4 give level 0, 5 to 19 level 1, 20
// to 39 level 2, and 40 or more level 3.
int SlgWmap_GetCampLevel() {
    int n = 0;
    for (int id = 0; id < CHARA_MAX; id++)
        if (SlgData_CheckCharaFlag(id, 1)) n++;
    if (n <= 4) return 0;
    if (n < 20) return 1;
    if (n < 40) return 2;
    return 3;
}

MenuWindowData* SlgWmap_CampCommandInit() {
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    SlgWmap_CampCommandRemake(menu);
    return menu;
}

// Refills the table from the current place, giving three to five rows. The town row depends on the
// place; the leaving row is dropped by the place's mask or by flag 35.
void SlgWmap_CampCommandRemake(MenuWindowData* menu) {
    menu_item_num = 0;
    Add(SLG_CAMP_EVENT_PARTYMENU, 69);
    Add(SLG_CAMP_EVENT_CAMP, 70);
    Add(SLG_CAMP_EVENT_SYSTEM, 71);
    const int place = Place();
    const bool town = SlgWmap_CheckTownIn(place) != 0;
    if (town) Add(SLG_CAMP_EVENT_TOWN, MSG_TOWN);
    if (!SlgWmap_CheckCommandMask(place, SLG_WMAP_MASK_TOWNEXIT) && gFlagGetValue(FLAG_NO_CAMP_EXIT) == 0)
        Add(SLG_CAMP_EVENT_END, 72);
    SlgShop_CommandRows(menu, menu_item_tbl, menu_item_num, 284, 158, -256);
    if (!menu || !town) return;
    // The town row: "town" and the place's name, centred together.
    MenuWindowData* row = menu->cursor_window_top;
    // The three fixed commands come first, so the town is the fourth row, three links from the
    // top.
    for (int i = 0; row && i < 3; i++) row = row->next_window;
    if (!row) return;
    MenuWindowChildPartsFree(row);
    const int name = SlgWmap_GetPlaceNameID(place);
    const int w0 = gMessageGetWidth(10, 0, MSG_TOWN, 0), w1 = gMessageGetWidth(10, 0, name, 0);
    // With widths 40 and 100, x is 158 - 70 = 88; the name starts at 128 and ends at 228, which
    // centres the pair on 158.
    const int x = 158 - (w0 + w1) / 2;
    MenuWindowSetMessageID(row, 10, MSG_TOWN, static_cast<short>(x), 1);
    MenuWindowSetMessageID(row, 10, static_cast<short>(name), static_cast<short>(x + w0), 1);
}

int SlgWmap_CampCommandGetID(int no) { return no >= 0 && no < menu_item_num ? menu_item_tbl[no].id : -1; }
int SlgWmap_CampCommandGetNum() { return menu_item_num; }

int SlgWmap_CampMain() { return SlgShop_StepBelow(Step); }
