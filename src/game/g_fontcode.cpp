/*
 * Converts Shift-JIS text into 16-bit text codes and tells, for a code and a font type, which
 * texture holds the glyph and where in it. GFontcodeBindTables points table_selector and fc at
 * records of the loaded font archive; until then the character search finds nothing.
 * GFontcodeGetStr handles the escapes and looks up the remaining characters by binary search. The
 * getters sort a code into a class by its range, then answer from its own bits or from a record.
 * The print colours and the buffer of GFontcodeGetCharFromCode are shared and overwritten by later
 * calls.
 */
#include "src/game/g_fontcode.h"

#include <cstdio>
#include <cstring>

#include "src/game/g_option.h"
#include "src/sys/s_dar.h"
#include "zu/libc/zu_missing.h"

namespace {

// Texture lists of the font types.
const u16 tex_main[16] = {0x3D92, 0x3D85, 0x01A3, 0x01C8, 0x0467, 0x0468, 0x0469, 0x07C4,
                          0x0BB5, 0x0C46, 0x3B53, 0x2065, 0x206E, 0x345C, 0x39DE, 0x0123};
// The page number in a code indexes these lists, so each length has to match n_tex in font_source;
// GFontcodeGetTexID refuses pages beyond it.
const u16 tex_damage[1] = {0x4067};
const u16 tex_14[11] = {0x1D04, 0x1D05, 0x1D05, 0x1D05, 0x1D05, 0x1D05, 0x1D05, 0x1D05, 0x1D05, 0x1D05, 0x1D06};
const u16 tex_16[16] = {0x1D0F, 0x1D10, 0x1D10, 0x1D10, 0x1D10, 0x1D10, 0x1D10, 0x1D10,
                        0x1D10, 0x1D10, 0x1D11, 0x3DAB, 0x1D10, 0x1D10, 0x44CA, 0x1D0F};
const u16 tex_recovery[1] = {0x406A};
const u16 tex_title[11] = {0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x3078};
const u16 tex_title20[11] = {0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x311E};
const u16 tex_finetitle[11] = {0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x0123, 0x311D};
const u16 tex_exp[1] = {0x4069};
const u16 tex_cal_small[2] = {0x4078, 0x4317};
const u16 tex_cal_large[2] = {0x4077, 0x4079};
const u16 tex_exp2[1] = {0x410E};
const u16 tex_levelup[1] = {0x416C};

// Where each font type's tables come from, and how long its texture list is.
struct FontSource {
    u_int table_entry;
    u_int pinfo_entry;
    int n_tex;
};
const FontSource font_source[FONT_TYPE_MAX] = {
    {FONT_ENTRY_MAIN, FONT_ENTRY_P_MAIN, 16},      {FONT_ENTRY_DAMAGE, FONT_ENTRY_P_DIGITS, 1},
    {FONT_ENTRY_MAIN, FONT_ENTRY_P_14, 11},        {FONT_ENTRY_MAIN, FONT_ENTRY_P_16, 16},
    {FONT_ENTRY_MAIN, FONT_ENTRY_P_MAIN, 16},      {FONT_ENTRY_RECOVERY, FONT_ENTRY_P_DIGITS, 1},
    {FONT_ENTRY_MAIN, FONT_ENTRY_P_TITLE, 11},     {FONT_ENTRY_MAIN, FONT_ENTRY_P_TITLE20, 11},
    {FONT_ENTRY_MAIN, FONT_ENTRY_P_FINETITLE, 11}, {FONT_ENTRY_MAIN, FONT_ENTRY_P_MAIN, 16},
    {FONT_ENTRY_MAIN, FONT_ENTRY_P_MAIN, 16},      {FONT_ENTRY_EXP, FONT_ENTRY_P_DIGITS, 1},
    {FONT_ENTRY_EXP, FONT_ENTRY_P_CAL_SMALL, 2},   {FONT_ENTRY_EXP, FONT_ENTRY_P_CAL_LARGE, 2},
    {FONT_ENTRY_EXP, FONT_ENTRY_P_DIGITS, 1},      {FONT_ENTRY_LEVELUP, FONT_ENTRY_P_LEVELUP, 1},
};

// Icon tables: the normal one (five icons 21 pixels wide), the wide icon of
// group 4 and the start and select buttons of group 5; each ends with u -1.
const VellPFontCode icon_normal[6] = {{0, 0, 21, 0}, {21, 0, 21, 0}, {42, 0, 21, 0}, {63, 0, 21, 0}, {84, 0, 21, 0},
                                      {-1, 0, 0, 0}};
const VellPFontCode icon_wide[2] = {{0, 0, 34, 4}, {-1, 0, 0, 0}};
const VellPFontCode icon_startselect[3] = {{0, 0, 41, 0}, {40, 0, 41, 0}, {-1, 0, 0, 0}};

// One sheet per icon group. GFontcodeGetTexID passes over entry 4 and picks the sheet of group 4
// from lvexpmax_icon_list by language.
const u16 icon_tex[FONT_ICON_GROUP_MAX] = {0x0AA6, 0x2642, 0x269C, 0x269E, 0x4068,
                                           0x3237, 0x2C87, 0x2F8E, 0x382B, 0x39CB};

constexpr u_int TEX_LATIN1 = 0x3B54;
constexpr u_int TEX_LATIN1_16 = 0x3DAB;

// The bound tables of the font archive and their record counts.
struct FontcodeWork {
    const VellFontCode* table[FONT_TYPE_MAX];
    int table_n[FONT_TYPE_MAX];
    int pinfo_n[FONT_TYPE_MAX];
    const VellPFontCode* latin1;
    const VellPFontCode* latin1_16;
    int latin1_n, latin1_16_n;
    // One flag per archive entry, so a bad entry is reported once, however often the tables are
    // bound.
    bool refused[FONT_ENTRY_LAST - FONT_ENTRY_FIRST + 1];
    // Fits the longest answer: the bytes 81 97, three digits and the terminator.
    char char_buf[6];
};
FontcodeWork fc;

const void* bind_entry(u_int no, size_t rec, int* n, int* refused) {
    *n = 0;
    void* p = DarDataAddress(no);
    if (!p) return nullptr;
    u_int size = DarDataSize(no);
    if (size < rec || size % rec != 0) {
        bool& once = fc.refused[no - FONT_ENTRY_FIRST];
        if (!once) {
            std::fprintf(stderr, "GFontDataLoad: font archive (data id 10) entry %u refused: %u bytes\n", no, size);
            once = true;
        }
        // Counted per use, not per entry: nine font types share FONT_ENTRY_MAIN, so a bad one adds
        // nine in a single GFontcodeBindTables.
        ++*refused;
        return nullptr;
    }
    *n = static_cast<int>(size / rec);
    return p;
}

int code_class(u_int code) { return GFontcodeGetCodeType(code); }

const TABLE_SELECT* font(int type) { return type >= 0 && type < FONT_TYPE_MAX ? &table_selector[type] : nullptr; }

int text_language() {
    int l = gOptionGetLanguage();
    // The fallback to 1 keeps the index into lvexpmax_icon_list within its six entries.
    return l >= 0 && l < 6 ? l : 1;
}

// The record of a glyph of classes 1, 3 and 22, or null.
const VellPFontCode* glyph_record(u_short code, int type, int cls) {
    int idx = code & 0xFF;
    switch (cls) {
    case FONTCODE_TYPE_PROP:
        if (!font(type) || !table_selector[type].pinfo || idx >= fc.pinfo_n[type]) return nullptr;
        return &table_selector[type].pinfo[idx];
    case FONTCODE_TYPE_ICON: {
        int group = (code >> 8) & 15;
        if (group >= FONT_ICON_GROUP_MAX) return nullptr;
        const VellPFontCode* t = icon_selector[group].pinfo;
        // Icon tables carry no count, so each record up to idx is checked for the end mark. In
        // icon_startselect index 1 is found, while index 2 meets the mark and gives null.
        for (int i = 0; i <= idx; i++)
            if (t[i].u == -1) return nullptr;
        return &t[idx];
    }
    case FONTCODE_TYPE_LATIN1:
        return GFontcodeGetPFontParamEUSP(idx, type);
    default:
        return nullptr;
    }
}

bool is_glyph_class(int cls) {
    return cls == FONTCODE_TYPE_GRID || cls == FONTCODE_TYPE_PROP || cls == FONTCODE_TYPE_ICON ||
           cls == FONTCODE_TYPE_LATIN1;
}

// The character table of a font type and its record count.
const VellFontCode* char_table(int type, int* n) {
    *n = 0;
    if (type < 0 || type >= FONT_TYPE_MAX) return nullptr;
    *n = fc.table_n[type];
    return table_selector[type].table;
}

// Compares a character (1 or 2 bytes) with a record's key, as C strings.
int compare_key(const u_char* chr, int len, u16 code) {
    // A record's key holds the first byte in its high half, so a one-byte A is 0x4100. The low
    // half counts only when the first byte is 0x80 or more.
    u_char key[2] = {static_cast<u_char>(code >> 8), 0};
    int klen = 1;
    if (key[0] >= 0x80) {
        key[1] = static_cast<u_char>(code & 0xFF);
        klen = key[1] ? 2 : 1;
    }
    if (key[0] == 0) klen = 0;
    for (int i = 0;; i++) {
        int a = i < len ? chr[i] : 0;
        int b = i < klen ? key[i] : 0;
        if (a != b) return a - b;
        if (a == 0) return 0;
    }
}

// The code carries the glyph's place, so later lookups need no search. A proportional record of
// page 10 with s = 0x21 becomes 0x8A21. A grid record of page 2 with s = 3 and t = 4 becomes 2048
// + 96 + 4 = 0x0864, which the getters split into column 3 and row 4 again.
u16 record_code(const VellFontCode& r) {
    if (r.p_flag) return static_cast<u16>(0x8000 | ((r.page & 31) << 8) | (r.s & 0xFF));
    return static_cast<u16>(((r.page & 31) << 10) | ((r.s & 31) << 5) | (r.t & 31));
}

// A character the font's table does not hold draws as the white square.
u_short unknown_char(const u_char* chr, int len, int type) {
    const u_int code = len == 2 ? static_cast<u_int>(chr[0] << 8 | chr[1]) : chr[0];
    zuMissing("glyph for character 0x%x of font type %d", code, type);
    return FONTCODE_UNKNOWN;
}

u_short char_code(const u_char* chr, int len, int type) {
    if (chr[0] == 0x0A || chr[0] == 0x0D) return FONTCODE_NEWLINE;
    if (chr[0] == 0x20 || (len == 2 && chr[0] == 0x81 && chr[1] == 0x40)) return FONTCODE_SPACE;
    int n;
    const VellFontCode* t = char_table(type, &n);
    if (!t) return unknown_char(chr, len, type);
    // Works only on a table sorted in the order of compare_key: byte by byte, with a shorter
    // character before a longer one that starts with it.
    int lo = 0, hi = n - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = compare_key(chr, len, t[mid].code);
        if (c == 0) return record_code(t[mid]);
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return unknown_char(chr, len, type);
}

// Stops at the first byte that is not a hex digit: 80 gives 128, 4G gives 4 and G4 gives 0.
int hex_pair(const u_char* p) {
    int v = 0;
    for (int i = 0; i < 2; i++) {
        int c = p[i], d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        v = v * 16 + d;
    }
    return v;
}

// Puts the first byte in the high half, as the table keys do, so a one-byte A is 0x4100 and cannot
// match a two-byte character.
u_short sjis(const u_char* c, int len) { return static_cast<u_short>(len == 2 ? (c[0] << 8) | c[1] : c[0] << 8); }

// The icon or layout code an escape character selects; 0 when none.
u_short escape_code(u_short ch) {
    // Icon codes carry the group in bits 8 to 11 and the icon's index in the low byte: 0xE302 is
    // group 3, icon 2. The index has to exist in that group's table, or the lookups answer -1.
    // 0xC401 is a layout code, which the printer passes over.
    switch (ch) {
    case 0x819B: return 0xE000;
    case 0x817E: return 0xE001;
    case 0x81A2: return 0xE002;
    case 0x81A0: return 0xE003;
    case 0x88A4: return 0xE100;
    case 0x8196: return 0xE101;
    case 0x81A3: return 0xE102;
    case 0x81A5: return 0xE103;
    case 0x8FE3: return 0xE300;
    case 0x89BA: return 0xE301;
    case 0x8DB6: return 0xE302;
    case 0x8945: return 0xE303;
    case 0x90AC: case 0x8C6F: case 0x8DC5: return 0xE400;
    case 0x8E6E: return 0xE500;
    case 0x9149: return 0xE501;
    case 0x89CE: return 0xE600;
    case 0x9085: return 0xE601;
    case 0x9597: return 0xE602;
    case 0x9379: return 0xE603;
    case 0x978B: return 0xE604;
    case 0x83BF: return 0xE700;
    case 0x83C0: return 0xE701;
    case 0x8184: return 0xE800;
    case 0x819D: return 0xE801;
    case 0x817B: return 0xE900;
    case 0x9492: return 0xC401;
    default: return 0;
    }
}

}  // namespace

