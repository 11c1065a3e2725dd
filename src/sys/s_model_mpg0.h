// VU0 programs of the sorted model renderer: the resident skinning program
// and the routines uploaded part by part into the two micro-memory slots.
//
// The part's data lies at VU0 data address 0 (the layout the VU1 programs
// use too); parameter blocks come through ITOP. The routines turn every node
// into a four-quadword vertex record in place and mark the strip entries of
// vertices that close no visible triangle; the CPU then copies the result
// area (quadwords 0x00-0xEF) to the scratchpad and sorts its triangles.
//
// Vertex record (replaces the node):
//   qw0 XYZF2 in GS PACKED form: X, Y, Z x 16; word 3 = fog << 4 | clip bits
//       (bits 0-3 view-clip flags, bits 13-15 all set when X, Y or Z lies
//       outside the wide GS box)
//   qw1 specular s, specular t, unused, environment s   (floats)
//   qw2 RGBA, integers clamped to rgba_max
//   qw3 s * q, t * q, q, environment t                 (floats)
#pragma once
#include "platform/vif/vu_program.h"
#include "zu/zu_vector.h"

// Resident-program number of the model program in VU0 micro memory.
constexpr int MODEL_MPG0_CODE = 1;

// Micro-memory layout (64-bit instruction units).
constexpr u32 MODEL_MPG0_SKEL_ENTRY = 16;
constexpr u32 MODEL_MPG0_SLOT0 = 0x100;
constexpr u32 MODEL_MPG0_SLOT_TOGGLE = 0x80;
constexpr u32 MODEL_MPG0_SKEL_QWC = 96;

// Data-memory layout (quadwords).
constexpr u32 MODEL_MPG0_RESULT_QWC = 0xF0;
constexpr u32 MODEL_MPG0_ITOP0 = 0xF0;
constexpr u32 MODEL_MPG0_ITOP_TOGGLE = 8;

// Strip-entry and record bits.
constexpr u32 MODEL_MPG0_ADDR_MASK = 0x3FF;
constexpr u32 MODEL_MPG0_NO_TRIANGLE = 0x8000;
constexpr u32 MODEL_MPG0_BOX_BITS = 0xE000;      // outside the wide GS box
constexpr u32 MODEL_MPG0_SHARED_BITS = 0xF000;   // all three outside one view plane
constexpr u32 MODEL_MPG0_CLIP_BITS = 0xF;

// Parameter block of model_mpg0_persfvg.
struct PersData {
    zuFVec vsp[2];     // view to screen: scale, offset
    zuFVec vcp[2];     // view to view-clip volume: scale, offset
    zuFVec xyz_min;    // wide GS box
    zuFVec xyz_max;
    zuFVec rgba_max;
};
static_assert(sizeof(PersData) == 7 * 16);

// Routine images in quadwords (an image is uploaded by one MPG of twice as
// many instructions).
enum ModelMpg0Routine {
    MODEL_MPG0_NNORM,
    MODEL_MPG0_PARA,
    MODEL_MPG0_POINT,
    MODEL_MPG0_SPOT,
    MODEL_MPG0_LAMBERT,
    MODEL_MPG0_TEXMAT,
    MODEL_MPG0_ENVMAP,
    MODEL_MPG0_SPECULAR,
    MODEL_MPG0_PERSFVG,
    MODEL_MPG0_CLIP1,
    MODEL_MPG0_CLIPV,
    MODEL_MPG0_CLIP0V,
    MODEL_MPG0_N_ROUTINES,
};
constexpr u32 MODEL_MPG0_NNORM_QWC = 19;
constexpr u32 MODEL_MPG0_PARA_QWC = 12;
constexpr u32 MODEL_MPG0_POINT_QWC = 26;
constexpr u32 MODEL_MPG0_SPOT_QWC = 24;
constexpr u32 MODEL_MPG0_LAMBERT_QWC = 30;
constexpr u32 MODEL_MPG0_TEXMAT_QWC = 15;
constexpr u32 MODEL_MPG0_ENVMAP_QWC = 20;
constexpr u32 MODEL_MPG0_SPECULAR_QWC = 17;
constexpr u32 MODEL_MPG0_PERSFVG_QWC = 19;
constexpr u32 MODEL_MPG0_CLIP1_QWC = 31;
constexpr u32 MODEL_MPG0_CLIPV_QWC = 21;
constexpr u32 MODEL_MPG0_CLIP0V_QWC = 30;

// Lambert routine entries relative to its slot.
constexpr u32 MODEL_MPG0_LAMBERT_TAKE = 0;
constexpr u32 MODEL_MPG0_LAMBERT_LFINISH = 2;
constexpr u32 MODEL_MPG0_LAMBERT_PFINISH = 4;

// The upload chain of the resident program: a RET tag carrying MPG to
// address 0 and the image.
extern u_long128 model_mpg0_skel[1 + MODEL_MPG0_SKEL_QWC];
extern u_long128 model_mpg0_nnorm[MODEL_MPG0_NNORM_QWC];
extern u_long128 model_mpg0_para[MODEL_MPG0_PARA_QWC];
extern u_long128 model_mpg0_point[MODEL_MPG0_POINT_QWC];
extern u_long128 model_mpg0_spot[MODEL_MPG0_SPOT_QWC];
extern u_long128 model_mpg0_lambert[MODEL_MPG0_LAMBERT_QWC];
extern u_long128 model_mpg0_texmat[MODEL_MPG0_TEXMAT_QWC];
extern u_long128 model_mpg0_envmap[MODEL_MPG0_ENVMAP_QWC];
extern u_long128 model_mpg0_specular[MODEL_MPG0_SPECULAR_QWC];
extern u_long128 model_mpg0_persfvg[MODEL_MPG0_PERSFVG_QWC];
extern u_long128 model_mpg0_clip1[MODEL_MPG0_CLIP1_QWC];
extern u_long128 model_mpg0_clipv[MODEL_MPG0_CLIPV_QWC];
extern u_long128 model_mpg0_clip0v[MODEL_MPG0_CLIP0V_QWC];

// Writes the program images and the upload chain and registers the programs
// with VU0. Safe to call again (soft reset).
void ModelMpg0Init();
void ModelMpg0Quit();

// Image and size (quadwords) of a routine.
u_long128* ModelMpg0Image(ModelMpg0Routine r);
u32 ModelMpg0ImageQwc(ModelMpg0Routine r);

// The programs, as the VIF starts them (entry relative to the image).
u32 ModelMpg0Skel(VuUnit& vu, u32 entry);
u32 ModelMpg0NNorm(VuUnit& vu, u32 entry);
u32 ModelMpg0Para(VuUnit& vu, u32 entry);
u32 ModelMpg0Point(VuUnit& vu, u32 entry);
u32 ModelMpg0Spot(VuUnit& vu, u32 entry);
u32 ModelMpg0Lambert(VuUnit& vu, u32 entry);
u32 ModelMpg0Texmat(VuUnit& vu, u32 entry);
u32 ModelMpg0Envmap(VuUnit& vu, u32 entry);
u32 ModelMpg0Specular(VuUnit& vu, u32 entry);
u32 ModelMpg0Persfvg(VuUnit& vu, u32 entry);
u32 ModelMpg0Clip1(VuUnit& vu, u32 entry);
u32 ModelMpg0Clipv(VuUnit& vu, u32 entry);
u32 ModelMpg0Clip0v(VuUnit& vu, u32 entry);
