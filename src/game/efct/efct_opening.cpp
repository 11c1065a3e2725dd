/*
 * Runs the opening effect, which is either one or two message lines whose characters come and go
 * one after another with ripples, or a texture that fades in among waves. Creation allocates the
 * work record and its wave and, for text, builds a table of placed characters. Each update moves
 * the characters' states and the overall stat forward by time, and rendering draws from those
 * states. The init record is kept by pointer and read until destruction, so it must outlive the
 * effect. The function table at the end hands these steps to the effect control.
 */
#include "src/game/efct/efct_opening.h"

#include <utility>
#include <cstring>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_opening_epu.h"
#include "src/game/g_font.h"
#include "src/game/g_message.h"
#include "src/game/g_waveefct.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_tex.h"
#include "zu/sys/zu_memory.h"

// Turns the line ids of the init record into message numbers. Id 0 gives 13 for the second line,
// but the first line swaps it for id 35, which gives 14.
const int efctOpeningMsgId[EFCT_OPENING_MSG_NUMS] = {
    13, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16, 17,
    18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 0,  0,  14,
};
const int font_tbl[EFCT_OPENING_FONT_NUMS] = {8, 6, 7};

namespace {

constexpr float TEXT_WAVE_SPEED = 3.8f;
constexpr float PICTURE_WAVE_SPEED = 5.7f;
constexpr float RIPPLE = 10.0f;
// Line index 0 stands for the title line 35, placed 50 pixels further right.
constexpr int TITLE_LINE = 35;
constexpr int TITLE_SHIFT_X = 50;

// A character goes through these states in order. CHARA_WAIT must stay 0, because the zeroed
// character table relies on it as the starting state.
enum { CHARA_WAIT, CHARA_UPPER, CHARA_ON, CHARA_UNDER, CHARA_GONE };

// The cast needs the header to be the first member of the work record.
EfctOpeningWork* opening(EfctHeader* h) { return reinterpret_cast<EfctOpeningWork*>(h); }

bool picture_mode(const EfctOpeningWork* w) { return w->initData->flg & EFCT_OPENING_PICTURE; }

// One text line of a message line: its y in the message's own layout, its
// characters, which message line it belongs to.
struct TextLine {
    int y;
    int count;
    int which;
};

// The message line which (0 or 1) as the data describe it; false when it
// is absent or its message or font index is outside the tables.
struct MsgLine {
    int msg;
    int font;
    int layout;
    int offset_x, offset_y;
};

bool msg_line(const EfctOpeningInitData* d, int which, MsgLine* out) {
    if (!(d->flg & (which ? EFCT_OPENING_LINE1 : EFCT_OPENING_LINE0))) return false;
    int id = which ? d->id1 : d->id0;
    int offset_x = which ? d->offset_x1 : d->offset_x0;
    // A first line without a message is the title, shifted right. Worked
    // out here, not written back: the record may be shared.
    if (!which && id == 0) {
        id = TITLE_LINE;
        // Added as unsigned so that a stored offset near the top of the range wraps rather than
        // overflowing a signed integer.
        offset_x = static_cast<int>(static_cast<u32>(offset_x) + TITLE_SHIFT_X);
    }
    const int font = which ? d->font1 : d->font0;
    if (id < 0 || id >= EFCT_OPENING_MSG_NUMS || font >= EFCT_OPENING_FONT_NUMS) return false;
    *out = {efctOpeningMsgId[id], font_tbl[font], which ? d->layout1 : d->layout0, offset_x,
            which ? d->offset_y1 : d->offset_y0};
    return true;
}

// Builds the character table: every character of both message lines, in
// the order of their text lines' y, each placed by its line's layout.
void _initMsgData(EfctOpeningWork* w) {
    const EfctOpeningInitData* d = w->initData;
    MsgLine lines[2];
    bool present[2];
    int total = 0;
    for (int k = 0; k < 2; k++) {
        present[k] = msg_line(d, k, &lines[k]);
        if (present[k]) total += gMessageGetCharaNum(EFCT_OPENING_MSG_TYPE, lines[k].msg);
    }
    // With nothing to show, num stays 0 and data2 null, and the character loops of update and
    // render simply do not run.
    if (total <= 0) return;
    int lineNums = 0;
    for (int k = 0; k < 2; k++)
        if (present[k]) lineNums += gMessageGetLineNum(EFCT_OPENING_MSG_TYPE, lines[k].msg);
    if (lineNums <= 0) return;
    GFontWork gfw;
    GFontWorkInit(&gfw, 0, 0);
    auto* text = static_cast<TextLine*>(
        EfctControlWorkAlloc(sizeof(TextLine) * static_cast<size_t>(lineNums), __func__));
    auto* buff = static_cast<u16*>(EfctControlWorkAlloc(sizeof(u16) * MSG_PAGE_MAX, __func__));
    // Refused by the effects' budget: no text is shown.
    if (!text || !buff) {
        EfctControlWorkFree(text);
        EfctControlWorkFree(buff);
        return;
    }
    int t = 0;
    for (int k = 0; k < 2; k++) {
        if (!present[k]) continue;
        const int n = gMessageGetLineNum(EFCT_OPENING_MSG_TYPE, lines[k].msg);
        // The test on t keeps the writes inside the array, which was sized from an earlier count.
        for (int l = 0; l < n && t < lineNums; l++) {
            // A line lies one line pitch below the one before it.
            zuIVec pos{};
            const int pitch =
                gMessageGetCodeLine(&gfw, EFCT_OPENING_MSG_TYPE, lines[k].font, lines[k].msg, l, &pos, buff) < 0
                    ? 0
                    : pos.y;
            text[t++] = {l * pitch, gMessageGetCharaNumInLine(EFCT_OPENING_MSG_TYPE, lines[k].msg, l), k};
        }
    }
    EfctControlWorkFree(buff);
    // By y, lines of equal y keeping their order (line 0's first).
    for (int a = 1; a < t; a++)
        for (int b = a; b > 0 && text[b].y < text[b - 1].y; b--) std::swap(text[b], text[b - 1]);
    w->data2 = static_cast<FontDispWork*>(
        EfctControlWorkAlloc(sizeof(FontDispWork) * static_cast<size_t>(total), __func__));
    if (!w->data2) {
        EfctControlWorkFree(text);
        return;
    }
    // Zeroing puts each character in CHARA_WAIT with its timer at 0.
    std::memset(static_cast<void*>(w->data2), 0, sizeof(FontDispWork) * static_cast<size_t>(total));
    int next[2] = {0, 0};
    int i = 0;
    for (int l = 0; l < t; l++) {
        const TextLine& line = text[l];
        const MsgLine& m = lines[line.which];
        for (int c = 0; c < line.count && i < total; c++) {
            zuIVec pos{};
            const int width = gMessageGetCode(&gfw, EFCT_OPENING_MSG_TYPE, m.font, m.msg, next[line.which]++, &pos);
            // The reading position has already moved on, so a character that fails is skipped
            // without shifting those after it. This is why num can end up below total.
            if (width < 0) continue;
            FontDispWork& f = w->data2[i++];
            int x = m.offset_x + pos.x;
            // Layout 1 moves left by the whole width and layout 2 by half of it. From x 300 with a
            // width of 80 they give 220 and 260; other layouts keep 300.
            if (m.layout == 1) x -= width;
            else if (m.layout == 2) x -= width / 2;
            f.x = x;
            f.y = m.offset_y + line.y;
            f.w = pos.z;
            f.h = pos.w;
            // gfw is reused for the next character, so the code has to be copied out now.
            f.code[0] = gfw.buff[0];
            f.code[1] = gfw.buff[1];
            f.font = m.font;
        }
    }
    EfctControlWorkFree(text);
    w->num = i;
}

void chara_ripple(EfctOpeningWork* w, const FontDispWork& f) {
    // The ripple starts at the middle of the character's box: x 10 and width 5 give 25 / 2 = 12.
    gWaveEfctMakeWave(w->data, (2 * f.x + f.w) / 2, (2 * f.y + f.h) / 2, RIPPLE);
}

void update_text(EfctOpeningWork* w, float dt) {
    const EfctOpeningInitData* d = w->initData;
    // Once the text has ended, the wave is no longer advanced either.
    if (w->stat == EFCT_OPENING_STAT_END) return;
    const float t = w->time += dt;
    for (int i = 0; i < w->num; i++) {
        FontDispWork& f = w->data2[i];
        // Later characters start later: at an interval of 0.1, character 5 starts once the time
        // passes 0.5.
        const float lag = d->disp_int_time * static_cast<float>(i);
        switch (f.flg) {
        case CHARA_WAIT:
            if (lag < t) {
                f.flg = CHARA_UPPER;
                f.time = 0.0f;
            }
            break;
        case CHARA_UPPER:
            f.time += dt;
            if (f.time > d->upper_time) {
                f.flg = CHARA_ON;
                // The overshoot is carried into the next state instead of being dropped: 0.53
                // against an upper_time of 0.5 leaves 0.03.
                f.time -= d->upper_time;
                chara_ripple(w, f);
            }
            break;
        case CHARA_ON:
            // The time on screen does not run until the whole text has arrived. The lag then
            // applies again, so the characters leave in the order they came.
            if (w->stat != EFCT_OPENING_STAT_SHOWN) break;
            f.time += dt;
            if (f.time > d->on_time + lag) {
                f.flg = CHARA_UNDER;
                f.time -= d->on_time + lag;
                // The wave was told to stop when the text was fully shown, so it is restarted
                // before the new ripple.
                gWaveEfctRestartWave(w->data);
                chara_ripple(w, f);
            }
            break;
        case CHARA_UNDER:
            f.time += dt;
            if (f.time > d->under_time) f.flg = CHARA_GONE;
            break;
        default:
            break;
        }
    }
    const float n = static_cast<float>(w->num);
    const float arrived = n * d->disp_int_time + d->upper_time + d->wave_disp_time;
    // The interval counts twice because the characters both arrive and leave one by one. For 10
    // characters, an interval of 0.1, upper and under times of 0.5, an on_time of 3 and a
    // wave_disp_time of 1, arrived is 2.5 and left is 7.
    const float left = 2.0f * n * d->disp_int_time + d->upper_time + d->on_time + d->under_time + d->wave_disp_time;
    // One phase change per update at most, so that a long step still stops the wave at each phase.
    if (w->stat == EFCT_OPENING_STAT_ARRIVE && arrived < t) {
        w->stat = EFCT_OPENING_STAT_SHOWN;
        gWaveEfctStopWave(w->data, d->wave_stop_time);
    } else if (w->stat == EFCT_OPENING_STAT_SHOWN && left < t) {
        w->stat = EFCT_OPENING_STAT_LEAVE;
        gWaveEfctStopWave(w->data, d->wave_stop_time);
    } else if (w->stat == EFCT_OPENING_STAT_LEAVE && left + d->wave_stop_time < t) {
        w->stat = EFCT_OPENING_STAT_END;
    }
    gWaveEfctUpdate(w->data, dt);
}

void update_picture(EfctOpeningWork* w, float dt) {
    const EfctOpeningInitData* d = w->initData;
    w->time += dt;
    w->time2 += dt;
    if (w->stat == EFCT_OPENING_STAT_ARRIVE) {
        // Here disp_int_time is the pause between ripples at the picture's centre, timed by time2
        // apart from the fade.
        if (w->time2 > d->disp_int_time) {
            w->time2 = 0.0f;
            gWaveEfctMakeWave(w->data, w->w / 2, w->h / 2, RIPPLE);
        }
        // Tested before the fade, so that a long step past on_time still ends at the full alpha of
        // 128.
        if (w->time >= d->on_time) {
            gWaveEfctStopWave(w->data, d->wave_stop_time);
            gWaveEfctSetAlpha(w->data, 128);
            w->stat = EFCT_OPENING_STAT_SHOWN;
        } else if (w->time > d->upper_time) {
            // Here upper_time < time < on_time: the span is never empty, but
            // stored times far apart overflow the float sums.
            const int alpha = EfctFloatToInt(128.0f * (w->time - d->upper_time) / (d->on_time - d->upper_time));
            // With upper_time 1 and on_time 3, a time of 2 gives 128 * 1 / 2 = 64. The clamp
            // covers results outside 0 to 128.
            gWaveEfctSetAlpha(w->data, alpha < 0 ? 0 : (alpha > 128 ? 128 : alpha));
        } else {
            // Up to upper_time the picture stays hidden while its ripples already run.
            gWaveEfctSetAlpha(w->data, 0);
        }
    }
    gWaveEfctUpdate(w->data, dt);
}

// A share of a phase's time gone; a phase of no length is already over.
float share(float timer, float length) {
    if (!(length > 0.0f)) return 1.0f;
    const float s = timer / length;
    // An endless timer over an endless phase gives no number: not begun.
    return !(s > 0.0f) ? 0.0f : s > 1.0f ? 1.0f : s;
}

// Prints one character at its place, scaled about its centre.
void print_chara(GFontWork* gfw, const FontDispWork& f, float scale, float alpha) {
    // Limited before the cast, so the conversion to int cannot go out of range; a value that is
    // not a number gives 0.
    const int a = !(alpha > 0.0f) ? 0 : alpha > 128.0f ? 128 : static_cast<int>(alpha);
    GFontSetFontType(gfw, f.font);
    GFontSetScale(gfw, scale, scale);
    GFontSetColor(gfw, 128, 128, 128, a);
    GFontSetShadowColor(gfw, 16, 16, 16, a);
    const float fw = static_cast<float>(f.w), fh = static_cast<float>(f.h);
    // Positions are in sixteenths of a pixel, so the factor 8 moves the character back by half of
    // its growth. A width of 24 at scale 1.5 grows by 12 pixels, and 12 * 8 = 96 sixteenths is 6
    // pixels.
    const int x = (gGraphicDrawX0() + f.x) * 16 - EfctFloatToCoord((fw * scale - fw) * 8.0f);
    const int y = (gGraphicDrawY0() + f.y) * 16 - EfctFloatToCoord((fh * scale - fh) * 8.0f);
    GFontSetPosition(gfw, x, y, 0);
    gfw->buff[0] = f.code[0];
    gfw->buff[1] = f.code[1];
    gfw->buff_num = 1;
    GFontPrintCode(gfw);
}

}  // namespace