// Not const, because GFontcodeBindTables fills in the character tables and proportional records
// that are null here. The two numbers are the cell's width and height in pixels, by which columns
// and rows are multiplied.
TABLE_SELECT table_selector[FONT_TYPE_MAX] = {
    {tex_main, nullptr, 21, 21, nullptr},      {tex_damage, nullptr, 16, 24, nullptr},
    {tex_14, nullptr, 14, 14, nullptr},        {tex_16, nullptr, 16, 16, nullptr},
    {tex_main, nullptr, 21, 21, nullptr},      {tex_recovery, nullptr, 16, 24, nullptr},
    {tex_title, nullptr, 18, 18, nullptr},     {tex_title20, nullptr, 20, 20, nullptr},
    {tex_finetitle, nullptr, 18, 18, nullptr}, {tex_main, nullptr, 21, 21, nullptr},
    {tex_main, nullptr, 21, 21, nullptr},      {tex_exp, nullptr, 16, 24, nullptr},
    {tex_cal_small, nullptr, 20, 40, nullptr}, {tex_cal_large, nullptr, 40, 80, nullptr},
    {tex_exp2, nullptr, 16, 24, nullptr},      {tex_levelup, nullptr, 12, 12, nullptr},
};

// Icon records are built in, so icons can be looked up without the font archive and under any font
// type.
const TABLE_SELECT icon_selector[FONT_ICON_GROUP_MAX] = {
    {&icon_tex[0], nullptr, 21, 21, icon_normal}, {&icon_tex[1], nullptr, 21, 21, icon_normal},
    {&icon_tex[2], nullptr, 21, 21, icon_normal}, {&icon_tex[3], nullptr, 21, 21, icon_normal},
    {lvexpmax_icon_list, nullptr, 48, 24, icon_wide}, {&icon_tex[5], nullptr, 21, 21, icon_startselect},
    {&icon_tex[6], nullptr, 21, 21, icon_normal}, {&icon_tex[7], nullptr, 21, 21, icon_normal},
    {&icon_tex[8], nullptr, 21, 21, icon_normal}, {&icon_tex[9], nullptr, 21, 21, icon_normal},
};

