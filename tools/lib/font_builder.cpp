// The font archive and text labels (tools/lib/font_builder.h).
#include "tools/lib/font_builder.h"

#include <algorithm>

#include "tools/lib/bytes.h"

namespace mk {

// Builds the game's font archive and text label textures from a bitmap font in Unifont's hex
// format. UnifontGlyphs reads the glyphs once per path, and the page builders draw them into
// 32-bit textures while producing the records that locate each character. BuildFontArchive gathers
// the character tables, records and textures into one archive, and LabelTexture draws a single
// caption by way of LabelMask. The drawing code looks glyphs up with at(), which throws on a
// missing one, so every character drawn has to be listed in FontWantedChars.
std::vector<unsigned char> FontCharBytes(const std::vector<FontChar>& t) {
    std::vector<unsigned char> b;
    for (const FontChar& c : t)
        for (uint16_t v : {c.code, c.p_flag, c.page, c.s, c.t}) AppendU16(b, v);
    return b;
}

std::vector<unsigned char> FontPCharBytes(const std::vector<FontPChar>& t) {
    std::vector<unsigned char> b;
    for (const FontPChar& c : t)
        for (int16_t v : {c.u, c.v, c.w, c.offset_y}) AppendU16(b, static_cast<uint16_t>(v));
    return b;
}

// The order matters: FontMainTable hands out grid cells by walking this list, so a character
// inserted in the middle moves all the later ones to other cells.
std::vector<uint16_t> FontGridChars() {
    std::vector<uint16_t> c = {0x815E, 0x81A0};
    for (int i = 0; i < 10; i++) c.push_back(static_cast<uint16_t>(0x824F + i));
    for (int i = 0; i < 26; i++) c.push_back(static_cast<uint16_t>(0x8260 + i));
    for (int i = 0; i < 26; i++) c.push_back(static_cast<uint16_t>(0x8281 + i));
    return c;
}

// Maps the Shift-JIS codes of FontGridChars to Unicode's full-width forms by their distance from
// the start of each run: 0x8250 is one past 0x824F and gives 0xFF11. Codes outside the earlier
// cases fall through to the lower-case formula, so a new grid character needs a case of its own
// here.
uint32_t FontGridUnicode(uint16_t sjis) {
    if (sjis == 0x815E) return 0xFF0F;
    if (sjis == 0x81A0) return 0x25A1;
    if (sjis >= 0x824F && sjis <= 0x8258) return 0xFF10 + (sjis - 0x824Fu);
    if (sjis >= 0x8260 && sjis <= 0x8279) return 0xFF21 + (sjis - 0x8260u);
    return 0xFF41 + (sjis - 0x8281u);
}

// Gathers what the pages and labels draw: the ASCII and Latin-1 ranges and the grid characters.
// Widening a range elsewhere without widening it here makes a glyph lookup throw.
std::vector<uint32_t> FontWantedChars() {
    std::vector<uint32_t> v;
    for (uint32_t c = 0x20; c <= 0x7A; c++) v.push_back(c);
    for (uint32_t c = 160; c <= 255; c++) v.push_back(c);
    for (uint16_t c : FontGridChars()) v.push_back(FontGridUnicode(c));
    return v;
}

bool ReadUnifont(const std::string& path, const std::vector<uint32_t>& want, Glyphs& out,
                  std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read the bitmap font '" + path + "': " + std::strerror(errno) +
                " (Debian package unifont)";
        return false;
    }
    std::map<uint32_t, bool> need;
    for (uint32_t c : want) need[c] = true;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        char* colon = std::strchr(line, ':');
        if (!colon) continue;
        *colon = 0;
        char* end = nullptr;
        const unsigned long cp = std::strtoul(line, &end, 16);
        // Skips lines whose part before the colon is not entirely hex, and characters nobody asked
        // for.
        if (end == line || *end || !need.count(static_cast<uint32_t>(cp))) continue;
        const char* hex = colon + 1;
        size_t n = 0;
        while (std::isxdigit(static_cast<unsigned char>(hex[n]))) n++;
        // A glyph of 32 hex digits is 8 pixels wide with two digits a row, and one of 64 is 16
        // wide with four. Lines of other lengths are passed over, so a wanted character with such
        // a line is reported as missing below.
        if (n != 32 && n != 64) continue;
        Glyph g;
        g.w = n == 32 ? 8 : 16;
        const int digits = g.w / 4;
        for (int y = 0; y < GLYPH_H; y++) {
            // Room for four digits and a terminator; the zero fill ends the string for strtoul
            // after two digits as well.
            char row[5] = {};
            std::memcpy(row, hex + y * digits, static_cast<size_t>(digits));
            g.rows[y] = static_cast<uint16_t>(std::strtoul(row, nullptr, 16));
        }
        out[static_cast<uint32_t>(cp)] = g;
    }
    // Closed before the check for missing glyphs, which can return early.
    std::fclose(f);
    for (uint32_t c : want)
        if (!out.count(c)) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", c);
            error = "the bitmap font '" + path + "' has no glyph for " + name;
            return false;
        }
    return true;
}

