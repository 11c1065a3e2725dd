/*
 * One shared level index selects the value and timer that calls act on, so a StepLowerLevel needs
 * a matching StepUpperLevel before the caller sees its own step again.
 */
#include "src/sys/s_step.h"

#include <cstring>

#include "zu/zu_types.h"

namespace {

StepWork step_work;

}  // namespace

void StepInit() { std::memset(&step_work, 0, sizeof step_work); }

int StepLevel() { return step_work.level; }

// A step machine nesting too deep or returning too often would write outside
// the counters; stop instead.
void StepLowerLevel() {
    if (step_work.level + 1 >= STEP_LEVEL_MAX) EeHalt("StepLowerLevel: level %d is the deepest", step_work.level);
    // The entered level keeps its counters, so a nested machine resumes at its old step.
    step_work.level += 1;
}

void StepUpperLevel() {
    if (step_work.level <= 0) EeHalt("StepUpperLevel: already at level 0");
    step_work.level -= 1;
}

int StepValue() { return step_work.value[step_work.level]; }
int StepTimer() { return step_work.timer[step_work.level]; }

void StepSetValue(int v) {
    int level = step_work.level;
    step_work.value[level] = v;
    // Nested machines restart with their parent: a set at level 2 clears values 3 to 15 and timers
    // 2 to 15.
    for (int i = level + 1; i < STEP_LEVEL_MAX; i++) step_work.value[i] = 0;
    for (int i = level; i < STEP_LEVEL_MAX; i++) step_work.timer[i] = 0;
}

void StepNextValue() { StepSetValue(StepValue() + 1); }
void StepPrevValue() { StepSetValue(StepValue() - 1); }

void StepDo() {
    for (int& t : step_work.timer) t += 1;
}
