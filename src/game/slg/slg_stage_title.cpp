/*
 * Runs the stage opening and the stand-alone condition panels as two step machines over one shared
 * record, st. An Init call builds the picture objects, a Main call made once a frame moves the
 * timers and queues the drawing, and a Quit call frees the objects. The opening passes through
 * steps 0, 1, 4, 5, 6, 7 and 8, with the screen faded to black between the camera flight and the
 * panels. Both machines use the same step and panel slots, so one has to end before the other
 * starts.
 */
#include "src/game/slg/slg_stage_title.h"

#include <cstring>

#include "src/game/g_event_camera.h"
#include "src/game/g_font.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_message.h"
#include "src/game/g_sound.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_menu_info.h"
#include "src/game/slg/slg_menu_win_sub.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_reset_func.h"

namespace {

constexpr int MAP_FIRST = 314, MAP_COUNT = 48;
constexpr int MSG_CONDITION = 18;
constexpr int SE_CLOSE = 14;
// The maps with a title card, in the order of their textures and data files.
const int title_maps[32] = {315, 317, 324, 325, 326, 327, 330, 331, 332, 333, 334,
                            335, 336, 337, 338, 339, 340, 341, 342, 343, 344, 345,
                            351, 352, 353, 354, 355, 356, 357, 358, 359, 360};
// Card k takes texture 18088 + k and data file 376 + k, so the order of title_maps must not
// change: map 324 is k = 2 and gets texture 18090 and file 378.
constexpr int TITLE_TEX = 18088, TITLE_FILE = 376;
const OBJECT2D_TEXINFO terms_tinfo[2] = {{18121, 0, 0, 512, 160}, {18120, 0, 0, 512, 160}};

struct ST_WINDOW {
    OBJECT2D_W* obj_ita;
    int alpha;
    float timer;
    int step;
};

struct StageTitleStatic {
    ST_WINDOW st_win;
    ST_WINDOW st_terms[2];
    int file_map_id;
    int step;
    float camera_timer;
    int title_running;   // the opening (not the stage command's panels) is shown
    int title_file;      // the title data file queued, -1 when none
    GMessageData text;
};
StageTitleStatic st;

// The card number k (0..31) of a map, -1 for a map without one.
int TitleCard(int map_id) {
    for (int k = 0; k < 32; k++)
        if (title_maps[k] == map_id) return k;
    return -1;
}

int Alpha(float t) { return static_cast<int>(128.0f * t); }

void SetAlpha(ST_WINDOW* w, int a) {
    // The value is kept even without an object, because draw reads the alpha of panel 0 for the
    // condition text.
    w->alpha = a;
    if (w->obj_ita) gObject2d_SetColRGBA(w->obj_ita, 128, 128, 128, a);
}

void TermsBuild(int disp) {
    for (int k = 0; k < 2; k++) {
        st.st_terms[k] = ST_WINDOW{};
        st.st_terms[k].obj_ita = SlgWin_ObjCreate(&terms_tinfo[k], 64, 64 + 160 * k, 0, disp, 128);
        st.st_terms[k].alpha = 128;
    }
}

void TermsFree() {
    for (ST_WINDOW& w : st.st_terms) {
        SlgWin_ObjFree(&w.obj_ita);
        w = ST_WINDOW{};
    }
}

void TermsShow() {
    for (ST_WINDOW& w : st.st_terms)
        if (w.obj_ita) gObject2d_SetDispFlag(w.obj_ita, 1);
}

// Both panels fade with panel 0's clock; true once it has run out.
bool TermsFade() {
    // The clock is also the opacity, so it is stopped at 0 before Alpha converts it; half a second
    // left gives 64.
    st.st_terms[0].timer -= gGetDT();
    const bool out = st.st_terms[0].timer <= 0.0f;
    if (out) st.st_terms[0].timer = 0.0f;
    for (ST_WINDOW& w : st.st_terms) SetAlpha(&w, Alpha(st.st_terms[0].timer));
    return out;
}

void TermsClose(float time) {
    for (ST_WINDOW& w : st.st_terms) w.timer = time;
}

bool NewPress() { return gPadPushF(0, 0) || gPadPushF(0, 1); }

void Condition(int msg_id, int y, const zuCVec* col) {
    gMessageDrawDirectSetColor(&st.text, MSG_CONDITION, msg_id, 320, y, 1.0f, 1.0f, 0, 3, col);
}

int draw(void*) {
    const int stage = SlgGameWork_GetStageID();
    const zuCVec* rgb = GFontGetColorRGBfromType(0);
    zuCVec col = *rgb;
    if (st.title_running && st.st_win.obj_ita) gObject2d_Draw(st.st_win.obj_ita);
    OBJECT2D_W* p0 = st.st_terms[0].obj_ita;
    // Panel 0 decides for both panels and their text, so none of them is drawn while the opening
    // still keeps them hidden.
    if (p0 && gObject2d_DispOnFlag(p0)) {
        for (ST_WINDOW& w : st.st_terms)
            if (w.obj_ita) gObject2d_Draw(w.obj_ita);
        col.w = static_cast<u8>(st.st_terms[0].alpha);
        // The panels start at y 64 and 224, which puts either text 100 below the top of its panel.
        Condition(SlgStage_GetWinConditionMsgID(stage), 164, &col);
        Condition(SlgStage_GetLoseConditionMsgID(stage), 324, &col);
        gMessageSetFontType(0);
    }
    return 1;
}

void AddDraw() { gTaskAdd(TID_2D, TLV_2D_3, draw, nullptr); }

void CardFade(float dt) {
    ST_WINDOW& w = st.st_win;
    w.timer += dt;
    if (w.timer > 1.0f) w.timer = 1.0f;
    SetAlpha(&w, Alpha(w.timer));
}

// Also attached as a reset handler at the start of the opening. Setting title_file to -1 makes a
// second call free nothing.
void Tini() {
    if (st.title_file >= 0) gDataFree(static_cast<u_int>(st.title_file));
    st.title_file = -1;
    ResetFuncDetach(Tini);
}

}  // namespace

