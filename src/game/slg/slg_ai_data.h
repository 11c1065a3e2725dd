// AI settings of the battle units. Only what the battle field asks of it is
// here so far, keeping nothing.
#pragma once

// Deletes the unit's AI settings.
void SlgAIData_UnitDelete(int unit_index);
