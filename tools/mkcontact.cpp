// Writes a contact sheet of dumped frames: one PNG with a grid of
// thumbnails, each a quarter of its frame's size and labelled with the frame
// number its file name carries (game --dump-frames names them
// "frameNNNNNN.png"). scripts/run.sh makes one of a headless run's frames.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gs/gs_png.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mkcontact OUT.png COLUMNS FRAME.png...\n"
    "  write a grid of the frames' thumbnails (a quarter of their size, COLUMNS\n"
    "  to a row, labelled with the number in each file's name) into OUT.png\n";

constexpr int SCALE = 4;     // a thumbnail is 1/SCALE of its frame each way
constexpr int GAP = 4;       // pixels between thumbnails
constexpr int LABEL_H = 14;  // the label's strip under a thumbnail
constexpr int DOT = 2;       // pixels of one dot of the label's digits

// Digits 0-9 as 3 x 5 dots, one row of three bits a line, top first.
constexpr uint8_t DIGITS[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// The number in a file name's last path part, leading zeros dropped ("" if none).
std::string FrameNumber(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string digits;
    for (char c : name)
        if (c >= '0' && c <= '9') digits += c;
        else if (!digits.empty()) break;
    const size_t first = digits.find_first_not_of('0');
    return digits.empty() ? digits : first == std::string::npos ? "0" : digits.substr(first);
}

struct Sheet {
    uint32_t w, h;
    std::vector<uint8_t> rgba;
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        if (x < 0 || y < 0 || x >= static_cast<int>(w) || y >= static_cast<int>(h)) return;
        uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = 255;
    }
};

void DrawLabel(Sheet& s, int x, int y, const std::string& text) {
    for (char c : text) {
        const uint8_t* glyph = DIGITS[c - '0'];
        for (int row = 0; row < 5; row++)
            for (int col = 0; col < 3; col++)
                if (glyph[row] & (4 >> col))
                    for (int dy = 0; dy < DOT; dy++)
                        for (int dx = 0; dx < DOT; dx++) s.Set(x + col * DOT + dx, y + row * DOT + dy, 255, 255, 255);
        x += 4 * DOT;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    if (argc < 4) return ToolBadArgs("mkcontact", "an output, a column count and at least one frame are needed", USAGE);
    const std::string out = argv[1];
    if (!ToolOutputNameOk(out)) return ToolBadArgs("mkcontact", "'" + out + "' is not a file name", USAGE);
    uint32_t columns = 0;
    if (!ToolParseU32(argv[2], columns) || columns == 0 || columns > 64)
        return ToolBadArgs("mkcontact", "COLUMNS must be 1 to 64", USAGE);
    // Every cell takes the largest frame's thumbnail size.
    struct Frame {
        uint32_t w = 0, h = 0;
        std::vector<uint8_t> rgba;
        std::string label;
    };
    std::vector<Frame> frames(static_cast<size_t>(argc - 3));
    uint32_t cell_w = 0, cell_h = 0;
    for (size_t i = 0; i < frames.size(); i++) {
        std::string error;
        Frame& f = frames[i];
        if (!GsPngRead(argv[3 + i], f.w, f.h, f.rgba, error)) {
            std::fprintf(stderr, "mkcontact: %s\n", error.c_str());
            return 1;
        }
        f.label = FrameNumber(argv[3 + i]);
        cell_w = std::max(cell_w, f.w / SCALE);
        cell_h = std::max(cell_h, f.h / SCALE);
    }
    const uint32_t cols = std::min<uint32_t>(columns, static_cast<uint32_t>(frames.size()));
    const uint32_t rows = static_cast<uint32_t>((frames.size() + cols - 1) / cols);
    Sheet sheet{GAP + cols * (cell_w + GAP), GAP + rows * (cell_h + LABEL_H + GAP), {}};
    sheet.rgba.assign(static_cast<size_t>(sheet.w) * sheet.h * 4, 0);
    for (size_t i = 0; i < sheet.rgba.size(); i += 4) sheet.rgba[i + 3] = 255;
    for (size_t i = 0; i < frames.size(); i++) {
        const Frame& f = frames[i];
        const int x0 = GAP + static_cast<int>(i % cols * (cell_w + GAP));
        const int y0 = GAP + static_cast<int>(i / cols * (cell_h + LABEL_H + GAP));
        // Each thumbnail pixel is the mean of its SCALE x SCALE block.
        for (uint32_t y = 0; y < f.h / SCALE; y++)
            for (uint32_t x = 0; x < f.w / SCALE; x++) {
                unsigned sum[3] = {};
                for (int dy = 0; dy < SCALE; dy++)
                    for (int dx = 0; dx < SCALE; dx++) {
                        const uint8_t* p = &f.rgba[((static_cast<size_t>(y) * SCALE + dy) * f.w + x * SCALE + dx) * 4];
                        for (int c = 0; c < 3; c++) sum[c] += p[c];
                    }
                constexpr unsigned N = SCALE * SCALE;
                sheet.Set(x0 + static_cast<int>(x), y0 + static_cast<int>(y), static_cast<uint8_t>(sum[0] / N),
                          static_cast<uint8_t>(sum[1] / N), static_cast<uint8_t>(sum[2] / N));
            }
        DrawLabel(sheet, x0, y0 + static_cast<int>(cell_h) + 2, f.label);
    }
    GsPicture picture;
    picture.width = sheet.w;
    picture.height = sheet.h;
    picture.rgba = std::move(sheet.rgba);
    std::string error;
    if (!GsPngWrite(out, picture, error)) {
        std::fprintf(stderr, "mkcontact: %s\n", error.c_str());
        return 1;
    }
    std::printf("mkcontact: wrote %s (%zu frames)\n", out.c_str(), frames.size());
    return 0;
}
