// Window contents: texture, face, scroll-bar and text parts, cursor records,
// their look-ups and locks, and sizing from textures.
#include <initializer_list>

#include "src/game/mc/g_chara.h"
#include "src/game/menu/menu_window.h"
#include "src/game/menu/menu_window_tex.h"
#include "src/sys/s_tex.h"

namespace {

constexpr int FONT_TEXT = 0, FONT_NUMBER = 3;
// Width or height in pixels of the faded strip in MenuWindowSetFaceOld.
constexpr int FACE_STRIP = 16;

// Null for an id that is not positive, so callers need a single test for having no texture.
const TexHeader* tex_of(int t) { return t > 0 ? TexAddress(static_cast<u_int>(t)) : nullptr; }

// Takes a part from the buffer and appends it to the window's texture list. Fields not set here,
// such as the source rectangle, the draw size and the ids, keep what the buffer call returned
// until a setter fills them.
MenuWindowDataTex* tex_part(MenuWindowData* wd, int disp_type, short x, short y) {
    MenuWindowDataTex* t = MenuWindowDataTexBufferGet();
    t->disp_type = static_cast<s8>(disp_type);
    t->rx = x;
    t->ry = y;
    t->r = t->g = t->b = t->a = t->a_bk = 128;
    t->prio = 0;
    // The offset starts out relative to the window and, on a layout window, its layout object as
    // well; placed changes this for grid positions.
    t->pos_type = 0;
    t->root_window = wd;
    // tex_window is the tail of the list and tex_window_top its head. The old tail must be read
    // into prev_window and linked forward before it is replaced.
    t->prev_window = wd->tex_window;
    t->next_window = nullptr;
    if (!wd->tex_window_top) wd->tex_window_top = t;
    else wd->tex_window->next_window = t;
    wd->tex_window = t;
    return t;
}

void source(MenuWindowDataTex* t, int tex_id, short u, short v, short w, short h) {
    t->tex_id = tex_id;
    t->u = u;
    t->v = v;
    t->w = w;
    t->h = h;
}

// The whole rectangle of the language variant of a texture, when loaded.
void source_auto(MenuWindowDataTex* t, int tex_id) {
    // The base id is stored, as drawing applies the language change itself; the variant serves
    // only to measure the size. If it is not loaded, the source rectangle stays unset.
    t->tex_id = tex_id;
    if (const TexHeader* hp = tex_of(MenuWindowLangTexChange(tex_id))) source(t, tex_id, 0, 0, TexW(hp), TexH(hp));
}

// Counterpart of tex_part for the text list, with the default dark text colour. The caller chooses
// the kind of text by filling figure, str or the message ids.
MenuWindowDataStr* str_part(MenuWindowData* wd, short x, short y) {
    MenuWindowDataStr* s = MenuWindowDataStrBufferGet();
    s->rx = x;
    s->ry = y;
    s->r = 37;
    s->g = 28;
    s->b = 14;
    s->a = s->a_bk = 128;
    // Becomes the font work's line spacing when a message is drawn.
    s->kaigyou = 1;
    s->shadow = 0;
    s->pos_type = 0;
    s->root_window = wd;
    s->prev_window = wd->str_window;
    s->next_window = nullptr;
    if (!wd->str_window_top) wd->str_window_top = s;
    else wd->str_window->next_window = s;
    wd->str_window = s;
    return s;
}

MenuWindowDataStr* number_part(MenuWindowData* wd, int figure, short x, short y) {
    MenuWindowDataStr* s = str_part(wd, x, y);
    // A nonzero figure is what makes MenuWindowDispStrSub treat the part as a number.
    s->figure = static_cast<s8>(figure);
    s->font_type = FONT_NUMBER;
    return s;
}

// Records the type pair but leaves number alone, so the value has to be supplied before drawing.
MenuWindowDataStr* special_part(MenuWindowData* wd, int type, int type_sub, int figure, short x, short y) {
    MenuWindowDataStr* s = number_part(wd, figure, x, y);
    s->special_type = static_cast<s16>(type);
    s->special_type_sub = static_cast<s16>(type_sub);
    s->right = 0;
    return s;
}

// Object grid_id of the window's own layout: (0, 0) off a layout window or
// past its objects.
bool layout_pos(const MenuWindowData* wd, int grid_id, float* x, float* y) {
    *x = *y = 0;
    if (wd->win_type != WINDOW_TYPE_CTRL2D) return false;
    GCtrl2DGetObjectTrans(wd->ctrl2d_window, grid_id, x, y);
    return true;
}

// Serves texture, text and cursor records alike, since all three have pos_type, rx and ry. It
// returns the part so that the setters can wrap a creation call in it.
template <class P>
P* placed(P* part, const MenuWindowData* wd, int grid_id) {
    float x, y;
    // pos_type 1 marks an offset that already holds the object's position; with 0, drawing would
    // add the window's own object on top. Off a layout window the offset is 0, 0 with pos_type 0.
    part->pos_type = layout_pos(wd, grid_id, &x, &y) ? 1 : 0;
    // The cast follows the field's own type, which need not be the same in the three record types.
    part->rx = static_cast<decltype(part->rx)>(x);
    part->ry = static_cast<decltype(part->ry)>(y);
    return part;
}

// Appends a record to the window's cursor list, linked in the same way as the parts.
MenuWindowDataCur* cursor_record(MenuWindowData* rwd, s8 cursor_x, s8 cursor_y) {
    MenuWindowDataCur* c = MenuWindowDataCurBufferGet();
    c->cursor_x_no = cursor_x;
    c->cursor_y_no = cursor_y;
    c->cursor_lock = 0;
    c->root_window = rwd;
    c->prev_data = rwd->cursor_data;
    c->next_data = nullptr;
    if (!rwd->cursor_data_top) rwd->cursor_data_top = c;
    else rwd->cursor_data->next_data = c;
    rwd->cursor_data = c;
    // The look-up must come after linking, or the new record could not be found. If an earlier
    // record has the same coordinates, that one is found first and the new record is not marked
    // current.
    c->current_cursor = MenuWindowGetCursor(rwd, rwd->cursor_x, rwd->cursor_y) == c ? 1 : 0;
    return c;
}

void lock_cursor(MenuWindowData* wd, int cx, int cy, int on) {
    if (!wd) return;
    // A position without a record is ignored, so callers may lock places that do not exist.
    if (MenuWindowDataCur* c = MenuWindowGetCursor(wd, cx, cy)) c->cursor_lock = static_cast<s8>(on);
}

void lock_window(MenuWindowData* wd, int cx, int cy, int on) {
    if (!wd) return;
    // This lock sits on the window itself, so its parts are drawn at half brightness.
    if (MenuWindowData* c = MenuWindowGetCursorWindow(wd, cx, cy)) c->cursor_lock = static_cast<s8>(on);
}

}  // namespace

