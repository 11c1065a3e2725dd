/*
 * Runs an epilogue as five presentations in a row, advanced one frame per call: voiced pages over
 * a movie, voiced letters over a still picture, a staff roll, a second set of voiced pages and a
 * closing movie. gEpilogueNarration picks the presentation from the step counter and moves on when
 * it returns 1. The presentations write page, texture and timers into local_work, and the draw
 * tasks they register read them from there. The order matters, because a loaded data file, a movie
 * or draw tasks may be handed from one presentation to the next.
 */
#include "src/game/g_epilogue.h"

#include <cstring>

#include "src/game/g_chapter.h"
#include "src/game/g_now_loading.h"
#include "src/game/g_sound.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_task.h"
#include "src/movie/movie_mpeg.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_step.h"

namespace {

constexpr int LEVEL = TLV_2D_3;   // level 5
constexpr int CH_VOICE = 0;
constexpr int CH_MUSIC = 1;
constexpr int CH_MUSIC2 = 2;

// Loaded by gEpilogueFirst and freed by gEpilogueMiddle, which shows its letters from the same
// file.
constexpr u_int DATA_NARRATION = 344;
constexpr u_int DATA_STAFFROLL = 346;
constexpr u_int DATA_SECOND = 345;

constexpr int MOVIE_TITLE = 44784;
constexpr int MOVIE_LOOP = 8333;
constexpr int MOVIE_SECOND = 44729;
constexpr int MOVIE_CLOSE = 43643;

constexpr int STREAM_FIRST = 2322;
constexpr int STREAM_LETTER = 2320;
constexpr int STREAM_CLOSE = 2321;
constexpr int STREAM_STAFFROLL = 2323;

constexpr int TEX_PANEL = 18137;
constexpr int TEX_LETTER_PANEL = 18142;
constexpr int TEX_LETTER_BACK = 17794;

constexpr float PAGE_FADE = 1.1f;
constexpr float PANEL_FADE_IN = 2.5f;
constexpr float SR_FADE = 1.5f;
// A staff roll page takes 1.5 s in, 5.2258 s held and 1.5 s out, 8.2258 s in all; the 31 pages
// from SR_FIRST to SR_LAST inclusive come to about 255 s.
constexpr float SR_HOLD = 5.2258f;
constexpr int SR_FIRST = 12;
constexpr int SR_LAST = 42;

// The lengths of this and the next two arrays (8, 4 and 3) are repeated as the count in the
// pages() calls, so change both together.
const DataInfo ep0_data[8] = {
    {2294, 2302, 18145}, {2295, 2303, 18146}, {2296, 2304, 18147}, {2297, 2305, 18148},
    {2298, 2306, 18149}, {2299, 2307, 18150}, {2300, 2308, 18151}, {2301, 2309, 18152},
};
const DataInfo letter_data[4] = {
    {2310, 2310, 18138}, {2311, 2311, 18139}, {2312, 2312, 18140}, {2313, 2313, 18141},
};
const DataInfo ep1_data[3] = {{2314, 2317, 18134}, {2315, 2318, 18135}, {2316, 2319, 18136}};
const int staffroll_tex_id[43] = {
    17846, 17847, 17848, 17849, 17850, 17851, 17852, 17853, 17854, 17855, 17856, 17898, 18213, 18214, 18215,
    18216, 18217, 18218, 18219, 18220, 18221, 18222, 18223, 18224, 18225, 18226, 18227, 18228, 18229, 18230,
    18231, 18232, 18233, 18234, 18235, 18236, 18237, 18238, 18239, 18240, 18241, 17857, 17858,
};

// One instance serves all presentations and draw tasks. Values survive from one presentation to
// the next, so each must set what it relies on.
struct EpilogueWork {
    int na_file_id, na_tex_id;
    int sr_file_id, sr_tex_id;
    // timer measures waits and, on a page with a second panel, the voice time; f_timer drives the
    // fade of the page and f_timer2 that of the panel.
    float timer, f_timer, f_timer2;
    s16 na_tex_num, sr_tex_num;
    // step is the state within the current presentation and step_sub the state within pages().
    // gEpilogueNarration zeroes both between presentations, so every first state has to be 0.
    s16 step, step_sub;
    s16 flag;   // 0 the page fades in, 1 it fades out
    s16 movieplay_flag;
};
EpilogueWork local_work;

// How the pages of a presentation show: narration pages fade in and out by
// `flag`; letters fade out by falling. One page may carry a second panel that
// fades in once its voice has played `panel_after` seconds.
struct PageStyle {
    bool letter;
    int panel_page;   // -1 none
    // panel_to is where f_timer2 stops rising. It has to match the fade-in length used by the
    // panel's draw task: PANEL_FADE_IN in gEpilogueNarrationDraw2, PAGE_FADE in
    // gEpilogueLetterDraw2.
    float panel_after, panel_to;
};

// Called in both the fade-in and the hold state of pages(), so the count covers the voice from its
// start.
void panel_while_voice(const PageStyle& s) {
    EpilogueWork& w = local_work;
    if (w.na_tex_num != s.panel_page || !gSoundStreamIsPlaying(CH_VOICE)) return;
    w.timer += gGetDT();
    // With the letters' 8.3 and 1.1 the panel starts to appear 8.3 s into the voice and is full at
    // about 9.4 s.
    if (w.timer >= s.panel_after) gStoryTimerUp(&w.f_timer2, s.panel_to);
}

// One frame of voiced pages; 1 after the last page is gone.
int pages(const DataInfo* data, int count, const PageStyle& s) {
    EpilogueWork& w = local_work;
    // Keeps data[] from being indexed past its end if the function is called again after the last
    // page.
    if (w.na_tex_num >= count) return 1;
    const bool panel = w.na_tex_num == s.panel_page;
    // Sub-steps of one page: 0 readies the voice, 1 waits for it and starts it, 2 fades the page
    // in, 3 holds it until the voice ends, 4 fades it out and goes to the next page.
    switch (w.step_sub) {
        case 0:
            gSoundStreamStandby(CH_VOICE, gStoryPageVoice(data[w.na_tex_num]));
            w.step_sub = 1;
            break;
        case 1:
            if (!gSoundStreamIsReady(CH_VOICE)) break;
            gSoundStreamStart(CH_VOICE);
            // The texture is swapped only now, with the previous page already faded out, and the
            // timers restart in the same frame, so the new page begins at the start of its fade.
            w.na_tex_id = data[w.na_tex_num].tex_id;
            w.flag = 0;
            w.f_timer = w.f_timer2 = w.timer = 0.0f;
            w.step_sub = 2;
            break;
        case 2:
            panel_while_voice(s);
            // The end of the voice is not looked at until the fade-in is complete, so even a page
            // with a very short voice is shown in full first.
            if (gStoryTimerUp(&w.f_timer, PAGE_FADE)) w.step_sub = 3;
            break;
        case 3:
            panel_while_voice(s);
            if (gSoundStreamIsPlaying(CH_VOICE)) break;
            gSoundStreamStop(CH_VOICE);
            if (s.letter) {
                // f_timer keeps its full value here because sub-step 4 counts it down. On the
                // panel page f_timer2 is kept too, so that the panel falls along with the letter.
                if (!panel) w.f_timer2 = 0.0f;
            } else {
                w.flag = 1;
                w.f_timer = 0.0f;
                // With flag at 1 both timers count up through the fade-out. A page without a panel
                // puts f_timer2 at the end of that fade straight away; starting it at 0 would make
                // the panel appear at full strength.
                w.f_timer2 = panel ? 0.0f : PAGE_FADE;
            }
            w.step_sub = 4;
            break;
        case 4: {
            bool done;
            if (s.letter) {
                done = gStoryTimerDown(&w.f_timer);
                // The timer call stands before "&& done" so that it runs every frame; the other
                // way round the panel would not start to fall until the letter had finished.
                if (panel) done = gStoryTimerDown(&w.f_timer2) && done;
            } else {
                if (panel) gStoryTimerUp(&w.f_timer2, PAGE_FADE);
                done = gStoryTimerUp(&w.f_timer, PAGE_FADE);
            }
            if (!done) break;
            w.step_sub = 0;
            // na_tex_num may now equal count, but na_tex_id still names the last page, and that is
            // what the draw tasks read.
            if (++w.na_tex_num >= count) return 1;
            break;
        }
    }
    return 0;
}

void page_draw(int tex_id, int w, int h, int x, int y, float timer, float fade_in, float fade_out) {
    // The same timer is read against a different length depending on direction; the second panel,
    // for example, takes 2.5 s to come in but 1.1 s to go out.
    const int out = local_work.flag;
    gStoryPageDraw(tex_id, w, h, x, y, out, timer, out ? fade_out : fade_in);
}

}  // namespace

