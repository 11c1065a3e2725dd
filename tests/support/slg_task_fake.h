// A battle task list for tests, standing in for the battle flow's: tasks run
// once per frame in ascending priority (ties in the order added) while their
// function returns 0, a destructor runs when a task ends or is killed,
// paused tasks and tasks sleeping a wait time skip their turn (the wait
// counts down by gGetDT), and turn-end tasks run when asked. A test program takes it by listing the
// SlgTask_* functions of slg_task_fake.cpp in its wrap.txt.
#pragma once
#include <string>

#include "src/game/slg/slg_task.h"

namespace slgtaskfake {

// Forgets every task (no destructor runs).
void Reset();
// One frame: every live task (added before this frame) runs once.
void Frame();
// Runs every turn-end task once.
void TurnEnd();
// Live tasks, and live tasks of a function name.
int Count();
int Count(const std::string& name);

}  // namespace slgtaskfake
