/*
 * Holds the system flags in one zeroed record. Reset and no-wait each have a byte with one bit per
 * cause, and the feature is enabled only while its whole byte is zero, so separate callers can
 * block it without undoing each other. Bad causes are printed and ignored. MiscInit comes first
 * and leaves both features disabled by cause 0.
 */
#include "src/sys/s_misc.h"

#include <cstring>

#include "zu/libc/zu_libc.h"

namespace {

MiscWork misc_work;

// Causes are bits 0..7 of a byte; anything else is refused.
bool valid_cause(int cause, const char* who) {
    if (cause >= 0 && cause < 8) return true;
    zulibc::printf("%s: cause %d outside 0..7\n", who, cause);
    return false;
}

// With mask 0x05, cause 2 and flag 0, bit 0x04 is masked out and 0x01 remains, so cause 0 keeps
// its say.
void set_bit(u_char& mask, int cause, int flag) {
    if (flag) mask = static_cast<u_char>(mask | (1 << cause));
    else mask = static_cast<u_char>(mask & ~(1 << cause));
}

}  // namespace

void MiscInit() {
    std::memset(&misc_work, 0, sizeof misc_work);
    // Must follow the memset, which would wipe it; resets stay forbidden at least until cause 0 is
    // cleared.
    SetResetDisableBy(0, 1);
    SetNoWaitDisableBy(0, 1);
}

void MiscTini() { std::memset(&misc_work, 0, sizeof misc_work); }

int ResetEnabled() { return misc_work.reset_disabled == 0; }
// Returns the raw mask, so causes 0 and 3 together give 9, not 1.
int ResetDisabled() { return misc_work.reset_disabled; }

void SetResetDisableBy(int cause, int flag) {
    if (valid_cause(cause, "SetResetDisableBy")) set_bit(misc_work.reset_disabled, cause, flag);
}

int ResetDisabledBy(int cause) {
    return valid_cause(cause, "ResetDisabledBy") ? (misc_work.reset_disabled >> cause) & 1 : 0;
}

void FlipResetDisabledBy(int cause) {
    if (valid_cause(cause, "FlipResetDisabledBy")) misc_work.reset_disabled ^= static_cast<u_char>(1 << cause);
}

int NoWaitEnabled() { return misc_work.no_wait_disabled == 0; }
int NoWaitDisabled() { return misc_work.no_wait_disabled; }

void SetNoWaitDisableBy(int cause, int flag) {
    if (valid_cause(cause, "SetNoWaitDisableBy")) set_bit(misc_work.no_wait_disabled, cause, flag);
}

int NoWaitDisabledBy(int cause) {
    return valid_cause(cause, "NoWaitDisabledBy") ? (misc_work.no_wait_disabled >> cause) & 1 : 0;
}

void FlipNoWaitDisabledBy(int cause) {
    if (valid_cause(cause, "FlipNoWaitDisabledBy")) misc_work.no_wait_disabled ^= static_cast<u_char>(1 << cause);
}

int MessageDisabled() { return misc_work.message_disabled; }
void FlipMessageDisabled() { misc_work.message_disabled = !misc_work.message_disabled; }

void SoftResetSetFlag(int flag) { misc_work.soft_reset_flag = static_cast<u_char>(flag); }
int SoftResetFlag() { return misc_work.soft_reset_flag; }

void PerfReset() {}
void PerfReport() {}