int gEpilogueNarration() {
    enum {
        STEP_INIT, STEP_EPILOGUE0, STEP_LETTER, STEP_STAFFROLL, STEP_EPILOGUE1, STEP_EPILOGUE_FINISH, STEP_QUIT
    };
    // Indexed by step value minus STEP_EPILOGUE0, so the order must follow the enum above.
    static int (*const presentation[])() = {gEpilogueFirst, gEpilogueMiddle, gEpilogueStaffroll, gEpilogueSecond,
                                             gEpilogueFinish};
    int result = 0;
    // Paired with StepUpperLevel at the end. The cases break rather than return, so that the step
    // level is restored on every path.
    StepLowerLevel();
    switch (StepValue()) {
        case STEP_INIT:
            // Also gives gEpilogueFirst its flag of 0, which it does not set itself before its
            // draw task starts.
            std::memset(static_cast<void*>(&local_work), 0, sizeof local_work);
            gNowLoadingDisp(0);
            StepNextValue();
            break;
        case STEP_QUIT:
            if (!zuGraphicIsFadeoutEnd()) break;
            gNowLoadingDisp(1);
            result = 1;
            break;
        default:
            if (presentation[StepValue() - STEP_EPILOGUE0]()) {
                // The next presentation switches on the same two fields, so without this it would
                // start in the middle of its own states.
                local_work.step = 0;
                local_work.step_sub = 0;
                StepNextValue();
            }
            break;
    }
    StepUpperLevel();
    return result;
}