// ---- texture parts ----

MenuWindowDataTex* MenuWindowSetTexture(MenuWindowData* wd, int tex_id, short x, short y, short u, short v, short w, short h) {
    MenuWindowDataTex* t = tex_part(wd, WINTEX_1, x, y);
    source(t, tex_id, u, v, w, h);
    return t;
}

MenuWindowDataTex* MenuWindowSetTextureAuto(MenuWindowData* wd, int tex_id, short x, short y) {
    MenuWindowDataTex* t = tex_part(wd, WINTEX_1, x, y);
    source_auto(t, tex_id);
    return t;
}

MenuWindowDataTex* MenuWindowSetTexture2(MenuWindowData* wd, int tex_id, short x, short y, short dw, short dh, short u, short v,
                                         short w, short h) {
    MenuWindowDataTex* t = tex_part(wd, WINTEX_2, x, y);
    source(t, tex_id, u, v, w, h);
    // Size on screen; w and h remain the size of the source rectangle.
    t->dw = dw;
    t->dh = dh;
    return t;
}

MenuWindowDataTex* MenuWindowSetTexture3(MenuWindowData* wd, int a, int tex_id, short x, short y, short u, short v, short w,
                                         short h) {
    MenuWindowDataTex* t = MenuWindowSetTexture(wd, tex_id, x, y, u, v, w, h);
    // disp_type stays WINTEX_1; the fade side is the only difference from a plain texture part.
    t->fade_type = static_cast<s8>(a);
    return t;
}

MenuWindowDataTex* MenuWindowSetScrollBar(MenuWindowData* wd, short x, short y, short wsize, short item_pos, short item_max,
                                          short page_size) {
    MenuWindowDataTex* t = tex_part(wd, WINTEX_SCROLL_BAR, x, y);
    // No texture rectangle is involved: u, v and w carry the first item, the item count and the
    // page size to MenuWindowDispScrollBarSub.
    t->dw = wsize;
    t->u = item_pos;
    t->v = item_max;
    t->w = page_size;
    return t;
}

MenuWindowDataTex* MenuWindowSetFace(MenuWindowData* wd, int chara_id, int face_size_type, int fade, short x, short y) {
    MenuWindowDataTex* t = tex_part(wd, WINTEX_FACE, x, y);
    t->chara_id = chara_id;
    t->face_size_type = face_size_type;
    t->fade_type = static_cast<s8>(fade);
    return t;
}

