// Screen capture: BMP files of the displayed frame (and Z buffer) on the
// development host, decoded back to the pixels in GS memory; the two-field
// capture; the prefix and one-shot names.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cdvd/cd_host_dirs.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_mem.h"
#include "src/sys/s_vsync.h"
#include "zu/cd/zu_hd.h"
#include "zu/graph/zu_capture.h"
#include "zu/graph/zu_graphic.h"

#if ENGINE_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

constexpr uint32_t PAGE = 140;   // the display buffer, 0x46000 words

std::vector<uint8_t> slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// A plain decoder for what ordinary viewers read: a 24-bit bottom-up BMP into
// top-down 0xRRGGBB pixels. Empty when the header is not such a file.
struct Bmp {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> px;
};
Bmp decode(const std::vector<uint8_t>& b) {
    Bmp out;
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || le32(b, 2) != b.size() || le32(b, 10) != 54 ||
        le32(b, 14) != 40 || le16(b, 26) != 1 || le16(b, 28) != 24 || le32(b, 30) != 0)
        return out;
    uint32_t w = le32(b, 18), h = le32(b, 22), row = (3 * w + 3) & ~3u;
    if (54 + size_t{row} * h != b.size()) return out;
    out.width = w;
    out.height = h;
    out.px.resize(size_t{w} * h);
    for (uint32_t y = 0; y < h; y++) {
        const uint8_t* r = &b[54 + size_t{h - 1 - y} * row];
        for (uint32_t x = 0; x < w; x++) out.px[y * w + x] = r[3 * x + 2] << 16 | r[3 * x + 1] << 8 | r[3 * x];
    }
    return out;
}

// The display of a w x h buffer (w a multiple of 64 up to 640) at PAGE.
sceGsDispEnv disp_env(uint32_t w, uint32_t h, int psm) {
    sceGsDispEnv d{};
    d.pmode = 2;
    d.dispfb = GsDispFbValue(PAGE, w / 64, static_cast<uint64_t>(psm), 0, 0);
    d.display = GsDisplayValue(652, 50, 2560 / w - 1, 0, 2559, h - 1);
    return d;
}

// A picture where every pixel differs: 0xRRGGBB by position and a seed.
uint32_t colour(uint32_t x, uint32_t y, uint32_t seed) { return ((x * 7 + seed) & 0xff) << 16 | ((y * 5) & 0xff) << 8 | ((x ^ y) & 0xff); }

void fill32(uint32_t w, uint32_t h, uint32_t seed) {
    std::vector<uint32_t> px(size_t{w} * h);
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) {
            uint32_t c = colour(x, y, seed);
            px[y * w + x] = (c >> 16) | (c & 0xff00) | (c & 0xff) << 16 | 0x80000000u;   // R, G, B, A bytes
        }
    GsMemWriteRect(GS_PSMCT32, PAGE * 32, w / 64, 0, 0, w, h, px.data());
}

class Capture : public testing::Test {
protected:
    void SetUp() override {
        std::strcpy(dir_, "/tmp/capture_XXXXXX");
        ASSERT_TRUE(mkdtemp(dir_));
        CdHostSetHostDir(dir_);
        zuHdSelectDeviceName(0);
        zuSetCapturePrefix(nullptr);
        zuSetCaptureFileName(nullptr);
        sceGsResetGraph(0, 0, SCE_GS_DTV480P, 1);   // progressive
        GsMemInit();
    }
    void TearDown() override {
        if (zuCaptureNext()) {
            // Let a pending second pass end so the next test starts clean.
            sceGsDispEnv d = disp_env(640, 2, GS_PSMCT32);
            zuCaptureScreen(&d, 0);
        }
        for (const std::string& f : Files()) unlink((std::string(dir_) + "/" + f).c_str());
        rmdir(dir_);
        CdHostSetHostDir("");
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        std::string cmd = std::string("ls ") + dir_;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, p)) names.emplace_back(line, std::strcspn(line, "\n"));
            pclose(p);
        }
        return names;
    }
    std::string Path(const std::string& name) const { return std::string(dir_) + "/" + name; }
    // The number the next numbered capture takes, found by making one.
    int NextNumber() {
        sceGsDispEnv d = disp_env(640, 1, GS_PSMCT32);
        zuCaptureScreen(&d, 0);
        for (const std::string& f : Files()) {
            int n;
            if (std::sscanf(f.c_str(), "screen%d.bmp", &n) == 1) {
                unlink(Path(f).c_str());
                return n + 1;
            }
        }
        return -1;
    }
    char dir_[32];
};

