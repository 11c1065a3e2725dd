/*
 * Runs a visit to a smith as a step machine that SlgShop_SmithMain advances once a frame. The
 * steps load and register the facility picture, build the windows, and then move between the
 * command menu, the member list and a yes/no dialog. Confirming takes the money first; the weapon
 * level rises only after the dialog has closed and the forge time has passed. All windows live in
 * the one static work record, and the member being served is read from the member list whenever it
 * is needed. The place 5 smith follows the same steps but loads scene events where the others play
 * voices or show help messages.
 */
#include "src/game/slg_wmap/slg_wmap_smith.h"

#include <initializer_list>

#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_message.h"
#include "src/game/g_sound.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"

// Raising one weapon from level 0 to 7 costs 43300 in total. A list shorter than
// SLG_SMITH_LEVEL_MAX would still compile and leave the last levels priced at 0.
const int SlgWmap_SmithCostTbl[SLG_SMITH_LEVEL_MAX] = {300, 1500, 3000, 5000, 7500, 11000, 15000};

namespace {

// Order matters: StepNextValue moves to the following entry, for instance from STEP_CLOSE through
// STEP_CLOSE_CLOSE to STEP_CLOSE_WAIT. A step inserted between two such neighbours becomes part of
// that path.
enum {
    STEP_INIT = 0,
    STEP_WAIT0 = 1,
    STEP_WAIT1 = 2,
    STEP_OPEN = 3,
    STEP_EVENT0 = 4,
    STEP_OPEN2 = 5,
    STEP_SELECT = 6,
    STEP_CLOSE = 7,
    STEP_CLOSE_CLOSE = 8,
    STEP_CLOSE_WAIT = 9,
    STEP_SMITH_OPEN = 10,
    STEP_SMITH_SELECT = 11,
    STEP_SMITH_CLOSE = 12,
    STEP_SMITH_KAKUNIN_OPEN = 13,
    STEP_SMITH_KAKUNIN = 14,
    STEP_SMITH_KAKUNIN_CLOSE = 15,
    STEP_SMITH_KAKUNIN_CLOSE2 = 16,
    STEP_SMITH_KAKUNIN_CANCEL = 17,
    STEP_END = 18,
};

enum { SLG_MENU_SMITH = 1, SLG_MENU_END = 2 };

constexpr int COMMANDS = 2;
constexpr int CH_VOICE = 0, CH_FACILITY = 2;
constexpr int FACILITY_FLAG = 163;
constexpr int FREE_FORGING_FLAG = 2050;
constexpr int SPECIAL_PLACE = 5;
constexpr int SE_FORGE = 29;
constexpr float FORGE_SECONDS = 2.2f;
constexpr int TEX_WEAPON_UP = 16800, TEX_WEAPON_UP_LABEL = 16805, TEX_PLATE_ON = 16199, TEX_PLATE_OFF = 16198;
// These scenes are loaded only when Special() holds.
constexpr int EV_ENTER = 791, EV_SMITH = 792, EV_LEAVE = 793, EV_CAP = 794, EV_FORGE = 795, EV_MONEY = 796;

// Window handles of the current visit. STEP_INIT clears them and STEP_END frees them, except
// menu_dialog, which exists only around a confirmation.
struct SmithWork {
    MenuWindowData* menu_command;
    MenuWindowData* shoptex0;
    MenuWindowData* menu_member;
    MenuWindowData* menu_status0;
    MenuWindowData* menu_status_weapon;
    MenuWindowData* menu_status_weapon_up;
    MenuWindowData* menu_dialog;
    MenuWindowData* menu_cost;
    float ftimer;   // seconds since the forge sound
    MenuItemWork menu_command_tbl[COMMANDS];
};

SmithWork work;

bool Special() { return SlgWmap_CheckSmithADR() != 0; }
int SmithNo() { return SlgWmap_GetPlaceSmithNo(SlgWmap_GetPlaceID()); }
int Chara() { return SlgMenu_MemberListGetCharaID(work.menu_member); }

// Whether this smith can raise a weapon of level L.
bool CanRaise(int level) { return level >= 0 && level < SmithNo() - 1 && level < SLG_SMITH_LEVEL_MAX; }

// Gives -1 when there is no price: no member, or a weapon level outside 0 to 6. A weapon at level
// 3 costs 5000. The free-forging check comes last and overrides any result, the -1 included, so a
// cost of 0 doesn't prove that the weapon can be raised; CanRaise decides that.
int SlgWmap_SmithGetCost(int chara_id) {
    int cost = -1;
    if (chara_id > 0) {
        const int level = SlgData_GetWeaponLv(chara_id);
        if (level >= 0 && level < SLG_SMITH_LEVEL_MAX) cost = SlgWmap_SmithCostTbl[level];
    }
    if (gFlagGetValue(FREE_FORGING_FLAG) != 0 && SlgWmap_GetPlaceID() == SPECIAL_PLACE) cost = 0;
    return cost;
}

void SlgShop_CommandRemake(MenuWindowData* menu) {
    work.menu_command_tbl[0] = {1, 10, 59, SLG_MENU_SMITH, 0};
    work.menu_command_tbl[1] = {1, 10, 60, SLG_MENU_END, 0};
    SlgShop_CommandRows(menu, work.menu_command_tbl, COMMANDS, 224, 112, -256);
}

MenuWindowData* SlgShop_CommandInit() {
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    SlgShop_CommandRemake(menu);
    return menu;
}

// The dialog starts as a 32 by 32 box centred in its full size: ax is (256 - 32) / 2 = 112 and ay
// is (152 - 32) / 2 = 60.
MenuWindowData* SlgShop_SmithDialogInit(int msg_data, int msg_id) {
    constexpr int W = 256, H = 152, START = 32;
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 192, 164, W, H);
    w->w = w->h = w->w_start = w->h_start = START;
    w->ax = (W - START) / 2.0f;
    w->ay = (H - START) / 2.0f;
    w->w_speed = w->h_speed = 32;
    // Takes the middle of the text rather than its left edge: a message 60 wide around cx 128
    // starts at x 98.
    auto centred = [&](int data, int id, int cx, int y) {
        MenuWindowSetMessageID(w, data, id, static_cast<short>(cx - gMessageGetWidth(data, 0, id, 0) / 2), static_cast<short>(y));
    };
    centred(msg_data, msg_id, 128, 42);
    // The two answers are centred on their cursor plates: 32 + 88 / 2 = 76 here and 136 + 88 / 2 =
    // 180 for the second.
    centred(10, 34, 76, 98);
    centred(10, 35, 180, 98);
    w->cursor_x_num = w->cursor_x_max = 2;
    w->cursor_y_num = w->cursor_y_max = 1;
    MenuWindowCreateCursor(w, 0, 0, 32, 96, 88, 32);
    MenuWindowCreateCursor(w, 1, 0, 136, 96, 88, 32);
    MenuWindowSetCursorOn(w, WINCUR_CURSOR);
    return w;
}