MenuWindowDataTex* MenuWindowSetFaceSlg(MenuWindowData* wd, int chara_id, int face_id, short x, short y, float dw, float dh) {
    MenuWindowDataTex* t = tex_part(wd, WINTEX_FACE_SLG, x, y);
    t->chara_id = chara_id;
    // This kind uses dw and dh for its size and leaves face_size_type unset, while the two cropped
    // kinds do the reverse.
    t->face_id = face_id;
    t->dw = dw;
    t->dh = dh;
    return t;
}

MenuWindowDataTex* MenuWindowSetFaceSlg2(MenuWindowData* wd, int chara_id, int face_id, int face_size_type, short x, short y) {
    MenuWindowDataTex* t = tex_part(wd, WINTEX_FACE_SLG2, x, y);
    t->chara_id = chara_id;
    t->face_id = face_id;
    t->face_size_type = face_size_type;
    return t;
}

MenuWindowDataTex* MenuWindowSetFaceSlgFade(MenuWindowData* wd, int chara_id, int face_id, int face_size_type, int fade,
                                            short x, short y) {
    MenuWindowDataTex* t = MenuWindowSetFaceSlg2(wd, chara_id, face_id, face_size_type, x, y);
    // Built as a cropped face and then retyped, so both share the same fields and only the fade
    // side is added.
    t->disp_type = WINTEX_FACE_SLG_FADE;
    t->fade_type = static_cast<s8>(fade);
    return t;
}

MenuWindowDataTex* MenuWindowSetTextureCtrl2D(MenuWindowData* wd, int tex_id, int grid_id, short u, short v, short w, short h) {
    // The zero offsets are placeholders that placed overwrites with the layout object's position.
    return placed(MenuWindowSetTexture(wd, tex_id, 0, 0, u, v, w, h), wd, grid_id);
}

MenuWindowDataTex* MenuWindowSetTextureAutoCtrl2D(MenuWindowData* wd, int tex_id, int grid_id) {
    return placed(MenuWindowSetTextureAuto(wd, tex_id, 0, 0), wd, grid_id);
}

MenuWindowDataTex* MenuWindowSetScrollBarCtrl2D(MenuWindowData* wd, int grid_id, short wsize, short item_pos, short item_max,
                                                short page_size) {
    return placed(MenuWindowSetScrollBar(wd, 0, 0, wsize, item_pos, item_max, page_size), wd, grid_id);
}

MenuWindowDataTex* MenuWindowSetFaceCtrl2D(MenuWindowData* wd, int chara_id, int face_size_type, int fade, int grid_id) {
    return placed(MenuWindowSetFace(wd, chara_id, face_size_type, fade, 0, 0), wd, grid_id);
}

// Builds a face from two parts, the faded strip first and the solid remainder second, and returns
// the remainder. With x = 100, u = 0, w = 64 and a right fade, the strip is 16 wide at 148 from u
// = 48 and the solid part 48 wide at 100.
MenuWindowDataTex* MenuWindowSetFaceOld(MenuWindowData* wd, int alpha, int chara_id, int face_no, short x, short y, short u,
                                        short v, short w, short h) {
    const int t = gCharaGetFaceTexID(chara_id, face_no);
    const short S = FACE_STRIP;
    auto s = [](int n) { return static_cast<short>(n); };
    switch (alpha) {
    case WINTEX_FADE_RIGHT:
        MenuWindowSetTexture3(wd, alpha, t, s(x + w - S), y, s(u + w - S), v, S, h);
        return MenuWindowSetTexture(wd, t, x, y, u, v, s(w - S), h);
    case WINTEX_FADE_DOWN:
        MenuWindowSetTexture3(wd, alpha, t, x, s(y + h - S), u, s(v + h - S), w, S);
        return MenuWindowSetTexture(wd, t, x, y, u, v, w, s(h - S));
    case WINTEX_FADE_LEFT:
        MenuWindowSetTexture3(wd, alpha, t, x, y, u, v, S, h);
        return MenuWindowSetTexture(wd, t, s(x + S), y, s(u + S), v, s(w - S), h);
    case WINTEX_FADE_UP:
        MenuWindowSetTexture3(wd, alpha, t, x, y, u, v, w, S);
        return MenuWindowSetTexture(wd, t, x, s(y + S), u, s(v + S), w, s(h - S));
    default:
        // An unknown fade side adds no parts at all.
        return nullptr;
    }
}