const u16 lvexpmax_icon_list[6] = {0x4068, 0x4068, 0x4068, 0x4068, 0x4068, 0x4068};

// Colours of the string converted last. GFontcodeGetStr fills the entries in the order of the
// colour escapes and puts the entry's number into the code; the printer reads it back. The next
// conversion overwrites them, even one made only to measure a text.
GFontColor gfontprint_font_color[FONT_COLOR_MAX];

// ASCII to Shift-JIS: control characters to themselves, printable ones to
// their full-width forms.
const u16 sjis_table[128] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151,
    0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160, 0x7F,
};

int GFontcodeBindTables() {
    GFontcodeUnbindTables();
    int refused = 0;
    for (int t = 0; t < FONT_TYPE_MAX; t++) {
        table_selector[t].table = static_cast<const VellFontCode*>(
            bind_entry(font_source[t].table_entry, sizeof(VellFontCode), &fc.table_n[t], &refused));
        table_selector[t].pinfo = static_cast<const VellPFontCode*>(
            bind_entry(font_source[t].pinfo_entry, sizeof(VellPFontCode), &fc.pinfo_n[t], &refused));
    }
    fc.latin1 = static_cast<const VellPFontCode*>(
        bind_entry(FONT_ENTRY_LATIN1, sizeof(VellPFontCode), &fc.latin1_n, &refused));
    fc.latin1_16 = static_cast<const VellPFontCode*>(
        bind_entry(FONT_ENTRY_LATIN1_16, sizeof(VellPFontCode), &fc.latin1_16_n, &refused));
    return refused;
}

