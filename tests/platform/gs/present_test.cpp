// The display: both read circuits, their blend, magnification and formats,
// the picture handed out at each display switch, and PNG files of it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gs/gif.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_png.h"
#include "platform/gs/gs_present.h"
#include "platform/gs/gs_regs.h"
#include "tests/zu/graph/display/display_fixture.h"

namespace {

constexpr uint32_t W = 8, H = 4;
constexpr uint32_t PAGE_A = 0, PAGE_B = 8;   // 2048-word pages

uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// A W x H PSMCT32 picture whose every pixel differs: red from x, green from y.
std::vector<uint32_t> gradient(uint32_t blue, uint32_t alpha) {
    std::vector<uint32_t> px(W * H);
    for (uint32_t y = 0; y < H; y++)
        for (uint32_t x = 0; x < W; x++) px[y * W + x] = rgba(x * 30, y * 60, blue, alpha);
    return px;
}

void put(uint32_t page, const std::vector<uint32_t>& px) {
    GsMemWriteRect(GS_PSMCT32, page * 32, 1, 0, 0, W, H, px.data());
}

// A circuit showing the W x H buffer at `page` 4 clocks a pixel, at (dx, dy).
uint64_t display(uint64_t dx, uint64_t dy, uint64_t magh = 3, uint64_t magv = 0) {
    return GsDisplayValue(dx, dy, magh, magv, W * (magh + 1) - 1, H * (magv + 1) - 1);
}
uint64_t dispfb(uint32_t page, int psm = GS_PSMCT32, uint64_t dbx = 0, uint64_t dby = 0) {
    return GsDispFbValue(page, 1, static_cast<uint64_t>(psm), dbx, dby);
}

uint32_t at(const GsPicture& p, uint32_t x, uint32_t y) {
    const uint8_t* q = &p.rgba[(size_t{y} * p.width + x) * 4];
    return rgba(q[0], q[1], q[2], q[3]);
}
uint32_t rgb(uint32_t v) { return v & 0xffffff; }
uint32_t mix(uint32_t over, uint32_t under, uint32_t a) {
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8)
        out |= (((over >> s & 0xff) * a + (under >> s & 0xff) * (255 - a) + 127) / 255) << s;
    return out;
}

struct Display : testing::Test {
    std::vector<uint32_t> a = gradient(0x10, 0x40), b = gradient(0xf0, 0x80);
    void SetUp() override {
        GsMemInit();
        put(PAGE_A, a);
        put(PAGE_B, b);
    }
    GsPicture read(const GsDisplayRegs& regs) {
        GsPicture p;
        GsPresentRead(regs, p);
        return p;
    }
};

TEST_F(Display, OneCircuitShowsItsBufferPixelForPixel) {
    GsDisplayRegs r{};
    r.pmode = 2 | 0xff << 8;
    r.dispfb2 = dispfb(PAGE_B);
    r.display2 = display(652, 50);
    r.bgcolor = 0x123456;
    GsPicture p = read(r);
    ASSERT_EQ(p.width, W);
    ASSERT_EQ(p.height, H);
    for (uint32_t y = 0; y < H; y++)
        for (uint32_t x = 0; x < W; x++) ASSERT_EQ(rgb(at(p, x, y)), rgb(b[y * W + x])) << x << "," << y;
}

// The system's interlaced scheme: the same buffer through both circuits, the
// first one line lower, blended at ALP 0x96. The top line has only circuit 2.
TEST_F(Display, InterlacedSchemeBlendsEachLineWithTheOneAbove) {
    GsDisplayRegs r{};
    r.pmode = 0x9620 | 3;
    r.smode2 = 1;
    r.dispfb1 = r.dispfb2 = dispfb(PAGE_A);
    r.display2 = display(652, 50);
    r.display1 = display(652, 51);
    GsPicture p = read(r);
    ASSERT_EQ(p.width, W);
    ASSERT_EQ(p.height, H);
    EXPECT_TRUE(p.interlaced);
    for (uint32_t x = 0; x < W; x++) {
        EXPECT_EQ(rgb(at(p, x, 0)), rgb(a[x]));
        for (uint32_t y = 1; y < H; y++)
            EXPECT_EQ(rgb(at(p, x, y)), mix(a[(y - 1) * W + x], a[y * W + x], 0x96)) << x << "," << y;
    }
}

