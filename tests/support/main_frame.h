// One pass of the system's main loop as the boot cycle runs it (without the
// soft-reset check), for fixtures that drive the booted system frame by frame.
#pragma once

void TestMainFrame();
