// Focus (depth-of-field) filter. The frame draw's calls only, until the filter is built.
#pragma once

void gFocusInit();
void gFocusQuit();
void gFocusExec();
