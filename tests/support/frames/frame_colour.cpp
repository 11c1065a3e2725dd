// Counts the ember-coloured pixels of a region of a displayed frame (a PNG
// from game --dump-frames), for the end-to-end test of the demo disc's map
// effects:
//
//   frame_colour PNG X0 Y0 X1 Y1 [rain | rune | red | white | mark | gauge | dark | flare | vivid]
//
// An ember pixel is bright and warm: red high and at least 0.8 of green,
// blue under half of green (embers are added to the picture, so over the
// green ground they turn yellow; the ground itself has red near half its
// green, red and pink units blue above half their green). It prints
// "ember N of M": N such pixels among the M of the region. With "rain" it
// counts the rain's pixels instead, for a region of the dark sky: blue
// clearly above red and not below green ("rain N of M"). With "rune" it
// counts a rune's cell sparks: bright pale blue, blue high, well above red
// and not below green ("rune N of M"), which neither the dim rain streaks
// nor the ground, darkened or not, reach. With "red" it counts the red of
// the demo's enemy unit: red at least twice green and twice blue, also under
// a rune's darkening ("red N of M"). With "white" it counts near-white
// pixels, every channel at least 200, as a sword's untextured trail added
// over the dark sky or the unit shows ("white N of M"). With "mark" it
// counts a hit mark's magenta sparks: red and blue both high and green well
// below both, which the sparks keep when added over the blue hero, the
// green ground or the sky, and which no white, grey, red, blue or
// ember-coloured pixel reaches; only rain streaks over the red enemy come
// close, so a region for it leaves the enemy out ("mark N of M"). With
// "gauge" it counts the options menu's green volume bars: green high and
// well above red and blue ("gauge N of M"). With "dark" it counts near-black
// pixels, every channel at most 24, which neither the lit ground, its grid
// lines and border nor the glow-lit background of the battle map reach
// ("dark N of M"). With "flare" it counts a
// lens flare's pale teal: green clearly lit, blue under green but above 0.6
// of it, red under half of green, which the ground (blue well under half its
// green), rain and sparks (blue not under green) never reach ("flare N of M").
// With "vivid" it counts strongly saturated pixels, the widest channel at
// least 128 and 96 above the narrowest, as a test card's flat yellow, cyan
// and magenta blocks are and no dark backdrop or muted plate ("vivid N of
// M"). A second line gives "luminance L", the region's mean luminance (0 to
// 255, Rec. 601 weights), for the test of a rune cast's darkening.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gs/gs_png.h"

int main(int argc, char** argv) {
    const std::string mode = argc == 7 ? argv[6] : "ember";
    if ((argc != 6 && argc != 7) || (mode != "ember" && mode != "rain" && mode != "rune" && mode != "red" &&
                                       mode != "white" && mode != "mark" && mode != "gauge" && mode != "dark" &&
                                       mode != "flare" && mode != "vivid")) {
        std::fprintf(stderr, "usage: frame_colour PNG X0 Y0 X1 Y1 [rain | rune | red | white | mark | gauge | dark | flare | vivid]\n");
        return 2;
    }
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    if (!GsPngRead(argv[1], w, h, rgba, error)) {
        std::fprintf(stderr, "frame_colour: %s\n", error.c_str());
        return 1;
    }
    const int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]);
    const int x1 = std::min(std::atoi(argv[4]), static_cast<int>(w)),
              y1 = std::min(std::atoi(argv[5]), static_cast<int>(h));
    if (x0 < 0 || y0 < 0 || x1 <= x0 || y1 <= y0) {
        std::fprintf(stderr, "frame_colour: empty region\n");
        return 2;
    }
    int found = 0;
    double luma = 0.0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            const int r = p[0], g = p[1], b = p[2];
            const bool hit = mode == "rain"   ? b >= 16 && b >= r + 6 && b >= g
                             : mode == "rune" ? b >= 96 && b >= r + 24 && b >= g
                             : mode == "red"  ? r >= 96 && r >= 2 * g && r >= 2 * b
                             : mode == "white" ? r >= 200 && g >= 200 && b >= 200
                             : mode == "mark"  ? r >= 160 && b >= 160 && g + 64 <= std::min(r, b)
                             : mode == "gauge" ? g >= 150 && g >= r + 80 && g >= b + 60
                             : mode == "dark"  ? r <= 24 && g <= 24 && b <= 24
                             : mode == "flare" ? g >= 48 && b < g && 10 * b >= 6 * g && 2 * r < g
                             : mode == "vivid" ? std::max({r, g, b}) >= 128 && std::max({r, g, b}) >= std::min({r, g, b}) + 96
                                              : r >= 100 && 10 * r >= 8 * g && 2 * b < g;
            if (hit) found++;
            luma += 0.299 * r + 0.587 * g + 0.114 * b;
        }
    const int n = (x1 - x0) * (y1 - y0);
    std::printf("%s %d of %d\n", mode.c_str(), found, n);
    std::printf("luminance %.3f\n", luma / n);
    return 0;
}
