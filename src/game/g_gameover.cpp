/*
 * Runs the screen after a lost battle as a step machine: load, let a pen write two options, take
 * the player's choice, then fade out towards the answer. gGameOver advances it by one frame per
 * call and answers GAMEOVER_SHOWN until the last step. Its steps move timers, flags and positions
 * in the shared work d, and the draw tasks added after loading read them to show the movie,
 * panels, texts and picture. While the options are written, a pen machine and a text machine run
 * side by side, the text waiting for the pen.
 */
#include "src/game/g_gameover.h"

#include <cmath>
#include <numbers>

#include "src/game/g_2d.h"
#include "src/game/g_2dex.h"
#include "src/game/g_chapter.h"
#include "src/game/g_ctrl2d.h"
#include "src/game/g_draw.h"
#include "src/game/g_sound.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_task.h"
#include "src/movie/movie_mpeg.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_step.h"

namespace {

constexpr u_int DATA_GAMEOVER = 15;
constexpr int MOVIE_BG = 8333;
constexpr int STREAM_GAMEOVER = 1439;
constexpr int STREAM_CH = 1;
constexpr int PEN_MOVE = 16370;
constexpr int PEN_WRITE = 16372;
constexpr int LEVEL = TLV_2D_3;   // level 5

constexpr u16 PAD_UP = 0x1000;
constexpr u16 PAD_DOWN = 0x4000;
constexpr int SE_CURSOR = 6;
constexpr int SE_DECIDE = 12;

// Times in seconds. With TEXT_FADE equal to STROKE, an option's text comes up at the pace at which
// the pen crosses it.
constexpr float TEXT_FADE = 1.1f;
constexpr float STROKE = 1.1f;
constexpr float PEN_FADE = 0.5f;
constexpr float PICTURE_FADE = 4.0f;
constexpr float PI = std::numbers::pi_v<float>;

const OBJECT2D_TEXINFO frame_tex = {17780, 0, 0, 512, 120};
const OBJECT2D_TEXINFO item_tex[2] = {{18131, 0, 0, 512, 120}, {18132, 0, 0, 512, 120}};
const OBJECT2D_TEXINFO gover_tex = {18133, 0, 0, 640, 448};
const s16 panel_pos[2][2] = {{64, 96}, {64, 224}};
// Start and end of each stroke: entries 0 and 1 for the first panel, 2 and 3 for the second.
// pen_stroke takes the length, 472 - 144 = 328, from the first pair alone, so the second pair must
// keep the same width.
const s16 tex_pen_pos[4][2] = {{144, 84}, {472, 84}, {144, 210}, {472, 210}};

// The steps of the screen (StepValue), of the panels' text and of the pen.
enum {
    STEP_LOAD,
    STEP_LOAD_WAIT,     // then the background movie and the draw tasks start
    STEP_WRITE,         // the pen writes the two options
    STEP_SELECT,
    STEP_DECIDED,       // the choice is held, or skipped by a button after 1 s
    STEP_PANELS_OUT,
    STEP_CHOSEN,
    STEP_STREAM_WAIT,   // giving up: the game-over picture and its music
    STEP_PICTURE_IN,
    STEP_PICTURE,
    STEP_PICTURE_OUT,
    STEP_GIVE_UP,
    STEP_FIGHT_ON,      // fighting on: the fade-out, then the battle again
};
enum {
    FRAME_WAIT_FIRST,
    FRAME_FIRST_IN,
    FRAME_WAIT_SECOND,
    FRAME_SECOND_IN,
    FRAME_FIRST_DIM,
    FRAME_DONE,
};
// The text steps compare these values by size, so their order matters. Apart from frame rounding
// the path takes 0.5 + 1.1 + 0.5 + 0.5 + 1.1 = 3.7 s.
enum {
    PEN_TO_FIRST,
    PEN_WRITE_FIRST,
    PEN_LEAVE_FIRST,
    PEN_TO_SECOND,
    PEN_WRITE_SECOND,
    PEN_END,
};

// Shared by the step machine and the draw tasks. It outlives a visit to the screen, so
// STEP_LOAD_WAIT has to reset it for the next one.
struct GameOverWork {
    GCtrl2DSingleObj pen;
    float alpha[2];
    float timer0, timer;
    s16 select, select_max;
    // decide starts the fade of the panel not chosen; select_end later lets the chosen one fade
    // too.
    s16 decide, select_end;
    // Fade-in time of the first and second text; frame_atimer0 serves again for the game-over
    // picture.
    float frame_atimer0, frame_atimer1;
    s16 frame_step;
    // Progress along the stroke, fade time from 0 to PEN_FADE, and the layout animation's own
    // clock, which runs on while the other two restart.
    float pen_timer, pen_atimer, pen_anitimerf;
    s16 pen_x, pen_y;
    s16 pen_step, pen_endflag, pen_startflag;
};
GameOverWork d;

// One frame of a stroke from (x0, y0) to 328 pixels right of it.
void pen_stroke(int x0, int y0) {
    const float t = d.pen_timer;
    const float dx = static_cast<float>(tex_pen_pos[1][0] - tex_pen_pos[0][0]);
    // A quarter sine carries the pen quickly at first and slower towards the end, with a 10 pixel
    // sway on top. Halfway, at t = 0.55, this gives 328 * sin(45 degrees) = 232 and no sway, so
    // the first stroke is at x = 144 + 232 = 376.
    d.pen_x = static_cast<s16>(x0 + std::lround(dx * std::sin(gStoryNormAngle(t * PI / 2.0f / STROKE)) +
                                                10.0f * std::sin(gStoryNormAngle(t * 2.0f * PI / STROKE))));
    // Five full waves of 10 pixels up and down in one stroke.
    d.pen_y = static_cast<s16>(y0 - std::lround(10.0f * std::sin(gStoryNormAngle(t * 10.0f * PI / STROKE))));
    d.pen_timer += gGetDT();
}

void pen_show() {
    d.pen_anitimerf += gGetDT();
    GCtrl2DSingleSetDataFrame(&d.pen, gGetTtoF(d.pen_anitimerf));
    GCtrl2DSingleSetObjectOffsetPos(&d.pen, d.pen_x, d.pen_y);
}

// Panel opacity: the chosen item (or both before the choice) settles at full
// or half; after the choice what fades falls at twice the frame time.
void update_alpha() {
    // Two draw tasks call this function, so in a frame where both run the fall is applied twice.
    const float fall = 2.0f * gGetDT();
    for (int i = 0; i < 2; i++) {
        if (!d.decide || i == d.select) {
            if (d.select_end) d.alpha[i] -= fall;
            else d.alpha[i] = i == d.select ? 1.0f : 0.5f;
        } else {
            d.alpha[i] -= fall;
        }
        if (d.alpha[i] < 0.0f) d.alpha[i] = 0.0f;
    }
}

// The test of decide matters after giving up: STEP_CHOSEN clears pen_endflag again, and without
// the test the frames would return at full opacity behind the picture.
bool writing() { return !d.pen_endflag && !d.decide; }

void draw_plain(const OBJECT2D_TEXINFO& t, int x, int y, int alpha) {
    OBJECT2D_W* obj = gObject2d_SearchWork();
    if (!obj) return;
    gObject2d_SetTexInfo(obj, &t);
    gObject2d_SetTextureBe(obj, 1);
    gObject2d_SetPosXYZWH(obj, x, y, 0, t.w, t.h);
    gObject2d_SetColRGBA(obj, 128, 128, 128, alpha);
    gObject2d_Draw(obj);
    gObject2d_ClearWork(obj);
}

// The drawing object is released after each draw, so the progress of the fade lives in the
// caller's timer. A timer held at time keeps the picture fully shown.
void draw_fade_in(const OBJECT2D_TEXINFO& t, int x, int y, float timer, float time) {
    OBJECT2DEX_W* ex = gObject2dEx_SearchWork();
    if (!ex) return;
    gObject2dEx_SetTexInfo(ex, &t);
    gObject2dEx_SetTextureBe(ex, 1);
    gObject2dEx_SetPosXYZWH(ex, x, y, 0, t.w, t.h);
    gObject2dEx_SetColRGB(ex, 128, 128, 128);
    gObject2dEx_SetAlphaFadeIn(ex, timer, time, 1);
    gObject2dEx_Draw(ex);
    gObject2dEx_ClearWork(ex);
}

// Centre of panel i, the point the draw calls are given: the first is at 64 + 256 = 320 and 96 +
// 60 = 156.
int panel_x(int i) { return panel_pos[i][0] + frame_tex.w / 2; }
int panel_y(int i) { return panel_pos[i][1] + frame_tex.h / 2; }

void remove_select_tasks() {
    gTaskDel(TID_2D, LEVEL, gGameOverSelectWindowDraw2D, nullptr);
    gTaskDel(TID_2D, LEVEL, gGameOverSelectDraw2D_0, nullptr);
    gTaskDel(TID_2D, LEVEL, gGameOverSelectDraw2D, nullptr);
}

}  // namespace

