// Host stand-in for the console's controller library.
//
// Two ports (0 and 1) with one slot each. Behind each port sits an emulated
// controller that the input script (pad_script.h) plugs in, unplugs and
// operates; without a script no controller is plugged in. Everything is a
// function of the script and the vertical-blank count, so runs are
// deterministic.
//
// The controllers:
// - digital: ID byte 0x41; no mode table, actuators or pressure. Its state
//   is PAD_STATE_FINDCTP1 once found.
// - analog: mode table {4, 7}; starts in mode 4 (ID byte 0x41) when plugged
//   in, mode 7 reads as 0x73 with the four stick bytes. Two actuators:
//   number 0 is (function 1, sub-function 1, size 1), a motor with a level
//   0 ... 255; number 1 is (1, 2, size 0), a motor that is on or off.
// - pressure: as analog, and the pressure mode (ID byte 0x79, twelve pressure
//   bytes after the sticks).
// A controller is found PAD_FIND_VBLANKS vertical blanks after it is plugged
// in; until then its state is PAD_STATE_FINDPAD and reads return nothing.
// Commands (main mode, actuator alignment, pressure mode on and off) run from
// the request to the next vertical blank: meanwhile the state is
// PAD_STATE_EXECCMD and the request state PAD_RSTAT_BUSY; they complete (or
// fail, when the controller is pulled out) at that blank.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/pad/pad_script.h"

enum {
    PAD_PORT_MAX = 2,
    PAD_FIND_VBLANKS = 2,
    PAD_ACTUATOR_MAX = 6,
};

// States of scePadGetState.
enum {
    PAD_STATE_DISCONNECTED = 0,
    PAD_STATE_FINDPAD = 1,
    PAD_STATE_FINDCTP1 = 2,   // a plain digital controller, ready
    PAD_STATE_EXECCMD = 5,
    PAD_STATE_STABLE = 6,
    PAD_STATE_ERROR = 7,
    PAD_STATE_CLOSED = 99,
};

// Request states of scePadGetReqState.
enum { PAD_RSTAT_COMPLETE = 0, PAD_RSTAT_FAILED = 1, PAD_RSTAT_BUSY = 2 };

// Terms of scePadInfoMode: current ID, current extended ID, current index in
// the mode table, and the table entry at `offs` (the entry count for -1).
enum { PAD_MODE_CURID = 1, PAD_MODE_CUREXID = 2, PAD_MODE_CUROFFS = 3, PAD_MODE_IDTABLE = 4 };

// Terms of scePadInfoAct (actuator -1 gives the number of actuators).
enum { PAD_ACT_FUNC = 1, PAD_ACT_SUB = 2, PAD_ACT_SIZE = 3, PAD_ACT_CURR = 4 };

int scePadInit(int mode);                        // 1
int scePadEnd();                                 // closes every port; 1
int scePadSetWarningLevel(int level);
int scePadGetSlotMax(int port);                  // 1 for ports 0 and 1, else 0
int scePadPortOpen(int port, int slot, void* dma_buffer);   // 1 opened, 0 refused
int scePadPortClose(int port, int slot);         // 1 closed, 0 not open
int scePadGetState(int port, int slot);          // PAD_STATE_*
int scePadGetReqState(int port, int slot);       // PAD_RSTAT_*
// Copies the controller's report into `data` (32 bytes): status 0, ID byte,
// buttons active low (byte 2 the high half), right x, right y, left x, left
// y, twelve pressure bytes. Returns the bytes written: 4 digital, 8 analog,
// 20 pressure mode; 0 when there is nothing to read.
int scePadRead(int port, int slot, unsigned char* data);
int scePadInfoMode(int port, int slot, int term, int offs);
int scePadInfoAct(int port, int slot, int actuator, int term);
int scePadInfoPressMode(int port, int slot);     // 1 when supported
// Command requests: 1 accepted, 0 refused (no such controller or mode, or a
// command still running).
int scePadSetMainMode(int port, int slot, int offs, int lock);
// `data`: six bytes, byte k naming the actuator that direct byte k drives
// (255 none).
int scePadSetActAlign(int port, int slot, const unsigned char* data);
int scePadEnterPressMode(int port, int slot);
int scePadExitPressMode(int port, int slot);
// Six actuator bytes, applied at once through the alignment: an actuator
// takes the bytes aligned to it, most significant first. 1 sent, 0 refused.
int scePadSetActDirect(int port, int slot, const unsigned char* data);

// ---- Host extensions -----------------------------------------------------------
// Uses `script` from now on; its vertical blank 0 is EeVblankCount() ==
// `origin`. Does not touch the kernel.
void PadHostSetScript(const PadScript& script, uint32_t origin);
// Adds one event after the script's last, for input that arrives while the
// system runs (a window's keyboard or controller): the same path as a script,
// so a recording of these events replays the same. Its vertical blank counts
// from the script's origin; false (nothing added) when it goes before the
// last event's or names no port.
bool PadHostAppendEvent(const PadScriptEvent& event);
// Back to the start: no script, nothing plugged, every port closed, the
// library not initialised, default actuators, empty log.
void PadHostReset();

struct PadHostActuator {
    uint8_t function, sub_function, size;
};
// The actuators of controllers plugged into `port` from now on (analog and
// pressure kinds; at most PAD_ACTUATOR_MAX).
void PadHostSetActuators(int port, const std::vector<PadHostActuator>& actuators);

// Every change of a port's actuator levels, whatever its cause (direct data,
// a new alignment, unplugging, closing the port).
struct PadHostActuatorLog {
    uint32_t vblank;   // EeVblankCount() at the change
    int port;
    uint32_t level[PAD_ACTUATOR_MAX];   // by actuator number
};
const std::vector<PadHostActuatorLog>& PadHostActuatorLogEntries();
void PadHostClearActuatorLog();
uint32_t PadHostActuatorLevel(int port, int actuator);
