#include "src/game/g_edge_filter.h"

void gEdgeFilterInit() {}
void gEdgeFilterQuit() {}
void gEdgeFilterExecPre() {}
void gEdgeFilterExec() {}
int gEdgeFilterIDCheck(int) { return -1; }
