#include "src/game/g_message_subtitle.h"

#include <cstring>
#include <initializer_list>

#include "src/game/g_event.h"
#include "src/game/g_flag.h"
#include "src/game/g_font.h"
#include "src/game/g_sound.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_setting.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_task.h"

GMessageSubtitleData msg_subtitle[GMSG_WINDOW_N];

GMessageWindow msg_window[GMSG_WINDOW_N] = {
    {144, 324, 128, 298, 72, 368, 320, 368, 324, 128},   // bottom
    {136, 82, 140, 48, 68, 84, 320, 84, 93, 128},        // top
    {136, 222, 140, 190, 68, 224, 320, 224, 233, 128},   // middle
};

namespace {

constexpr int TEX_WINDOW_FRAME = 0x4671;
constexpr int TEX_NEXT_ICON = 0x3F62;
constexpr int TEX_SEL_CURSOR = 0x461E;
constexpr int FONT_TYPE_TALK = 10;
constexpr float BUTTON_WAIT = 0.4f;     // confirm ignored after a page turn
constexpr float AUTO_TURN_TIME = 1.5f;  // menu pages of type 2 turn by themselves
constexpr int NO_FACE_TEXT_X = 40;
constexpr int NO_FACE_NAME_X = 56;
constexpr int SE_CURSOR = 2;
constexpr int SE_SELECT = 8;
constexpr int SE_PAGE = 16;
constexpr int PAD_UP = 0x1000;
constexpr int PAD_DOWN = 0x4000;
constexpr int FLAG_VOICE_OFF = 163;     // game flag: voice never holds a page

const int next_icon_pos[GMSG_WINDOW_N][2] = {{616, 424}, {616, 144}, {616, 284}};

// Frame draw records kept in movie mode, one per window.
GMessageDrawParm movie_draw[GMSG_WINDOW_N];

bool valid(int w) { return w >= 0 && w < GMSG_WINDOW_N; }

int gs_x(int px) { return (gGraphicDrawX0() + px) * 16; }
int gs_y(int py) { return (gGraphicDrawY0() + py) * 16; }

void unbind(GMessageData* m) {
    m->data = nullptr;
    m->code = nullptr;
    m->code_max = 0;
}

// Both works set up empty at the window's places, as at opening.
void setup_works(int w) {
    GMessageSubtitleData& d = msg_subtitle[w];
    const GMessageWindow& p = msg_window[w];
    gMessageSetFontType(FONT_TYPE_TALK);
    gMessageInitData(&d.name, gs_x(p.name_x), gs_y(p.name_y), 1.0f, 1.0f, 0, 0);
    gMessageSetFontType(FONT_TYPE_TALK);
    gMessageInitData(&d.str, gs_x(p.str_x), gs_y(p.str_y), 1.0f, 1.0f, 0, 0);
}

OBJECT2D_W* take_object(int tex, int u, int v, int tw, int th, int x, int y, float w, float h) {
    OBJECT2D_W* obj = gObject2d_SearchWork();
    if (!obj) return nullptr;
    OBJECT2D_TEXINFO t = {static_cast<u32>(tex), static_cast<s16>(u), static_cast<s16>(v), static_cast<s16>(tw),
                          static_cast<s16>(th)};
    gObject2d_SetTexInfo(obj, &t);
    gObject2d_SetPosXY(obj, x, y);
    gObject2d_SetBaseSizeXY(obj, w, h);
    gObject2d_SetColRGBA(obj, 128, 128, 128, 128);
    return obj;
}

void free_object(OBJECT2D_W*& obj) {
    gObject2d_ClearWork(obj);
    obj = nullptr;
}

void free_movie_record(int w) {
    gMessageSubtitleFreeObj2d(&movie_draw[w]);
    MsgW.movie_window[w] = nullptr;
}

// Auto skip follows cancel held with function 9 outside choice pages; there
// cancel counts for as long as it is held.
bool cancel_pressed(bool choice_page) {
    bool cancel = gPadPushF(0, 1) != 0;
    gMessageUsePressCancelOFF();
    if (gPadPressF(0, 9) && !choice_page) {
        cancel = gPadPressF(0, 1) != 0;
        if (cancel) gMessageUsePressCancelON();
    }
    return cancel;
}

// The drawing half of a frame: choice cursor, speaker and face, name and
// text, next-page icon, then the task that draws them (or the movie record).
void draw_half(int w, int status, bool for_event) {
    GMessageSubtitleData& d = msg_subtitle[w];
    GMessageData& s = d.str;
    if (status == MSG_STATUS_SELECT) d.draw.sel_cursor = gMessageSelectCursorControl(w, gPadRepeat(0));
    if ((d.type & 0x80) && d.name_id != -1) {
        s.chara_id = d.chara_id;
        if (!s.change_face) s.face_id = 0;
    }
    const int cid = s.chara_id;
    const bool no_speaker = for_event ? cid == -1 : cid == -1 || cid == 0;
    if (no_speaker || s.face_id == -1) {
        // The moved print positions stay: a later speaker with a face does
        // not set them back.
        s.gfw.pos.x = gs_x(NO_FACE_TEXT_X);
        s.gfw.pos.y = gs_y(msg_window[w].str_y);
        if (no_speaker && !for_event) d.name.gfw.pos.x = gs_x(NO_FACE_NAME_X);
        gMessageDrawWindow(w, 128, 0);
    } else {
        int tex = SlgData_GetFaceTexID(cid, s.face_id);
        if (tex <= 0) {
            tex = SlgData_GetFaceTexID(cid, 0);
            if (tex > 0) s.face_id = 0;
        }
        gMessageDrawWindow(w, 128, tex > 0);
        if (tex > 0) gMessageDrawFace(w);
        if (d.use_chara_id) {
            const int nid = SlgData_GetCharaNameID(cid);
            if (nid >= 0 && (!d.name.code || d.name.msg_id != static_cast<u32>(nid)))
                gMessageSetData(&d.name, gMessageGetDataAddress(SlgData_GetCharaNameType(cid)), nid);
        }
    }
    gMessageDrawData(&d.name);
    d.draw.name = gMessageDrawDataSub(&d.name);
    d.draw.str = gMessageDrawDataSub(&s);
    const bool icon = for_event ? status == MSG_STATUS_WAIT_KEY && d.event_type != 2
                                : !d.is_voice_playing && d.button_timer == 0.0f && status == MSG_STATUS_WAIT_KEY;
    if (icon) d.draw.next_button = gMessageDrawNextPageIcon(w);
    if (s.wait_draw == 1) {
        gMessageSubtitleFreeObj2d(&d.draw);
    } else if (!MsgW.movie_flag) {
        gTaskAdd1(TID_2D, for_event ? TLV_2D_7 : TLV_2D_WINDOW, gMessageSubtitleDraw2DAddFunc, &d.draw);
    } else {
        free_movie_record(w);
        movie_draw[w] = d.draw;
        MsgW.movie_window[w] = &movie_draw[w];
        d.draw = {};
    }
}

}  // namespace

