// Drawing of menu windows: the draw task over the window list, each window's
// frame or plate, parts, cursors, arrow and sub-windows, the menu timers and
// the cursor blink; and the frame, plate, cursor and title-bar primitives.
#include <cmath>

#include "src/game/menu/menu_window.h"
#include "src/game/menu/menu_window_2d.h"
#include "src/game/menu/menu_window_tex.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_tex.h"
#include "zu/graph/zu_graphic.h"

namespace {

constexpr int WINDOW_TEX_ARROWA = 21, WINDOW_TEX_ARROWB = 22;
constexpr int TITLE_BAR_TEX = 16200;
// Pixels per draw, not scaled by elapsed time.
constexpr float SLIDE_STEP = 2.4f;
// GS CLAMP values: bits 0-1 control u and bits 2-3 control v, where 0 repeats and 1 clamps.
// REPEAT_U is therefore 4, which clamps v alone.
constexpr u_long CLAMP_BOTH = 5, CLAMP_REPEAT = 0, CLAMP_REPEAT_U = 4, CLAMP_REPEAT_V = 1;

// State shared by the draw pass and the getters. The window timer counts passes, the cursor timer
// advances with elapsed time, and wdc_rgb and wdc_a hold the blink levels. A null observer turns
// reporting off.
struct MenuWindowDispWork {
    int menu_window_timer;
    float menu_cursor_timer;
    int wdc_rgb;
    int wdc_a;
    MenuWindowDispObserver observer;
};

MenuWindowDispWork menu_window_disp_work;

zuCVec colour_of(s16 r, s16 g, s16 b, s16 a) {
    return {static_cast<u_char>(r), static_cast<u_char>(g), static_cast<u_char>(b), static_cast<u_char>(a)};
}

// Dims the colour and leaves alpha alone. It can be applied twice to one window, once for a locked
// root and once for its own lock: 128, then 64, then 32.
void halve(zuCVec* c) {
    c->x = static_cast<u_char>(c->x >> 1);
    c->y = static_cast<u_char>(c->y >> 1);
    c->z = static_cast<u_char>(c->z >> 1);
}

bool no_cursor(const MenuWindowData* wd) { return wd->cursor_y < 0 && wd->cursor_x < 0; }

// A sub-window or cursor record stands for the cell it names, or for every
// cell when the window has no cursor position.
bool selected(const MenuWindowData* root, s8 y_no, s8 x_no) {
    return (root->cursor_y == y_no && root->cursor_x == x_no) || no_cursor(root);
}

// Zero and negative ids mean no texture and are not looked up.
const TexHeader* tex_of(int t) { return t > 0 ? TexAddress(static_cast<u_int>(t)) : nullptr; }

void draw_tex_part(MenuWindowDataTex* t) {
    switch (t->disp_type) {
    case WINTEX_1:
        if (t->fade_type) MenuWindowDispTexSub3(t);
        else MenuWindowDispTexSub(t);
        break;
    case WINTEX_2: MenuWindowDispTexSub2(t); break;
    case WINTEX_SCROLL_BAR: MenuWindowDispScrollBarSub(t); break;
    case WINTEX_FACE: MenuWindowDispFaceSub(t); break;
    case WINTEX_FACE_SLG:
    case WINTEX_FACE_SLG2:
    case WINTEX_FACE_SLG_FADE: MenuWindowDispFaceSlgSub(t); break;
    default: break;
    }
}

// Parts are drawn in three passes: 0 below the cursors, 1 above the cursors but below the text,
// and 2 after the window's contents. Within a pass, list order decides.
void draw_tex_parts(MenuWindowData* wd, int prio) {
    for (MenuWindowDataTex* t = wd->tex_window_top; t; t = t->next_window)
        if (t->prio == prio) draw_tex_part(t);
}

// Eases a cursor entry sideways when it is selected and back when it is not. cx persists between
// draws, while x was rebuilt by MenuWindowDispSub just before, so adding cx does not accumulate.
void slide(MenuWindowData* wd, MenuWindowData* root, bool sel, zuCVec* col) {
    float limit = wd->w / 16;
    // Slide distance is a sixteenth of the width, kept within 6 to 16. The last step may
    // overshoot: width 160 gives a limit of 10, and cx climbs 2.4 at a time until it stops at
    // about 12.
    limit = limit < 6 ? 6 : limit > 16 ? 16 : limit;
    const int mode = root->cursor_on;
    if (mode != WINCUR_WINDOW && mode != WINCUR_TEX_WINDOW) {
        wd->cx = 0;
        wd->tex_type = root->tex_type;
        wd->x += wd->cx;
        return;
    }
    wd->tex_type = root->tex_type;
    if (sel) {
        if (wd->cx < limit) wd->cx += SLIDE_STEP;
        root->cursor_window_now = wd;
        // The root's win_type serves here as the texture type of the selected entry, and its
        // tex_type as that of the others.
        wd->tex_type = root->win_type;
    } else {
        if (wd->cx > 0) wd->cx -= SLIDE_STEP;
        if (mode == WINCUR_WINDOW && wd->cursor_lock) halve(col);
    }
    if (mode == WINCUR_TEX_WINDOW) {
        // The current and end sizes are set together; otherwise MenuWindowDispSub would take the
        // entry to be still opening and skip its contents.
        wd->w = wd->w_end = static_cast<float>(MenuWindowGetTextureW(wd->tex_type));
        wd->h = wd->h_end = static_cast<float>(MenuWindowGetTextureH(wd->tex_type));
    }
    wd->x += wd->cx;
}

void draw_layout(MenuWindowData* wd) {
    GCtrl2DObj* c = wd->ctrl2d_window;
    GCtrl2DSetDataFrameMenu(c, wd->frame_counter);
    for (int i = 0; i < GCtrl2DGetObjectNum(c); i++)
        GCtrl2DSetObjectOffsetPos(c, i, static_cast<int>(wd->x), static_cast<int>(wd->y));
    GCtrl2DDrawMain(c);
    // The frame count is also the divisor below, so a layout with zero frames must leave here.
    if (!wd->anime_flag || !wd->frame_num) return;
    // The new frame is shown on the next draw. At 60 Hz, a timer of 1.5 seconds gives frame 90;
    // with 40 frames, looping shows frame 10 and not looping holds frame 39.
    wd->frame_counter = static_cast<s32>(wd->frame_timer * gGetRefreshRate());
    if (wd->frame_loop_flag) wd->frame_counter %= wd->frame_num;
    else if (wd->frame_counter > wd->frame_num - 1) wd->frame_counter = wd->frame_num - 1;
    wd->frame_timer += gGetDT();
}

void draw_frame(MenuWindowData* wd, const zuCVec* col) {
    const short x = static_cast<short>(wd->x), y = static_cast<short>(wd->y);
    const short w = static_cast<short>(wd->w), h = static_cast<short>(wd->h);
    switch (wd->win_type) {
    case WINDOW_TYPE_NORMAL: MenuWindowDispPlate(wd->tex_type, 0, x, y, wd->z, w, h, col); break;
    case WINDOW_TYPE_TILE: MenuWindowDispPlate(wd->tex_type, 1, x, y, wd->z, w, h, col); break;
    // Both frame types repeat the centre texture.
    case WINDOW_TYPE_FRAME:
    case WINDOW_TYPE_FRAME_TILE: MenuWindowDispFrame(wd->tex_type, 1, x, y, wd->z, w, h, col); break;
    case WINDOW_TYPE_CTRL2D: draw_layout(wd); break;
    case WINDOW_TYPE_TEXTURE: MenuWindowDispTexture(wd->tex_type, x, y, wd->z, 0, 0, w, h, col); break;
    default: break;
    }
}

void draw_contents(MenuWindowData* wd) {
    draw_tex_parts(wd, 0);
    const int mode = wd->cursor_on;
    if (mode == WINCUR_CURSOR || mode == WINCUR_CTRL2D || mode == WINCUR_TEX) {
        for (MenuWindowDataCur* c = wd->cursor_data_top; c; c = c->next_data) {
            if (selected(wd, c->cursor_y_no, c->cursor_x_no)) {
                if (mode == WINCUR_TEX) MenuWindowDispSubTexCursor(c);
                else if (mode == WINCUR_CURSOR) MenuWindowDispSubCursor(c);
            }
            // Cleared whether or not the cursor was drawn, so the mark lasts for one draw and has
            // to be set again for the next.
            c->current_cursor = 0;
        }
    }
    draw_tex_parts(wd, 1);
    MFontPrintCodeStart();
    for (MenuWindowDataStr* s = wd->str_window_top; s; s = s->next_window) MenuWindowDispStrSub(s);
    MFontPrintCodeEnd();
}

// A plate or frame drawn open, with what it holds, for the observer.
void report_window(const MenuWindowData* wd) {
    // Depends on the enum order: the plate and frame types must stay contiguous from NORMAL to
    // FRAME_TILE. The caller has already checked that an observer is set.
    if (wd->win_type < WINDOW_TYPE_NORMAL || wd->win_type > WINDOW_TYPE_FRAME_TILE) return;
    int texts = 0, pictures = 0, windows = 0;
    for (const MenuWindowDataStr* s = wd->str_window_top; s; s = s->next_window) texts++;
    for (const MenuWindowDataTex* t = wd->tex_window_top; t; t = t->next_window) pictures++;
    for (const MenuWindowData* c = wd->cursor_window_top; c; c = c->next_window) windows++;
    for (const MenuWindowData* c = wd->child_window_top; c; c = c->next_window) windows++;
    menu_window_disp_work.observer(static_cast<int>(wd->x), static_cast<int>(wd->y), static_cast<int>(wd->w),
                                   static_cast<int>(wd->h), texts, pictures, windows);
}

void draw_arrow(MenuWindowData* wd, MenuWindowData* root, bool sel, const zuCVec* col) {
    // Phase in hundredths of a radian, from -314 to 313, so a swing takes about 39 passes. The
    // cell numbers offset the phase between entries. For cell 0, 0, timer 0 gives dx -3 and timer
    // 20 gives about +3.
    const int p = (((wd->cursor_x_no + wd->cursor_y_no) * 4 + MenuWindowGetTimer()) * 16) % 628 - 314;
    const float dx = std::cos(static_cast<float>(p) * 0.01f) * 3.0f, dy = std::cos(static_cast<float>(p) * 0.01f) * 1.5f;
    if (root->cursor_on == WINCUR_WINDOW) {
        float px, py;
        MenuWindowGetRealPos(wd, &px, &py);
        int type = 0;
        float ax = 0, ay = 0;
        if (sel) {
            // The moving arrow marks the entry flagged current, or a selected entry when the root
            // has no cursor position. Otherwise the selected entry gets the other arrow, held
            // still.
            const bool lit = wd->current_cursor || no_cursor(root);
            type = lit ? WINDOW_TEX_ARROWA : WINDOW_TEX_ARROWB;
            ax = px - 16 + (lit ? dx : 0);
            ay = py - 14 + (lit ? dy : 0);
        } else if (wd->cursor_lock) {
            type = WINDOW_TEX_ARROWB;
            ax = px - 16;
            ay = py - 10;
        }
        // The zero test matters because plate type 0 is a plain filled rectangle, not an absent
        // picture.
        if (type) MenuWindowDispPlate(type, 0, static_cast<short>(ax), static_cast<short>(ay), wd->z, 48, 32, col);
    }
    wd->current_cursor = 0;
}

void draw_sub_windows(MenuWindowData* top) {
    for (MenuWindowData* c = top; c; c = c->next_window) {
        // Recurses through MenuWindowDispSub, so the parent's x and y must already be final for
        // this draw.
        MenuWindowDispSub(c);
        c->active_flag = 0;
    }
}

// A cursor record's colour and position, stored back into the record.
void cursor_colour(MenuWindowDataCur* wdc, zuCVec* col, short* x, short* y) {
    // The record must belong to a window, since root_window is used without a null test.
    const MenuWindowData* wd = wdc->root_window;
    *col = colour_of(wdc->r, wdc->g, wdc->b, wdc->a);
    if (wd->cursor_lock) halve(col);
    float bx = wd->x, by = wd->y;
    // With pos_type 0 in a layout window, the cursor follows the layout object obj_no instead of
    // the window corner. The base and the offset are later truncated separately: 10.6 plus 5.6
    // gives 15, not 16.
    if (wdc->pos_type == 0 && wd->win_type == WINDOW_TYPE_CTRL2D) {
        float ox = 0, oy = 0;
        GCtrl2DGetObjectTrans(wd->ctrl2d_window, wd->obj_no, &ox, &oy);
        bx += ox;
        by += oy;
    }
    *x = static_cast<short>(static_cast<int>(bx) + static_cast<int>(wdc->rx));
    *y = static_cast<short>(static_cast<int>(by) + static_cast<int>(wdc->ry));
    wdc->x = *x;
    wdc->y = *y;
}

// One frame texture and its size. Index 0 is the centre; 1 to 3 are the top row, 4 and 5 the left
// and right sides, and 6 to 8 the bottom row. A texture of 0 marks a missing piece, whose zero
// size gives its space to its neighbours.
struct Piece {
    int tex;
    int w, h;
};

void draw_piece(OBJECT2D_W* o, sceVif1Packet* pk, const Piece& p, int x, int y, int w, int h, short z, u_long clamp) {
    // The texture rectangle equals the drawn size, one texel per pixel. A 16-pixel edge drawn 100
    // wide has u running from 0 to 100, and the repeat clamp fills that with 6.25 copies.
    const OBJECT2D_TEXINFO r = {static_cast<u32>(p.tex), 0, 0, static_cast<s16>(w), static_cast<s16>(h)};
    MenuWindow2d_SetTexInfo(o, &r);
    MenuWindow2d_SetPosXYZWH(o, static_cast<short>(x), static_cast<short>(y), z, static_cast<short>(w), static_cast<short>(h));
    // Needs the texture record set above, because SetTex0 uploads the texture named there. It also
    // opens the GIF tag that CloseTex0 ends.
    MenuWindow2d_SetTex0(o, pk);
    if (clamp != CLAMP_BOTH) MenuWindow2d_SetClamp(o, pk, static_cast<int>(clamp));
    MenuWindow2d_DrawSingleTex(o, pk, 2);
    MenuWindow2d_CloseTex0(pk);
}

}  // namespace

