// Bodies of the builder in tools/lib/menu_screen_tex.h.
#include "tools/lib/menu_screen_tex.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "tools/lib/font_builder.h"
#include "tools/lib/tex_builder.h"
#include "tools/lib/window_tex_builder.h"

namespace mk {

namespace {

// 0xAABBGGRR, GS alpha (0x80 opaque).
constexpr uint32_t Texel(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0x80) { return r | g << 8 | b << 16 | a << 24; }

struct Rgb {
    uint32_t r, g, b;
};
// Day types 1 to 5: fire, wind, earth, thunder and water.
constexpr Rgb DAY_COLOUR[5] = {{224, 80, 48}, {72, 192, 96}, {176, 128, 72}, {232, 208, 64}, {64, 136, 232}};
const char* const DAY_NAME[5] = {"Fire", "Wind", "Earth", "Thunder", "Water"};
constexpr Rgb SCREEN_INK = {60, 44, 28};
constexpr Rgb SCREEN_PAPER = {240, 232, 216};

constexpr int BAND_CELL = 32, BAND_CELLS = 8;

// The 16 colours of a 4-bit picture in one hue: 0 clear, 1 to 8 the hue from
// dark to light, 9 ink, 10 paper.
std::vector<uint32_t> HueClut(const Rgb& c, uint32_t alpha) {
    std::vector<uint32_t> clut(16, 0);
    for (uint32_t i = 1; i <= 8; i++) {
        const uint32_t k = 48 + 16 * i;   // 64 to 176 of 128
        auto f = [k](uint32_t v) { return v * k / 128 > 255 ? 255 : v * k / 128; };
        clut[i] = Texel(f(c.r), f(c.g), f(c.b), alpha);
    }
    clut[9] = Texel(SCREEN_INK.r, SCREEN_INK.g, SCREEN_INK.b);
    clut[10] = Texel(SCREEN_PAPER.r, SCREEN_PAPER.g, SCREEN_PAPER.b);
    return clut;
}

bool Add(TexDesc& d, std::vector<CdDarEntry>& out, std::string& error) {
    CdDarEntry e{d.no, TEX_KIND, {}};
    if (!BuildTexEntry(d, e.bytes, error)) return false;
    out.push_back(std::move(e));
    return true;
}

// A clear 4-bit picture of w x h with the CLUT `clut`.
TexDesc ClearPicture(uint32_t no, int w, int h, std::vector<uint32_t> clut) {
    TexDesc d;
    d.no = no;
    d.bits = 4;
    d.w = w;
    d.h = h;
    d.clut = std::move(clut);
    d.indices.assign(static_cast<size_t>(w) * h, 0);
    return d;
}

// A disc of the day's hue, lit from the top left, with an ink rim.
TexDesc DayIcon(uint32_t no, int side, const Rgb& c) {
    TexDesc d = ClearPicture(no, side, side, HueClut(c, 0x80));
    const float r = side / 2.0f - 1.0f, cx = side / 2.0f, cy = side / 2.0f;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float dist = std::sqrt(dx * dx + dy * dy);
            if (dist > r) continue;
            uint8_t& t = d.indices[static_cast<size_t>(y) * side + x];
            if (dist > r - 2.0f) {
                t = 9;
                continue;
            }
            // Lighter towards the top left.
            const float light = 0.5f - (dx + dy) / (4.0f * r);
            t = static_cast<uint8_t>(3 + static_cast<int>(light * 6.0f + 0.5f) % 6);
        }
    return d;
}

// The band's 64 frames: the hue with a light stripe that sweeps across the
// cell from frame 0 to frame 63.
TexDesc DayBand(uint32_t no, const Rgb& c) {
    constexpr int SIDE = BAND_CELL * BAND_CELLS;
    TexDesc d = ClearPicture(no, SIDE, SIDE, HueClut(c, 0x60));
    for (int f = 0; f < BAND_CELLS * BAND_CELLS; f++) {
        const int u0 = f % BAND_CELLS * BAND_CELL, v0 = f / BAND_CELLS * BAND_CELL;
        const int stripe = f * (BAND_CELL + 16) / 64 - 8;
        for (int y = 0; y < BAND_CELL; y++)
            for (int x = 0; x < BAND_CELL; x++) {
                const int dist = std::abs(x + (y - BAND_CELL / 2) / 2 - stripe);
                const int shade = dist < 3 ? 8 : dist < 6 ? 6 : 3 + y * 2 / BAND_CELL;
                d.indices[static_cast<size_t>(v0 + y) * SIDE + u0 + x] = static_cast<uint8_t>(shade);
            }
    }
    return d;
}

// A slash from the bottom left to the top right in ink, clear around it.
TexDesc Slash(uint32_t no, int w, int h) {
    TexDesc d = ClearPicture(no, w, h, HueClut(SCREEN_PAPER, 0x80));
    const float thick = w / 12.0f + 1.0f;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Distance from the line through (w/4, h - 2) and (3w/4, 2).
            const float x0 = w * 0.25f, y0 = h - 2.0f, x1 = w * 0.75f, y1 = 2.0f;
            const float lx = x1 - x0, ly = y1 - y0, len = std::sqrt(lx * lx + ly * ly);
            const float t = ((x + 0.5f - x0) * lx + (y + 0.5f - y0) * ly) / (len * len);
            if (t < 0.0f || t > 1.0f) continue;
            const float dist = std::abs((x + 0.5f - x0) * ly - (y + 0.5f - y0) * lx) / len;
            if (dist <= thick / 2.0f) d.indices[static_cast<size_t>(y) * w + x] = 9;
        }
    return d;
}

