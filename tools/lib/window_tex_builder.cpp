// Bodies of the builder in tools/lib/window_tex_builder.h.
#include "tools/lib/window_tex_builder.h"

#include "tools/lib/demo_battle_screens.h"
#include "tools/lib/menu_screen_tex.h"
#include "tools/lib/story_builder.h"
#include "tools/lib/tex_builder.h"

namespace mk {

namespace {

constexpr int LINE = 2;        // texels of a box's line
constexpr int PIECE = 8;       // frame corners and edges
constexpr int ATLAS_TILE = 64;

// 0xAABBGGRR.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// The menus' texts are dark (the font's colour 0), so their plates are light
// with a slate line and their row highlights a light blue. The plates are
// opaque: a dialog opened over a list must not let the list's rows read
// through.
const std::vector<uint32_t> WINDOW_CLUT = {
    Rgba(0, 0, 0, 0),          Rgba(216, 220, 232, 0x80),  Rgba(88, 96, 120, 0x80),   Rgba(248, 208, 64, 0x80),
    Rgba(150, 180, 240, 0x78), Rgba(64, 200, 96, 0x80),    Rgba(64, 128, 255, 0x40),  Rgba(168, 208, 255, 0x80),
    Rgba(255, 255, 255, 0x80), Rgba(232, 72, 40, 0x50),    Rgba(72, 208, 96, 0x50),   Rgba(168, 120, 64, 0x50),
    Rgba(240, 224, 64, 0x50),  Rgba(64, 144, 240, 0x50),   Rgba(224, 216, 192, 0x80), Rgba(96, 72, 48, 0x80),
};

// The battle's information plates carry light figures: dark plates with a
// light line.
const std::vector<uint32_t> DARK_CLUT = [] {
    std::vector<uint32_t> c = WINDOW_CLUT;
    c[WT_WINDOW] = Rgba(88, 104, 144, 0x78);
    c[WT_LIGHT] = Rgba(208, 208, 216, 0x80);
    return c;
}();

constexpr WindowTexRow Box(uint32_t no, int w, int h, uint8_t fill, uint8_t sides = WT_ALL, uint8_t line = WT_LIGHT) {
    return {no, w, h, WindowTexStyle::Box, fill, line, sides};
}
constexpr WindowTexRow DarkBox(uint32_t no, int w, int h) {
    WindowTexRow r = Box(no, w, h, WT_WINDOW);
    r.dark = true;
    return r;
}
// The title bar: dark texts (help line, title) on the light plate, the
// light key guide on ink at the lower right.
constexpr WindowTexRow TitleBar(uint32_t no, int w, int h) {
    WindowTexRow r = Box(no, w, h, WT_WINDOW, WT_BOTTOM);
    r.corner_x = 360;
    r.corner_y = 40;
    return r;
}
// The battle's help bar: its explanation line (y 16) runs the whole width,
// the command's name (centred on x 100, y 42) sits on a tab at the left;
// right of the tab the turn strip, 40 pixels down while the bar is shown,
// must show whole.
constexpr WindowTexRow HelpBar(uint32_t no, int w, int h) {
    WindowTexRow r = Box(no, w, h, WT_PAPER, WT_BOTTOM, WT_INK);
    r.cut_x = 208;
    r.cut_y = 38;
    return r;
}
// A dark plate with a paper band on top for the dark name drawn there.
constexpr WindowTexRow Named(uint32_t no, int w, int h, int band) {
    WindowTexRow r = DarkBox(no, w, h);
    r.band = band;
    return r;
}
// A dark plate drawn only in columns from..to - 1: the rest lies under other
// windows.
constexpr WindowTexRow Span(uint32_t no, int w, int h, int from, int to) {
    WindowTexRow r = DarkBox(no, w, h);
    r.from = from;
    r.to = to;
    return r;
}
// `point` is WT_TOP or WT_BOTTOM: the side the arrow points to.
constexpr WindowTexRow Arrow(uint32_t no, int w, int h, uint8_t point) {
    return {no, w, h, WindowTexStyle::Arrow, WT_CLEAR, WT_CURSOR, point};
}
constexpr WindowTexRow Solid(uint32_t no, int w, int h, uint8_t colour) { return Box(no, w, h, colour, 0); }

std::vector<WindowTexRow> MakeRows() {
    std::vector<WindowTexRow> rows = {
        // Frame type 1, the window frame: centre, then the corners and edges,
        // each lined on its outer sides.
        Solid(16201, PIECE, PIECE, WT_WINDOW),
        Box(16209, PIECE, PIECE, WT_WINDOW, WT_TOP | WT_LEFT),
        Box(16208, PIECE, PIECE, WT_WINDOW, WT_TOP),
        Box(16210, PIECE, PIECE, WT_WINDOW, WT_TOP | WT_RIGHT),
        Box(16202, PIECE, PIECE, WT_WINDOW, WT_LEFT),
        Box(16203, PIECE, PIECE, WT_WINDOW, WT_RIGHT),
        Box(16205, PIECE, PIECE, WT_WINDOW, WT_BOTTOM | WT_LEFT),
        Box(16204, PIECE, PIECE, WT_WINDOW, WT_BOTTOM),
        Box(16206, PIECE, PIECE, WT_WINDOW, WT_BOTTOM | WT_RIGHT),
        // Frame types 2 and 3, the row cursors: a highlight with a right end.
        Solid(16413, 16, 16, WT_HIGHLIGHT),
        Box(16414, PIECE, 16, WT_HIGHLIGHT, WT_RIGHT, WT_CURSOR),
        Solid(16411, 16, 16, WT_HIGHLIGHT),
        Box(16412, PIECE, 16, WT_HIGHLIGHT, WT_RIGHT, WT_CURSOR),
        // The rows of the member and ride-on lists (texture cursor entries
        // 32 apart, their texts dark): the row under the cursor (16440) and
        // the others (16441), each wide enough for its level, name, face
        // strip and weapon mark.
        Box(16440, 320, 32, WT_HIGHLIGHT, WT_ALL, WT_INK),
        Box(16441, 320, 32, WT_PAPER, WT_ALL, WT_INK),
        // Frame types 6 and 7: centres alone (tiled, so unlined).
        Solid(16109, 16, 16, WT_WINDOW),
        Solid(17651, 16, 16, WT_WINDOW),
        // The title bar (its key guide, right-aligned at y 42 to 62, is
        // light) and the battle's help bar. Plates whose texts are
        // dark (the help bar, the decide window, the result panel and the
        // stage conditions) are paper with an ink line.
        TitleBar(16200, 640, 72),
        HelpBar(16419, 640, 72),
        // Unit information, forecasts and the decide window. The unit
        // windows (right at x 440, left at 0, y 352) show the unit's name
        // in dark text at y 360; the attack forecast's two plates (at x 320
        // and 176) carry the attacker's and the target's figures, right-aligned
        // at x 426 and 242, beside the captions' plate (x 256 to 384), and are
        // drawn only there, clear where the unit windows and the captions lie.
        // Their captions' overlays (18199, 18198) and the terrain window's
        // labels are menu_screen_tex.h's.
        Named(16420, 200, 88, 28),
        Named(17224, 200, 88, 28),
        DarkBox(16459, 32, 16),
        DarkBox(16688, 168, 48),
        Span(18208, 144, 80, 64, 120),
        Span(18207, 144, 80, 24, 80),
        Box(17244, 168, 92, WT_PAPER, WT_ALL, WT_INK),
        // The turn strip: its frame and its face plates.
        Box(16869, 40, 52, WT_CLEAR, WT_ALL, WT_CURSOR),
        // Number plates and life gauges.
        DarkBox(17633, 64, 12),
        DarkBox(17634, 64, 12),
        DarkBox(17640, 64, 12),
        // The result screen's panel and rank marks (its item panel is
        // demo_battle_screens.h's).
        Box(17728, 432, 328, WT_PAPER, WT_ALL, WT_INK),
        Box(18164, 432, 328, WT_PAPER, WT_ALL, WT_INK),
        // The stage conditions.
        Box(18120, 512, 160, WT_PAPER, WT_ALL, WT_INK),
        Box(18121, 512, 160, WT_PAPER, WT_ALL, WT_INK),
        // The battle cursor's glow and markers: a unit's facing (16749) and
        // the arrow of a pad press and of a magic's aim (16750). The facing
        // marker's rows run along the facing, so it points to its bottom
        // row; the pad arrow's top row lies the way of the press.
        Box(16583, 64, 64, WT_HIGHLIGHT),
        Arrow(16749, 32, 32, WT_BOTTOM),
        Arrow(16750, 32, 32, WT_TOP),
        // The rune list (three rows) and the magic list (four), laid left in
        // battle and right in the camp's menus; each window's texture part
        // is drawn over it, clear here.
        Box(16681, 256, 84, WT_WINDOW),
        Solid(16682, 16, 16, WT_CLEAR),
        Solid(18169, 16, 16, WT_CLEAR),
        Box(16446, 256, 84, WT_WINDOW),
        Solid(16447, 16, 16, WT_CLEAR),
        Solid(18202, 16, 16, WT_CLEAR),
        Box(16683, 256, 108, WT_WINDOW),
        // The options menu's volume gauge and bar: the bar is drawn 4 texels
        // in and up to 254 wide (two per step of the volume's 0..127), so
        // the gauge holds it with 4 to spare on each side.
        Box(16857, 262, 24, WT_WINDOW),
        Solid(16850, 16, 16, WT_GAUGE),
        // The battle grid.
        {15990, 4 * ATLAS_TILE, 4 * ATLAS_TILE, WindowTexStyle::Atlas, WT_GRID, WT_GRID_LINE, 0},
        Solid(17202, 32, 32, WT_WHITE),
        Solid(16736, 64, 16, WT_GRID_LINE),
        Solid(16116, 128, 128, WT_WHITE),
        Solid(16484, 64, 64, WT_FIRE),
        Solid(16496, 64, 64, WT_WIND),
        Solid(16494, 64, 64, WT_EARTH),
        Solid(16495, 64, 64, WT_THUNDER),
        Solid(16485, 64, 64, WT_WATER),
    };
    // Cursors by cursor type. The menus draw them under a row from where
    // its text starts, stretched over the row, and print the text on top:
    // each is a white band, near the light plates' brightness so the dark
    // letters keep their contrast and nothing of it reads as a shape beside
    // them (an arrow at the band's left end would sit under the first
    // letter; a gold line along it reads as a long stroke). 160 texels wide:
    // lists that draw it at its own size keep it inside their windows, the
    // others stretch it over the whole row.
    for (uint32_t no : {16437, 16686, 16687, 16792, 16793, 16846, 16847}) rows.push_back(Solid(no, 160, 16, WT_WHITE));
    // Window titles, help plates and member plates.
    for (uint32_t no : {12735u, 12737u, 13428u}) rows.push_back(Box(no, 256, 32, WT_WINDOW));
    for (uint32_t no = 13759; no <= 13785; no++) rows.push_back(Box(no, 256, 32, WT_WINDOW));
    for (uint32_t no = 16696; no <= 16707; no++) rows.push_back(Box(no, 40, 52, WT_WINDOW));
    for (uint32_t no : {17638u, 17639u, 17641u, 17739u, 17740u, 17741u}) rows.push_back(Solid(no, 56, 4, WT_GAUGE));
    return rows;
}

}  // namespace

const std::vector<WindowTexRow>& WindowTexRows() {
    static const std::vector<WindowTexRow> rows = MakeRows();
    return rows;
}

std::vector<uint32_t> WindowPlateNumbers() {
    std::vector<uint32_t> out;
    for (const WindowTexRow& r : WindowTexRows())
        if (r.style == WindowTexStyle::Box && (r.fill == WT_WINDOW || r.fill == WT_PAPER) && r.w >= 64 && r.h >= 32)
            out.push_back(r.no);
    for (uint32_t no : DemoResultItemPanels()) out.push_back(no);
    return out;
}

const std::vector<uint32_t>& WindowTexClut(bool dark) { return dark ? DARK_CLUT : WINDOW_CLUT; }

std::vector<uint8_t> WindowTexTexels(const WindowTexRow& row) {
    std::vector<uint8_t> t(static_cast<size_t>(row.w) * row.h, row.fill);
    for (int y = 0; y < row.h; y++)
        for (int x = 0; x < row.w; x++) {
            uint8_t& c = t[static_cast<size_t>(y) * row.w + x];
            switch (row.style) {
            case WindowTexStyle::Box: {
                const int from = row.from, to = row.to > 0 ? row.to : row.w;
                const bool cut = row.cut_x > 0 && row.cut_y > 0;
                if (x < from || x >= to || (cut && x >= row.cut_x && y >= row.cut_y)) c = WT_CLEAR;
                else if (cut && ((x >= row.cut_x - LINE && y >= row.cut_y) || (x >= row.cut_x && y >= row.cut_y - LINE)))
                    c = row.line;
                else if (((row.sides & WT_TOP) && y < LINE) || ((row.sides & WT_BOTTOM) && y >= row.h - LINE) ||
                         ((row.sides & WT_LEFT) && x < from + LINE) || ((row.sides & WT_RIGHT) && x >= to - LINE))
                    c = row.line;
                else if (y < row.band)
                    c = WT_PAPER;
                else if (row.corner_x > 0 && x >= row.corner_x && y >= row.corner_y)
                    c = WT_INK;
                break;
            }
            case WindowTexStyle::Arrow: {
                // Widest at one side of the square, a point at the other,
                // centred across.
                const int side = row.h < row.w ? row.h : row.w, half = side / 2;
                const int along = (row.sides & WT_TOP) ? side - 1 - y : y;   // from the wide side
                const int reach = half - (along * half) / side;
                const int dx = x < half ? half - 1 - x : x - half;
                if (x < side && y < side && dx < reach) c = row.line;
                break;
            }
            case WindowTexStyle::Atlas: {
                // A cell's corners 0 to 3 map to texels (u0, v0), (u0, v1),
                // (u1, v0), (u1, v1); with corners 0 and 1 on its south side
                // and 0 and 2 on its west, south is the tile's left column,
                // north its right, west its top row and east its bottom. The
                // tile's u bits are the open north (1) and south (2), its v
                // bits the open east (1) and west (2).
                const int tu = x / ATLAS_TILE, tv = y / ATLAS_TILE;
                const int lx = x % ATLAS_TILE, ly = y % ATLAS_TILE;
                constexpr int EDGE = 1 + 4;   // the sampled texels start one in
                const bool line = ((tu & 1) && lx >= ATLAS_TILE - EDGE) || ((tu & 2) && lx < EDGE) ||
                                  ((tv & 1) && ly >= ATLAS_TILE - EDGE) || ((tv & 2) && ly < EDGE);
                if (line) c = row.line;
                break;
            }
            }
        }
    return t;
}

const std::vector<WindowTexRow>& CardScreenTexRows() {
    // The save list's plates carry dark text, so they are paper (opaque: the
    // menu that opened the card screen stays drawn behind them); the scroll
    // bar's track and knob.
    static const std::vector<WindowTexRow> rows = {
        Box(17178, 616, 128, WT_PAPER, WT_ALL, WT_INK),
        Box(17179, 608, 80, WT_PAPER, WT_ALL, WT_INK),
        Box(17176, 16, 368, WT_WINDOW),
        Box(17177, 24, 32, WT_LIGHT, WT_ALL, WT_CURSOR),
    };
    return rows;
}

bool WindowTexEntries(const std::vector<WindowTexRow>& rows, std::vector<CdDarEntry>& out, std::string& error) {
    for (const WindowTexRow& row : rows) {
        TexDesc d;
        d.no = row.no;
        d.bits = 4;
        d.w = row.w;
        d.h = row.h;
        d.indices = WindowTexTexels(row);
        d.clut = WindowTexClut(row.dark);
        CdDarEntry e{row.no, TEX_KIND, {}};
        if (!BuildTexEntry(d, e.bytes, error)) return false;
        out.push_back(std::move(e));
    }
    return true;
}

bool BuildMenuSystemArchive(uint32_t file, std::vector<unsigned char>& out, std::string& error) {
    std::vector<CdDarEntry> entries;
    return WindowTexEntries(WindowTexRows(), entries, error) && DemoBattleScreenTexEntries(entries, error) &&
           MenuScreenTexEntries(entries, error) && StoryTalkWindowPictures(entries, error) &&
           CdDarBuild(entries, file, out, error);
}

}  // namespace mk
