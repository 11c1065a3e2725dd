#include "platform/ee/ee_timer.h"

namespace {

uint32_t modes[4];

}  // namespace

void EeTimerSetMode(int timer, uint32_t mode) {
    if (timer >= 0 && timer < 4) modes[timer] = mode;
}

uint32_t EeTimerMode(int timer) { return timer >= 0 && timer < 4 ? modes[timer] : 0; }
