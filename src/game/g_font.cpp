/*
 * Turns text into GS sprite packets, one sprite per glyph with an optional shadow sprite under it.
 * The print calls format a string, have GFontcodeGetStr turn it into 16-bit codes in the
 * GFontWork, and pass the work to GFontPrintCodeMakePacket, which walks the codes with a pen kept
 * in sixteenths of a pixel. Glyph places and sizes come from the GFontcode lookups, so
 * GFontMFontLoad has to run before text is converted. Colour codes index a table that each
 * conversion refills, so a string should become a packet before the next one is converted.
 */
#include "src/game/g_font.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/gs/gs_regs.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_data.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex_load.h"
#include "zu/graph/zu_graphic.h"
#include "zu/libc/zu_missing.h"

namespace {

constexpr int FONT_DATA_ID = 10;   // FONTDATA.DAR
constexpr int PACKET_PER_CODE = 1152;
constexpr int PACKET_BASE = 2176;
// Used while buff_num is 0 and the work holds fewer than 14 codes (16384 / 1152, rounded down).
// From 14 codes on the formula is larger: 14 * 1152 + 2176 = 18,304 bytes.
constexpr int PACKET_UNKNOWN = 16384;
// The pool's largest block; a full page needs about half of it.
constexpr int PACKET_LIMIT = 1 << BUF_MAX_EXPONENT;
// A print into SprPk flushes once the room reported falls below this many quadwords, so what one
// code adds between two checks has to fit in it.
constexpr int SPR_RESERVE_QWC = 64;
constexpr u_long TEX1_LINEAR = 0x61;
constexpr u_long ALPHA_BLEND = 0x44;
constexpr u_long TEST_TEXT = 0x3000D;
constexpr u_long TEST_DEFAULT = 0x5000D;
constexpr u_long CLAMP_DEFAULT = 5;
constexpr u_long PRIM_SPRITE_TEX_BLEND_UV = 0x156;
// The same sheet as entry 7 of icon_tex in g_fontcode.cpp, so among the icons those of group 7 get
// a shadow.
constexpr int ICON_SHADOW_TEX = 0x2F8E;

const zuCVec color_rgb[5] = {{37, 28, 14, 128}, {25, 25, 25, 128}, {128, 128, 128, 128}, {30, 40, 210, 128},
                             {200, 30, 30, 128}};

// Low half of a GIF tag: bit 15 marks the end of the GS packet and the top four bits give one
// register per loop. With the 0xE descriptor in open_tags, each quadword then carries one GS
// register address and its value.
u_long ad_tag() { return 0x8000ul | (1ul << 60); }

u_long rgbaq(const GFontColor& c) {
    return static_cast<u_long>(c.r) | (static_cast<u_long>(c.g) << 8) | (static_cast<u_long>(c.b) << 16) |
           (static_cast<u_long>(c.a) << 24) | (0x3F800000ul << 32);
}

// Coordinates are in sixteenths of a pixel and wrap at 16 bits, that is after 4,096 pixels. The
// depth bits stay 0, so the z of a work's position has no effect on its sprites.
u_long xyz(int x, int y) { return (static_cast<u_long>(x) & 0xFFFF) | ((static_cast<u_long>(y) & 0xFFFF) << 16); }

u_long uv(int u, int v) { return (static_cast<u_long>(u * 16) & 0x3FFF) | ((static_cast<u_long>(v * 16) & 0x3FFF) << 16); }

u_long region_clamp(int minu, int maxu, int minv, int maxv) {
    return 2ul | (2ul << 2) | ((static_cast<u_long>(minu) & 0x3FF) << 4) | ((static_cast<u_long>(maxu) & 0x3FF) << 14) |
           ((static_cast<u_long>(minv) & 0x3FF) << 24) | ((static_cast<u_long>(maxv) & 0x3FF) << 34);
}

// Has to name the same classes as is_glyph_class in g_fontcode.cpp, whose texture lookup answers
// -1 for the others.
bool is_glyph(int cls) {
    return cls == FONTCODE_TYPE_GRID || cls == FONTCODE_TYPE_PROP || cls == FONTCODE_TYPE_ICON ||
           cls == FONTCODE_TYPE_LATIN1;
}

// After such a glyph the pen moves one pixel further, and a following space is 7 pixels wide
// instead of the font's own width.
bool is_prop(int cls) { return cls == FONTCODE_TYPE_PROP || cls == FONTCODE_TYPE_ICON || cls == FONTCODE_TYPE_LATIN1; }

int line_index(int n) { return n < 0 ? 0 : n >= GFONT_LINE_MAX ? GFONT_LINE_MAX - 1 : n; }

// Width in pixels of line n of the work's codes.
int measure_line(const GFontWork* gfw, int n) {
    // Uses the same space widths and glyph spacing as GFontPrintCodeMakePacket. If one is changed
    // without the other, centred and right-aligned lines end up off their place.
    int type = gfw->font_type;
    int space = GFontGetSpaceSize(type);
    int width = 0, line = 0;
    bool prev_prop = false;
    for (int i = 0; i < GFONT_BUFF_MAX && gfw->buff[i] != FONTCODE_END; i++) {
        u_short c = gfw->buff[i];
        if (c == FONTCODE_NEWLINE || c == FONTCODE_PAGE) {
            line = c == FONTCODE_NEWLINE ? line + 1 : 0;
            prev_prop = false;
            continue;
        }
        if (c == FONTCODE_SPACE || c == FONTCODE_SPACE_HALF) {
            if (line == n) {
                float add = prev_prop ? 7.0f : c == FONTCODE_SPACE ? static_cast<float>(space)
                                                                   : static_cast<float>(space / 2);
                width = static_cast<int>(static_cast<float>(width) + add * gfw->sx);
            }
            // prev_prop is kept across spaces, so each space in a run after a proportional glyph
            // is 7 pixels wide.
            continue;
        }
        int cls = GFontcodeGetCodeType(c);
        if (!is_glyph(cls)) continue;
        int w = GFontcodeGetW(c, type);
        if (w < 0) continue;
        prev_prop = is_prop(cls);
        if (line != n) continue;
        // The glyph's width is scaled, the extra spacing is not: width 10 at scale 1.5 with f_sp 2
        // adds 17. The sum is cut to whole pixels after each glyph.
        width = static_cast<int>(static_cast<float>(width) + static_cast<float>(w) * gfw->sx + gfw->f_sp);
        if (prev_prop) width += 1;
    }
    return width;
}

GFontPrintObserver print_observer = nullptr;

// One printed line's text for the observer, in UTF-8: what each glyph shows
// where it is a letter, digit or mark of the ASCII or Latin-1 range (the
// proportional and Latin-1 codes, the full-width forms by their Shift-JIS
// pairs), any other glyph (icons, kana) as its code in braces.
struct LineText {
    // A code adds at most six bytes, the braced form such as {e101}, so a full work fits with the
    // terminator behind it.
    char s[GFONT_BUFF_MAX * 6 + 1];
    int n;
    int x, y;
};

void line_put(LineText& t, const char* str) {
    for (; *str && t.n < static_cast<int>(sizeof t.s) - 1; str++) t.s[t.n++] = *str;
    t.s[t.n] = 0;
}

void line_put_code(LineText& t, u_short c, int cls, int type) {
    char b[8] = {};
    unsigned cp = 0;
    if (cls == FONTCODE_TYPE_PROP && c >= 0x8A00 && c < 0x8A5F) cp = c - 0x8A00u + 0x20u;
    else if (cls == FONTCODE_TYPE_LATIN1) cp = (c & 0xFFu) + 160u;
    else if (cls != FONTCODE_TYPE_ICON) {
        // The lookup answers with Shift-JIS bytes in a shared buffer. A code it cannot find comes
        // back as 81 A0, which matches no case below, so cp stays 0 and the code is written in
        // braces.
        const auto* sj = reinterpret_cast<const u_char*>(GFontcodeGetCharFromCode(c, type));
        if (sj[0] >= 0x20 && sj[0] < 0x7F && !sj[1]) cp = sj[0];
        else if (sj[0] == 0x82 && sj[1] >= 0x4F && sj[1] <= 0x58) cp = '0' + (sj[1] - 0x4Fu);
        else if (sj[0] == 0x82 && sj[1] >= 0x60 && sj[1] <= 0x79) cp = 'A' + (sj[1] - 0x60u);
        else if (sj[0] == 0x82 && sj[1] >= 0x81 && sj[1] <= 0x9A) cp = 'a' + (sj[1] - 0x81u);
        else if (sj[0] == 0x81 && sj[1] == 0x5E) cp = '/';
        else if (sj[0] == 0x81 && sj[1] == 0x46) cp = ':';
        else if (sj[0] == 0x81 && sj[1] == 0x7B) cp = '+';
        else if (sj[0] == 0x81 && sj[1] == 0x7C) cp = '-';
        else if (sj[0] == 0x81 && sj[1] == 0x93) cp = '%';
    }
    if (cp == 0) std::snprintf(b, sizeof b, "{%04x}", static_cast<u_int>(c));
    else if (cp < 0x80) b[0] = static_cast<char>(cp);
    else {
        // cp is at most 0xFF + 160 = 415, so two UTF-8 bytes are enough: code 0xEF49 gives 233,
        // written as C3 A9.
        b[0] = static_cast<char>(0xC0 | (cp >> 6));
        b[1] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    line_put(t, b);
}

LineText print_line;

// Hands a line with text to the observer, in screen pixels, and starts the next.
void line_flush(LineText* t, int pen_x, int pen_y) {
    if (!t) return;
    // Blank lines are not reported. The string is cleared right after the call, so an observer
    // that wants to keep the text has to copy it.
    if (t->n > 0) print_observer(t->x / 16 - zuGraphicDrawX0(), t->y / 16 - zuGraphicDrawY0(), t->s);
    t->n = 0;
    t->s[0] = 0;
    t->x = pen_x;
    t->y = pen_y;
}

// What one GFontPrintCodeMakePacket call keeps between codes.
struct PrintState {
    GFontWork* gfw;
    sceVif1Packet* pk;
    int use_sprpk;
};

// Opens a DMA tag, a VIF direct code and a GIF tag, nested in that order. Whatever writes its own
// tags or flushes the packet has to come after close_tags and before the next open_tags.
void open_tags(sceVif1Packet* pk) {
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(ad_tag(), 0xE));
}

void close_tags(sceVif1Packet* pk) {
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}

// A GS sprite takes two corner vertices, and each write to XYZ2 submits one, so a corner's UV has
// to be written before its position. u + w - 1 is the glyph's last texel, not the first of its
// neighbour.
void sprite(sceVif1Packet* pk, const GFontColor& col, int x0, int y0, int x1, int y1, int u, int v, int w, int h) {
    sceVif1PkAddGsAD(pk, GS_PRIM, PRIM_SPRITE_TEX_BLEND_UV);
    sceVif1PkAddGsAD(pk, GS_RGBAQ, rgbaq(col));
    sceVif1PkAddGsAD(pk, GS_UV, uv(u, v));
    sceVif1PkAddGsAD(pk, GS_XYZ2, xyz(x0, y0));
    sceVif1PkAddGsAD(pk, GS_UV, uv(u + w - 1, v + h - 1));
    sceVif1PkAddGsAD(pk, GS_XYZ2, xyz(x1, y1));
}

// The number of codes before the end code.
int code_count(const GFontWork* gfw) {
    int n = 0;
    while (n < GFONT_BUFF_MAX && gfw->buff[n] != FONTCODE_END) n++;
    return n;
}

// Formats into a text buffer of GFONT_TEXT_MAX bytes, cutting what does not
// fit, and converts the text into the work's codes; the formatted length.
int format_codes(GFontWork* gfw, const char* str, va_list ap) {
    char text[GFONT_TEXT_MAX];
    // vsnprintf answers the full length even when it cuts the text, hence the limit on the return
    // value: 3,000 formatted bytes give 1,024.
    int n = std::vsnprintf(text, GFONT_TEXT_MAX, str, ap);
    if (n < 0) {
        text[0] = 0;
        n = 0;
    }
    // At most 1,024 bytes go in and a byte yields at most one code, so buff has room for the end
    // code.
    GFontcodeGetStr(reinterpret_cast<const u_char*>(text), gfw->buff, gfw->font_type);
    return n < GFONT_TEXT_MAX ? n : GFONT_TEXT_MAX - 1;
}

// Scales are held to +-64 (NaN: 0): a glyph that large already covers the
// GS's coordinate range, and every width, pen step and line height a print
// makes from a held scale stays an int, however the caller's came about.
float held_scale(float s) {
    constexpr float MAX = 64.0f;
    return s != s ? 0.0f : s > MAX ? MAX : s < -MAX ? -MAX : s;
}

}  // namespace

