/*
 * Runs two story scenes, the chapter title card and the prologue with its voiced pages and title,
 * as step machines advanced by one call a frame. gChapterTitle and gPrologueNarration load files,
 * enter the event, start movie and music, then hand over to shared helpers that move the timers
 * and steps held in local_work or prologue_work. Draw tasks read those works and turn the timers
 * into alpha. A scene returns 1 on the frame that does its teardown, so it must be called until
 * then for its tasks, movie, event and files to be let go.
 */
#include "src/game/g_chapter.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "platform/ee/ee_printf.h"
#include "src/game/g_2d.h"
#include "src/game/g_2dex.h"
#include "src/game/g_ctrl2d.h"
#include "src/game/g_draw.h"
#include "src/game/g_event.h"
#include "src/game/g_event_data.h"
#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_now_loading.h"
#include "src/game/g_sound.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_task.h"
#include "src/gl/gl4zu.h"
#include "src/movie/movie_mpeg.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_step.h"

namespace {

constexpr int LEVEL = TLV_2D_3;   // level 5
constexpr u16 PAD_START = 0x0800;
constexpr int STATUS_SCRIPT_SLOT = 8;

constexpr int CH_VOICE = 0;
constexpr int CH_MUSIC = 1;
// The prologue readies its title music on this channel while the narration music may still be in
// its 4.5 second fade on CH_MUSIC.
constexpr int CH_MUSIC2 = 2;

constexpr int MOVIE_TITLE = 44784;
constexpr int MOVIE_LOOP = 8333;
constexpr int MOVIE_OPENING = 8332;
constexpr int PEN_MOVE = 16370;
constexpr int PEN_WRITE = 16372;

constexpr u_int DATA_CHAPTER = 317;
constexpr u_int DATA_CHAPTER2 = 347;
constexpr u_int DATA_PROLOGUE = 343;
constexpr int STREAM_TITLE = 1416;
constexpr int STREAM_PROLOGUE = 393;
constexpr int STREAM_CHAPTER5 = 2322;

constexpr int TEX_FRAME = 17264;
constexpr int TEX_PROLOGUE_TITLE = 18064;
// Size of title_data, so chapters 0 to 25 have an entry; gChapterTitle checks against it before
// indexing.
constexpr int CHAPTER_N = 26;
constexpr int CHAPTER_NARRATION = 5;

// The alpha formulas use a bare factor of 2/3, which is 1 / 1.5. Changing this or PEN_FADE means
// changing that factor in frame_draw, title_draw and pen_update too, or the fades no longer end at
// full alpha.
constexpr float FRAME_FADE = 1.5f;
// The wipe starts with the pen stroke and is over before the pen is, since stroke and pen fade
// take 2.4 + 1.5 = 3.9 seconds.
constexpr float TITLE_WIPE = 3.0f;
constexpr float PEN_FADE = 1.5f;
constexpr float STROKE = 2.4f;
constexpr float PI = std::numbers::pi_v<float>;

struct TitleData {
    int file_id;
    int tex_id;
};

// From chapter 2 on both numbers follow the chapter: 2 gives file 319 and texture 18064, 25 gives
// 342 and 18087. Chapter 0 gets file 0, which the rest of the code takes as no title; chapter 1
// lies outside the texture run and is spelled out.
constexpr TitleData title_entry(int n) {
    return n == 0 ? TitleData{0, 0} : n == 1 ? TitleData{318, 17264} : TitleData{317 + n, 18062 + n};
}
template <int... N>
constexpr auto make_title_data(std::integer_sequence<int, N...>) {
    // The pack expands to title_entry(0) up to title_entry(25) at compile time, so the index is
    // the chapter number.
    return std::array<TitleData, sizeof...(N)>{title_entry(N)...};
}
constexpr auto title_data = make_title_data(std::make_integer_sequence<int, CHAPTER_N>{});

const DataInfo chap5_data[2] = {{778, 781, 18143}, {779, 782, 18144}};
const DataInfo pr_data[5] = {
    {383, 388, 18153}, {384, 389, 18154}, {385, 390, 18155}, {386, 391, 18156}, {387, 392, 18157},
};

// The pen-drawn title's three parts: frame picture, title picture, pen.
struct TitleAnime {
    GCtrl2DSingleObj pen;
    float f_alphatimer, f_timer;
    // Runs 0 to 5: reset, fade in, wait for the pen, hold one second, fade out, done.
    s16 f_step;
    float t_alphatimer, t_timer;
    // t_step runs 0 to 6, with 6 meaning done. t_flag is 0 while the title wipes in and 1 once it
    // fades out, and title_draw picks its drawing method by it.
    s16 t_step, t_flag;
    float p_alphatimer, p_mvtimer, p_anitimer;
    s16 p_x, p_y, p_step;
};

// A run of voiced pages.
struct Narration {
    int tex_id;
    // Counts up from 0 for the fade in and again for the fade out; fadeflag says which of the two
    // it measures.
    float alphatimer;
    s16 tex_num, step, fadeflag;
};

struct ChapterWork {
    TitleAnime title;
    int chapter;
    int movie_file_id, title_file_id, title_tex_id, event_id;
    float timer;
    Narration chap5;
    // Step of gChapterTitleMainSub only; the scene's own step is kept by the Step functions.
    s16 step;
    // Result of the last MoviePlay call, so the steps see the value of the frame before.
    s16 movie_end_flag;
};
ChapterWork local_work;

struct PrologueWork {
    TitleAnime title;
    int chapter;
    int title_file_id, event_id;
    float timer;
    Narration page;   // title_tex_id, f_timer, title_tex_num, step, flag
    s16 movie_end_flag;
};
PrologueWork prologue_work;

// One frame of the title's pen: stands, strokes from 160 to 480 along y 76, fades.
int pen_update(TitleAnime& a) {
    switch (a.p_step) {
        case 0:
            gStoryPenInit(&a.pen, PEN_MOVE);
            a.p_alphatimer = 0.0f;
            a.p_step = 1;
            [[fallthrough]];
        case 1:
            a.p_x = 160;
            // Set on each frame of the wait, and on the first one through the fall-through from
            // step 0, so the pen has a position before it is first shown.
            a.p_y = 76;
            if (gStoryTimerUp(&a.p_alphatimer, PEN_FADE)) {
                gStoryPenQuit(&a.pen);
                gStoryPenInit(&a.pen, PEN_WRITE);
                a.p_mvtimer = 0.0f;
                a.p_step = 2;
            }
            break;
        case 2: {
            const float t = a.p_mvtimer;
            // The cosine carries x from 320 - 160 = 160 at t = 0 through 320 at t = 1.2 to 480 at
            // t = 2.4, slow at both ends. The sine adds five side-to-side swings of up to 5
            // pixels.
            a.p_x = static_cast<s16>(std::lround(320.0f + 160.0f * std::cos(PI * (STROKE - t) / STROKE) +
                                                 5.0f * std::sin(gStoryNormAngle(PI * t * 10.0f / STROKE))));
            // Ten up-and-down swings in the stroke, between y 66 and 86, starting and ending on 76
            // so that steps 1 and 3 join without a jump.
            a.p_y = static_cast<s16>(std::lround(76.0f + 10.0f * std::sin(gStoryNormAngle(PI * t * 20.0f / STROKE))));
            a.p_mvtimer += gGetDT();
            if (a.p_mvtimer > STROKE) {
                gStoryPenQuit(&a.pen);
                // Back to the moving pen; p_alphatimer still holds 1.5 from the fade in, which
                // step 3 now counts down.
                gStoryPenInit(&a.pen, PEN_MOVE);
                a.p_step = 3;
            }
            break;
        }
        case 3:
            a.p_x = 480;
            a.p_y = 76;
            if (gStoryTimerDown(&a.p_alphatimer)) a.p_step = 4;
            break;
        default:
            break;
    }
    // Runs on through the pen swaps and is not reset by them.
    a.p_anitimer += gGetDT();
    GCtrl2DSingleSetDataFrame(&a.pen, gGetTtoF(a.p_anitimer));
    // 1.5 seconds gives an alpha of 1.0 and 0.75 gives 0.5.
    GCtrl2DSingleSetAlpha(&a.pen, a.p_alphatimer * 2.0f / 3.0f);
    GCtrl2DSingleSetObjectOffsetPos(&a.pen, a.p_x, a.p_y);
    return a.p_step == 4;
}

// One frame of the frame and title pictures and the pen; 1 when all are done.
int title_main(TitleAnime& a, int (*pen)()) {
    switch (a.f_step) {
        case 0:
            a.f_alphatimer = 0.0f;
            a.f_step = 1;
            break;
        case 1:
            if (gStoryTimerUp(&a.f_alphatimer, FRAME_FADE)) a.f_step = 2;
            break;
        case 2:
            // The frame and title pictures follow the pen by its step. pen() runs after both
            // switches, so they see a change one frame later, and both on the same frame.
            if (a.p_step == 4) {
                a.f_timer = 0.0f;
                a.f_step = 3;
            }
            break;
        case 3:
            if (gStoryTimerUp(&a.f_timer, 1.0f)) a.f_step = 4;
            break;
        case 4:
            if (gStoryTimerDown(&a.f_alphatimer)) a.f_step = 5;
            break;
        default:
            break;
    }
    switch (a.t_step) {
        case 0:
            a.t_alphatimer = 0.0f;
            a.t_step = 1;
            break;
        case 1:
            // The title starts to appear when the pen begins its stroke.
            if (a.p_step == 2) a.t_step = 2;
            break;
        case 2:
            if (gStoryTimerUp(&a.t_alphatimer, TITLE_WIPE)) a.t_step = 3;
            break;
        case 3:
            if (a.p_step == 4) {
                a.t_timer = 0.0f;
                a.t_step = 4;
            }
            break;
        case 4:
            if (gStoryTimerUp(&a.t_timer, 1.0f)) {
                a.t_flag = 1;
                // The wipe left this timer at 3.0. Starting from 1.5 makes the fade begin at alpha
                // 128 and keep pace with the frame picture; from 3.0 the alpha would sit at its
                // cap for the first 1.5 seconds.
                a.t_alphatimer = FRAME_FADE;
                a.t_step = 5;
            }
            break;
        case 5:
            if (gStoryTimerDown(&a.t_alphatimer)) a.t_step = 6;
            break;
        default:
            break;
    }
    // Passed in because each scene has its own pen; it must advance the pen of the same
    // TitleAnime, or the waits on p_step never end.
    pen();
    return a.f_step == 5 && a.t_step == 6 && a.p_step == 4;
}

// One frame of voiced pages; 1 after the last page has faded out.
int narration(Narration& n, const DataInfo* pages, int count, float fade_in, float fade_out) {
    // Keeps the index inside pages and makes further calls after the last page return 1 again.
    if (n.tex_num >= count) return 1;
    const DataInfo& page = pages[n.tex_num];
    switch (n.step) {
        case 0:
            gSoundStreamStandby(CH_VOICE, gStoryPageVoice(page));
            n.step = 1;
            break;
        case 1:
            // The page is shown only once its voice can start, so picture and sound begin
            // together.
            if (!gSoundStreamIsReady(CH_VOICE)) break;
            gSoundStreamStart(CH_VOICE);
            n.tex_id = page.tex_id;
            n.fadeflag = 0;
            n.alphatimer = 0.0f;
            n.step = 2;
            break;
        case 2:
            if (gStoryTimerUp(&n.alphatimer, fade_in)) n.step = 3;
            break;
        case 3:
            // The page stays up for as long as its voice plays; a voice shorter than the fade in
            // still lets that fade finish first.
            if (gSoundStreamIsPlaying(CH_VOICE)) break;
            gSoundStreamStop(CH_VOICE);
            n.fadeflag = 1;
            n.alphatimer = 0.0f;
            n.step = 4;
            break;
        case 4:
            if (!gStoryTimerUp(&n.alphatimer, fade_out)) break;
            // Step 0 also hides the page, since narration_draw needs step 2 or more; nothing is
            // drawn while the next voice is being readied.
            n.step = 0;
            if (++n.tex_num >= count) return 1;
            break;
    }
    return 0;
}

void narration_draw(const Narration& n, int count, float fade_in, float fade_out) {
    // count and both fade times must be the ones given to narration(), because the timer is
    // measured against them here.
    if (n.tex_num >= count || n.step < 2) return;
    gStoryPageDraw(n.tex_id, 512, 448, 320, 224, n.fadeflag, n.alphatimer, n.fadeflag ? fade_out : fade_in);
}

void frame_draw(const TitleAnime& a) {
    // The timer runs from 0 to 1.5, so 0.75 gives alpha 64 and 1.5 gives 128.
    gStoryPictureDraw(TEX_FRAME, 640, 448, 320, 224, 0,
                      static_cast<int>(a.f_alphatimer * 128.0f * 2.0f / 3.0f));
}

void title_draw(const TitleAnime& a, int tex_id) {
    // While the title appears the timer is measured against TITLE_WIPE; after that it is a plain
    // alpha that falls from 128 to 0.
    if (a.t_flag == 0)
        gStoryPageDraw(tex_id, 640, 448, 320, 224, 0, a.t_alphatimer, TITLE_WIPE);
    else
        gStoryPictureDraw(tex_id, 640, 448, 320, 224, 0, static_cast<int>(a.t_alphatimer * 128.0f * 2.0f / 3.0f));
}

// The chapter's title event runs as the status script while the screen plays.
void event_enter(int event_id) {
    if (EVENT_INFO* info = gEventInfoGetInfoPointer(event_id)) {
        const u8* list = static_cast<const u8*>(DarDataAddress(info->status_evb));
        // A missing script list is passed on with size 0, so DarDataSize is asked only when there
        // is data.
        gEventSetScriptListData(STATUS_SCRIPT_SLOT, list, list ? DarDataSize(info->status_evb) : 0);
        gFlagSetValue(info->start_flag, 1);
    }
    // Called even when the event has no info; the quit step of each scene pairs it with
    // gEventExitEvent.
    gEventEnterEvent();
}

// Once the files are in: the event entered and the music prepared on channel 1.
bool loaded_enter(int event_id, int stream) {
    // True comes back once the event has been entered, so the caller must leave its wait step
    // then, or the event is entered again on the next frame.
    if (gDataIsLoading()) return false;
    event_enter(event_id);
    gSoundStreamStandby(CH_MUSIC, stream);
    return true;
}

bool cleared() { return gFlagGetValue(GFLAG_GAME_CLEARED) != 0; }
// Start skips a scene only after the game has been cleared once.
bool skip_pressed() { return cleared() && (gPadPush(0) & PAD_START); }

}  // namespace

