// The stage module's services live with the stage data.
#pragma once
#include "src/game/slg/slg_stage_data.h"