// A strip of the digits 0 to 9 side by side, each in a cell of its own width
// and the strip's height: ink figures with a light shadow, which read on the
// save list's paper and over the map.
// The digits are drawn in the strip's top ink_h rows: the calendar lays its
// day strip (80 high) on a band only 56 high, so a digit centred in the whole
// strip would hang below the band.
bool DigitStrip(uint32_t no, const int (&widths)[10], int h, int ink_h, const Glyphs& glyphs, TexDesc& d,
                std::string& error) {
    int w = 0;
    for (int cw : widths) w += cw;
    d = TexDesc();
    d.no = no;
    d.w = w;
    d.h = h;
    d.pixels.assign(static_cast<size_t>(w) * h, 0);
    int x0 = 0;
    for (int digit = 0; digit < 10; digit++) {
        std::vector<unsigned char> mask;
        const int cw = widths[digit];
        if (!LabelMask(std::string(1, static_cast<char>('0' + digit)), cw, ink_h, glyphs, mask, error)) return false;
        for (int y = 0; y < ink_h; y++)
            for (int x = 0; x < cw; x++) {
                const unsigned char m = mask[static_cast<size_t>(y) * cw + x];
                if (m)
                    d.pixels[static_cast<size_t>(y) * w + x0 + x] = m == 1 ? Texel(SCREEN_INK.r, SCREEN_INK.g, SCREEN_INK.b)
                                                                           : Texel(SCREEN_PAPER.r, SCREEN_PAPER.g, SCREEN_PAPER.b);
            }
        x0 += cw;
    }
    return true;
}

// A clear picture with captions in ink, each left-aligned in its box (x, y,
// w, h): the labels that the language variants of a window carry.
struct Caption {
    int x, y, w, h;
    const char* text;
};
bool Captions(uint32_t no, int w, int h, const std::vector<Caption>& captions, const Glyphs& glyphs, TexDesc& d,
              std::string& error, const Rgb& ink = SCREEN_INK) {
    d = TexDesc();
    d.no = no;
    d.w = w;
    d.h = h;
    d.pixels.assign(static_cast<size_t>(w) * h, 0);
    for (const Caption& c : captions) {
        std::vector<unsigned char> mask;
        if (!LabelMask(c.text, c.w, c.h, glyphs, mask, error)) return false;
        // LabelMask centres the line: find its left edge and start there.
        int left = c.w;
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++)
                if (mask[static_cast<size_t>(y) * c.w + x] == 1 && x < left) left = x;
        for (int y = 0; y < c.h && c.y + y < h; y++)
            for (int x = left; x < c.w && c.x + x - left < w; x++)
                if (mask[static_cast<size_t>(y) * c.w + x] == 1)
                    d.pixels[static_cast<size_t>(c.y + y) * w + c.x + x - left] = Texel(ink.r, ink.g, ink.b);
    }
    return true;
}