// How PMODE merges the circuits, on one pixel: circuit 1 shows a, circuit 2 b.
TEST_F(Display, PmodeSelectsBlendValueBackgroundAndOutputAlpha) {
    const uint32_t bg = 0x204060;
    const uint32_t pa = a[5], pb = b[5];   // pixel (5, 0)
    struct Case {
        const char* what;
        uint64_t pmode;
        uint32_t want;
        uint32_t alpha;
    } cases[] = {
        {"fixed value over circuit 2", 3 | 1 << 5 | 0x40 << 8, mix(pa, pb, 0x40), 0x40},
        {"pixel alpha over circuit 2", 3 | 0xff << 8, mix(pa, pb, 0x40), 0x40},
        {"fixed value over the background", 3 | 1 << 5 | 1 << 7 | 0x80 << 8, mix(pa, bg, 0x80), 0x40},
        {"alpha from circuit 2", 3 | 1 << 5 | 1 << 6 | 0xff << 8, rgb(pa), 0x80},
        {"circuit 1 alone over the background", 1 | 1 << 5 | 0x80 << 8, mix(pa, bg, 0x80), 0x40},
        {"circuit 2 alone", 2, rgb(pb), 0},
        {"display off", 0, 0, 0},
    };
    for (const Case& c : cases) {
        GsDisplayRegs r{};
        r.pmode = c.pmode;
        r.dispfb1 = dispfb(PAGE_A);
        r.dispfb2 = dispfb(PAGE_B);
        r.display1 = r.display2 = display(652, 50);
        r.bgcolor = bg;
        GsPicture p = read(r);
        EXPECT_EQ(rgb(at(p, 5, 0)), c.want) << c.what;
        EXPECT_EQ(at(p, 5, 0) >> 24, c.alpha) << c.what;
    }
}

// Circuit 1 at half the horizontal resolution and twice the lines per pixel,
// over circuit 2: each of its pixels covers two by two of the picture's.
TEST_F(Display, MagnificationPlacesEachCircuitOnTheScreen) {
    GsDisplayRegs r{};
    r.pmode = 3 | 1 << 5 | 0xff << 8;   // circuit 1 shows fully where it lies
    r.dispfb1 = dispfb(PAGE_A);
    r.dispfb2 = dispfb(PAGE_B);
    r.display2 = display(100, 10);
    // Half as wide and high in pixels, same screen size.
    r.display1 = GsDisplayValue(100, 10, 7, 1, W * 4 - 1, H - 1);
    GsPicture p = read(r);
    ASSERT_EQ(p.width, W);
    ASSERT_EQ(p.height, H);
    for (uint32_t y = 0; y < H; y++)
        for (uint32_t x = 0; x < W; x++) EXPECT_EQ(rgb(at(p, x, y)), rgb(a[(y / 2) * W + x / 2])) << x << "," << y;

    // Circuit 1 moved right by two circuit-2 pixels (8 clocks) and down a line:
    // left of and above it, circuit 2 shows alone.
    r.display1 = GsDisplayValue(108, 11, 3, 0, W * 4 - 1, H - 1);
    p = read(r);
    EXPECT_EQ(rgb(at(p, 1, 2)), rgb(b[2 * W + 1]));
    EXPECT_EQ(rgb(at(p, 4, 0)), rgb(b[4]));
    EXPECT_EQ(rgb(at(p, 4, 3)), rgb(a[2 * W + 2]));
}

TEST_F(Display, BufferOffsetAndSixteenAndTwentyFourBitFormats) {
    // DBX/DBY pick the rectangle's corner in the buffer.
    GsDisplayRegs r{};
    r.pmode = 2;
    r.dispfb2 = dispfb(PAGE_A, GS_PSMCT32, 3, 1);
    r.display2 = GsDisplayValue(0, 0, 3, 0, 4 * 2 - 1, 1);
    GsPicture p = read(r);
    ASSERT_EQ(p.width, 2u);
    EXPECT_EQ(rgb(at(p, 0, 0)), rgb(a[1 * W + 3]));
    EXPECT_EQ(rgb(at(p, 1, 1)), rgb(a[2 * W + 4]));

    // 16 bits: five-bit channels widened by eight.
    const uint16_t px16[2] = {0x8000 | 31 | 16 << 5 | 1 << 10, 0x7fff};
    GsMemWriteRect(GS_PSMCT16S, PAGE_B * 32, 1, 0, 0, 2, 1, px16);
    r.dispfb2 = dispfb(PAGE_B, GS_PSMCT16S);
    r.display2 = GsDisplayValue(0, 0, 3, 0, 7, 0);
    p = read(r);
    EXPECT_EQ(rgb(at(p, 0, 0)), rgba(248, 128, 8, 0));
    EXPECT_EQ(rgb(at(p, 1, 0)), rgba(248, 248, 248, 0));

    const uint8_t px24[6] = {1, 2, 3, 250, 251, 252};
    GsMemWriteRect(GS_PSMCT24, PAGE_B * 32, 1, 0, 0, 2, 1, px24);
    r.dispfb2 = dispfb(PAGE_B, GS_PSMCT24);
    p = read(r);
    EXPECT_EQ(rgb(at(p, 0, 0)), rgba(1, 2, 3, 0));
    EXPECT_EQ(rgb(at(p, 1, 0)), rgba(250, 251, 252, 0));
}