int gEpilogueFirst() {
    enum { STEP_EF_INIT, STEP_EF_LOAD, STEP_EF_LOAD_WAIT, STEP_EF_STR_WAIT, STEP_EF_WAIT, STEP_EF_MAIN, STEP_EF_QUIT };
    EpilogueWork& w = local_work;
    int result = 0;
    switch (w.step) {
        case STEP_EF_INIT:
            w.na_tex_num = 0;
            w.na_file_id = DATA_NARRATION;
            w.na_tex_id = ep0_data[0].tex_id;
            w.timer = w.f_timer = w.f_timer2 = 0.0f;
            w.step = STEP_EF_LOAD;
            // The load is requested in the same frame as the setup.
            [[fallthrough]];
        case STEP_EF_LOAD:
            gDataLoad(FK_DAR, 0, static_cast<u_int>(w.na_file_id));
            w.step = STEP_EF_LOAD_WAIT;
            break;
        case STEP_EF_LOAD_WAIT:
            if (gDataIsLoading()) break;
            gStoryMovieStart(MOVIE_TITLE, MOVIE_LOOP);
            zuGraphicFadeinTime(1.0f);
            // Added only once the load is over, because the task starts drawing na_tex_id from
            // then on.
            gTaskAdd(TID_2D, LEVEL, gEpilogueNarrationDraw, nullptr);
            gSoundStreamStandby(CH_MUSIC, STREAM_FIRST);
            w.step = STEP_EF_STR_WAIT;
            break;
        case STEP_EF_STR_WAIT:
            if (!gSoundStreamIsReady(CH_MUSIC)) break;
            gSoundStreamStart(CH_MUSIC);
            w.timer = 0.0f;
            w.step = STEP_EF_WAIT;
            break;
        case STEP_EF_WAIT:
            gStoryStreamStopIfOver(CH_MUSIC);
            // The timer is not reached while the screen is still fading in, so the 2 seconds count
            // from the end of the fade.
            if (!zuGraphicIsFadeinEnd() || !gStoryTimerUp(&w.timer, 2.0f)) break;
            w.step_sub = 0;
            w.step = STEP_EF_MAIN;
            break;
        case STEP_EF_MAIN:
            gStoryStreamStopIfOver(CH_MUSIC);
            if (!pages(ep0_data, 8, PageStyle{false, -1, 0.0f, 0.0f})) break;
            zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
            w.step = STEP_EF_QUIT;
            break;
        case STEP_EF_QUIT:
            if (!zuGraphicIsFadeoutEnd()) break;
            MovieRelease();
            gTaskDel(TID_2D, LEVEL, gEpilogueNarrationDraw, nullptr);
            gSoundStreamStop(CH_MUSIC);
            result = 1;   // data file 344 stays for the letters
            break;
    }
    MoviePlay();
    return result;
}