void MenuWindowSetDispObserver(MenuWindowDispObserver observer) { menu_window_disp_work.observer = observer; }

int MenuWindowGetTimer() { return menu_window_disp_work.menu_window_timer; }
float MenuWindowGetCursorTimer() { return menu_window_disp_work.menu_cursor_timer; }
void MenuWindowSetCursorTimer(float time) { menu_window_disp_work.menu_cursor_timer = time; }
// Computed at the end of MenuWindowDispMain, so code running during the window loop sees the
// previous pass's value, and zero on the first pass.
int MenuWindowSystemGetCursorRGB() { return menu_window_disp_work.wdc_rgb; }
int MenuWindowSystemGetCursorA() { return menu_window_disp_work.wdc_a; }

int MenuWindowDispMain(void*) {
    MenuWindowDispWork& w = menu_window_disp_work;
    for (MenuWindowData* wd = MenuWindowGetWindowTop(); wd; wd = wd->next_window) {
        MenuWindowDispSub(wd);
        wd->active_flag = 0;
    }
    // The absolute sine repeats every 60 timer units, and s runs between 0 and 30. Brightness
    // falls as alpha rises: at timer 15, s is 21, giving 128 - 21 = 107 and 98 + 21 = 119.
    const int s = static_cast<int>(std::fabs(std::sin(w.menu_cursor_timer * 0.5f * 0.10471974f)) * 30.0f);
    w.wdc_rgb = 128 - s;
    w.wdc_a = 98 + s;
    w.menu_window_timer += 1;
    w.menu_cursor_timer += gGetDT() * 60.0f;
    return 0;
}