const GFontColorType gfont_color_table[5] = {
    {{37, 28, 14, 128}, {0, 0, 0, 128}},  {{25, 25, 25, 128}, {0, 0, 0, 128}},
    {{128, 128, 128, 128}, {0, 0, 0, 128}}, {{30, 40, 210, 128}, {0, 0, 0, 128}},
    {{200, 30, 30, 128}, {0, 0, 0, 128}},
};

const int font_space_table[11] = {21, 16, 14, 16, 7, 16, 7, 7, 7, 21, 7};

void GFontWorkInit(GFontWork* gfw, int px, int py) {
    if (!gfw) return;
    gfw->pos = {px, py, 0, 0};
    gfw->col = gfont_color_table[0].col;
    gfw->scol = gfont_color_table[0].scol;
    gfw->buff[0] = FONTCODE_END;
    gfw->flag = 0;
    gfw->sx = gfw->sy = 1.0f;
    gfw->f_sp = 0;
    // 3 is the neutral line spacing, because the printer subtracts 3 again: font type 0 starts
    // with a line height of 21 + 3 - 3 = 21 pixels.
    gfw->l_sp = 3;
    gfw->shad_x = 2;
    gfw->shad_y = 1;
    gfw->buff_num = 0;
    gfw->font_type = 0;
    gfw->align_end = 0;
    for (u_short& c : gfw->cx) c = static_cast<u_short>(px);
}

