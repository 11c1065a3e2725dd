/*
 * Runs the start of the game: screen mode choice, memory card check, logo, demo movie and title
 * screen. Each sequence is a step machine called once per frame that returns 0 until it is
 * finished. Sequences nest by going down one step level on entry and up again on exit, so a case
 * must leave through break and not return. The logic changes title_work, while separate 2D tasks
 * read it to draw; a task is removed before the data it draws from is freed. The mode page and the
 * title share that work, including its cursor and timer.
 */
#include "src/game/g_title.h"

#include <cmath>

#include "src/game/g_2d.h"
#include "src/game/g_2dex.h"
#include "src/game/g_draw.h"
#include "src/game/g_event_camera.h"
#include "src/game/g_map_camera.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_message.h"
#include "src/game/g_movie.h"
#include "src/game/g_option.h"
#include "src/game/g_sound.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/mc/slg_mc_step.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_main.h"
#include "src/sys/s_step.h"
#include "zu/graph/zu_graphic.h"

namespace {

constexpr u_int DATA_SCREEN_MODE = 11;
constexpr u_int FILE_TOLMAR_LOGO_DAR = 13;
constexpr u_int DATA_TITLE = 14;
constexpr u_int SCREEN_MODE_MSG_DAR_ID = 51008;
constexpr int MSG_TYPE_SCREEN_MODE = 10;
constexpr int SCREEN_MODE_FONT = 4;

constexpr u16 PAD_UP = 0x1000;
constexpr u16 PAD_DOWN = 0x4000;
constexpr u16 PAD_START = 0x0800;

constexpr int SE_CURSOR = 2;
constexpr int SE_DECIDE = 8;
constexpr int SE_TIMEOUT = 15;
constexpr int SE_TITLE_DECIDE = 20;
constexpr int SE_TITLE_CURSOR = 21;

constexpr float TITLE_IDLE = 30.0f;
constexpr float CONFIRM_WAIT = 10.0f;
constexpr int TITLE_ITEMS = 3;
constexpr int STREAM_TITLE = 1;

enum { TITLE_FLAG_LOGO = 1, TITLE_FLAG_CHOSEN = 4 };

// Kept as plain data through a soft reset: the second boot of a power-on
// shows the logo only, and the title keeps its chosen start item.
int boot_flag;
// Item index 0 to 2, copied to the cursor each time the title opens.
int initial_selection;

// Display types for the two choices, indexed by the cursor.
const s16 screen_mode_list[2] = {0, 2};

struct TitleWork {
    int flag;
    // Seconds the title scene has run; negative while there is no scene to update, which stops
    // title_time_step.
    float total_timer;
    float timer;
    // Opacity of the items that were not chosen, from 1 down to 0.
    float item_alpha;
    float alpha_timer;
    s16 cursor;
    // Cursor of the confirmation page. A negative value means that the choice page is showing, and
    // the draw task picks its page by this.
    s16 cursor2;
    int map_index;
    int map_id;
    int stream_id;
    int handle;
    struct {
        s16 x, y;
    } pos[TITLE_ITEMS];
};
TitleWork title_work;

struct TitleBackMap {
    int map_id;
    int stream_id;
};
// The title picks one row at random, so the map and its music stay together. The row count must
// match the Rand(5) in gGameTitle.
const TitleBackMap title_back_map_list[5] = {
    {315, 375}, {336, 377}, {340, 380}, {350, 376}, {356, 378},
};

// What gGameTitle returns for each item. gGameTitleInitialSelection holds the reverse mapping, so
// the two have to change together.
const int cursor_value[TITLE_ITEMS] = {2, 4, 3};

const OBJECT2D_TEXINFO logo_tex[1] = {{5740, 0, 0, 640, 448}};
const OBJECT2D_TEXINFO band_tex = {18125, 0, 0, 640, 88};
const OBJECT2D_TEXINFO title_logo_tex = {18122, 0, 0, 640, 288};

// Index 0 of each array is the selected look and index 1 the other, which puts the selected item
// 16 further left and 4 higher.
struct TitleItem {
    OBJECT2D_TEXINFO tex[2];   // selected, not selected
    s16 x[2], y[2];
};
const TitleItem title_items[TITLE_ITEMS] = {
    {{{18128, 0, 0, 256, 32}, {18129, 0, 0, 256, 32}}, {368, 384}, {268, 272}},
    {{{18126, 0, 0, 256, 32}, {18127, 0, 0, 256, 32}}, {368, 384}, {304, 308}},
    {{{18123, 0, 0, 256, 32}, {18124, 0, 0, 256, 32}}, {368, 384}, {340, 344}},
};

struct ScreenModeMessage {
    s16 id, x, y, center;
};
const ScreenModeMessage choice_msgs[5] = {
    {0, 320, 44, 1}, {1, 320, 110, 1}, {2, 320, 143, 1}, {3, 64, 198, 0}, {4, 64, 308, 0},
};
const ScreenModeMessage confirm_msgs[4] = {
    {5, 320, 44, 1}, {6, 320, 88, 1}, {7, 320, 154, 1}, {8, 320, 187, 1},
};

GMessageData screen_msg;

void draw_screen_message(const ScreenModeMessage& m) {
    int x = m.x;
    // Centred messages store their middle: at x 320, a text 200 wide starts at 220.
    if (m.center) x -= gMessageGetWidth(MSG_TYPE_SCREEN_MODE, SCREEN_MODE_FONT, m.id, 0) / 2;
    gMessageSetFontType(SCREEN_MODE_FONT);
    gMessageDrawDirect(&screen_msg, MSG_TYPE_SCREEN_MODE, m.id, x, m.y, 1.0f, 1.0f, 0, 0);
}

// Returns to the choice page with the first display type active again. It sets the step of the
// current level, so it may be called just from inside the switch of gScreenModeSelect.
void screen_mode_back() {
    title_work.cursor2 = -1;
    title_work.cursor = 0;
    gGraphicModeSetDisplayType(screen_mode_list[0]);
    StepSetValue(2);
}

// Moves a two-item cursor with the up and down keys.
void move_cursor2(s16* cursor) {
    u16 push = gPadPush(0);
    if ((push & PAD_UP) && *cursor > 0) {
        (*cursor)--;
        gSoundSECall(SE_CURSOR);
    } else if ((push & PAD_DOWN) && *cursor < 1) {
        (*cursor)++;
        gSoundSECall(SE_CURSOR);
    }
}

// Takes down what the first two steps of gGameTitle set up. The cursor is left intact because the
// result is read from it afterwards.
void title_exit() {
    TitleWork& w = title_work;
    gTaskDel(TID_2D, TLV_2D_3, gGameTitleDrawSub, nullptr);
    gDraw3DStop();
    // title_time_step still runs later in this same frame; the negative clock keeps it away from
    // the scene deleted below.
    w.total_timer = -1.0f;
    gEventCameraReset();
    gMapSceneDelete(w.handle);
    gMapSceneRelease();
    gSlgModelQuit();
    gDataFree(DATA_TITLE);
}

// The scene, the camera and the logo's fade follow the title's own clock.
void title_time_step() {
    TitleWork& w = title_work;
    if (w.total_timer < 0.0f) return;
    float dt = gGetDT();
    // The camera gets the time before this frame's step is added, so its first position is the one
    // at 0.
    gEventCameraExecTime(w.total_timer);
    w.total_timer += dt;
    gMapSceneUpdate();
    if (w.total_timer > 0.5f) w.flag |= TITLE_FLAG_LOGO;
    // Once an item is chosen or the idle time is up, the logo jumps to full opacity. Otherwise its
    // two-second fade starts after half a second. The step read here is the title's own, so this
    // must run before StepUpperLevel.
    if (StepValue() >= 4) {
        w.flag |= TITLE_FLAG_LOGO;
        w.alpha_timer = 2.0f;
    }
    if (w.flag & TITLE_FLAG_LOGO) {
        w.alpha_timer += dt;
        if (w.alpha_timer > 2.0f) w.alpha_timer = 2.0f;
    }
    if (w.flag & TITLE_FLAG_CHOSEN) {
        w.item_alpha -= dt;
        if (w.item_alpha < 0.0f) w.item_alpha = 0.0f;
    }
}

}  // namespace

