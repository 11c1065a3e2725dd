#include "src/game/g_timer.h"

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
    u_int before = timer_work.playtime.sec;
    timer_work.playtime.ftimer += gGetRealDT();
    while (timer_work.playtime.ftimer > 1.0f) {
        timer_work.playtime.ftimer -= 1.0f;
        timer_work.playtime.sec++;
    }
    if (timer_work.playtime.sec < before) timer_work.playtime_overflow = 1;
}

u_int gGameTimerGetSecond() { return timer_work.playtime.sec; }
int gGameTimerIsOverflow() { return timer_work.playtime_overflow; }
void gGameTimerSetOverflow(int v) { timer_work.playtime_overflow = static_cast<short>(v); }
GTimerData* gGameTimerGetTruePlaytime() { return &timer_work.playtime; }
