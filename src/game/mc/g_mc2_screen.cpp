/*
 * Draws the pieces of the card screens that take no input: backgrounds, title bars, key guide,
 * scroll bar and note plates. Setters and constructors store texts and positions, and the Draw
 * methods turn them into textures and text on each pass. The texture helpers build their packets
 * in one shared scratchpad area, so a packet has to be run with SprPkExec before the next is
 * opened. Text goes through draw_text, which measures a string first when it has a width limit.
 */
#include "src/game/mc/g_mc2_screen.h"

#include <cstring>

#include "src/game/g_font.h"
#include "src/game/g_message.h"
#include "src/game/g_rcpk.h"
#include "src/game/g_sound.h"
#include "src/game/mc/g_mc_msg.h"
#include "src/game/slg/slg_calendar.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_tex.h"
#include "zu/graph/zu_graphic.h"
#include "zu/libc/zu_sprintf.h"

namespace GMc2 {

namespace {

// The console's 16 KB scratchpad memory, mapped at this fixed address.
u_long128* const SPR_TOP = reinterpret_cast<u_long128*>(0x70000000);
constexpr int SPR_SIZE = 0x4000;

enum : unsigned {
    TEX_TITLE_BAR = 16200,
    TEX_SCROLL_TRACK = 17176,
    TEX_SCROLL_KNOB = 17177,
    TEX_PLATE_LARGE = 17178,
    TEX_PLATE_SMALL = 17179,
    TEX_CLEAR_ICON = 17932,
    TEX_CLEAR_BG = 18130,
};
constexpr int SE_BOOT_TITLE = 15;
constexpr int KEY_GUIDE_MSG_TYPE = 9, KEY_GUIDE_MSG = 4;
constexpr int MSG_TITLE_WITH_FREE = 48, MSG_BOOT_FREE = 61;
constexpr int TITLE_WIDTH_MAX = 580, NOTE_WIDTH_MAX = 360;
constexpr float NOTE_SCALE = 0.8f;

// Mode words of the title bar: LOAD, SAVE, CLEAR (full-width).
const char* const MODE_WORD_[3] = {"\x82\x6B\x82\x6E\x82\x60\x82\x63", "\x82\x72\x82\x60\x82\x75\x82\x64",
                                   "\x82\x62\x82\x6B\x82\x64\x82\x60\x82\x71"};
const char CHECK_WORD_[] = "\x82\x62\x82\x67\x82\x64\x82\x62\x82\x6A";

rcRect rect(int x, int y, int w, int h) {
    return {static_cast<short>(x), static_cast<short>(y), static_cast<short>(w), static_cast<short>(h)};
}

// Draws `src` of texture `tex` into `dst` at `ratio`.
void draw_tex(u_int tex, const rcRect& src, const rcRect& dst, float ratio, int fill_fast = 0) {
    sceVif1Packet pk;
    SprPkInit(1, 1, &pk, SPR_TOP, SPR_SIZE, nullptr, SPR_SIZE);
    gRcPkTexDrawRect(&pk, &dst, tex, &src, ratio, fill_fast);
    SprPkExec();
}

void font_at(GFontWork* f, int x, int y, float sx) {
    // The font takes positions in sixteenths of a pixel, counted from the drawing origin, hence
    // the added origin and the factor 16.
    GFontWorkInit(f, (zuGraphicDrawX0() + x) * 16, (zuGraphicDrawY0() + y) * 16);
    GFontSetFontType(f, 0);
    GFontSetColorType(f, 0);
    GFontSetScale(f, sx, 1.0f);
}

int text_width(const char* str) {
    GFontWork f;
    // Measured at scale 1.0, since Mc2TextScale expects the unscaled width.
    font_at(&f, 0, 0, 1.0f);
    return GFontGetWide(&f, 0, "%s", str);
}

// Draws `str` at (x, y), squeezed to `limit` pixels at scale `base`; the
// scale used.
float draw_text(const char* str, int x, int y, float base, int limit) {
    // A limit of 0 means no squeezing; passed on to Mc2TextScale it would give any visible text a
    // scale of 0.
    const float sx = limit > 0 ? Mc2TextScale(text_width(str), limit, base) : base;
    GFontWork f;
    font_at(&f, x, y, sx);
    // The text goes in as an argument and not as the format, so a percent sign in it is printed as
    // it is.
    GFontPrint(&f, "%s", str);
    return sx;
}

void copy_text(PartText& dst, const char* src) {
    // Cuts the text to the size of the destination less its terminator; a null source gives an
    // empty text.
    const size_t n = src ? strnlen(src, sizeof dst - 1) : 0;
    if (n) std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// A number as the title bars show it: full-width digits, or "--" for -1.
void size_text(char (&out)[32], int value) {
    char ascii[16];
    if (value == -1) {
        zulibc::sprintf(ascii, "--");
    } else {
        zulibc::sprintf(ascii, "%d", value);
    }
    gFontConvertAscii2Sjis(out, ascii);
}

}  // namespace

// A text 725 pixels wide with a limit of 580 and a base of 1.0 gets 0.8. The division is reached
// only when the width exceeds the limit, so a limit of 0 or more cannot divide by zero.
float Mc2TextScale(int width, int limit, float base) {
    return width > limit ? base * static_cast<float>(limit) / static_cast<float>(width) : base;
}

// ---- Backgrounds -----------------------------------------------------------------

BackgroundMenu::BackgroundMenu() : Menu(true, 2), m_fCounter(0.0f) {}

void BackgroundMenu::Draw() {
    sceVif1Packet pk;
    SprPkInit(1, 1, &pk, SPR_TOP, SPR_SIZE, nullptr, SPR_SIZE);
    const rcRect all = rect(0, 0, gGraphicDrawBufferW(), gGraphicDrawBufferH());
    // The counter runs from 0 to 1 at 2 per second and is used before it advances, so the first
    // pass draws nothing dark; the clamp below then holds the opacity at 0.5.
    gRcPkDrawRect(&pk, &all, 0x000000, m_fCounter * 0.5f, 0);
    SprPkExec();
    m_fCounter += 2.0f * gGetDT();
    if (m_fCounter > 1.0f) m_fCounter = 1.0f;
}

BackgroundTextureMenu::BackgroundTextureMenu(unsigned int tex_id)
    : Menu(true, 2), m_idTexture(tex_id), m_fCounter(0.0f) {}

void BackgroundTextureMenu::Draw() {
    const TexHeader* tex = TexAddress(m_idTexture);
    // The header gives the source size, so nothing is drawn until the texture can be found.
    if (!tex) return;
    draw_tex(m_idTexture, rect(0, 0, TexW(tex), TexH(tex)), rect(0, 0, gGraphicDrawBufferW(), gGraphicDrawBufferH()),
             1.0f, 1);
}

BackgroundMovie::BackgroundMovie() : Menu(true, 2) {}

Menu::ResultType BackgroundMovie::Update() {
    // A nonzero result is taken as the end of the movie: it is rewound and played again in the
    // same update, so the loop has no pause.
    if (Play()) {
        Reset();
        Play();
    }
    return typeRunning;
}

void BackgroundMovie::Draw() { MovieMpeg::Draw(0, 0, 640, 448, 1.0f); }

ClearBGMenu::ClearBGMenu() : Menu(true, 3) {}

void ClearBGMenu::Draw() { draw_tex(TEX_CLEAR_BG, rect(0, 0, 512, 256), rect(64, 48, 512, 256), 1.0f); }

// ---- Title bars and key guide ------------------------------------------------------

TitleBarMenu::TitleBarMenu() : Menu(true, -1), m_strTitle(), m_strMode(), m_X(0), m_Y(0) {}

TitleBarMenu::TitleBarMenu(int disp_slot_number, int remain_size, int mode) : TitleBarMenu() {
    ResetTitleBarUpper(disp_slot_number, remain_size);
    // A mode outside 0 to 2 falls back to the first word instead of reading past the table.
    copy_text(m_strMode, MODE_WORD_[mode >= 0 && mode < 3 ? mode : 0]);
}

// Rewrites the upper line alone, so the free size can be refreshed while the mode word stays. The
// message serves as the format and has to take two strings, the slot first and the size second.
void TitleBarMenu::ResetTitleBarUpper(int disp_slot_number, int remain_size) {
    char slot[32], size[32];
    char ascii[16];
    zulibc::sprintf(ascii, "%d", disp_slot_number);
    gFontConvertAscii2Sjis(slot, ascii);
    zulibc::sprintf(ascii, "%d", remain_size);
    gFontConvertAscii2Sjis(size, ascii);
    zulibc::sprintf(m_strTitle, GMcMsgGet(MSG_TITLE_WITH_FREE), slot, size);
}

void TitleBarMenu::Draw() {
    draw_tex(TEX_TITLE_BAR, rect(0, 0, 640, 72), rect(m_X, m_Y, 640, 72), 1.0f);
    // Starting 42 pixels in, a title held to 580 ends by 622, inside the 640 pixel bar.
    draw_text(m_strTitle, m_X + 42, m_Y + 16, 1.0f, TITLE_WIDTH_MAX);
    draw_text(m_strMode, m_X + 84, m_Y + 43, 1.0f, 0);
}

// Starts from the plain title bar and fills both texts, so the inherited Draw serves it unchanged.
// Building the object also plays a sound, so each new one is heard.
BootTitleBarMenu::BootTitleBarMenu(int slot1_free_block, int slot2_free_block) {
    char a[32], b[32];
    size_text(a, slot1_free_block);
    size_text(b, slot2_free_block);
    zulibc::sprintf(m_strTitle, GMcMsgGet(MSG_BOOT_FREE), a, b);
    copy_text(m_strMode, CHECK_WORD_);
    gSoundSECall(SE_BOOT_TITLE);
}

KeyDescriptionMenu::KeyDescriptionMenu() : Menu(true, -1) {}

void KeyDescriptionMenu::Draw() {
    static const zuCVec COLOR = {0x80, 0x80, 0x80, 0x80};
    GMessageData msg;
    // The width is measured on each pass to find the left edge: a guide 200 pixels wide starts at
    // x 441.
    const int x = 641 - gMessageGetWidth(KEY_GUIDE_MSG_TYPE, 0, KEY_GUIDE_MSG, 0);
    gMessageDrawDirectSetColor(&msg, KEY_GUIDE_MSG_TYPE, KEY_GUIDE_MSG, x, 42, 1.0f, 1.0f, 1, 0, &COLOR);
}

// ---- Scroll bar --------------------------------------------------------------------

ScrollBar::ScrollBar(int x, int y) : Menu(true, 4), m_X(x), m_Y(y), m_Offset(0) {}

void ScrollBar::SetButtonPosition(int pos, int max) {
    // The knob's travel of 336 is the track's 368 less the knob's own 32. Position 48 of 52 gives
    // 310; a maximum of 0 puts the knob at the top instead of dividing by zero.
    m_Offset = max ? static_cast<int>(static_cast<float>(pos) * 336.0f / static_cast<float>(max)) : 0;
}

void ScrollBar::Draw() {
    draw_tex(TEX_SCROLL_TRACK, rect(0, 0, 16, 368), rect(m_X, m_Y, 16, 368), 1.0f);
    draw_tex(TEX_SCROLL_KNOB, rect(0, 0, 24, 32), rect(m_X, m_Y + m_Offset + 8, 24, 32), 1.0f);
}

// ---- Note plate --------------------------------------------------------------------

NotePlateMenu::NotePlateMenu(int x, int y)
    : Menu(true, 4), m_X(x), m_Y(y), m_timeCounter(0.0f), m_bClearData(0), m_bLarge(0), m_DisplayStyle(dsCenter),
      m_bDisplayCalendar(0), m_Month(0), m_Date(0), m_DayType(0), m_PlateColor(0x80808080u), m_strMessageLine() {}

// The text is copied, so the caller may reuse its buffer at once, as SetActivePlate does; a line
// outside 0 to 3 is ignored.
void NotePlateMenu::SetMessageLine(int line, const char* str) {
    if (line >= 0 && line < 4) copy_text(m_strMessageLine[line], str);
}

void NotePlateMenu::Draw() {
    // Runs through the four icon frames at five per second, one round in 0.8 seconds.
    m_timeCounter += 5.0f * gGetDT();
    if (m_timeCounter >= 4.0f) m_timeCounter -= 4.0f;
    const int x = m_X, y = m_Y;
    int icon_x;
    if (!m_bLarge) {
        draw_tex(TEX_PLATE_SMALL, rect(0, 0, 608, 80), rect(x, y, 608, 80), 1.0f);
        draw_text(m_strMessageLine[0], x + 12, y + 17, 1.0f, 0);
        draw_text(m_strMessageLine[1], x + 75, y + 41, NOTE_SCALE, NOTE_WIDTH_MAX);
        if (m_bDisplayCalendar) SlgCalendar_Draw(x + 448, y + 24, m_Month, m_Date, m_DayType, 0);
        icon_x = x + 28;
    } else {
        draw_tex(TEX_PLATE_LARGE, rect(0, 0, 616, 128), rect(x, y, 616, 128), 1.0f);
        draw_text(m_strMessageLine[0], x + 12, y + 17, 1.0f, 0);
        draw_text(m_strMessageLine[1], x + 75, y + 41, NOTE_SCALE, NOTE_WIDTH_MAX);
        const float sx = draw_text(m_strMessageLine[2], x + 75, y + 65, NOTE_SCALE, NOTE_WIDTH_MAX);
        draw_text(m_strMessageLine[3], x + 75, y + 89, sx, 0);
        if (m_bDisplayCalendar) SlgCalendar_Draw(x + 440, y + 16, m_Month, m_Date, m_DayType, 1);
        icon_x = x + 36;
    }
    if (m_bClearData) {
        const int frame = static_cast<int>(m_timeCounter);
        const float frac = m_timeCounter - static_cast<float>(frame);
        draw_tex(TEX_CLEAR_ICON, rect(frame * 40, 0, 40, 40), rect(icon_x, y + 36, 40, 40), 1.0f);
        // Lays the next frame over the current one by the fraction passed: at 3.25, frame 3 is
        // drawn in full and frame 0 over it at 0.25. The remainder wraps the last frame to the
        // first.
        draw_tex(TEX_CLEAR_ICON, rect((frame + 1) % 4 * 40, 0, 40, 40), rect(icon_x, y + 36, 40, 40), frac);
    }
}

}  // namespace GMc2