EfctHeader* EfctOpeningCreate(void* initData) {
    auto* d = static_cast<EfctOpeningInitData*>(initData);
    if (!d) return nullptr;
    auto* w = static_cast<EfctOpeningWork*>(EfctControlWorkAlloc(sizeof(EfctOpeningWork), __func__));
    if (!w) return nullptr;
    // Creation still succeeds when no text could be built, so num and data2 need these zeros.
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    EfctHeaderInit(&w->header, nullptr, 0, 0, 0);
    w->initData = d;
    w->data = static_cast<gWaveWork*>(EfctControlWorkAlloc(sizeof(gWaveWork), __func__));
    if (!w->data) {
        EfctControlWorkFree(w);
        return nullptr;
    }
    std::memset(static_cast<void*>(w->data), 0, sizeof(gWaveWork));
    // The bump table is filled in either mode: text ripples need it too.
    gWaveEfctInit();
    if (!(d->flg & EFCT_OPENING_PICTURE)) {
        gWaveEfctInitWork(w->data, d->x, d->y, d->w, d->h, TEXT_WAVE_SPEED);
        _initMsgData(w);
    } else {
        gWaveEfctInitWorkUseTex(w->data, d->x, d->y, PICTURE_WAVE_SPEED, EFCT_OPENING_TEX);
        gWaveEfctSetAlpha(w->data, 0);
        // If the texture is not found, w and h stay 0 and the ripples start at the corner.
        if (const TexHeader* t = TexAddress(EFCT_OPENING_TEX)) {
            w->w = TexW(t);
            w->h = TexH(t);
        }
    }
    return &w->header;
}