int gEpilogueMiddle() {
    enum { STEP_EM_INIT, STEP_EM_LOAD, STEP_EM_FADE_WAIT, STEP_EM_WAIT, STEP_EM_MAIN, STEP_EM_QUIT };
    EpilogueWork& w = local_work;
    switch (w.step) {
        case STEP_EM_INIT:
            w.na_tex_num = 0;
            // Names the file that gEpilogueFirst left loaded; STEP_EM_QUIT frees it through this
            // field.
            w.na_file_id = DATA_NARRATION;
            w.na_tex_id = letter_data[0].tex_id;
            w.f_timer = w.f_timer2 = 0.0f;
            w.step = STEP_EM_LOAD;
            break;
        case STEP_EM_LOAD:   // the file is still loaded
            gSetIPF(2);
            gTaskAdd(TID_2D, LEVEL, gEpilogueLetterBackDraw, nullptr);
            gTaskAdd(TID_2D, LEVEL, gEpilogueLetterDraw, nullptr);
            gTaskAdd(TID_2D, LEVEL, gEpilogueLetterDraw2, nullptr);
            zuGraphicFadeinTime(2.0f);
            gSoundStreamStandby(CH_MUSIC, STREAM_LETTER);
            w.step = STEP_EM_FADE_WAIT;
            break;
        case STEP_EM_FADE_WAIT:
            if (!gSoundStreamIsReady(CH_MUSIC) || !zuGraphicIsFadeinEnd()) break;
            gSoundStreamStart(CH_MUSIC);
            w.timer = 0.0f;
            w.step = STEP_EM_WAIT;
            break;
        case STEP_EM_WAIT:
            if (!gStoryTimerUp(&w.timer, 2.0f)) break;
            w.step_sub = 0;
            w.step = STEP_EM_MAIN;
            break;
        case STEP_EM_MAIN:
            // The fourth letter (index 3) is the one with the second panel.
            if (!pages(letter_data, 4, PageStyle{true, 3, 8.3f, PAGE_FADE})) break;
            zuGraphicFadeoutTime(2.0f, 0, 0, 0, 0);
            // The music takes 5.5 s to fade and the screen 2 s, so the fade can run on into the
            // staff roll, which plays its own stream on CH_MUSIC2.
            gSoundStreamFadeoutTime(CH_MUSIC, 5.5f);
            w.step = STEP_EM_QUIT;
            break;
        case STEP_EM_QUIT:
            if (!zuGraphicIsFadeoutEnd()) break;
            gTaskDel(TID_2D, LEVEL, gEpilogueLetterBackDraw, nullptr);
            gTaskDel(TID_2D, LEVEL, gEpilogueLetterDraw, nullptr);
            gTaskDel(TID_2D, LEVEL, gEpilogueLetterDraw2, nullptr);
            gDataFree(static_cast<u_int>(w.na_file_id));
            return 1;
    }
    return 0;
}

