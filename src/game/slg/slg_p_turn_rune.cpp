// The unit turn's magic commands: Rune, Item, the support command and the
// chant. They share one targeting scheme: first the use cell (where the
// magic is cast from), then the effect area (what it hits), each with its
// own cursor limit; a direction magic is aimed by a direction from the
// caster's own cell instead of a use cell.
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_chant.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_fukidashi_control.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_menu.h"
#include "src/game/slg/slg_p_turn_internal.h"
#include "src/game/slg/slg_rune.h"
#include "src/game/slg/slg_support_command.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/sys/s_updater.h"

using namespace slg_pturn_detail;

namespace {

// Both constants are markers kept in w->rune_id. They let the targeting steps tell where the magic
// came from: BackFromUseCell picks the menu to reopen by them, and _pturn_rune_attack_main picks
// the action flag to set.
constexpr int RUNE_SUPPORT = 57;   // the support command's magic
constexpr int RUNE_ITEM = 58;      // an item's magic
// When a support magic is backed out of, a unit with this character ID returns to menu 2 instead
// of the command menu.
constexpr int ITEM_SACK_CHARA = 34;
constexpr int MAGIC_FLAG_DIR = 0x40;
// The same number as MAGIC_FLAG_DIR but a separate flag set: this one goes to
// SlgItem_CheckTraitInfo, the other to gSlgMagicCheckFlag. The two are not interchangeable.
constexpr int ITEM_TRAIT_NOT_CONSUMED = 0x40;
constexpr int SE_REFUSED = 15;
constexpr int SE_TARGET_DECIDED = 135;

bool IsDirMagic(int magic_id) { return gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_DIR) != 0; }

SLGGRID_POS UnitPos(int u) {
    SLGGRID_POS p{};
    SlgUnit_GetPos(u, &p);
    return p;
}

// Shows the use area with the effect area in `magic_dir` and limits the
// cursor to the use area.
void ShowUseArea(SLG_P_TURN_WORK* w) {
    // Reads unit_index, magic_id and magic_dir from the work, so callers fill in those fields
    // first. A magic_dir of -1 stands for a magic without a direction.
    SlgUnit_MagicUseAreaDispSwitch(w->unit_index, w->magic_id, 1);
    SlgUnit_SetCursorLimitMagicUseArea(w->unit_index, w->magic_id, 1);
    SlgUnit_MagicEffectAreaDispSwitch(w->unit_index, w->magic_id, w->magic_dir, 1);
}

// Hides the use and effect areas and the cursor limits, and puts the
// locked cursor back onto the unit.
void HideMagicAreas(SLG_P_TURN_WORK* w) {
    // Undoes both halves of the targeting at once, so it can be called from the use cell as well
    // as from the effect area. It needs the magic_id and magic_dir the areas were shown with, so
    // call it before changing either.
    const int u = w->unit_index;
    SlgUnit_MagicUseAreaDispSwitch(u, w->magic_id, 0);
    SlgUnit_MagicEffectAreaDispSwitch(u, w->magic_id, w->magic_dir, 0);
    SlgUnit_SetCursorLimitMagicUseArea(u, w->magic_id, 0);
    SlgUnit_SetCursorLimitMagicEfctArea(u, w->magic_id, 0);
    SlgCursor_SetUnitPos(u);
    SlgPTurn_CursorLock(1);
}

// Ends the chant the unit keeps: its wait, its turn in the queue.
void AbandonChant(SLG_P_TURN_WORK* w) {
    // Both the unit's chant wait and its entry in the turn queue have to go. The after-order sort
    // is reset once the entry is cancelled, and the targeting display is cleared last.
    SlgChant_StopWaitTurn(w->unit_index);
    SlgTurn_CancelChantTurn(w->unit_index);
    SlgTurn_GetAfterOrderSortReset();
    HideMagicAreas(w);
}

