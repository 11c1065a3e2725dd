// Map element files built on the host for mkmapelem and the tests: the
// battle grid data (".meg": a 32-byte header and 6-byte cell records stored
// column by column). Layout in docs/battle-field.md.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/game/slg/slg_grid.h"

namespace mkmapelem {

struct GridCell {
    int height = 0;      // base height level
    int type = 1;        // terrain kind
    int attribute = 0;   // default element attribute
};

// Cell (row v, column h) of a w x h grid in `cells`, row-major as the game
// addresses it; the file holds record (x, z) for cell v = h - 1 - z.
inline std::vector<uint8_t> GridFile(int w, int h, const std::vector<GridCell>& cells, int record_size = 6,
                                     int header_w = -1, int header_h = -1) {
    GRID_HEADER_ head{};
    head.id = 0x4447454D;   // "MEGD"
    head.revision = 1;
    head.w = header_w >= 0 ? header_w : w;
    head.h = header_h >= 0 ? header_h : h;
    head.offset = sizeof(GRID_HEADER_);
    head.grid_size = record_size;
    std::vector<uint8_t> out(sizeof head + static_cast<size_t>(w) * h * record_size);
    std::memcpy(out.data(), &head, sizeof head);
    for (int x = 0; x < w; x++) {
        for (int z = 0; z < h; z++) {
            const GridCell& c = cells[static_cast<size_t>(h - 1 - z) * w + x];
            const GRID_DATA_ rec = {static_cast<u16>(c.height & 0xFF), static_cast<u16>(c.type & 0xFF),
                                    static_cast<u16>(c.attribute & 0xFF)};
            std::memcpy(out.data() + sizeof head + (static_cast<size_t>(x) * h + z) * record_size, &rec, sizeof rec);
        }
    }
    return out;
}

// A sample field: earth rising one level per two columns, a pond of water in
// the middle, a stone path with fire attribute along row 1.
inline std::vector<uint8_t> SampleGridFile(int w, int h) {
    std::vector<GridCell> cells(static_cast<size_t>(w) * h);
    for (int v = 0; v < h; v++) {
        for (int c = 0; c < w; c++) {
            GridCell& g = cells[static_cast<size_t>(v) * w + c];
            g.height = c / 2;
            if (v == 1) g = {g.height, 3, 1};
            if (v >= h / 2 - 1 && v <= h / 2 && c >= w / 2 - 1 && c <= w / 2) g = {0, 5, 5};
        }
    }
    return GridFile(w, h, cells);
}

}  // namespace mkmapelem