// Places and draws one window, then its sub-windows. Position comes first because sub-windows add
// their own offsets to it, and it is rebuilt from rx and ry each time, so shifts made while
// drawing last for one draw.
void MenuWindowDispSub(MenuWindowData* wd) {
    if (!wd) return;
    zuCVec col = colour_of(wd->r, wd->g, wd->b, wd->a);
    MenuWindowData* root = wd->root_window;
    if (!root) {
        wd->x = wd->rx;
        wd->y = wd->ry;
    } else {
        wd->x = root->x + wd->rx;
        wd->y = root->y + wd->ry;
        if (root->cursor_lock) halve(&col);
    }
    wd->x += wd->ax;
    wd->y += wd->ay;
    // Tested after positioning, so a hidden window still has an up-to-date x and y.
    if (!wd->flag) return;
    const bool sub_cursor = root && (wd->win_func == WINDOW_FUNC_CURSOR || wd->win_func == WINDOW_FUNC_TEXTURE_CURSOR ||
                                     wd->win_func == WINDOW_FUNC_WINDOW_CURSOR);
    const bool sel = root && selected(root, wd->cursor_y_no, wd->cursor_x_no);
    if (root && wd->win_func == WINDOW_FUNC_CURSOR && root->cursor_on == WINCUR_WINDOW) {
        if (sel) {
            // The selected entry moves 6 pixels left, and its contents and sub-windows move with
            // it.
            wd->x -= 6;
            root->cursor_window_now = wd;
        } else if (wd->cursor_lock) {
            halve(&col);
        }
    }
    if (root && (wd->win_func == WINDOW_FUNC_TEXTURE_CURSOR || wd->win_func == WINDOW_FUNC_WINDOW_CURSOR)) slide(wd, root, sel, &col);
    if (wd->disp_on) {
        // In WINCUR_ONE mode an unselected entry loses its frame and contents, but its priority 2
        // parts and its sub-windows are still handled below.
        const bool one_other = sub_cursor && root->cursor_on == WINCUR_ONE && !sel;
        if (!one_other && wd->win_func != WINDOW_FUNC_DUMMY) {
            draw_frame(wd, &col);
            // Opening or closing: the frame alone.
            if (wd->w != wd->w_end || wd->h != wd->h_end) return;
            draw_contents(wd);
            if (menu_window_disp_work.observer) report_window(wd);
        }
        draw_tex_parts(wd, 2);
    }
    if (root && wd->win_func == WINDOW_FUNC_CURSOR) draw_arrow(wd, root, sel, &col);
    draw_sub_windows(wd->cursor_window_top);
    draw_sub_windows(wd->child_window_top);
}

