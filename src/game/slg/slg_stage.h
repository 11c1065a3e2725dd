// Stage data of the battle: random variants and base ids.
#pragma once

// One of the stage's random variants, or the id itself.
int SlgStage_GetRandomStageID(int stage_id);
// Nonzero when both ids are equal after dropping their last decimal digit.
int SlgStage_CheckBaseStageID(int stage_a, int stage_b);
// The battle map of a stage (no stage tables yet: 0).
int SlgStage_GetMapID(int stage_id);