// Returns 1 once the whole boot sequence is done. With boot_flag set it goes from step 0 straight
// to the logo in step 4, passing over option setup, mode choice and memory card check.
int gGameLogo() {
    int result = 0;
    StepLowerLevel();
    switch (StepValue()) {
        case 0:
            if (boot_flag) {
                StepSetValue(4);
                break;
            }
            gOptionInit();
            StepNextValue();
            break;
        case 1:
            StepNextValue();
            break;
        case 2:
            if (gScreenModeSelect()) StepNextValue();
            break;
        case 3:
            if (gMemoryCardCheck()) StepNextValue();
            break;
        case 4:
            if (gTolmarLogo()) StepNextValue();
            break;
        case 5:
            boot_flag = 1;
            result = 1;
            break;
    }
    StepUpperLevel();
    return result;
}

int gMemoryCardCheck() { return SlgMcStepBootMain(); }

// Returns 1 when a mode is settled and the page has faded out. The first choice needs no
// confirmation; the second is switched on at once and must be confirmed within 10 seconds, or the
// first display type comes back.
int gScreenModeSelect() {
    TitleWork& w = title_work;
    int result = 0;
    StepLowerLevel();
    switch (StepValue()) {
        case 0:
            // A refused load leaves the step unchanged, so the request is repeated next frame.
            if (gDataLoad(FK_DAR, 0, DATA_SCREEN_MODE)) StepNextValue();
            break;
        case 1:
            if (gDataIsLoading()) break;
            w.cursor2 = -1;
            w.cursor = 0;
            gMessageSetDataAddress(MSG_TYPE_SCREEN_MODE, DarDataAddress(SCREEN_MODE_MSG_DAR_ID));
            gTaskAdd(TID_2D, TLV_2D_3, gScreenModeSelectDraw, nullptr);
            zuGraphicFadeinTime(0.2f);
            StepNextValue();
            break;
        case 2:
            move_cursor2(&w.cursor);
            if (gPadPushF(0, 0)) {
                gSoundSECall(SE_DECIDE);
                if (w.cursor == 0) {
                    StepSetValue(4);
                } else {
                    gGraphicModeSetDisplayType(screen_mode_list[1]);
                    // The confirmation cursor starts on the second answer, which goes back, so
                    // pressing the button again without moving does not keep the new mode.
                    w.cursor2 = 1;
                    w.timer = 0.0f;
                    StepNextValue();
                }
            }
            break;
        case 3:
            move_cursor2(&w.cursor2);
            w.timer += gGetDT();
            if (gPadPushF(0, 0)) {
                gSoundSECall(SE_DECIDE);
                if (w.cursor2 == 0) {
                    // Confirmed: the mode now running is also stored as the start mode.
                    zuGraphicSetStartMode(zuGraphicMode());
                    StepNextValue();
                } else {
                    screen_mode_back();
                }
            } else if (w.timer > CONFIRM_WAIT) {
                gSoundSECall(SE_TIMEOUT);
                // Without any answer the first display type returns by itself, so no key press is
                // needed to get out of the new mode.
                screen_mode_back();
            }
            break;
        case 4:
            zuGraphicFadeoutTime(0.2f, 0, 0, 0, 0);
            StepNextValue();
            break;
        case 5:
            // Waits until the screen is covered, then removes the draw task before the messages
            // and the data it uses.
            if (!zuGraphicIsFadeoutEnd()) break;
            gTaskDel(TID_2D, TLV_2D_3, gScreenModeSelectDraw, nullptr);
            gMessageDeleteDarAddress(MSG_TYPE_SCREEN_MODE);
            gDataFree(DATA_SCREEN_MODE);
            result = 1;
            break;
    }
    StepUpperLevel();
    return result;
}

