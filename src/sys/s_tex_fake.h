// Texture substitution: a texture number drawn with the image of another
// texture and the CLUT of a third, on a stack of levels.
#pragma once
#include "zu/zu_types.h"

constexpr int TEX_FAKE_NODE_MAX = 64;
constexpr int TEX_FAKE_SUB_MAX = 64;

void TexFakeInit();
void TexFakeQuit();
void TexFakeReset();
void TexFakePush();
void TexFakePop();
// 0 as a source means the number itself (Set, SetBoth) or "leave as is" (T, C).
void TexFakeSet(u_int no, u_int fake_no);
void TexFakeSetT(u_int no, u_int tno);
void TexFakeSetC(u_int no, u_int cno);
void TexFakeSetBoth(u_int no, u_int tno, u_int cno);
// Image and CLUT sources of a number (itself when not substituted).
void TexFakeApply(u_int no, u_int* tp, u_int* cp);
u_int TexFakeApplyT(u_int no);
u_int TexFakeApplyC(u_int no);
// Current level and the number of substituted numbers (diagnostics).
u_int TexFakeLevel();
int TexFakeCount();
