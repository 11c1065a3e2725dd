// Drawing of window parts: textures, faces, scroll bars and texts, and the
// texture, face and text primitives beneath them.
#include <cstdarg>
#include <cstdio>
#include <cstring>


#include "src/game/g_font.h"
#include "src/game/g_fontcode.h"
#include "src/game/g_message.h"
#include "src/game/menu/menu_window.h"
#include "src/game/menu/menu_window_2d.h"
#include "src/game/menu/menu_window_tex.h"
#include "src/game/slg/slg_data.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_tex.h"
#include "zu/graph/zu_graphic.h"

namespace {

// Size of the shared text buffer, terminator included, so a formatted text keeps at most 1023
// characters.
constexpr int TEXT_MAX = 1024;
// Width assumed for texts that are not measured before the clip test. A text at x = -100 is taken
// to reach 120 and is drawn; one at -280 is taken to end at -60 and is dropped.
constexpr int CLIP_TEXT_W = 220;
constexpr int SCRATCHPAD_SIZE = 0x2000;
// The scratchpad is the Emotion Engine's on-chip memory, mapped at this fixed address; the font
// packets are built there.
u_long128* const SCRATCHPAD_TOP = reinterpret_cast<u_long128*>(0x70000000);
// One decimal digit at most: the width must fit a single character of the format built in
// MenuWindowDispStrSub, and ten to this power must fit an unsigned 32-bit value in
// MenuWindowDispNumber.
constexpr int FIGURE_MAX = 9;
constexpr int SCROLL_CAP = 9535, SCROLL_MID = 9534, SCROLL_END = 9536;
// Where message texts are placed: fixed offsets rather than the draw area's.
constexpr int MESSAGE_X0 = 1728, MESSAGE_Y0 = 1824;

// One instance serves all the text drawers here. Each text overwrites the record it uses, so a
// text has to be turned into packet data before the next one starts.
struct MenuWindowPartWork {
    // Set up by MFontPrintCodeStart and handed to the font code by MFontPrintCode for each text.
    sceVif1Packet MFont_pk;
    GFontWork fw;          // the direct texts' font work
    GMessageData msg;      // the message texts' record
    // Written by both the printf-style texts and MenuWindowDispNumber; its contents last only
    // until the next of these calls.
    char text[TEXT_MAX];
};

MenuWindowPartWork menu_window_part_work;

struct Placed {
    short x, y;
    zuCVec col;
};

zuCVec colour(s16 r, s16 g, s16 b, s16 a, bool halve) {
    // Halving dims red, green and blue but leaves alpha alone, so 128, 128, 128, 128 becomes 64,
    // 64, 64, 128. The components are then cut to a byte, which turns 256 into 0.
    if (halve) {
        r = static_cast<s16>(r >> 1);
        g = static_cast<s16>(g >> 1);
        b = static_cast<s16>(b >> 1);
    }
    return {static_cast<u_char>(r), static_cast<u_char>(g), static_cast<u_char>(b), static_cast<u_char>(a)};
}

// A part's colour and screen position from its window.
Placed place(const MenuWindowData* wd, u8 pos_type, float rx, float ry, s16 r, s16 g, s16 b, s16 a) {
    Placed p;
    // A locked window draws its parts at half brightness.
    p.col = colour(r, g, b, a, wd->cursor_lock != 0);
    float bx = wd->x, by = wd->y;
    // With pos_type 0 on a layout window the part also follows the window's own layout object. Any
    // other pos_type is relative to the window position alone, which is what the Ctrl2D setters
    // rely on: their offsets are already layout positions.
    if (pos_type == 0 && wd->win_type == WINDOW_TYPE_CTRL2D) {
        float ox = 0, oy = 0;
        GCtrl2DGetObjectTrans(wd->ctrl2d_window, wd->obj_no, &ox, &oy);
        bx += ox;
        by += oy;
    }
    // Base and offset are truncated separately, so 10.6 and 5.6 give 15, not 16. Adding them as
    // floats first would shift some parts by a pixel.
    p.x = static_cast<short>(static_cast<int>(bx) + static_cast<int>(rx));
    p.y = static_cast<short>(static_cast<int>(by) + static_cast<int>(ry));
    return p;
}

Placed place_tex(MenuWindowDataTex* wdt) {
    return place(wdt->root_window, wdt->pos_type, wdt->rx, wdt->ry, wdt->r, wdt->g, wdt->b, wdt->a);
}

// Faded parts and faces keep their offset, not their position, unless placed
// on the window alone.
void store_offset_pos(MenuWindowDataTex* wdt, const Placed& p) {
    wdt->x = wdt->pos_type ? p.x : wdt->rx;
    wdt->y = wdt->pos_type ? p.y : wdt->ry;
}

// Faces take one depth near the far end of the Z range instead of their window's z, so changing a
// window's z does not move its faces in depth.
short face_z() { return static_cast<short>(zuGraphicBufferZmax() - 33); }

// Gives 0 for an id that is not positive or has no texture address, so callers can pass the result
// on without a test of their own.
int tex_w(int t) {
    const TexHeader* hp = t > 0 ? TexAddress(static_cast<u_int>(t)) : nullptr;
    return hp ? TexW(hp) : 0;
}

int tex_h(int t) {
    const TexHeader* hp = t > 0 ? TexAddress(static_cast<u_int>(t)) : nullptr;
    return hp ? TexH(hp) : 0;
}

// One sprite of menu_obj: the texture rectangle over dw x dh pixels, with the
// colour's alpha or one alpha per vertex.
void sprite(int tex_id, short x, short y, short z, short dw, short dh, short u, short v, short w, short h, const zuCVec* color,
            const u_char* a) {
    // The language variant is chosen here, once for all texture primitives, so callers pass the
    // base id. The check must follow the change because it is the variant that gets drawn.
    const int t = MenuWindowLangTexChange(tex_id);
    if (t <= 0 || !TexAddress(static_cast<u_int>(t))) return;
    // Taken only after the texture check, so a skipped sprite uses up no work object.
    OBJECT2D_W* o = MenuWindow2d_GetWork();
    const OBJECT2D_TEXINFO r = {static_cast<u32>(t), u, v, w, h};
    MenuWindow2d_SetTexInfo(o, &r);
    // With one alpha per vertex the colour's own alpha is not used.
    if (a) MenuWindow2d_SetColRGBAAAA(o, static_cast<char>(color->x), static_cast<char>(color->y), static_cast<char>(color->z), a);
    else gObject2d_SetColRGBA(o, color->x, color->y, color->z, color->w);
    MenuWindow2d_SetPosXYZWH(o, x, y, z, dw, dh);
    MenuWindow2d_Draw(o);
}

// A crop drawn solid with one side faded out over a strip of s pixels.
void fade_layout(int t, short x, short y, short z, const OBJECT2D_TEXINFO& c, int fade, int s, const zuCVec* color) {
    // Solid part and strip meet without overlapping, as an overlap would be blended twice. With x
    // = 100, w = 64, s = 16 and a right fade, the solid part covers 100 to 148 and the strip 148
    // to 164, its texture starting at u + 48.
    const u_char A = color->w;
    const short u = c.u, v = c.v, w = c.w, h = c.h;
    auto solid = [&](int sx, int sy, int su, int sv, int sw, int sh) {
        MenuWindowDispTexture(t, static_cast<short>(sx), static_cast<short>(sy), z, static_cast<short>(su),
                              static_cast<short>(sv), static_cast<short>(sw), static_cast<short>(sh), color);
    };
    // Vertices o0 and o1 keep the full alpha and the other two get 0. The order is top left, top
    // right, bottom left, bottom right, so 0 and 2 are the left edge and the strip fades towards
    // the right.
    auto strip = [&](int sx, int sy, int su, int sv, int sw, int sh, int o0, int o1) {
        u_char a[4] = {0, 0, 0, 0};
        a[o0] = a[o1] = A;
        MenuWindowDispTexture3(t, static_cast<short>(sx), static_cast<short>(sy), z, static_cast<short>(su),
                               static_cast<short>(sv), static_cast<short>(sw), static_cast<short>(sh), color, a);
    };
    switch (fade) {
    case WINTEX_FADE_RIGHT:
        solid(x, y, u, v, w - s, h);
        strip(x + w - s, y, u + w - s, v, s, h, 0, 2);
        break;
    case WINTEX_FADE_DOWN:
        solid(x, y, u, v, w, h - s);
        strip(x, y + h - s, u, v + h - s, w, s, 0, 1);
        break;
    case WINTEX_FADE_LEFT:
        strip(x, y, u, v, s, h, 1, 3);
        solid(x + s, y, u + s, v, w - s, h);
        break;
    case WINTEX_FADE_UP:
        strip(x, y, u, v, w, s, 2, 3);
        solid(x, y + s, u, v + s, w, h - s);
        break;
    // Without a known fade side the whole crop is drawn solid and s plays no part.
    default:
        solid(x, y, u, v, w, h);
        break;
    }
}

// The direct texts' common path: font work at the position, then the codes
// into the text packet.
void direct_text(int font_type, short x, short y, char shadow, char right, const zuCVec* color, const char* text) {
    GFontWork* fw = &menu_window_part_work.fw;
    // GS positions have four fractional bits, hence the factor 16. The draw area's origin is added
    // in whole pixels before scaling.
    GFontWorkInit(fw, (zuGraphicDrawX0() + x) * 16, (zuGraphicDrawY0() + y) * 16);
    GFontSetFlag(fw, GFONT_FLAG_SHADOW, shadow);
    GFontSetFlag(fw, GFONT_FLAG_RIGHT, right);
    GFontSetColor(fw, color->x, color->y, color->z, color->w);
    GFontSetFontType(fw, font_type);
    // The conversion depends on the font type, so the type has to be set before this call.
    GFontcodeGetStr(reinterpret_cast<const u_char*>(text), fw->buff, fw->font_type);
    MFontPrintCode(fw);
}

void formatted_text(int font_type, short x, short y, char shadow, char right, const zuCVec* color, const char* msg,
                    va_list args) {
    // Tested before formatting, so a text off the screen costs no formatting and leaves the shared
    // buffer untouched.
    if (MenuWindowMessage_ClipSub(x, y)) return;
    char* text = menu_window_part_work.text;
    text[0] = 0;
    std::vsnprintf(text, TEXT_MAX, msg, args);
    direct_text(font_type, x, y, shadow, right, color, text);
}

// Returns 0 when the text is to be drawn, else the side it lies beyond: 1 left, 2 right, 3 above,
// 4 below. Both ends must be past the same side horizontally, and positions exactly on a limit,
// such as -50 or 710, still draw.
int clip_text(int x, int y, int w) {
    if (x < -50 && x + w < -50) return 1;
    if (x > 710 && x + w > 710) return 2;
    if (y < -50) return 3;
    if (y > 562) return 4;
    return 0;
}

int clamp_figure(int figure) { return figure < 1 ? 1 : figure > FIGURE_MAX ? FIGURE_MAX : figure; }

// Magnitude of a number without overflow for the most negative value.
u_int magnitude(int n) { return n < 0 ? 0u - static_cast<u_int>(n) : static_cast<u_int>(n); }

}  // namespace

