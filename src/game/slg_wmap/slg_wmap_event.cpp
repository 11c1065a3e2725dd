/*
 * Decides which town event, inn or bar a place offers and runs the visit to it as a step machine.
 * SlgWmap_EventMain is called each frame with the same event_no; a town event first asks for
 * confirmation, while the inn and bar start at once. The visit sets the row's flag, checks the
 * event, and then either waits for a self-running event or shows the facility picture and music
 * until the event ends. The state between frames lives in work, which is cleared at the first
 * step. Town music on channel 1 is paused while the facility's plays on channel 2.
 */
#include "src/game/slg_wmap/slg_wmap_event.h"

#include <cstddef>

#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_sound.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"
#include "zu/libc/zu_libc.h"

namespace {

// The row index is the event_no of a town event, so the order of rows matters to callers. The last
// row, with place_id -1, stops FirstRow.
const SlgWmap_EventData slg_wmap_event_data[] = {
    {512, 1, 3, 513},   {514, 2, 6, 515},   {530, 17, 8, 531}, {526, 13, 9, 527},
    {528, 20, 10, 529}, {532, 6, 11, 533}, {0, -1, 0, 0},
};
const SlgWmap_EventData slg_wmap_inn_data[] = {{516, 1, 1, 517}, {518, 2, 4, 519}, {0, -1, 0, 0}};
const SlgWmap_EventData slg_wmap_bar_data[] = {{520, 1, 2, 521}, {522, 2, 5, 523}, {524, 17, 7, 525}, {0, -1, 0, 0}};

// The end row is left out: 7 rows give 6 valid event numbers, 0 to 5.
constexpr int TOWN_EVENTS = static_cast<int>(sizeof slg_wmap_event_data / sizeof slg_wmap_event_data[0]) - 1;

// Picture and music of the screen keys: {key, value}.
constexpr int slg_wmap_event_tex_data[][2] = {{1, 16}, {6, 14}, {13, 13}, {17, 11}, {18, 15}, {20, 10}, {24, 12}, {25, 9}};
constexpr int slg_wmap_event_bgm_data[][2] = {{1, 1379},  {6, 1809},  {13, 1377}, {17, 1399},
                                              {18, 1378}, {20, 1397}, {24, 1376}, {25, 1375}};

enum {
    STEP_INIT_KAKUNIN = 0,
    STEP_INIT_KAKUNIN_OPEN = 1,
    STEP_INIT_KAKUNIN_SELECT = 2,
    STEP_INIT_KAKUNIN_CANSEL = 3,
    STEP_INIT_KAKUNIN_CLOSE = 4,
    STEP_INIT = 5,
    STEP_INIT_EVENT = 6,
    STEP_INIT_MAIN = 7,
    STEP_WAIT0 = 8,
    STEP_WAIT1 = 9,
    STEP_OPEN = 10,
    STEP_SELECT = 11,
    STEP_CLOSE = 12,
    STEP_CLOSE_CLOSE = 13,
    STEP_CLOSE_WAIT = 14,
    STEP_END = 15,
};

constexpr int CH_TOWN = 1, CH_FACILITY = 2;

struct EventWork {
    int status;     // the last event check
    int place_id;   // the screen key
    int attach_flag;
    MenuWindowData* menu_command;
    MenuWindowData* menu_titlebar;
    MenuWindowData* shoptex0;
    MenuWindowData* menu_dialog;
    // Starts as 1 and becomes 2 only when a self-running event has ended.
    int wmap_sub_result;
};

EventWork work;

// With gated set, a row whose gflag is not yet set is passed over and the search goes on, so a
// later row of the same place could still match. Ungated, the first row of the place wins whatever
// its flag.
int FirstRow(const SlgWmap_EventData* table, int place_id, bool gated) {
    for (int i = 0; table[i].place_id != -1; i++) {
        const SlgWmap_EventData& r = table[i];
        if (r.place_id != place_id) continue;
        if (!gated || r.gflag == 0 || gFlagGetValue(static_cast<u_int>(r.gflag))) return i;
    }
    return -1;
}

template <size_t N>
int ByKey(const int (&table)[N][2], int key) {
    for (const auto& row : table)
        if (row[0] == key) return row[1];
    return 0;
}

void SetFlag(int flag) {
    if (flag > 0) gFlagSetValue(static_cast<u_int>(flag), 1);
}

int Step(int event_no) {
    const int place = SlgWmap_GetPlaceID();
    switch (StepValue()) {
    case STEP_INIT_KAKUNIN:
        work = EventWork{};
        work.wmap_sub_result = 1;
        work.place_id = event_no == -1 ? SLG_WMAP_EVENT_KEY_INN : event_no == -2 ? SLG_WMAP_EVENT_KEY_BAR : place;
        if (event_no >= 0) {
            work.menu_dialog = SlgMenu_DialogInit(10, 33);
            StepNextValue();
            return 0;
        }
        // The inn and bar skip the question, so the town music is paused here; a town event pauses
        // it on the yes answer. A key without music of its own leaves the town music running.
        if (SlgWmap_GetEventBGM(work.place_id)) gSoundStreamPauseTime(CH_TOWN, 1, 0.5f);
        StepSetValue(STEP_INIT);
        return 0;
    case STEP_INIT_KAKUNIN_OPEN:
        if (SlgShop_DialogOpened(work.menu_dialog)) StepNextValue();
        return 0;
    case STEP_INIT_KAKUNIN_SELECT: {
        const int r = MenuWindowSub(work.menu_dialog);
        SlgMenu_DialogRemake(work.menu_dialog);
        if (r == 1) {
            if (SlgWmap_GetEventBGM(work.place_id)) {
                zulibc::printf("bgm0 pause 1\n");
                gSoundStreamPauseTime(CH_TOWN, 1, 0.5f);
            }
            MenuWindowSECallOK(work.menu_dialog);
            StepSetValue(STEP_INIT_KAKUNIN_CLOSE);
        } else if (r == 2 || r < 0) {
            MenuWindowSECallCancel(work.menu_dialog);
            StepSetValue(STEP_INIT_KAKUNIN_CANSEL);
        }
        return 0;
    }
    case STEP_INIT_KAKUNIN_CANSEL:
    case STEP_INIT_KAKUNIN_CLOSE:
        if (!SlgShop_DialogClosed(&work.menu_dialog)) return 0;
        // Declining ends the visit with result 1 before a flag has been set or a picture loaded.
        if (StepValue() == STEP_INIT_KAKUNIN_CANSEL) return work.wmap_sub_result;
        StepSetValue(STEP_INIT);
        return 0;
    case STEP_INIT:
        // The flag has to be set before gEventCheck, as the header says it is what starts the
        // script. The loaded event's type then decides the route: 1 to 5 runs without the facility
        // screen.
        SetFlag(event_no == -1   ? SlgWmap_GetTownInnFlag(place)
                : event_no == -2 ? SlgWmap_GetTownBarFlag(place)
                                 : SlgWmap_GetTownEventFlag(event_no));
        work.status = gEventCheck(1);
        if (const int type = gEventGetLoadEventType(); type >= 1 && type <= 5) StepSetValue(STEP_INIT_EVENT);
        else StepSetValue(STEP_INIT_MAIN);
        return 0;
    case STEP_INIT_EVENT:
        work.status = gEventCheck(1);
        if (work.status == 1) return 0;
        return work.wmap_sub_result = 2;
    case STEP_INIT_MAIN:
        work.menu_command = work.menu_titlebar = work.shoptex0 = nullptr;
        SlgWmapQuitDateMessage();
        // Place 2, row 1 of the town events, is in neither the picture nor the music table, so it
        // jumps to STEP_OPEN with shoptex0 null and attach_flag 0. STEP_END then has no textures
        // to release.
        if (const int tex = SlgWmap_GetEventTex(work.place_id)) {
            SlgShisetsu_LoadTex(tex);
            work.attach_flag = 1;
            StepNextValue();
        } else {
            StepSetValue(STEP_OPEN);
        }
        return 0;
    case STEP_WAIT0:
        if (gDataIsLoading()) return 0;
        StepNextValue();
        return 0;
    case STEP_WAIT1:
        SlgWmap_EventBGM(work.place_id, BGM_START);
        SlgShisetsu_SetTex();
        // Registered so that a reset during the visit also frees the textures; STEP_END detaches
        // it before freeing them itself.
        ResetFuncAttach(SlgShisetsu_FreeTex);
        work.shoptex0 = SlgShop_FacilityPictureInit();
        StepNextValue();
        return 0;
    case STEP_OPEN:
        if (!MenuWindowMoveOpen(work.shoptex0)) return 0;
        if (event_no >= 0) SlgMenu_SetTitlebar_TitleMsg(21, SlgWmap_GetTownEventName(event_no));
        else SlgMenu_SetTitlebar_TitleMsg(10, event_no == -1 ? 122 : 123);
        SlgMenu_SetTitlebar_KeyMsg(9, 0);
        StepNextValue();
        return 0;
    case STEP_SELECT:
        // Status 1 means the event is still running and keeps this step. Status 0 and 2 both close
        // the screen, but STEP_CLOSE_WAIT treats them differently.
        work.status = gEventCheck(1);
        if (work.status == 0) SlgWmap_EventBGM(work.place_id, BGM_START);
        if (work.status == 0 || work.status == 2) StepNextValue();
        return 0;
    case STEP_CLOSE:
        gSoundStreamFadeoutTime(CH_FACILITY, 1.0f);
        StepNextValue();
        return 0;
    case STEP_CLOSE_CLOSE:
        if (!MenuWindowMoveClose(work.shoptex0)) return 0;
        StepNextValue();
        return 0;
    case STEP_CLOSE_WAIT:
        // The facility stream must have faded out before the town stream is released, so the two
        // do not overlap. Only status 2 releases it here; after status 0 channel 1 stays paused
        // when this screen ends.
        if (gSoundStreamIsPlaying(CH_FACILITY)) return 0;
        if (work.status == 2) {
            zulibc::printf("bgm0 pause off\n");
            gSoundStreamPauseTime(CH_TOWN, 0, 0.5f);
        }
        StepNextValue();
        return 0;
    case STEP_END:
        MenuWindowFree(work.shoptex0);
        work.shoptex0 = nullptr;
        if (work.attach_flag) {
            ResetFuncDetach(SlgShisetsu_FreeTex);
            SlgShisetsu_FreeTex();
            work.attach_flag = 0;
        }
        SlgWmapInitDateMessage();
        return work.wmap_sub_result;
    }
    return 0;
}

}  // namespace

