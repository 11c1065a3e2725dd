#include "src/game/g_font.h"

#include "src/sys/s_data.h"

namespace {

constexpr int FONT_DATA_ID = 10;   // FONTDATA.DAR

}  // namespace

void GFontDataLoad() { DataLoadDar(FONT_DATA_ID); }

void GFontDataFree() { DataFree(FONT_DATA_ID); }

void GFontWorkInit(GFontWork* gfw, int px, int py) {
    gfw->pos = {px, py, 0, 0};
    gfw->col = {37, 28, 14, 128};
    gfw->scol = {0, 0, 0, 128};
    gfw->buff[0] = 0xFFFF;
    gfw->flag = 0;
    gfw->sx = gfw->sy = 1.0f;
    gfw->f_sp = 0;
    gfw->l_sp = 3;
    gfw->shad_x = 2;
    gfw->shad_y = 1;
    gfw->buff_num = 0;
    gfw->font_type = 0;
    gfw->align_end = 0;
    for (u16& x : gfw->cx) x = static_cast<u16>(px);
}

void GFontSetFlag(GFontWork* gfw, int flag, int onoff) {
    if (onoff) gfw->flag |= flag;
    else gfw->flag &= ~flag;
}

void GFontSetColor(GFontWork* gfw, int r, int g, int b, int a) {
    gfw->col = {static_cast<u_char>(r), static_cast<u_char>(g), static_cast<u_char>(b), static_cast<u_char>(a)};
}

void GFontSetScale(GFontWork* gfw, float sx, float sy) {
    gfw->sx = sx;
    gfw->sy = sy;
}

// The glyph printer is not built yet: nothing is drawn.
void GFontPrint(GFontWork*, const char*, ...) {}