// Both layouts share the one object d.pen, so the steps quit one layout before they set up the
// other.
void gGameOverPenInit(int dar_id) { gStoryPenInit(&d.pen, dar_id); }
void gGameOverPenQuit() { gStoryPenQuit(&d.pen); }

int gGameOver() {
    int result = GAMEOVER_SHOWN;
    const float dt = gGetDT();
    // The cases leave by break, not return, so that the matching StepUpperLevel at the end is
    // reached.
    StepLowerLevel();
    switch (StepValue()) {
        case STEP_LOAD:
            gDataLoad(FK_DAR, 0, DATA_GAMEOVER);
            d.select_max = 2;
            StepNextValue();
            break;
        case STEP_LOAD_WAIT:
            if (gDataIsLoading()) break;
            MovieCreateByDarID(MOVIE_BG);
            MovieSetRepeat(1);
            gDraw3DStart();
            zuGraphicFadeinTime(0.2f);
            gTaskAdd(TID_2D, LEVEL, gGameOverSelectWindowDraw2D, nullptr);
            gTaskAdd(TID_2D, LEVEL, gGameOverSelectDraw2D_0, nullptr);
            gTaskAdd(TID_2D, LEVEL, gGameOverSelectDraw2D, nullptr);
            d.timer0 = d.timer = 0.0f;
            d.alpha[0] = d.alpha[1] = 0.0f;
            d.frame_atimer0 = d.frame_atimer1 = 0.0f;
            d.frame_step = FRAME_WAIT_FIRST;
            d.pen_timer = d.pen_atimer = d.pen_anitimerf = 0.0f;
            d.pen_x = tex_pen_pos[0][0];
            d.pen_y = tex_pen_pos[0][1];
            d.pen_step = d.pen_endflag = d.pen_startflag = 0;
            d.decide = d.select_end = 0;
            // Item 1, fighting on, is preselected; item 0 gives up.
            d.select = 1;
            StepSetValue(STEP_WRITE);
            break;
        case STEP_WRITE:
            gGameOverSelectDrawingExec();
            if (!d.pen_endflag) break;
            // The texts change hands here: with pen_endflag set, gGameOverSelectDraw2D starts
            // drawing them from alpha, and leaving this task in would draw them twice.
            gTaskDel(TID_2D, LEVEL, gGameOverSelectDraw2D_0, nullptr);
            d.pen_anitimerf = 0.0f;
            gGameOverPenInit(PEN_MOVE);
            GCtrl2DSingleSetObjectOffsetPos(&d.pen, d.pen_x, d.pen_y);
            StepSetValue(STEP_SELECT);
            break;
        case STEP_SELECT: {
            const u16 repeat = gPadRepeat(0);
            const s16 before = d.select;
            if (repeat & PAD_DOWN) d.select = static_cast<s16>((d.select + 1) % d.select_max);
            else if (repeat & PAD_UP) d.select = static_cast<s16>((d.select + d.select_max - 1) % d.select_max);
            if (d.select != before) gSoundSECall(SE_CURSOR);
            gGameOverSelectDrawingExec2();
            if (gPadPushF(0, 0)) {
                d.decide = 1;
                gSoundSECall(SE_DECIDE);
                // timer is still 0 from the load step, since writing and selecting leave it alone,
                // so the hold ends after 2 s at the latest.
                d.timer0 = 2.0f;
                gGameOverPenQuit();
                StepSetValue(STEP_DECIDED);
            }
            break;
        }
        case STEP_DECIDED:
            d.timer += dt;
            if ((d.timer > 1.0f && (gPadPushF(0, 0) || gPadPushF(0, 1))) || d.timer >= d.timer0) {
                d.select_end = 1;
                d.timer = 0.0f;
                StepSetValue(STEP_PANELS_OUT);
            }
            break;
        case STEP_PANELS_OUT:
            d.timer += dt;
            if (d.timer >= 1.0f) StepSetValue(STEP_CHOSEN);
            break;
        case STEP_CHOSEN:
            gGameOverPenQuit();
            gDraw3DStop();
            if (d.select == 1) {
                zuGraphicFadeoutTime(0.5f, 0, 0, 0, 0);
                StepSetValue(STEP_FIGHT_ON);
                break;
            }
            d.pen_endflag = 0;
            d.timer = 0.0f;
            // frame_atimer0 still holds time from the text fade; without the reset the picture
            // would start partly faded in.
            d.frame_atimer0 = d.frame_atimer1 = 0.0f;
            gTaskAdd(TID_2D, LEVEL, gGameOverGOverDraw2D_0, nullptr);
            gSoundStreamStandby(STREAM_CH, STREAM_GAMEOVER);
            StepSetValue(STEP_STREAM_WAIT);
            break;
        case STEP_STREAM_WAIT:
            // The picture stays at the start of its fade until the music is ready, so both begin
            // together.
            if (!gSoundStreamIsReady(STREAM_CH)) break;
            gSoundStreamStart(STREAM_CH);
            StepSetValue(STEP_PICTURE_IN);
            break;
        case STEP_PICTURE_IN:
            d.frame_atimer0 += dt;
            if (d.frame_atimer0 >= PICTURE_FADE) {
                d.frame_atimer0 = PICTURE_FADE;
                StepSetValue(STEP_PICTURE);
            }
            break;
        case STEP_PICTURE:
            d.timer += dt;
            // timer stood at 0 during the fade-in, so a button counts only from 1 s after the
            // picture is fully shown. Without a press the picture stays.
            if (d.timer > 1.0f && (gPadPushF(0, 0) || gPadPushF(0, 1))) {
                zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
                gSoundStreamFadeoutTime(STREAM_CH, 1.0f);
                StepSetValue(STEP_PICTURE_OUT);
            }
            break;
        case STEP_PICTURE_OUT:
            if (!zuGraphicIsFadeoutEnd()) break;
            gTaskDel(TID_2D, LEVEL, gGameOverGOverDraw2D_0, nullptr);
            StepSetValue(STEP_GIVE_UP);
            break;
        case STEP_GIVE_UP:
            // The step does not move on, so another call at this step would repeat the releases;
            // the caller must act on the result at once.
            remove_select_tasks();
            gSoundStreamStop(STREAM_CH);
            MovieRelease();
            gDataFree(DATA_GAMEOVER);
            result = GAMEOVER_GIVE_UP;
            break;
        case STEP_FIGHT_ON:
            // The tasks and the movie stay until the screen has faded out, so their removal is not
            // seen. No stream was started on this path, so there is none to stop.
            if (!zuGraphicIsFadeoutEnd()) break;
            remove_select_tasks();
            MovieRelease();
            gDataFree(DATA_GAMEOVER);
            result = GAMEOVER_FIGHT_ON;
            break;
    }
    MoviePlay();
    StepUpperLevel();
    return result;
}

