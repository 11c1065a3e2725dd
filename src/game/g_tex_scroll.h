// Texture scrolls: key-frame curves that move, scale and fade one texture of
// a map model or the textures of a map water surface. Up to 32 run at once;
// a scroll's handle is its entry index.
#pragma once
#include "src/map3d/m3_sc.h"
#include "zu/zu_types.h"

namespace fcurves {

enum CurveType { tConstant = 0, tLinear = 1, tHermit = 2 };

// One key; the segment to the next key is interpolated by `type`.
struct KeyInfo {
    s32 type;
    s32 frame;
    float value;
    float lslope;
    float rslope;
};
static_assert(sizeof(KeyInfo) == 20);

struct EvalCurveCache {
    float frame;        // the last frame evaluated
    int current_key;    // the key found then
};

// A curve: a 16-byte head, then m_numKey keys in ascending frame order.
// Frames count at 30 per second.
class CurveData {
public:
    s32 m_typeCurve;
    s32 m_sizeData;
    s32 m_numKey;
    s32 pad;

    const KeyInfo* Keys() const { return reinterpret_cast<const KeyInfo*>(this + 1); }
    float getValue(float frame, EvalCurveCache& cache) const;
};
static_assert(sizeof(CurveData) == 16);

}  // namespace fcurves

constexpr int TEX_SCROLL_MAX = 32;
constexpr int TEX_SCROLL_PARAM_NUM = 6;   // u offset, v offset, u scale, v scale, fade, (unused)

// A texture-scroll record, used in place.
struct TexScrollInfo {
    s32 type;
    s32 sizeTotal;   // curves included
    s32 numCurves;
    s32 noTexture;
    s32 frameStart;
    s32 frameEnd;
    s32 offset_table[TEX_SCROLL_PARAM_NUM];   // from the record start; 0 no curve
};
static_assert(sizeof(TexScrollInfo) == 48);

struct ScrollParam {
    float value;
    fcurves::EvalCurveCache cache;
};

struct ScrollContext {
    float frame;
    float pre_frame;     // before the last advance
    float speed_ratio;
    ScrollParam tex_params[TEX_SCROLL_PARAM_NUM];
};

struct TexScrollEntry {
    void* ptr;           // the scene character or the water object; null free
    TexScrollInfo* pScrollData;
    u32 enable : 1;
    u32 type : 4;        // 0 scene character, 1 water
    ScrollContext Context;
};

struct TexScrollWork {
    int numRegistered;   // bound since the last release
    int numTexTmp;
    int TexTmpHandle[8];
    TexScrollEntry Scroll[TEX_SCROLL_MAX];
};

void gTexScrollInit();
void gTexScrollRelease();
void gTexScrollBindBinary(SubCharacter* scp, void* scroll_data);
void gTexScrollBindBinaryForMapWater(void* water, void* scroll_data);
void gTexScrollDelete(SubCharacter* scp);
void gTexScrollUpdate();
void gTexScrollPreDrawFunction(SubCharacter* scp);
void gTexScrollPostDrawFunction(SubCharacter* scp);

int gTexScrollGetHandleFromTexID(int tex_id, int no);
int gTexScrollGetFrame(int handle);
float gTexScrollGetFrameF(int handle);
int gTexScrollGetEndFrame(int handle);
int gTexScrollCheckPastFrame(int handle, int frame);
float gTexScrollCheckPastFrameF(int handle, float frame);
int gTexScrollGetNum();
int gTexScrollIsValidHandle(int handle);
void gTexScrollSetUpdateFlag(int handle, int flag);
int gTexScrollGetUpdateFlag(int handle);
void gTexScrollSetSpeed(int handle, float speed);

const TexScrollWork* gTexScrollGetWork();
