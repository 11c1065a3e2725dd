// Map element files built on the host for mkmapelem and the tests: the
// battle grid data (".meg": a 32-byte header and 6-byte cell records stored
// column by column). Layout in docs/battle-field.md.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/game/slg/slg_grid.h"

namespace mk {

struct GridCell {
    int height = 0;      // base height level
    int type = 1;        // terrain kind
    int attribute = 0;   // default element attribute
};

// Cell (row v, column h) of a w x h grid in `cells`, row-major as the game
// addresses it; the file holds record (x, z) for cell v = h - 1 - z.
std::vector<uint8_t> GridFile(int w, int h, const std::vector<GridCell>& cells, int record_size = 6,
                              int header_w = -1, int header_h = -1);

// A sample field: earth rising one level per two columns, a pond of water in
// the middle, a stone path with fire attribute along row 1.
std::vector<uint8_t> SampleGridFile(int w, int h);

}  // namespace mk