// Has to run before the archive is freed, since the pointers lead into it. The refused flags are
// kept, so a bad entry is not reported again after a reload.
void GFontcodeUnbindTables() {
    for (int t = 0; t < FONT_TYPE_MAX; t++) {
        table_selector[t].table = nullptr;
        table_selector[t].pinfo = nullptr;
        fc.table_n[t] = fc.pinfo_n[t] = 0;
    }
    fc.latin1 = fc.latin1_16 = nullptr;
    fc.latin1_n = fc.latin1_16_n = 0;
}

int GFontcodeGetCodeType(u_int code) {
    code &= 0xFFFF;
    if (code < 0x8000) return FONTCODE_TYPE_GRID;
    if (code < 0xA000) return FONTCODE_TYPE_PROP;
    // 0xA000 >> 9 is 80, so the control codes 0xA000 to 0xBFFF become classes 5 to 20, with 512
    // codes each.
    if (code < 0xC000) return static_cast<int>(((code & 0xFE00) >> 9) - 75);
    if (code < 0xE000) return FONTCODE_TYPE_LAYOUT;
    if (code < 0xEF00) return FONTCODE_TYPE_ICON;
    return FONTCODE_TYPE_LATIN1;
}

int GFontcodeGetCtrlCodeType(u_int code) {
    // Reaches one block further than the control range of GFontcodeGetCodeType: 0xC000 to 0xC1FF
    // gives 96 - 75 = 21 here but counts as layout there.
    int c = static_cast<int>(((code & 0xFFFF) & 0xFE00) >> 9);
    return c >= 80 && c <= 96 ? c - 75 : -1;
}