const Glyphs* UnifontGlyphs(const std::string& path, std::string& error) {
    // Lives as long as the program. Map nodes do not move when other paths are added, so pointers
    // handed out earlier stay valid. A failed read is not stored, and the next call tries the file
    // again.
    static std::map<std::string, Glyphs> read;
    if (auto it = read.find(path); it != read.end()) return &it->second;
    Glyphs g;
    if (!ReadUnifont(path, FontWantedChars(), g, error)) return nullptr;
    return &(read[path] = std::move(g));
}

std::vector<FontChar> FontMainTable() {
    std::vector<FontChar> t;
    // A one-byte character has its code in the high byte, and `s` is its position in the range:
    // `A` (0x41) gives code 0x4100 and s 33. The proportional records are built over the same
    // range in the same order, so both tables have to start at 0x20.
    for (int ch = 0x20; ch <= 0x7A; ch++)
        t.push_back({static_cast<uint16_t>(ch << 8), 1, 10, static_cast<uint16_t>(ch - 0x20), 0});
    // Counting starts at 1, which leaves cell 0 of the grid page without a character.
    int k = 1;
    for (uint16_t c : FontGridChars()) {
        // This character has a fixed cell on page 1 and does not advance `k`, so the digits follow
        // directly after the slash on page 0.
        if (c == 0x81A0) {
            t.push_back({c, 0, 1, 2, 8});
            continue;
        }
        t.push_back({c, 0, 0, static_cast<uint16_t>(k % GRID), static_cast<uint16_t>(k / GRID)});
        k++;
    }
    // An all-zero record closes the table; FontGridPage skips it by its code.
    t.push_back({0, 0, 0, 0, 0});
    return t;
}

