// The console clock read through the disc library: BCD fields, deterministic
// on the host and settable for tests.
#pragma once

struct sceCdCLOCK {
    unsigned char stat;
    unsigned char second;
    unsigned char minute;
    unsigned char hour;
    unsigned char pad;
    unsigned char day;
    unsigned char month;
    unsigned char year;
};
static_assert(sizeof(sceCdCLOCK) == 8);

int sceCdReadClock(sceCdCLOCK* clock);
void EeCdSetClock(const sceCdCLOCK& clock);
int EeCdClockReads();
