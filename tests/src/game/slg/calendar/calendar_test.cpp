// The calendar plate: what it copies (textures, source and target
// rectangles) and what it prints (number, place, font, alignment), by day
// type and size, and the band's 64-frame animation.
#include <gtest/gtest.h>

#include <cstdarg>
#include <vector>

#include "src/game/g_font.h"
#include "src/game/g_rcpk.h"
#include "src/game/slg/slg_calendar.h"
#include "zu/graph/zu_graphic.h"

namespace {

struct Copy {
    u_int tex;
    rcRect src, dst;
};
struct Print {
    int number, x, y, font, right;
};
std::vector<Copy> copies;
std::vector<Print> prints;

bool operator==(const rcRect& a, const rcRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

}  // namespace

extern "C" {
void __wrap__Z16gRcPkTexDrawRectP13sceVif1PacketPK6rcRectjS3_fi(sceVif1Packet*, const rcRect* dst, u_int tex,
                                                               const rcRect* src, float, int) {
    copies.push_back({tex, *src, *dst});
}
void __wrap__Z10GFontPrintP9GFontWorkPKcz(GFontWork* gfw, const char* format, ...) {
    // The format is the plate's own "%-d": one int follows.
    va_list ap;
    va_start(ap, format);
    const int n = va_arg(ap, int);
    va_end(ap);
    prints.push_back({n, gfw->pos.x / 16 - zuGraphicDrawX0(), gfw->pos.y / 16 - zuGraphicDrawY0(), gfw->font_type,
                      GFontGetFlag(gfw, GFONT_FLAG_RIGHT) ? 1 : 0});
}
void __wrap__Z9SprPkInitiiPvPoiS0_i(int, int, void*, u_long128*, int, u_long128*, int) {}
void __wrap__Z9SprPkExecv() {}
}  // extern "C"

namespace {

void Draw(int month, int date, int day_type, int size) {
    copies.clear();
    prints.clear();
    SlgCalendar_Draw(100, 50, month, date, day_type, size);
}

TEST(Calendar, SmallAndLargePlatesByDayType) {
    Draw(12, 3, 2, 0);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0].tex, 16580u);   // the band of day type 2, 120 x 32
    EXPECT_TRUE(copies[0].dst == (rcRect{116, 50, 120, 32}));
    EXPECT_EQ(copies[1].tex, 16468u);   // the small icon, 32 x 32
    EXPECT_TRUE(copies[1].dst == (rcRect{100, 50, 32, 32}));
    EXPECT_EQ(copies[2].tex, 17175u);   // the slash, 40 x 40
    EXPECT_TRUE(copies[2].dst == (rcRect{164, 46, 40, 40}));
    ASSERT_EQ(prints.size(), 2u);
    // The month ends at the same right edge whatever its digits; the day
    // starts at a fixed left edge.
    EXPECT_EQ(prints[0].number, 12);
    EXPECT_EQ(prints[0].x, 172);
    EXPECT_EQ(prints[0].right, 1);
    EXPECT_EQ(prints[0].font, 12);
    EXPECT_EQ(prints[1].x, 196);
    EXPECT_EQ(prints[1].right, 0);

    Draw(1, 30, 5, 1);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0].tex, 16579u);
    EXPECT_TRUE(copies[0].dst == (rcRect{132, 58, 120, 56}));
    EXPECT_EQ(copies[1].tex, 16467u);
    EXPECT_TRUE(copies[1].dst == (rcRect{100, 50, 72, 72}));
    EXPECT_EQ(copies[2].tex, 16505u);
    EXPECT_TRUE(copies[2].dst == (rcRect{164, 50, 56, 64}));
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].x, 192);
    EXPECT_EQ(prints[0].right, 1);
    EXPECT_EQ(prints[1].font, 13);
    EXPECT_EQ(prints[1].y, 66);

    for (int day_type : {0, 6, -1}) {   // no day: slash and numbers only
        Draw(3, 4, day_type, 0);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].tex, 17175u);
        EXPECT_EQ(prints.size(), 2u);
    }
}

TEST(Calendar, TheBandWalksItsSheetAndRepeatsEvery64Frames) {
    Draw(1, 1, 1, 0);
    const rcRect first = copies[0].src;
    for (int f = 1; f <= 64; f++) {
        SlgCalendar_Update();
        Draw(1, 1, 1, 0);
        if (f == 9) {
            EXPECT_EQ(copies[0].src.x, static_cast<short>((first.x / 32 + 9) % 8 * 32 % 256));
        }
    }
    EXPECT_TRUE(copies[0].src == first);
    EXPECT_EQ(copies[0].src.w, 32);
    EXPECT_EQ(copies[0].src.h, 32);
}

}  // namespace