// The result is 1 even after the text has ended, so it does not tell the caller that the effect is
// over.
int EfctOpeningUpdate(EfctHeader* header, float realTime) {
    EfctOpeningWork* w = opening(header);
    if (picture_mode(w)) update_picture(w, realTime);
    else update_text(w, realTime);
    return 1;
}

int EfctOpeningRender(EfctHeader* header) {
    EfctOpeningWork* w = opening(header);
    const EfctOpeningInitData* d = w->initData;
    if (w->stat == EFCT_OPENING_STAT_END) return 1;
    GFontWork gfw;
    GFontWorkInit(&gfw, 0, 0);
    GFontSetFlag(&gfw, GFONT_FLAG_SHADOW, 1);
    // Characters that are in place or leaving are drawn before the wave, arriving ones after it.
    // In picture mode num is 0 and both loops are empty.
    for (int i = 0; i < w->num; i++) {
        const FontDispWork& f = w->data2[i];
        if (f.flg == CHARA_ON) {
            print_chara(&gfw, f, 1.0f, 128.0f);
        } else if (f.flg == CHARA_UNDER) {
            const float s = share(f.time, d->under_time);
            // A leaving character grows and fades together: with under_scale 0.5, half way through
            // it has scale 1.25 and alpha 64.
            print_chara(&gfw, f, 1.0f + d->under_scale * s, 128.0f - 128.0f * s);
        }
    }
    gWaveEfctDraw(w->data);
    if (w->stat != EFCT_OPENING_STAT_ARRIVE) return 1;
    for (int i = 0; i < w->num; i++) {
        const FontDispWork& f = w->data2[i];
        if (f.flg != CHARA_UPPER) continue;
        const float s = share(f.time, d->upper_time);
        // Arriving runs the other way, ending at scale 1 and alpha 128, so the change to CHARA_ON
        // shows no jump. With upper_scale 2, a quarter of the way gives scale 2.5 and alpha 32.
        print_chara(&gfw, f, 1.0f + d->upper_scale - d->upper_scale * s, 128.0f * s);
    }
    return 1;
}