// A computer unit whose magic or item the turn cannot carry out would ask
// for it again every frame: it waits instead.
void AIWaits(SLG_P_TURN_WORK* w) {
    w->status |= SLG_PTURN_ACT_WAIT;
    Change(_pturn_ai_loop_check);
}

// Draws the arrow at the caster's cell, not at the cursor. It reads w->magic_dir when it runs, and
// _pturn_rune_attack_select registers it again on each player pass that aims a direction magic.
int draw_magic_dir_indicator(void* data) {
    const SLG_P_TURN_WORK* w = W(data);
    const SLGGRID_POS p = UnitPos(w->unit_index);
    zuFVec centre;
    SlgGrid_GetCenterWorldPos(&centre, &p);
    SlgCursor_DrawIndicator(&centre, 0.0f, w->magic_dir, 1);
    return 1;
}

// The use cell is chosen: the magic is released from `cell`, or refused.
void ReleaseMagic(SLG_P_TURN_WORK* w);
// Back from the use cell: the menu the magic came from, or at the chant's
// release the chant is abandoned and the turn ends.
void BackFromUseCell(SLG_P_TURN_WORK* w);

}  // namespace

// ---------------------------------------------------------------------------
// Cursor-mode switches.

void rune_cmode_use2efct(SLG_P_TURN_WORK* w) {
    // Moves the targeting from the use cell to the effect area: the area stops following the
    // cursor, the cursor limit becomes the effect area and the use area is hidden.
    // rune_cmode_efct2use is the way back. It also sets the delay before the next step takes
    // input.
    const int u = w->unit_index, m = w->magic_id;
    // For the computer the pad wait depends on the magic: 1.5 for one that changes grid
    // attributes, otherwise 3.5. A chant that still has chant turns uses the no-pause variant. The
    // player gets a short 0.2 task wait instead.
    if (IsAI(w)) {
        if (gSlgMagicIsGridAttributeChange(m))
            SlgPTurn_SetTimePadWaitNoPause(1.5f);
        else if (w->is_chant && SlgUnit_GetMagicChantTurn(u, m) > 0)
            SlgPTurn_SetTimePadWaitNoPause(3.5f);
        else
            SlgPTurn_SetTimePadWait(3.5f);
    } else {
        SlgTask_SetWaitTime(0.2f);
    }
    SlgUnit_MagicEfctAreaFollowCursorSwitch(u, 0);
    if (gSlgMagicIsMagicTargetAttribute(m)) SlgUnit_SetCursorLimitMagicUseArea(u, m, 0);
    SlgUnit_SetCursorLimitMagicEfctArea(u, m, 1);
    SlgUnit_MagicUseAreaDispSwitch(u, m, 0);
}

// Returns from the effect area to the use cell after a cancel. It relies on w->magic_base_gpos,
// which ReleaseMagic and the chant steps store when the use cell is decided.
void rune_cmode_efct2use(SLG_P_TURN_WORK* w) {
    const int u = w->unit_index, m = w->magic_id;
    const bool target_attr = gSlgMagicIsMagicTargetAttribute(m) != 0;
    // The cursor may have moved within the effect area, so it is put back on the stored use cell.
    // Magics with a target attribute keep the cursor where it is.
    if (!target_attr) SlgCursor_SetPos(&w->magic_base_gpos);
    SlgUnit_MagicUseAreaDispSwitch(u, m, 1);
    SlgUnit_MagicAreaChantModeSwitch(u, m, w->is_chant);
    SlgUnit_SetCursorLimitMagicEfctArea(u, m, 0);
    SlgUnit_SetCursorLimitMagicUseArea(u, m, 1);
    // A direction magic's effect area is turned by magic_dir and does not follow the cursor, so
    // the follow switch below must stay off for it.
    if (IsDirMagic(m)) return;
    if (!target_attr) {
        SlgUnit_MagicEfctAreaFollowCursorSwitch(u, 1);
    } else if (gSlgMagicGetTargetAttribute(m, 1)) {
        SlgUnit_MagicEfctAreaFollowCursorSwitch(u, 1);
        // Switching the limit off and on again applies it afresh, after the effect area has begun
        // to follow the cursor.
        SlgUnit_SetCursorLimitMagicUseArea(u, m, 0);
        SlgUnit_SetCursorLimitMagicUseArea(u, m, 1);
    }
}

