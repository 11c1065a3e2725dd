#include "platform/cdvd/cd_clock.h"

namespace {

// 2001-01-01 12:00:00 until a test or the host sets another time.
sceCdCLOCK clock_value{0, 0x00, 0x00, 0x12, 0, 0x01, 0x01, 0x01};
int reads;

}  // namespace

int sceCdReadClock(sceCdCLOCK* clock) {
    reads++;
    *clock = clock_value;
    return 1;
}

void EeCdSetClock(const sceCdCLOCK& clock) { clock_value = clock; }
int EeCdClockReads() { return reads; }