struct Seen {
    int calls = 0;
    uint32_t count = 0;
    GsPicture picture;
};

void remember(const GsPicture& p, uint32_t count, void* data) {
    auto* s = static_cast<Seen*>(data);
    s->calls++;
    s->count = count;
    s->picture = p;
}

TEST_F(Display, EachDisplaySwitchHandsOutThePictureOnlyToASink) {
    Seen seen;
    GsPrivWrite(GS_PMODE, 2);
    GsPrivWrite(GS_DISPFB2, dispfb(PAGE_B));
    GsPrivWrite(GS_DISPLAY2, display(652, 50));
    GsPrivWrite(GS_DISPFB1, dispfb(PAGE_A));   // no sink: nothing read
    GsPresentSetSink(remember, &seen);
    GsPrivWrite(GS_DISPLAY1, display(652, 50));   // not a switch
    EXPECT_EQ(seen.calls, 0);
    GsPrivWrite(GS_DISPFB1, dispfb(PAGE_A));
    GsPresentSetSink(nullptr, nullptr);
    GsPrivWrite(GS_DISPFB1, dispfb(PAGE_A));
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.count, GsDisplaySwitchCount() - 1);
    ASSERT_EQ(seen.picture.width, W);
    EXPECT_EQ(rgb(at(seen.picture, 7, 3)), rgb(b[3 * W + 7]));
}

TEST_F(Display, PngFilesDecodeToThePicture) {
    GsDisplayRegs r{};
    r.pmode = 0x9620 | 3;
    r.dispfb1 = r.dispfb2 = dispfb(PAGE_A);
    r.display2 = display(652, 50);
    r.display1 = display(652, 51);
    GsPicture p = read(r);

    char dir[] = "/tmp/present_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string path = std::string(dir) + "/f.png";
    std::string error;
    ASSERT_TRUE(GsPngWrite(path, p, error)) << error;
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(GsPngRead(path, w, h, back, error)) << error;
    ASSERT_EQ(w, p.width);
    ASSERT_EQ(h, p.height);
    for (size_t i = 0; i < back.size(); i++) ASSERT_EQ(back[i], (i % 4 == 3) ? 0xff : p.rgba[i]) << i;

    EXPECT_FALSE(GsPngWrite(std::string(dir) + "/missing/f.png", p, error));
    EXPECT_NE(error.find("missing/f.png"), std::string::npos) << error;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("not a png", f);
    std::fclose(f);
    EXPECT_FALSE(GsPngRead(path, w, h, back, error));
    unlink(path.c_str());
    rmdir(dir);
}

void keep(const GsPicture& p, uint32_t, void* data) { static_cast<std::vector<GsPicture>*>(data)->push_back(p); }

// The display layer's own frame: what the game drew is copied into the
// display buffer after a switch and shown by the next one.
class ShownFrames : public DisplayTest {};

TEST_F(ShownFrames, DrawnPictureIsShownTwoSwitchesLater) {
    struct Case {
        int mode;
        int tolerance;   // 16-bit display buffers are dithered
    } cases[] = {{7, 11}, {2, 0}};   // dither moves a channel by -4 ... 3, then 16 bits drop 3 bits
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GsDrawInit();
        Start(c.mode);
        std::vector<GsPicture> shown;
        GsPresentSetSink(keep, &shown);
        // The draw buffer: a colour on the left half, another on the right.
        std::vector<uint32_t> px(640 * 448);
        for (size_t i = 0; i < px.size(); i++) px[i] = (i % 640) < 320 ? rgba(200, 100, 50, 0x80) : rgba(16, 64, 240, 0x80);
        GsMemWriteRect(GS_PSMCT32, 0, 10, 0, 0, 640, 448, px.data());
        Swap();
        Swap();
        GsPresentSetSink(nullptr, nullptr);
        TaskPause();
        ASSERT_EQ(shown.size(), 2u);
        const GsPicture& p = shown[1];
        ASSERT_EQ(p.width, 640u);
        ASSERT_EQ(p.height, 448u);
        for (uint32_t y : {1u, 200u, 447u}) {
            for (uint32_t x : {0u, 319u, 320u, 639u}) {
                uint32_t want = x < 320 ? rgba(200, 100, 50, 0) : rgba(16, 64, 240, 0);
                uint32_t got = at(p, x, y);
                for (int s = 0; s < 24; s += 8)
                    EXPECT_NEAR(static_cast<int>(got >> s & 0xff), static_cast<int>(want >> s & 0xff), c.tolerance)
                        << x << "," << y;
            }
        }
        TaskQuit();
        TaskInit();
    }
}