// The status pages' left captions start clear of their page arrow, which
// the pages draw from 8 pixels left of their edge to 8 inside it.
constexpr int PAGE_CAPTION_X = 16;

// The ten equipment positions, one row of 24 pixels each from `top`; the
// item names follow from x 68.
std::vector<Caption> EquipCaptions(int top) {
    static const char* const names[10] = {"Body", "Hands", "Item", "Item", "Item", "Item", "Item", "Item", "Item", "Item"};
    std::vector<Caption> v;
    for (int p = 0; p < 10; p++) v.push_back({PAGE_CAPTION_X, top + 24 * p, 52, 20, names[p]});
    return v;
}

// The comparison window's ten rows of 24 pixels from y 12: parameters 1 to 8
// (attack, skill, magic, evasion, defence, magic defence, speed, luck), then
// the total attack and the total defence.
std::vector<Caption> ParamCaptions() {
    static const char* const names[10] = {"Strength", "Skill", "Magic", "Evasion", "Guard",
                                          "Resist",   "Speed", "Luck",  "Attack",  "Defence"};
    std::vector<Caption> v;
    for (int r = 0; r < 10; r++) v.push_back({10, 12 + 24 * r, 100, 20, names[r]});
    return v;
}

// A triangle pointing `dir` (0 up, 1 down, 2 left, 3 right) in the hue,
// with an ink rim, clear around it: scroll and page arrows, rise and fall
// marks.
TexDesc Pointer(uint32_t no, int w, int h, int dir, const Rgb& c) {
    TexDesc d = ClearPicture(no, w, h, HueClut(c, 0x80));
    const bool vertical = dir < 2;
    const int len = vertical ? h : w, span = vertical ? w : h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int a = vertical ? y : x, b = vertical ? x : y;
            // `along` runs from the base (0) to the tip (len - 1).
            const int along = (dir == 0 || dir == 2) ? len - 1 - a : a;
            const float half = (span / 2.0f - 1.0f) * (len - 1 - along) / (len - 1.0f);
            const float off = b + 0.5f - span / 2.0f;
            if (off < -half || off > half) continue;
            const bool rim = along == 0 || off < -half + 1.5f || off > half - 1.5f;
            d.indices[static_cast<size_t>(y) * w + x] = rim ? 9 : static_cast<uint8_t>(7 - along * 4 / len);
        }
    return d;
}

// The HP page's height: its last row (y 252) draws its glyphs down to 267,
// so the ink line below them takes rows 268 and 269; the camp's menus lay
// the page at y 136, where a taller page would cover the money figure,
// whose digits start at y 407.
constexpr int HP_PAGE_H = 270;

constexpr Rgb ARROW_BLUE = {72, 120, 224}, MARK_UP = {64, 136, 232}, MARK_DOWN = {224, 80, 48};

// The shop's count arrows (24 x 16), above and below the count's 16-pixel
// glyph row, whose two digits end at the pictures' right edge: a pointer
// 16 wide over the digits, held clear of the row so that the figure reads
// whole between the arrows (the up arrow ends two rows above its picture's
// foot, the down arrow starts three rows below its head).
TexDesc CountArrow(uint32_t no, int dir) {
    constexpr int W = 24, H = 16, PW = 16, PH = 11;
    const TexDesc p = Pointer(no, PW, PH, dir, ARROW_BLUE);
    TexDesc d = ClearPicture(no, W, H, p.clut);
    const int top = dir == 0 ? H - 2 - PH : 3;
    for (int y = 0; y < PH; y++)
        for (int x = 0; x < PW; x++)
            d.indices[static_cast<size_t>(y + top) * W + W - PW + x] = p.indices[static_cast<size_t>(y) * PW + x];
    return d;
}

