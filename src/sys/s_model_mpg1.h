// The VU1 model program: skinning, lighting, texture coordinates, projection,
// culling and scissoring of one part buffer, and the strips it kicks to the
// GIF. It is a host function over VU1 memory; the renderer starts its entries
// with MSCAL.
#pragma once
#include "platform/vif/vu_program.h"
#include "zu/zu_types.h"

// The unpacked part buffer both model programs read (quadword addresses,
// rebased to the buffer by the unpack; only the low 16 bits are used).
struct PartHeader {
    u32 n_node_groups;
    u32 pad_04;
    u32 nodes_top_offset;    // first node, also the end of the node headers
    u32 nodes_end_offset;
    u32 pad_10;
    u32 pad_14;
    u32 strip_top_offset;
    u32 strip_end_offset;
};
static_assert(sizeof(PartHeader) == 32);

struct NodeHeader {
    u32 n_nodes;
    u32 skel_routine_offset;   // 2 x skinning kind
    u32 nodes_top_offset;
    u32 nodes_end_offset;
    u32 skeleton_offset;       // the group's first matrix
    u32 skeleton_pair_0_offset;
    u32 skeleton_pair_1_offset;
    u32 skeleton_pair_2_offset;
};
static_assert(sizeof(NodeHeader) == 32);

// A vertex record: position, normal, colour or weights, texture and link
// words; four quadwords.
struct Node {
    s32 d0[4];
    s32 d1[4];
    s32 d2[4];
    s32 d3[4];
};
static_assert(sizeof(Node) == 64);

// Resident-program number of the model program in VU1 micro memory.
constexpr int MODEL_MPG1_CODE = 0;
constexpr u32 MODEL_MPG1_INSTRS = 1886;
constexpr u32 MODEL_MPG1_CHAIN_QWC = 947;    // quadwords after the RET tag

// Entries (MSCAL argument).
enum : u32 {
    MODEL_MPG1_END = 0,
    MODEL_MPG1_SKEL = 2,
    MODEL_MPG1_NORMNORM = 4,
    MODEL_MPG1_PARA = 6,
    MODEL_MPG1_POINT = 8,
    MODEL_MPG1_SPOT = 10,
    MODEL_MPG1_LFINISH = 12,
    MODEL_MPG1_PFINISH = 14,
    MODEL_MPG1_SETA = 16,
    MODEL_MPG1_TEXMAT = 18,
    MODEL_MPG1_CALCENV = 20,
    MODEL_MPG1_CALCSPE = 22,
    MODEL_MPG1_CALCTEX = 24,
    MODEL_MPG1_DRAW0 = 26,   // textured
    MODEL_MPG1_DRAW1 = 28,   // textured, back faces culled
    MODEL_MPG1_DRAW2 = 30,   // flat colour
    MODEL_MPG1_DRAW3 = 32,   // flat colour, back faces culled
    MODEL_MPG1_DRAW7 = 40,   // textured, culled, scissored
    MODEL_MPG1_DRAW8 = 42,   // textured, scissored
    MODEL_MPG1_SHADOW = 0x26,   // shadow volume of the part (after SKEL)
};

// VU1 data memory (quadwords).
constexpr u32 MODEL_MPG1_BUFFER1 = 0x200;
constexpr u32 MODEL_MPG1_ITOP0 = 0x1E0;
constexpr u32 MODEL_MPG1_ITOP1 = 0x3E0;
constexpr u32 MODEL_MPG1_OUT = 0x1F0;     // vertex output packets (both buffers)
constexpr u32 MODEL_MPG1_RGBA_MAX = 0x1FD;
constexpr u32 MODEL_MPG1_VSP = 0x1FE;
constexpr u32 MODEL_MPG1_ZERO = 0x3FD;
constexpr u32 MODEL_MPG1_VGP = 0x3FE;
// The shadow-volume block: the output kick table (8 qw), the increment and
// decrement colours, vsp (2), vgp (2), the light and offset in view
// coordinates and the closing plane.
constexpr u32 MODEL_MPG1_VOLUME = 0x190;
constexpr u32 MODEL_MPG1_VOLUME_QWC = 17;

constexpr u32 MODEL_MPG1_NO_TRIANGLE = 0x8000;   // strip entry / ADC flag

// The upload chain: one RET tag carrying the MPG codes and the image
// (called from the renderer's chain).
extern u_long128 model_mpg1_view[1 + MODEL_MPG1_CHAIN_QWC];

// Writes the image and its upload chain and registers the program with VU1.
// Safe to call again (soft reset).
void ModelMpg1Init();
void ModelMpg1Quit();

// The program as the VIF starts it.
u32 ModelMpg1View(VuUnit& vu, u32 entry);

// Skinning, the parallel-light and finish loops and the vertex loop of the
// draws run four float lanes at a time; on (true) they run the scalar loops
// instead, the reference they are tested against bit for bit. Init turns
// it off.
void ModelMpg1SetScalar(bool on);

// Where the CPU has AVX, some 4-lane loops take two nodes or a node's
// position and normal in one 8-lane step (the default); off, they keep to 4
// lanes. Returns whether the 8-lane steps are used. Init restores the default.
bool ModelMpg1SetWide(bool on);
