// Message drawing into packets.
#pragma once
#include "platform/pkt/libpkt.h"
#include "zu/zu_types.h"

// Scratch work of one message being laid out.
struct GMessageData {
    short px, py;
    float sx, sy;
    int is_shadow;
    u_char col[4];
    int msg_type, msg_id;
};

// Draws message msg_id of the binary bound to msg_type at GS pixel (px, py)
// into pk. 0 when drawn; 1 when the message could not be selected or laid
// out, and then nothing is appended.
int gMessageDraw2DirectPacket(sceVif1Packet* pk, GMessageData* msg, int msg_type, int msg_id, short px, short py,
                              float sx, float sy, int is_shadow, const u_char* col);

// Binds message type slot msg_type to a message binary already in memory.
int gMessageSetDataAddress(int msg_type, void* data);