// Resets all 32 line starts, so GFontSetCenteringX has to be called after this.
void GFontSetPosition(GFontWork* gfw, int x, int y, int z) {
    gfw->pos = {x, y, z, 0};
    for (u_short& c : gfw->cx) c = static_cast<u_short>(x);
}

void GFontSetFlag(GFontWork* gfw, int flag, int onoff) {
    if (onoff) gfw->flag |= flag;
    else gfw->flag &= ~flag;
}

int GFontGetFlag(const GFontWork* gfw, int flag) { return (gfw->flag & flag) ? 1 : 0; }

void GFontSetColor(GFontWork* gfw, int r, int g, int b, int a) {
    gfw->col = {static_cast<u8>(r), static_cast<u8>(g), static_cast<u8>(b), static_cast<u8>(a)};
}

void GFontSetAlpha(GFontWork* gfw, int a) { gfw->col.a = static_cast<u8>(a); }

void GFontSetShadowColor(GFontWork* gfw, int r, int g, int b, int a) {
    gfw->scol = {static_cast<u8>(r), static_cast<u8>(g), static_cast<u8>(b), static_cast<u8>(a)};
}

void GFontSetScale(GFontWork* gfw, float sx, float sy) {
    gfw->sx = held_scale(sx);
    gfw->sy = held_scale(sy);
}