// ---- texture primitives ----

void MenuWindowDispTexture(int tex_id, short x, short y, short z, short u, short v, short w, short h, const zuCVec* color) {
    // Drawn unscaled: the source size doubles as the size on screen.
    sprite(tex_id, x, y, z, w, h, u, v, w, h, color, nullptr);
}

// Stretches the w x h source rectangle to dw x dh pixels.
void MenuWindowDispTexture2(int tex_id, short x, short y, short z, short dw, short dh, short u, short v, int w, int h,
                            const zuCVec* color) {
    sprite(tex_id, x, y, z, dw, dh, u, v, static_cast<short>(w), static_cast<short>(h), color, nullptr);
}

void MenuWindowDispTexture3(int tex_id, short x, short y, short z, short u, short v, short w, short h, const zuCVec* color,
                            const u_char* a) {
    sprite(tex_id, x, y, z, w, h, u, v, w, h, color, a);
}

// ---- part drawers ----

void MenuWindowDispTexSub(MenuWindowDataTex* wdt) {
    const MenuWindowData* wd = wdt->root_window;
    if (!wd) return;
    Placed p = place_tex(wdt);
    // A window counts as polled when it is active itself, or when it is a cursor window whose
    // parent is active.
    const bool polled = wd->active_flag || (wd->win_func == WINDOW_FUNC_CURSOR && wd->root_window && wd->root_window->active_flag);
    // The bright colour replaces the part's own, including the dimming of a locked window.
    if (MenuWindowBlinkArrow(wdt->tex_id) && polled) p.col = {200, 200, 200, 200};
    // The resolved screen position is kept in the part.
    wdt->x = p.x;
    wdt->y = p.y;
    MenuWindowDispTexture(wdt->tex_id, p.x, p.y, wd->z, wdt->u, wdt->v, wdt->w, wdt->h, &p.col);
}