void SlgStage_TitleStartInit() {
    std::memset(static_cast<void*>(&st), 0, sizeof st);
    // Zero would pass for a queued file in Tini, so -1 is set straight after the clearing.
    st.title_file = -1;
    st.file_map_id = SlgGameWork_GetMapID() - MAP_FIRST;
    // Maps outside the table or without a card show none and load nothing.
    const int k = st.file_map_id >= 0 && st.file_map_id < MAP_COUNT ? TitleCard(st.file_map_id + MAP_FIRST) : -1;
    if (k >= 0) {
        const OBJECT2D_TEXINFO t = {static_cast<u32>(TITLE_TEX + k), 0, 0, 512, 160};
        st.st_win.obj_ita = SlgWin_ObjCreate(&t, 64, 64, 0, 1, 0);
        st.title_file = TITLE_FILE + k;
        gDataLoad(2, 0, static_cast<u_int>(st.title_file));
    }
    TermsBuild(0);
    st.step = 0;
    st.title_running = 1;
    SlgMenu_SetUnitInfoDisp(0);
    ResetFuncAttach(Tini);
}

int SlgStage_TitleStartMain() {
    const float dt = gGetDT();
    switch (st.step) {
    case 0: {
        SlgCamera_SetNoUpdateMode(1);
        SlgCamera_StageIntroductionInit();
        SlgGame_SupprtItemDispSwitch(0);
        SlgUnit_SetCostMapMakeMode(0);
        gEventCameraSelect(0);
        void* cam = gMapSceneGetEventCameraData();
        gEventCameraSet(cam, cam ? static_cast<int>(DarDataSizeAt(cam)) : 0);
        st.camera_timer = 0.0f;
        gEventCameraExecTime(0.0f);
        st.step = 1;
        break;
    }
    case 1:
        st.camera_timer += dt;
        if (gEventCameraExecTime(st.camera_timer)) {
            zuGraphicFadeout(30, 0, 0, 0, 0);
            st.step = 4;
        }
        CardFade(dt);
        // A press counts once the card has faded in fully, after one second. The step is tested
        // again so that a fade begun by the camera's end is not begun twice in one frame.
        if (st.step == 1 && st.st_win.timer >= 1.0f && NewPress()) {
            zuGraphicFadeout(30, 0, 0, 0, 0);
            st.step = 4;
        }
        break;
    case 4:
        // The camera keeps moving while the card fades out. If the flight ended early the card
        // timer is still below 1, and the fade-out takes that much less time.
        st.camera_timer += dt;
        gEventCameraExecTime(st.camera_timer);
        st.st_win.timer -= dt;
        if (st.st_win.timer <= 0.0f) {
            st.st_win.timer = 0.0f;
            st.step = 5;
        }
        SetAlpha(&st.st_win, Alpha(st.st_win.timer));
        break;
    case 5:
        // The settings of step 0 are turned back and the panels shown once the screen is black, so
        // the switch to the battle view is not seen.
        if (zuGraphicIsFadeoutEnd()) {
            SlgCamera_SetNoUpdateMode(0);
            SlgGame_SupprtItemDispSwitch(1);
            SlgGame_SetMode(0);
            SlgUnit_SetCostMapMakeMode(1);
            zuGraphicFadeinTime(0.5f);
            TermsShow();
            st.step = 6;
        }
        break;
    case 6:
        if (NewPress()) {
            TermsClose(1.0f);
            st.step = 7;
        }
        break;
    case 7:
        if (TermsFade()) {
            st.step = 8;
            gEventCameraReset();
            Tini();
            AddDraw();
            return 1;
        }
        break;
    default: break;
    }
    AddDraw();
    return st.step == 8 ? 1 : 0;
}

void SlgStage_TitleStartQuit() {
    SlgWin_ObjFree(&st.st_win.obj_ita);
    TermsFree();
    st.title_running = 0;
}

void SlgStage_OptionTermsInit() {
    // Panels left from an earlier use are freed first, since TermsBuild overwrites their pointers.
    TermsFree();
    TermsBuild(1);
    st.title_running = 0;
    st.step = 0;
}

int SlgStage_OptionTermsMain() {
    switch (st.step) {
    case 0:
        if (gPadPushF(0, 1)) {
            gSoundSECall(SE_CLOSE);
            TermsClose(1.0f / 3.0f);
            st.step = 1;
        }
        break;
    case 1:
        // The frame that ends the fade still returns 0; the next call finds step 2 and returns 1.
        if (TermsFade()) st.step = 2;
        break;
    default: return 1;
    }
    AddDraw();
    return 0;
}

void SlgStage_OptionTermsQuit() { TermsFree(); }