// The text steps run before the pen steps, so a text reacts to a new pen step one frame later.
void gGameOverSelectDrawingExec() {
    const float dt = gGetDT();
    switch (d.frame_step) {
        case FRAME_WAIT_FIRST:
            if (d.pen_step >= PEN_WRITE_FIRST) d.frame_step = FRAME_FIRST_IN;
            break;
        case FRAME_FIRST_IN:
            d.frame_atimer0 += dt;
            if (d.frame_atimer0 >= TEXT_FADE) {
                d.frame_atimer0 = TEXT_FADE;
                d.frame_step = FRAME_WAIT_SECOND;
            }
            break;
        case FRAME_WAIT_SECOND:
            if (d.pen_step > PEN_TO_SECOND) d.frame_step = FRAME_SECOND_IN;
            break;
        case FRAME_SECOND_IN:
            d.frame_atimer1 += dt;
            if (d.frame_atimer1 >= TEXT_FADE) {
                d.frame_atimer1 = TEXT_FADE;
                d.frame_step = FRAME_FIRST_DIM;
            }
            break;
        case FRAME_FIRST_DIM:
            d.frame_atimer0 -= dt;
            if (d.frame_atimer0 <= TEXT_FADE / 2.0f) {
                d.frame_atimer0 = TEXT_FADE / 2.0f;
                d.frame_step = FRAME_DONE;
            }
            break;
        default:
            break;
    }

    switch (d.pen_step) {
        case PEN_TO_FIRST:
            if (!d.pen_startflag) {
                gGameOverPenInit(PEN_MOVE);
                d.pen_startflag = 1;
            }
            d.pen_x = tex_pen_pos[0][0];
            d.pen_y = tex_pen_pos[0][1];
            d.pen_atimer += dt;
            if (d.pen_atimer >= PEN_FADE) {
                gGameOverPenQuit();
                gGameOverPenInit(PEN_WRITE);
                d.pen_atimer = PEN_FADE;
                d.pen_timer = 0.0f;
                d.pen_step = PEN_WRITE_FIRST;
            }
            break;
        case PEN_WRITE_FIRST:
        case PEN_WRITE_SECOND: {
            const int first = d.pen_step == PEN_WRITE_FIRST ? 0 : 2;
            pen_stroke(tex_pen_pos[first][0], tex_pen_pos[first][1]);
            if (d.pen_timer > STROKE) {
                gGameOverPenQuit();
                gGameOverPenInit(PEN_MOVE);
                if (d.pen_step == PEN_WRITE_FIRST) {
                    d.pen_timer = 0.0f;
                    d.pen_step = PEN_LEAVE_FIRST;
                } else {
                    d.pen_timer = STROKE;
                    d.pen_step = PEN_END;
                }
            }
            break;
        }
        case PEN_LEAVE_FIRST:
            // The last frame of a stroke can miss the end point by a little, so the exact end is
            // set while the pen fades out.
            d.pen_x = tex_pen_pos[1][0];
            d.pen_y = tex_pen_pos[1][1];
            d.pen_atimer -= dt;
            if (d.pen_atimer <= 0.0f) {
                d.pen_timer = 0.0f;
                d.pen_atimer = 0.0f;
                d.pen_step = PEN_TO_SECOND;
            }
            break;
        case PEN_TO_SECOND:
            d.pen_x = tex_pen_pos[2][0];
            d.pen_y = tex_pen_pos[2][1];
            d.pen_atimer += dt;
            if (d.pen_atimer >= PEN_FADE) {
                gGameOverPenQuit();
                gGameOverPenInit(PEN_WRITE);
                d.pen_atimer = PEN_FADE;
                d.pen_step = PEN_WRITE_SECOND;
            }
            break;
        case PEN_END:
            gGameOverPenQuit();
            d.pen_step = PEN_TO_FIRST;
            d.pen_endflag = 1;
            break;
        default:
            break;
    }
    // PEN_END has just quit the pen, so it must not be shown; STEP_WRITE sets up the pointing pen
    // in the same frame.
    if (d.pen_endflag) return;
    // pen_atimer runs from 0 to 0.5, so the opacity runs from 0 to 1.
    GCtrl2DSingleSetAlpha(&d.pen, 2.0f * d.pen_atimer);
    pen_show();
}

