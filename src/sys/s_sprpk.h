// Scratchpad packets: the caller writes a VIF1 (channel 1) or GIF (channel 2)
// packet into one half of a scratchpad area while the from-scratchpad DMA
// channel moves the other half to a main-memory destination. A finished
// destination is closed with an END tag and queued on the task scheduler,
// followed by the callbacks registered for it. Each half must hold complete
// source-chain blocks: a flush closes the open tag, and the caller opens a
// new one before writing on.
#pragma once
#include "zu/zu_types.h"

constexpr int SPRPK_CALLBACK_MAX = 16;

struct SprPkWork {
    int ch;              // 1 VIF1, 2 GIF: the kind of the packet object
    int tte;
    int buf_flag;        // the open destination comes from the buffer pool
    void* pk;            // the caller's sceVif1Packet / sceGifPacket
    u_long128* spr_top;
    u_long128* spr_end;
    int spr_qwc;         // quadwords per half
    int base_qwc;        // fill at which SprPkFlush moves a half
    u_long128* spr_half; // start of the second half
    int flip;            // 1 while the second half is written
    int dst_qwc;
    u_long128* dst_top;
    u_long128* dst_end;
    u_long128* dst_cur;  // null when no destination is open
    int total_qwc;       // quadwords queued since SprPkInit
    void (*cb_func[SPRPK_CALLBACK_MAX])(void*);
    void* cb_data[SPRPK_CALLBACK_MAX];
    int n_callback;
};

// spr_top must lie in the scratchpad. Without dst_top, destinations of
// dst_size bytes come from the buffer pool.
void SprPkInit(int ch, int tte, void* pk, u_long128* spr_top, int spr_size, u_long128* dst_top, int dst_size);
void SprPkFlush();
void SprPkFlushAll();
void SprPkExec();
int SprPkRestSprQwc();
int SprPkQwc();
// 0, or 1 when 16 callbacks are already registered.
int SprPkAddCallBack(void (*func)(void*), void* data);
const SprPkWork* SprPkWorkPointer();
