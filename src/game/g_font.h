// Font print work: a string of text codes with where and how to print it,
// the printer that turns it into one textured sprite per glyph, line
// measuring, and the font data (data id 10).
#pragma once
#include "platform/pkt/libpkt.h"
#include "src/game/g_fontcode.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

constexpr int GFONT_BUFF_MAX = 1025;     // codes of a work, the end code included
constexpr int GFONT_LINE_MAX = 32;
constexpr int GFONT_TEXT_MAX = 1025;     // bytes of formatted text

enum {
    GFONT_FLAG_SHADOW = 1,
    GFONT_FLAG_CENTER = 4,
    GFONT_FLAG_RIGHT = 8,
    GFONT_FLAG_VCENTER = 16,
};

struct GFontWork {
    u_short buff[GFONT_BUFF_MAX];
    u_short cx[GFONT_LINE_MAX];
    zuIVec pos;
    GFontColor col;
    GFontColor scol;
    int flag;
    float sx, sy;
    u_short f_sp;
    u_short l_sp;
    u_short shad_x, shad_y;
    int buff_num;
    u_char font_type;
    u_char align_end;
};

struct GFontColorType {
    GFontColor col;
    GFontColor scol;
};

extern const GFontColorType gfont_color_table[5];
extern const int font_space_table[11];

void GFontWorkInit(GFontWork* gfw, int px, int py);
void GFontSetPosition(GFontWork* gfw, int x, int y, int z);
void GFontSetFlag(GFontWork* gfw, int flag, int onoff);
int GFontGetFlag(const GFontWork* gfw, int flag);
void GFontSetColor(GFontWork* gfw, int r, int g, int b, int a);
void GFontSetAlpha(GFontWork* gfw, int a);
void GFontSetShadowColor(GFontWork* gfw, int r, int g, int b, int a);
void GFontSetScale(GFontWork* gfw, float sx, float sy);
void GFontSetFontSpace(GFontWork* gfw, int sp);
void GFontSetLineSpace(GFontWork* gfw, int sp);
void GFontSetCenteringX(GFontWork* gfw, int line_no, int center_x);
void GFontSetFontType(GFontWork* gfw, int type);
void GFontSetColorType(GFontWork* gfw, int type);
const zuCVec* GFontGetColorRGBfromType(int type);
int GFontGetSpaceSize(int font_type);
void* GFontSetCodeBuffer(GFontWork* gfw, const u_short* code);

void GFontPrint(GFontWork* gfw, const char* str, ...) __attribute__((format(printf, 2, 3)));
void GFontPrintMakePacket(GFontWork* gfw, sceVif1Packet* packet, int use_sprpk, const char* str, ...)
    __attribute__((format(printf, 4, 5)));
int GFontPrintCode(GFontWork* gfw);
int GFontPrintCodePacket(sceVif1Packet* pk, GFontWork* gfw);
void GFontPrintCodeMakePacket(GFontWork* gfw, sceVif1Packet* pk, int use_sprpk);

int GFontGetWide(GFontWork* gfw, int line, const char* str, ...) __attribute__((format(printf, 3, 4)));
int get_align_pos_x(GFontWork* gfw, int line_no);
int get_line_num(const GFontWork* gfw);

// Off by default: called with each line a print lays out, its screen
// position (the line's left edge and top, in pixels) and its text in UTF-8.
typedef void (*GFontPrintObserver)(int x, int y, const char* text);
void GFontSetPrintObserver(GFontPrintObserver observer);
// The text the observer would be given for these codes (up to `max`, the end
// code or a page break; line breaks as spaces), valid until the next call.
const char* GFontCodesToText(const u_short* codes, int max, int font_type);

void GFontDataLoad();
void GFontDataFree();
void GFontMFontLoad();
void GFontMFontFree();
void GFontBFontLoad();
void GFontBFontFree();
char* gFontConvertAscii2Sjis(char* sjis, const char* ascii);