// ---- Frame-hash regression: a fixed packet stream drawn and displayed ----

// Builds PACKED A+D and IMAGE packets for PATH3.
struct Stream {
    std::vector<uint64_t> q;
    void ad(std::vector<std::pair<int, uint64_t>> regs) {
        q.push_back(GifTagLo(static_cast<uint32_t>(regs.size()), 1, 0, 0, GIF_PACKED, 1));
        q.push_back(GIF_REG_AD);
        for (auto& r : regs) {
            q.push_back(r.second);
            q.push_back(static_cast<uint64_t>(r.first));
        }
    }
    // A host-to-local transfer of `bytes` (a multiple of 16) at block dbp.
    void image(uint32_t dbp, uint32_t dbw, int psm, uint32_t w, uint32_t h, const std::vector<uint8_t>& bytes) {
        ad({{GS_BITBLTBUF, (uint64_t{dbp} << 32) | (uint64_t{dbw} << 48) | (uint64_t(psm) << 56)},
            {GS_TRXPOS, 0},
            {GS_TRXREG, w | (uint64_t{h} << 32)},
            {GS_TRXDIR, 0}});
        q.push_back(GifTagLo(static_cast<uint32_t>(bytes.size() / 16), 1, 0, 0, GIF_IMAGE, 0));
        q.push_back(0);
        for (size_t i = 0; i < bytes.size(); i += 8) {
            uint64_t v = 0;
            std::memcpy(&v, &bytes[i], 8);
            q.push_back(v);
        }
    }
    void send() {
        GifPathWrite(GIF_PATH3, q.data(), q.size() / 2);
        q.clear();
    }
};

uint64_t xyz(uint32_t x, uint32_t y) { return (x * 16) | (uint64_t{y * 16} << 16); }
uint64_t colour(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0x80) { return r | g << 8 | b << 16 | uint64_t{a} << 24; }

// FNV-1a over the picture's size and colours.
uint64_t picture_hash(const GsPicture& p) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto eat = [&](uint8_t b) { h = (h ^ b) * 0x100000001b3ull; };
    for (int s = 0; s < 32; s += 8) eat(static_cast<uint8_t>(p.width >> s)), eat(static_cast<uint8_t>(p.height >> s));
    for (size_t i = 0; i < p.rgba.size(); i++)
        if (i % 4 != 3) eat(p.rgba[i]);
    return h;
}


