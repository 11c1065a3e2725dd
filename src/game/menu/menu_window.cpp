#include "src/game/menu/menu_window.h"

#include "platform/gs/gs_regs.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_task.h"
#include "zu/sys/zu_memory.h"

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

// Filled in with the menu windows.
void MenuWindowSystemInit() {}
void MenuWindowSystemQuit() {}
void MenuWindowSystemSet() {}

// Until the windows are built a frame draws only its plain backing, so that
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

void MenuWindowDispCursor(int, int, int, int, int, int, u32) {}

// Filled in with the menu windows.
// Until then a window is a bare heap record that keeps its cursor windows,
// slides arrive at once and no input is read.
MenuWindowData* MenuWindowCreate(int win_type, int tex_type, int x, int y, int w, int h) {
    auto* wd = static_cast<MenuWindowData*>(zuCalloc(1, sizeof(MenuWindowData)));
    wd->be = 1;
    wd->flag = 1;
    wd->win_type = win_type;
    wd->tex_type = tex_type;
    wd->rx = wd->x_end = wd->x_start = static_cast<float>(x);
    wd->ry = wd->y_end = wd->y_start = static_cast<float>(y);
    wd->w = wd->w_end = static_cast<float>(w);
    wd->h = wd->h_end = static_cast<float>(h);
    wd->r = wd->g = wd->b = wd->a = wd->a_bk = 128;
    return wd;
}
MenuWindowData* MenuWindowCreateTextureCursorBase(int, int, int x, int y) { return MenuWindowCreate(0, 0, x, y, 0, 0); }
MenuWindowData* MenuWindowCreateWindowCursor(MenuWindowData* rwd, int cursor_x, int cursor_y, int x, int y, int w,
                                             int h) {
    MenuWindowData* wd = MenuWindowCreate(3, 0, x, y, w, h);
    wd->cursor_x_no = static_cast<s8>(cursor_x);
    wd->cursor_y_no = static_cast<s8>(cursor_y);
    wd->root_window = rwd;
    wd->prev_window = rwd->cursor_window;
    if (rwd->cursor_window)
        rwd->cursor_window->next_window = wd;
    else
        rwd->cursor_window_top = wd;
    rwd->cursor_window = wd;
    return wd;
}
void MenuWindowChildWindowFree(MenuWindowData* wd) {
    if (!wd) return;
    for (MenuWindowData* c = wd->cursor_window_top; c;) {
        MenuWindowData* next = c->next_window;
        MenuWindowFree(c);
        c = next;
    }
    wd->cursor_window_top = wd->cursor_window = wd->cursor_window_now = nullptr;
}
void MenuWindowFree(MenuWindowData* wd) {
    if (!wd) return;
    MenuWindowChildWindowFree(wd);
    for (MenuWindowDataStr* p = wd->str_window_top; p;) {
        MenuWindowDataStr* next = p->next_window;
        zuFree(p);
        p = next;
    }
    zuFree(wd);
}
int MenuWindowMoveOpen(MenuWindowData* wd) {
    wd->rx = wd->x_end;
    wd->ry = wd->y_end;
    return 1;
}
int MenuWindowMoveTarget(MenuWindowData* wd) {
    wd->rx = wd->x_target;
    wd->ry = wd->y_target;
    return 1;
}
void MenuWindowSetCursorOn(MenuWindowData* wd, int onoff) { wd->cursor_on = static_cast<s8>(onoff); }
int MenuWindowSub(MenuWindowData*) { return 0; }
MenuWindowDataStr* MenuWindowSetMessageID(MenuWindowData* wd, int msg_type, int msg_id, int x, int y) {
    auto* p = static_cast<MenuWindowDataStr*>(zuCalloc(1, sizeof(MenuWindowDataStr)));
    p->be = 1;
    p->msg_type = static_cast<short>(msg_type);
    p->msg_id = static_cast<short>(msg_id);
    p->rx = static_cast<short>(x);
    p->ry = static_cast<short>(y);
    p->r = p->g = p->b = p->a = p->a_bk = 128;
    p->root_window = wd;
    p->prev_window = wd->str_window;
    if (wd->str_window)
        wd->str_window->next_window = p;
    else
        wd->str_window_top = p;
    wd->str_window = p;
    return p;
}