// Redrawn each frame while the dialog waits, so the lit plate follows cursor_x. The old plates are
// freed first or they would pile up.
void SlgShop_SmithDialogRemake(MenuWindowData* wd) {
    if (!wd) return;
    MenuWindowChildTexFree(wd);
    MenuWindowSetTextureAuto(wd, wd->cursor_x == 0 ? TEX_PLATE_ON : TEX_PLATE_OFF, 32, 96);
    MenuWindowSetTextureAuto(wd, wd->cursor_x == 1 ? TEX_PLATE_ON : TEX_PLATE_OFF, 136, 96);
}

MenuWindowData* SlgShop_SmithCostInit() { return SlgShop_CostWindowInit(); }

// The price appears only for a member whose weapon this smith can raise; otherwise the row keeps
// just its fixed messages. It turns red when the party holds less than the price.
void SlgShop_SmithCostRemake(MenuWindowData* wd, int chara_id, int potch) {
    if (!wd) return;
    MenuWindowChildPartsFree(wd);
    MenuWindowSetMessageID(wd, 10, 87, 16, 9);
    if (chara_id > 0 && CanRaise(SlgData_GetWeaponLv(chara_id)) && potch >= 0) {
        MenuWindowDataStr* n = MenuWindowSetNumber(wd, potch, 9, 224, 12);
        if (SlgGameWork_GetPotch() < potch) SlgShop_SetColor(n, 100, 15, 15, 128);
    }
    if (MenuWindowDataStr* s = MenuWindowSetMessageID(wd, 9, 48, 224, 12)) s->font_type = 3;
}

void ShowSmithNo() { SlgMenu_SetTitlebar_HelpMsg_NumBetween(10, 126, SmithNo(), 10, 127); }

