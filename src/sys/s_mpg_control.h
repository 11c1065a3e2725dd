// Which microprogram is resident in VU0 and VU1 micro memory.
#pragma once
#include "zu/zu_types.h"

struct VuProgram;
struct sceVif1Packet;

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

// Quadwords of the upload chain of a VU1 program of n instructions.
constexpr int MpgLoadChainQwc(int n) { return 1 + (n + 1) / 2; }
// Registers the program and builds its upload chain in `chain`: a RET block
// whose tag carries the MPG code (micro address 0) and whose data is the
// program's image, padded with VIF NOPs. Sent by a DMA CALL.
void MpgLoadChainBuild(u_long128* chain, const VuProgram* prog);
// Appends a run of VU1 program `id`: a DMA CALL of its upload chain, the
// program's data block of qwc quadwords by reference, unpacked (V4-32, write
// cycle 1,1) to VU1 address 0, then MSCAL 0. Records the program as resident.
void MpgCallAndRun(sceVif1Packet* pk, int id, const u_long128* chain, const void* block, u_int qwc);
