// Says whether a region of a displayed frame (a PNG from game --dump-frames)
// holds legible text, for the end-to-end tests of the demo disc:
//
//   frame_text PNG X0 Y0 X1 Y1
//
// Ink is what clearly stands out from the region's most common brightness
// (its background): brighter on a dark background, darker on a light one, a
// third of the way to the farthest pixel. Rows with ink make text lines; in
// each line, runs of columns with ink are glyphs. It prints "glyphs G shapes
// S widest W contrast C": the glyphs found, how many different bitmaps they
// have, the widest one, and how far (0 to 255) the farthest ink lies from the
// background. Text shows as many glyphs of many shapes, all narrow, and text
// a person reads easily has a high contrast; boxes for every character show
// as few shapes, pictures of noise (whatever video memory held) as wide runs,
// gradients as no glyphs at all.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/gs/gs_png.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: frame_text PNG X0 Y0 X1 Y1\n");
        return 2;
    }
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    if (!GsPngRead(argv[1], w, h, rgba, error)) {
        std::fprintf(stderr, "frame_text: %s\n", error.c_str());
        return 1;
    }
    const int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]);
    const int x1 = std::min(std::atoi(argv[4]), static_cast<int>(w)),
              y1 = std::min(std::atoi(argv[5]), static_cast<int>(h));
    if (x0 < 0 || y0 < 0 || x1 <= x0 || y1 <= y0) {
        std::fprintf(stderr, "frame_text: empty region\n");
        return 2;
    }
    const int rw = x1 - x0, rh = y1 - y0;
    std::vector<int> luma(static_cast<size_t>(rw) * rh);
    int histogram[256] = {};
    for (int y = 0; y < rh; y++)
        for (int x = 0; x < rw; x++) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y0 + y) * w + x0 + x) * 4];
            const int l = (p[0] * 3 + p[1] * 6 + p[2]) / 10;
            luma[static_cast<size_t>(y) * rw + x] = l;
            histogram[l]++;
        }
    int background = 0;
    for (int l = 1; l < 256; l++)
        if (histogram[l] > histogram[background]) background = l;
    // Light text on dark, or dark text on light.
    const bool dark_ink = background >= 128;
    int farthest = background;
    for (int l : luma) farthest = dark_ink ? std::min(farthest, l) : std::max(farthest, l);
    const int contrast = dark_ink ? background - farthest : farthest - background;
    // A third of the way from the background to the farthest pixel, and
    // clearly away from the background: dim text counts, a gradient does not.
    const int step = std::max(contrast / 3, 12);
    auto ink = [&](int x, int y) {
        const int l = luma[static_cast<size_t>(y) * rw + x];
        return dark_ink ? l < background - step : l > background + step;
    };
    int glyphs = 0, widest = 0;
    std::set<std::string> shapes;
    for (int y = 0; y < rh;) {
        auto row_has_ink = [&](int yy) {
            for (int x = 0; x < rw; x++)
                if (ink(x, yy)) return true;
            return false;
        };
        if (!row_has_ink(y)) {
            y++;
            continue;
        }
        int top = y;
        while (y < rh && row_has_ink(y)) y++;
        const int bottom = y;
        for (int x = 0; x < rw;) {
            auto col_has_ink = [&](int xx) {
                for (int yy = top; yy < bottom; yy++)
                    if (ink(xx, yy)) return true;
                return false;
            };
            if (!col_has_ink(x)) {
                x++;
                continue;
            }
            const int left = x;
            while (x < rw && col_has_ink(x)) x++;
            std::string shape = std::to_string(x - left) + ":";
            for (int yy = top; yy < bottom; yy++)
                for (int xx = left; xx < x; xx++) shape += ink(xx, yy) ? '#' : '.';
            shapes.insert(shape);
            glyphs++;
            if (x - left > widest) widest = x - left;
        }
    }
    std::printf("glyphs %d shapes %zu widest %d contrast %d\n", glyphs, shapes.size(), widest, contrast);
    return 0;
}
