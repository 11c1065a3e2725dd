// Edge (outline) filter. The frame draw's calls only, until the filter is built.
#pragma once

void gEdgeFilterInit();
void gEdgeFilterQuit();
void gEdgeFilterExecPre();
void gEdgeFilterExec();
// The edge-filter id a character of the given id writes into the frame
// buffer's alpha, or -1 when it has none.
int gEdgeFilterIDCheck(int alpha_id);