int gScreenModeSelectDraw(void*) {
    const TitleWork& w = title_work;
    // The page's text is dark: its window is light paper.
    constexpr zuCVec PAPER = {0xB0, 0xA8, 0x98, 0x80};
    constexpr zuCVec GREY = {0x80, 0x80, 0x80, 0x80};
    constexpr int CURSOR_H = 22;
    if (w.cursor2 < 0) {
        MenuWindowDispFrame(0, 0, 32, 32, 0, 576, 384, &PAPER);
        // Entry 0 lies above the choices, so they begin at index 1: cursor 1 marks entry 2 at y
        // 143. The mask keeps the index within the two choices.
        const ScreenModeMessage& at = choice_msgs[1 + (w.cursor & 1)];
        // The messages are centred on x, so half the bar's width is taken off: 320 - 132 = 188.
        MenuWindowDispCursor(0, static_cast<short>(at.x - 264 / 2), static_cast<short>(at.y), 0, 264, CURSOR_H, &GREY);
        for (const ScreenModeMessage& m : choice_msgs) draw_screen_message(m);
    } else {
        MenuWindowDispFrame(0, 0, 96, 32, 0, 448, 192, &PAPER);
        const ScreenModeMessage& at = confirm_msgs[2 + (w.cursor2 & 1)];
        MenuWindowDispCursor(0, static_cast<short>(at.x - 110 / 2), static_cast<short>(at.y), 0, 110, CURSOR_H, &GREY);
        for (const ScreenModeMessage& m : confirm_msgs) draw_screen_message(m);
    }
    return 0;
}

