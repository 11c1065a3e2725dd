// Says whether displayed frames (PNGs from game --dump-frames) show a
// picture of a test movie (tools/lib/pss_builder.h) stretched over the whole
// frame, for the end-to-end test of the movie player:
//
//   frame_blocks MOVIE_W MOVIE_H PNG...
//
// Each of the movie's 16 x 16 blocks covers a rectangle of the frame; the
// mean colour of its inner part (clear of the edges, where the stretch
// filters and the display's flicker filter blend neighbours) is compared with
// the block's source colour. The first block row carries the picture's number
// in binary, read back first. For each PNG, in order, it prints "PNG picture
// N" when every block is within the tolerance, else "PNG none worst D" (D:
// the largest difference of a channel's mean from its source, 0 to 255).
// Exits with 0, or 2 on bad arguments or a PNG it cannot read. One run
// checks a whole sequence: the checker's start-up was most of the test's
// time when it ran once a frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gs/gs_png.h"
#include "tools/lib/pss_builder.h"

namespace {

// Decoding (within 3), the 16-bit display's dither and the stretch leave the
// means of a block well within this; the palette's colours lie farther apart.
constexpr int TOLERANCE = 12;

struct Mean {
    int r, g, b;
};

}  // namespace

namespace {

// The picture FILE shows (-1 for none) and the largest difference found.
bool CheckFrame(const char* file, int mw, int mh, int& picture, int& worst) {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    if (!GsPngRead(file, w, h, rgba, error)) {
        std::fprintf(stderr, "frame_blocks: %s\n", error.c_str());
        return false;
    }
    const int bw = mw / 16, bh = mh / 16;
    // A block's rectangle in the frame, less a quarter of it on every side.
    auto mean = [&](int bx, int by) {
        const int x0 = static_cast<int>(w) * bx / bw, x1 = static_cast<int>(w) * (bx + 1) / bw;
        const int y0 = static_cast<int>(h) * by / bh, y1 = static_cast<int>(h) * (by + 1) / bh;
        const int mx = (x1 - x0) / 4, my = (y1 - y0) / 4;
        long sum[3] = {}, n = 0;
        for (int y = y0 + my; y < y1 - my; y++)
            for (int x = x0 + mx; x < x1 - mx; x++) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                for (int c = 0; c < 3; c++) sum[c] += p[c];
                n++;
            }
        return Mean{static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
    };
    picture = 0;
    for (int bx = 0; bx < std::min(bw, 16); bx++) {
        const Mean m = mean(bx, 0);
        if (m.r + m.g + m.b > 3 * 128) picture |= 1 << bx;
    }
    worst = 0;
    for (int by = 0; by < bh; by++)
        for (int bx = 0; bx < bw; bx++) {
            const Mean m = mean(bx, by);
            const uint32_t c = mk::MovieBlockColour(bx, by, picture);
            const int want[3] = {static_cast<int>(c >> 16 & 255), static_cast<int>(c >> 8 & 255),
                                 static_cast<int>(c & 255)};
            const int got[3] = {m.r, m.g, m.b};
            for (int i = 0; i < 3; i++) worst = std::max(worst, std::abs(got[i] - want[i]));
        }
    if (worst > TOLERANCE) picture = -1;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: frame_blocks MOVIE_W MOVIE_H PNG...\n");
        return 2;
    }
    const int mw = std::atoi(argv[1]), mh = std::atoi(argv[2]);
    if (mw < 16 || mh < 16 || mw % 16 || mh % 16) {
        std::fprintf(stderr, "frame_blocks: the movie's size must be whole 16 x 16 blocks\n");
        return 2;
    }
    for (int a = 3; a < argc; a++) {
        int picture = -1, worst = 0;
        if (!CheckFrame(argv[a], mw, mh, picture, worst)) return 2;
        if (picture >= 0)
            std::printf("%s picture %d\n", argv[a], picture);
        else
            std::printf("%s none worst %d\n", argv[a], worst);
    }
    return 0;
}