void MenuWindowDispTexSub3(MenuWindowDataTex* wdt) {
    const Placed p = place_tex(wdt);
    u_char a[4] = {0, 0, 0, 0};
    // The full alpha goes to the two vertices opposite the fade side, as in fade_layout, but here
    // the whole part fades instead of a strip. An unknown fade type leaves all four alphas at 0.
    const u_char A = static_cast<u_char>(wdt->a);
    switch (wdt->fade_type) {
    case WINTEX_FADE_RIGHT: a[0] = a[2] = A; break;
    case WINTEX_FADE_DOWN: a[0] = a[1] = A; break;
    case WINTEX_FADE_LEFT: a[1] = a[3] = A; break;
    case WINTEX_FADE_UP: a[2] = a[3] = A; break;
    default: break;
    }
    store_offset_pos(wdt, p);
    MenuWindowDispTexture3(wdt->tex_id, p.x, p.y, wdt->root_window->z, wdt->u, wdt->v, wdt->w, wdt->h, &p.col, a);
}

void MenuWindowDispTexSub2(MenuWindowDataTex* wdt) {
    const Placed p = place_tex(wdt);
    wdt->x = p.x;
    wdt->y = p.y;
    // The float target size is cut to whole pixels.
    MenuWindowDispTexture2(wdt->tex_id, p.x, p.y, wdt->root_window->z, static_cast<short>(wdt->dw), static_cast<short>(wdt->dh),
                           wdt->u, wdt->v, wdt->w, wdt->h, &p.col);
}

