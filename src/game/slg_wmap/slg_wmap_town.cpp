/*
 * Runs a visit to a town as a step machine that does a small piece of work per call and keeps its
 * state in one shared record. It lets pending events finish, loads the place's picture and fades
 * it in, then offers a menu built from what the place has at that moment. A chosen entry slides
 * the menu out and passes the calls on to that screen until it ends, and events are checked again
 * before the menu returns. Leaving fades the music, brings the world map back where needed and
 * frees the pictures. The functions at the end tell the map whether a place can be entered and
 * store its facility numbers.
 */
#include "src/game/slg_wmap/slg_wmap_town.h"

#include "src/game/g_draw.h"
#include "src/game/g_event.h"
#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_message.h"
#include "src/game/g_sound.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg_wmap/slg_wmap_event.h"
#include "src/game/slg_wmap/slg_wmap_hunterguild.h"
#include "src/game/slg_wmap/slg_wmap_itemshop.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/slg_wmap/slg_wmap_ruda_labyrinth.h"
#include "src/game/slg_wmap/slg_wmap_runemaster.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_smith.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/slg_wmap/slg_wmap_uwasa.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"

namespace {

// The numbers matter, not just the names. StepNextValue relies on neighbours, Facility and Screen
// tell sliding out from running by whether the step is odd or even (each *_OPEN they handle is
// odd), and the money counter runs over the range from STEP_MENU_SELECT to
// STEP_CLOSE_KAKUNIN_CLOSE. A step inserted in the middle can break all three.
enum {
    STEP_INIT = 0,
    STEP_INIT2 = 1,
    STEP_INIT_EVENT = 2,
    STEP_INIT_MAIN = 3,
    STEP_BGLOAD = 4,
    STEP_WAIT0 = 5,
    STEP_WAIT1 = 6,
    STEP_MENU_INIT = 7,
    STEP_MENU_INIT_INIT = 8,
    STEP_MENU_INIT_INIT2 = 9,
    STEP_MENU_PRE_OPEN = 10,
    STEP_MENU_OPEN = 11,
    STEP_MENU_SELECT = 12,
    STEP_ITEMSHOP_OPEN = 13,
    STEP_ITEMSHOP = 14,
    STEP_SMITH_OPEN = 15,
    STEP_SMITH = 16,
    STEP_RUNEMASTER_OPEN = 17,
    STEP_RUNEMASTER = 18,
    STEP_HUNTERGUILD_OPEN = 19,
    STEP_HUNTERGUILD = 20,
    STEP_TALK_OPEN = 21,
    STEP_TALK_SELECT = 22,
    STEP_EVENT_OPEN = 23,
    STEP_EVENT = 24,
    STEP_RUDA_OPEN = 25,
    STEP_RUDA = 26,
    STEP_CLOSE_KAKUNIN_OPEN = 27,
    STEP_CLOSE_KAKUNIN = 28,
    STEP_CLOSE_KAKUNIN_CANCEL = 29,
    STEP_CLOSE_KAKUNIN_CLOSE = 30,
    STEP_EVENT_CLOSE = 31,
    STEP_MENU_CLOSE = 32,
    STEP_CLOSE_MAP_LOAD = 33,
    STEP_CLOSE_MAP_LOAD_WAIT = 34,
    STEP_CLOSE_WAIT = 35,
    STEP_FADE_END = 36,
    STEP_END = 37,
};

// Town music per place 0..23; places 24 and 25 have no town.
constexpr int slg_town_bgm_list[24] = {0,    1389, 1392, 1386, 1395, 1388, 1404, 1391, 1390, 1393, 1394, 1394,
                                       1405, 1402, 1401, 1625, 1407, 1398, 1408, 1406, 1396, 1400, 0,    0};

// Help text of each entry kind (message kind 10).
constexpr s16 help_text[SLG_WMAP_TOWN_END + 1] = {140, 141, 142, 143, 144, 0, 0, 146, 147, 145};

constexpr int CH_TOWN = 1;
constexpr int MSG_TOWN_EVENT = 21;
constexpr int MSG_TOWN_EVENT_DAR = 32065;
constexpr int START_TYPE_CARAVAN = 2;
constexpr int FLAG_NO_TOWN_EXIT = 35;
constexpr int ALPHA_STEP = 8, ALPHA_FULL = 128;

// State that must outlive a single call; STEP_INIT resets it as a whole.
struct TownWork {
    MenuWindowData* menu_command;
    MenuWindowData* menu_titlebar;
    MenuWindowData* menu_dialog;
    // The town picture's alpha as last set. The fades count on this copy, so they also finish when
    // there is no background window.
    int a_timer;
    // The value End hands back: 1 from STEP_INIT on, 2 once an event takes over.
    int wmap_sub_result;
    // Entries in row order: entry i belongs to cursor row i, while MenuWindowSub reports it as i +
    // 1.
    MenuItemWork menu_item_tbl[SLG_WMAP_TOWN_MENU_MAX];
    int items;
};

TownWork work;

int Place() { return SlgWmap_GetPlaceID(); }

// Places outside the table get 0, which BGM_START treats as no music.
int TownBgmOf(int place) { return place >= 0 && place < 24 ? slg_town_bgm_list[place] : 0; }

// BGM_START lets a running event's own stream replace the town's; an own stream of 0 therefore
// means silence. BGM_RESTART looks at the town's stream alone and changes the channel only if
// something else is on it, so it can be called every frame without restarting the music.
void SlgWmap_TownBGM(int mode) {
    int bgm = TownBgmOf(Place());
    if (mode == BGM_START) {
        if (gEventCheck(0) == 1) {
            const int own = gEventGetEventBGM(gEventGetCurrentEventID());
            if (own >= 0) bgm = own;
        }
        if (bgm > 0) gSoundStreamPlay(CH_TOWN, bgm);
    } else if (mode == BGM_RESTART && gSoundStreamGetPlayStrNo(CH_TOWN) != bgm) {
        gSoundStreamFadeoutTime(CH_TOWN, 0.5f);
        gSoundStreamPlay(CH_TOWN, bgm);
    }
}

// Appends an entry; the menu has room for ten and refuses more.
void Add(s16 kind, s16 msg_data, s16 msg_id, s32 entry_work = 0) {
    if (work.items >= SLG_WMAP_TOWN_MENU_MAX) return;
    // The kind goes into the entry's id, which Select switches on and uses as the index into
    // help_text; entry_work comes back as the argument of SlgWmap_EventMain.
    work.menu_item_tbl[work.items++] = {1, msg_data, msg_id, kind, entry_work};
}

// A set mask hides the entry.
bool Shown(int place, int mask) { return !SlgWmap_CheckCommandMask(place, mask); }

// Rebuilds the entries from the current masks, flags and events, in the order they appear on
// screen. Rows can therefore move or vanish between two calls, and an index into the table must
// not be kept across one.
void SlgWmap_TownCommandRemake(MenuWindowData* menu) {
    const int p = Place();
    work.items = 0;
    constexpr s16 facility_text[3] = {38, 39, 40};
    // f is facility kind, command mask, town flag number and text index at once, so these three
    // kinds have to stay 0 to 2.
    for (int f = SLG_WMAP_TOWN_ITEMSHOP; f <= SLG_WMAP_TOWN_RUNEMASTER; f++)
        if (Shown(p, f) && SlgWmap_GetTownFlag(p, f)) Add(static_cast<s16>(f), 10, facility_text[f]);
    if (Shown(p, SLG_WMAP_MASK_HUNTERGUILD) && SlgWmap_CheckHunterGuild(p)) Add(SLG_WMAP_TOWN_HUNTERGUILD, 10, 41);
    if (Shown(p, SLG_WMAP_MASK_RUDA_LABYRINTH) && SlgWmap_CheckRudaLabyrinth(p)) Add(SLG_WMAP_TOWN_RUDA_LABYRINTH, 10, 109);
    if (Shown(p, SLG_WMAP_MASK_TALK) && SlgWmap_GetUwasaNum()) Add(SLG_WMAP_TOWN_TALK, 10, 42);
    if (Shown(p, SLG_WMAP_MASK_MAINEVENT)) {
        // The three entries share one kind and differ in their work value: -1 for the inn, -2 for
        // the bar, and the event's own number, 0 or above, for a town event.
        if (SlgWmap_CheckInn(p) >= 0) Add(SLG_WMAP_TOWN_MAINEVENT, 10, 122, -1);
        if (SlgWmap_CheckBar(p) >= 0) Add(SLG_WMAP_TOWN_MAINEVENT, 10, 123, -2);
        if (const int e = SlgWmap_CheckEvent(p); e >= 0)
            Add(SLG_WMAP_TOWN_MAINEVENT, MSG_TOWN_EVENT, static_cast<s16>(SlgWmap_GetTownEventName(e)), e);
    }
    // Added whatever the masks say, unlike the other entries.
    Add(SLG_WMAP_TOWN_CARAVAN, 10, 124);
    // Either the mask or game flag 35 takes away the player's way out to the world map. Cancelling
    // is no substitute, since Select ignores results of 0 and below.
    if (Shown(p, SLG_WMAP_MASK_TOWNEXIT) && gFlagGetValue(FLAG_NO_TOWN_EXIT) == 0) Add(SLG_WMAP_TOWN_END, 10, 45);
    SlgShop_CommandRows(menu, work.menu_item_tbl, work.items, 288, 144, -288);
}

MenuWindowData* SlgWmap_TownCommandInit() {
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    SlgWmap_TownCommandRemake(menu);
    return menu;
}

// Sets timer and window together; the fade steps read the timer back to find the next value.
void SetAlpha(int a) {
    work.a_timer = a;
    if (MenuWindowData* bg = SlgWmap_GetBG()) bg->a = bg->a_bk = static_cast<s16>(a);
}

// The entry under the menu's cursor.
const MenuItemWork* Current() {
    if (!work.menu_command) return nullptr;
    const int row = work.menu_command->cursor_y;
    return row >= 0 && row < work.items ? &work.menu_item_tbl[row] : nullptr;
}

// Does nothing without a second background. The window goes before the texture it shows, and the
// reset hook is detached first so that a later reset does not free the picture again.
void FreeCampBackground() {
    if (!SlgWmap_GetBGOther()) return;
    SlgWmap_FreeBGMenu(1);
    ResetFuncDetach(SlgBg_FreeCampTex);
    SlgBg_FreeCampTex();
}

// Both closes are called on every pass, with the bar's result stored first. Joining them directly
// with && would hold one back until the other had finished.
bool MenuAndBarClosed() {
    const bool bar = MenuWindowMoveClose(work.menu_titlebar) != 0;
    return MenuWindowMoveClose(work.menu_command) != 0 && bar;
}

// Back from a facility to the town menu.
void BackToMenu(bool rebuild, bool resume) {
    SlgWmap_SetShopMode(-1);
    SlgMenu_SetTitlebar_TitleMsg(10, 0);
    if (rebuild) SlgWmap_TownCommandRemake(work.menu_command);
    if (resume) gSoundStreamPauseTime(CH_TOWN, 0, 0.5f);
    StepSetValue(STEP_MENU_INIT);
}

// The facility's two steps: the menu slides out and the town music pauses,
// then the facility runs until it ends.
void Facility(int (*facility)(), bool rebuild) {
    // Counted from STEP_ITEMSHOP_OPEN: step 15 gives 2, even, so the menu slides out; step 16
    // gives 3, odd, so the smith runs.
    if ((StepValue() - STEP_ITEMSHOP_OPEN) % 2 == 0) {
        if (!MenuWindowMoveClose(work.menu_command)) return;
        gSoundStreamPauseTime(CH_TOWN, 1, 0.5f);
        StepNextValue();
        return;
    }
    if (facility()) BackToMenu(rebuild, true);
}

// Steps that run a screen of their own once the menu has slid out.
void Screen(int (*screen)(), bool rebuild) {
    // The same pairing as in Facility, but the town music plays on: steps 21 and 25 slide the menu
    // out, 22 and 26 run the screen.
    if (StepValue() % 2 == STEP_TALK_OPEN % 2) {
        if (MenuWindowMoveClose(work.menu_command)) StepNextValue();
        return;
    }
    if (screen()) BackToMenu(rebuild, false);
}

// The closed menu still holds its cursor, so the chosen entry can be read again on each frame of
// the event. The rows must not be rebuilt while it runs.
int TownEvent() { return SlgWmap_EventMain(Current() ? Current()->work : 0); }

void Select() {
    // Here and in the other menu steps, 1 means wait, 2 means leave the town for the event, and 0
    // lets the menu go on.
    const int scene = gEventCheck(1);
    if (scene == 1) return;
    if (scene == 2) {
        SlgWmap_QuitPotch();
        StepSetValue(STEP_EVENT_CLOSE);
        return;
    }
    SlgWmap_TownBGM(BGM_RESTART);
    const int r = MenuWindowSub(work.menu_command);
    // Follows the cursor each frame, before the result is looked at, so the help text is right
    // even when nothing is chosen.
    if (const MenuItemWork* e = Current()) SlgMenu_SetTitlebar_HelpMsg(10, help_text[e->id]);
    if (r <= 0 || r > work.items || !work.menu_item_tbl[r - 1].flag) return;
    const MenuItemWork& e = work.menu_item_tbl[r - 1];
    SlgMenu_SetTitlebar_HelpMsg(10, 0);
    MenuWindowSECallOK(work.menu_command);
    switch (e.id) {
    case SLG_WMAP_TOWN_ITEMSHOP: StepSetValue(STEP_ITEMSHOP_OPEN); break;
    case SLG_WMAP_TOWN_SMITH: StepSetValue(STEP_SMITH_OPEN); break;
    case SLG_WMAP_TOWN_RUNEMASTER: StepSetValue(STEP_RUNEMASTER_OPEN); break;
    case SLG_WMAP_TOWN_HUNTERGUILD: StepSetValue(STEP_HUNTERGUILD_OPEN); break;
    case SLG_WMAP_TOWN_TALK: StepSetValue(STEP_TALK_OPEN); break;
    case SLG_WMAP_TOWN_MAINEVENT: StepSetValue(STEP_EVENT_OPEN); break;
    case SLG_WMAP_TOWN_RUDA_LABYRINTH: StepSetValue(STEP_RUDA_OPEN); break;
    case SLG_WMAP_TOWN_CARAVAN:
        // The start type is also the message to Close and End: Close then skips the world map, and
        // End keeps the town picture.
        SlgWmap_SetStartType(START_TYPE_CARAVAN);
        SlgWmap_QuitPotch();
        StepSetValue(STEP_MENU_CLOSE);
        break;
    case SLG_WMAP_TOWN_END:
        work.menu_dialog = SlgMenu_DialogInit(10, 88);
        StepSetValue(STEP_CLOSE_KAKUNIN_OPEN);
        break;
    }
}

// Leaving: the menu and the title bar slide out, the town music fades, and
// the world map comes back (loaded again when it is not).
int Close(bool by_event) {
    if (!MenuAndBarClosed()) return 0;
    gSoundStreamFadeoutTime(CH_TOWN, 1.0f);
    MenuWindowFree(work.menu_command);
    work.menu_command = nullptr;
    if (SlgWmap_GetStartType() == START_TYPE_CARAVAN) {
        StepSetValue(STEP_END);
        return 0;
    }
    // An event that leads to the world map takes the normal way back below; any other one fades to
    // black and makes the town answer 2.
    if (by_event && !gEventIsWorldMapChange()) {
        zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
        work.wmap_sub_result = 2;
        StepSetValue(STEP_FADE_END);
        return 0;
    }
    if (SlgWmap_GetNoWorldMapFlag()) {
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

// The side has to be set first, because the camera mode is chosen from the current side.
void SetMapView() {
    SlgWmap_SetSide(SlgWmap_GetPlaceSide(Place()));
    SlgCamera_SetViewMode(static_cast<short>(SlgWmap_GetCameraMode()));
}

// Holds the result back until the fade begun in Close has silenced the channel.
int End() {
    if (gSoundStreamIsPlaying(CH_TOWN)) return 0;
    FreeCampBackground();
    // On the way to the caravan with result 1, the town picture and its texture stay loaded;
    // otherwise they are released here, window first.
    if (!(SlgWmap_GetStartType() == START_TYPE_CARAVAN && work.wmap_sub_result == 1)) {
        SlgWmap_FreeBGMenu(0);
        ResetFuncDetach(SlgBg_FreeTex);
        SlgBg_FreeTex();
    }
    return work.wmap_sub_result;
}

int Step() {
    const int step = StepValue();
    // The money counter runs while the menu and the screens it opens do.
    if (step >= STEP_MENU_SELECT && step <= STEP_CLOSE_KAKUNIN_CLOSE && step != STEP_HUNTERGUILD) SlgWmap_AddPotch();
    switch (step) {
    case STEP_INIT:
        work = TownWork{};
        // Whatever was shown before becomes the other background and stays visible behind the new
        // one until STEP_WAIT1 frees it.
        SlgWmap_CreateNewBG();
        work.wmap_sub_result = 1;
        StepNextValue();
        [[fallthrough]];
    case STEP_INIT2: {
        const int scene = gEventCheck(1);
        if (scene == 0) {
            StepSetValue(STEP_INIT_MAIN);
            return 0;
        }
        const int type = gEventGetLoadEventType();
        if (type >= 1 && type <= 4) {
            StepSetValue(STEP_INIT_EVENT);
        } else if (type == 5) {
            // Type 5 waits in this step; the nonzero return ends the town before any picture is
            // loaded, so End is not needed.
            if (scene == 2) return work.wmap_sub_result = 2;
        } else {
            StepSetValue(STEP_INIT_MAIN);
        }
        return 0;
    }
    case STEP_INIT_EVENT: {
        const int scene = gEventCheck(1);
        if (scene == 0) StepSetValue(STEP_INIT_MAIN);
        if (scene == 2) return work.wmap_sub_result = 2;
        return 0;
    }
    case STEP_INIT_MAIN:
        // Must come before the menu is built, as the names of town events are taken from this
        // message kind.
        gMessageSetDarAddress(MSG_TOWN_EVENT, MSG_TOWN_EVENT_DAR);
        work.menu_command = nullptr;
        work.menu_titlebar = SlgMenu_GetTitlebar();
        SlgMenu_SetTitlebar_TitleMsg(10, SlgWmap_GetPlaceNameID(Place()));
        SlgBg_LoadTex(Place());
        SetAlpha(0);
        gSoundStreamFadeoutTime(CH_TOWN, 1.0f);
        StepNextValue();
        return 0;
    case STEP_BGLOAD:
        if (gDataIsLoading()) return 0;
        StepNextValue();
        [[fallthrough]];
    case STEP_WAIT0:
        // The previous music has to be gone before BGM_START uses the same channel.
        if (gSoundStreamIsPlaying(CH_TOWN)) return 0;
        SlgBg_SetTex(Place());
        ResetFuncAttach(SlgBg_FreeTex);
        if (MenuWindowData* bg = SlgWmap_GetBG()) bg->tex_type = SlgWmap_GetPlaceTexID(Place());
        SetAlpha(0);
        // After an event that ended on black, the picture is put at full alpha at once and the
        // screen itself fades in, so STEP_WAIT1 has nothing left to do.
        if (gEventGetBlackBackEvent()) {
            SetAlpha(ALPHA_FULL);
            gGraphicFadeout(0, 0, 0, 0, 0);
        }
        zuGraphicFadeinTime(0.5f);
        SlgWmap_TownBGM(BGM_START);
        StepNextValue();
        return 0;
    case STEP_WAIT1:
        if (work.a_timer < ALPHA_FULL) {
            // From 0 it takes 16 passes of 8 to reach 128; the pass after that moves on.
            SetAlpha(work.a_timer + ALPHA_STEP > ALPHA_FULL ? ALPHA_FULL : work.a_timer + ALPHA_STEP);
            return 0;
        }
        SlgWmap_InitPotch();
        // The town picture now covers the old background, so that one can go without being missed.
        FreeCampBackground();
        SlgWmap_SetMapMode(1);
        // Start types 3 to 7 open a facility directly, before the town menu exists.
        switch (SlgWmap_GetStartType()) {
        case 3: StepSetValue(STEP_ITEMSHOP_OPEN); break;
        case 4: StepSetValue(STEP_SMITH_OPEN); break;
        case 5: StepSetValue(STEP_RUNEMASTER_OPEN); break;
        case 6: StepSetValue(STEP_HUNTERGUILD_OPEN); break;
        case 7: StepSetValue(STEP_RUDA_OPEN); break;
        default: StepSetValue(STEP_MENU_INIT); break;
        }
        return 0;
    case STEP_MENU_INIT:
        StepNextValue();
        [[fallthrough]];
    case STEP_MENU_INIT_INIT: {
        const int scene = gEventCheck(1);
        if (scene == 1) return 0;
        if (scene == 2) {
            SlgWmap_QuitPotch();
            StepSetValue(STEP_EVENT_CLOSE);
            return 0;
        }
        SlgWmap_TownBGM(BGM_RESTART);
        StepNextValue();
        return 0;
    }
    case STEP_MENU_INIT_INIT2:
        // Asks once more on the next pass; the menu opens only after two passes in a row without
        // an event.
        StepSetValue(gEventCheck(1) == 0 ? STEP_MENU_PRE_OPEN : STEP_MENU_INIT_INIT);
        return 0;
    case STEP_MENU_PRE_OPEN:
        zuGraphicFadeinTime(0.5f);
        // Built on first use, which may be after a facility that was opened directly.
        if (!work.menu_command) work.menu_command = SlgWmap_TownCommandInit();
        SlgWmap_TownCommandRemake(work.menu_command);
        StepNextValue();
        return 0;
    case STEP_MENU_OPEN: {
        const bool bar = MenuWindowMoveOpen(work.menu_titlebar) != 0;
        if (!MenuWindowMoveOpen(work.menu_command) || !bar) return 0;
        SlgMenu_SetTitlebar_TitleMsg(10, SlgWmap_GetPlaceNameID(Place()));
        SlgMenu_SetTitlebar_KeyMsg(9, 3);
        StepNextValue();
        return 0;
    }
    case STEP_MENU_SELECT: Select(); return 0;
    case STEP_ITEMSHOP_OPEN:
    case STEP_ITEMSHOP: Facility(SlgShop_ItemShopMain, false); return 0;
    case STEP_SMITH_OPEN:
    case STEP_SMITH: Facility(SlgShop_SmithMain, false); return 0;
    case STEP_RUNEMASTER_OPEN:
    case STEP_RUNEMASTER: Facility(SlgShop_RunemasterMain, false); return 0;
    case STEP_HUNTERGUILD_OPEN:
    case STEP_HUNTERGUILD:
        // The guild step is excluded from the counter at the top and drives the shown money
        // through this call instead.
        if (step == STEP_HUNTERGUILD) SlgWmap_AddPotchUp();
        Facility(SlgWmap_HunterGuildMain, true);
        return 0;
    case STEP_TALK_OPEN:
    case STEP_TALK_SELECT: Screen(SlgWmap_UwasaMain, true); return 0;
    case STEP_EVENT_OPEN:
        if (MenuWindowMoveClose(work.menu_command)) StepNextValue();
        return 0;
    case STEP_EVENT:
        if (const int r = TownEvent(); r == 2) {
            SlgWmap_SetShopMode(-1);
            SlgMenu_SetTitlebar_TitleMsg(10, 0);
            SlgWmap_QuitPotch();
            StepSetValue(STEP_EVENT_CLOSE);
        } else if (r != 0) {
            BackToMenu(true, true);
        }
        return 0;
    case STEP_RUDA_OPEN:
    case STEP_RUDA: Screen(SlgWmap_RudaLabyrinth, false); return 0;
    case STEP_CLOSE_KAKUNIN_OPEN:
        if (SlgShop_DialogOpened(work.menu_dialog)) StepNextValue();
        return 0;
    case STEP_CLOSE_KAKUNIN: {
        const int r = SlgShop_DialogAnswer(work.menu_dialog);
        if (r == 1) StepSetValue(STEP_CLOSE_KAKUNIN_CLOSE);
        if (r == 2) StepSetValue(STEP_CLOSE_KAKUNIN_CANCEL);
        return 0;
    }
    case STEP_CLOSE_KAKUNIN_CANCEL:
    case STEP_CLOSE_KAKUNIN_CLOSE:
        if (!SlgShop_DialogClosed(&work.menu_dialog)) return 0;
        if (step == STEP_CLOSE_KAKUNIN_CANCEL) {
            // The menu was never slid out for the question, so opening again just restores title
            // and keys.
            StepSetValue(STEP_MENU_OPEN);
        } else {
            SlgWmap_QuitPotch();
            StepSetValue(STEP_MENU_CLOSE);
        }
        return 0;
    case STEP_EVENT_CLOSE: return Close(true);
    case STEP_MENU_CLOSE: return Close(false);
    case STEP_CLOSE_MAP_LOAD:
        // Nonzero means the scene is being loaded and needs the wait step; 0 means it was still
        // there.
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
        // Mirrors the fade in: 128 falls to 0 in 16 passes, and the next one ends the step.
        if (work.a_timer - ALPHA_STEP < 0) {
            SetAlpha(0);
            StepSetValue(STEP_END);
        } else {
            SetAlpha(work.a_timer - ALPHA_STEP);
        }
        return 0;
    case STEP_FADE_END:
        if (!zuGraphicIsFadeoutEnd()) return 0;
        StepSetValue(STEP_END);
        [[fallthrough]];
    case STEP_END: return End();
    }
    return 0;
}

}  // namespace

int SlgWmap_TownMain() { return SlgShop_StepBelow(Step); }

// Reads the stored town flags, not the place table, so facilities count only after
// SlgWmap_SetShopFlag or another writer has set them.
int SlgWmap_CheckTownIn(int place_id) {
    if (SlgWmap_GetPlaceTexID(place_id) != 0) return 1;
    for (int f = SLG_WMAP_TOWN_ITEMSHOP; f <= SLG_WMAP_TOWN_RUNEMASTER; f++)
        if (SlgWmap_GetTownFlag(place_id, f)) return 1;
    return 0;
}

// The numbers are copied, not looked up later: place 5's smith, which depends on game flag 87,
// changes in the town only when this is called again. Place 0 clears its own flags and no others.
void SlgWmap_SetShopFlag(int place_id) {
    if (place_id == 0) {
        for (int f = SLG_WMAP_TOWN_ITEMSHOP; f <= SLG_WMAP_TOWN_RUNEMASTER; f++) SlgWmap_SetTownFlag(0, f, 0);
        return;
    }
    SlgWmap_SetTownFlag(place_id, SLG_WMAP_TOWN_ITEMSHOP, static_cast<u_char>(SlgWmap_GetPlaceItemShopNo(place_id) & 0xFF));
    SlgWmap_SetTownFlag(place_id, SLG_WMAP_TOWN_SMITH, static_cast<u_char>(SlgWmap_GetPlaceSmithNo(place_id) & 0xFF));
    SlgWmap_SetTownFlag(place_id, SLG_WMAP_TOWN_RUNEMASTER,
                        static_cast<u_char>(SlgWmap_GetPlaceRunemasterNo(place_id) & 0xFF));
}

int SlgWmap_CheckRudaLabyrinth(int place_id) { return place_id == 5 ? 1 : 0; }