// ---------------------------------------------------------------------------
// Rune and item menus, support command.

int _pturn_rune_menu_exec(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (IsAI(w)) {
        w->magic_id = w->ai_result_work.magic_id;
        w->rune_id = w->ai_result_work.sphere_id;
        if (w->magic_id < 1) {
            AIWaits(w);
            return 0;
        }
    } else {
        w->magic_id = SlgMenu_GetSelectMagic();
        w->rune_id = SlgMenu_GetSelectRune();
    }
    if (w->magic_id == 0) return 0;
    SlgMenu_EndLoop(1);
    if (w->magic_id < 0) {
        Change(_pturn_command_init);
        return 0;
    }
    Change(_pturn_rune_menu_exit);
    return 0;
}

// Waits for the rune menu to close, then sets up targeting and splits by chant turns: below 1 the
// magic goes straight to the use cell, and from 1 up it takes the chant steps. The code after the
// step change still runs in this call and prepares the areas for the next step.
int _pturn_rune_menu_exit(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!SlgMenu_IsEnd(1)) return 0;
    const int u = w->unit_index, m = w->magic_id;
    SlgPTurn_CursorLock(0);
    SlgPTurn_CursorDisp(1);
    if (SlgUnit_GetMagicChantTurn(u, m) < 1) {
        w->is_chant = 0;
        Change(_pturn_rune_attack_select);
        SlgTask_SetContinue(1);
    } else {
        w->is_chant = 1;
        w->status |= SLG_PTURN_ACT_CHANTING;
        Change(_pturn_chant_select_pre);
    }
    // magic_dir must be settled before ShowUseArea, which draws the effect area with it. Any magic
    // that is not aimed by direction gets -1, so a direction left from an earlier magic is not
    // reused.
    if (IsDirMagic(m))
        w->magic_dir = IsAI(w) ? w->ai_result_work.magic_dir : SlgRune_GetMagicInitDir(u, m);
    else
        w->magic_dir = -1;
    ShowUseArea(w);
    if (!IsAI(w)) SlgUnit_SetMagicCursorInitPos(u, m);
    SlgUnit_MagicAreaChantModeSwitch(u, m, w->is_chant);
    return 0;
}

// Turns the chosen item into a magic and enters the same use cell step as a rune. For the player 0
// means no choice yet; a negative choice finds no use data and leads back to the command step
// through _pturn_item_menu_exit. A computer unit without a usable item waits.
int _pturn_item_menu_exec(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    w->item_id = IsAI(w) ? w->ai_result_work.item_id : SlgMenu_GetSelectItem(2);
    if (w->item_id == 0 && !IsAI(w)) return 0;
    SlgMenu_EndLoop(2);
    const SLG_ITEM_USE_DATA* use = w->item_id > 0 ? SlgItem_GetUseItemPointer(w->item_id) : nullptr;
    if (!use) {
        if (IsAI(w))
            AIWaits(w);
        else
            Change(_pturn_item_menu_exit);
        return 0;
    }
    w->magic_id = use->magic_id;
    // An item from the item sack counts as the support command, any other as an item. is_item_sack
    // is used up here; BackFromUseCell sets it again if the player returns to the sack's menu.
    w->rune_id = w->is_item_sack ? RUNE_SUPPORT : RUNE_ITEM;
    w->is_item_sack = 0;
    w->magic_dir = -1;
    SlgPTurn_CursorLock(0);
    SlgPTurn_CursorDisp(1);
    ShowUseArea(w);
    Change(_pturn_rune_attack_select);
    SlgTask_SetContinue(1);
    return 0;
}