MenuWindowDataTex* MenuWindowSetFaceRGBA(MenuWindowData* wd, int alpha, int chara_id, int face_no, short x, short y, short u,
                                         short v, short w, short h, int, int, int, int) {
    MenuWindowDataTex* rest = MenuWindowSetFaceOld(wd, alpha, chara_id, face_no, x, y, u, v, w, h);
    if (!rest) return nullptr;
    // The strip is always appended just before the solid part, so prev_window reaches it. Changing
    // that order in MenuWindowSetFaceOld would recolour a different part here.
    for (MenuWindowDataTex* t : {rest->prev_window, rest}) {
        // The colour is fixed; the four unnamed arguments have no effect.
        t->r = t->g = t->b = 96;
        t->a = t->a_bk = 64;
    }
    return rest;
}

// ---- text parts ----

MenuWindowDataStr* MenuWindowSetStr(MenuWindowData* wd, char* str, short x, short y) {
    MenuWindowDataStr* s = str_part(wd, x, y);
    // Only the pointer is kept, so the string must outlive the part, and later changes to it show
    // up when it is drawn.
    s->str = str;
    s->font_type = FONT_TEXT;
    return s;
}

MenuWindowDataStr* MenuWindowSetMessageID(MenuWindowData* wd, int msg_type, int msg_id, short x, short y) {
    MenuWindowDataStr* s = str_part(wd, x, y);
    // Both ids are narrowed to 16 bits. They are used when the part has neither a figure nor a
    // string.
    s->msg_type = static_cast<s16>(msg_type);
    s->msg_id = static_cast<s16>(msg_id);
    s->font_type = FONT_TEXT;
    return s;
}

MenuWindowDataStr* MenuWindowSetNumber(MenuWindowData* wd, int number, int figure, short x, short y) {
    MenuWindowDataStr* s = number_part(wd, figure, x, y);
    s->number = number;
    // Aligned right by default, so x is where the digits end; MenuWindowSetNumberCtrl2D clears
    // this again.
    s->right = 1;
    return s;
}

MenuWindowDataStr* MenuWindowSetSpecialNumber(MenuWindowData* wd, int type, int type_sub, int figure, short x, short y) {
    return special_part(wd, type, type_sub, figure, x, y);
}

MenuWindowDataStr* MenuWindowSetMessageIDCtrl2D(MenuWindowData* wd, int msg_type, int msg_id, int grid_id) {
    return placed(MenuWindowSetMessageID(wd, msg_type, msg_id, 0, 0), wd, grid_id);
}

MenuWindowDataStr* MenuWindowSetNumberCtrl2D(MenuWindowData* wd, int number, int figure, int grid_id) {
    MenuWindowDataStr* s = placed(MenuWindowSetNumber(wd, number, figure, 0, 0), wd, grid_id);
    // Must follow MenuWindowSetNumber, which turns right alignment on; at a layout position the
    // number starts from the object instead.
    s->right = 0;
    return s;
}

MenuWindowDataStr* MenuWindowSetSpecialNumberCtrl2D(MenuWindowData* wd, int type, int type_sub, int figure, int grid_id) {
    return placed(special_part(wd, type, type_sub, figure, 0, 0), wd, grid_id);
}

int GetWeaponNameMessageData(int) { return 4; }
int GetWeaponNameID(int) { return 0; }

// ---- cursor records ----

MenuWindowDataCur* MenuWindowCreateCursor(MenuWindowData* rwd, s8 cursor_x, s8 cursor_y, short x, short y, short w, short h) {
    MenuWindowDataCur* c = cursor_record(rwd, cursor_x, cursor_y);
    c->tex_type = 1;
    c->rx = x;
    c->ry = y;
    c->w = w;
    c->h = h;
    c->pos_type = 0;
    // One system value serves red, green and blue, giving a grey tint; it is read once, at
    // creation.
    c->r = c->g = c->b = static_cast<s16>(MenuWindowSystemGetCursorRGB());
    c->a = static_cast<s16>(MenuWindowSystemGetCursorA());
    return c;
}

MenuWindowDataCur* MenuWindowCreateCursorTex(MenuWindowData* rwd, int tex_id, s8 cursor_x, s8 cursor_y, short x, short y,
                                             short w, short h) {
    MenuWindowDataCur* c = MenuWindowCreateCursor(rwd, cursor_x, cursor_y, x, y, w, h);
    c->tex_type = static_cast<s16>(tex_id);
    // A textured cursor replaces the system tint with 128 in all four components, and sets a_bk to
    // match.
    c->r = c->g = c->b = c->a = c->a_bk = 128;
    return c;
}