int gStoryTimerUp(float* timer, float to) {
    *timer += gGetDT();
    if (*timer < to) return 0;
    *timer = to;
    return 1;
}

// The mirror of gStoryTimerUp: the timer stops at exactly 0, so an alpha made from it never goes
// negative.
int gStoryTimerDown(float* timer) {
    *timer -= gGetDT();
    if (*timer > 0.0f) return 0;
    *timer = 0.0f;
    return 1;
}

// Wraps an angle into -PI up to PI. For -1.5 PI the shift gives -0.5 PI, fmod keeps the sign,
// adding 2 PI gives 1.5 PI, and the shift back gives 0.5 PI.
float gStoryNormAngle(float a) {
    a = std::fmod(a + PI, 2.0f * PI);
    if (a < 0.0f) a += 2.0f * PI;
    return a - PI;
}

void gStoryMovieStart(int first, int next) {
    MovieCreateByDarID(first);
    MovieSetNextMovieByDarID(next);
    MovieSetRepeat(1);
    gSetIPF(2);
}

void gStoryMovieDraw() {
    // With this test the movie covers the screen whatever the depth buffer holds. The setting
    // stays on after the call.
    glDepthFunc(0x207);   // always
    MovieDraw(0, 0, 640, 448, 1.0f);
}

// Meant to be polled each frame after the stream has been started; one that is only readied does
// not count as playing yet and would be stopped.
void gStoryStreamStopIfOver(int ch) {
    if (!gSoundStreamIsPlaying(ch)) gSoundStreamStop(ch);
}

