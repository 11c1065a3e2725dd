/*
 * Wraps the 2D object pool, the scene's projection and the font printer for the battle windows. A
 * window creates its objects once, moves and draws them as needed, and gives each back through
 * SlgWin_ObjFree. Positions are relative to the draw area, so a result of SlgWin_WorldToScreen can
 * be passed straight to the drawing helpers.
 */
#include "src/game/slg/slg_menu_win_sub.h"

#include <cmath>

#include "src/game/efct/efct_chara_sub.h"
#include "src/game/g_font.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/sys/g_graphics.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_system.h"
#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"

constexpr int HEAD_NULL = 14;

OBJECT2D_W* SlgWin_ObjCreate(const OBJECT2D_TEXINFO* info, int x, int y, int pos_type, int disp, int a) {
    OBJECT2D_W* obj = gObject2d_SearchWork();
    if (!obj) return nullptr;
    gObject2d_SetTexInfo(obj, info);
    gObject2d_SetDrawPosType(obj, pos_type);
    gObject2d_SetTextureBe(obj, 1);
    gObject2d_SetDispFlag(obj, disp);
    gObject2d_SetColRGBA(obj, 128, 128, 128, a);
    // The drawn size is taken from the texture rectangle, so the picture starts unscaled.
    gObject2d_SetPosXYZWH(obj, x, y, static_cast<int>(zuGraphicBufferZmax()), info->w, info->h);
    return obj;
}

void SlgWin_ObjFree(OBJECT2D_W** obj) {
    if (*obj) gObject2d_ClearWork(*obj);
    *obj = nullptr;
}

void SlgWin_ObjDrawAt(OBJECT2D_W* obj, int x, int y) {
    if (!obj) return;
    gObject2d_SetPosXY(obj, x, y);
    gObject2d_Draw(obj);
}

zuIVec SlgWin_WorldToScreen(const zuFVec* world) {
    // Starts at the middle of the 4096-wide drawing space, so without a current scene the result
    // is the centre of the screen.
    zuFVec p = *world, out = {2048.0f, 2048.0f, 0.0f, 1.0f};
    p.w = 1.0f;
    if (zu_scene_global_work.current) zuVu0RotTransPers(&out, zuGetWorldScreenMatrix(), &p);
    // A point behind or far off the screen stays within the drawing space, so
    // that the integer positions cannot overflow.
    out.x = std::isnan(out.x) ? 0.0f : zuClampFloat(out.x, 0.0f, 4095.0f);
    out.y = std::isnan(out.y) ? 0.0f : zuClampFloat(out.y, 0.0f, 4095.0f);
    // 2048 is the centre: in a buffer 640 wide, an x of 2148 becomes 320 + 100 = 420.
    return {gGraphicBufferW() / 2 + static_cast<int>(out.x - 2048.0f),
            gGraphicBufferH() / 2 + static_cast<int>(out.y - 2048.0f), 0, 0};
}

bool SlgWin_UnitHeadPos(int unit_index, zuFVec* pos) {
    SubCharacter* scp = SlgUnit_GetSCP(unit_index, 0);
    zuFVec p = {};
    if (!scp || !EfctSCGetNullPos(&p, scp, HEAD_NULL)) return false;
    *pos = {p.x, p.y, p.z, 1.0f};
    return true;
}

void SlgWin_Print(int font_type, int x, int y, int right, const zuCVec* col, const char* text) {
    GFontWork gfw;
    // The font work takes positions in sixteenths of a pixel.
    GFontWorkInit(&gfw, (zuGraphicDrawX0() + x) * 16, (zuGraphicDrawY0() + y) * 16);
    GFontSetFlag(&gfw, GFONT_FLAG_RIGHT, right ? 1 : 0);
    // The number fonts bring a colour of their own: ours goes on after it.
    GFontSetFontType(&gfw, font_type);
    GFontSetColor(&gfw, col->x, col->y, col->z, col->w);
    GFontPrint(&gfw, "%s", text);
}
