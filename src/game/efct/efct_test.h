// The GS pixel-test state of the effect draw.
#pragma once

// Alpha test greater or equal 32, destination-alpha test off, depth test on.
void EfctControlWorkSetDefaultTest();
// Depth test on (greater or equal) or off (always); ignored while a forced
// depth test of the instance being drawn is active.
void EfctControlWorkSetZTest(int on);