void gStoryPenInit(GCtrl2DSingleObj* pen, int dar_id) {
    GCtrl2DSingleInitByDarID(pen, dar_id);
    GCtrl2DSingleAddDrawAutoAnime(LEVEL, pen);
}

void gStoryPenQuit(GCtrl2DSingleObj* pen) {
    // Taken off the draw list before its data goes, so the list never holds a pen without data.
    GCtrl2DSingleDelDrawAutoAnime(LEVEL, pen);
    GCtrl2DSingleDataQuit(pen);
}

int gStoryPageVoice(const DataInfo& page) { return cleared() ? page.str_id1 : page.str_id0; }

void gStoryPageDraw(int tex_id, int w, int h, int x, int y, int fade_out, float timer, float time) {
    OBJECT2DEX_W* ex = gObject2dEx_SearchWork();
    // Without a free work the page is left out for this frame; the timers belong to narration() or
    // title_main() and go on regardless.
    if (!ex) return;
    const OBJECT2DEX_TEXINFO t = {static_cast<u32>(tex_id), 0, 0, static_cast<s16>(w), static_cast<s16>(h)};
    gObject2dEx_SetTexInfo(ex, &t);
    gObject2dEx_SetTextureBe(ex, 1);
    gObject2dEx_SetPosXYZWH(ex, x, y, 0, static_cast<float>(w), static_cast<float>(h));
    gObject2dEx_SetColRGB(ex, 128, 128, 128);
    if (fade_out) gObject2dEx_SetAlphaFadeOut(ex, timer, time, 1);
    else gObject2dEx_SetAlphaFadeIn(ex, timer, time, 1);
    gObject2dEx_Draw(ex);
    gObject2dEx_ClearWork(ex);
}