int EfctOpeningDestroy(EfctHeader* header) {
    EfctOpeningWork* w = opening(header);
    gWaveEfctDestroy(w->data);
    EfctControlWorkFree(w->data);
    EfctControlWorkFree(w->data2);
    // Reads the flags through w, so it must come before w is freed.
    if (picture_mode(w)) gWaveEfctEnd();
    EfctControlWorkFree(w);
    return 1;
}

int EfctOpeningStart(EfctHeader* header) {
    EfctOpeningWork* w = opening(header);
    w->stat = EFCT_OPENING_STAT_ARRIVE;
    w->time = 0.0f;
    return 1;
}

// Changes flag bits alone; stat, time and the character states stay as they are.
int EfctOpeningStop(EfctHeader* header) {
    header->core.flg &= ~0x60000u;
    return 1;
}

int EfctOpeningRestart(EfctHeader* header) { return EfctOpeningStart(header); }

// A null record stays null, which EfctOpeningCreate turns down.
void* EfctOpeningUnserialize(void* initData, int allocFlg) {
    return initData ? EfctOpeningInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

namespace {

// Starts from an empty table, so entries not set here are null. It has static storage because its
// address is handed to the effect control.
const EfctBasicFunc openingFunc = [] {
    EfctBasicFunc f{};
    f.createFunc = EfctOpeningCreate;
    f.updateFunc = EfctOpeningUpdate;
    f.renderFunc = EfctOpeningRender;
    f.destroyFunc = EfctOpeningDestroy;
    f.startFunc = EfctOpeningStart;
    f.stopFunc = EfctOpeningStop;
    f.restartFunc = EfctOpeningRestart;
    f.initDataUnserializeFunc = EfctOpeningUnserialize;
    return f;
}();

}  // namespace

// Returns 0 if setting the function table gives null; the file prefix is set in either case.
int EfctOpeningAttachECW() {
    const EfctBasicFunc* t = EfctControlWorkSetFuncTable(EFCT_TYPE_OPENING, &openingFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_OPENING, "op00");
    return t != nullptr;
}

int EfctOpeningEEditParamAttachECW() { return 1; }