int GFontcodeGetCtrlValue(u_int code) {
    code &= 0xFFFF;
    return code >= 0xA000 && code < 0xC000 ? static_cast<int>(code & 0x1FF) : -1;
}

int GFontcodeGetTexID(u_short code, int type) {
    int cls = code_class(code);
    if (!is_glyph_class(cls)) return -1;
    if (cls == FONTCODE_TYPE_ICON) {
        int group = (code >> 8) & 15;
        if (group >= FONT_ICON_GROUP_MAX) return -1;
        if (group == 4) return lvexpmax_icon_list[text_language()];
        return icon_selector[group].tex_id[0];
    }
    // Font type 3 has its own Latin-1 sheet and the other types share one.
    // GFontcodeGetPFontParamEUSP splits its records the same way, and the two have to agree.
    if (cls == FONTCODE_TYPE_LATIN1) return static_cast<int>(type == 3 ? TEX_LATIN1_16 : TEX_LATIN1);
    if (!font(type)) return -1;
    // The page has five bits, from bit 10 in grid codes and from bit 8 in proportional ones:
    // 0x8A21 is page 10, which in font type 0 is sheet 0x3B53.
    int page = cls == FONTCODE_TYPE_GRID ? (code >> 10) & 31 : (code >> 8) & 31;
    if (page >= font_source[type].n_tex) return -1;
    return table_selector[type].tex_id[page];
}

