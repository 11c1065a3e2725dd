// Arm parts of a scene character, taken away and given back by
// character-specific effects.
#pragma once

struct SubCharacter;

// Shows or hides (or reads) the left arm, draw group 1 of the model, and the
// right arm, draw group 2.
void SlgGlmSetLeftArmDisp(SubCharacter* sc, int mode);
int SlgGlmGetLeftArmDisp(SubCharacter* sc);
void SlgGlmSetRightArmDisp(SubCharacter* sc, int mode);
int SlgGlmGetRightArmDisp(SubCharacter* sc);