void gStoryPictureDraw(int tex_id, int w, int h, int x, int y, int z, int alpha) {
    // Lets the draw tasks run before the fade in and after the fade out without taking a work.
    if (alpha <= 0) return;
    OBJECT2D_W* obj = gObject2d_SearchWork();
    if (!obj) return;
    const OBJECT2D_TEXINFO t = {static_cast<u32>(tex_id), 0, 0, static_cast<s16>(w), static_cast<s16>(h)};
    gObject2d_SetTexInfo(obj, &t);
    gObject2d_SetTextureBe(obj, 1);
    gObject2d_SetPosXYZWH(obj, x, y, z, static_cast<float>(w), static_cast<float>(h));
    gObject2d_SetColRGBA(obj, 128, 128, 128, alpha > 128 ? 128 : alpha);
    gObject2d_Draw(obj);
    gObject2d_ClearWork(obj);
}

void gChapterTitlePen_Init(int dar_id) { gStoryPenInit(&local_work.title.pen, dar_id); }
void gChapterTitlePen_Quit() { gStoryPenQuit(&local_work.title.pen); }
void gPrologueTitlePen_Init(int dar_id) { gStoryPenInit(&prologue_work.title.pen, dar_id); }
void gPrologueTitlePen_Quit() { gStoryPenQuit(&prologue_work.title.pen); }
int gChapterTitlePen_Update() { return pen_update(local_work.title); }