void MenuWindowGetRealPos(MenuWindowData* wd, float* x, float* y) {
    *x = wd->x;
    *y = wd->y;
    if (wd->win_type != WINDOW_TYPE_CTRL2D) return;
    float ox = 0, oy = 0;
    MenuWindowGetPosCtrl2D(wd->tex_type, wd->obj_no, &ox, &oy);
    *x += ox;
    *y += oy;
}

void MenuWindowDispFrame(int tex_type, int tile, short x, short y, short z, short w, short h, const zuCVec* color) {
    MenuWindowDispFrame2(tex_type, tile, x, y, z, w, h, color, 0);
}

void MenuWindowDispFrame2(int tex_type, int tile, short x, short y, short z, short w, short h, const zuCVec* color,
                          int is_disp_small_frame) {
    // Type 0 has no frame table and becomes a plain coloured rectangle.
    if (tex_type == 0) {
        MenuWindowDispPlate(0, 0, x, y, z, w, h, color);
        return;
    }
    const int* tbl = MenuWindowGetFrameTbl(tex_type);
    if (!tbl) return;
    Piece p[9];
    for (int i = 0; i < 9; i++) {
        const TexHeader* hp = tex_of(tbl[i]);
        p[i] = hp ? Piece{tbl[i], TexW(hp), TexH(hp)} : Piece{0, 0, 0};
    }
    int fw = w, fh = h;
    // Below the minimum size the corners would overlap. With top and bottom edges of 16 and a
    // height of 20, nothing is drawn unless is_disp_small_frame is set, which raises the height to
    // 32. Growth goes right and down, since x and y stay put.
    if (fh < p[2].h + p[7].h || fw < p[3].w + p[4].w) {
        if (!is_disp_small_frame) return;
        if (fh < p[2].h + p[7].h) fh = p[2].h + p[7].h;
        if (fw < p[3].w + p[4].w) fw = p[3].w + p[4].w;
    }
    // The colour is set once on the shared sprite and holds for all the pieces, because draw_piece
    // changes only texture and position.
    OBJECT2D_W* o = MenuWindow2d_GetWork();
    gObject2d_SetColRGBA(o, color->x, color->y, color->z, color->w);
    sceVif1Packet pk;
    // The early returns all come before this point, so an opened packet always reaches Send.
    MenuWindow2d_Open(&pk);
    // Space left inside the edges: a width of 200 with 16-pixel sides leaves 168. At the minimum
    // height this is zero and the centre is skipped.
    const int cw = fw - p[4].w - p[5].w, ch = fh - p[2].h - p[7].h;
    if (p[0].tex && cw > 0 && ch > 0) draw_piece(o, &pk, p[0], x + p[4].w, y + p[2].h, cw, ch, z, tile ? CLAMP_REPEAT : CLAMP_BOTH);
    if (p[1].tex) draw_piece(o, &pk, p[1], x, y, p[1].w, p[1].h, z, CLAMP_BOTH);
    // Edges fill the gap between their two corners, so their length comes from the corner sizes
    // and they repeat only along that direction.
    if (p[2].tex) draw_piece(o, &pk, p[2], x + p[1].w, y, fw - p[1].w - p[3].w, p[2].h, z, CLAMP_REPEAT_U);
    if (p[3].tex) draw_piece(o, &pk, p[3], x + fw - p[3].w, y, p[3].w, p[3].h, z, CLAMP_BOTH);
    if (p[4].tex) draw_piece(o, &pk, p[4], x, y + p[1].h, p[4].w, fh - p[1].h - p[6].h, z, CLAMP_REPEAT_V);
    if (p[5].tex) draw_piece(o, &pk, p[5], x + fw - p[5].w, y + p[3].h, p[5].w, fh - p[3].h - p[8].h, z, CLAMP_REPEAT_V);
    if (p[6].tex) draw_piece(o, &pk, p[6], x, y + fh - p[6].h, p[6].w, p[6].h, z, CLAMP_BOTH);
    if (p[7].tex) draw_piece(o, &pk, p[7], x + p[6].w, y + fh - p[7].h, fw - p[6].w - p[8].w, p[7].h, z, CLAMP_REPEAT_U);
    if (p[8].tex) draw_piece(o, &pk, p[8], x + fw - p[8].w, y + fh - p[8].h, p[8].w, p[8].h, z, CLAMP_BOTH);
    MenuWindow2d_Send(&pk);
}