int gTolmarLogo() {
    int result = 0;
    StepLowerLevel();
    switch (StepValue()) {
        case 0:
            if (gDataLoad(FK_DAR, 0, FILE_TOLMAR_LOGO_DAR)) StepNextValue();
            break;
        case 1:
            if (!gDataIsLoading()) StepNextValue();
            break;
        case 2:
            if (gTolmarLogoSub(0)) StepNextValue();
            break;
        case 3:
            gDataFree(FILE_TOLMAR_LOGO_DAR);
            result = 1;
            break;
    }
    StepUpperLevel();
    return result;
}

// Shows the logo for 3.5 seconds counted from the start of its fade-in, then fades it out for half
// a second. The texture record is the task's argument, and the same pointer is passed again to
// remove the task.
int gTolmarLogoSub(int logo_type) {
    static float timer;
    void* tex = const_cast<OBJECT2D_TEXINFO*>(&logo_tex[0]);
    int result = 0;
    StepLowerLevel();
    switch (StepValue()) {
        case 0:
            gTaskAdd(TID_2D, TLV_2D_3, gTolmarLogoDraw, tex);
            zuGraphicFadeinTime(0.5f);
            timer = 0.0f;
            StepNextValue();
            break;
        case 1:
            timer += gGetDT();
            // Skippable only after a soft reset, and never in its first half second.
            if (timer >= 0.5f && (boot_flag || logo_type != 0) && gPadPushF(0, 0)) timer = 4.0f;
            if (timer >= 3.5f) {
                zuGraphicFadeoutTime(0.5f, 0, 0, 0, 0);
                StepNextValue();
            }
            break;
        case 2:
            if (!zuGraphicIsFadeoutEnd()) break;
            gTaskDel(TID_2D, TLV_2D_3, gTolmarLogoDraw, tex);
            result = 1;
            break;
    }
    StepUpperLevel();
    return result;
}

int gTolmarLogoDraw(void* tex_info) {
    const OBJECT2D_TEXINFO* t = static_cast<const OBJECT2D_TEXINFO*>(tex_info);
    // With no free drawing object the logo is left out for this frame and the task tries again on
    // its next call.
    OBJECT2D_W* obj = gObject2d_SearchWork();
    if (!obj) return 0;
    gObject2d_SetTexInfo(obj, t);
    gObject2d_SetTextureBe(obj, 1);
    gObject2d_SetPosXYZWH(obj, t->w / 2, t->h / 2, 0, t->w, t->h);
    gObject2d_SetColRGBA(obj, 128, 128, 128, 128);
    gObject2d_Draw(obj);
    gObject2d_ClearWork(obj);
    return 0;
}