namespace {

// A transparent 32-bit page PAGE_W texels wide.
void BlankPage(uint32_t no, int h, TexDesc& page) {
    // Starts from a fresh descriptor so that nothing of an earlier page remains when the caller
    // reuses the object.
    page = TexDesc();
    page.no = no;
    page.w = PAGE_W;
    page.h = h;
    page.pixels.assign(static_cast<size_t>(PAGE_W) * h, 0);
}

// 0xRRGGBB in the GS's order (red in the low byte).
uint32_t GsOrder(uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

}  // namespace

// The number fonts' characters in the digit tables' order.
constexpr char NUMBER_CHARS[] = "%+-0123456789";
// Leaves out the string's terminating zero, which gives 13 characters.
constexpr int NUMBER_CHAR_NUM = sizeof NUMBER_CHARS - 1;

// `s` is the character's index in NUMBER_CHARS, the order in which FontNumberPage writes its
// records: `0` gets code 0x3000 and s 3.
std::vector<FontChar> FontDigitTable() {
    std::vector<FontChar> t;
    for (int i = 0; i < NUMBER_CHAR_NUM; i++)
        t.push_back({static_cast<uint16_t>(NUMBER_CHARS[i] << 8), 1, 0, static_cast<uint16_t>(i), 0});
    return t;
}

// Draws the number characters in one row, scaled up, emboldened and outlined. Each glyph is first
// sampled into a coverage map; the map then gives both the opacity and the mix of fill and outline
// colour. The records depend on the glyphs and not on the colours, so fonts that differ in colour
// can share them.
void FontNumberPage(uint32_t no, uint32_t fill, uint32_t outline, const Glyphs& glyphs, TexDesc& page,
                    std::vector<FontPChar>& records) {
    // The digits' inked rows set the scale and the baseline for all.
    int ink_top = GLYPH_H, ink_bottom = -1;
    for (char c = '0'; c <= '9'; c++) {
        const Glyph& g = glyphs.at(static_cast<uint32_t>(c));
        for (int y = 0; y < GLYPH_H; y++)
            for (int x = 0; x < g.w; x++)
                if (g.Ink(x, y)) {
                    ink_top = std::min(ink_top, y);
                    ink_bottom = std::max(ink_bottom, y);
                }
    }
    // The outline round the ink, the band's last rows blank: the printer
    // samples one row past the cell.
    constexpr int SUB = 4;
    // With the outline's row above and below, the drawn box is ink_h + 2 rows high, which leaves
    // three blank rows at the bottom of the cell.
    const int ink_h = NUMBER_CELL_H - 5;
    const float scale = static_cast<float>(ink_h) / static_cast<float>(ink_bottom - ink_top + 1);
    BlankPage(no, NUMBER_PAGE_H, page);
    records.clear();
    auto mix = [](uint32_t a, uint32_t b, float t) {
        uint32_t r = 0;
        for (int k = 0; k < 24; k += 8) {
            const float v = static_cast<float>((a >> k) & 0xFF) * t + static_cast<float>((b >> k) & 0xFF) * (1.0f - t);
            r |= static_cast<uint32_t>(v + 0.5f) << k;
        }
        return r;
    };
    // Column 0 stays blank, so the first character has an empty column on its left too.
    int x = 1;
    for (int i = 0; i < NUMBER_CHAR_NUM; i++) {
        const Glyph& g = glyphs.at(static_cast<uint32_t>(NUMBER_CHARS[i]));
        int first, last;
        g.InkSpan(first, last);
        // Emboldened: each inked pixel also inks the one to its right.
        last++;
        // Emboldening can move `last` to g.w, one past the glyph's columns. The width test keeps
        // that column from being read, and its ink comes from the column to its left.
        auto ink = [&g](int ux, int uy) { return (ux < g.w && g.Ink(ux, uy)) || (ux > 0 && g.Ink(ux - 1, uy)); };
        // Rounds up so that a partly covered last column is kept: 7 columns at scale 1.5 are 10.5,
        // plus 0.999 is 11.499, so 11 pixels.
        const int ink_w = static_cast<int>(static_cast<float>(last - first + 1) * scale + 0.999f);
        const int box_w = ink_w + 2, box_h = ink_h + 2;
        // Unifont's glyphs take 233 texels; a font of wider ones keeps the
        // characters that fit (the others have no record and do not draw).
        if (x + box_w + 2 > PAGE_W) break;
        // Ink coverage of the scaled glyph, sampled SUB x SUB times a pixel,
        // inside a box one pixel wider on every side for the outline.
        std::vector<float> cover(static_cast<size_t>(box_w) * box_h, 0.0f);
        for (int y = 0; y < ink_h; y++)
            for (int gx = 0; gx < ink_w; gx++) {
                int n = 0;
                for (int sy = 0; sy < SUB; sy++)
                    for (int sx = 0; sx < SUB; sx++) {
                        // Maps the sample's centre back to a glyph column. At scale 2, pixel 3
                        // with sx 0 gives 3.125 / 2 = 1.56, so column first + 1.
                        const int ux = first + static_cast<int>((gx + (sx + 0.5f) / SUB) / scale);
                        const int uy = ink_top + static_cast<int>((y + (sy + 0.5f) / SUB) / scale);
                        // The rounded-up width can put samples past the last inked column, and
                        // these count as empty.
                        if (ux <= last && uy < GLYPH_H && ink(ux, uy)) n++;
                    }
                // Stored one pixel in from the top and left, where the outline's border begins.
                // Eight of the 16 samples inked give 0.5.
                cover[static_cast<size_t>(y + 1) * box_w + gx + 1] = static_cast<float>(n) / (SUB * SUB);
            }
        for (int y = 0; y < box_h; y++)
            for (int bx = 0; bx < box_w; bx++) {
                // `c` is the pixel's own coverage and `edge` the highest among it and its
                // neighbours. A pixel beside the ink therefore has c 0 but a positive edge, and
                // becomes outline.
                float c = cover[static_cast<size_t>(y) * box_w + bx], edge = 0.0f;
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        const int ny = y + dy, nx = bx + dx;
                        if (ny >= 0 && nx >= 0 && ny < box_h && nx < box_w)
                            edge = std::max(edge, cover[static_cast<size_t>(ny) * box_w + nx]);
                    }
                if (edge <= 0.0f) continue;
                // Full coverage gives alpha 128, the same opaque value the labels use; an edge of
                // 0.5 gives 64.
                const uint32_t a = static_cast<uint32_t>(edge * 128.0f + 0.5f);
                // Coverage weighs fill against outline in each channel: fill 200 and outline 100
                // at c 0.25 give 125.
                page.pixels[static_cast<size_t>(y) * PAGE_W + x + bx] = a << 24 | mix(GsOrder(fill), GsOrder(outline), c);
            }
        // Two blank columns end the record: the printer samples one of them.
        records.push_back({static_cast<int16_t>(x), 0, static_cast<int16_t>(box_w + 2), 0});
        x += box_w + 2;
    }
}