void gMessageSubtitleInitAll() {
    // Objects of a previous pool are not returned: the pool is set up anew.
    for (int w = 0; w < GMSG_WINDOW_N; w++) {
        std::memset(static_cast<void*>(&msg_subtitle[w]), 0, sizeof msg_subtitle[w]);
        movie_draw[w] = {};
        msg_subtitle[w].str_id = -1;
        msg_subtitle[w].name_id = -1;
        msg_subtitle[w].button_timer = BUTTON_WAIT;
        msg_subtitle[w].is_voice_playing = 1;
    }
}

void gMessageSubtitleSetDataType(int msg_type) { msg_buffer_type = msg_type; }
int gMessageSubtitleGetDataType() { return msg_buffer_type; }

int gMessageSubtitleInit(int w, int name_id, int msg_id, int type) {
    if (!valid(w)) return 0;
    GMessageSubtitleData& d = msg_subtitle[w];
    gMessageSubtitleFreeObj2d(&d.draw);
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    d.button_timer = BUTTON_WAIT;
    d.event_type = static_cast<u8>(type & 15);
    d.select_result = -1;
    d.type = static_cast<u8>(type);
    d.str_id = static_cast<s16>(msg_id);
    d.name_id = name_id;
    d.is_voice_playing = 1;
    setup_works(w);

    GMessageData& n = d.name;
    n.status = MSG_STATUS_TYPING;
    n.speed = 0;
    n.page_type = 0;
    n.chara_id = n.face_id = -1;
    GMessageData& s = d.str;
    s.status = MSG_STATUS_TYPING;
    s.wait_draw = 1;   // hidden until the first character
    s.chara_id = s.face_id = -1;
    s.page_end = 0;
    if ((type & 0x7F) < 2) {
        s.speed = s.speed_def = SlgSettingGetMessageSpeed() ? 3 : 0;
        s.page_type = 1;
    } else {
        s.speed = 0;
        s.page_type = 2;
    }

    const void* talk = gMessageGetDataAddress(msg_buffer_type);
    if (!(type & 0x80)) {
        if (name_id != -1) {
            gMessageSetData(&n, talk, name_id);
        } else {
            d.use_chara_id = 1;
            s.face_id = 0;
            d.chara_id = -1;
        }
    } else if (name_id == -1) {
        d.use_chara_id = 1;
    } else {
        const int nid = SlgData_GetCharaNameID(name_id);
        if (nid >= 0 && gMessageSetData(&n, gMessageGetDataAddress(SlgData_GetCharaNameType(name_id)), nid) == 0) {
            d.name_id = nid;
            d.use_chara_id = 1;
            s.face_id = 0;
            d.chara_id = name_id;
        }
    }
    return gMessageSetData(&s, talk, msg_id) == 0 ? 1 : 0;
}

