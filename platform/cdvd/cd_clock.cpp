/*
 * Keeps one settable BCD reading and the virtual time at which it was set, and derives the current
 * reading by adding the whole seconds elapsed since then.
 */
#include "platform/cdvd/cd_clock.h"

#include <cstdint>
#include <ctime>

#include "platform/ee/ee_kernel.h"

namespace {

sceCdCLOCK clock_value = EE_CD_CLOCK_DEFAULT;
int64_t clock_set_at = 0;
int reads;

}  // namespace

sceCdCLOCK EeCdClockNow() {
    // Whole seconds since the setting; the virtual clock starts again at
    // each kernel start, when a setting made before it stands as made.
    const int64_t elapsed = (EeClockNow() - clock_set_at) / 1000000000;
    if (elapsed <= 0) return clock_value;
    struct tm tm = {};
    // tm counts years from 1900 and months from 0, the reading years from 2000 and months from 1:
    // year 0x01 gives 1 + 100 = 101, which is 2001.
    tm.tm_year = EeCdFromBcd(clock_value.year) + 100;
    tm.tm_mon = EeCdFromBcd(clock_value.month) - 1;
    tm.tm_mday = EeCdFromBcd(clock_value.day);
    tm.tm_hour = EeCdFromBcd(clock_value.hour);
    tm.tm_min = EeCdFromBcd(clock_value.minute);
    tm.tm_sec = EeCdFromBcd(clock_value.second);
    const time_t t = timegm(&tm) + static_cast<time_t>(elapsed);
    gmtime_r(&t, &tm);
    sceCdCLOCK now = clock_value;
    now.second = EeCdToBcd(tm.tm_sec);
    now.minute = EeCdToBcd(tm.tm_min);
    now.hour = EeCdToBcd(tm.tm_hour);
    now.day = EeCdToBcd(tm.tm_mday);
    now.month = EeCdToBcd(tm.tm_mon + 1);
    // 2001 comes back as tm_year 101, and % 100 leaves the 1 that fits a two-digit BCD field.
    now.year = EeCdToBcd(tm.tm_year % 100);
    return now;
}

int sceCdReadClock(sceCdCLOCK* clock) {
    reads++;
    *clock = EeCdClockNow();
    return 1;
}

void EeCdSetClock(const sceCdCLOCK& clock) {
    clock_value = clock;
    clock_set_at = EeClockNow();
}

int EeCdClockReads() { return reads; }
