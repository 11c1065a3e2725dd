// The effect scratchpad stack: temporary blocks on the scratchpad.
#pragma once

// Empties the stack; the effect update starts every frame with it.
void EfctSpadStackInit();