TEST_F(Capture, ProgressiveFrameIsABmpOfTheDisplayedPixels) {
    fill32(640, 448, 3);
    int n = NextNumber();
    ASSERT_GE(n, 0);
    sceGsDispEnv d = disp_env(640, 448, GS_PSMCT32);
    zuCaptureScreen(&d, 0);
    char name[32];
    std::snprintf(name, sizeof name, "screen%02d.bmp", n);
    ASSERT_EQ(Files(), std::vector<std::string>{name});
    std::vector<uint8_t> bytes = slurp(Path(name));
    ASSERT_EQ(bytes.size(), 54u + 1920u * 448u);
    Bmp bmp = decode(bytes);
    ASSERT_EQ(bmp.width, 640u);
    ASSERT_EQ(bmp.height, 448u);
    for (uint32_t y = 0; y < 448; y++)
        for (uint32_t x = 0; x < 640; x++) ASSERT_EQ(bmp.px[y * 640 + x], colour(x, y, 3)) << x << "," << y;

    // An ordinary viewer's library reads it too.
    std::string cmd = "file -b " + Path(name);
    FILE* p = popen(cmd.c_str(), "r");
    char kind[256] = {};
    if (p) {
        std::fgets(kind, sizeof kind, p);
        pclose(p);
    }
    if (kind[0]) {
        EXPECT_NE(std::strstr(kind, "640 x 448 x 24"), nullptr) << kind;
    }
#if ENGINE_HAVE_SDL2
    SDL_Surface* s = SDL_LoadBMP(Path(name).c_str());
    ASSERT_NE(s, nullptr) << SDL_GetError();
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->w, 640);
    EXPECT_EQ(rgb->h, 448);
    for (int y : {0, 1, 200, 447}) {
        for (int x : {0, 5, 639}) {
            uint32_t v;
            std::memcpy(&v, static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 4, 4);
            EXPECT_EQ(v & 0xffffff, colour(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 3)) << x << "," << y;
        }
    }
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(s);
#endif
}

// Pixel formats of the frame buffer, and the Z buffer written first under
// the same number with a "z".
TEST_F(Capture, FormatsConvertToBlueGreenRed) {
    const uint32_t w = 320, h = 3;   // a row of 960 bytes needs no padding; width 320 pads nothing either
    struct Case {
        int psm;
        std::vector<uint8_t> stream;   // two pixels in the transfer stream's packing
        uint32_t want[2];
    } cases[] = {
        {GS_PSMCT32, {1, 2, 3, 4, 250, 251, 252, 253}, {0x010203, 0xfafbfc}},
        {GS_PSMCT24, {1, 2, 3, 250, 251, 252}, {0x010203, 0xfafbfc}},
        {GS_PSMCT16S, {0x1f | 0, 0x80 | (1 << 2), 0xff, 0x7f}, {0xf80008, 0xf8f8f8}},
    };
    for (const Case& c : cases) {
        GsMemInit();
        GsMemWriteRect(c.psm, PAGE * 32, w / 64, 0, 0, 2, 1, c.stream.data());
        int n = NextNumber();
        sceGsDispEnv d = disp_env(w, h, c.psm);
        zuCaptureScreen(&d, 0);
        char name[32];
        std::snprintf(name, sizeof name, "screen%02d.bmp", n);
        Bmp bmp = decode(slurp(Path(name)));
        ASSERT_EQ(bmp.width, w) << c.psm;
        EXPECT_EQ(bmp.px[0], c.want[0]) << c.psm;
        EXPECT_EQ(bmp.px[1], c.want[1]) << c.psm;
        unlink(Path(name).c_str());
    }

    // Z: 16-bit depth as low byte, high byte, 0, from where the display
    // layer keeps the Z buffer.
    VSyncCallbackInit();
    zuGraphicInit();
    const uint16_t z[2] = {0x1234, 0xfedc};
    GsMemWriteRect(GS_PSMZ16S, zuGraphicZBufferAddress() / 64, w / 64, 0, 0, 2, 1, z);
    fill32(w, h, 9);
    int n = NextNumber();
    sceGsDispEnv d = disp_env(w, h, GS_PSMCT32);
    zuCaptureScreen(&d, GS_PSMZ16S);
    VSyncCallbackQuit();
    char name[32], zname[32];
    std::snprintf(name, sizeof name, "screen%02d.bmp", n);
    std::snprintf(zname, sizeof zname, "screen%02dz.bmp", n);
    Bmp zb = decode(slurp(Path(zname)));
    ASSERT_EQ(zb.width, w);
    EXPECT_EQ(zb.px[0], 0x001234u);   // file bytes 34 12 00: blue 0x34, green 0x12, red 0
    EXPECT_EQ(zb.px[1], 0x00fedcu);
    Bmp fb = decode(slurp(Path(name)));
    ASSERT_EQ(fb.width, w);
    EXPECT_EQ(fb.px[w + 4], colour(4, 1, 9));
}

// A width whose rows need padding to four bytes: the padding is zero.
TEST_F(Capture, OneShotNameIsUsedOnceAndRowsArePadded) {
    fill32(64, 2, 1);
    int n = NextNumber();
    zuSetCaptureFileName("title");
    sceGsDispEnv d = disp_env(640, 2, GS_PSMCT32);
    // 2560 / 7 clocks: a 365-pixel line, whose 1,095 bytes pad to 1,096.
    d.display = GsDisplayValue(652, 50, 6, 0, 2559, 1);
    zuCaptureScreen(&d, 0);
    zuCaptureScreen(&d, 0);
    char next[32];
    std::snprintf(next, sizeof next, "screen%02d.bmp", n);
    EXPECT_EQ(Files(), (std::vector<std::string>{next, "title.bmp"}));
    std::vector<uint8_t> bytes = slurp(Path("title.bmp"));
    ASSERT_EQ(bytes.size(), 54u + 1096u * 2u);
    EXPECT_EQ(bytes[54 + 1095], 0);
    Bmp bmp = decode(bytes);
    ASSERT_EQ(bmp.width, 365u);
    EXPECT_EQ(bmp.px[1 * 365 + 10], colour(10, 1, 1));
}

