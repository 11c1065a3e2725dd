// Bodies of the builder in tools/lib/font_icon_builder.h.
#include "tools/lib/font_icon_builder.h"

#include <string>

namespace mk {

namespace {

constexpr int ICON = 21;

// 0xAABBGGRR, GS alpha (0x80 opaque).
constexpr uint32_t BADGE = 0x80A03020u, RIM = 0x80401008u, SYMBOL = 0x80FFFFFFu;

struct IconPage {
    uint32_t tex;
    int w, h;
    // Each icon: its left edge, width and the text drawn on it (one or more
    // code points; an empty text leaves the badge plain).
    struct Icon {
        int u, w;
        std::u32string text;
        uint32_t badge;
    };
    std::vector<Icon> icons;
};

// Element badges in the order of the element icons: fire, water, wind,
// earth, thunder.
constexpr uint32_t FIRE = 0x803050E0u, WATER = 0x80E08840u, WIND = 0x8060C048u, EARTH = 0x804880B0u,
                   THUNDER = 0x8040D0E8u;

std::vector<IconPage> Pages() {
    auto row = [](std::vector<std::u32string> texts, uint32_t badge = BADGE) {
        std::vector<IconPage::Icon> v;
        for (size_t i = 0; i < texts.size(); i++) v.push_back({static_cast<int>(i) * ICON, ICON, texts[i], badge});
        return v;
    };
    std::vector<IconPage> p = {
        {0x0AA6, 128, 32, row({U"\u25CB", U"\u00D7", U"\u25B3", U"\u25A1"})},
        {0x2642, 128, 32, row({U"\u2665", U"*", U"\u25B2", U"\u25BC"})},
        {0x269C, 128, 32, row({U"L1", U"L2", U"R1", U"R2"})},
        {0x269E, 128, 32, row({U"\u2191", U"\u2193", U"\u2190", U"\u2192"})},
        {0x4068, 64, 32, {{0, 34, U"EXP", BADGE}}},
        {0x3237, 128, 32, {{0, 40, U"START", BADGE}, {41, 40, U"SELECT", BADGE}}},
        {0x2C87, 128, 32, {}},
        {0x2F8E, 64, 32, row({U"\u03B1", U"\u03B2"})},
        {0x382B, 64, 32, row({U">", U"\u25CE"})},
        {0x39CB, 32, 32, row({U"+"})},
    };
    const uint32_t elements[5] = {FIRE, WATER, WIND, EARTH, THUNDER};
    for (int i = 0; i < 5; i++) p[6].icons.push_back({i * ICON, ICON, U"", elements[i]});
    return p;
}

// The inked width of a text at scale 1: each glyph's inked columns and one
// blank one.
int TextWidth(const std::u32string& text, const Glyphs& glyphs) {
    int w = 0;
    for (char32_t c : text) w += LabelAdvance(glyphs.at(static_cast<uint32_t>(c)));
    return w;
}

// A badge: a rounded box with a rim, the text centred on it, narrowed to fit
// by dropping columns when wider.
void DrawIcon(TexDesc& page, const IconPage::Icon& icon, int h, const Glyphs& glyphs) {
    for (int y = 0; y < h; y++)
        for (int x = 0; x < icon.w; x++) {
            const bool corner = (x == 0 || x == icon.w - 1) && (y == 0 || y == h - 1);
            if (corner) continue;
            const bool rim = x == 0 || y == 0 || x == icon.w - 1 || y == h - 1;
            page.pixels[static_cast<size_t>(y) * page.w + icon.u + x] = rim ? RIM : icon.badge;
        }
    if (icon.text.empty()) return;
    const int text_w = TextWidth(icon.text, glyphs), room = icon.w - 2, drop = text_w > room ? text_w - room : 0;
    int x = 1 + (text_w < room ? (room - text_w) / 2 : 0);
    const int top = (h - GLYPH_H) / 2;
    int col = 0;
    for (char32_t c : icon.text) {
        const Glyph& g = glyphs.at(static_cast<uint32_t>(c));
        int first, last;
        g.InkSpan(first, last);
        for (int gx = first; gx <= last + 1; gx++, col++) {
            // A text wider than the badge loses text_w - room columns spread
            // evenly over it.
            if (drop > 0 && (col + 1) * drop / text_w != col * drop / text_w) continue;
            if (x >= icon.w - 1) break;
            for (int y = 0; y < GLYPH_H; y++)
                if (gx <= last && g.Ink(gx, y)) page.pixels[static_cast<size_t>(top + y) * page.w + icon.u + x] = SYMBOL;
            x++;
        }
    }
}

}  // namespace

std::vector<uint32_t> FontIconChars() {
    std::vector<uint32_t> v;
    for (const IconPage& p : Pages())
        for (const IconPage::Icon& i : p.icons)
            for (char32_t c : i.text) v.push_back(static_cast<uint32_t>(c));
    return v;
}

std::vector<TexDesc> FontIconPages(const Glyphs& glyphs) {
    std::vector<TexDesc> out;
    for (const IconPage& p : Pages()) {
        TexDesc d;
        d.no = p.tex;
        d.w = p.w;
        d.h = p.h;
        d.pixels.assign(static_cast<size_t>(p.w) * p.h, 0);
        const int h = p.tex == 0x4068 ? 24 : ICON;
        for (const IconPage::Icon& i : p.icons) DrawIcon(d, i, h, glyphs);
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace mk
