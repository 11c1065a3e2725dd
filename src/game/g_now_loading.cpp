/*
 * Decides each frame whether the loading indicator is due and queues a task that draws a picture
 * and an animated mark. gNowLoadingDraw runs the timers from gDataIsLoading and the frame time,
 * and the queued draw_now_loading_anime reads the resulting opacity from the shared loading_work.
 * Until texture_arrived reports that the indicator's own data is in, the task draws nothing.
 * gNowLoadingInit must come first, and gNowLoadingQuit frees the data.
 */
#include "src/game/g_now_loading.h"

#include <cmath>

#include "src/game/g_2d.h"
#include "src/game/g_ctrl2d.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_main.h"
#include "zu/zu_types.h"

namespace {

constexpr u_int DATA_NOW_LOADING = 12;
constexpr int MARK_DAR_ID = 50264;
constexpr float SHOW_AFTER = 4.0f;
// At FADE_RATE 10 a full fade takes 0.1 second, so this time just covers the fade-out.
constexpr float MIN_SHOW = 0.1f;
constexpr float FADE_RATE = 10.0f;
constexpr int LOAD_TAIL_FRAMES = 3;

const OBJECT2D_TEXINFO pictures[2] = {
    {18209, 0, 0, 336, 128},
    {18210, 0, 0, 336, 128},
};

struct LoadingWork {
    float load_timer;
    float disp_timer;
    float alpha_timer;
    float alpha;
    s16 disp_flag;
    s16 disp_count;
    s16 tex_flag;
    s16 type;
};
LoadingWork loading_work;

void texture_arrived(int status) {
    if (status == CALLBACK_DONE) loading_work.tex_flag = 1;
}

int draw_now_loading_anime(void*) {
    LoadingWork& w = loading_work;
    if (!w.tex_flag) return 0;
    if (OBJECT2D_W* obj = gObject2d_SearchWork()) {
        gObject2d_SetTexInfo(obj, &pictures[w.type & 1]);
        gObject2d_SetTextureBe(obj, 1);
        gObject2d_SetDrawPosType(obj, 0);
        gObject2d_SetPosXYZWH(obj, 304, 320, 0, 336, 128);
        gObject2d_SetColRGBA(obj, 128, 128, 128, static_cast<int>(w.alpha * 128.0f));
        gObject2d_Draw(obj);
        gObject2d_ClearWork(obj);
    }
    GCtrl2DSingleObj mark{};
    if (GCtrl2DSingleInitByDarID(&mark, MARK_DAR_ID)) {
        GCtrl2DSingleSetObjectOffsetPos(&mark, 560, 336);
        int frames = GCtrl2DSingleGetFrameNum(&mark);
        // The mark plays at 60 frames per second of elapsed time, whatever the frame rate: 0.5
        // seconds gives frame 30.
        int frame = static_cast<int>(std::lround(w.alpha_timer * 60.0f));
        w.alpha_timer += gGetDT();
        if (frames > 0) {
            if (frame >= frames) w.alpha_timer = 0.0f;
            frame %= frames;
        }
        GCtrl2DSingleSetAlpha(&mark, w.alpha);
        GCtrl2DSingleSetDataFrame(&mark, frame);
        GCtrl2DSingleDrawMain(&mark);
        GCtrl2DSingleDataQuit(&mark);
    }
    return 0;
}

}  // namespace

void gNowLoadingInit() {
    // Cleared before the load is queued, so a tex_flag set by the callback is not lost.
    loading_work = {};
    gDataLoad(FK_DAR, 0, DATA_NOW_LOADING);
    gDataLoadSyncSetCallback(0, texture_arrived);
    loading_work.disp_flag = 1;
}

void gNowLoadingQuit() {
    loading_work.disp_count = 0;
    // With tex_flag down, a draw task still queued returns before it touches the data freed below.
    loading_work.tex_flag = 0;
    loading_work.disp_flag = 0;
    gDataFree(DATA_NOW_LOADING);
}

void gNowLoadingDisp(int on) { loading_work.disp_flag = static_cast<s16>(on); }

void gNowLoadingDraw() {
    LoadingWork& w = loading_work;
    float dt = gGetDT();
    // A load that ends still counts for three more frames, so a short gap
    // between two loads does not restart the wait.
    int loading = gDataIsLoading();
    if (loading) w.disp_count = LOAD_TAIL_FRAMES;
    if (!w.disp_flag) w.disp_count = 0;
    if (w.disp_count >= 1)
        w.load_timer += dt;
    else
        w.load_timer = 0.0f;
    if (!loading && w.disp_count > 0) w.disp_count--;

    bool shown;
    if (w.load_timer >= SHOW_AFTER) {
        // Set again in every frame past the wait, so it runs down only once load_timer has gone
        // back to 0.
        w.disp_timer = MIN_SHOW;
        w.alpha += FADE_RATE * dt;
        if (w.alpha > 1.0f) w.alpha = 1.0f;
        shown = true;
    } else if (w.disp_timer > 0.0f) {
        w.disp_timer -= dt;
        w.alpha -= FADE_RATE * dt;
        if (w.alpha < 0.0f) w.alpha = 0.0f;
        shown = true;
    } else {
        shown = false;
    }
    if (shown) {
        gTaskAdd1(TID_FRONT, TLV_FRONT_0, draw_now_loading_anime, nullptr);
    } else {
        w.alpha = 0.0f;
        w.alpha_timer = 0.0f;
        // Picked again while hidden, so the picture does not change during a display.
        w.type = static_cast<s16>(Rand(2));
    }
}

int gNowLoadingIsShown() { return loading_work.load_timer >= SHOW_AFTER || loading_work.disp_timer > 0.0f; }
float gNowLoadingGetAlpha() { return loading_work.alpha; }
