#include "src/game/g_message.h"

// No message binaries are bound yet, so no message can be selected.
int gMessageDraw2DirectPacket(sceVif1Packet*, GMessageData* msg, int msg_type, int msg_id, short px, short py,
                              float sx, float sy, int is_shadow, const u_char* col) {
    if (msg) {
        msg->px = px;
        msg->py = py;
        msg->sx = sx;
        msg->sy = sy;
        msg->is_shadow = is_shadow;
        for (int i = 0; i < 4; i++) msg->col[i] = col ? col[i] : 0;
        msg->msg_type = msg_type;
        msg->msg_id = msg_id;
    }
    return 1;
}

// Nothing reads the message slots yet.
int gMessageSetDataAddress(int, void*) { return 0; }
