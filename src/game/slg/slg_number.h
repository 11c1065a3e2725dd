// Numbers over units (damage, recovery, experience). Only the entry point
// is here so far, showing and changing nothing.
#pragma once

enum {
    SLG_NUMBER_TYPE_DAMAGE = 0,     // shows and applies damage
    SLG_NUMBER_TYPE_DAMAGE_F = 1,   // shows damage only
    SLG_NUMBER_TYPE_RECOVER = 2,    // shows and applies recovery
    SLG_NUMBER_TYPE_RECOVER_F = 3,  // shows recovery only
    SLG_NUMBER_TYPE_EXP = 4,
};

// Shows `value` of number type `type` over the unit after `wait_frame` frames.
void SlgNumber_Start(int unit_index, int value, int type, int wait_frame);

void SlgNumber_Init();
void SlgNumber_Quit();
