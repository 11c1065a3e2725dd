// Weapon trails as the particle emitters see them.
#pragma once
#include "zu/zu_vector.h"

enum : int {
    EFCT_SWORD_IMAGE_TYPE_OSTRALE = 0,
    EFCT_SWORD_IMAGE_TYPE_ARROW = 1,
    EFCT_SWORD_IMAGE_TYPE_HOMING_ARROW = 2,
    EFCT_SWORD_IMAGE_TYPE_NO_EFFECT = 3,
    EFCT_SWORD_IMAGE_TYPE_EFFECT_PARTS = 4,
};

struct EfctSwordImage;

// The two current points of the trail's blade into dests[0] and dests[1];
// nothing without a trail.
void EfctSwordImageGetBladePos(EfctSwordImage* work, zuFVec dests[2]);