// Four frames: a clear with a Gouraud triangle, a CLUT texture magnified by a
// sprite, a half-transparent sprite over it, and line strips; each shown by a
// display switch through circuit 2.
std::vector<GsPicture> replay_stream() {
    GsMemInit();
    GsDrawInit();
    GifReset();
    GsRegsReset();
    std::vector<GsPicture> shown;
    GsPresentSetSink(keep, &shown);
    GsPrivWrite(GS_PMODE, 2);
    GsPrivWrite(GS_DISPFB2, GsDispFbValue(0, 1, GS_PSMCT32, 0, 0));
    GsPrivWrite(GS_DISPLAY2, GsDisplayValue(652, 50, 3, 0, 64 * 4 - 1, 31));
    auto show = [] { GsPrivWrite(GS_DISPFB1, GsDispFbValue(0, 1, GS_PSMCT32, 0, 0)); };

    Stream s;
    s.ad({{GS_PRMODECONT, 1},
          {GS_FRAME_1, 0 | (1 << 16)},
          {GS_ZBUF_1, 8 | (uint64_t{1} << 32)},
          {GS_XYOFFSET_1, 0},
          {GS_SCISSOR_1, (uint64_t{63} << 16) | (uint64_t{31} << 48)},
          {GS_TEST_1, (1 << 16) | (1 << 17)},
          {GS_PRIM, GS_PRIM_SPRITE},
          {GS_RGBAQ, colour(10, 20, 30)},
          {GS_XYZ2, xyz(0, 0)},
          {GS_XYZ2, xyz(64, 32)},
          {GS_PRIM, GS_PRIM_TRI | 1 << 3},
          {GS_RGBAQ, colour(255, 0, 0)},
          {GS_XYZ2, xyz(4, 4)},
          {GS_RGBAQ, colour(0, 255, 0)},
          {GS_XYZ2, xyz(60, 8)},
          {GS_RGBAQ, colour(0, 0, 255)},
          {GS_XYZ2, xyz(20, 28)}});
    s.send();
    show();

    // An 8 x 8 PSMT8 texture at block 64 and its 256-entry CLUT at block 96.
    std::vector<uint8_t> texels(64), clut(1024);
    for (int i = 0; i < 64; i++) texels[i] = static_cast<uint8_t>(i * 4 + (i >> 3));
    for (int i = 0; i < 256; i++) {
        clut[i * 4 + 0] = static_cast<uint8_t>(i);
        clut[i * 4 + 1] = static_cast<uint8_t>(255 - i);
        clut[i * 4 + 2] = static_cast<uint8_t>(i * 3);
        clut[i * 4 + 3] = 0x80;
    }
    s.image(64, 1, GS_PSMT8, 8, 8, texels);
    s.image(96, 1, GS_PSMCT32, 16, 16, clut);
    uint64_t tex0 = 64 | (uint64_t{1} << 14) | (uint64_t{GS_PSMT8} << 20) | (uint64_t{3} << 26) | (uint64_t{3} << 30) |
                    (uint64_t{1} << 35) | (uint64_t{96} << 37) | (uint64_t{1} << 61);
    s.ad({{GS_TEXFLUSH, 0},
          {GS_TEX0_1, tex0},
          {GS_TEX1_1, 0},
          {GS_CLAMP_1, 0},
          {GS_PRIM, GS_PRIM_SPRITE | 1 << 4 | 1 << 8},
          {GS_UV, 0},
          {GS_XYZ2, xyz(16, 0)},
          {GS_UV, (8 * 16) | (uint64_t{8 * 16} << 16)},
          {GS_XYZ2, xyz(48, 32)}});
    s.send();
    show();

    s.ad({{GS_ALPHA_1, 0x44},   // (Cs - Cd) * As + Cd
          {GS_PRIM, GS_PRIM_SPRITE | 1 << 6},
          {GS_RGBAQ, colour(255, 255, 255, 0x40)},
          {GS_XYZ2, xyz(8, 8)},
          {GS_XYZ2, xyz(40, 24)}});
    s.send();
    show();

    s.ad({{GS_PRIM, GS_PRIM_LINESTRIP},
          {GS_RGBAQ, colour(250, 250, 0)},
          {GS_XYZ2, xyz(1, 1)},
          {GS_XYZ2, xyz(62, 30)},
          {GS_XYZ2, xyz(62, 1)},
          {GS_PRIM, GS_PRIM_POINT},
          {GS_XYZ2, xyz(32, 16)}});
    s.send();
    show();
    GsPresentSetSink(nullptr, nullptr);
    return shown;
}

TEST(FrameHash, RecordedPacketStreamShowsTheSameFrames) {
    std::vector<GsPicture> shown = replay_stream();
    ASSERT_EQ(shown.size(), 4u);
    if (getenv("FRAME_HASH_DUMP"))
        for (size_t i = 0; i < shown.size(); i++) {
            std::string e;
            GsPngWrite(std::string(getenv("FRAME_HASH_DUMP")) + "/frame" + std::to_string(i) + ".png", shown[i], e);
        }
    std::vector<uint64_t> got;
    for (const GsPicture& p : shown) {
        EXPECT_EQ(p.width, 64u);
        EXPECT_EQ(p.height, 32u);
        got.push_back(picture_hash(p));
    }
    // Each frame adds something: no two pictures are alike.
    for (size_t i = 1; i < got.size(); i++) EXPECT_NE(got[i], got[i - 1]) << i;
    // Replaying gives the same frames bit for bit.
    std::vector<GsPicture> again = replay_stream();
    ASSERT_EQ(again.size(), shown.size());
    for (size_t i = 0; i < shown.size(); i++) EXPECT_EQ(picture_hash(again[i]), got[i]) << i;

    // Stored when the drawing was checked by eye; a change of any pixel of
    // these frames shows here.
    const uint64_t want[] = {0x9c130fbcd93f8c89ull, 0xd92d7b8938ebba96ull, 0x947b588f9813b0a2ull, 0xeb5461ff55ab8552ull};
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_EQ(got[i], want[i]) << "frame " << i << " now hashes to 0x" << std::hex << got[i];
}

}  // namespace