void GFontSetFontSpace(GFontWork* gfw, int sp) { gfw->f_sp = static_cast<u_short>(sp); }
void GFontSetLineSpace(GFontWork* gfw, int sp) { gfw->l_sp = static_cast<u_short>(sp); }

void GFontSetCenteringX(GFontWork* gfw, int line_no, int center_x) {
    // The work has 32 line starts; others are refused.
    if (line_no < 0 || line_no >= GFONT_LINE_MAX) return;
    // Serves as the line's left edge while neither align flag is set; with one set,
    // get_align_pos_x overwrites it.
    gfw->cx[line_no] = static_cast<u_short>(center_x);
}

void GFontSetFontType(GFontWork* gfw, int type) {
    gfw->font_type = static_cast<u_char>(type);
    // These types also switch the work to entry 2 of the colour table, so a colour of one's own
    // has to be set after the type. Changing back to another type does not restore the earlier
    // colour.
    if (type == 1 || type == 5 || (type >= 11 && type <= 15)) {
        gfw->col = gfont_color_table[2].col;
        gfw->scol = gfont_color_table[2].scol;
    }
}

void GFontSetColorType(GFontWork* gfw, int type) {
    if (type < 0 || type > 4) return;
    gfw->col = gfont_color_table[type].col;
}

const zuCVec* GFontGetColorRGBfromType(int type) { return type >= 0 && type <= 4 ? &color_rgb[type] : nullptr; }

int GFontGetSpaceSize(int font_type) {
    if (font_type >= 0 && font_type <= 10) return font_space_table[font_type];
    // The number fonts have no space of their own: a cell.
    return GFontcodeGetCellW(font_type);
}