int SlgWmap_CheckEvent(int place_id) { return FirstRow(slg_wmap_event_data, place_id, true); }
int SlgWmap_CheckInn(int place_id) { return FirstRow(slg_wmap_inn_data, place_id, true); }
int SlgWmap_CheckBar(int place_id) { return FirstRow(slg_wmap_bar_data, place_id, true); }

int SlgWmap_GetTownEventName(int evno) {
    return evno >= 0 && evno < TOWN_EVENTS ? slg_wmap_event_data[evno].name_id : 0;
}

int SlgWmap_GetTownEventFlag(int evno) {
    return evno >= 0 && evno < TOWN_EVENTS ? slg_wmap_event_data[evno].event_flag : 0;
}

// Ungated, unlike SlgWmap_CheckInn: the flag is wanted for a visit already chosen. Place 2 gives
// 519 even while flag 518 is clear.
int SlgWmap_GetTownInnFlag(int place_id) {
    const int i = FirstRow(slg_wmap_inn_data, place_id, false);
    return i < 0 ? 0 : slg_wmap_inn_data[i].event_flag;
}

int SlgWmap_GetTownBarFlag(int place_id) {
    const int i = FirstRow(slg_wmap_bar_data, place_id, false);
    return i < 0 ? 0 : slg_wmap_bar_data[i].event_flag;
}

