// Basic script instructions for screen filters, map light, sound, fades and render lists.
#pragma once

// Only pointers to it pass through these declarations, so the incomplete type is enough and
// including code need not pull in the full definition.
struct EfctHeader;

// The trailing numbers rise with gaps: 134 to 141, 151 to 154, 177 and 178 stand beside
// declarations in efct_inst_vel_move.h. The two headers share one numbering without overlap, so
// look in both before giving a number to a new instruction.
int EfctBasicInstChangeMapLight(EfctHeader* thisEfct);  // 129
int EfctBasicInstResetMapLight(EfctHeader* thisEfct);  // 130
int EfctBasicInstSetBGFilter(EfctHeader* thisEfct);  // 142
int EfctBasicInstResetBGFilter(EfctHeader* thisEfct);  // 143
int EfctBasicInstScreenFlash(EfctHeader* thisEfct);  // 149
int EfctBasicInstScreenFlashDirect(EfctHeader* thisEfct);  // 150
int EfctBasicInstSetFadeAlpha(EfctHeader* thisEfct);  // 156
int EfctBasicInstSetChildFadeAlpha(EfctHeader* thisEfct);  // 157
int EfctBasicInstSetBGMVolume(EfctHeader* thisEfct);  // 158
int EfctBasicInstResetBGMVolume(EfctHeader* thisEfct);  // 159
int EfctBasicInstAfterSeaRender(EfctHeader* thisEfct);  // 160
int EfctBasicInstDebugRender(EfctHeader* thisEfct);  // 161
int EfctBasicInstCallSEAtCurrentPosForPlayerVoice(EfctHeader* thisEfct);  // 162
int EfctBasicInstCallSEAtChildPosForPlayerVoice(EfctHeader* thisEfct);  // 163
int EfctBasicInstSetFadeAlphaAnime(EfctHeader* thisEfct);  // 183
int EfctBasicInstSetChildFadeAlphaAnime(EfctHeader* thisEfct);  // 184
int EfctBasicInstFadeoutSEAtCurrentPos(EfctHeader* thisEfct);  // 185
int EfctBasicInstFadeoutSEAtChildPos(EfctHeader* thisEfct);  // 186
int EfctBasicInstSetAfterGroundRender(EfctHeader* thisEfct);  // 188
