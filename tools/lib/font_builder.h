// The font archive (data id 10): the character, proportional, digit and
// Latin-1 tables at their entry numbers, and the glyph pages drawn from a
// real bitmap font, GNU Unifont's .hex file (Debian's `unifont` package).
// Also draws text labels into textures with the same glyphs. Shared by
// mkfont, mktex, the demo disc and the tests.
#pragma once
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "tools/lib/tex_builder.h"

namespace mk {

// Entry numbers the game reads (see the text-code tables).
constexpr uint32_t ENTRY_MAIN = 1000, ENTRY_DAMAGE = 1001, ENTRY_RECOVERY = 1002, ENTRY_EXP = 1003,
                   ENTRY_LEVELUP = 1004, ENTRY_P_MAIN = 1010, ENTRY_P_14 = 1011, ENTRY_P_16 = 1012,
                   ENTRY_P_DIGITS = 1016, ENTRY_LATIN1 = 1020, ENTRY_LATIN1_16 = 1021;
constexpr uint32_t ENTRY_TEX0 = 1100;
constexpr uint32_t TEX_GRID_PAGE0 = 0x3D92, TEX_GRID_PAGE1 = 0x3D85, TEX_PROP = 0x3B53, TEX_LATIN1 = 0x3B54;
// Pages 0 and 10 of the 16-pixel font (type 3) and its cell.
constexpr uint32_t TEX_GRID_PAGE0_16 = 0x1D0F, TEX_PROP_16 = 0x1D11;
constexpr int TYPE3_CELL = 16;
constexpr int CELL = 21;
constexpr int GRID = 12;
constexpr int PAGE_W = 256, PROP_PAGE_H = 128;
// Unifont glyphs are 16 rows high; a glyph sits this far below the top of
// its 21-pixel row, so that the extra row the printer samples below a
// proportional glyph (its height is the cell height + 1) is blank.
constexpr int GLYPH_H = 16, GLYPH_TOP = 2;
constexpr uint32_t INK = 0x80FFFFFFu;   // white, opaque: the print colour tints it
constexpr const char* UNIFONT_HEX = "/usr/share/unifont/unifont.hex";

struct FontChar {
    uint16_t code, p_flag, page, s, t;
};

struct FontPChar {
    int16_t u, v, w, offset_y;
};

// One Unifont glyph: 8 or 16 pixels wide, 16 rows; bit (w - 1 - x) of
// rows[y] is pixel (x, y).
struct Glyph {
    int w = 0;
    uint16_t rows[GLYPH_H] = {};
    bool Ink(int x, int y) const { return (rows[y] >> (w - 1 - x)) & 1; }
    // First and last inked column; an empty glyph gives (0, -1).
    void InkSpan(int& first, int& last) const {
        first = w;
        last = -1;
        for (int y = 0; y < GLYPH_H; y++)
            for (int x = 0; x < w; x++)
                if (Ink(x, y)) {
                    if (x < first) first = x;
                    if (x > last) last = x;
                }
        if (last < 0) first = 0;
    }
};
typedef std::map<uint32_t, Glyph> Glyphs;

std::vector<unsigned char> FontCharBytes(const std::vector<FontChar>& t);

std::vector<unsigned char> FontPCharBytes(const std::vector<FontPChar>& t);

// The two-byte characters on grid pages, in code order: the full-width
// slash, white square, digits and letters. The white square sits on page 1,
// column 2, row 8 (code 0x0448); the others fill page 0 row by row from
// cell 1, so that no character has the code 0.
std::vector<uint16_t> FontGridChars();

// The Unicode character of a grid character (their full-width forms).
uint32_t FontGridUnicode(uint16_t sjis);

// Every character the archive and the labels draw: ASCII 0x20-0x7A, Latin-1
// 160-255 and the grid characters' full-width forms.
std::vector<uint32_t> FontWantedChars();

// Reads the glyphs of `want` from a Unifont .hex file (lines "XXXX:" and 32
// or 64 hex digits); every wanted character must be there.
bool ReadUnifont(const std::string& path, const std::vector<uint32_t>& want, Glyphs& out,
                  std::string& error);

// The glyphs every builder here draws, read once per program and file.
const Glyphs* UnifontGlyphs(const std::string& path, std::string& error);

// The main character table: proportional ASCII 0x20 to 0x7A on page 10,
// then the grid characters, then the terminating record.
std::vector<FontChar> FontMainTable();

// Thirteen one-byte digit characters of the number fonts, as proportional
// records 0 to 12 of page 0.
std::vector<FontChar> FontDigitTable();

// The number fonts' pages (types 1, 5, 11 and 14 share their records): the
// digit tables' characters drawn large in `fill` with an `outline` of one
// pixel (0xRRGGBB each), packed left to right in one band of the font's
// 24-pixel cell, and their records.
constexpr int NUMBER_CELL_H = 24, NUMBER_PAGE_H = 32;
void FontNumberPage(uint32_t no, uint32_t fill, uint32_t outline, const Glyphs& glyphs, TexDesc& page,
                    std::vector<FontPChar>& records);
struct NumberFont {
    uint32_t tex, fill, outline;
};
// Damage (white on dark red), recovery (green), experience (gold; the
// second experience font the same).
constexpr NumberFont NUMBER_FONTS[] = {{0x4067, 0xFFFFF0, 0x801010},
                                       {0x406A, 0xA0FFA0, 0x105010},
                                       {0x4069, 0xFFE060, 0x604000},
                                       {0x410E, 0xFFE060, 0x604000}};

// The experience mark (icon group 4: the yen-sign escape of the kanji for
// growth, experience or most) that follows the experience number: "EXP" in
// its gold, within the icon's 35 x 24 pixels.
constexpr uint32_t TEX_EXP_MARK = 0x4068;
constexpr int EXP_MARK_W = 34, EXP_MARK_H = 24;

// A proportional page and its records: the glyphs of `chars` packed left to
// right in rows of the cell height, each record the inked columns of its
// glyph. A glyph with no ink (a space) is 4 pixels wide. Two blank columns
// follow each glyph: the printer samples one column past the width.
void FontPropPage(uint32_t no, const std::vector<uint32_t>& chars, const Glyphs& glyphs, TexDesc& page,
               std::vector<FontPChar>& records, int cell = CELL);

// A grid page: the full-width glyphs of the grid characters on `page`,
// centred in their 21-pixel cells.
TexDesc FontGridPage(uint32_t no, int page, const Glyphs& glyphs);

std::vector<uint32_t> FontRange(uint32_t first, uint32_t last);

// The proportional records of ASCII 0x20-0x7A and Latin-1 160-255 as the
// archive holds them (entries 1010 and 1020).
bool FontPropRecords(std::vector<FontPChar>& ascii, std::vector<FontPChar>& latin1, std::string& error,
                  const std::string& hex = UNIFONT_HEX);

// The whole font archive from the Unifont file `hex`, numbered as data id 10.
bool BuildFontArchive(std::vector<unsigned char>& out, std::string& error, const std::string& hex = UNIFONT_HEX);

// ---- Text labels drawn into textures with the same glyphs.

// UTF-8 text to code points; only ASCII 0x20-0x7A, Latin-1 160-255 and
// newlines have glyphs.
bool DecodeLabel(const std::string& s, std::vector<uint32_t>& out, std::string& error);

// Advance of a label character: its inked width and one blank column, as
// the printer spaces proportional glyphs; a space is 4 pixels.
int LabelAdvance(const Glyph& g);

// A label's mask of w x h pixels: 1 where a glyph is inked, 2 for its shadow
// one pixel below and right, 0 elsewhere. Lines are centred; the scale is the
// largest whole one (1 to 8) at which the text fits.
bool LabelMask(const std::string& text, int w, int h, const Glyphs& glyphs, std::vector<unsigned char>& mask,
                std::string& error);

// A 32-bit texture of w x h showing `text` in `ink` (0xRRGGBB) with a dark
// shadow, over a vertical gradient of `back` (or transparent when `back` is
// negative).
bool LabelTexture(uint32_t no, int w, int h, const std::string& text, uint32_t ink, int64_t back,
                   TexDesc& out, std::string& error, const std::string& hex = UNIFONT_HEX);

}  // namespace mk
