// Text codes: the 16-bit codes every text on screen is made of, the font
// types and icon groups that give each glyph code its texture and rectangle,
// and the conversion of Shift-JIS text into codes and back.
#pragma once
#include "zu/zu_types.h"

constexpr u_short FONTCODE_END = 0xFFFF;
constexpr u_short FONTCODE_NEWLINE = 0xC000;
constexpr u_short FONTCODE_PAGE = 0xC100;
constexpr u_short FONTCODE_SPACE = 0xC400;
constexpr u_short FONTCODE_SPACE_HALF = 0xC401;
constexpr u_short FONTCODE_COLOR = 0xB800;
constexpr u_short FONTCODE_UNKNOWN = 0x0448;   // the full-width white square

// Code classes of GFontcodeGetCodeType.
enum {
    FONTCODE_TYPE_GRID = 0,
    FONTCODE_TYPE_PROP = 1,
    FONTCODE_TYPE_LAYOUT = 2,
    FONTCODE_TYPE_ICON = 3,
    FONTCODE_TYPE_CTRL_NAME = 10,
    FONTCODE_TYPE_CTRL_FACE = 12,
    FONTCODE_TYPE_CTRL_SELECT = 13,
    FONTCODE_TYPE_CTRL_CHARA = 15,
    FONTCODE_TYPE_CTRL_WAIT = 16,
    FONTCODE_TYPE_CTRL_COLOR = 17,
    FONTCODE_TYPE_LATIN1 = 22,
};

constexpr int FONT_TYPE_MAX = 16;
constexpr int FONT_ICON_GROUP_MAX = 10;
constexpr int FONT_COLOR_MAX = 16;
constexpr int FONT_STR_IN_MAX = 1024;   // input bytes one conversion reads at most

// One character of a character table.
struct VellFontCode {
    u16 code;     // first byte high, second byte low (0 for a one-byte character)
    u16 p_flag;   // nonzero: proportional glyph
    u16 page;
    u16 s;        // grid column, or proportional record index
    u16 t;        // grid row
};
static_assert(sizeof(VellFontCode) == 10);

// One proportional glyph or icon.
struct VellPFontCode {
    s16 u, v, w, offset_y;
};
static_assert(sizeof(VellPFontCode) == 8);

struct GFontColor {
    u8 r, g, b, a;
};
static_assert(sizeof(GFontColor) == 4);

struct TABLE_SELECT {
    const u16* tex_id;              // texture number of each texture page
    const VellFontCode* table;
    u16 w, h;
    const VellPFontCode* pinfo;
};

// Archive entries of the font archive (data id 10) that hold the tables
// going with the font textures.
enum {
    FONT_ENTRY_MAIN = 1000,        // character tables (VellFontCode)
    FONT_ENTRY_DAMAGE = 1001,
    FONT_ENTRY_RECOVERY = 1002,
    FONT_ENTRY_EXP = 1003,
    FONT_ENTRY_LEVELUP = 1004,
    FONT_ENTRY_P_MAIN = 1010,      // proportional tables (VellPFontCode)
    FONT_ENTRY_P_14 = 1011,
    FONT_ENTRY_P_16 = 1012,
    FONT_ENTRY_P_TITLE = 1013,
    FONT_ENTRY_P_TITLE20 = 1014,
    FONT_ENTRY_P_FINETITLE = 1015,
    FONT_ENTRY_P_DIGITS = 1016,
    FONT_ENTRY_P_CAL_SMALL = 1017,
    FONT_ENTRY_P_CAL_LARGE = 1018,
    FONT_ENTRY_P_LEVELUP = 1019,
    FONT_ENTRY_LATIN1 = 1020,      // Latin-1 letters, 96 records each
    FONT_ENTRY_LATIN1_16 = 1021,
    FONT_ENTRY_FIRST = 1000,
    FONT_ENTRY_LAST = 1021,
};

// Binds the tables of the loaded font archive (missing entries stay empty);
// a damaged entry is refused and reported. Returns the number refused.
int GFontcodeBindTables();
void GFontcodeUnbindTables();

u_short* GFontcodeGetStr(const u_char* str_in, u_short* str_out, int type);
u_short GFontcodeGetChar(const u_char* chr, int type);
char* GFontcodeGetCharFromCode(u_short code, int type);

int GFontcodeGetCodeType(u_int code);
int GFontcodeGetCtrlCodeType(u_int code);
int GFontcodeGetCtrlValue(u_int code);

int GFontcodeGetTexID(u_short code, int type);
int GFontcodeGetU(u_short code, int type);
int GFontcodeGetV(u_short code, int type);
int GFontcodeGetW(u_short code, int type);
int GFontcodeGetH(u_short code, int type);
int GFontcodeGetOffsetY(u_short code, int type);

const VellPFontCode* GFontcodeGetPFontParam(int id, int type);
const VellPFontCode* GFontcodeGetPFontParamEUSP(int id, int type);
GFontColor* GFontcodeGetGFontPrintColor(int no);

// Cell size of a font type (0 for a type outside 0..15).
int GFontcodeGetCellW(int type);
int GFontcodeGetCellH(int type);

extern TABLE_SELECT table_selector[FONT_TYPE_MAX];
extern const TABLE_SELECT icon_selector[FONT_ICON_GROUP_MAX];
extern GFontColor gfontprint_font_color[FONT_COLOR_MAX];
extern const u16 sjis_table[128];
extern const u16 lvexpmax_icon_list[6];
