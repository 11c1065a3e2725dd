// The battle sound module's services live with the battle sound data.
#pragma once
#include "src/game/slg/slg_sound_data.h"
