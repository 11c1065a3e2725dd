// Temporary textures: up to 16 render targets placed in the page buffer while
// locked.
#pragma once
#include "src/sys/s_tex.h"

constexpr int TEX_TMP_MAX = 16;
constexpr u_int TEX_TMP_NO0 = 0x1000000;

// Modes: locked every frame by the pre-step and released by the post-step;
// locked once at the first pre-step and kept; any other: by the owner.
enum { TEX_TMP_MODE_OWNER = 1, TEX_TMP_MODE_FRAME = 2, TEX_TMP_MODE_KEEP = 3 };
enum { TEX_TMP_FLAG_LOCKED = 1, TEX_TMP_FLAG_FIRST_DONE = 2, TEX_TMP_FLAG_FREE = 4 };

typedef void (*TexTmpFunc)(u_int no, void* data);

void TexTmpInit();
void TexTmpReset();
void TexTmpQuit();
u_int TexTmpAlloc(int w, int h, int mode, int psm);
int TexTmpLock(u_int no);
int TexTmpLock2(u_int no, int order);
void TexTmpUnlock(u_int no);
void TexTmpFree(u_int no);
void TexTmpSetFreeFlag(u_int no);
void TexTmpSetFunc(u_int no, TexTmpFunc func);
void TexTmpSetData(u_int no, void* data);
int TexTmpIsFirstFrame(u_int no);
void TexTmpExecPre();
void TexTmpExecPost();
// Temporaries in use (diagnostics).
int TexTmpCount();

// Fills a render-target header for w x h in psm (no upload data): the size is
// rounded to whole pages of the format. Returns 1 for a format without a page
// geometry (the header then has 0 pages).
int TexTmpMakeHeader(TexHeader* hp, u_int no, int w, int h, int psm);
