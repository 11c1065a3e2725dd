/*
 * Runs one frame: the input step first, then the main step.
 */
#include "tests/support/main_frame.h"

#include "src/sys/s_main.h"

void TestMainFrame() {
    MainFrameInput();
    MainFrameRun();
}