// A plate whose texture is not loaded draws nothing (tiling it would divide
// by its empty rectangle).
void MenuWindowDispPlate(int tex_type, int tile, short x, short y, short z, short w, short h, const zuCVec* color) {
    if (tex_type == 0) {
        // An untextured rectangle uses a work record from the general 2D pool, not the shared menu
        // sprite. If none is free, nothing is drawn.
        OBJECT2D_W* o = gObject2d_SearchWork();
        if (!o) return;
        gObject2d_SetTextureBe(o, 0);
        gObject2d_SetDispFlag(o, 1);
        gObject2d_SetDrawPosType(o, 0);
        gObject2d_SetColRGBA(o, color->x, color->y, color->z, color->w);
        gObject2d_SetAlphaBlend(o, 0, 1, 0, 1, 0);
        MenuWindow2d_SetPosXYZWH(o, x, y, z, w, h);
        gObject2d_SetBaseSizeXY(o, w, h);
        gObject2d_Draw(o);
        gObject2d_ClearWork(o);
        return;
    }
    // The table entry is copied without a null test, so tex_type must have one.
    const OBJECT2D_TEXINFO r = *MenuWindowGetTbl(tex_type);
    if (!tex_of(static_cast<int>(r.tex_id)) || r.w <= 0 || r.h <= 0) return;
    OBJECT2D_W* o = MenuWindow2d_GetWork();
    gObject2d_SetColRGBA(o, color->x, color->y, color->z, color->w);
    // Without tiling, the texture rectangle is stretched to w by h.
    if (!tile) {
        MenuWindow2d_SetTexInfo(o, &r);
        MenuWindow2d_SetPosXYZWH(o, x, y, z, w, h);
        MenuWindow2d_Draw(o);
        return;
    }
    // The extra row and column take the remainder. Width 100 with 32-pixel tiles gives 4 columns,
    // the last 4 wide; width 96 also gives 4, the last with zero width and so no area.
    const int tw = r.w, th = r.h, rows = h / th + 1, cols = w / tw + 1;
    for (int row = 0; row < rows; row++) {
        const int rh = row == rows - 1 ? h % th : th;
        for (int c = 0; c < cols; c++) {
            const int cw = c == cols - 1 ? w % tw : tw;
            const OBJECT2D_TEXINFO t = {r.tex_id, r.u, r.v, static_cast<s16>(cw), static_cast<s16>(rh)};
            MenuWindow2d_SetTexInfo(o, &t);
            MenuWindow2d_SetPosXYZWH(o, static_cast<short>(x + c * tw), static_cast<short>(y + row * th), z,
                                     static_cast<short>(cw), static_cast<short>(rh));
            // Each tile is clipped and sent as its own packet, so small tiles over a large plate
            // cost many buffers.
            MenuWindow2d_Draw(o);
        }
    }
}