int GFontcodeGetU(u_short code, int type) {
    int cls = code_class(code);
    // For 0x0864 in font type 0 this is column 3 * 21 = 63, and GFontcodeGetV gives row 4 * 21 =
    // 84.
    if (cls == FONTCODE_TYPE_GRID) return font(type) ? ((code >> 5) & 31) * table_selector[type].w : -1;
    const VellPFontCode* r = glyph_record(code, type, cls);
    return r ? r->u : -1;
}

int GFontcodeGetV(u_short code, int type) {
    int cls = code_class(code);
    if (!font(type) && cls != FONTCODE_TYPE_ICON) return -1;
    if (cls == FONTCODE_TYPE_GRID) return (code & 31) * table_selector[type].h;
    const VellPFontCode* r = glyph_record(code, type, cls);
    if (!r) return -1;
    // A record's v is a row number, not a pixel position; icons lie in the first row of their
    // sheet.
    return cls == FONTCODE_TYPE_ICON ? 0 : r->v * table_selector[type].h;
}

int GFontcodeGetW(u_short code, int type) {
    int cls = code_class(code);
    if (cls == FONTCODE_TYPE_GRID) return font(type) ? table_selector[type].w : -1;
    const VellPFontCode* r = glyph_record(code, type, cls);
    if (!r) return -1;
    // Proportional codes of these types use the stored width as it is. Elsewhere one pixel is
    // added, so an icon stored with width 21 is reported as 22. Type 15 is among those that get
    // the extra pixel.
    if (cls == FONTCODE_TYPE_PROP && (type == 1 || type == 5 || (type >= 11 && type <= 14))) return r->w;
    return r->w + 1;
}

int GFontcodeGetH(u_short code, int type) {
    int cls = code_class(code);
    if (cls == FONTCODE_TYPE_ICON) {
        int group = (code >> 8) & 15;
        // glyph_record is asked first because it refuses groups past the end of icon_selector,
        // which keeps the index valid.
        return glyph_record(code, type, cls) ? icon_selector[group].h : -1;
    }
    if (!font(type) || !is_glyph_class(cls)) return -1;
    if (cls == FONTCODE_TYPE_GRID) return table_selector[type].h;
    return glyph_record(code, type, cls) ? table_selector[type].h + 1 : -1;
}

int GFontcodeGetOffsetY(u_short code, int type) {
    int cls = code_class(code);
    if (cls == FONTCODE_TYPE_GRID) return font(type) ? 0 : -1;
    const VellPFontCode* r = glyph_record(code, type, cls);
    if (!r) return -1;
    // One offset serves the whole group, taken from its first record.
    if (cls == FONTCODE_TYPE_ICON) return icon_selector[(code >> 8) & 15].pinfo[0].offset_y;
    return r->offset_y;
}

const VellPFontCode* GFontcodeGetPFontParam(int id, int type) {
    if (!font(type) || id < 0 || id >= fc.pinfo_n[type]) return nullptr;
    return &table_selector[type].pinfo[id];
}

const VellPFontCode* GFontcodeGetPFontParamEUSP(int id, int type) {
    const VellPFontCode* t = type == 3 ? fc.latin1_16 : fc.latin1;
    int n = type == 3 ? fc.latin1_16_n : fc.latin1_n;
    // Ids count from character 160, the first one the numeric form in GFontcodeGetStr lets
    // through.
    return t && id >= 0 && id < n ? &t[id] : nullptr;
}