int gEpilogueStaffroll() {
    enum { STEP_SR_INIT, STEP_SR_LOAD_WAIT, STEP_SR_STR_WAIT, STEP_SR_WAIT, STEP_SR_IN, STEP_SR_HOLD, STEP_SR_OUT,
           STEP_SR_QUIT };
    EpilogueWork& w = local_work;
    int result = 0;
    switch (w.step) {
        case STEP_SR_INIT:
            w.sr_file_id = DATA_STAFFROLL;
            w.sr_tex_num = SR_FIRST;
            w.sr_tex_id = staffroll_tex_id[SR_FIRST];
            gDataLoad(FK_DAR, 0, static_cast<u_int>(w.sr_file_id));
            w.step = STEP_SR_LOAD_WAIT;
            break;
        case STEP_SR_LOAD_WAIT:
            if (gDataIsLoading()) break;
            gStoryMovieStart(MOVIE_TITLE, MOVIE_LOOP);
            gSoundStreamStandby(CH_MUSIC2, STREAM_STAFFROLL);
            w.flag = 0;
            w.f_timer = 0.0f;
            gTaskAdd(TID_2D, LEVEL, gEpilogueStaffrollDraw, nullptr);
            zuGraphicFadeinTime(1.0f);
            w.step = STEP_SR_STR_WAIT;
            break;
        case STEP_SR_STR_WAIT:
            if (!gSoundStreamIsReady(CH_MUSIC2) || !zuGraphicIsFadeinEnd()) break;
            gSoundStreamStart(CH_MUSIC2);
            w.timer = 0.0f;
            w.step = STEP_SR_WAIT;
            break;
        case STEP_SR_WAIT:
            if (!gStoryTimerUp(&w.timer, 2.0f)) break;
            w.f_timer = 0.0f;
            w.step = STEP_SR_IN;
            break;
        case STEP_SR_IN:
            if (!gStoryTimerUp(&w.f_timer, SR_FADE)) break;
            w.timer = 0.0f;
            w.step = STEP_SR_HOLD;
            break;
        case STEP_SR_HOLD:
            if (!gStoryTimerUp(&w.timer, SR_HOLD)) break;
            w.flag = 1;
            w.f_timer = 0.0f;
            w.step = STEP_SR_OUT;
            break;
        case STEP_SR_OUT:
            if (!gStoryTimerUp(&w.f_timer, SR_FADE)) break;
            if (w.sr_tex_num < SR_LAST) {
                // The page changes only after its fade-out has ended, and the pre-increment makes
                // SR_LAST the last index used.
                w.sr_tex_id = staffroll_tex_id[++w.sr_tex_num];
                w.flag = 0;
                w.f_timer = 0.0f;
                w.step = STEP_SR_IN;
                break;
            }
            zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
            gSoundStreamFadeoutTime(CH_MUSIC2, 4.5f);
            w.step = STEP_SR_QUIT;
            break;
        case STEP_SR_QUIT:
            if (!zuGraphicIsFadeoutEnd()) break;
            MovieRelease();
            gTaskDel(TID_2D, LEVEL, gEpilogueStaffrollDraw, nullptr);
            gDataFree(static_cast<u_int>(w.sr_file_id));
            result = 1;
            break;
    }
    w.movieplay_flag = static_cast<s16>(MoviePlay() == 0);
    return result;
}

int gEpilogueSecond() {
    enum { STEP_ES_INIT, STEP_ES_LOAD_WAIT, STEP_ES_FADE_WAIT, STEP_ES_MAIN, STEP_ES_QUIT };
    EpilogueWork& w = local_work;
    int result = 0;
    switch (w.step) {
        case STEP_ES_INIT:
            w.na_tex_num = 0;
            w.na_file_id = DATA_SECOND;
            w.na_tex_id = ep1_data[0].tex_id;
            // The staff roll leaves flag at 1 after its last fade-out; without this reset the draw
            // tasks added below would begin in the fade-out direction.
            w.flag = 0;
            w.f_timer = w.f_timer2 = 0.0f;
            gDataLoad(FK_DAR, 0, static_cast<u_int>(w.na_file_id));
            w.step = STEP_ES_LOAD_WAIT;
            break;
        case STEP_ES_LOAD_WAIT:
            if (gDataIsLoading()) break;
            MovieCreateByDarID(MOVIE_SECOND);
            MovieSetRepeat(1);
            gSetIPF(2);
            gTaskAdd(TID_2D, LEVEL, gEpilogueNarrationDraw, nullptr);
            gTaskAdd(TID_2D, LEVEL, gEpilogueNarrationDraw2, nullptr);
            zuGraphicFadeinTime(1.0f);
            w.timer = 0.0f;
            w.step = STEP_ES_FADE_WAIT;
            break;
        case STEP_ES_FADE_WAIT:
            if (!zuGraphicIsFadeinEnd() || !gStoryTimerUp(&w.timer, 2.0f)) break;
            w.step_sub = 0;
            w.step = STEP_ES_MAIN;
            break;
        case STEP_ES_MAIN:
            // Unlike the earlier presentations, no screen fade-out follows the last page: the
            // movie stays on screen and gEpilogueFinish takes over from it.
            if (pages(ep1_data, 3, PageStyle{false, 2, 8.0f, PANEL_FADE_IN})) w.step = STEP_ES_QUIT;
            break;
        case STEP_ES_QUIT:
            MovieSetRepeat(0);   // the tasks, the movie and file 345 stay for the close
            result = 1;
            break;
    }
    if (!result) MoviePlay();
    return result;
}