void* GFontSetCodeBuffer(GFontWork* gfw, const u_short* code) {
    // A whole page of 1,024 codes fits, the end code behind it.
    int i = 0;
    // buff_num is left as it was, which GFontPrintCode allows for by counting the codes itself.
    for (; i < GFONT_BUFF_MAX - 1 && code[i] != FONTCODE_END; i++) gfw->buff[i] = code[i];
    gfw->buff[i] = FONTCODE_END;
    return gfw;
}

int get_line_num(const GFontWork* gfw) {
    if (!gfw) return 0;
    int n = 1;
    for (int i = 0; i < GFONT_BUFF_MAX && gfw->buff[i] != FONTCODE_END; i++)
        if (gfw->buff[i] == FONTCODE_NEWLINE) n++;
    return n;
}

int get_align_pos_x(GFontWork* gfw, int line_no) {
    int idx = line_index(line_no);
    if (!(gfw->flag & (GFONT_FLAG_RIGHT | GFONT_FLAG_CENTER))) return gfw->cx[idx];
    int width = measure_line(gfw, line_no);
    // Right wins when both flags are set. With pos.x = 36000 and a width of 101 pixels, a
    // right-aligned line starts at 36000 - 1616 = 34384 and a centred one at 36000 - 50 * 16 =
    // 35200.
    if (gfw->flag & GFONT_FLAG_RIGHT) gfw->cx[idx] = static_cast<u_short>(gfw->pos.x - width * 16);
    else gfw->cx[idx] = static_cast<u_short>(gfw->pos.x - (width / 2) * 16);
    gfw->align_end = 1;
    return gfw->cx[idx];
}

