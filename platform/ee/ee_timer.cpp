#include "platform/ee/ee_timer.h"

#include "platform/ee/ee_kernel.h"

namespace {

struct Work {
    uint32_t modes[4];
    // Timer 0: the count written last and the clock time of that write.
    uint32_t base_count;
    int64_t base_time;
};

Work work;

uint64_t hblanks_since(int64_t t0) {
    int64_t dt = EeClockNow() - t0;
    if (dt < 0) return 0;   // the kernel was restarted since the write
    uint64_t rate = EeClockIsPal() ? EE_HBLANK_RATE_PAL : EE_HBLANK_RATE_NTSC;
    return static_cast<uint64_t>(dt) * rate / 1000000000u;
}

}  // namespace

void EeTimerSetMode(int timer, uint32_t mode) {
    if (timer >= 0 && timer < 4) work.modes[timer] = mode;
}

uint32_t EeTimerMode(int timer) { return timer >= 0 && timer < 4 ? work.modes[timer] : 0; }

uint32_t EeTimerCount(int timer) {
    if (timer != 0) return 0;
    return static_cast<uint32_t>((work.base_count + hblanks_since(work.base_time)) & 0xffff);
}

void EeTimerSetCount(int timer, uint32_t count) {
    if (timer != 0) return;
    work.base_count = count & 0xffff;
    work.base_time = EeClockNow();
}
