// Font data.
#pragma once
#include "zu/zu_types.h"

void GFontDataLoad();
void GFontDataFree();

#include "zu/zu_vector.h"

struct GFontColor {
    u_char r, g, b, a;   // 128 full intensity
};

// A font print work: one string of text codes and how to print it.
struct GFontWork {
    u16 buff[1025];
    u16 cx[32];
    zuIVec pos;   // GS coordinates (1/16 pixel)
    GFontColor col;
    GFontColor scol;
    int flag;     // 1 shadow, 4 centre lines, 8 right-align, 16 centre block
    float sx, sy;
    u16 f_sp, l_sp;
    u16 shad_x, shad_y;
    int buff_num;
    u8 font_type;
    u8 align_end;
};

void GFontWorkInit(GFontWork* gfw, int px, int py);
void GFontSetFlag(GFontWork* gfw, int flag, int onoff);
void GFontSetColor(GFontWork* gfw, int r, int g, int b, int a);
void GFontSetScale(GFontWork* gfw, float sx, float sy);
// Prints the formatted text.
void GFontPrint(GFontWork* gfw, const char* str, ...) __attribute__((format(printf, 2, 3)));