int gChapterTitleMain() {
    const int done = title_main(local_work.title, gChapterTitlePen_Update);
    if (!gSoundStreamIsPlaying(CH_MUSIC)) gSoundStreamFadeoutTime(CH_MUSIC, 0.5f);
    return done;
}

int gPrologueTitleMain() {
    PrologueWork& w = prologue_work;
    // A lambda without captures converts to the plain function pointer title_main takes, which is
    // why it names prologue_work instead of w.
    const int done = title_main(w.title, [] { return pen_update(prologue_work.title); });
    gStoryStreamStopIfOver(CH_MUSIC2);
    if (done) gPrologueTitlePen_Quit();
    return done;
}

// At most one of the two file numbers is set, since each scene clears the other's on its first
// step. With neither set it returns 0 and leaves the outputs untouched, as for chapter 0.
int gChapterTitleCard(int* file_id, int* tex_id) {
    if (local_work.title_file_id) {
        *file_id = local_work.title_file_id;
        *tex_id = local_work.title_tex_id;
    } else if (prologue_work.title_file_id) {
        *file_id = prologue_work.title_file_id;
        *tex_id = TEX_PROLOGUE_TITLE;
    } else {
        return 0;
    }
    return 1;
}

int gChapterTitle() {
    enum { STEP_INIT, STEP_LOAD, STEP_LOAD_WAIT, STEP_FADE_WAIT, STEP_START_WAIT, STEP_MAIN, STEP_MAINSUB, STEP_QUIT };
    ChapterWork& w = local_work;
    int result = 0;
    // Pairs with StepUpperLevel at the end, so the cases must break and not return; a return would
    // also miss that frame's MoviePlay.
    StepLowerLevel();
    switch (StepValue()) {
        case STEP_INIT:
            // Zero is the first step of the frame, title, pen and narration machines, so this
            // restarts them all.
            std::memset(static_cast<void*>(&w), 0, sizeof w);
            prologue_work.title_file_id = 0;   // this card is the one set up last
            w.chapter = gFlagGetValue(GFLAG_CHAPTER);
            w.movie_file_id = DATA_CHAPTER;
            if (w.chapter >= CHAPTER_N) {
                // A chapter byte past the table has no title of its own.
                scePrintf("gChapterTitle: chapter %d has no title\n", w.chapter);
            } else {
                // File 0, from the table or left by the zeroing above, means that no title file is
                // loaded here or freed in STEP_QUIT.
                w.title_file_id = title_data[static_cast<size_t>(w.chapter)].file_id;
                w.title_tex_id = title_data[static_cast<size_t>(w.chapter)].tex_id;
            }
            w.event_id = gEventGetChapterTitleEventID();
            StepNextValue();
            [[fallthrough]];
        case STEP_LOAD:
            gDataLoad(FK_DAR, 0, static_cast<u_int>(w.movie_file_id));
            if (w.title_file_id) gDataLoad(FK_DAR, 0, static_cast<u_int>(w.title_file_id));
            gDataLoad(FK_DAR, 0, DATA_CHAPTER2);
            gEventDataLoad(w.event_id);
            StepNextValue();
            break;
        case STEP_LOAD_WAIT:
            if (loaded_enter(w.event_id, STREAM_TITLE)) StepNextValue();
            break;
        case STEP_FADE_WAIT:
            // Movie, fade in, draw tasks and music all start on the frame the stream is ready,
            // which keeps picture and sound together.
            if (!gSoundStreamIsReady(CH_MUSIC)) break;
            gStoryMovieStart(MOVIE_TITLE, MOVIE_LOOP);
            zuGraphicFadeinTime(1.5f);
            gTaskAdd(TID_2D, LEVEL, gChapterTitleFrameDrawSub, nullptr);
            gTaskAdd(TID_2D, LEVEL, gChapterTitleDrawSub, nullptr);
            gSoundStreamStart(CH_MUSIC);
            w.timer = 0.0f;
            StepNextValue();
            [[fallthrough]];
        case STEP_START_WAIT:
            if (gStoryTimerUp(&w.timer, 2.0f)) StepNextValue();
            break;
        case STEP_MAIN:
            if (skip_pressed()) {
                zuGraphicFadeoutTime(1.5f, 0, 0, 0, 0);
                gSoundStreamFadeoutTime(CH_MUSIC, 1.5f);
                // Goes past STEP_MAINSUB; STEP_QUIT then waits for the fade that was just started.
                StepSetValue(STEP_QUIT);
                break;
            }
            if (gChapterTitleMain()) {
                w.step = 0;
                StepNextValue();
            }
            break;
        case STEP_MAINSUB:
            if (skip_pressed()) {
                zuGraphicFadeoutTime(1.5f, 0, 0, 0, 0);
                // The voice is faded as well, because chapter 5's pages may be speaking here.
                gSoundStreamFadeoutTime(CH_VOICE, 1.5f);
                gSoundStreamFadeoutTime(CH_MUSIC, 1.5f);
                StepSetValue(STEP_QUIT);
                break;
            }
            if (gChapterTitleMainSub()) {
                zuGraphicFadeoutTime(1.5f, 0, 0, 0, 0);
                StepNextValue();
            }
            break;
        case STEP_QUIT:
            // The screen must be dark before the movie and textures go away.
            if (!zuGraphicIsFadeoutEnd()) break;
            MovieRelease();
            gEventExitEvent();
            gTaskDel(TID_2D, LEVEL, gChapterTitleFrameDrawSub, nullptr);
            gTaskDel(TID_2D, LEVEL, gChapterTitleDrawSub, nullptr);
            // Repeated here because a skip during chapter 5's pages never reaches step 5 of
            // gChapterTitleMainSub, which normally removes this task.
            gTaskDel(TID_2D, LEVEL, gChapterTitleOnlyChapter5NarrationDraw, nullptr);
            gChapterTitlePen_Quit();
            gSoundStreamStop(CH_MUSIC);
            // The data is freed in the reverse order of loading, and only after the tasks that
            // draw it are gone.
            gEventDataFree(w.event_id);
            gDataFree(DATA_CHAPTER2);
            if (w.title_file_id) gDataFree(static_cast<u_int>(w.title_file_id));
            gDataFree(static_cast<u_int>(w.movie_file_id));
            result = 1;
            break;
    }
    w.movie_end_flag = static_cast<s16>(MoviePlay());
    StepUpperLevel();
    return result;
}

