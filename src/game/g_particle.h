// Particles: element records packed into VIF1 packets in the scratchpad for
// the VU1 particle program, with the GS state of particle drawing sent only
// when it changed, and an immediate-mode vertex interface on top.
#pragma once
#include "platform/pkt/libpkt.h"
#include "zu/zu_vector.h"

struct PART_W {
    zuFVec pos;     // w: size in view units
    zuIVec color;   // 0..255, 128 unmodulated
    zuFVec uv;      // u0, v0, u1, v1 as fractions of the bound texture
    zuFVec velo;
    zuFVec right;
    zuFVec diff;
};
static_assert(sizeof(PART_W) == 96);

enum {
    G_PARTICLE_SIMPLE = 0,
    G_PARTICLE_WITH_VELOCITY = 1,
    G_PARTICLE_TRISTRIP = 2,
    G_PARTICLE_ROTATE = 3,
    G_PARTICLE_ROTATE_QUAD = 4,
    G_PARTICLE_TYPE_MAX = 5,
};

typedef u_long128* (*PartCopyFunc)(u_long128* dst, const void* src);

struct MPG1_INFO {
    short mpg1, part_max, part_size, flag;
    PartCopyFunc copy_func;
};

// The environment record ENVSET reads (10 quadwords).
struct GSENV {
    zuMat lvm;
    u_long tex0[2], tex1[2], alpha[2], test[2], zbuf[2], clamp[2];
};
static_assert(sizeof(GSENV) == 160);

constexpr int G_PARTICLE_BUF_MAX = 64;
constexpr u_int G_PARTICLE_TEMPLATE = 0x70003FA0;   // vertex template in the scratchpad
constexpr int G_PARTICLE_SPR_MAX = 0x3FA0;

struct PARTICLE_WORK {
    PART_W buf[G_PARTICLE_BUF_MAX];
    PART_W* current;
    u_long128* spr_pk;
    int pushed_num;
    u_int tex_no;
    zuFVec tex_1wh;
    u_long alpha_blend, pixel_test, zbuf_mask;
    zuMat matrix;
    zuMat24 vcm0;
    zuMat* wvp;
    zuMat24 *vsp, *vcp, *vgp;
    u_long128* spr_top;
    int spr_size;
    int buf_size;
    sceVif1Packet packet;
    short draw_type, mpg1, part_max, part_size, cont_flag0, cont_flag;
    PartCopyFunc copy_func;
    short is_open;
    short context_update;
    short matrix_type;
};

extern const MPG1_INFO mpg1_info[G_PARTICLE_TYPE_MAX];

void gParticleInit();
void gParticleQuit();
void gParticleSetBufferSize(int spr_size, int buf_size);
void gParticleResetBufferSize();
void gParticleSetSprPkBuffer(void* top_add, int spr_size, int buf_size);
void gParticleSetDrawType(int type);
void gParticleLoadMpg1();

void gParticleDrawPre();
void gParticleDrawPost();
void gParticleBindTexture(u_int tex_id);
void gParticleAlphaBlend(int a, int b, int c, int d_, int fix);
void gParticleAlphaReg(u_long alpha);
void gParticlePixelTest(int ate, int atst, int aref, int afail, int date, int datm, int ztst);
void gParticleTestReg(u_long test);
void gParticleSetZMask(int zMask);
void gParticleSetLWM(const zuMat* lwp);
void gParticleSetLVM(const zuMat* lvp);
void gParticleContextUpdate();
void gParticleDrawSub(const PART_W* part, int num);
void gParticleNElements(const void* adr, int struct_size_qword, int num);
void gParticleNElementsRef(const void* adr, int struct_size_qword, int num);

void gParticleMakeBegin(int type);
void gParticleVertex3f(float x, float y, float z);
void gParticleVertex3fv(const float* vec);
void gParticleVertex4fv(const float* vec);
void gParticleTexUV(float u0, float v0, float u1, float v1);
void gParticleColor4fv(const float* color);
void gParticleMakeFlush();
void gParticleMakeEnd();

void gParticleMakePacketBegin(int type);
void gParticleMakePacketVertexKick();
void gParticleMakePacketFlush();
void gParticleMakePacketEnd();

PART_W* gParticleTemplate();
const PARTICLE_WORK* gParticleGetWork();