void MenuWindowDispScrollBarSub(MenuWindowDataTex* wdt) {
    const Placed p = place_tex(wdt);
    wdt->x = p.x;
    wdt->y = p.y;
    // A scroll-bar part reuses the texture fields: dw is the bar length, u the first item shown, v
    // the item count and w the page size.
    MenuWindowDispScrollBar(p.x, p.y, wdt->root_window->z, static_cast<int>(wdt->dw), wdt->u, wdt->v, wdt->w, &p.col);
}

void MenuWindowDispFaceSub(MenuWindowDataTex* wdt) {
    const Placed p = place_tex(wdt);
    store_offset_pos(wdt, p);
    MenuWindowDispFace(wdt->chara_id, static_cast<short>(wdt->face_size_type), wdt->fade_type, p.x, p.y, &p.col);
}

void MenuWindowDispFaceSlgSub(MenuWindowDataTex* wdt) {
    const Placed p = place_tex(wdt);
    store_offset_pos(wdt, p);
    const short face = static_cast<short>(wdt->face_id), size = static_cast<short>(wdt->face_size_type);
    // Only the plain face is stretched to dw x dh; the other two take their size from the crop
    // chosen by face_size_type.
    switch (wdt->disp_type) {
    case WINTEX_FACE_SLG: MenuWindowDispFaceSlg(wdt->chara_id, face, 0, p.x, p.y, &p.col, wdt->dw, wdt->dh); break;
    case WINTEX_FACE_SLG2: MenuWindowDispFaceSlg2(wdt->chara_id, face, size, p.x, p.y, &p.col); break;
    case WINTEX_FACE_SLG_FADE: MenuWindowDispFaceSlgFade(wdt->chara_id, face, size, wdt->fade_type, p.x, p.y, &p.col); break;
    default: break;
    }
}