int gChapterTitleMainSub() {
    ChapterWork& w = local_work;
    switch (w.step) {
        case 0:
            // With repeat off the running movie plays to its end, which step 1 waits for.
            MovieSetRepeat(0);
            w.step = 1;
            break;
        case 1:
            if (!w.movie_end_flag) break;
            // Other chapters have no pages and go straight to the end.
            if (w.chapter != CHAPTER_NARRATION) {
                w.step = 5;
                break;
            }
            gTaskAdd(TID_2D, LEVEL, gChapterTitleOnlyChapter5NarrationDraw, nullptr);
            // Chapter 5 plays the title movie once more; step 3 waits for its end and then returns
            // to the loop as the background for the pages.
            MovieSetNextMovieByDarID(MOVIE_TITLE);
            gSoundStreamStandby(CH_MUSIC, STREAM_CHAPTER5);
            w.chap5 = Narration{};
            w.step = 2;
            break;
        case 2:
            if (!gSoundStreamIsReady(CH_MUSIC)) break;
            gSoundStreamStart(CH_MUSIC);
            w.step = 3;
            break;
        case 3:
            gStoryStreamStopIfOver(CH_MUSIC);
            if (!w.movie_end_flag) break;
            MovieSetNextMovieByDarID(MOVIE_LOOP);
            MovieSetRepeat(1);
            w.step = 4;
            break;
        case 4:
            gStoryStreamStopIfOver(CH_MUSIC);
            if (narration(w.chap5, chap5_data, 2, 1.5f, 1.5f)) w.step = 5;
            break;
        case 5:
            gTaskDel(TID_2D, LEVEL, gChapterTitleOnlyChapter5NarrationDraw, nullptr);
            w.step = 6;
            break;
        case 6:
            return 1;
    }
    return 0;
}