// Brings the list and the three status windows in line with the selected member. It must run after
// the level changes as well as after the cursor moves, since none of them is refreshed by the
// other steps.
void RefillMember() {
    const int chara = Chara();
    SlgMenu_MemberListDispRemake(work.menu_member);
    SlgMenu_DispStatus0Remake(work.menu_status0, chara);
    SlgMenu_DispStatusWeaponRemake(work.menu_status_weapon, chara, 3);
    SlgMenu_DispStatusWeaponUpRemake(work.menu_status_weapon_up, chara);
}

bool SceneRuns() { return gEventCheck(1) == 1; }

// Handles one frame of choosing a member. A negative result leaves the list, 0 means no decision
// yet, and a positive one asks for the forging, which is refused at the cap or for lack of money
// before the dialog is built.
void MemberSelect() {
    if (SceneRuns()) return;
    MenuWindowData* w = work.menu_member;
    const int r = MenuWindowSubScroll(w);
    const int chara = Chara();
    SlgShop_SmithCostRemake(work.menu_cost, chara, SlgWmap_SmithGetCost(chara));
    if (MenuWindowSubGetChangeFlag()) {
        RefillMember();
        // A refusal replaces the usual help and, at the cap, deletes the smith number. Moving to
        // another member puts both back if GetTitlebar1 returns nothing.
        if (!SlgMenu_GetTitlebar1()) {
            SlgMenu_SetTitlebar_HelpMsg(6, 0);
            ShowSmithNo();
        }
    }
    if (r < 0) {
        SlgMenu_SetTitlebar_HelpMsg(6, 0);
        MenuWindowSECallCancel(w);
        StepSetValue(STEP_SMITH_CLOSE);
        return;
    }
    if (r == 0) return;
    // The cap comes first: a level outside the price table is never looked up.
    if (chara <= 0 || !CanRaise(SlgData_GetWeaponLv(chara))) {
        // A smith with number 4 raises levels 0 to 2, so a weapon at level 3 is refused here
        // because 3 < 4 - 1 fails.
        MenuWindowSECallError(w);
        if (Special()) {
            gEventLoadEventID(EV_CAP);
        } else {
            SlgMenu_DeleteTitlebar_HelpMsg_Nums();
            SlgMenu_SetTitlebar_HelpMsg(10, 155);
        }
    } else if (SlgGameWork_GetPotch() < SlgWmap_SmithGetCost(chara)) {
        // With free forging the cost is 0, so only a negative balance leads here.
        MenuWindowSECallError(w);
        if (Special())
            gEventLoadEventID(EV_MONEY);
        else
            SlgMenu_SetTitlebar_HelpMsg(10, 156);
    } else {
        // The dialog has to exist before the step changes, as the next step polls it on its first
        // frame.
        work.menu_dialog = SlgShop_SmithDialogInit(10, 63);
        MenuWindowSECallOK(w);
        StepSetValue(STEP_SMITH_KAKUNIN_OPEN);
    }
}