GFontColor* GFontcodeGetGFontPrintColor(int no) {
    return no >= 0 && no < FONT_COLOR_MAX ? &gfontprint_font_color[no] : nullptr;
}

int GFontcodeGetCellW(int type) { return font(type) ? table_selector[type].w : 0; }
int GFontcodeGetCellH(int type) { return font(type) ? table_selector[type].h : 0; }

u_short GFontcodeGetChar(const u_char* chr, int type) {
    if (!chr || !chr[0]) return FONTCODE_UNKNOWN;
    // Unlike GFontcodeGetStr, this reads no escapes and makes no full-width forms, and a lead byte
    // at the end of the string counts as a single byte.
    int len = chr[0] >= 0x80 && chr[1] ? 2 : 1;
    return char_code(chr, len, type);
}

// Writes at most one code per input byte plus the end code, so str_out needs one place more than
// the string has bytes. The print colours are reset on each call.
u_short* GFontcodeGetStr(const u_char* str_in, u_short* str_out, int type) {
    if (!str_out) return nullptr;
    for (GFontColor& c : gfontprint_font_color) c = {128, 128, 128, 128};
    int n_color = 0;
    bool raw = false, escape = false;
    int out = 0;
    int i = 0;
    const u_char* s = str_in ? str_in : reinterpret_cast<const u_char*>("");
    // The bytes still readable: up to the NUL, at most FONT_STR_IN_MAX.
    auto avail = [&](int at) {
        int k = 0;
        while (at + k < FONT_STR_IN_MAX && s[at + k]) k++;
        return k;
    };
    while (i < FONT_STR_IN_MAX && s[i]) {
        u_char c[2] = {s[i], 0};
        int len = 1;
        bool one_byte_only = type == 1 || type == 5;
        if (!one_byte_only && c[0] >= 0x80) {
            if (i + 1 >= FONT_STR_IN_MAX || !s[i + 1]) break;   // a lead byte without its second byte
            c[1] = s[i + 1];
            len = 2;
        } else if (type == 0 && !escape) {
            // Font type 0 takes ASCII letters, digits and the slash in their full-width form: 7
            // becomes 82 56. After an escape the byte stays as it is, since the colour escape
            // reads plain hex digits.
            u_short fw = 0;
            if (c[0] >= '0' && c[0] <= '9') fw = static_cast<u_short>(0x824F + (c[0] - '0'));
            else if (c[0] >= 'A' && c[0] <= 'Z') fw = static_cast<u_short>(0x8260 + (c[0] - 'A'));
            else if (c[0] >= 'a' && c[0] <= 'z') fw = static_cast<u_short>(0x8281 + (c[0] - 'a'));
            else if (c[0] == '/') fw = 0x815E;
            if (fw) {
                c[0] = static_cast<u_char>(fw >> 8);
                c[1] = static_cast<u_char>(fw & 0xFF);
                i += 1;
                len = -2;   // two bytes of character from one byte of input
            }
        }
        // The full-width case with len -2 has already moved i, so only positive lengths are added.
        if (len > 0) i += len;
        if (len < 0) len = 2;
        u_short ch = sjis(c, len);

        if (!escape && ch == 0x818F) {
            escape = true;
            continue;
        }
        if (escape) {
            escape = false;
            if (u_short e = escape_code(ch)) {
                str_out[out++] = e;
            } else if (ch == 0x826B || ch == 0x8271) {
                // L or R: a full-width 1 or 2 must follow.
                if (avail(i) >= 2 && s[i] == 0x82 && (s[i + 1] == 0x50 || s[i + 1] == 0x51)) {
                    // L gives 0xE200 or 0xE201 and R gives 0xE202 or 0xE203: for R2 it is 0xE202 +
                    // 0x51 - 0x50 = 0xE203. Without the digit no code is written.
                    str_out[out++] = static_cast<u_short>((ch == 0x826B ? 0xE200 : 0xE202) + (s[i + 1] - 0x50));
                    i += 2;
                }
            } else if (len == 1 && c[0] >= 0x30 && c[0] <= 0x7A) {
                // Colour: six hexadecimal digits, this byte the first.
                const u_char* h = s + i - 1;
                // i is already past the first digit, so five more bytes must follow; with fewer
                // the conversion ends with the codes made so far.
                if (avail(i) < 5) break;
                i += 5;
                // The six digits are consumed even when the colour table is full, so they do not
                // show up as text. FF8000 gives red 255, green 128 and blue 0.
                if (n_color < FONT_COLOR_MAX) {
                    GFontColor& col = gfontprint_font_color[n_color];
                    col.r = static_cast<u8>(hex_pair(h));
                    col.g = static_cast<u8>(hex_pair(h + 2));
                    col.b = static_cast<u8>(hex_pair(h + 4));
                    col.a = 128;
                    str_out[out++] = static_cast<u_short>(FONTCODE_COLOR | n_color);
                    n_color++;
                }
            } else if (ch == 0x8169) {
                // From here to an escaped 81 6A, characters are stored without a table search;
                // escapes are still obeyed.
                raw = true;
            } else if (ch == 0x816A) {
                raw = false;
            }
            continue;
        }
        if (ch == 0x8197 && avail(i) >= 3 && s[i] >= '0' && s[i] <= '9' && s[i + 1] >= '0' && s[i + 1] <= '9' &&
            s[i + 2] >= '0' && s[i + 2] <= '9') {
            // The digits are read straight from the input: 233 becomes 0xEF00 | 73 = 0xEF49. A
            // number outside 160 to 255 is swallowed without a code.
            int v = (s[i] - '0') * 100 + (s[i + 1] - '0') * 10 + (s[i + 2] - '0');
            i += 3;
            if (v >= 160 && v <= 255) str_out[out++] = static_cast<u_short>(0xEF00 | (v - 160));
            continue;
        }
        if (raw) {
            // The first byte goes into the low half here, the reverse of sjis: 82 50 becomes
            // 0x5082.
            str_out[out++] = static_cast<u_short>(c[0] | (len == 2 ? c[1] << 8 : 0));
            continue;
        }
        str_out[out++] = char_code(c, len, type);
    }
    str_out[out] = FONTCODE_END;
    return str_out;
}

