/*
 * Runs up to six notice icons through a small state machine in the shared grid_w. SlgMenu_GridSet
 * claims a free slot and records it as the newest; SlgMenu_GridMain then slides, holds, fades and
 * frees each slot by elapsed time. SlgMenu_GridInit has to come first because it creates the
 * slots' 2D objects, but the clocks run even where an object is null.
 */
#include "src/game/slg/slg_menu_grid.h"

#include <cstring>

#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_menu_win_sub.h"
#include "src/game/sys/g_dt.h"

namespace {

constexpr int ICONS = 6;
constexpr float SLIDE = 0.2f, SHOWN = 1.0f, FADE = 0.2f;
constexpr int X_OUT = 640, Y = 96;

const OBJECT2D_TEXINFO info[4] = {
    {17356, 0, 0, 32, 32}, {17357, 0, 0, 32, 32}, {17358, 0, 0, 32, 32}, {17359, 0, 0, 32, 32}};

struct GRID_WORK {
    int new_icon;
    float timer[ICONS];
    short z[ICONS];
    // 0 is free, 1 slides in, 2 holds and 3 fades out; only a slot at 0 can be claimed.
    u8 step[ICONS];
    OBJECT2D_W* obj[ICONS];
};
GRID_WORK grid_w;

// Advances slot i's clock; at `limit` the slot moves on to step `next` with
// its clock cleared. The time within the step, at most `limit`.
float Advance(int i, float dt, float limit, u8 next) {
    float& timer = grid_w.timer[i];
    timer += dt;
    if (timer < limit) return timer;
    timer = 0.0f;
    grid_w.step[i] = next;
    // Returning the limit rather than the cleared clock lets the last frame land exactly on the
    // step's end position or alpha.
    return limit;
}

}  // namespace

void SlgMenu_GridInit() {
    std::memset(static_cast<void*>(&grid_w), 0, sizeof grid_w);
    for (OBJECT2D_W*& o : grid_w.obj) o = SlgWin_ObjCreate(&info[0], X_OUT, Y, 0, 0, 128);
}

void SlgMenu_GridQuit() {
    for (OBJECT2D_W*& o : grid_w.obj) SlgWin_ObjFree(&o);
    std::memset(static_cast<void*>(&grid_w), 0, sizeof grid_w);
}

void SlgMenu_GridSet(int grid_type) {
    const int mode = SlgGame_GetMode();
    if (mode != 0 && mode != 1) return;
    if (grid_type < 0 || grid_type > 3) return;
    for (int i = 0; i < ICONS; i++) {
        if (grid_w.step[i] != 0) continue;
        OBJECT2D_W* o = grid_w.obj[i];
        if (o) {
            gObject2d_SetTexInfo(o, &info[grid_type]);
            gObject2d_SetDispFlag(o, 1);
            gObject2d_SetColRGBA(o, 128, 128, 128, 128);
            gObject2d_SetPosXY(o, X_OUT, Y);
        }
        grid_w.timer[i] = 0.0f;
        grid_w.z[i] = 9;
        grid_w.step[i] = 1;
        grid_w.new_icon = i;
        return;
    }
    // Six icons on screen: this change shows none.
}

void SlgMenu_GridMain() {
    const float dt = gGetDT();
    for (int i = 0; i < ICONS; i++) {
        OBJECT2D_W* o = grid_w.obj[i];
        float& timer = grid_w.timer[i];
        switch (grid_w.step[i]) {
        case 1: {
            const float t = Advance(i, dt, SLIDE, 2);
            if (grid_w.step[i] == 2) grid_w.z[i] = 8;
            // 200 pixels a second for 0.2 s is 40 pixels, so x runs from 640 to 600.
            if (o) gObject2d_SetPosXY(o, X_OUT - static_cast<int>(5.0f * 40.0f * t), Y);
            break;
        }
        case 2:
            timer += dt;
            // An icon overtaken while still sliding finishes its slide first, since new_icon is
            // tested only here.
            if (timer >= SHOWN || grid_w.new_icon != i) {
                grid_w.step[i] = 3;
                timer = 0.0f;
            }
            break;
        case 3: {
            const float t = Advance(i, dt, FADE, 0);
            if (grid_w.step[i] == 0 && o) gObject2d_SetDispFlag(o, 0);
            // At t = 0.2 the alpha is 128 - 128 = 0.
            if (o) gObject2d_SetColRGBA(o, 128, 128, 128, 128 - static_cast<int>(5.0f * 128.0f * t));
            break;
        }
        default: continue;
        }
        if (o) gObject2dDraw(grid_w.z[i], o);
    }
}