// A cursor whose texture is not loaded draws nothing.
void MenuWindowDispCursor(int tex_type, short x, short y, short z, short w, short h, const zuCVec* color) {
    // Cursor type 0 falls back to entry 1 of the cursor table.
    const OBJECT2D_TEXINFO r = *MenuWindowCursorGetTbl(tex_type == 0 ? 1 : tex_type);
    OBJECT2D_W* o = MenuWindow2d_GetWork();
    if (tex_of(static_cast<int>(r.tex_id))) {
        MenuWindow2d_SetTexInfo(o, &r);
        gObject2d_SetTextureBe(o, 1);
        gObject2d_SetColRGBA(o, color->x, color->y, color->z, color->w);
        MenuWindow2d_SetPosXYZWH(o, x, y, z, w, h);
        MenuWindow2d_Draw(o);
    }
    // Runs even when nothing was drawn, and on the shared menu sprite, so later drawing must set
    // its own colour, texture and position.
    gObject2d_ClearWork(o);
}

void MenuWindowDispSubCursor(MenuWindowDataCur* wdc) {
    zuCVec col;
    short x, y;
    cursor_colour(wdc, &col, &x, &y);
    MenuWindowDispCursor(wdc->tex_type, x, y, 0, static_cast<short>(wdc->w), static_cast<short>(wdc->h), &col);
}