// Packs glyphs from left to right, trimmed to their inked columns, and starts a new row when one
// does not fit. The records hold the row's number rather than its pixel position and do not depend
// on `cell`, so pages with different cell heights can share them.
void FontPropPage(uint32_t no, const std::vector<uint32_t>& chars, const Glyphs& glyphs, TexDesc& page,
               std::vector<FontPChar>& records, int cell) {
    // Lowers the glyph within a tall cell, but no further than the cell allows; a cell as high as
    // the glyph gives 0.
    const int top = std::min(GLYPH_TOP, cell - GLYPH_H);
    BlankPage(no, PROP_PAGE_H, page);
    records.clear();
    int x = 1, row = 0;
    for (uint32_t c : chars) {
        const Glyph& g = glyphs.at(c);
        int first, last;
        g.InkSpan(first, last);
        // A glyph without ink, such as the space, is given a width of 4.
        const int w = last < 0 ? 4 : last - first + 1;
        // Two columns beyond the glyph must fit as well, so every glyph keeps a blank gap on its
        // right.
        if (x + w + 2 > PAGE_W) {
            x = 1;
            row++;
        }
        records.push_back({static_cast<int16_t>(x), static_cast<int16_t>(row), static_cast<int16_t>(w), 0});
        for (int y = 0; y < GLYPH_H; y++)
            for (int gx = first; gx <= last; gx++)
                if (g.Ink(gx, y))
                    page.pixels[static_cast<size_t>(row * cell + top + y) * PAGE_W + x + gx - first] = INK;
        x += w + 2;
    }
}

TexDesc FontGridPage(uint32_t no, int page, const Glyphs& glyphs) {
    TexDesc d;
    d.no = no;
    d.w = d.h = PAGE_W;
    d.pixels.assign(static_cast<size_t>(PAGE_W) * PAGE_W, 0);
    for (const FontChar& c : FontMainTable()) {
        // Characters with p_flag set are drawn on the proportional pages, so they are left out
        // here, as are the closing record and the other page's characters.
        if (c.p_flag || c.code == 0 || c.page != page) continue;
        const Glyph& g = glyphs.at(FontGridUnicode(c.code));
        // Centres the glyph in its cell: in a cell of 24, a glyph 16 wide starts 4 pixels in.
        const int x0 = c.s * CELL + (CELL - g.w) / 2, y0 = c.t * CELL + (CELL - GLYPH_H) / 2;
        for (int y = 0; y < GLYPH_H; y++)
            for (int x = 0; x < g.w; x++)
                if (g.Ink(x, y)) d.pixels[static_cast<size_t>(y0 + y) * PAGE_W + x0 + x] = INK;
    }
    return d;
}

// Both ends are included: 0x20 to 0x7A gives 91 characters.
std::vector<uint32_t> FontRange(uint32_t first, uint32_t last) {
    std::vector<uint32_t> v;
    for (uint32_t c = first; c <= last; c++) v.push_back(c);
    return v;
}

bool FontPropRecords(std::vector<FontPChar>& ascii, std::vector<FontPChar>& latin1, std::string& error,
                  const std::string& hex) {
    const Glyphs* glyphs = UnifontGlyphs(hex, error);
    if (!glyphs) return false;
    TexDesc page;
    // The page is drawn for its records alone and then reused. The ranges must match those in
    // BuildFontArchive, or the records returned here would differ from the archive's.
    FontPropPage(TEX_PROP, FontRange(0x20, 0x7A), *glyphs, page, ascii);
    FontPropPage(TEX_LATIN1, FontRange(160, 255), *glyphs, page, latin1);
    return true;
}