int _pturn_item_menu_exit(void*) {
    if (!SlgMenu_IsEnd(2)) return 0;
    Change(_pturn_command_init);
    return 0;
}

// A support command either has a magic or not. Without one (magic_id 0) its own task does the work
// and _pturn_support_command_exec waits for it; with one it goes through the shared targeting
// under RUNE_SUPPORT.
int _pturn_support_command_init(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    w->magic_id = SlgSupport_GetMagicID(u);
    if (w->magic_id == 0) {
        w->support_task = SlgSupport_Start(u);
        SlgPTurn_CursorDisp(0);
        Change(_pturn_support_command_exec);
        return 0;
    }
    SlgPTurn_CursorLock(0);
    SlgPTurn_CursorDisp(1);
    w->rune_id = RUNE_SUPPORT;
    ShowUseArea(w);
    Change(_pturn_rune_attack_select);
    return 0;
}

int _pturn_support_command_exec(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // A null support_task counts as finished, so the turn moves on at once instead of waiting for
    // a task that was never started.
    if (w->support_task && SlgTask_IsRunning(w->support_task)) return 0;
    w->status |= SLG_PTURN_ACT_SUPPORT;
    Change(_pturn_ai_loop_check);
    return 0;
}

// ---------------------------------------------------------------------------
// The use cell.

int _pturn_rune_attack_select(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!SlgMenu_IsEnd(1)) return 0;
    const int u = w->unit_index, m = w->magic_id;
    if (IsAI(w)) {
        // At the chant's release the AI says whether to cast (6) or to
        // abandon (7); any other answer abandons, so the turn cannot stall.
        if (WaitType() == 3 && w->ai_result_work.action[0] != SLG_AI_ACTION_CHANT_CONTINUE)
            BackFromUseCell(w);
        else
            ReleaseMagic(w);
        return 0;
    }
    if (IsDirMagic(m)) {
        const SLGGRID_POS own = UnitPos(u);
        const int d = SlgGrid_GetStrictPosDir(&own, SlgCursor_GetPos());
        // Only 0 to 3 are directions. With any other result the last direction stays, and the
        // effect area is redrawn only when the direction really changes.
        if (d >= 0 && d < 4 && d != w->magic_dir) {
            w->magic_dir = d;
            SlgUnit_MagicEffectAreaDispSwitch(u, m, d, 1);
        }
        UpdaterRegister(0, draw_magic_dir_indicator, w);
    }
    if (SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 0)) {
        SlgFukidashi_CheckMagicArea(SlgUnit_GetUnitWork(u));
        ReleaseMagic(w);
    } else if (SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
        BackFromUseCell(w);
    }
    return 0;
}

