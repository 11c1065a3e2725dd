// The character-effect modes that draw copies of the character through the
// character capture: option blurs 1 and 2 (trailing afterimages), shining
// (enlarged glowing copies), warp out and back (a column of stretched
// copies) and warp blur (the protect glide with afterimages).
#pragma once
#include "src/game/efct/efct_chara_effect.h"

struct EfctInitData;
// The built-in records of the option blurs, the shining and the warps.
struct charaOptionBlurTypeData;
struct charaShinigTypeData;
struct warpTypeDataType;

// Starts: 0 for a type out of range, else 1 (also when the request was
// dropped because all slots are busy, except the shining's 0).
int EfctCharaEffectOptionBlurInit(EfctCharaEffectWork* work, SubCharacter* scp, int optionBlurType, int blendType,
                                  float time);
int EfctCharaEffectOptionBlur2Init(EfctCharaEffectWork* work, SubCharacter* scp, int optionBlurType, int blendType,
                                   float time);
int EfctCharaEffectShiningInit(EfctCharaEffectWork* work, SubCharacter* scp, int shiningType, float time);
// Ends the shining of scp over time: 0 when scp shows none.
int EfctCharaEffectShiningReset(EfctCharaEffectWork* work, SubCharacter* scp, float time);
int EfctCharaEffectWarpInit(EfctCharaEffectWork* work, SubCharacter* scp, int warpType, const zuFVec* startPos,
                            float time);
int EfctCharaEffectWarpReturnInit(EfctCharaEffectWork* work, SubCharacter* scp, int warpType, const zuFVec* startPos,
                                  float time);
int EfctCharaEffectWarpBlurInit(EfctCharaEffectWork* work, SubCharacter* scp, int warpBlurType,
                                const zuFVec* startPos, const zuFVec* endPos, float time);
// The starts from a record (the type's built-in record and, for the warps,
// its effect data): what the starts above run once the type is checked.
int EfctCharaEffectOptionBlurInitMain(EfctCharaEffectWork* work, SubCharacter* scp,
                                      const charaOptionBlurTypeData* data, int blendType, float time);
int EfctCharaEffectOptionBlur2InitMain(EfctCharaEffectWork* work, SubCharacter* scp,
                                       const charaOptionBlurTypeData* data, int blendType, float time);
int EfctCharaEffectShiningInitMain(EfctCharaEffectWork* work, SubCharacter* scp, const charaShinigTypeData* data,
                                   float time);
int EfctCharaEffectWarpInitMain(EfctCharaEffectWork* work, SubCharacter* scp, const warpTypeDataType* warp,
                                const zuFVec* startPos, float time, EfctInitData* initData, int noClearAlpha);
int EfctCharaEffectWarpReturnInitMain(EfctCharaEffectWork* work, SubCharacter* scp, const warpTypeDataType* warp,
                                      const zuFVec* startPos, float time, EfctInitData* initData);
// Without a position or the start or end colour nothing starts (returns 1).
int EfctCharaEffectWarpBlurInitMain(EfctCharaEffectWork* work, SubCharacter* scp, const zuFVec* startColor,
                                    const zuFVec* centerColor, const zuFVec* endColor, float startCharaAlpha,
                                    float endCharaAlpha, const zuFVec* startPos, const zuFVec* endPos, float time);

int EfctCharaEffectOptionBlurUpdate(EfctCharaEffect* slot, float realTime);
int EfctCharaEffectOptionBlurRender(EfctCharaEffect* slot);
int EfctCharaEffectOptionBlur2Render(EfctCharaEffect* slot);
int EfctCharaEffectShiningUpdate(EfctCharaEffect* slot, float realTime);
int EfctCharaEffectShiningRender(EfctCharaEffect* slot);
int EfctCharaEffectWarpUpdate(EfctCharaEffect* slot, float realTime);
int EfctCharaEffectWarpRender(EfctCharaEffect* slot);
// One warp copy: keys at t, brightness growing with k.
void EfctCharaEffectWarpRenderMain(EfctCharaEffect* slot, float t, int k);
int EfctCharaEffectWarpBlurUpdate(EfctCharaEffect* slot, float realTime);
int EfctCharaEffectWarpBlurRender(EfctCharaEffect* slot);