// The HP page's captions, beside the figures it prints at x 112 to 216.
std::vector<Caption> HpPageCaptions() {
    // One glyph high (16), so the last row ends above the page's ink line.
    constexpr int X = PAGE_CAPTION_X, H = 16;
    std::vector<Caption> v = {{X, 12, 100, H, "HP"}, {X, 132, 50, H, "Atk"}, {124, 132, 50, H, "Def"},
                              {X, 156, 50, H, "Move"}, {124, 156, 50, H, "Jump"}};
    static const char* const magic[4] = {"Magic 1", "Magic 2", "Magic 3", "Magic 4"};
    for (int i = 0; i < 4; i++) v.push_back({X, 36 + 24 * i, 100, H, magic[i]});
    // Parameters 1 to 8, named as the comparison window names them.
    static const char* const params[8] = {"Str", "Skl", "Mag", "Eva", "Grd", "Res", "Spd", "Lck"};
    for (int i = 0; i < 8; i++) v.push_back({i < 4 ? X : 124, 180 + 24 * (i % 4), 50, H, params[i]});
    return v;
}

// The battle's unit windows (200 x 88): the captions of the figures
// printed 8 pixels left of the window's origin (the right window, `shift`
// 0) or right at it (the left one, `shift` 8): HP and its maximum from y 32,
// the magic uses of the four levels from x 80 at y 48, the level and the
// experience at y 64; the status and element icons take x 8 to 40 from y
// 32 down.
std::vector<Caption> UnitWindowCaptions(int shift) {
    return {{44 + shift, 32, 30, 16, "HP"},  {134 + shift, 32, 12, 16, "/"},   {44 + shift, 48, 30, 16, "MP"},
            {44 + shift, 64, 30, 16, "Lv"},  {116 + shift, 64, 30, 16, "Exp"}};
}
// The terrain window's labels (168 x 48), right of the element icon (x 12
// to 44), before the figure that ends at x 156 (y 24): the cell's height, or
// why it has none.
std::vector<Caption> TerrainCaption(const char* text) { return {{52, 20, 100, 16, text}}; }
// The dark plates' light line colour (window_tex_builder.h).
constexpr Rgb LIGHT_CAPTION = {208, 208, 216};

// Paper plates with an ink line, for the dark texts of the party menus.
WindowTexRow Plate(uint32_t no, int w, int h) { return {no, w, h, WindowTexStyle::Box, WT_PAPER, WT_INK, WT_ALL}; }

// The battle tutorial's status-effect pages: each box (292 x 80, two
// columns at x 24 and 324, rows of 84 from y 16) gets its status's icon, a
// disc of the page's hue with the status's letter, its name and a line on
// what it does; the last box, which no page fills, its heading. The page's
// picture lies over the boxes, so all else is clear.
struct StatusBox {
    const char* name;
    const char* line;
};
bool StatusPage(uint32_t no, const Rgb& hue, const char* heading, const std::vector<StatusBox>& column0,
                const std::vector<StatusBox>& column1, const Glyphs& glyphs, std::vector<CdDarEntry>& out, std::string& error) {
    constexpr int W = 640, H = 480, ICON = 32;
    std::vector<Caption> captions;
    std::vector<std::string> letters(10);   // the icons' letters, which the captions point at
    TexDesc page = ClearPicture(no, W, H, HueClut(hue, 0x80));
    for (int col = 0; col < 2; col++) {
        const std::vector<StatusBox>& boxes = col == 0 ? column0 : column1;
        for (size_t row = 0; row < boxes.size(); row++) {
            const int bx = 24 + 300 * col, by = 16 + 84 * static_cast<int>(row);
            letters[static_cast<size_t>(col) * 5 + row] = std::string(1, boxes[row].name[0]);
            captions.push_back({bx + 64, by + 14, 220, 20, boxes[row].name});
            captions.push_back({bx + 64, by + 44, 220, 20, boxes[row].line});
            const TexDesc icon = DayIcon(0, ICON, hue);
            for (int y = 0; y < ICON; y++)
                for (int x = 0; x < ICON; x++)
                    if (const uint8_t t = icon.indices[static_cast<size_t>(y) * ICON + x])
                        page.indices[static_cast<size_t>(by + 24 + y) * W + bx + 16 + x] = t;
            captions.push_back({bx + 28, by + 32, 12, 16, letters[static_cast<size_t>(col) * 5 + row].c_str()});
        }
    }
    captions.push_back({340, 366, 270, 20, heading});
    captions.push_back({340, 396, 270, 20, "CROSS or TRIANGLE: back"});
    TexDesc ink;
    if (!Captions(0, W, H, captions, glyphs, ink, error)) return false;
    for (size_t i = 0; i < ink.pixels.size(); i++)
        if (ink.pixels[i]) page.indices[i] = 9;   // the CLUT's ink
    return Add(page, out, error);
}

}  // namespace