char* GFontcodeGetCharFromCode(u_short code, int type) {
    // The answer lies in one shared buffer, so it has to be used or copied before the next call.
    char* b = fc.char_buf;
    std::memset(b, 0, sizeof fc.char_buf);
    if (code == FONTCODE_NEWLINE) {
        b[0] = '\n';
        return b;
    }
    if (code == FONTCODE_SPACE) {
        b[0] = ' ';
        return b;
    }
    if (code != FONTCODE_END && code_class(code) == FONTCODE_TYPE_LATIN1) {
        // Writes the form GFontcodeGetStr reads: 0xEF49 gives 81 97 and the digits 233.
        std::snprintf(b, sizeof fc.char_buf, "\x81\x97%u", static_cast<unsigned>((code & 0xFF) + 160));
        return b;
    }
    int n;
    const VellFontCode* t = char_table(type, &n);
    // The table is sorted by character, not by code, so it is searched from the start, and the
    // first record that makes this code wins.
    for (int k = 0; t && k < n && t[k].code != 0; k++) {
        if (record_code(t[k]) != code) continue;
        b[0] = static_cast<char>(t[k].code >> 8);
        b[1] = static_cast<char>(t[k].code & 0xFF);
        return b;
    }
    b[0] = static_cast<char>(0x81);
    b[1] = static_cast<char>(0xA0);
    return b;
}
