// Frame-buffer textures: the draw buffer, display buffer and Z buffer of the
// current frame as texture numbers.
#pragma once
#include "src/sys/s_tex.h"

constexpr u_int TEX_GRAPH_NO0 = 0x1000100;
enum { TEX_GRAPH_DRAW = 0, TEX_GRAPH_DISP = 1, TEX_GRAPH_Z = 2, TEX_GRAPH_MAX = 3 };

void TexGraphInit();
void TexGraphQuit();
void TexGraphAdd();
void TexGraphDel();
u_int TexGraphNo(int type);