int SlgWmap_GetEventTex(int key) { return ByKey(slg_wmap_event_tex_data, key); }
int SlgWmap_GetEventBGM(int key) { return ByKey(slg_wmap_event_bgm_data, key); }

// BGM_START lets a running event's own music replace the table's, and plays nothing when the
// number is 0. BGM_RESTART looks at the table alone and leaves the stream untouched if that music
// is already on it, so it does not begin again.
void SlgWmap_EventBGM(int key, int mode) {
    int bgm = SlgWmap_GetEventBGM(key);
    if (mode == BGM_START) {
        if (gEventCheck(0) == 1) {
            const int own = gEventGetEventBGM(gEventGetCurrentEventID());
            if (own >= 0) bgm = own;
        }
        if (bgm > 0) gSoundStreamPlay(CH_FACILITY, bgm);
    } else if (mode == BGM_RESTART && gSoundStreamGetPlayStrNo(CH_FACILITY) != bgm) {
        if (gSoundStreamIsPlaying(CH_FACILITY)) gSoundStreamFadeoutTime(CH_FACILITY, 0.5f);
        gSoundStreamPlay(CH_FACILITY, bgm);
    }
}

int SlgWmap_EventMain(int event_no) {
    return SlgShop_StepBelow([event_no] { return Step(event_no); });
}