void GFontPrintCodeMakePacket(GFontWork* gfw, sceVif1Packet* pk, int use_sprpk) {
    // For an empty work nothing is written, not even a terminator, so the caller's packet stays as
    // it was.
    if (!gfw || !pk || gfw->buff[0] == FONTCODE_END) return;
    const int type = gfw->font_type;
    const int cell_h = GFontcodeGetCellH(type);
    int pen_x = get_align_pos_x(gfw, 0);
    int pen_y = gfw->pos.y;
    int line = 0;
    const int n_lines = get_line_num(gfw);
    int cur_tex = -1;
    bool prop = false;
    // A local copy: colour codes change it for the rest of this print and leave the work's own
    // colour alone.
    GFontColor col = gfw->col;
    const GFontColor scol = gfw->scol;
    const GFontColor icol = gfont_color_table[2].col;
    // Serves line breaks that come before any glyph. Afterwards the glyph drawn last decides the
    // height, through the same formula with its own H.
    int line_h = static_cast<int>(static_cast<float>(cell_h) * gfw->sy + gfw->l_sp - 3) * 16;
    const int space = GFontGetSpaceSize(type);

    open_tags(pk);
    sceVif1PkAddGsAD(pk, GS_TEX1_1, TEX1_LINEAR);
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, ALPHA_BLEND);
    sceVif1PkAddGsAD(pk, GS_TEST_1, TEST_TEXT);

    // The text log's line, only while an observer is set.
    LineText* text = print_observer ? &print_line : nullptr;
    line_flush(text, pen_x, pen_y);
    for (int i = 0; i < GFONT_BUFF_MAX && gfw->buff[i] != FONTCODE_END; i++) {
        u_short c = gfw->buff[i];
        int cls = GFontcodeGetCodeType(c);
        if (c == FONTCODE_NEWLINE) {
            line++;
            pen_y += line_h;
            pen_x = get_align_pos_x(gfw, line);
            prop = false;
            line_flush(text, pen_x, pen_y);
        } else if (c == FONTCODE_PAGE) {
            line = 0;
            pen_y = gfw->pos.y;
            pen_x = get_align_pos_x(gfw, 0);
            prop = false;
            line_flush(text, pen_x, pen_y);
        } else if (c == FONTCODE_SPACE || c == FONTCODE_SPACE_HALF) {
            if (text && text->n > 0) line_put(*text, " ");
            float w = prop ? 7.0f : c == FONTCODE_SPACE ? static_cast<float>(space) : static_cast<float>(space / 2);
            pen_x = static_cast<int>(static_cast<float>(pen_x) + w * gfw->sx * 16.0f);
        } else if (cls == FONTCODE_TYPE_CTRL_COLOR) {
            // The low nine bits pick an entry of the colour table that GFontcodeGetStr filled. A
            // number beyond that table keeps the current colour.
            if (const GFontColor* pc = GFontcodeGetGFontPrintColor(c & 0x1FF)) col = *pc;
        } else if (is_glyph(cls)) {
            int tex = GFontcodeGetTexID(c, type);
            int U = GFontcodeGetU(c, type), V = GFontcodeGetV(c, type);
            int W = GFontcodeGetW(c, type), H = GFontcodeGetH(c, type);
            int off = GFontcodeGetOffsetY(c, type);
            // -1 is the failure value of these lookups. For off this means a record cannot use -1
            // as a real offset.
            if (tex >= 0 && U >= 0 && V >= 0 && W > 0 && H > 0 && off != -1) {
                if (text) {
                    // A line starts where its first glyph is drawn: the
                    // spaces that pad a right-aligned figure move the pen.
                    if (text->n == 0) {
                        text->x = pen_x;
                        text->y = pen_y;
                    }
                    line_put_code(*text, c, cls, type);
                }
                prop = is_prop(cls);
                int spacing = gfw->f_sp + (prop ? 1 : 0);
                // Moves the text up by half a glyph height per line: H = 22 and two lines give -22
                // pixels.
                int dy = (gfw->flag & GFONT_FLAG_VCENTER) ? -(H / 2) * n_lines : 0;
                // For proportional and Latin-1 glyphs the lookup's offset is a shift to the left;
                // only for icons does it move the sprite vertically.
                int shift = cls == FONTCODE_TYPE_PROP || cls == FONTCODE_TYPE_LATIN1 ? off : 0;
                int icon_off = cls == FONTCODE_TYPE_ICON ? off : 0;
                int x0 = pen_x - shift * 16 - 8;
                int y0 = pen_y + (icon_off + dy) * 16 - 8;
                int x1 = x0 + static_cast<int>(static_cast<float>(W) * gfw->sx) * 16;
                int y1 = y0 + static_cast<int>(static_cast<float>(H) * gfw->sy) * 16;
                if (tex != cur_tex) {
                    // The texture load adds its own data to the packet, so the open tags are
                    // closed around it. Consecutive glyphs from one sheet share a single load.
                    close_tags(pk);
                    u_long tex0 = TexMakeLoadPacketVif1(pk, static_cast<u_int>(tex));
                    open_tags(pk);
                    sceVif1PkAddGsAD(pk, GS_TEX0_1, tex0);
                    cur_tex = tex;
                }
                // Keeps the linear filter from reading texels of the neighbouring glyphs.
                sceVif1PkAddGsAD(pk, GS_CLAMP_1, region_clamp(U, U + W - 2, V, V + H - 2));
                bool shadow = (gfw->flag & GFONT_FLAG_SHADOW) && (cls != FONTCODE_TYPE_ICON || tex == ICON_SHADOW_TEX);
                if (shadow) {
                    int sx = gfw->shad_x * 16, sy = gfw->shad_y * 16;
                    sprite(pk, scol, x0 + sx, y0 + sy, x1 + sx, y1 + sy, U, V, W, H);
                }
                sprite(pk, cls == FONTCODE_TYPE_ICON ? icol : col, x0, y0, x1, y1, U, V, W, H);
                // Only the glyph's width is scaled. W = 11 at scale 1 with f_sp 0 and a shift of 2
                // moves the pen by 11 + 1 - 2 = 10 pixels, or 160 units.
                pen_x += static_cast<int>(static_cast<float>(W) * gfw->sx + spacing - shift) * 16;
                line_h = static_cast<int>(static_cast<float>(H) * gfw->sy + gfw->l_sp + icon_off - 3) * 16;
            } else {
                zuMissing("glyph 0x%04x of font type %d", static_cast<u_int>(c), type);
            }
        }
        if (use_sprpk && SprPkRestSprQwc() < SPR_RESERVE_QWC) {
            // The tags are closed first so that what is flushed is complete, then opened again for
            // the next code.
            close_tags(pk);
            SprPkFlushAll();
            open_tags(pk);
        }
    }
    line_flush(text, pen_x, pen_y);
    // TEST_1 and CLAMP_1 are set back for whatever is drawn next; TEX1_1, ALPHA_1 and TEX0_1 stay
    // as the text left them.
    sceVif1PkAddGsAD(pk, GS_TEST_1, TEST_DEFAULT);
    sceVif1PkAddGsAD(pk, GS_CLAMP_1, CLAMP_DEFAULT);
    close_tags(pk);
    sceVif1PkTerminate(pk);
    if (use_sprpk) SprPkFlush();
}