namespace {

// Picks the cell the magic is cast from, checks it and moves on to the effect area. A refused
// player stays in the current step with the areas still shown and can aim again.
void ReleaseMagic(SLG_P_TURN_WORK* w) {
    const int u = w->unit_index, m = w->magic_id;
    const bool dir_magic = IsDirMagic(m);
    SLGGRID_POS cell;
    // A direction magic starts from the caster's own cell whatever the cursor points at; its aim
    // is carried by magic_dir alone.
    if (dir_magic)
        cell = UnitPos(u);
    else
        cell = IsAI(w) ? w->ai_result_work.attack_gpos : *SlgCursor_GetPos();
    if (!SlgRune_CheckUsableMagic(w->rune_id, m, u, &cell, w->magic_dir)) {
        SlgPTurn_SECall(SE_REFUSED);
        // A computer unit would be refused every frame: at the chant's
        // release it abandons the chant, otherwise it waits.
        if (IsAI(w)) {
            if (WaitType() == 3) {
                BackFromUseCell(w);
            } else {
                HideMagicAreas(w);
                AIWaits(w);
            }
        }
        return;
    }
    // The cell is stored because rune_cmode_efct2use puts the cursor back on it after a cancel,
    // and the player's confirmed cast reads it too.
    w->magic_base_gpos = cell;
    // For a player's direction magic the cursor stays where it was aimed, since the cell is just
    // the caster's own position.
    if (IsAI(w) || !dir_magic) SlgCursor_SetPos(&cell);
    rune_cmode_use2efct(w);
    if (IsAI(w))
        SlgUnit_SetMagicCursorInitPos(u, m);
    else
        SlgPTurn_SECall(SE_TARGET_DECIDED);
    // At the chant's release menu 8 is open and has to be closed first, so menu 9 is opened by the
    // pre step. Otherwise menu 9 opens right away.
    if (WaitType() == 3) {
        SlgMenu_EndLoop(8);
        Change(_pturn_rune_attack_menu_pre);
    } else {
        SlgPTurn_MenuDisp(w, 9, u);
        Change(_pturn_rune_attack_menu);
    }
}

// Chooses the way back by wait type first and then by rune_id. At the chant's release there is no
// menu to return to, so the cancel flag is set and the turn goes to the loop check. AbandonChant
// already hides the areas, so that branch leaves before HideMagicAreas below.
void BackFromUseCell(SLG_P_TURN_WORK* w) {
    const int u = w->unit_index;
    SlgFukidashi_InitIconOdoroki();
    if (WaitType() == 3) {
        w->status |= SLG_PTURN_ACT_CHANT_CANCEL;
        SlgMenu_EndLoop(8);
        AbandonChant(w);
        Change(_pturn_ai_loop_check);
        SlgTask_SetContinue(1);
        return;
    }
    HideMagicAreas(w);
    SlgMenu_EndLoop(8);
    if (w->rune_id == RUNE_ITEM) {
        SlgPTurn_MenuDisp(w, 2, u);
        Change(_pturn_item_menu_exec);
    } else if (w->rune_id != RUNE_SUPPORT) {
        SlgPTurn_MenuDisp(w, 1, u);
        Change(_pturn_rune_menu_exec);
    } else if (SlgUnit_GetCharaID(u, 0) == ITEM_SACK_CHARA) {
        SlgPTurn_MenuDisp(w, 2, u);
        w->is_item_sack = 1;
        Change(_pturn_item_menu_exec);
    } else {
        Change(_pturn_command_init);
    }
}

}  // namespace

int _pturn_rune_attack_menu_pre(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!SlgMenu_IsEnd(1)) return 0;
    SlgPTurn_MenuDisp(w, 9, w->unit_index);
    Change(_pturn_rune_attack_menu);
    return 0;
}

// ---------------------------------------------------------------------------
// The effect area and the confirmation.

