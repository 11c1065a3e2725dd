// The appearance of the attribute-cycling monster: which of seven texture
// sets its body shows, the cross-fade towards the next, the scrolling of one
// texture and a face-texture blend, applied whenever the model is drawn.
#pragma once

#include "zu/zu_types.h"

struct SubCharacter;
struct EfctLSBA;

constexpr int LBSA_ATR_NUMS = 7;
constexpr int LBSA_TEX_GROUP_NUMS = 2;

struct _d {
    u32 tex0;  // texture substituted at this draw
    float blend;
    s16 now;
    s16 next;
};

struct work {
    _d d[LBSA_TEX_GROUP_NUMS];
    float dw, dh;  // scroll of the group-0 base texture per draw
    float changeSpeed;
    int mode;
    u32 face_tex0[2];
    float face_tex_blend;
    EfctLSBA* efct;
    int update_flag;
    u8 tex0Blended[LBSA_TEX_GROUP_NUMS];  // tex0 is a blend made at this draw (released after it)
};

void gEnemyLbsaInit();
void gEnemyLbsaQuit();
void gEnemyLbsaEventMode(SubCharacter* scp, float dx, float dy, int mode);
// Attributes outside 0 to 6 are refused.
void gEnemyLbsaSetNextAttribute(int atr);
void gEnemyLbsaSetMode(int mode);
void gEnemyLbsaSetTexScrollSpeed(float dw, float dh);
float gEnemyLbsaGetBlend();
int gEnemyLbsaGetCurrentAtr();
int gEnemyLbsaGetNextAtr();
void gEnemyLbsaReset(SubCharacter* scp);
void gEnemyLbsaSetFaceTexBlend(float blend);
void gEnemyLbsaSetEfctLbsaWork(EfctLSBA* efct);
EfctLSBA* gEnemyLbsaGetEfctLbsaWork();
const work* gEnemyLbsaGetWork();

void LbsaControlMain(SubCharacter* scp, float dx, float dy);
void LbsaPreDrawFunction(SubCharacter* scp);
void LbsaPostDrawFunction(SubCharacter* scp);
void TexScroll(SubCharacter* scp, u32 tex_no, float dx, float dy);