void gMessageSubtitleQuit(int w) {
    if (!valid(w)) return;
    GMessageSubtitleData& d = msg_subtitle[w];
    if (MsgW.movie_flag) free_movie_record(w);
    gMessageSubtitleFreeObj2d(&d.draw);
    d.str_id = -1;
    d.button_timer = BUTTON_WAIT;
    d.is_voice_playing = 1;
    d.name_id = -1;
    // Both works empty again; their places are set at the next opening.
    unbind(&d.name);
    unbind(&d.str);
    d.name.status = d.str.status = MSG_STATUS_NONE;
    d.str.page_end = 0;
    d.str.page_select_mode = 0;
}

int gMessageSubtitleDrawforEvent(int w) {
    if (!valid(w)) return 0;
    GMessageSubtitleData& d = msg_subtitle[w];
    gMessageSubtitleFreeObj2d(&d.draw);
    const int status = gMessageDrawData(&d.str);
    if (status == MSG_STATUS_NONE) {
        unbind(&d.name);
        unbind(&d.str);
    }
    return status;
}

int gMessageSubtitleDraw(int w) {
    const int status = gMessageSubtitleDrawforEvent(w);
    if (status == MSG_STATUS_NONE) return 0;
    draw_half(w, status, false);
    return status;
}

void gMessageSubtitleAddTaskforEvent(int w) {
    if (!valid(w) || msg_subtitle[w].str.status == MSG_STATUS_NONE) return;
    draw_half(w, msg_subtitle[w].str.status, true);
}

int gMessageWindowPageControl(int w) {
    if (!valid(w)) return 0;
    GMessageSubtitleData& d = msg_subtitle[w];
    GMessageData& s = d.str;
    d.button_timer = 0.0f;
    d.is_voice_playing = 0;   // menus have no voice
    const bool f9 = gPadPressF(0, 9) != 0;
    const bool cancel = cancel_pressed(s.status == MSG_STATUS_SELECT);
    if (gPadPushF(0, 0)) {
        if (s.status == MSG_STATUS_TYPING) {
            s.speed = 0;
        } else if (s.status == MSG_STATUS_WAIT_KEY) {
            s.status = MSG_STATUS_NEXT;
            gSoundSECall(SE_PAGE);
        }
        s.counter = 0;
        if (s.status == MSG_STATUS_SELECT && s.sel_cnt > 0) {
            s.is_select = 1;
            d.select_result = d.cur_pos;
            d.cur_pos = 0;
        }
    } else if (cancel) {
        if (s.status == MSG_STATUS_TYPING) {
            s.speed = 0;
        } else if (s.status == MSG_STATUS_WAIT_KEY) {
            s.status = MSG_STATUS_NEXT;
            if (!f9) gSoundSECall(SE_PAGE);
        }
        s.counter = 0;
    } else {
        if (s.status == MSG_STATUS_WAIT_KEY && s.page_type != 1 && s.counter >= AUTO_TURN_TIME)
            s.status = MSG_STATUS_AUTO;
        if (s.status == MSG_STATUS_AUTO) {
            s.status = MSG_STATUS_NEXT;
            s.counter = 0;
        }
    }
    return 0;
}

