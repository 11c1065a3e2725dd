/*
 * Shows the rumours on offer at the party's place and has the chosen one told. A table generated
 * at compile time ties each rumour to a place, a flag that makes it available, a title and a flag
 * that sets off the telling. One filter over that table serves both the count the town menu asks
 * for and the rows of the list, so the two agree. The step machine opens the list, sets the
 * telling flag of the chosen row, waits for the event to end, then rebuilds and reopens the list
 * until the player cancels.
 */
#include "src/game/slg_wmap/slg_wmap_uwasa.h"

#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_message.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/sys/s_step.h"

namespace {

// 43 rumours: flags 256, 258, ... with the telling flag one above, titles
// 1..43, grouped by place.
struct UwasaTable {
    SlgWmap_UwasaData rows[44];
    constexpr UwasaTable() : rows() {
        constexpr struct {
            s16 place;
            int rows;
        } places[] = {{2, 4}, {13, 4}, {1, 5}, {6, 3}, {3, 3}, {17, 3}, {18, 3}, {20, 3}, {5, 5}, {8, 4}, {7, 3}, {9, 3}};
        int i = 0;
        // i runs on across the places, so flags and titles follow from the position: the first row
        // of place 13 is i = 4, with flag 264, title 5 and telling flag 265. Changing an earlier
        // count shifts everything behind it.
        for (const auto& p : places) {
            for (int k = 0; k < p.rows; k++, i++) {
                const s16 gflag = static_cast<s16>(256 + 2 * i);
                rows[i] = {gflag, p.place, static_cast<s16>(i + 1), static_cast<s16>(gflag + 1)};
            }
        }
        // Ends the table; Offered stops at place -1.
        rows[i] = {0, -1, 0, 0};
    }
};
constexpr UwasaTable slg_wmap_uwasa_table;
const SlgWmap_UwasaData* const slg_wmap_uwasa_data = slg_wmap_uwasa_table.rows;
// Checks the last of the 43 rows: 256 + 2 * 42 = 340.
static_assert(slg_wmap_uwasa_table.rows[42].gflag == 340 && slg_wmap_uwasa_table.rows[42].place_id == 9);

enum {
    STEP_INIT = 0,
    STEP_MENU_MODE = 1,
    STEP_MENU_OPEN = 2,
    STEP_MENU_SELECT = 3,
    STEP_MENU_UWASA = 4,
    STEP_MENU_CLOSE = 5,
    STEP_END = 6,
};

constexpr int MSG_UWASA = 20;
constexpr int MSG_UWASA_DAR = 14503;

struct UwasaWork {
    MenuWindowData* menu_uwasa;
    // Must have room for SLG_WMAP_UWASA_MAX entries, as Offered hands out positions up to that
    // limit.
    MenuItemWork menu_item_tbl[9];
};

UwasaWork work;

// Calls f(row) for each rumour the party's place offers now, as many as the
// list has positions.
template <class F>
int Offered(F f) {
    const int place = SlgWmap_GetPlaceID();
    int n = 0;
    for (int i = 0; slg_wmap_uwasa_data[i].place_id != -1 && n < SLG_WMAP_UWASA_MAX; i++) {
        const SlgWmap_UwasaData& r = slg_wmap_uwasa_data[i];
        if (r.place_id != place) continue;
        if (r.gflag != 0 && !gFlagGetValue(static_cast<u_int>(r.gflag))) continue;
        f(n++, r);
    }
    return n;
}

int Step() {
    switch (StepValue()) {
    case STEP_INIT:
        gMessageSetDarAddress(MSG_UWASA, MSG_UWASA_DAR);
        StepNextValue();
        [[fallthrough]];
    case STEP_MENU_MODE: {
        const int scene = gEventCheck(1);
        if (scene == 1) return 0;
        // Built even when an event ends the screen, because the close step needs a window to slide
        // out and free.
        work.menu_uwasa = SlgWmap_UwasaInit();
        StepSetValue(scene == 2 ? STEP_MENU_CLOSE : STEP_MENU_OPEN);
        if (scene == 2) return 0;
        [[fallthrough]];
    }
    case STEP_MENU_OPEN:
        if (!MenuWindowMoveOpen(work.menu_uwasa)) return 0;
        SlgMenu_SetTitlebar_TitleMsg(10, 42);
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepSetValue(STEP_MENU_SELECT);
        return 0;
    case STEP_MENU_SELECT: {
        if (!SlgShop_SceneGoesOn(STEP_MENU_CLOSE)) return 0;
        const int r = MenuWindowSub(work.menu_uwasa);
        if (r < 0) {
            MenuWindowSECallCancel(work.menu_uwasa);
            StepSetValue(STEP_MENU_CLOSE);
        } else if (r > 0 && r <= SLG_WMAP_UWASA_MAX) {
            const MenuItemWork& e = work.menu_item_tbl[r - 1];
            if (e.id == 0) {
                MenuWindowSECallError(work.menu_uwasa);
                return 0;
            }
            SlgMenu_SetTitlebar_TitleMsg(MSG_UWASA, 0);
            SlgMenu_SetTitlebar_KeyMsg(9, 3);
            // The entry's id is the telling flag. Nothing else is passed on; the next step just
            // watches gEventCheck.
            gFlagSetValue(static_cast<u_int>(e.id), 1);
            MenuWindowSECallOK(work.menu_uwasa);
            StepSetValue(STEP_MENU_UWASA);
        }
        return 0;
    }
    case STEP_MENU_UWASA: {
        // Called each frame to keep the list sliding out; the event check alone decides when to go
        // on.
        MenuWindowMoveClose(work.menu_uwasa);
        const int scene = gEventCheck(1);
        if (scene == 2) {
            StepSetValue(STEP_MENU_CLOSE);
        } else if (scene == 0) {
            // The told rumour may have changed what the place offers.
            SlgWmap_UwasaRemake(work.menu_uwasa);
            StepSetValue(STEP_MENU_OPEN);
        }
        return 0;
    }
    case STEP_MENU_CLOSE:
        if (!MenuWindowMoveClose(work.menu_uwasa)) return 0;
        StepNextValue();
        [[fallthrough]];
    case STEP_END:
        MenuWindowFree(work.menu_uwasa);
        work.menu_uwasa = nullptr;
        return 1;
    }
    return 0;
}

}  // namespace

// Capped at the list's size; 0 keeps the talk entry out of the town menu.
int SlgWmap_GetUwasaNum() {
    return Offered([](int, const SlgWmap_UwasaData&) {});
}

MenuWindowData* SlgWmap_UwasaInit() {
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    SlgWmap_UwasaRemake(menu);
    return menu;
}

// Fills the one shared entry table, which the select step reads by row, so only one such list can
// be in use at a time.
void SlgWmap_UwasaRemake(MenuWindowData* menu_uwasa) {
    const int n = Offered([](int i, const SlgWmap_UwasaData& r) {
        work.menu_item_tbl[i] = {1, MSG_UWASA, r.name_id, r.event_id, 0};
    });
    // Titles centred on x 110 - (item x) / 2 of the rows at x -16.
    SlgShop_CommandRows(menu_uwasa, work.menu_item_tbl, n, 224, 118, -256);
}

int SlgWmap_UwasaMain() { return SlgShop_StepBelow(Step); }
