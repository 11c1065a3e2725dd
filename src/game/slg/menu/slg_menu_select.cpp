/*
 * Runs the battle list from which a unit picks a mount, with the unit on the map wearing the mount
 * under the cursor. Init clears one shared work record and builds the rows; the per-frame call
 * then moves through the open, ride, select and cancel steps kept in that record. A cursor move
 * takes the shown mount off at once, and the ride step puts the next one on when no data is
 * loading. Quit reads the choice from the same record, so Init has to come first and only one list
 * can be up at a time.
 */
#include "src/game/slg/menu/slg_menu_select.h"

#include "src/game/menu/menu_window_tex.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_change.h"
#include "src/game/sys/g_dataload.h"

namespace {

SlgMenu_SelectRideon_Data SlgMenu_SelectRideon_Work;

constexpr int norimono_tbl[SLG_RIDE_CHARA_NUM] = {0, 1, 2, 3, 4, 5};
constexpr int TEX_BASE = 16440, TEX_CURSOR = 16441, TEX_RIDE1 = 16438, TEX_RIDE2 = 16439;
constexpr int MSG_CHARA_NAME = 4, NAME_FONT = 3;

int MountAt(int t, int unit_index) {
    const int id = SlgRide_GetCharaID(norimono_tbl[t]);
    // The id test comes first so that the ride check is not asked about character 0. A missing
    // character and one the unit may not ride both give 0.
    return id != 0 && SlgRide_CheckAbleRideOnCharaID(unit_index, id) ? id : 0;
}

void PutOn(int unit, int mount) {
    SlgUnit_RideStart(unit, mount, 1);
    SlgUnit_RideEnd(unit, 1);
}

void TakeOff(int unit, int mount) {
    SlgUnit_RideStart(unit, mount, 0);
    SlgUnit_RideEnd(unit, 0);
}

int Row(const SlgMenu_SelectRideon_Data& d) { return d.menu_item ? d.menu_item->menu_y_base + d.menu_item->cursor_y : 0; }

// 8 is the size of rideon_id. Rows past the end of the list read 0, because Init clears the record
// before the list is filled.
int MountOfRow(const SlgMenu_SelectRideon_Data& d, int row) { return row >= 0 && row < 8 ? d.rideon_id[row] : 0; }

// The slide in; then the opening mount comes off so that the one under the
// cursor is put on through the ride step, models loaded first.
int OpenStep(SlgMenu_SelectRideon_Data& d) {
    if (!MenuWindowMoveOpen(d.menu_item)) return 0;
    if (d.chara_id_sub_bk > 0) TakeOff(d.unit_index, d.chara_id_sub_bk);
    d.cursor_no = static_cast<short>(Row(d));
    d.chara_id_sub_now = MountOfRow(d, d.cursor_no);
    d.step = d.chara_id_sub_now != 0 ? SLGMENU_SELECTRIDEON_STEP_RIDE : SLGMENU_SELECTRIDEON_STEP_SELECT;
    return 1;
}

int SelectStep(SlgMenu_SelectRideon_Data& d) {
    const int result = MenuWindowSub(d.menu_item);
    const int row = Row(d);
    // A cursor move is handled before a confirm or cancel of the same frame, which is then
    // dropped, so a choice counts only while the cursor rests on the row last seen.
    if (row != d.cursor_no) {
        if (d.chara_id_sub_now > 0) TakeOff(d.unit_index, d.chara_id_sub_now);
        d.cursor_no = static_cast<short>(row);
        d.chara_id_sub_now = MountOfRow(d, row);
        d.step = SLGMENU_SELECTRIDEON_STEP_RIDE;
        return 0;
    }
    if (result > 0) {
        d.return_id = MountOfRow(d, row);
        return d.return_id > 0 ? d.return_id : 0;
    }
    if (result < 0) {
        // If the opening mount is the one shown it stays on, and the cancel step has nothing to
        // put back. Otherwise the 0 set here tells that step to restore it.
        if (d.chara_id_sub_now != d.chara_id_sub_bk) {
            if (d.chara_id_sub_now > 0) TakeOff(d.unit_index, d.chara_id_sub_now);
            d.chara_id_sub_now = 0;
        }
        d.step = SLGMENU_SELECTRIDEON_STEP_CANCEL;
    }
    return 0;
}

}  // namespace

int SlgMenu_GetRideonNum(int unit_index) {
    int n = 0;
    for (int t = 0; t < SLG_RIDE_CHARA_NUM; t++) n += MountAt(t, unit_index) != 0;
    return n;
}

int SlgMenu_SelectRideon_GetRCharaNo(int rchara_no) {
    return rchara_no >= 0 && rchara_no < SLG_RIDE_CHARA_NUM ? norimono_tbl[rchara_no] : 0;
}

int SlgMenu_SelectRideon_GetRCharaID(int cursor) { return MountOfRow(SlgMenu_SelectRideon_Work, cursor); }

