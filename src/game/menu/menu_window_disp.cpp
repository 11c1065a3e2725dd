// Drawing of menu windows.
#include "platform/gs/gs_regs.h"
#include "src/game/menu/menu_window.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_task.h"

namespace {

constexpr int PACKET_SIZE = 256;
constexpr u_long PRIM_SPRITE = 6;
constexpr u_long TEST_ALWAYS = 0x3000D | 1ul << 16;   // depth test off: the backing lies under the text
constexpr u_long TEST_DEFAULT = 0x5000D;
// The windows' paper: light, for the game's dark text.
constexpr u_long BACKING_RGBAQ = 0xB0u | 0xA8u << 8 | 0x98u << 16 | 0x80u << 24 | 0x3F800000ul << 32;

u_long xyz(int px, int py) {
    const u_long x = static_cast<u_long>((gGraphicDrawX0() + px) * 16) & 0xFFFF;
    const u_long y = static_cast<u_long>((gGraphicDrawY0() + py) * 16) & 0xFFFF;
    return x | y << 16;
}

}  // namespace

// Filled in with the window drawing.
int MenuWindowDispMain(void*) { return 0; }

// Until the windows are drawn a frame draws only its plain backing, so that
// the text printed over it in the game's dark colour can be read.
void MenuWindowDispFrame(int, int, int x, int y, int, int w, int h, u32) {
    if (w <= 0 || h <= 0) return;
    void* buf = BufAlloc(PACKET_SIZE);
    if (!buf) return;
    sceVif1Packet pk;
    sceVif1PkInit(&pk, static_cast<u_long128*>(EeUncached(buf)));
    sceVif1PkCnt(&pk, 0);
    sceVif1PkOpenDirectCode(&pk, 0);
    sceVif1PkOpenGifTag(&pk, PkGifTag(0x8000ul | 1ul << 60, 0xE));
    sceVif1PkAddGsAD(&pk, GS_TEST_1, TEST_ALWAYS);
    sceVif1PkAddGsAD(&pk, GS_PRIM, PRIM_SPRITE);
    sceVif1PkAddGsAD(&pk, GS_RGBAQ, BACKING_RGBAQ);
    sceVif1PkAddGsAD(&pk, GS_XYZ2, xyz(x, y));
    sceVif1PkAddGsAD(&pk, GS_XYZ2, xyz(x + w, y + h));
    sceVif1PkAddGsAD(&pk, GS_TEST_1, TEST_DEFAULT);
    sceVif1PkCloseGifTag(&pk);
    sceVif1PkCloseDirectCode(&pk);
    sceVif1PkEnd(&pk, 0);
    sceVif1PkTerminate(&pk);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, buf, 1);
}

// Filled in with the window drawing.
void MenuWindowDispCursor(int, int, int, int, int, int, u32) {}