bool BuildFontArchive(std::vector<unsigned char>& out, std::string& error, const std::string& hex) {
    const Glyphs* read = UnifontGlyphs(hex, error);
    if (!read) return false;
    const Glyphs& glyphs = *read;
    TexDesc ascii_page, latin1_page;
    std::vector<FontPChar> ascii, latin1;
    FontPropPage(TEX_PROP, FontRange(0x20, 0x7A), glyphs, ascii_page, ascii);
    FontPropPage(TEX_LATIN1, FontRange(160, 255), glyphs, latin1_page, latin1);
    std::vector<CdDarEntry> e;
    e.push_back({ENTRY_MAIN, 0, FontCharBytes(FontMainTable())});
    for (uint32_t no : {ENTRY_DAMAGE, ENTRY_RECOVERY, ENTRY_EXP, ENTRY_LEVELUP})
        e.push_back({no, 0, FontCharBytes(FontDigitTable())});
    // The 14- and 16-pixel fonts share the records.
    for (uint32_t no : {ENTRY_P_MAIN, ENTRY_P_14, ENTRY_P_16}) e.push_back({no, 0, FontPCharBytes(ascii)});
    // The number fonts (damage, recovery, experience) share the digit
    // records; each has its page of the same glyphs in its own colours.
    std::vector<TexDesc> number_pages;
    std::vector<FontPChar> digits;
    // Each pass rewrites `digits` with the same records, so the last set serves for all the number
    // fonts.
    for (const NumberFont& f : NUMBER_FONTS) {
        number_pages.emplace_back();
        FontNumberPage(f.tex, f.fill, f.outline, glyphs, number_pages.back(), digits);
    }
    e.push_back({ENTRY_P_DIGITS, 0, FontPCharBytes(digits)});
    e.push_back({ENTRY_LATIN1, 0, FontPCharBytes(latin1)});
    e.push_back({ENTRY_LATIN1_16, 0, FontPCharBytes(latin1)});
    // The 16-pixel font (type 3: the menus' names and numbers) draws the same
    // glyphs from pages of its own: the grid page's digits again, and the
    // ASCII glyphs at the same places in rows of 16 pixels, its cell (so the
    // records are the same).
    TexDesc ascii_16;
    std::vector<FontPChar> ascii_16_records;
    FontPropPage(TEX_PROP_16, FontRange(0x20, 0x7A), glyphs, ascii_16, ascii_16_records, TYPE3_CELL);
    // Texture entries are numbered in the order they are added: the six pages below take the first
    // six numbers, then come the number fonts and the experience mark. Reordering the list changes
    // which entry holds which page.
    uint32_t no = ENTRY_TEX0;
    for (const TexDesc& d : {FontGridPage(TEX_GRID_PAGE0, 0, glyphs), FontGridPage(TEX_GRID_PAGE1, 1, glyphs), ascii_page,
                             latin1_page, FontGridPage(TEX_GRID_PAGE0_16, 0, glyphs), ascii_16}) {
        CdDarEntry t;
        t.no = no++;
        t.kind = TEX_KIND;
        if (!BuildTexEntry(d, t.bytes, error)) return false;
        e.push_back(std::move(t));
    }
    // The experience mark goes with them, in the experience number's gold.
    number_pages.emplace_back();
    if (!LabelTexture(TEX_EXP_MARK, EXP_MARK_W, EXP_MARK_H, "EXP", NUMBER_FONTS[2].fill, -1, number_pages.back(), error,
                      hex))
        return false;
    for (const TexDesc& d : number_pages) {
        CdDarEntry t;
        t.no = no++;
        t.kind = TEX_KIND;
        if (!BuildTexEntry(d, t.bytes, error)) return false;
        e.push_back(std::move(t));
    }
    return CdDarBuild(e, 10, out, error);
}

// Accepts UTF-8 for the Latin-1 characters: the bytes C3 89 give (3 << 6) | 9 = 0xC9. A high byte
// that does not start such a pair is read as a Latin-1 code by itself. Characters are appended, so
// `out` has to arrive empty if it is to hold just this text.
bool DecodeLabel(const std::string& s, std::vector<uint32_t>& out, std::string& error) {
    for (size_t i = 0; i < s.size(); i++) {
        uint32_t c = static_cast<unsigned char>(s[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80)
            c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[++i]) & 0x3F);
        // Lets through line breaks and the ranges FontWantedChars loads, so the later glyph
        // lookups cannot miss.
        if (c != '\n' && (c < 0x20 || c > 0x7A) && (c < 160 || c > 255)) {
            error = "character " + std::to_string(c) + " of '" + s + "' has no glyph";
            return false;
        }
        out.push_back(c);
    }
    return true;
}

