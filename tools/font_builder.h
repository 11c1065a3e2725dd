// The font archive (data id 10): the character, proportional, digit and
// Latin-1 tables at their entry numbers, and a few glyph pages drawn as
// simple shapes. Shared by mkfont, the demo disc and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "tools/tex_builder.h"

namespace fontb {

// Entry numbers the game reads (see the text-code tables).
constexpr uint32_t ENTRY_MAIN = 1000, ENTRY_DAMAGE = 1001, ENTRY_RECOVERY = 1002, ENTRY_EXP = 1003,
                   ENTRY_LEVELUP = 1004, ENTRY_P_MAIN = 1010, ENTRY_P_14 = 1011, ENTRY_P_16 = 1012,
                   ENTRY_P_DIGITS = 1016, ENTRY_LATIN1 = 1020, ENTRY_LATIN1_16 = 1021;
constexpr uint32_t ENTRY_TEX0 = 1100;
constexpr uint32_t TEX_GRID_PAGE0 = 0x3D92, TEX_GRID_PAGE1 = 0x3D85, TEX_PROP = 0x3B53, TEX_LATIN1 = 0x3B54;
constexpr int CELL = 21;
constexpr int GRID = 12;
constexpr uint32_t INK = 0x80808080u;   // grey at full intensity, opaque

struct Char {
    uint16_t code, p_flag, page, s, t;
};

struct PChar {
    int16_t u, v, w, offset_y;
};

inline void put(std::vector<unsigned char>& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

inline std::vector<unsigned char> char_bytes(const std::vector<Char>& t) {
    std::vector<unsigned char> b;
    for (const Char& c : t)
        for (uint16_t v : {c.code, c.p_flag, c.page, c.s, c.t}) put(b, v);
    return b;
}

inline std::vector<unsigned char> pchar_bytes(const std::vector<PChar>& t) {
    std::vector<unsigned char> b;
    for (const PChar& c : t)
        for (int16_t v : {c.u, c.v, c.w, c.offset_y}) put(b, static_cast<uint16_t>(v));
    return b;
}

// The two-byte characters on grid pages, in code order: the full-width
// slash, white square, digits and letters. The white square sits on page 1,
// column 2, row 8 (code 0x0448); the others fill page 0 row by row from
// cell 1, so that no character has the code 0.
inline std::vector<uint16_t> grid_chars() {
    std::vector<uint16_t> c = {0x815E, 0x81A0};
    for (int i = 0; i < 10; i++) c.push_back(static_cast<uint16_t>(0x824F + i));
    for (int i = 0; i < 26; i++) c.push_back(static_cast<uint16_t>(0x8260 + i));
    for (int i = 0; i < 26; i++) c.push_back(static_cast<uint16_t>(0x8281 + i));
    return c;
}

// The main character table: proportional ASCII 0x20 to 0x7A on page 10,
// then the grid characters, then the terminating record.
inline std::vector<Char> main_table() {
    std::vector<Char> t;
    for (int ch = 0x20; ch <= 0x7A; ch++)
        t.push_back({static_cast<uint16_t>(ch << 8), 1, 10, static_cast<uint16_t>(ch - 0x20), 0});
    int k = 1;
    for (uint16_t c : grid_chars()) {
        if (c == 0x81A0) {
            t.push_back({c, 0, 1, 2, 8});
            continue;
        }
        t.push_back({c, 0, 0, static_cast<uint16_t>(k % GRID), static_cast<uint16_t>(k / GRID)});
        k++;
    }
    t.push_back({0, 0, 0, 0, 0});
    return t;
}

// Thirteen one-byte digit characters of the number fonts, as proportional
// records 0 to 12 of page 0.
inline std::vector<Char> digit_table() {
    const char chars[] = "%+-0123456789";
    std::vector<Char> t;
    for (int i = 0; i < 13; i++) t.push_back({static_cast<uint16_t>(chars[i] << 8), 1, 0, static_cast<uint16_t>(i), 0});
    return t;
}

// n proportional records, 16 to a row of height 1, widths 6 to 12.
inline std::vector<PChar> prop_table(int n) {
    std::vector<PChar> t;
    for (int i = 0; i < n; i++)
        t.push_back({static_cast<int16_t>((i % 16) * 16), static_cast<int16_t>(i / 16),
                     static_cast<int16_t>(6 + (i * 5) % 7), 0});
    return t;
}

// A glyph page: each grid cell outlined, with a mark from its position.
inline texb::TexDesc grid_page(uint32_t no) {
    texb::TexDesc d;
    d.no = no;
    d.w = d.h = 256;
    d.pixels.assign(256 * 256, 0);
    for (int row = 0; row < GRID; row++)
        for (int col = 0; col < GRID; col++)
            for (int y = 2; y < CELL - 2; y++)
                for (int x = 2; x < CELL - 2; x++) {
                    bool edge = x == 2 || x == CELL - 3 || y == 2 || y == CELL - 3;
                    bool mark = y == 4 + (col % 12) && x > 4 && x < 4 + row + 2;
                    if (edge || mark) d.pixels[(row * CELL + y) * 256 + col * CELL + x] = INK;
                }
    return d;
}

// The proportional page: each record a filled bar of its width.
inline texb::TexDesc prop_page(uint32_t no, int cell_h) {
    texb::TexDesc d;
    d.no = no;
    d.w = 256;
    d.h = 128;
    d.pixels.assign(256 * 128, 0);
    for (const PChar& p : prop_table(91))
        for (int y = 3; y < cell_h - 3; y++)
            for (int x = 1; x < p.w; x++) {
                int py = p.v * cell_h + y;
                if (py < 128) d.pixels[py * 256 + p.u + x] = INK;
            }
    return d;
}

// The whole font archive, numbered as data id 10.
inline bool build_archive(std::vector<unsigned char>& out, std::string& error) {
    std::vector<CdDarEntry> e;
    e.push_back({ENTRY_MAIN, 0, char_bytes(main_table())});
    for (uint32_t no : {ENTRY_DAMAGE, ENTRY_RECOVERY, ENTRY_EXP, ENTRY_LEVELUP})
        e.push_back({no, 0, char_bytes(digit_table())});
    for (uint32_t no : {ENTRY_P_MAIN, ENTRY_P_14, ENTRY_P_16}) e.push_back({no, 0, pchar_bytes(prop_table(91))});
    e.push_back({ENTRY_P_DIGITS, 0, pchar_bytes(prop_table(13))});
    e.push_back({ENTRY_LATIN1, 0, pchar_bytes(prop_table(96))});
    e.push_back({ENTRY_LATIN1_16, 0, pchar_bytes(prop_table(96))});
    uint32_t no = ENTRY_TEX0;
    for (const texb::TexDesc& d : {grid_page(TEX_GRID_PAGE0), grid_page(TEX_GRID_PAGE1), prop_page(TEX_PROP, CELL),
                                   prop_page(TEX_LATIN1, CELL)}) {
        CdDarEntry t;
        t.no = no++;
        t.kind = texb::TEX_KIND;
        if (!texb::build_entry(d, t.bytes, error)) return false;
        e.push_back(std::move(t));
    }
    return CdDarBuild(e, 10, out, error);
}

}  // namespace fontb
