// Engine controller library: one work record per pad, each driven once per
// frame through a connection machine (open the port, follow the controller's
// state, query its modes and actuators, switch it into the requested main
// mode, align its actuators, set its pressure mode, then read it), and the
// actuator levels its callers request. All access to pad state goes through
// one lock.
#pragma once
#include "zu/pad/zu_libpad_slot.h"
#include "zu/zu_types.h"

union zuPadCI {
    u_int i;
    u8 c[4];
};
static_assert(sizeof(zuPadCI) == 4);

// One auto-repeat group. As an argument of zuPadSetRapid, `cnt` carries the
// first delay and `dly` the interval, both in frames.
struct zuPadRapidSet {
    u16 bit;   // buttons of the group
    u8 cnt;    // countdown
    u8 dly;    // high nibble: first delay / 16; low nibble: interval
};

// Calibration of one analog byte.
struct zuPadAnaAdjustData {
    u8 kind;   // ZU_PAD_ADJUST_*
    u8 min;
    u8 max;
    u8 center;
};
enum { ZU_PAD_ADJUST_NONE = 0, ZU_PAD_ADJUST_CENTER = 1, ZU_PAD_ADJUST_EDGE = 2 };

struct zuPadAct {
    u8 kind;    // 0 none, 1 actuator (1, 2), 2 actuator (1, 1)
    u8 timer;   // read frames left
    u8 level;
};

struct zuPadActAlign {
    u8 number;  // physical actuator, 255 none
    u8 offset;  // byte offset in the actuator data
};

enum { ZU_PAD_ACT_MAX = 6, ZU_PAD_RAPID_MAX = 3, ZU_PAD_PRESS_MAX = 12 };

// ctrl bits.
enum : u_int {
    ZU_PAD_CLOSE_REQUEST = 0x2,       // the assignment changed: close the port
    ZU_PAD_ANALOG_ALLOWED = 0x4,
    ZU_PAD_ACT_ENABLED = 0x8,         // actuators enabled by the caller
    ZU_PAD_ALIGN_REQUEST = 0x10,
    ZU_PAD_MODE_REQUEST = 0x20,
    ZU_PAD_PRESS_REQUEST = 0x40,
    ZU_PAD_FIRST_READ = 0x10000,      // first good read after a loss pending
    ZU_PAD_ACT_USABLE = 0x20000,
    ZU_PAD_STABLE = 0x40000,          // stable this frame
    ZU_PAD_PRESS_SUPPORTED = 0x80000,
};

struct alignas(64) zuPadWork {
    u16 joy;                   // buttons held (bit layout of the system pad state)
    u16 trg;                   // pressed this frame and not the frame before
    u16 rpd;                   // auto-repeat presses of this frame
    zuPadCI ca;                // analog bytes after calibration: byte 0 right x ... byte 3 left y
    zuPadCI ch;                // analog bytes as received
    u8 press[ZU_PAD_PRESS_MAX];
    zuPadCI info_act[ZU_PAD_ACT_MAX];   // function, sub-function, size, current value
    zuPadCI info_mode;         // current ID, extended ID, index, table entry at the index
    zuPadRapidSet rpd_set[ZU_PAD_RAPID_MAX];
    zuPadAnaAdjustData ch_adj[4];   // 0 left y, 1 left x, 2 right y, 3 right x
    zuPadAct act[ZU_PAD_ACT_MAX];
    u_int enable_id;           // bit n: controllers of type n are read
    int port, slot;            // open port and slot, -1 when closed
    int req_port, req_slot;    // assigned port and slot, -1 when none
    int req_id;                // requested main-mode ID, 0 none
    int req_id_lock;
    int req_id_error;          // failed switch attempts
    int step;                  // sub-step of the connected machine
    int stat;                  // platform state of this frame, -1 none
    int main_step;             // 0 open, 1 read, 2 close
    int id;                    // controller type of the last read
    int error;                 // consecutive failed reads
    int req_press_mode;        // 0 leave, 1 enter if supported, 2 enter and insist
    int wait_timer;            // frames spent waiting for a request
    zuPadActAlign act_align[ZU_PAD_ACT_MAX];
    u_int ctrl;                // ZU_PAD_* bits
    union {
        u8 c[8];
        u64 l;
    } actuate_data;            // the actuator bytes last sent
    int receive_id;            // ID byte of the last read
    int receive_length;
    u8 receive[32];            // raw report
    alignas(64) u_long128 dma_buffer[16];
};
static_assert(sizeof(zuPadWork) <= 512);

// Life cycle and frame. zuPadInit clears the library, opens the platform
// library and assigns slot 0 of each port in port order; `p` holds n_pad
// records, or is null to have the library allocate them. Returns the number of
// pads that got a slot.
int zuPadInit(int mode, int n_pad, zuPadWork* p);
// 1 when every open port closed and the platform library ended.
int zuPadQuit();
void zuPadRead();
zuPadWork* zuPadAddress(int number);   // null for a number outside 0 ... n_pad-1
int zuPadGetMaxNumber();

// Reading. A number outside 0 ... n_pad-1 reads as no controller.
u16 zuPadGetJoy(int number);
u16 zuPadGetTrg(int number);
u16 zuPadGetRpd(int number);
u_int zuPadGetAna(int number);
u_int zuPadGetAn0(int number);
u_int zuPadGet(int number, int kind);   // 1 trg, 2 rpd, 3 calibrated analog, 4 raw analog, else joy
u_int zuPadGetStable(int number);
int zuPadGetID(int number);
int zuPadDetectID(int number, int id);   // -2 not stable, -1 absent, else the mode-table index
int zuPadGetPressMode(int number);       // -1 not stable
int zuPadGetPressInfo(int number);       // -1 not stable
u8 zuPadGetPress(int number, int offset);
u8* zuPadGetPressAddress(int number);
int zuPadGetStatus(int number);          // ZU_PAD_STATUS_*
int zuPadGetNumberOfSlot(int port);
enum {
    ZU_PAD_STATUS_BUSY = 0,
    ZU_PAD_STATUS_CLOSED = 1,
    ZU_PAD_STATUS_DISCONNECTED = 2,
    ZU_PAD_STATUS_CONNECTED = 3,
    ZU_PAD_STATUS_STABLE = 4,
};

// Settings.
void zuPadSetID(int number, int id, int lock);
void zuPadSetPressMode(int number, int mode);
void zuPadSetEnableID(int number, u_int id);
void zuPadSetDisableID(int number, u_int id);
void zuPadSetAnaAdjust(int number, int channel, const zuPadAnaAdjustData* d);
void zuPadSetRapid(int number, const zuPadRapidSet* d, int n_rpd);
void zuPadSetActKind(int number, const u8* d);   // six kinds
void zuPadSetAlign(int number);
void zuPadEnableActuater(int number);
void zuPadDisableActuater(int number);
void zuPadSetActuater(int number, int act_number, int level, int timer);
void zuPadStopActuater(int number, int act_number);   // -1: all six

// Slots: assigns the records' ports and slots from the platform's slot counts
// of ports 0 and 1; returns the number assigned.
int zuPadAssignSlot(zuPadWork* p, int n_pad, int assign_mode);

// Calibration of one analog byte (exposed for tests).
u8 zuPadAnaAdjust(u8 s, const zuPadAnaAdjustData* adj);