int LabelAdvance(const Glyph& g) {
    int first, last;
    g.InkSpan(first, last);
    // The inked width plus one blank column: ink in columns 1 to 6 advances by 7.
    return last < 0 ? 4 : last - first + 2;
}

// Lays the text out in centred lines at the largest whole scale that fits. In the mask 0 is
// background, 1 is ink and 2 is shadow.
bool LabelMask(const std::string& text, int w, int h, const Glyphs& glyphs, std::vector<unsigned char>& mask,
                std::string& error) {
    std::vector<uint32_t> cps;
    if (!DecodeLabel(text, cps, error)) return false;
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t c : cps) {
        if (c == '\n') lines.emplace_back();
        else lines.back().push_back(c);
    }
    std::vector<int> widths;
    int widest = 0;
    for (const auto& line : lines) {
        int lw = 0;
        for (uint32_t c : line) lw += LabelAdvance(glyphs.at(c));
        widths.push_back(lw);
        if (lw > widest) widest = lw;
    }
    const int line_h = GLYPH_H + 2, text_h = line_h * static_cast<int>(lines.size());
    // Tries 8 first and steps down. A widest line of 30 in a 128-pixel label gives 4, since 150
    // exceeds 126 and 120 does not, if the height allows it. Text too large even at 1 stays at 1
    // and is clipped.
    int scale = 8;
    while (scale > 1 && (widest * scale > w - 2 || text_h * scale > h)) scale--;
    mask.assign(static_cast<size_t>(w) * h, 0);
    // Each line is two rows taller than a glyph; the added `scale` puts one of those rows above
    // it.
    const int top = (h - text_h * scale) / 2 + scale;
    for (size_t l = 0; l < lines.size(); l++) {
        int x = (w - widths[l] * scale) / 2;
        const int y0 = top + static_cast<int>(l) * line_h * scale;
        for (uint32_t c : lines[l]) {
            const Glyph& g = glyphs.at(c);
            int first, last;
            g.InkSpan(first, last);
            for (int y = 0; y < GLYPH_H * scale; y++)
                for (int gx = 0; last >= 0 && gx < (last - first + 1) * scale; gx++) {
                    if (!g.Ink(first + gx / scale, y / scale)) continue;
                    // The second pass sets the shadow one pixel right and down.
                    for (int s = 0; s < 2; s++) {
                        const int px = x + gx + s, py = y0 + y + s;
                        if (px < 0 || py < 0 || px >= w || py >= h) continue;
                        unsigned char& m = mask[static_cast<size_t>(py) * w + px];
                        // Ink overwrites shadow but shadow fills background alone, so the result
                        // does not depend on the order in which pixels are drawn.
                        if (s == 0) m = 1;
                        else if (m == 0) m = 2;
                    }
                }
            x += LabelAdvance(g) * scale;
        }
    }
    return true;
}

// Colours the mask. A negative `back` gives a transparent background, which is why it is wider
// than a colour value.
bool LabelTexture(uint32_t no, int w, int h, const std::string& text, uint32_t ink, int64_t back,
                   TexDesc& out, std::string& error, const std::string& hex) {
    const Glyphs* glyphs = UnifontGlyphs(hex, error);
    std::vector<unsigned char> mask;
    if (!glyphs || !LabelMask(text, w, h, *glyphs, mask, error)) return false;
    out = TexDesc();
    out.no = no;
    out.w = w;
    out.h = h;
    out.pixels.resize(static_cast<size_t>(w) * h);
    const uint32_t back_gs = back >= 0 ? GsOrder(static_cast<uint32_t>(back)) : 0;
    for (int y = 0; y < h; y++) {
        uint32_t bg = 0;
        if (back >= 0) {
            // Shades the background from half brightness at the top to nearly full at the bottom.
            // With h 32, row 0 has k 64, row 16 has 96 and row 31 has 126, out of 128.
            const uint32_t k = 64 + 64 * static_cast<uint32_t>(y) / static_cast<uint32_t>(h);
            bg = 0x80000000u;
            for (int c = 0; c < 3; c++) bg |= (((back_gs >> (8 * c)) & 0xFF) * k / 128) << (8 * c);
        }
        for (int x = 0; x < w; x++) {
            const size_t i = static_cast<size_t>(y) * w + x;
            out.pixels[i] = mask[i] == 1 ? 0x80000000u | GsOrder(ink) : mask[i] == 2 ? 0x80000000u : bg;
        }
    }
    return true;
}

}  // namespace mk