int _pturn_rune_attack_menu(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index, m = w->magic_id;
    if (SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
        SlgFukidashi_InitIconOdoroki();
        SlgMenu_EndLoop(9);
        rune_cmode_efct2use(w);
        // At the chant's release menu 8 has to be opened again, but only after menu 9 has closed,
        // so the post step comes in between.
        Change(WaitType() == 3 ? _pturn_rune_attack_menu_post : _pturn_rune_attack_select);
        return 0;
    }
    if (!SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 1)) return 0;
    SlgFukidashi_InitIconOdoroki();
    SlgMenu_EndLoop(9);
    // The cell is copied before the cursor jumps back to the unit, so the cast does not depend on
    // where the cursor stands afterwards.
    SLGGRID_POS cell = IsAI(w) ? w->ai_result_work.attack_gpos : w->magic_base_gpos;
    SlgUnit_MagicUseAreaDispSwitch(u, m, 0);
    SlgUnit_MagicEffectAreaDispSwitch(u, m, w->magic_dir, 0);
    SlgUnit_SetCursorLimitMagicUseArea(u, m, 0);
    SlgCursor_SetUnitPos(u);
    SlgCamera_SetCursorMarginMode(0);
    SlgPTurn_CursorDisp(0);
    // An item_id below 1 means a rune magic, which costs one use at its level. An item is removed
    // instead, unless its trait says it is not consumed: the computer by item ID, the player from
    // the sack if the command menu's choice was SLG_MENUCOM_ATTACK, else by equip position.
    if (w->item_id < 1) {
        SlgUnit_DecMagicCount(u, w->rune_id, SlgUnit_GetMagicLevel(u, w->rune_id, m));
    } else if (!SlgItem_CheckTraitInfo(w->item_id, ITEM_TRAIT_NOT_CONSUMED)) {
        if (IsAI(w))
            SlgUnit_RemoveUseItem(u, w->item_id);
        else if (SlgMenu_GetSelect(0) == SLG_MENUCOM_ATTACK)
            SlgItem_SubItemSack(w->item_id, 1);
        else
            SlgUnit_RemoveUseItemByEquipPos(u, SlgMenu_GetSelectItemPos());
    }
    // The computer's attack_gpos is a target cell, so for a direction magic the caster's own cell
    // replaces it here.
    if (IsDirMagic(m)) cell = UnitPos(u);
    SLG_RUNE_WORK* start = SlgRune_SetStartInfo(w->rune_id, m, u, &cell, w->magic_dir);
    // Without start info no task is made, and _pturn_rune_attack_main then passes straight on.
    w->rune_task = start ? SlgTask_AddTaskMain(SLG_RUNE_TASK_PRI, SlgRune_TaskStart, start, nullptr) : nullptr;
    Change(_pturn_rune_attack_main);
    return 0;
}

int _pturn_rune_attack_menu_post(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!SlgMenu_IsEnd(9)) return 0;
    SlgPTurn_MenuDisp(w, 8, w->unit_index);
    Change(_pturn_rune_attack_select);
    return 0;
}

// Waits for the effect task and then records which kind of action the turn has used. rune_id
// decides first: an item whose magic is of type 4 still counts as an item. Only real runes are
// sorted by magic type.
int _pturn_rune_attack_main(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (w->rune_task && SlgTask_IsWait(w->rune_task)) return 0;
    if (w->rune_id == RUNE_ITEM) {
        w->status |= SLG_PTURN_ACT_ITEM;
    } else if (w->rune_id == RUNE_SUPPORT) {
        w->status |= SLG_PTURN_ACT_SUPPORT;
    } else {
        switch (gSlgMagicGetMagicType(w->magic_id)) {
        case 4: w->status |= SLG_PTURN_ACT_SUPPORT; break;
        case 3: w->status |= SLG_PTURN_ACT_UNITE; break;
        case 5: w->status |= SLG_PTURN_ACT_ITEM; break;
        default: w->status |= SLG_PTURN_ACT_RUNE; break;
        }
    }
    // The confirm step lifted only the use area's limit. The effect area's limit, set in
    // rune_cmode_use2efct, is lifted here.
    SlgUnit_SetCursorLimitMagicEfctArea(w->unit_index, w->magic_id, 0);
    SlgPTurn_CursorLock(1);
    _pturn_effect_end();
    Change(_pturn_ai_loop_check);
    return 0;
}

// After a rune or a unite attack the camera goes back to its mode from
// before the effect, looking at a unit the effect defeated.
void _pturn_effect_end() {
    SlgCamera_ReserveCursorMarginModeSet(0);
    SlgCamera_ReserveRestorePreEfctCameraMode();
    const int dead = _dead_check();
    // Unit index 0 is a valid result, so only negative values mean that nobody was defeated.
    if (dead >= 0) {
        SlgCamera_SetViewCursorMode(1);
        SlgCursor_SetUnitPos(dead);
    }
}

// ---------------------------------------------------------------------------
// Chant: the magic needs chant turns before it is released.