void MenuWindowDispSubTexCursor(MenuWindowDataCur* wdc) {
    zuCVec col;
    short x, y;
    cursor_colour(wdc, &col, &x, &y);
    // Here tex_type is a texture id itself, not a table index, and the size comes from the texture
    // header instead of the record. An unloaded texture gives a size of 0 by 0.
    const TexHeader* hp = tex_of(wdc->tex_type);
    MenuWindowDispTexture(wdc->tex_type, x, y, 0, 0, 0, static_cast<short>(hp ? TexW(hp) : 0),
                          static_cast<short>(hp ? TexH(hp) : 0), &col);
}

void MenuWindowDispTitleBar(short x, short y) {
    // 128 is full strength in GS colour and alpha, so the bar keeps its texture's own colours.
    const zuCVec white = {128, 128, 128, 128};
    const TexHeader* hp = tex_of(TITLE_BAR_TEX);
    MenuWindowDispTexture(TITLE_BAR_TEX, x, y, static_cast<short>(zuGraphicBufferZmax() - 33), 0, 0,
                          static_cast<short>(hp ? TexW(hp) : 0), static_cast<short>(hp ? TexH(hp) : 0), &white);
}

void MenuWindowGetTitlePosition(float* x, float* y) {
    *x = 32.0f;
    *y = 18.0f;
}