void MenuWindowDispStrSub(MenuWindowDataStr* wds) {
    const MenuWindowData* wd = wds->root_window;
    const Placed p = place(wd, wds->pos_type, wds->rx, wds->ry, wds->r, wds->g, wds->b, wds->a);
    // Same rule as store_offset_pos: the screen position only when pos_type is set, else the
    // offset.
    wds->x = wds->pos_type ? p.x : wds->rx;
    wds->y = wds->pos_type ? p.y : wds->ry;
    // A figure count wins over a string, and a string over a message id. A part with a nonzero
    // figure therefore prints its number even if str is set.
    if (wds->figure) {
        // Numbers are shown without a sign, padded with spaces to their figures.
        const char format[4] = {'%', static_cast<char>('0' + clamp_figure(wds->figure)), 'u', 0};
        // Figure 3 gives the format %3u: 42 prints as a space and 42, and -7 as two spaces and 7.
        // The width is a minimum, so 1234 prints all four digits, unlike in MenuWindowDispNumber.
        MenuWindowDispNumberSlg(wds->font_type, p.x, p.y, wds->shadow, wds->right, &p.col, format, magnitude(wds->number));
    } else if (wds->str) {
        MenuWindowDispMessageSimple(wds->font_type, p.x, p.y, wds->shadow, wds->right, &p.col, wds->str);
    } else {
        MenuWindowDispMessageID(wds->font_type, p.x, p.y, wds->shadow, wds->right, &p.col, wds->msg_type, wds->msg_id,
                                wds->kaigyou);
    }
}

// ---- scroll bar and faces ----

void MenuWindowDispScrollBar(int x, int y, int z, int wsize, int item_base, int item_max, int page_size, const zuCVec* color) {
    // An empty list or page draws no bar; the test also keeps the divisions below from dividing by
    // zero.
    if (page_size <= 0 || item_max <= 0) return;
    // The item count is rounded up to whole pages so that the last page ends at the bar's end.
    // With 25 items, pages of 10 and a length of 120, total is 30; item 20 gives pos 80 and len
    // 40, reaching exactly 120. The products are formed in 64 bits to avoid overflow.
    const long long total = (static_cast<long long>(item_max) + page_size - 1) / page_size * page_size;
    const int pos = static_cast<int>(static_cast<long long>(wsize) * item_base / total);
    const int len = static_cast<int>(static_cast<long long>(wsize) * page_size / total);
    // Below 16 pixels the two end pieces shrink and the middle vanishes: len 13 gives 6 + 0 + 6.
    // From 16 on the ends stay 8 wide and the middle takes the rest, so len 40 gives 8 + 24 + 8.
    const int cap = len < 16 ? len / 2 : 8;
    const int mid = len < 16 ? 0 : len - 16;
    const short sz = static_cast<short>(z), sy = static_cast<short>(y);
    MenuWindowDispTexture2(SCROLL_CAP, static_cast<short>(x + pos), sy, sz, static_cast<short>(cap), 8, 0, 0, 8, 8, color);
    MenuWindowDispTexture2(SCROLL_MID, static_cast<short>(x + pos + cap), sy, sz, static_cast<short>(mid), 8, 0, 0, 8, 8, color);
    MenuWindowDispTexture2(SCROLL_END, static_cast<short>(x + pos + cap + mid), sy, sz, static_cast<short>(cap), 8, 0, 0, 8, 8,
                           color);
}

void MenuWindowDispFaceSlg(int chara_id, short face_id, short, short x, short y, const zuCVec* color, float dw, float dh) {
    const int t = SlgData_GetFaceTexID(chara_id, face_id);
    // The whole texture is stretched to dw x dh; the unnamed size argument has no effect.
    MenuWindowDispTexture2(t, x, y, face_z(), static_cast<short>(dw), static_cast<short>(dh), 0, 0, tex_w(t), tex_h(t), color);
}

void MenuWindowDispFaceSlgR(int chara_id, short face_id, short, short x, short y, const zuCVec* color, float dw, float dh) {
    const int t = SlgData_GetFaceTexID(chara_id, face_id);
    // The start moves left by the texture's own width, not by dw: with a texture 64 wide, x = 300
    // starts at 236.
    MenuWindowDispTexture2(t, static_cast<short>(x - tex_w(t)), y, face_z(), static_cast<short>(dw), static_cast<short>(dh), 0, 0,
                           tex_w(t), tex_h(t), color);
}