// Uses the end points of the strokes, so the pen rests to the right of the chosen item, at (472,
// 84) or (472, 210).
void gGameOverSelectDrawingExec2() {
    const int at = d.select == 0 ? 1 : 3;
    d.pen_x = tex_pen_pos[at][0];
    d.pen_y = tex_pen_pos[at][1];
    pen_show();
}

// Draws the movie first so that the frames lie on top of it. The task stays while the game-over
// picture is up, when both panels have already faded to 0.
int gGameOverSelectWindowDraw2D(void*) {
    update_alpha();
    gStoryMovieDraw();
    if (d.select == -1) return 0;
    for (int i = 0; i < 2; i++) {
        const int alpha = writing() ? 128 : static_cast<int>(d.alpha[i] * 128.0f);
        if (alpha > 0) draw_plain(frame_tex, panel_x(i), panel_y(i), alpha);
    }
    return 0;
}

int gGameOverSelectDraw2D_0(void*) {
    draw_fade_in(item_tex[0], panel_x(0), panel_y(0), d.frame_atimer0, TEXT_FADE);
    draw_fade_in(item_tex[1], panel_x(1), panel_y(1), d.frame_atimer1, TEXT_FADE);
    return 0;
}

int gGameOverSelectDraw2D(void*) {
    update_alpha();
    if (writing() || d.select == -1) return 0;
    for (int i = 0; i < 2; i++) {
        const int alpha = static_cast<int>(d.alpha[i] * 128.0f);
        if (alpha > 0) draw_plain(item_tex[i], panel_x(i), panel_y(i), alpha);
    }
    return 0;
}

int gGameOverGOverDraw2D_0(void*) {
    draw_fade_in(gover_tex, 320, 224, d.frame_atimer0, PICTURE_FADE);
    return 0;
}