// Movie mode is switched on in a step of its own, one call before the movie runs, and off again as
// soon as gMovieMain returns.
int gGameDemo() {
    int result = 0;
    StepLowerLevel();
    switch (StepValue()) {
        case 0:
            gGraphicModeSetMovieMode(1);
            StepNextValue();
            break;
        case 1:
            gMovieSetID(MOVIE_OP001E);
            gMovieSetPlayMode(MOVIE_MODE_DEMO);
            gMovieSetCallbackFunc(nullptr);
            gMovieMain();
            gGraphicModeSetMovieMode(0);
            result = 1;
            break;
    }
    StepUpperLevel();
    return result;
}

// Turns a mode number into the item the title opens on; other numbers leave the previous selection
// in place.
void gGameTitleInitialSelection(int mode) {
    switch (mode) {
        case 2: initial_selection = 0; break;
        case 4: initial_selection = 1; break;
        case 3: initial_selection = 2; break;
    }
}

// Returns 0 while the title is up, 1 when it timed out, or the chosen item's value of 2, 4 or 3.
// Steps 0 and 1 load and build the scene, 2 waits for the fade-in, 3 takes input, 4 holds after a
// choice, and 5 and 6 wait for the fade-out.
int gGameTitle() {
    TitleWork& w = title_work;
    int result = 0;
    StepLowerLevel();
    switch (StepValue()) {
        case 0:
            // A full load queue refuses the request: ask again next frame.
            if (!gDataLoad(FK_DAR, 0, DATA_TITLE)) break;
            gSlgModelInit();
            gMapSceneInit();
            w.flag = 0;
            w.map_index = Rand(5);
            w.map_id = title_back_map_list[w.map_index].map_id;
            w.stream_id = title_back_map_list[w.map_index].stream_id;
            w.handle = gMapSceneReadFromMapID(w.map_id);
            // Keeps the title clock stopped while loading, since title_time_step is called from
            // these steps too.
            w.total_timer = -1.0f;
            w.alpha_timer = 0.0f;
            StepNextValue();
            break;
        case 1: {
            if (gDataIsLoading()) break;
            gSetIPF(2);
            gDraw3DStart();
            gMapSceneSetUpdateFlag(w.handle, 1);
            gMapSceneSetEventGroupFlag(0, 0);
            gMapCameraEnableUpdate(0);
            SlgCamera_StageIntroductionInit();
            gEventCameraSelect(0);
            void* cam = gMapSceneGetEventCameraData();
            gEventCameraSet(cam, cam ? static_cast<int>(DarDataSizeAt(cam)) : 0);
            w.total_timer = 0.0f;
            zuGraphicFadeinTime(0.5f);
            w.cursor = static_cast<s16>(initial_selection);
            // An x of 0 marks an item as not yet placed, so its first draw puts it straight at its
            // target.
            for (auto& p : w.pos) p = {0, 0};
            w.timer = 0.0f;
            w.item_alpha = 1.0f;
            gTaskAdd(TID_2D, TLV_2D_3, gGameTitleDrawSub, nullptr);
            gSoundStreamPlay(STREAM_TITLE, w.stream_id);
            StepNextValue();
            break;
        }
        case 2:
            if (!zuGraphicIsFadeinEnd()) break;
            StepNextValue();
            [[fallthrough]];
        case 3: {
            w.timer += gGetDT();
            // The idle time counts from the end of the fade-in and restarts when the cursor moves.
            // Leaving here skips this frame's input, so a late press cannot also choose an item.
            if (w.timer > TITLE_IDLE) {
                zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
                gSoundStreamFadeoutTime(STREAM_TITLE, 1.0f);
                StepSetValue(6);
                break;
            }
            u16 repeat = gPadRepeat(0);
            if (repeat & (PAD_UP | PAD_DOWN)) {
                gSoundSECall(SE_TITLE_CURSOR);
                int step = (repeat & PAD_UP) ? -1 : 1;
                // Adding the item count first keeps the remainder from going negative: up from
                // item 0 gives (0 - 1 + 3) % 3 = 2.
                w.cursor = static_cast<s16>((w.cursor + step + TITLE_ITEMS) % TITLE_ITEMS);
                w.timer = 0.0f;
            }
            if (gPadPushF(0, 0) || (gPadPush(0) & PAD_START)) {
                gSoundSECall(SE_TITLE_DECIDE);
                gSoundStreamFadeoutTime(STREAM_TITLE, 1.0f);
                w.timer = 0.0f;
                w.flag |= TITLE_FLAG_CHOSEN;
                StepNextValue();
            }
            break;
        }
        case 4:
            w.timer += gGetDT();
            // The two-second hold leaves time for the other items to fade, which takes one second.
            if (w.timer >= 2.0f) {
                zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
                StepNextValue();
            }
            break;
        case 5:
        case 6:
            if (!zuGraphicIsFadeoutEnd()) break;
            title_exit();
            // Step 6 is reached by the idle timeout alone, so it tells the two ways out apart.
            result = StepValue() == 6 ? 1 : cursor_value[w.cursor];
            break;
    }
    title_time_step();
    StepUpperLevel();
    return result;
}