void MenuWindowDispFaceSlg2(int chara_id, short face_id, short face_size_type, short x, short y, const zuCVec* color) {
    // Only the rectangle of the crop record is used; the texture comes from the face id.
    const OBJECT2D_TEXINFO c = MenuGetFaceSizeSlg(chara_id, face_size_type);
    const int t = SlgData_GetFaceTexID(chara_id, face_id);
    MenuWindowDispTexture2(t, x, y, face_z(), c.w, c.h, c.u, c.v, c.w, c.h, color);
}

void MenuWindowDispFaceSlgFade(int chara_id, int face_id, short face_size_type, short fade, short x, short y,
                               const zuCVec* color) {
    const OBJECT2D_TEXINFO c = MenuGetFaceSizeSlg(chara_id, face_size_type);
    // The faded strip is 32 pixels here and 16 in MenuWindowDispFace.
    fade_layout(SlgData_GetFaceTexID(chara_id, face_id), x, y, face_z(), c, fade, 32, color);
}

void MenuWindowDispFace(int chara_id, short face_size_type, short fade, short x, short y, const zuCVec* color) {
    const OBJECT2D_TEXINFO c = MenuGetFaceSizeSlg(chara_id, face_size_type);
    // Here the crop record supplies the texture as well as the rectangle.
    fade_layout(static_cast<int>(c.tex_id), x, y, face_z(), c, fade, 16, color);
}

// ---- texts ----

int MenuWindowMessage_ClipSub(int x, int y) { return clip_text(x, y, CLIP_TEXT_W); }

int MenuWindowMessageID_ClipSub(int x, int y, int font_type, int msg_type, int msg_id) {
    // Uses the message's measured width, so one 400 wide at x = -300 still draws, where the fixed
    // width would drop it.
    return clip_text(x, y, gMessageGetWidth(msg_type, font_type, msg_id, 0));
}

void MenuWindowDispMessage(int font_type, short x, short y, char shadow, const zuCVec* color, const char* msg, ...) {
    va_list args;
    va_start(args, msg);
    formatted_text(font_type, x, y, shadow, 0, color, msg, args);
    va_end(args);
}

void MenuWindowDispNumberSlg(int font_type, short x, short y, char shadow, char right, const zuCVec* color, const char* msg,
                             ...) {
    va_list args;
    va_start(args, msg);
    formatted_text(font_type, x, y, shadow, right, color, msg, args);
    va_end(args);
}

void MenuWindowDispMessageSimple(int font_type, short x, short y, char shadow, char right, const zuCVec* color,
                                 const char* msg) {
    if (MenuWindowMessage_ClipSub(x, y)) return;
    // The text goes through unformatted, so percent signs in it print as they are.
    direct_text(font_type, x, y, shadow, right, color, msg);
}

void MenuWindowDispNumber(int font_type, short x, short y, char shadow, char right, const zuCVec* color, int number,
                          int figure) {
    if (MenuWindowMessage_ClipSub(x, y)) return;
    figure = clamp_figure(figure);
    // Place value of the first digit: figure 3 gives 100. Even at 9 figures d * 10 is 1000000000,
    // which fits an unsigned 32-bit value.
    u_int d = 1;
    for (int i = 1; i < figure; i++) d *= 10;
    // Keeps just the low figures, so the text never outgrows its field: 1234 in 3 figures becomes
    // 234.
    u_int n = magnitude(number) % (d * 10u);
    char* text = menu_window_part_work.text;
    bool lead = true;
    for (int i = 0; i < figure; i++, d /= 10) {
        const u_int digit = n / d;
        // Leading zeros turn into spaces until the first nonzero digit, but the last place always
        // prints: 0 in 3 figures is two spaces and 0, while 105 keeps its inner zero.
        if (digit || i == figure - 1) lead = false;
        text[i] = lead ? ' ' : static_cast<char>('0' + digit);
        n %= d;
    }
    text[figure] = 0;
    direct_text(font_type, x, y, shadow, right, color, text);
}