// Returns 0 on every frame but the last. Steps that wait for a window, a load or a scene return
// without changing the step and are simply run again.
int Step() {
    switch (StepValue()) {
    case STEP_INIT:
        // Drops the handles of the previous visit, which STEP_END has already freed.
        work = SmithWork{};
        gFlagSetValue(FACILITY_FLAG, 1);
        // Only starts the load. The next step waits for it, and the picture must not be registered
        // before the data has arrived.
        SlgShisetsu_LoadTex(2);
        StepNextValue();
        [[fallthrough]];
    case STEP_WAIT0:
        if (gDataIsLoading()) return 0;
        StepNextValue();
        return 0;
    case STEP_WAIT1:
        SlgShisetsu_SetTex();
        // Lets a reset in the middle of the visit release the picture too.
        ResetFuncAttach(SlgShisetsu_FreeTex);
        work.menu_command = SlgShop_CommandInit();
        SlgMenu_SetTitlebar_TitleMsg(10, 39);
        work.shoptex0 = SlgShop_FacilityPictureInit();
        SlgWmapQuitDateMessage();
        slg_menu_smith_init();
        work.menu_cost = SlgShop_SmithCostInit();
        work.menu_member = SlgMenu_MemberListDispInit(0, -24);
        work.menu_status0 = SlgMenu_DispStatus0Init(0, -24);
        work.menu_status_weapon = SlgMenu_DispStatusWeaponInit(0, -24, 3);
        work.menu_status_weapon_up = SlgMenu_DispStatusWeaponUpInit();
        // Needs the member list built above, because Chara() reads the selected member from it.
        RefillMember();
        SlgShop_SmithCostRemake(work.menu_cost, Chara(), SlgWmap_SmithGetCost(Chara()));
        gSoundStreamPlay(CH_FACILITY, 1381);
        if (Special())
            gEventLoadEventID(EV_ENTER);
        else
            gSoundStreamPlay(CH_VOICE, 1380);
        StepNextValue();
        return 0;
    // Entered at the start of a visit and again on return from the member list, when the picture
    // is already up.
    case STEP_OPEN:
        if (!MenuWindowMoveOpen(work.shoptex0)) return 0;
        SlgWmap_SetShopMode(1);
        StepNextValue();
        return 0;
    case STEP_EVENT0:
        if (!SlgShop_SceneGoesOn(STEP_CLOSE)) return 0;
        StepNextValue();
        return 0;
    case STEP_OPEN2:
        if (!MenuWindowMoveOpen(work.menu_command)) return 0;
        SlgMenu_SetTitlebar_TitleMsg(10, 39);
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        ShowSmithNo();
        StepNextValue();
        return 0;
    case STEP_SELECT: {
        if (SceneRuns()) {
            // A scene started in the meantime sends the menu back to the event step, so no input
            // is taken while it runs.
            StepSetValue(STEP_EVENT0);
            return 0;
        }
        const int r = MenuWindowSub(work.menu_command);
        if (r < 0) {
            MenuWindowSECallCancel(work.menu_command);
            StepSetValue(STEP_CLOSE);
        } else if (r > 0 && work.menu_command_tbl[r - 1].id == SLG_MENU_SMITH) {
            // Fills the windows before they slide in, so they open with current values.
            RefillMember();
            SlgMenu_SetTitlebar_TitleMsg(10, 59);
            if (Special()) gEventLoadEventID(EV_SMITH);
            MenuWindowSECallOK(work.menu_command);
            StepSetValue(STEP_SMITH_OPEN);
        } else if (r > 0) {
            MenuWindowSECallOK(work.menu_command);
            StepSetValue(STEP_CLOSE);
        }
        return 0;
    }
    case STEP_CLOSE:
        if (!Special()) gSoundStreamPlay(CH_VOICE, 1382);
        StepNextValue();
        return 0;
    case STEP_CLOSE_CLOSE:
        if (!SlgShop_WindowsMoved({}, {work.menu_command, work.shoptex0, work.menu_cost})) return 0;
        // The farewell scene starts only once the windows are away; an ordinary smith's voice was
        // already started one step earlier.
        if (Special()) gEventLoadEventID(EV_LEAVE);
        StepNextValue();
        return 0;
    case STEP_CLOSE_WAIT:
        if (SceneRuns()) return 0;
        gSoundStreamFadeoutTime(CH_FACILITY, 0.5f);
        StepSetValue(STEP_END);
        return 0;
    // Also the way back from the dialog, both after forging and after a cancel.
    case STEP_SMITH_OPEN:
        if (!SlgShop_WindowsMoved({work.menu_member, work.menu_status0, work.menu_status_weapon, work.menu_status_weapon_up, work.menu_cost},
                   {work.menu_command}))
            return 0;
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepNextValue();
        return 0;
    case STEP_SMITH_SELECT:
        MemberSelect();
        return 0;
    case STEP_SMITH_CLOSE:
        if (SceneRuns()) return 0;
        if (SlgShop_WindowsMoved({work.menu_command},
                  {work.menu_member, work.menu_status0, work.menu_status_weapon, work.menu_status_weapon_up, work.menu_cost}))
            StepSetValue(STEP_OPEN);
        return 0;
    case STEP_SMITH_KAKUNIN_OPEN:
        if (SlgShop_DialogOpened(work.menu_dialog)) StepNextValue();
        return 0;
    case STEP_SMITH_KAKUNIN: {
        const int r = MenuWindowSub(work.menu_dialog);
        SlgShop_SmithDialogRemake(work.menu_dialog);
        if (r == 1) {
            // The cost must be read before the free-forging flag is lowered. With the flag at 1,
            // lowering it first would make the last free forging cost its full price.
            SlgWmap_SetAddPotch(-SlgWmap_SmithGetCost(Chara()));
            if (Special() && gFlagGetValue(FREE_FORGING_FLAG) != 0)
                gFlagSetValue(FREE_FORGING_FLAG, gFlagGetValue(FREE_FORGING_FLAG) - 1);
            if (Special()) gEventLoadEventID(EV_FORGE);
            StepSetValue(STEP_SMITH_KAKUNIN_CLOSE);
        } else if (r == 2 || r < 0) {
            MenuWindowSECallCancel(work.menu_dialog);
            StepSetValue(STEP_SMITH_KAKUNIN_CANCEL);
        }
        return 0;
    }
    case STEP_SMITH_KAKUNIN_CLOSE:
        if (SceneRuns()) return 0;
        // This step runs to its end only once, so the sound plays once and the timer starts with
        // it.
        gSoundSECall(SE_FORGE);
        work.ftimer = 0;
        StepNextValue();
        return 0;
    case STEP_SMITH_KAKUNIN_CLOSE2: {
        // The close call comes before the time check so that the window keeps moving each frame.
        // Both conditions must hold: closed, and more than 2.2 seconds passed, about 132 frames at
        // 60 a second.
        const bool closed = MenuWindowClose(work.menu_dialog) != 0;
        work.ftimer += gGetRealDT();
        if (work.ftimer <= FORGE_SECONDS || !closed) return 0;
        const int chara = Chara();
        // The check in MemberSelect allowed at most level 6, so the result stays within 7. The
        // member is still the one who was charged, as the list takes no input in between.
        SlgData_SetWeaponLv(chara, SlgData_GetWeaponLv(chara) + 1);
        RefillMember();
        MenuWindowFree(work.menu_dialog);
        work.menu_dialog = nullptr;
        StepSetValue(STEP_SMITH_OPEN);
        return 0;
    }
    case STEP_SMITH_KAKUNIN_CANCEL:
        if (SceneRuns()) return 0;
        if (SlgShop_DialogClosed(&work.menu_dialog)) StepSetValue(STEP_SMITH_OPEN);
        return 0;
    case STEP_END:
        // The fade started in the previous step has to finish before the windows and the facility
        // are released.
        if (gSoundStreamIsPlaying(CH_FACILITY)) return 0;
        SlgShop_WindowsFree({&work.menu_command, &work.shoptex0, &work.menu_member, &work.menu_status0,
                             &work.menu_status_weapon, &work.menu_status_weapon_up, &work.menu_cost});
        SlgMenu_DeleteTitlebar_HelpMsg_Nums();
        SlgShop_FacilityLeave();
        return 1;
    }
    return 0;
}

}  // namespace