bool ClearIconEntry(std::vector<CdDarEntry>& out, std::string& error) {
    const Glyphs* glyphs = UnifontGlyphs(UNIFONT_HEX, error);
    if (!glyphs) return false;
    // Four frames of 40 x 40 side by side, which the save list cross-fades
    // in turn: the same word in each, so the mark reads whatever the frame.
    std::vector<Caption> frames;
    for (int f = 0; f < 4; f++) frames.push_back({f * 40 + 4, 12, 36, 16, "Done"});
    TexDesc d;
    return Captions(CLEAR_ICON_TEX, 160, 40, frames, *glyphs, d, error) && Add(d, out, error);
}

bool MenuScreenTexEntries(std::vector<CdDarEntry>& out, std::string& error) {
    const Glyphs* glyphs = UnifontGlyphs(UNIFONT_HEX, error);
    if (!glyphs) return false;
    for (int day = 0; day < 5; day++) {
        TexDesc icon = DayIcon(CALENDAR_ICON_SMALL[day], 32, DAY_COLOUR[day]);
        TexDesc band = DayBand(CALENDAR_BAND[day], DAY_COLOUR[day]);
        // The day's name on its hue: the large calendar's icon and the date
        // plate's day name.
        TexDesc name;
        const Rgb& c = DAY_COLOUR[day];
        if (!LabelTexture(CALENDAR_ICON_LARGE[day], 72, 72, DAY_NAME[day], 0xFFFFFF, c.r << 16 | c.g << 8 | c.b, name,
                          error) ||
            !Add(icon, out, error) || !Add(band, out, error) || !Add(name, out, error))
            return false;
    }
    // The slashes between month and day: the small calendar's and the large
    // one's, which the date plate shares.
    TexDesc small_slash = Slash(17175, 40, 40), large_slash = Slash(16505, 56, 64);
    if (!Add(small_slash, out, error) || !Add(large_slash, out, error)) return false;
    // The date plate's digit strips: the month's small figures and the
    // day's large ones, each digit as wide as the plate spaces it.
    // The calendar's fonts (types 12 and 13) print with them too.
    TexDesc months, days;
    if (!DigitStrip(16504, CALENDAR_FONTS[0].widths, 40, 40, *glyphs, months, error) ||
        !DigitStrip(16503, CALENDAR_FONTS[1].widths, 80, 54, *glyphs, days, error) ||
        !Add(months, out, error) || !Add(days, out, error))
        return false;
    // The equipment menus: the equipment window laid left (16679, its rows'
    // captions 16680, in English 18168) and right (16442; 16443, 18195),
    // the status header (16421) with its level and experience labels, the
    // parameter comparison (16803, in English 18201) and the recommend
    // button (16801; its label 16802, in English 18194).
    // The world map's map-name window (16197) and its travel question's
    // choice plates, under the chosen answer (16199) and the other (16198).
    // The status pages: HP and parameters (16444), weapon (16450) and
    // skills (16448); the shop's picture window (16575). The camp's skill
    // list (16849, in English 18188) and the price or skill-point line under
    // the lists (16799); the smith's attack gain (16800), to the screen's
    // right edge. The status screen's unite entries (16815 for three or
    // four members, 16816 for fewer and for the page without an attack):
    // the name's row, two rows of 128 x 32 faces from y 32, page arrows at
    // x 264, to the screen's right edge. The fitting's Buy button (16794)
    // under the slot chooser.
    std::vector<WindowTexRow> plates = {Plate(16794, 232, 32), Plate(16849, 336, 280), Plate(18188, 336, 280), Plate(16799, 296, 40),
                                        Plate(16800, 104, 40),
                                        Plate(16679, 296, 256), Plate(16442, 288, 256), Plate(16421, 232, 64),
                                        Plate(16801, 200, 40),  Plate(16197, 256, 64),  Plate(16444, 240, HP_PAGE_H),
                                        Plate(16450, 240, 88),  Plate(16448, 296, 240), Plate(16575, 312, 272),
                                        Plate(16815, 280, 104), Plate(16816, 280, 72),
                                        Plate(16198, 88, 24),
                                        Plate(16199, 88, 24)};
    plates.back().fill = WT_HIGHLIGHT;
    if (!WindowTexEntries(plates, out, error)) return false;
    struct Labels {
        uint32_t no;
        int w, h;
        std::vector<Caption> captions;
    };
    const std::vector<Caption> weapon_page = {{PAGE_CAPTION_X, 34, 100, 20, "Level"},
                                              {PAGE_CAPTION_X, 58, 100, 20, "Attack"}};
    const std::vector<Labels> labels = {
        {16680, 296, 256, EquipCaptions(9)},    {18168, 296, 256, EquipCaptions(9)},
        {16443, 288, 256, EquipCaptions(9)},    {18195, 288, 256, EquipCaptions(9)},
        {16471, 40, 16, {{0, 0, 40, 16, "Lv"}}}, {16470, 40, 16, {{0, 0, 40, 16, "Exp"}}},
        {18186, 40, 16, {{0, 0, 40, 16, "Lv"}}}, {18183, 40, 16, {{0, 0, 40, 16, "Exp"}}},
        {18197, 240, HP_PAGE_H, HpPageCaptions()},
        {16802, 200, 40, {{40, 10, 150, 20, "Recommended"}}}, {18194, 200, 40, {{40, 10, 150, 20, "Recommended"}}},
        // The weapon page's figures (level at y 36, attack at y 60) and the
        // skill page's heading above its slot rows (from y 41).
        {16451, 240, 88, weapon_page}, {18204, 240, 88, weapon_page},
        // The Buy button's label (16795, in English 18189).
        {16795, 232, 32, {{96, 6, 80, 20, "Buy"}}}, {18189, 232, 32, {{96, 6, 80, 20, "Buy"}}},
        {16449, 296, 240, {{11, 12, 120, 20, "Skills"}}}, {18203, 296, 240, {{11, 12, 120, 20, "Skills"}}},
    };
    for (const Labels& l : labels) {
        TexDesc d;
        if (!Captions(l.no, l.w, l.h, l.captions, *glyphs, d, error) || !Add(d, out, error)) return false;
    }
    // The battle's unit and terrain windows carry light captions on their
    // dark plates: the right unit window's (18199), the left one's (18198),
    // the height's (18193), a cursor-only cell's (17210) and a flyer-only
    // cell's (18192).
    // The attack forecast's centre plates (18205, 18206) and the result
    // screen's item panels (17726, 18165: the names and counts of the items
    // the stage gave stand from y 69) are dark plates of their own with
    // their captions.
    const std::vector<Caption> forecast = {{56, 2, 60, 16, "HP"}, {42, 22, 80, 16, "Damage"}, {55, 42, 60, 16, "Hit"}};
    const std::vector<Labels> battle_labels = {
        {18199, 200, 88, UnitWindowCaptions(0)},        {18198, 200, 88, UnitWindowCaptions(8)},
        {18193, 168, 48, TerrainCaption("Height")},     {17210, 168, 48, TerrainCaption("Cursor only")},
        {18192, 168, 48, TerrainCaption("Flyers only")}, {18205, 128, 60, forecast},
        {18206, 128, 60, forecast},
        {17726, 432, 328, {{80, 30, 272, 20, "Items found"}}}, {18165, 432, 328, {{80, 30, 272, 20, "Items found"}}},
    };
    for (const Labels& l : battle_labels) {
        TexDesc d;
        if (!Captions(l.no, l.w, l.h, l.captions, *glyphs, d, error, LIGHT_CAPTION)) return false;
        // 4-bit in the battle plates' colours, as the battle's other plates,
        // to spare its texture pages.
        const bool plate = l.no == 18205 || l.no == 18206 || l.no == 17726 || l.no == 18165;
        TexDesc packed = ClearPicture(d.no, d.w, d.h, WindowTexClut(true));
        for (int y = 0; y < d.h; y++)
            for (int x = 0; x < d.w; x++) {
                const size_t i = static_cast<size_t>(y) * d.w + x;
                const bool edge = x < 2 || y < 2 || x >= d.w - 2 || y >= d.h - 2;
                packed.indices[i] = d.pixels[i] || (plate && edge) ? WT_LIGHT : plate ? WT_WINDOW : WT_CLEAR;
            }
        if (!Add(packed, out, error)) return false;
    }
    // The map-name window's icons of what a place has: item shop (16190,
    // 16193 for place 6), rune master, smith, free battles and an event.
    struct Mark {
        uint32_t no;
        const char* letter;
    };
    for (const Mark& m : {Mark{16190, "I"}, Mark{16193, "I"}, Mark{16191, "R"}, Mark{16192, "S"}, Mark{16194, "B"},
                          Mark{16196, "!"}}) {
        TexDesc d;
        if (!LabelTexture(m.no, 32, 32, m.letter, 0xFFFFFF, 0x3050A0, d, error) || !Add(d, out, error)) return false;
    }
    // Arrows: the lists' scroll arrows (16457 up, 16454 down), the pages'
    // (16455 left, 16456 right), the shop's count arrows (16791 up, 16790
    // down); the parameters' rise and fall marks (16805, 16804).
    for (const TexDesc& d : {Pointer(16457, 24, 16, 0, ARROW_BLUE), Pointer(16454, 24, 16, 1, ARROW_BLUE),
                             Pointer(16455, 16, 24, 2, ARROW_BLUE), Pointer(16456, 16, 24, 3, ARROW_BLUE),
                             CountArrow(16791, 0), CountArrow(16790, 1),
                             Pointer(16805, 16, 16, 0, MARK_UP), Pointer(16804, 16, 16, 1, MARK_DOWN)}) {
        TexDesc copy = d;
        if (!Add(copy, out, error)) return false;
    }
    // The result screen's clear-rank marks, best first: the rank's letter
    // on a gold medal.
    for (const Mark& m : {Mark{17732, "S"}, Mark{17729, "A"}, Mark{17730, "B"}, Mark{17731, "C"}}) {
        TexDesc d;
        if (!LabelTexture(m.no, 80, 80, m.letter, 0xFFFFFF, 0xB08020, d, error) || !Add(d, out, error)) return false;
    }
    // The member list's role icon for the weapon types without one of
    // their own.
    {
        TexDesc d;
        if (!LabelTexture(16436, 24, 24, "W", 0xFFFFFF, 0x3050A0, d, error) || !Add(d, out, error)) return false;
    }
    // The skill list's mark of a skill set in a slot, left of its name.
    {
        TexDesc d;
        if (!LabelTexture(16848, 10, 16, "E", 0xFFFFFF, 0x3050A0, d, error) || !Add(d, out, error)) return false;
    }
    // The comparison's parameter names are on its plate, as are the shop's
    // counts of the item worn and held (16798, in English 18190), whose
    // figures end near x 136 and 280.
    const std::vector<Caption> counts = {{8, 10, 80, 20, "Worn"}, {160, 10, 80, 20, "Held"}};
    struct Sheet {
        uint32_t no;
        int w, h;
        const std::vector<Caption>& captions;
    };
    const std::vector<Caption> params = ParamCaptions();
    for (const Sheet& sheet : {Sheet{16803, 232, 256, params}, Sheet{18201, 232, 256, params},
                               Sheet{16798, 296, 40, counts}, Sheet{18190, 296, 40, counts}}) {
        TexDesc d;
        if (!Captions(sheet.no, sheet.w, sheet.h, sheet.captions, *glyphs, d, error)) return false;
        for (int y = 0; y < d.h; y++)
            for (int x = 0; x < d.w; x++) {
                uint32_t& t = d.pixels[static_cast<size_t>(y) * d.w + x];
                const bool edge = x < 2 || y < 2 || x >= d.w - 2 || y >= d.h - 2;
                if (edge) t = Texel(SCREEN_INK.r, SCREEN_INK.g, SCREEN_INK.b);
                else if (!t) t = Texel(SCREEN_PAPER.r, SCREEN_PAPER.g, SCREEN_PAPER.b);
            }
        if (!Add(d, out, error)) return false;
    }
    return true;
}