// Interlaced frame mode: one field per call, merged into twice the height.
TEST_F(Capture, TwoFieldsMergeIntoOneImage) {
    sceGsResetGraph(0, SCE_GS_INTERLACE, SCE_GS_NTSC, SCE_GS_FRAME);
    const uint32_t w = 320, h = 8;   // DH + 1 = 16 lines: 8 per field
    sceGsDispEnv d = disp_env(w, 2 * h, GS_PSMCT32);
    int field = static_cast<int>((GsPrivRead(GS_CSR) >> 13) & 1);
    fill32(w, h, 1);
    zuCaptureScreen(&d, 0);
    EXPECT_EQ(zuCaptureNext(), 1);
    ASSERT_EQ(Files(), std::vector<std::string>{"screen__.tmp"});
    fill32(w, h, 2);
    zuCaptureScreen(&d, 0);
    EXPECT_EQ(zuCaptureNext(), 0);
    std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 1u);
    Bmp bmp = decode(slurp(Path(files[0])));
    ASSERT_EQ(bmp.width, w);
    ASSERT_EQ(bmp.height, 2 * h);
    // Rows are written bottom-up; the first field's row goes first when it
    // was field 0, so it ends up below the second field's.
    uint32_t upper = field == 0 ? 2 : 1, lower = field == 0 ? 1 : 2;
    for (uint32_t y = 0; y < h; y++) {
        EXPECT_EQ(bmp.px[(2 * y) * w + 7], colour(7, y, upper)) << y;
        EXPECT_EQ(bmp.px[(2 * y + 1) * w + 7], colour(7, y, lower)) << y;
    }
}

TEST_F(Capture, ShortTemporaryFileLeavesBlackRows) {
    sceGsResetGraph(0, SCE_GS_INTERLACE, SCE_GS_NTSC, SCE_GS_FRAME);
    const uint32_t w = 320, h = 4;
    sceGsDispEnv d = disp_env(w, 2 * h, GS_PSMCT32);
    fill32(w, h, 5);
    zuCaptureScreen(&d, 0);
    ASSERT_EQ(truncate(Path("screen__.tmp").c_str(), 960 + 10), 0);   // one row and a bit
    zuCaptureScreen(&d, 0);
    std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 1u);
    Bmp bmp = decode(slurp(Path(files[0])));
    ASSERT_EQ(bmp.height, 2 * h);
    int black = 0;
    for (uint32_t y = 0; y < 2 * h; y++) black += bmp.px[y * w + 100] == 0;
    EXPECT_GE(black, 3);
}

TEST_F(Capture, RefusedWidthAndMissingHostWriteNothing) {
    sceGsDispEnv d = disp_env(640, 4, GS_PSMCT32);
    d.display = GsDisplayValue(318, 50, 1, 0, 1279, 3);   // 1,280 pixels a line
    zuCaptureScreen(&d, 0);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(zuCaptureNext(), 0);

    CdHostSetHostDir("");
    d = disp_env(640, 4, GS_PSMCT32);
    zuCaptureScreen(&d, 0);   // the open fails; nothing else happens
    CdHostSetHostDir(dir_);
    EXPECT_TRUE(Files().empty());
}

TEST_F(Capture, PrefixIsBoundedToSafeNameCharacters) {
    zuSetCapturePrefix("run_1-A");
    EXPECT_STREQ(zuCapturePrefix(), "run_1-A");
    fill32(64, 1, 0);
    sceGsDispEnv d = disp_env(640, 1, GS_PSMCT32);
    zuCaptureScreen(&d, 0);
    std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("run_1-Ascreen", 0), 0u) << files[0];
    unlink(Path(files[0]).c_str());

    const std::string longest(31, 'p');
    zuSetCapturePrefix(longest.c_str());
    EXPECT_EQ(zuCapturePrefix(), longest);
    for (const char* bad : {"../up", "a/b", "a b", "host0:x", "x.y", "ppppppppppppppppppppppppppppppppp"}) {
        zuSetCapturePrefix("ok");
        testing::internal::CaptureStderr();
        zuSetCapturePrefix(bad);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(zuCapturePrefix(), "") << bad;
        EXPECT_NE(said.find("refused"), std::string::npos) << bad;
    }
    const std::string too_long(64, 'n');
    for (const char* bad : {"", "../x", "a\\b", too_long.c_str()}) {
        testing::internal::CaptureStderr();
        zuSetCaptureFileName(bad);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos) << bad;
    }
    zuSetCapturePrefix(nullptr);
    EXPECT_STREQ(zuCapturePrefix(), "");
}

}  // namespace
