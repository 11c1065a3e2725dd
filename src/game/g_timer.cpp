#include "src/game/g_timer.h"

#include <cmath>

#include "src/game/sys/g_dt.h"

namespace {

struct TimerWork {
    GTimerData playtime;
    short playtime_overflow;   // set once the seconds have wrapped
};

TimerWork timer_work;

}  // namespace

void gGameTimerInit() { timer_work = {}; }

void gGameTimerAdd() {
    GTimerData& t = timer_work.playtime;
    u_int before = t.sec;
    // The fraction may come from a damaged save: one that is not a number,
    // infinite or negative restarts the second.
    float f = std::isfinite(t.ftimer) && t.ftimer >= 0.0f ? t.ftimer : 0.0f;
    f += gGetRealDT();
    if (f > 1.0f) {
        // Whole seconds past the first, as many as subtracting 1 while above
        // 1 would count (so exactly 2.0 leaves 1.0), in one step: at 2^24 and
        // above a float no longer changes by 1.
        const double whole = std::ceil(static_cast<double>(f)) - 1.0;
        t.sec += static_cast<u_int>(std::fmod(whole, 4294967296.0));
        f = static_cast<float>(static_cast<double>(f) - whole);
    }
    t.ftimer = f;
    if (t.sec < before) timer_work.playtime_overflow = 1;
}

u_int gGameTimerGetSecond() { return timer_work.playtime.sec; }
int gGameTimerIsOverflow() { return timer_work.playtime_overflow; }
void gGameTimerSetOverflow(int v) { timer_work.playtime_overflow = static_cast<short>(v); }
GTimerData* gGameTimerGetTruePlaytime() { return &timer_work.playtime; }