int gGameTitleDrawSub(void*) {
    const TitleWork& w = title_work;
    OBJECT2D_W* obj = gObject2d_SearchWork();
    if (!obj) return 0;
    gObject2d_SetTexInfo(obj, &band_tex);
    gObject2d_SetTextureBe(obj, 1);
    gObject2d_SetDrawPosType(obj, 0);
    gObject2d_SetPosXYZWH(obj, 0, 360, 0, band_tex.w, band_tex.h);
    gObject2d_SetColRGBA(obj, 128, 128, 128, 128);
    gObject2d_Draw(obj);

    // The logo has its own object; if none is free it is skipped for this frame while the band and
    // items are still drawn.
    if (OBJECT2DEX_W* ex = gObject2dEx_SearchWork()) {
        gObject2dEx_SetTexInfo(ex, &title_logo_tex);
        gObject2dEx_SetTextureBe(ex, 1);
        gObject2dEx_SetDrawPosType(ex, 0);
        gObject2dEx_SetPosXYZWH(ex, 0, 0, 0, title_logo_tex.w, title_logo_tex.h);
        gObject2dEx_SetColRGB(ex, 128, 128, 128);
        gObject2dEx_SetAlphaFadeIn(ex, w.alpha_timer, 2.0f, 1);
        gObject2dEx_Draw(ex);
        gObject2dEx_ClearWork(ex);
    }

    for (int i = 0; i < TITLE_ITEMS; i++) {
        int sel = i == w.cursor ? 0 : 1;
        const TitleItem& item = title_items[i];
        auto& p = title_work.pos[i];
        if (p.x < 1) p = {item.x[sel], item.y[sel]};
        // Covers half the remaining distance on each draw. Integer division drops the last half,
        // so an item moving from 384 to 368 goes through 376, 372 and 370 and rests at 369.
        p.x = static_cast<s16>(p.x + (item.x[sel] - p.x) / 2);
        p.y = static_cast<s16>(p.y + (item.y[sel] - p.y) / 2);
        // The selected item stays at full opacity, while the others follow item_alpha once a
        // choice is made: 0.5 gives 64.
        int alpha = sel == 0 ? 128 : static_cast<int>(std::lround(w.item_alpha * 128.0f));
        gObject2d_SetTexInfo(obj, &item.tex[sel]);
        gObject2d_SetPosXYZWH(obj, p.x, p.y, 0, item.tex[sel].w, item.tex[sel].h);
        gObject2d_SetColRGBA(obj, 128, 128, 128, alpha);
        gObject2d_Draw(obj);
    }
    gObject2d_ClearWork(obj);
    return 0;
}

int gGameLogoIsBooted() { return boot_flag; }
// The same field serves the mode page, so this is a title item just while the title is running.
int gGameTitleGetCursor() { return title_work.cursor; }
float gGameTitleGetTimer() { return title_work.timer; }
int gScreenModeSelectGetCursor(int page) { return page == 0 ? title_work.cursor : title_work.cursor2; }
