// The menu system file of the demo disc (data 302 and 303, one a language):
// generated textures, under the texture numbers and in the sizes the menu
// framework, the battle's windows and the battle grid ask for, so that their
// windows draw as plain plates with borders instead of sampling whatever
// lies in GS memory: light ones for the menus' dark texts, dark ones for the
// battle's light figures. Every texture is 4-bit with a 16-colour CLUT of
// one of the two palettes, which keeps the large plates (the result
// screen's panels, the stage conditions) within the texture buffer's pages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"

namespace mk {

enum class WindowTexStyle : uint8_t {
    Box,     // `fill`, with a 2-texel line of `line` along the sides in `sides`
    Arrow,   // a solid triangle of `line` pointing to the side in `sides` (top or bottom), `fill` around it
    Atlas,   // the battle grid's 4 x 4 tile atlas: tile (u, v) outlines its open sides
};

// Sides of a box that carry its line.
enum : uint8_t { WT_TOP = 1, WT_BOTTOM = 2, WT_LEFT = 4, WT_RIGHT = 8, WT_ALL = 15 };

// Colours of the shared CLUT (GS alpha: 0x80 opaque).
enum : uint8_t {
    WT_CLEAR = 0, WT_WINDOW = 1, WT_LIGHT = 2, WT_CURSOR = 3, WT_HIGHLIGHT = 4, WT_GAUGE = 5,
    WT_GRID = 6, WT_GRID_LINE = 7, WT_WHITE = 8, WT_FIRE = 9, WT_WIND = 10, WT_EARTH = 11,
    WT_THUNDER = 12, WT_WATER = 13, WT_PAPER = 14, WT_INK = 15,
};

struct WindowTexRow {
    uint32_t no;
    int w, h;
    WindowTexStyle style;
    uint8_t fill, line, sides;
    // A box's top `band` texel rows are paper, for dark text on it; only its
    // columns `from` to `to` - 1 are drawn (all when `to` is 0), the rest
    // clear, for plates that other windows overlap.
    int band = 0, from = 0, to = 0;
    // Texels right of `corner_x` and below `corner_y` (both > 0) are ink, for
    // the light text drawn there.
    int corner_x = 0, corner_y = 0;
    // Texels right of `cut_x` and below `cut_y` (both > 0) are clear, the
    // notch lined like the box's sides: a plate that leaves room for a
    // window below its right part.
    int cut_x = 0, cut_y = 0;
    // Drawn with the dark plate's colours (for light text) instead of the
    // light one's.
    bool dark = false;
};

// The textures, one row each.
const std::vector<WindowTexRow>& WindowTexRows();

// The plates among them that a window's contents are drawn on (filled boxes
// of at least 64 x 32, neither highlight nor clear) and the result screen's
// item panels: the textures that hold nothing of their own.
std::vector<uint32_t> WindowPlateNumbers();

// The card screens' textures (the save list's plates and scroll bar), which
// the card screens' file (data 20) carries.
const std::vector<WindowTexRow>& CardScreenTexRows();

// The shared CLUT: the light plates' colours, or with `dark` the battle's
// dark plates'.
const std::vector<uint32_t>& WindowTexClut(bool dark);

// The CLUT indices of a row's texels (w x h, row by row).
std::vector<uint8_t> WindowTexTexels(const WindowTexRow& row);

// The rows as kind-2 archive entries, appended to `out`.
bool WindowTexEntries(const std::vector<WindowTexRow>& rows, std::vector<CdDarEntry>& out, std::string& error);

// The menu system file `file` as a DAR archive of those entries and the
// screens' pictures of tools/lib/menu_screen_tex.h.
bool BuildMenuSystemArchive(uint32_t file, std::vector<unsigned char>& out, std::string& error);

}  // namespace mk
