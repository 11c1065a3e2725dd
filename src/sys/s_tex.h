// Texture registry: texture numbers to the headers of textures in loaded
// archives, render targets and frame buffers; the GS register values that
// follow from a header; and the manager's life cycle.
#pragma once
#include "zu/zu_types.h"

// The 64-byte header that starts every texture entry of an archive; the image
// and CLUT follow it (offsets from the header, both 16-byte aligned).
struct TexHeader {
    u_int id;
    u_int revision;
    u_int size;
    u_int no;               // texture number, 0 invalid
    u_short tex_offset;     // image data; 0 = nothing to upload
    u_short col_offset;     // CLUT data
    u_short w, h;
    u_char tbw, tpsm, tw, th;
    u_char cbw, cpsm, cw, ch;
    u_int tqwc;             // image quadwords; 0 = no image to upload
    u_int cqwc;             // CLUT quadwords; 0 = no CLUT
    u_short dw, dh;         // image transfer rectangle
    u_char dbw, dpsm;       // image transfer buffer width and format
    u_short n_pages;        // low 12 bits: GS pages of the image
    u_short block_offsets[6];
    u_char pad_3c[4];
};
static_assert(sizeof(TexHeader) == 64);
static_assert(offsetof(TexHeader, tex_offset) == 16);
static_assert(offsetof(TexHeader, tbw) == 24);
static_assert(offsetof(TexHeader, tqwc) == 32);
static_assert(offsetof(TexHeader, dw) == 40);
static_assert(offsetof(TexHeader, n_pages) == 46);
static_assert(offsetof(TexHeader, block_offsets) == 48);

constexpr int TEX_NODE_MAX = 1024;
constexpr int TEX_HASH_SIZE = 128;
constexpr u_int TEX_NPAGES_MASK = 0xfff;

// TEX0 for a texture that could not be made resident: a 512 x 512 32-bit
// window at the start of GS memory, so drawing still samples valid memory.
constexpr u_long TEX_DEFAULT_TEX0 = 0x664020000ul;

// GS pixel storage formats the manager handles by name.
enum {
    TEX_PSMCT32 = 0, TEX_PSMCT24 = 1, TEX_PSMCT16 = 2, TEX_PSMCT16S = 10,
    TEX_PSMT8 = 19, TEX_PSMT4 = 20,
    TEX_PSMZ32 = 48, TEX_PSMZ24 = 49, TEX_PSMZ16 = 50, TEX_PSMZ16S = 58,
};

void TexInit();
void TexQuit();
// Once per frame before the first scene pass draws.
void TexExec();

// Archive kind-2 callbacks: data is a TexHeader. 0 on success, 1 refused.
int TexAdd(void* data);
int TexDel(void* data);
// Header of a texture number (moved to the front of its bucket), or null;
// a number other than 0 that nobody registered is reported missing, once a
// run. TexRegistered is the same look-up without the report, for code that
// checks whether a header of its own is still registered.
TexHeader* TexAddress(u_int no);
TexHeader* TexRegistered(u_int no);

int TexW(const TexHeader* hp);
int TexH(const TexHeader* hp);
int TexTBW(const TexHeader* hp);
int TexTPSM(const TexHeader* hp);
int TexTW(const TexHeader* hp);
int TexTH(const TexHeader* hp);
int TexCPSM(const TexHeader* hp);

// Register values from a texture number's header; 0 when not registered.
u_long TexRegSCISSOR(u_int no);
u_long TexRegTRXREG(u_int no);
u_long TexRegXYOFFSET(u_int no, int dx, int dy);
u_long TexRegCLAMP(u_int no, int u_flag, int v_flag);
// Depend on where the texture sits in GS memory (page and CLUT buffers).
u_long TexRegTEX0(u_int no);
u_long TexRegFRAME(u_int no);
u_long TexRegZBUF(u_int no);

// Whole-texture locks (CLUT slot and pages), without substitution.
int TexLock(u_int no);
void TexUnlock(u_int no);

// Number of registered textures (diagnostics).
int TexCount();
