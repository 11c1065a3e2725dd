// Bodies of the builder in tools/lib/mapelem_builder.h.
#include "tools/lib/mapelem_builder.h"

namespace mk {

// A header_w or header_h of zero or more replaces the size in the header only; the records still
// cover w x h. record_size must be at least sizeof(GRID_DATA_), and extra bytes in a record stay
// zero.
std::vector<uint8_t> GridFile(int w, int h, const std::vector<GridCell>& cells, int record_size,
                              int header_w, int header_h) {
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
            // Cells come row by row with the highest z first, but records go out column by column
            // with z rising: at 4 x 3, x = 1, z = 0 reads cell 9 and fills record 3.
            const GridCell& c = cells[static_cast<size_t>(h - 1 - z) * w + x];
            const GRID_DATA_ rec = {static_cast<u16>(c.height & 0xFF), static_cast<u16>(c.type & 0xFF),
                                    static_cast<u16>(c.attribute & 0xFF)};
            std::memcpy(out.data() + sizeof head + (static_cast<size_t>(x) * h + z) * record_size, &rec, sizeof rec);
        }
    }
    return out;
}

std::vector<uint8_t> SampleGridFile(int w, int h) {
    std::vector<GridCell> cells(static_cast<size_t>(w) * h);
    for (int v = 0; v < h; v++) {
        for (int c = 0; c < w; c++) {
            GridCell& g = cells[static_cast<size_t>(v) * w + c];
            g.height = c / 2;
            if (v == 1) g = {g.height, 3, 1};
            // Runs last so the flat 2 x 2 centre block overrides the row above: at h = 4 it covers
            // rows 1 and 2.
            if (v >= h / 2 - 1 && v <= h / 2 && c >= w / 2 - 1 && c <= w / 2) g = {0, 5, 5};
        }
    }
    return GridFile(w, h, cells);
}
}  // namespace mk