MenuWindowDataCur* MenuWindowCreateCursorPosCtrl2D(MenuWindowData* rwd, s8 cursor_x, s8 cursor_y, int grid_id) {
    if (!rwd) return nullptr;
    // Just the coordinates and position are set; texture, size and colour are left to the caller,
    // for instance through MenuWindowSetCursorType.
    return placed(cursor_record(rwd, cursor_x, cursor_y), rwd, grid_id);
}

void MenuWindowSetCursorType(MenuWindowDataCur* wdc, int tex_type, short w, short h) {
    wdc->tex_type = static_cast<s16>(tex_type);
    // Both sizes at zero ask for the texture's own size, or 0 by 0 when it is not loaded. A single
    // zero is taken literally, so 0 by 20 is stored as given.
    if (w == 0 && h == 0) {
        const TexHeader* hp = tex_of(MenuWindowCursorGetTexID(tex_type));
        wdc->w = hp ? TexW(hp) : 0;
        wdc->h = hp ? TexH(hp) : 0;
        return;
    }
    wdc->w = w;
    wdc->h = h;
}

int MenuWindowSetCursorWH(MenuWindowDataCur* wdc) {
    // Here tex_type is used as a texture id and goes through the language change, whereas
    // MenuWindowSetCursorType maps it with MenuWindowCursorGetTexID. Without a texture the old
    // size stays and 0 is returned.
    const TexHeader* hp = tex_of(MenuWindowLangTexChange(wdc->tex_type));
    if (!hp) return 0;
    wdc->w = TexW(hp);
    wdc->h = TexH(hp);
    return 1;
}

void MenuWindowSetCursorOn(MenuWindowData* wd, int onoff) {
    if (wd) wd->cursor_on = static_cast<s8>(onoff);
}

int MenuWindowGetCursorOn(MenuWindowData* wd) { return wd ? wd->cursor_on : 0; }

MenuWindowDataCur* MenuWindowGetCursor(MenuWindowData* wd, int cx, int cy) {
    // The first record with matching coordinates wins; a later duplicate is never returned. The
    // window must not be null.
    for (MenuWindowDataCur* c = wd->cursor_data_top; c; c = c->next_data)
        if (c->cursor_x_no == cx && c->cursor_y_no == cy) return c;
    return nullptr;
}

MenuWindowData* MenuWindowGetCursorWindow(MenuWindowData* wd, int cx, int cy) {
    // Searches the child windows by the coordinates stored in them, first match again.
    for (MenuWindowData* c = wd->cursor_window_top; c; c = c->next_window)
        if (c->cursor_x_no == cx && c->cursor_y_no == cy) return c;
    return nullptr;
}

void MenuWindowCursorLockOn(MenuWindowData* wd, int cx, int cy) { lock_cursor(wd, cx, cy, 1); }
void MenuWindowCursorLockOff(MenuWindowData* wd, int cx, int cy) { lock_cursor(wd, cx, cy, 0); }
void MenuWindowCursorWindowLockOn(MenuWindowData* wd, int cx, int cy) { lock_window(wd, cx, cy, 1); }
void MenuWindowCursorWindowLockOff(MenuWindowData* wd, int cx, int cy) { lock_window(wd, cx, cy, 0); }

// A window is hit when its parent's cursor is on and the child found at the parent's cursor
// position is this very window. Of two children sharing a position, only the first can be hit.
int MenuWindowCheckCursorHit(MenuWindowData* wpm) {
    if (!wpm || !wpm->root_window) return 0;
    if (wpm->win_func != WINDOW_FUNC_CURSOR && wpm->win_func != WINDOW_FUNC_TEXTURE_CURSOR) return 0;
    MenuWindowData* r = wpm->root_window;
    return r->cursor_on && MenuWindowGetCursorWindow(r, r->cursor_x, r->cursor_y) == wpm ? 1 : 0;
}

// Sizes a texture window from the language variant of its texture. Other window types and textures
// that are not loaded return 0 with nothing changed.
int MenuWindowSetTextureWH(MenuWindowData* wd) {
    if (wd->win_type != WINDOW_TYPE_TEXTURE) return 0;
    const TexHeader* hp = tex_of(MenuWindowLangTexChange(wd->tex_type));
    if (!hp) return 0;
    // Current, start and end sizes are set together, so no size difference is left between them,
    // and ax and ay are cleared to match.
    wd->w = wd->w_start = wd->w_end = static_cast<float>(TexW(hp));
    wd->h = wd->h_start = wd->h_end = static_cast<float>(TexH(hp));
    wd->ax = wd->ay = 0;
    return 1;
}
