// System flags: soft-reset and no-wait disable causes, the message flag and
// the soft-reset request.
#pragma once
#include "zu/zu_types.h"

struct MiscWork {
    u_char reset_disabled;     // causes that forbid a soft reset (bit per cause)
    u_char no_wait_disabled;   // causes that forbid no-wait mode
    u_char message_disabled;
    u_char strong_pause_next;
    u_char strong_pause_flag;
    u_char soft_reset_flag;    // a soft reset is requested
    void (*strong_pause_func)();
    u_int strong_pause_timer;
};

void MiscInit();
void MiscTini();

int ResetEnabled();
int ResetDisabled();
void SetResetDisableBy(int cause, int flag);
int ResetDisabledBy(int cause);
void FlipResetDisabledBy(int cause);

int NoWaitEnabled();
int NoWaitDisabled();
void SetNoWaitDisableBy(int cause, int flag);
int NoWaitDisabledBy(int cause);
void FlipNoWaitDisabledBy(int cause);

int MessageDisabled();
void FlipMessageDisabled();

void SoftResetSetFlag(int flag);
int SoftResetFlag();

void PerfReset();
void PerfReport();
