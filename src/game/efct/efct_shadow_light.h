// The shadow-light effect type (17): which characters cast its shadow.
#pragma once

struct EfctHeader;

constexpr int EFCT_TYPE_SHADOW_LIGHT = 17;

// Sets or clears bit charaNo of the light's mask of source (target 0) or
// target (1) characters that cast its shadow; 0 when charaNo is not below
// the light's count for that side or the side is another value.
int EfctShadowLightSetChara(EfctHeader* header, int target, int charaNo);
int EfctShadowLightResetChara(EfctHeader* header, int target, int charaNo);