void MenuWindowDispMessageID(int font_type, short x, short y, char shadow, char right, const zuCVec* color, int msg_type,
                             int msg_id, int kaigyou) {
    if (MenuWindowMessageID_ClipSub(x, y, font_type, msg_type, msg_id)) return;
    // MMessageInitData reads this global font type, so it must be set before the draw. It goes
    // back to 0 afterwards so that later messages do not inherit it.
    gMessageSetFontType(font_type);
    MMessageDraw2Direct(&menu_window_part_work.msg, msg_type, msg_id, x, y, 1.0f, 1.0f, shadow, right, color, kaigyou);
    gMessageSetFontType(0);
}

void MenuWindowDispMessageDarID(int font_type, short x, short y, char shadow, char right, const zuCVec* color, int msg_id,
                                int kaigyou) {
    // Unlike MenuWindowDispMessageID this makes no clip test; the message type is fixed at 9.
    gMessageSetFontType(font_type);
    MMessageDraw2Direct(&menu_window_part_work.msg, 9, msg_id, x, y, 1.0f, 1.0f, shadow, right, color, kaigyou);
    gMessageSetFontType(0);
}

// Positions are 16-bit GS coordinates: kept as their unsigned value.
void MMessageInitData(GMessageData* msg, short px, short py, float sx, float sy, int is_shadow, int is_center) {
    if (!msg) return;
    // The record is reused from text to text, so everything left by the previous one is cleared
    // first. Settings made before this call are lost.
    std::memset(static_cast<void*>(msg), 0, sizeof *msg);
    GFontWork* gfw = &msg->gfw;
    // An x of 320 becomes (320 + 1728) * 16 = 32768, which a short holds as -32768; the cast to
    // u16 restores 32768. Without it the sign would be carried into the wider value.
    GFontWorkInit(gfw, static_cast<u16>(px), static_cast<u16>(py));
    GFontSetScale(gfw, sx, sy);
    GFontSetFlag(gfw, GFONT_FLAG_SHADOW, is_shadow);
    GFontSetFlag(gfw, GFONT_FLAG_CENTER, is_center);
    GFontSetFontType(gfw, gMessageGetFontType());
}

int MMessageDraw2Direct(GMessageData* msg, int msg_type, int msg_id, short px, short py, float sx, float sy, int is_shadow,
                        int right, const zuCVec* col, int kaigyou) {
    MMessageInitData(msg, static_cast<short>((px + MESSAGE_X0) * 16), static_cast<short>((py + MESSAGE_Y0) * 16), sx, sy,
                     is_shadow, 0);
    // Line spacing, alignment and colour follow the init because it wipes the whole record.
    msg->gfw.l_sp = static_cast<u_short>(kaigyou);
    GFontSetFlag(&msg->gfw, GFONT_FLAG_RIGHT, right);
    GFontSetColor(&msg->gfw, col->x, col->y, col->z, col->w);
    const void* data = gMessageGetDataAddress(msg_type);
    // The two calls report in opposite ways: nonzero is a failure here, while zero is the one for
    // gMessageDrawData. Either ends the draw with 1.
    if (gMessageSetData(msg, data, msg_id) != 0) return 1;
    if (gMessageDrawData(msg) == 0) return 1;
    // No font work means nothing to print, which still counts as success.
    if (GFontWork* f = gMessageDrawDataSub(msg)) MFontPrintCode(f);
    return 0;
}

int MFontPrintCodeStart() {
    // Must run before the first MFontPrintCode, which adds to the packet set up here;
    // MFontPrintCodeEnd then executes what was gathered.
    SprPkInit(1, 1, &menu_window_part_work.MFont_pk, SCRATCHPAD_TOP, SCRATCHPAD_SIZE, nullptr, SCRATCHPAD_SIZE);
    return 0;
}

int MFontPrintCode(GFontWork* gfw) {
    // 0xFFFF ends the code list, so finding it first means an empty text: no packet is made and 1
    // is returned.
    if (gfw->buff[0] == 0xFFFF) return 1;
    GFontPrintCodeMakePacket(gfw, &menu_window_part_work.MFont_pk, 1);
    return 0;
}

int MFontPrintCodeEnd() {
    SprPkExec();
    return 0;
}

int MenuWindowGetSpecialNumber(int, int) { return 0; }
