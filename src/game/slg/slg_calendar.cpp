/*
 * Draws a calendar plate by queueing sprites in one shared packet and then printing the numbers
 * through a shared font work. SlgCalendar_Draw opens the packet, adds band, icon and slash,
 * executes it and only then prints month and day. SlgCalendar_Update advances the counter that
 * selects the band's animation cell.
 */
#include "src/game/slg/slg_calendar.h"

#include "platform/ee/ee_addr.h"
#include "platform/pkt/libpkt.h"
#include "zu/zu_types.h"
#include "src/game/g_font.h"
#include "src/game/g_rcpk.h"
#include "src/sys/s_sprpk.h"
#include "zu/graph/zu_graphic.h"

namespace {

constexpr int SPR_BYTES = 0x1000, BUF_BYTES = 0x1000;
// Icons of day types 1..5, small and large; the band sheets (8 x 8 cells of
// 32 x 32, one per animation frame).
const int icon_small[5] = {16462, 16468, 16460, 16464, 16466};
const int icon_large[5] = {16463, 16469, 16461, 16465, 16467};
// Same day type order as the icon tables, since all three are indexed by day_type - 1.
const int band_tex[5] = {16577, 16580, 16576, 16578, 16579};

struct CalendarWork {
    u32 counter;   // frames; the low 6 bits pick the band frame
    sceVif1Packet packet;
    GFontWork font;
};
CalendarWork cw;

// Guards the table lookups; for other values the plate shows no band or icon, but keeps slash and
// numbers.
bool DayType(int day_type) { return day_type >= 1 && day_type <= 5; }

// Scales when the two sizes differ, as for the band, whose 32 x 32 cell is stretched to 120 wide.
void Copy(sceVif1Packet* pk, int tex, short sx, short sy, short sw, short sh, int x, int y, short w, short h) {
    const rcRect src = {sx, sy, sw, sh};
    const rcRect dst = {static_cast<short>(x), static_cast<short>(y), w, h};
    gRcPkTexDrawRect(pk, &dst, static_cast<u_int>(tex), &src, 1.0f, 0);
}

// The font takes positions in sixteenths of a pixel, hence the factor 16 after the draw origin is
// added.
void Number(int x, int y, const char* format, int number, int font_type, int align_right) {
    GFontWorkInit(&cw.font, (zuGraphicDrawX0() + x) * 16, (zuGraphicDrawY0() + y) * 16);
    GFontSetFontType(&cw.font, font_type);
    GFontSetColorType(&cw.font, 0);
    GFontSetColor(&cw.font, 128, 128, 128, 128);
    GFontSetFlag(&cw.font, GFONT_FLAG_RIGHT, align_right);
    GFontPrint(&cw.font, format, number);
}

}  // namespace

void SlgCalendar_Draw(int x, int y, int month, int date, int day_type, int draw_size) {
    sceVif1Packet* pk = &cw.packet;
    // Has to come before the Draw calls below, which append to this packet.
    SprPkInit(1, 1, pk, static_cast<u_long128*>(EePtr(EE_SCRATCHPAD)), SPR_BYTES, nullptr, BUF_BYTES);
    if (draw_size == 0) {
        // Queued before the icon, which overlaps its left 16 pixels.
        SlgCalendar_DrawAttribute(pk, x + 16, y, day_type, draw_size);
        SlgCalendar_DrawIcon(pk, x, y, day_type, draw_size);
        SlgCalendar_DrawSlash(pk, x + 64, y - 4, draw_size);
        // Sends the sprites before the numbers, which do not go through this packet.
        SprPkExec();
        SlgCalendar_DrawSmallNumber(pk, x + 72, y - 8, "%-d", month, 1);
        SlgCalendar_DrawSmallNumber(pk, x + 96, y - 8, "%-d", date, 0);
        return;
    }
    SlgCalendar_DrawAttribute(pk, x + 32, y + 8, day_type, draw_size);
    SlgCalendar_DrawIcon(pk, x, y, day_type, draw_size);
    SlgCalendar_DrawSlash(pk, x + 64, y, draw_size);
    SprPkExec();
    SlgCalendar_DrawSmallNumber(pk, x + 92, y - 8, "%-d", month, 1);
    SlgCalendar_DrawLargeNumber(pk, x + 96, y + 16, "%-d", date);
}

void SlgCalendar_DrawIcon(sceVif1Packet* pk, int x, int y, int day_type, int draw_size) {
    if (!DayType(day_type)) return;
    const short s = draw_size == 0 ? 32 : 72;
    Copy(pk, (draw_size == 0 ? icon_small : icon_large)[day_type - 1], 0, 0, s, s, x, y, s, s);
}

void SlgCalendar_DrawSlash(sceVif1Packet* pk, int x, int y, int draw_size) {
    if (draw_size == 0)
        Copy(pk, 17175, 0, 0, 40, 40, x, y, 40, 40);
    else
        Copy(pk, 16505, 0, 0, 56, 64, x, y, 56, 64);
}

void SlgCalendar_DrawAttribute(sceVif1Packet* pk, int x, int y, int day_type, int draw_size) {
    if (!DayType(day_type)) return;
    // Frame 10 is column 2, row 1, so the cell starts at (64, 32).
    const int f = static_cast<int>(cw.counter & 63);
    Copy(pk, band_tex[day_type - 1], static_cast<short>(f % 8 * 32), static_cast<short>(f / 8 * 32), 32, 32, x, y, 120,
         static_cast<short>(draw_size == 0 ? 32 : 56));
}

void SlgCalendar_DrawSmallNumber(sceVif1Packet*, int x, int y, const char* format, int number, int align_right) {
    Number(x, y, format, number, 12, align_right);
}

void SlgCalendar_DrawLargeNumber(sceVif1Packet*, int x, int y, const char* format, int number) {
    Number(x, y, format, number, 13, 0);
}

// Call once per frame. Wrapping of the counter causes no jump, since 64 divides its range.
void SlgCalendar_Update() { cw.counter++; }
