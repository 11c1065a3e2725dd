// Battle options the battle field reads. Only the AI speed is here so far.
#pragma once

// The AI speed option: 1, 2 or 3 (3 makes walks three times faster).
int SlgOption_GetAISpeed();