int gChapterTitleFrameDrawSub(void*) {
    gStoryMovieDraw();
    frame_draw(local_work.title);
    return 0;
}

int gChapterTitleDrawSub(void*) {
    title_draw(local_work.title, local_work.title_tex_id);
    return 0;
}

int gChapterTitleOnlyChapter5NarrationDraw(void*) {
    // Same count and fade times as the narration() call in gChapterTitleMainSub; change them
    // together.
    narration_draw(local_work.chap5, 2, 1.5f, 1.5f);
    return 0;
}

// Plays five voiced pages over a looping movie, then the pen-drawn title. Start is checked only in
// STEP_NARRATION_MAIN and STEP_TITLE_MAIN; the steps between them cannot be skipped.
int gPrologueNarration() {
    enum {
        STEP_INIT, STEP_LOAD, STEP_LOAD_WAIT, STEP_FADE_WAIT, STEP_NARRATION_INIT, STEP_NARRATION_MAIN,
        STEP_TITLE_INIT, STEP_TITLE_SD_WAIT, STEP_TITLE_MOVIE_WAIT, STEP_TITLE_WAIT, STEP_TITLE_MAIN,
        STEP_PRE_QUIT, STEP_QUIT
    };
    PrologueWork& w = prologue_work;
    int result = 0;
    StepLowerLevel();
    switch (StepValue()) {
        case STEP_INIT:
            std::memset(static_cast<void*>(&w), 0, sizeof w);
            local_work.title_file_id = 0;   // this card is the one set up last
            w.title_file_id = DATA_PROLOGUE;
            w.page.tex_id = pr_data[0].tex_id;
            w.event_id = gEventGetChapterTitleEventID();
            StepNextValue();
            [[fallthrough]];
        case STEP_LOAD:
            gDataLoad(FK_DAR, 0, static_cast<u_int>(w.title_file_id));
            gEventDataLoad(w.event_id);
            StepNextValue();
            break;
        case STEP_LOAD_WAIT:
            if (loaded_enter(w.event_id, STREAM_PROLOGUE)) StepNextValue();
            break;
        case STEP_FADE_WAIT:
            if (!gSoundStreamIsReady(CH_MUSIC)) break;
            gStoryMovieStart(MOVIE_OPENING, MOVIE_LOOP);
            gTaskAdd(TID_2D, LEVEL, gPrologueNarrationDraw, nullptr);
            gNowLoadingDisp(1);
            gDraw2DStart();
            zuGraphicCrossFadeTime(0.3f);
            gSoundStreamStart(CH_MUSIC);
            w.timer = 0.0f;
            StepNextValue();
            [[fallthrough]];
        case STEP_NARRATION_INIT:
            // Five seconds of movie and music before the first page, counted from the frame they
            // start.
            if (gStoryTimerUp(&w.timer, 5.0f)) StepNextValue();
            break;
        case STEP_NARRATION_MAIN:
            gStoryStreamStopIfOver(CH_MUSIC);
            if (skip_pressed()) {
                zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
                gSoundStreamFadeoutTime(CH_MUSIC, 1.0f);
                gSoundStreamFadeoutTime(CH_VOICE, 1.0f);
                // Passes over STEP_PRE_QUIT, since the title tasks and the pen do not exist yet.
                StepSetValue(STEP_QUIT);
                break;
            }
            if (narration(w.page, pr_data, 5, 2.0f, 2.0f)) {
                gSoundStreamFadeoutTime(CH_MUSIC, 4.5f);
                StepNextValue();
            }
            break;
        case STEP_TITLE_INIT:
            // Added well before the title moves: its work is still zero, so the frame picture has
            // alpha 0 and is not drawn.
            gTaskAdd(TID_2D, LEVEL, gPrologueTitleFrameDraw, nullptr);
            gTaskAdd(TID_2D, LEVEL, gPrologueTitleDraw, nullptr);
            gSoundStreamStandby(CH_MUSIC2, STREAM_TITLE);
            w.timer = 0.0f;
            StepNextValue();
            break;
        case STEP_TITLE_SD_WAIT:
            if (!gSoundStreamIsReady(CH_MUSIC2)) break;
            // Repeat goes off only when the title music is ready, so that music can start at once
            // when the movie ends.
            MovieSetRepeat(0);
            StepNextValue();
            break;
        case STEP_TITLE_MOVIE_WAIT:
            if (!w.movie_end_flag) break;
            MovieSetNextMovieByDarID(MOVIE_TITLE);
            gSoundStreamStart(CH_MUSIC2);
            StepNextValue();
            break;
        case STEP_TITLE_WAIT:
            // Waits for the title movie to end; the loop then takes over as background and the pen
            // starts.
            if (!w.movie_end_flag) break;
            MovieSetNextMovieByDarID(MOVIE_LOOP);
            MovieSetRepeat(1);
            StepNextValue();
            break;
        case STEP_TITLE_MAIN:
            if (skip_pressed()) {
                gSoundStreamFadeoutTime(CH_MUSIC2, 1.0f);
                zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
                StepNextValue();
                break;
            }
            if (gPrologueTitleMain()) {
                gSoundStreamStop(CH_MUSIC2);
                zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
                StepNextValue();
            }
            break;
        case STEP_PRE_QUIT:
            if (!zuGraphicIsFadeoutEnd()) break;
            gTaskDel(TID_2D, LEVEL, gPrologueTitleFrameDraw, nullptr);
            gTaskDel(TID_2D, LEVEL, gPrologueTitleDraw, nullptr);
            gPrologueTitlePen_Quit();
            StepNextValue();
            [[fallthrough]];
        case STEP_QUIT:
            // Needs its own wait because a skip in the narration comes straight here.
            if (!zuGraphicIsFadeoutEnd()) break;
            // Removed last of the draw tasks, because it also draws the movie behind the title.
            gTaskDel(TID_2D, LEVEL, gPrologueNarrationDraw, nullptr);
            MovieRelease();
            gEventExitEvent();
            gEventDataFree(w.event_id);
            gDataFree(static_cast<u_int>(w.title_file_id));
            result = 1;
            break;
    }
    w.movie_end_flag = static_cast<s16>(MoviePlay());
    StepUpperLevel();
    return result;
}

int gPrologueNarrationDraw(void*) {
    // Drawn for the whole scene, including the title, where narration_draw itself draws nothing as
    // the pages are used up.
    gStoryMovieDraw();
    narration_draw(prologue_work.page, 5, 2.0f, 2.0f);
    return 0;
}

int gPrologueTitleFrameDraw(void*) {
    // Draws no movie, unlike gChapterTitleFrameDrawSub; gPrologueNarrationDraw is still running
    // and does that.
    frame_draw(prologue_work.title);
    return 0;
}

int gPrologueTitleDraw(void*) {
    title_draw(prologue_work.title, TEX_PROLOGUE_TITLE);
    return 0;
}
