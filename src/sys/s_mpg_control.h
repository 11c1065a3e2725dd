// Which microprogram is resident in VU0 and VU1 micro memory.
#pragma once

constexpr int MPG_CODE_COLOR0 = 1;    // colour-matrix program (VU1)
constexpr int MPG_CODE_FEATHER = 2;   // feather program (VU1)

int GetCurrentMpg0Code();
void SetCurrentMpg0Code(int id);
int GetCurrentMpg1Code();
void SetCurrentMpg1Code(int id);
// 0 when id is already resident; else records it and returns 1 (the caller
// then sends the program).
int LoadMpg0Code(int id);
int LoadMpg1Code(int id);
