// The menu's sprite layer: one reusable sprite record, its set-up, the screen
// clip test, and the GS packets of a single sprite and of a framed window's
// pieces.
#pragma once
#include "platform/pkt/libpkt.h"
#include "src/game/g_2d.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

OBJECT2D_W* MenuWindow2d_InitWork();
// The sprite record every menu sprite is drawn through.
OBJECT2D_W* MenuWindow2d_GetWork();
void MenuWindow2d_SetTexInfo(OBJECT2D_W* obj, const OBJECT2D_TEXINFO* tinfop);
void MenuWindow2d_SetTexInfoLR(OBJECT2D_W* obj, const OBJECT2D_TEXINFO* tinfop);
void MenuWindow2d_SetPosXYZWH(OBJECT2D_W* obj, short x, short y, short z, short w, short h);
void MenuWindow2d_SetPosXYZWHLR(OBJECT2D_W* obj, short x, short y, short z, short w, short h);
void MenuWindow2d_SetColRGBAAAA(OBJECT2D_W* obj, char r, char g, char b, const u_char* a);
void MenuWindow2d_SetTextureFunction(OBJECT2D_W* obj, int tfx);

// 0 when the sprite may be visible; 1 all vertices left of the bounds, 2
// right, 3 above, 4 below (tested in that order).
int MenuWindow2d_Clip(const OBJECT2D_W* obj);
int MenuWindow2d_ClipSub(const zuIVec* vp);

// -1 for no sprite, the clip code when it is off screen, else 0.
int MenuWindow2d_Draw(OBJECT2D_W* obj);
int MenuWindow2d_Draw_p(OBJECT2D_W* obj, sceVif1Packet* p);
// Flag 0: vertices 0 and 1; 1: vertices 2 and 3; anything else: all four.
void MenuWindow2d_DrawSingleTex(const OBJECT2D_W* obj, sceVif1Packet* p, int flag);

// The frame packet: Open, then per piece SetTex0 (SetClamp), DrawSingleTex,
// CloseTex0; then Send.
int MenuWindow2d_Open(sceVif1Packet* p);
void MenuWindow2d_SetTex0(const OBJECT2D_W* obj, sceVif1Packet* p);
void MenuWindow2d_SetClamp(const OBJECT2D_W* obj, sceVif1Packet* p, int clamp);
void MenuWindow2d_CloseTex0(sceVif1Packet* p);
void MenuWindow2d_Send(sceVif1Packet* p);
