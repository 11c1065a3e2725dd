// Battle camera. Only what the game framework asks of it is here so far.
#pragma once

// Prepares the camera's stage introduction (nothing to prepare yet).
void SlgCamera_StageIntroductionInit();