int gEpilogueFinish() {
    enum { STEP_EPFIN_WAIT, STEP_EPFIN_STR_STANDBY, STEP_EPFIN_STR_WAIT, STEP_EPFIN_MAIN, STEP_EPFIN_QUIT };
    EpilogueWork& w = local_work;
    switch (w.step) {
        case STEP_EPFIN_WAIT:
            // Repeat was turned off by gEpilogueSecond, and this state waits for MoviePlay to
            // return nonzero before the closing movie is set as the next one. The early returns
            // here and in the next state skip the MoviePlay call at the bottom, so it does not run
            // twice in a frame.
            if (!MoviePlay()) return 0;
            MovieSetNextMovieByDarID(MOVIE_CLOSE);
            gSoundStreamStandby(CH_MUSIC, STREAM_CLOSE);
            w.step = STEP_EPFIN_STR_STANDBY;
            return 0;
        case STEP_EPFIN_STR_STANDBY:
            if (!gSoundStreamIsReady(CH_MUSIC)) return 0;
            w.timer = 0.0f;
            w.step = STEP_EPFIN_STR_WAIT;
            return 0;
        case STEP_EPFIN_STR_WAIT:
            if (gStoryTimerUp(&w.timer, 2.1f)) {
                gSoundStreamStart(CH_MUSIC);
                w.timer = 0.0f;
                w.step = STEP_EPFIN_MAIN;
            }
            break;
        case STEP_EPFIN_MAIN:
            gStoryStreamStopIfOver(CH_MUSIC);
            if (gStoryTimerUp(&w.timer, 20.0f)) {
                zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
                w.step = STEP_EPFIN_QUIT;
            }
            break;
        case STEP_EPFIN_QUIT:
            if (!zuGraphicIsFadeoutEnd()) break;
            gTaskDel(TID_2D, LEVEL, gEpilogueNarrationDraw, nullptr);
            gTaskDel(TID_2D, LEVEL, gEpilogueNarrationDraw2, nullptr);
            // na_file_id still holds the file loaded by gEpilogueSecond, whose two draw tasks and
            // movie are also released here.
            gDataFree(static_cast<u_int>(w.na_file_id));
            MovieRelease();
            gSoundStreamStop(CH_MUSIC);
            return 1;
    }
    MoviePlay();
    return 0;
}

int gEpilogueNarrationDraw(void*) {
    const EpilogueWork& w = local_work;
    // The movie goes first so that the page is drawn over it.
    gStoryMovieDraw();
    page_draw(w.na_tex_id, 512, 448, 320, 224, w.f_timer, PAGE_FADE, PAGE_FADE);
    return 0;
}

int gEpilogueNarrationDraw2(void*) {
    page_draw(TEX_PANEL, 512, 192, 320, 346, local_work.f_timer2, PANEL_FADE_IN, PAGE_FADE);
    return 0;
}

int gEpilogueLetterBackDraw(void*) {
    gStoryPictureDraw(TEX_LETTER_BACK, 640, 448, 320, 224, 10, 128);
    return 0;
}

int gEpilogueLetterDraw(void*) {
    // f_timer becomes a strength from 0 to 128: 0.55 s of the 1.1 s fade gives about 64. No
    // direction flag is needed, since pages() counts the timer down again to fade a letter out.
    gStoryPictureDraw(local_work.na_tex_id, 512, 192, 320, 96, 0,
                      static_cast<int>(local_work.f_timer * 128.0f / PAGE_FADE));
    return 0;
}

int gEpilogueLetterDraw2(void*) {
    gStoryPictureDraw(TEX_LETTER_PANEL, 512, 192, 320, 336, 0,
                      static_cast<int>(local_work.f_timer2 * 128.0f / PAGE_FADE));
    return 0;
}

int gEpilogueStaffrollDraw(void*) {
    const EpilogueWork& w = local_work;
    gStoryMovieDraw();
    page_draw(w.sr_tex_id, 512, 448, 320, 224, w.f_timer, SR_FADE, SR_FADE);
    return 0;
}