int gMessageSubtitlePageControl() {
    GMessageSubtitleData& d = msg_subtitle[0];
    GMessageData& s = d.str;
    const bool decide = gPadPushF(0, 0) != 0;
    const bool cancel = cancel_pressed(s.status == MSG_STATUS_SELECT);
    if (SlgSettingGetSoundVoiceVolume() == 0) {
        d.is_voice_playing = 0;
    } else {
        d.is_voice_playing = gSoundStreamIsPlaying(0) || gSoundStreamIsDelaying(0) ? 1 : 0;
        if (gFlagGetValue(FLAG_VOICE_OFF)) d.is_voice_playing = 0;
    }
    if (d.is_voice_playing) d.button_timer = 0.0f;
    if (decide && !d.is_voice_playing && d.button_timer == 0.0f) {
        if (s.status == MSG_STATUS_TYPING) {
            if (!s.wait_draw) s.speed = 0;
            s.counter = 0;
        } else if (s.status == MSG_STATUS_WAIT_KEY) {
            d.button_timer = BUTTON_WAIT;
            gSoundSECall(SE_PAGE);
            s.status = MSG_STATUS_NEXT;
        } else if (s.status == MSG_STATUS_SELECT && s.sel_cnt > 0) {
            gSoundSECall(SE_SELECT);
            d.select_result = d.cur_pos;
            gEventSetMessageSelectResult(d.cur_pos);
            d.cur_pos = 0;
            d.button_timer = BUTTON_WAIT;
            s.is_select = 1;
            s.status = MSG_STATUS_NEXT;
            d.is_voice_playing = 0;
        }
    } else if (cancel) {
        // Cancel also cuts a playing voice short.
        if (s.status == MSG_STATUS_TYPING) {
            s.speed = 0;
            s.counter = 0;
        } else if (s.status == MSG_STATUS_WAIT_KEY) {
            gSoundSECall(SE_PAGE);
            d.button_timer = BUTTON_WAIT;
            s.status = MSG_STATUS_NEXT;
            d.is_voice_playing = 0;
        }
    }
    d.button_timer -= gGetDT();
    if (d.button_timer < 0.0f) d.button_timer = 0.0f;
    return s.status;
}

OBJECT2D_W* gMessageSelectCursorControl(int w, int pad) {
    if (!valid(w)) return nullptr;
    GMessageSubtitleData& d = msg_subtitle[w];
    const int n = d.str.sel_cnt;
    if (n > 0) {
        int pos = d.cur_pos;
        if (pos < 0 || pos >= n) pos = 0;
        if (pad & PAD_UP)
            pos = (pos + n - 1) % n;
        else if (pad & PAD_DOWN)
            pos = (pos + 1) % n;
        if (pos != d.cur_pos) gSoundSECall(SE_CURSOR);
        d.cur_pos = static_cast<s8>(pos);
    }
    return gMessageSelectCursorDraw(374, msg_window[w].cursor_y + 22 * d.cur_pos + 12, 484, 22);
}

OBJECT2D_W* gMessageSelectCursorDraw(int px, int py, int w, int h) {
    OBJECT2D_W* obj = take_object(TEX_SEL_CURSOR, 0, 0, 464, 24, px, py, static_cast<float>(w), static_cast<float>(h));
    if (obj) gObject2d_SetAlphaBlend(obj, 0, 1, 0, 1, 0);
    return obj;
}

void gMessageDrawWindowSub(OBJECT2D_W* obj, int w, int amb_offset) {
    if (!obj || !valid(w)) return;
    OBJECT2D_TEXINFO t = {TEX_WINDOW_FRAME, 0, 0, 640, 160};
    gObject2d_SetTexInfo(obj, &t);
    gObject2d_SetPosXY(obj, msg_window[w].frame_x, msg_window[w].frame_y);
    gObject2d_SetBaseSizeXY(obj, 640.0f, 160.0f);
    gObject2d_SetColRGBA(obj, amb_offset, amb_offset, amb_offset, 128);
    gObject2d_SetAlphaBlend(obj, 0, 1, 0, 1, 0);
}

void gMessageDrawFaceSub(OBJECT2D_W* obj, int w) {
    if (!obj || !valid(w)) return;
    const GMessageData& s = msg_subtitle[w].str;
    OBJECT2D_TEXINFO t = {static_cast<u32>(SlgData_GetFaceTexID(s.chara_id, s.face_id)), 0, 0, 128, 128};
    gObject2d_SetTexInfo(obj, &t);
    gObject2d_SetPosXY(obj, msg_window[w].face_x, msg_window[w].face_y);
    gObject2d_SetBaseSizeXY(obj, 128.0f, 128.0f);
    gObject2d_SetColRGBA(obj, 128, 128, 128, 128);
}

void gMessageDrawNextPageIconSub(OBJECT2D_W* obj, int w) {
    if (!obj || !valid(w)) return;
    GMessageSubtitleData& d = msg_subtitle[w];
    OBJECT2D_TEXINFO t = {TEX_NEXT_ICON, static_cast<s16>(d.timer / 15 * 16), 0, 16, 16};
    gObject2d_SetTexInfo(obj, &t);
    gObject2d_SetPosXY(obj, next_icon_pos[w][0], next_icon_pos[w][1]);
    gObject2d_SetBaseSizeXY(obj, 16.0f, 16.0f);
    gObject2d_SetColRGBA(obj, 128, 128, 128, 128);
    d.timer += static_cast<u32>(gGetDF());
    if (d.timer >= 60) d.timer = 0;
}