bool TutorialPageEntries(std::vector<CdDarEntry>& out, std::string& error) {
    const Glyphs* glyphs = UnifontGlyphs(UNIFONT_HEX, error);
    if (!glyphs) return false;
    const std::vector<StatusBox> good0 = {{"Rage", "Strikes harder, aims worse."},
                                          {"Attack up", "Its blows deal more damage."},
                                          {"Defence up", "Blows hurt it less."},
                                          {"Magic up", "Its spells hit harder."},
                                          {"Resist up", "Spells hurt it less."}};
    const std::vector<StatusBox> good1 = {{"Evasion up", "Dodges blows more often."},
                                          {"Accuracy up", "Its blows land more often."},
                                          {"Guard", "Braced for the next blow."},
                                          {"Double attack", "Strikes twice in a turn."}};
    const std::vector<StatusBox> bad0 = {{"Poison", "Loses HP every turn."},
                                         {"Sleep", "Cannot act until woken."},
                                         {"Silence", "Cannot cast spells."},
                                         {"Blind", "Its blows often miss."}};
    const std::vector<StatusBox> bad1 = {{"Stun", "Loses its next turn."},
                                         {"Bound", "Cannot move from its cell."},
                                         {"Off guard", "Blows hurt it more."}};
    constexpr Rgb GOOD = {64, 136, 232}, BAD = {176, 72, 160};
    // The beneficial page (18024, in English 18196) and the harmful one
    // (18023, in English 18191).
    for (uint32_t no : {18024u, 18196u})
        if (!StatusPage(no, GOOD, "Beneficial status effects", good0, good1, *glyphs, out, error)) return false;
    for (uint32_t no : {18023u, 18191u})
        if (!StatusPage(no, BAD, "Harmful status effects", bad0, bad1, *glyphs, out, error)) return false;
    return true;
}

