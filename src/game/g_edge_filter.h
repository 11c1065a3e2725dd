// Edge (outline) filter: while the characters are drawn each writes an id
// into the frame's alpha; afterwards every pixel's id is compared with its
// diagonal neighbour's and the pixels where they differ are painted in the
// edge colour (or in a colour per id), all on the GS through colour tables
// read with the frame's alpha as index.
#pragma once
#include "zu/zu_vector.h"

enum {
    G_EDGE_OFF = 0,
    G_EDGE_AUTO_ID = 1,    // ids handed out in turn, edges in the edge colour
    G_EDGE_OWN_ID = 2,     // callers' own ids, edges in the edge colour
    G_EDGE_ID_COLOR = 3,   // callers' own ids, edges in the ids' colours
};

struct EDGE_WORK {
    zuFVec id_color[256];
    zuFVec color;
    short mode;
    short id_min, id_max;
    short id;
    short id_step;
    short clut_flag;
    short div_flag;
};

void gEdgeFilterInit();
void gEdgeFilterQuit();
void gEdgeFilterMode(int mode);
int gEdgeFilterGetMode();
void gEdgeFilterColor(zuFVec* color);
void gEdgeFilterGetColor(zuFVec* color);
void gEdgeFilterIDColor(int id, zuFVec* color);
void gEdgeFilterIDGetColor(int id, zuFVec* color);
void gEdgeFilterSetIDRange(int min, int max);
int gEdgeFilterGetIDRangeMin();
int gEdgeFilterGetIDRangeMax();
void gEdgeFilterSetIDStep(int step);
int gEdgeFilterGetIDStep();
void gEdgeFilterIDReset();
int gEdgeFilterID();
// The edge-filter id a character of the given id writes into the frame
// buffer's alpha, or -1 when it has none.
int gEdgeFilterIDCheck(int id);
void gEdgeFilterClearAlpha();
void gEdgeFilterExecPre();
void gEdgeFilterExec();
const EDGE_WORK* gEdgeFilterGetWork();
