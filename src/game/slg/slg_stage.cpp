#include "src/game/slg/slg_stage.h"

// Filled in with the stage table: no stage has variants yet.
int SlgStage_GetRandomStageID(int stage_id) { return stage_id; }

int SlgStage_CheckBaseStageID(int stage_a, int stage_b) { return stage_a / 10 == stage_b / 10; }
int SlgStage_GetMapID(int) { return 0; }