MenuWindowData* SlgMenu_DispRideonInit(int unit_index, int dx, int dy) {
    SlgMenu_SelectRideon_Data& d = SlgMenu_SelectRideon_Work;
    MenuWindowData* w = MenuWindowCreateTextureCursorBase(TEX_BASE, TEX_CURSOR, 0, 0);
    const int width = MenuWindowGetTextureW(TEX_BASE);
    int k = 0;
    for (int t = 0; t < SLG_RIDE_CHARA_NUM; t++) {
        const int id = MountAt(t, unit_index);
        if (id == 0) continue;
        // k counts accepted mounts only, so the rows are packed: if just entries 0 and 3 can be
        // ridden they become rows 0 and 1, at y 96 and 128 for dy 0.
        d.rideon_id[k] = id;
        const int y = dy + 96 + 32 * k;
        MenuWindowData* row = MenuWindowCreateTextureCursor(w, 0, static_cast<s8>(k), static_cast<s16>(dx - 16), static_cast<s16>(y));
        // Each row starts 48 further left than the one above it, which staggers the slide in.
        row->x_start = row->rx = static_cast<float>(-16 - (width + 48 * k));
        row->y_start = row->ry = static_cast<float>(y);
        MenuWindowSetMessageID(row, MSG_CHARA_NAME, SlgData_GetCharaNameID(id), 100, 8)->font_type = NAME_FONT;
        const int type = SlgRide_GetRideTypeFromRideCharaID(id);
        if (type == 1) MenuWindowSetTextureAuto(row, TEX_RIDE1, 264, 4);
        if (type == 2) MenuWindowSetTextureAuto(row, TEX_RIDE2, 264, 4);
        k++;
    }
    if (k == 0) {
        MenuWindowFree(w);
        return nullptr;
    }
    w->cursor_x_num = 1;
    w->cursor_x_max = 1;
    w->cursor_y_num = static_cast<s8>(k);
    w->cursor_y_max = static_cast<s16>(k);
    MenuWindowSetCursorOn(w, WINCUR_TEX_WINDOW);
    MenuWindowSetSE(w, 2);
    return w;
}

int SlgMenu_SelectRideon_Init(int unit_index) {
    SlgMenu_SelectRideon_Data& d = SlgMenu_SelectRideon_Work;
    d = {};
    d.unit_index = unit_index;
    d.return_id = -1;
    d.menu_item = SlgMenu_DispRideonInit(unit_index, 0, 0);
    if (!d.menu_item) return 0;
    d.chara_id = SlgUnit_GetCharaID(unit_index, 0);
    // Both start alike; chara_id_sub_bk then stays fixed for a cancel while chara_id_sub_now
    // follows the cursor.
    d.chara_id_sub_now = d.chara_id_sub_bk = SlgUnit_GetCharaID(unit_index, 1);
    d.step = SLGMENU_SELECTRIDEON_STEP_OPEN;
    return 1;
}

int SlgMenu_SelectRideon_Open() {
    SlgMenu_SelectRideon_Data& d = SlgMenu_SelectRideon_Work;
    if (!d.menu_item) return 1;
    return d.step == SLGMENU_SELECTRIDEON_STEP_OPEN ? OpenStep(d) : 1;
}

int SlgMenu_SelectRideon() {
    SlgMenu_SelectRideon_Data& d = SlgMenu_SelectRideon_Work;
    // Cleared on every call, so SlgMenu_SelectRideon_Change has to be asked after this call and
    // before the next.
    d.change = 0;
    if (!d.menu_item) return -1;
    switch (d.step) {
    case SLGMENU_SELECTRIDEON_STEP_OPEN:
        OpenStep(d);
        return 0;
    case SLGMENU_SELECTRIDEON_STEP_RIDE:
        if (gDataIsLoading()) return 0;
        PutOn(d.unit_index, d.chara_id_sub_now);
        d.change = 1;
        d.step = SLGMENU_SELECTRIDEON_STEP_SELECT;
        return SelectStep(d);
    case SLGMENU_SELECTRIDEON_STEP_SELECT:
        return SelectStep(d);
    case SLGMENU_SELECTRIDEON_STEP_CANCEL:
        if (gDataIsLoading()) return 0;
        if (d.chara_id_sub_now == 0 && d.chara_id_sub_bk > 0) {
            PutOn(d.unit_index, d.chara_id_sub_bk);
            d.chara_id_sub_now = d.chara_id_sub_bk;
        }
        d.return_id = -1;
        return -1;
    default:
        return 0;
    }
}

int SlgMenu_SelectRideon_Change() { return SlgMenu_SelectRideon_Work.change; }

int SlgMenu_SelectRideon_Close() {
    MenuWindowData* w = SlgMenu_SelectRideon_Work.menu_item;
    return w ? MenuWindowMoveClose(w) : 1;
}

int SlgMenu_SelectRideon_Quit() {
    SlgMenu_SelectRideon_Data& d = SlgMenu_SelectRideon_Work;
    // The window is freed only after the slide out has finished; until then the caller gets 0 and
    // calls again.
    if (!SlgMenu_SelectRideon_Close()) return 0;
    MenuWindowFree(d.menu_item);
    d.menu_item = nullptr;
    return d.return_id;
}