int _pturn_chant_select_pre(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    if (SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 0)) {
        SlgPTurn_MenuDisp(w, 5, u);
        SlgPTurn_SECall(SE_TARGET_DECIDED);
        rune_cmode_use2efct(w);
        w->magic_base_gpos = *SlgCursor_GetPos();
        SlgUnit_SetChantPos(u, &w->magic_base_gpos);
        Change(_pturn_chant_select);
    } else if (SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
        HideMagicAreas(w);
        SlgPTurn_MenuDisp(w, 1, u);
        w->status &= ~SLG_PTURN_ACT_CHANTING;
        Change(_pturn_rune_menu_exec);
    }
    return 0;
}

// Confirms the start of a chant. Nothing is cast here: the unit's wait begins, the start flag is
// set and the turn goes to the loop check. Cancel returns to the cell choice with the cursor modes
// switched back.
int _pturn_chant_select(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!SlgMenu_IsEnd(1)) return 0;
    const int u = w->unit_index;
    if (SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 1)) {
        HideMagicAreas(w);
        SlgPTurn_CursorDisp(1);
        SlgChant_StartWaitTurn(u, w->rune_id, w->magic_id);
        SlgMenu_EndLoop(5);
        SlgTask_SetWaitTime(IsTurnAI_GetWaitTime(w, 1.0f));
        w->status |= SLG_PTURN_ACT_CHANT_START;
        Change(_pturn_ai_loop_check);
    } else if (SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
        SlgMenu_EndLoop(5);
        rune_cmode_efct2use(w);
        Change(_pturn_chant_select_pre);
    }
    return 0;
}

// Asks on a later chant turn whether to go on. Going on stores the cell under the cursor as the
// new chant position and asks for confirmation through menu 7.
int _pturn_chant_endselect_continue(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    bool go_on;
    if (IsAI(w)) {
        // 6 continues; 7 and any other answer abandon, so the turn cannot stall.
        go_on = w->ai_result_work.action[0] == SLG_AI_ACTION_CHANT_CONTINUE;
    } else if (SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 0)) {
        go_on = true;
    } else if (SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
        go_on = false;
    } else {
        return 0;
    }
    if (go_on) {
        w->magic_base_gpos = *SlgCursor_GetPos();
        SlgUnit_SetChantPos(u, &w->magic_base_gpos);
        rune_cmode_use2efct(w);
        SlgMenu_EndLoop(6);
        Change(_pturn_chant_endselect2_pre);
        return 0;
    }
    AbandonChant(w);
    SlgMenu_EndLoop(6);
    // With the chant dropped, the unit's turn is not over: the player gets the command menu back,
    // unlike at the chant's release, where abandoning leads to the loop check.
    w->status &= ~SLG_PTURN_ACT_CHANTING;
    if (!IsAI(w)) {
        Change(_pturn_command_init);
        return 0;
    }
    // The main task ends and the AI plans the unit's turn again.
    w->is_ai_retry = 1;
    return 1;
}

// Menu 6 must have closed before menu 7 opens. _pturn_chant_endselect3 does the same in the other
// direction after a cancel.
int _pturn_chant_endselect2_pre(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!SlgMenu_IsEnd(6)) return 0;
    SlgPTurn_MenuDisp(w, 7, w->unit_index);
    Change(_pturn_chant_endselect2);
    return 0;
}

int _pturn_chant_endselect2(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 1)) {
        // The wait already running is left alone; only the continue flag is set, and the position
        // stored in _pturn_chant_endselect_continue stays in force.
        w->status |= SLG_PTURN_ACT_CHANT_CONTINUE;
        HideMagicAreas(w);
        SlgMenu_EndLoop(7);
        Change(_pturn_ai_loop_check);
    } else if (SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
        SlgMenu_EndLoop(7);
        rune_cmode_efct2use(w);
        Change(_pturn_chant_endselect3);
    }
    return 0;
}

int _pturn_chant_endselect3(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!SlgMenu_IsEnd(7)) return 0;
    SlgPTurn_MenuDisp(w, 6, w->unit_index);
    Change(_pturn_chant_endselect_continue);
    return 0;
}
