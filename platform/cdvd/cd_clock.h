// The console's clock, read through the disc library: BCD fields, the year
// counted from 2000. It runs on with the virtual clock from the reading it was
// last set to (2001-01-01 12:00:00 until it is set), so a run reads the same
// times every time from the same start. The game program sets the start (the
// host's local time, or its --clock option); the memory cards stamp their
// entries from it.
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

// A field's BCD form and its value.
inline unsigned char EeCdToBcd(int v) { return static_cast<unsigned char>(v / 10 << 4 | v % 10); }
inline int EeCdFromBcd(unsigned char v) { return (v >> 4) * 10 + (v & 15); }

// 2001-01-01 12:00:00: the reading until the clock is set.
constexpr sceCdCLOCK EE_CD_CLOCK_DEFAULT{0, 0x00, 0x00, 0x12, 0, 0x01, 0x01, 0x01};

int sceCdReadClock(sceCdCLOCK* clock);
// Sets the reading of this moment of the virtual clock.
void EeCdSetClock(const sceCdCLOCK& clock);
// The reading now, for the host's own use: not counted as a read.
sceCdCLOCK EeCdClockNow();
int EeCdClockReads();
