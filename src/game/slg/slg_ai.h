// Battle AI. Only what the battle field asks of it is here so far.
#pragma once

// 1 for a unit the AI treats as a special object (none yet).
int SlgAI_IsSpObj(int unit_index);