int SlgWmap_CheckSmithADR() { return SlgWmap_GetPlaceID() == SPECIAL_PLACE ? 1 : 0; }

// Rests at x 536 and comes in from 640, the right edge of the screen.
MenuWindowData* SlgMenu_DispStatusWeaponUpInit() {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_TEXTURE, TEX_WEAPON_UP, 536, 236, 0, 0);
    MenuWindowSetTextureWH(w);
    SlgShop_SlideFromX(w, 640, 32);
    return w;
}

void SlgMenu_DispStatusWeaponUpRemake(MenuWindowData* wd, int chara_id) {
    if (!wd) return;
    MenuWindowChildPartsFree(wd);
    const int level = chara_id > 0 ? SlgData_GetWeaponLv(chara_id) : -1;
    MenuWindowDataStr* s;
    if (chara_id > 0 && CanRaise(level)) {
        MenuWindowSetTextureAuto(wd, TEX_WEAPON_UP_LABEL, 16, 12);
        // Shows the difference between two attack values, not the new attack. CanRaise keeps level
        // + 1 at 7 or below.
        s = MenuWindowSetNumber(wd, SlgData_GetWeaponAttack(chara_id, level + 1) - SlgData_GetWeaponAttack(chara_id, level), 3, 80, 12);
    } else {
        static char no_gain[] = "ーーー";
        s = MenuWindowSetStr(wd, no_gain, 32, 12);
        s->font_type = 3;
    }
    SlgShop_SetColor(s, 15, 20, 105, 128);
    if (s) s->shadow = 0;
}

int SlgShop_SmithMain() { return SlgShop_StepBelow(Step); }