int GFontPrintCode(GFontWork* gfw) {
    if (!gfw || gfw->buff[0] == FONTCODE_END) return 1;
    // Sized by the codes the work really holds, whatever buff_num says.
    int n = code_count(gfw);
    // After a formatted print buff_num counts bytes, so two-byte characters make it larger than
    // the number of codes.
    if (gfw->buff_num > n) n = gfw->buff_num;
    int size = gfw->buff_num == 0 && n < PACKET_UNKNOWN / PACKET_PER_CODE ? PACKET_UNKNOWN
                                                                          : n * PACKET_PER_CODE + PACKET_BASE;
    if (size > PACKET_LIMIT) size = PACKET_LIMIT;
    void* buf = BufAlloc(size);
    sceVif1Packet pk;
    sceVif1PkInit(&pk, static_cast<u_long128*>(EeUncached(buf)));
    GFontPrintCodeMakePacket(gfw, &pk, 0);
    // GFontPrintCodeMakePacket leaves the DMA chain without an end tag, so it is added here; users
    // of GFontPrintCodePacket have to add their own.
    sceVif1PkEnd(&pk, 0);
    sceVif1PkTerminate(&pk);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, buf, 1);
    return 0;
}

int GFontPrintCodePacket(sceVif1Packet* pk, GFontWork* gfw) {
    GFontPrintCodeMakePacket(gfw, pk, 0);
    return 0;
}

void GFontPrint(GFontWork* gfw, const char* str, ...) {
    if (!gfw || !str) return;
    va_list ap;
    va_start(ap, str);
    gfw->buff_num = format_codes(gfw, str, ap);
    va_end(ap);
    GFontPrintCode(gfw);
}

void GFontPrintMakePacket(GFontWork* gfw, sceVif1Packet* packet, int use_sprpk, const char* str, ...) {
    if (!gfw || !str) return;
    va_list ap;
    va_start(ap, str);
    gfw->buff_num = format_codes(gfw, str, ap);
    va_end(ap);
    GFontPrintCodeMakePacket(gfw, packet, use_sprpk);
}

int GFontGetWide(GFontWork* gfw, int line, const char* str, ...) {
    if (!gfw || !str) return 0;
    va_list ap;
    va_start(ap, str);
    // Measuring replaces the codes held in the work and leaves buff_num alone, so a text waiting
    // there is lost.
    format_codes(gfw, str, ap);
    va_end(ap);
    if (gfw->buff[0] == FONTCODE_END) return 0;
    return measure_line(gfw, line);
}

void GFontMFontLoad() {
    // The tables point into the loaded archive, so it has to be loaded before they are bound, and
    // GFontMFontFree unbinds them before it frees the archive.
    DataLoadDar(FONT_DATA_ID);
    GFontcodeBindTables();
}

void GFontMFontFree() {
    GFontcodeUnbindTables();
    DataFree(FONT_DATA_ID);
}

void GFontBFontLoad() {}
void GFontBFontFree() {}

void GFontSetPrintObserver(GFontPrintObserver observer) { print_observer = observer; }

const char* GFontCodesToText(const u_short* codes, int max, int font_type) {
    static LineText t;
    t.n = 0;
    t.s[0] = 0;
    for (int i = 0; codes && i < max && i < GFONT_BUFF_MAX && codes[i] != FONTCODE_END && codes[i] != FONTCODE_PAGE; i++) {
        const u_short c = codes[i];
        const int cls = GFontcodeGetCodeType(c);
        if (c == FONTCODE_NEWLINE || c == FONTCODE_SPACE || c == FONTCODE_SPACE_HALF) line_put(t, " ");
        else if (is_glyph(cls)) line_put_code(t, c, cls, font_type);
    }
    return t.s;
}

void GFontDataLoad() { GFontMFontLoad(); }
void GFontDataFree() { GFontMFontFree(); }

char* gFontConvertAscii2Sjis(char* sjis, const char* ascii) {
    // The bytes are copied unchanged. The two buffers may be the same one but must not overlap
    // otherwise, and sjis needs room for the terminator.
    if (sjis != ascii) std::strcpy(sjis, ascii);
    return sjis;
}
