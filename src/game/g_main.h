// The game's main step machine.
#pragma once
#include "zu/zu_types.h"

int gMain();