bool DemoFaceEntries(std::vector<SCharaDataPre>& charas, std::vector<CdDarEntry>& entries, std::string& error) {
    constexpr int SIDE = 128;
    // The talk window prints the speaker's dark name from (128, 298), over
    // the top right of the face it draws at 8..136, 304..432: that corner is
    // clear, so the name's first letter stands on the window's paper.
    constexpr int NAME_CORNER_W = DEMO_FACE_NAME_CORNER_W, NAME_CORNER_H = DEMO_FACE_NAME_CORNER_H;
    for (size_t id = 0; id < charas.size(); id++) {
        SCharaDataPre& c = charas[id];
        if (c.model[0] == 0) continue;
        const uint32_t no = DEMO_FACE_TEX + static_cast<uint32_t>(id);
        for (auto& row : c.face_tex)
            for (u16& face : row) face = static_cast<u16>(no);
        TexDesc d;
        d.no = no;
        d.w = d.h = SIDE;
        d.pixels.resize(static_cast<size_t>(SIDE) * SIDE);
        const uint32_t hue = TexMix(static_cast<uint32_t>(id) + 1);
        const uint32_t r = 64 + (hue & 0x7F), g = 64 + ((hue >> 8) & 0x7F), b = 64 + ((hue >> 16) & 0x7F);
        for (int y = 0; y < SIDE; y++)
            for (int x = 0; x < SIDE; x++) {
                const float hx = (x - 64) / 26.0f, hy = (y - 52) / 30.0f;   // the head
                const float sx = (x - 64) / 52.0f, sy = (y - 132) / 44.0f;  // the shoulders
                uint32_t t;
                if (x >= SIDE - NAME_CORNER_W && y < NAME_CORNER_H) t = Texel(0, 0, 0, 0);
                else if (hx * hx + hy * hy <= 1.0f) t = Texel(232, 192, 160);
                else if (sx * sx + sy * sy <= 1.0f) t = Texel(r / 2, g / 2, b / 2);
                else {
                    const uint32_t k = 96 + 32 * static_cast<uint32_t>(y) / SIDE;   // darker at the top
                    t = Texel(r * k / 128, g * k / 128, b * k / 128);
                }
                d.pixels[static_cast<size_t>(y) * SIDE + x] = t;
            }
        if (!Add(d, entries, error)) return false;
    }
    return true;
}

}  // namespace mk
