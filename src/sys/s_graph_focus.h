// Depth of field: the reduction of the FSAA draw buffer into the display
// buffer, blurred by depth bands of up to five focus levels (-2..2: -2 and
// -1 the far side, 0..2 the near side).
#pragma once
#include "platform/pkt/libpkt.h"
#include "zu/zu_types.h"

enum zuGraphicFocusMode {
    zuGraphicFocusMode_NONE = 0,
    zuGraphicFocusMode_ZBUF = 1,
    zuGraphicFocusMode_VIEW = 2,
};

constexpr int FOCUS_LEVEL_MIN = -2;
constexpr int FOCUS_LEVEL_MAX = 2;

struct zuGraphicFocusParam {
    u_int src_fba, src_zba;
    int src_w, src_h;
    u_int dst_fba;
    int dst_w, dst_h;
};

void zuGraphicFocusInit();
void zuGraphicFocusReset();
void zuGraphicFocusSetMode(int mode);
int zuGraphicFocusMode();
void zuGraphicFocusSetByZ(int level, int z);
void zuGraphicFocusSetByView(int level, float z);
void zuGraphicFocusSetMoveByView(int level, float z0, float z1, int count);
void zuGraphicFocusAddByView();
void zuGraphicFocusSetTest();
// The level's Z threshold and view distance (0 outside -2..2).
int zuGraphicFocusZ(int level);
float zuGraphicFocusView(int level);
void zuGraphicFocusMakeParam(zuGraphicFocusParam* p);
void zuGraphicFocusMakePacketEasy(sceVif1Packet* pk);
void zuGraphicFocusMakePacket(sceVif1Packet* pk, const zuGraphicFocusParam* param);
