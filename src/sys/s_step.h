// Nested step counters: the state of every step machine of the game.
#pragma once

constexpr int STEP_LEVEL_MAX = 16;

struct StepWork {
    int level;
    int value[STEP_LEVEL_MAX];
    int timer[STEP_LEVEL_MAX];  // frames since the value of the level was last set
};

void StepInit();
int StepLevel();
void StepLowerLevel();
void StepUpperLevel();
int StepValue();
int StepTimer();
void StepSetValue(int v);
void StepNextValue();
void StepPrevValue();
void StepDo();