void gMessageDrawWindow(int w, int amb_offset, int) {
    if (!valid(w)) return;
    OBJECT2D_W* obj = gObject2d_SearchWork();
    gMessageDrawWindowSub(obj, w, amb_offset);
    msg_subtitle[w].draw.window = obj;
}

void gMessageDrawFace(int w) {
    if (!valid(w)) return;
    OBJECT2D_W* obj = gObject2d_SearchWork();
    gMessageDrawFaceSub(obj, w);
    msg_subtitle[w].draw.face = obj;
}

OBJECT2D_W* gMessageDrawNextPageIcon(int w) {
    if (!valid(w)) return nullptr;
    OBJECT2D_W* obj = gObject2d_SearchWork();
    gMessageDrawNextPageIconSub(obj, w);
    return obj;
}

void gMessageSubtitleFreeObj2d(GMessageDrawParm* draw) {
    if (!draw) return;
    free_object(draw->face);
    free_object(draw->window);
    free_object(draw->sel_cursor);
    free_object(draw->next_button);
    draw->name = draw->str = nullptr;
}

void gMessageSetWindowAmbientOffset(int w, int amb_offset) {
    if (valid(w)) msg_window[w].amb_offset = static_cast<u16>(amb_offset);
}

int gMessageSubtitleDraw2DAddFunc(void* data) {
    GMessageDrawParm* draw = static_cast<GMessageDrawParm*>(data);
    if (!draw) return 1;
    for (OBJECT2D_W** obj : {&draw->window, &draw->sel_cursor, &draw->face, &draw->next_button}) {
        if (!*obj) continue;
        gObject2d_Draw(*obj);
        free_object(*obj);
    }
    if (draw->name) GFontPrintCode(draw->name);
    if (draw->str) GFontPrintCode(draw->str);
    return 1;
}

int gMessageSubtitleGetStatus(int w) { return valid(w) ? msg_subtitle[w].str.status : 0; }
int gMessageSubtitlePageEnd(int w) { return valid(w) ? msg_subtitle[w].str.page_end : 0; }
int gMessageSubtitleGetSelectResult(int w) { return valid(w) ? msg_subtitle[w].select_result : -1; }
int gMessageSubtitleGetCharaID(int w) { return valid(w) ? msg_subtitle[w].str.chara_id_now : 0; }

void gMessageSubtitleSetFaceID(int w, int face_id) {
    if (!valid(w)) return;
    msg_subtitle[w].str.face_id = static_cast<s16>(face_id);
    msg_subtitle[w].str.change_face = 1;
}

void gMessageSubtitleSetSpeed(int w, int speed) {
    if (!valid(w)) return;
    msg_subtitle[w].str.speed = msg_subtitle[w].str.speed_def = static_cast<u8>(speed);
}

int gMessageSubtitleNextPage(int w) {
    if (!valid(w)) return 0;
    msg_subtitle[w].str.status = MSG_STATUS_NEXT;
    msg_subtitle[w].str.counter = 0;
    return 0;
}

int gMessageSubtitleSetPage(int w, int page_no) { return valid(w) ? gMessageSetPage(&msg_subtitle[w].str, page_no) : 0; }
int gMessageSubtitleGetPage(int w) { return valid(w) ? gMessageGetPage(&msg_subtitle[w].str) : 0; }
int gMessageSubtitleGetDrawPageNumber(int w) { return valid(w) ? gMessageGetDrawPageNumber(&msg_subtitle[w].str) : 0; }

void gMessageSetMovieMode(int flag) {
    MsgW.movie_flag = flag > 0 ? 1 : 0;
    for (int w = 0; w < GMSG_WINDOW_N; w++) free_movie_record(w);
}

void gMessageMovieSubtitleDraw2D(sceVif1Packet* pk) {
    if (!MsgW.movie_flag || !pk) return;
    for (int w = 0; w < GMSG_WINDOW_N; w++) {
        GMessageDrawParm* draw = static_cast<GMessageDrawParm*>(MsgW.movie_window[w]);
        if (!draw) continue;
        if (draw->window) gObject2d_MakePacket(draw->window, pk);
        if (draw->face) gObject2d_MakePacket(draw->face, pk);
        if (draw->name) GFontPrintCodePacket(pk, draw->name);
        if (draw->str) GFontPrintCodePacket(pk, draw->str);
    }
}
