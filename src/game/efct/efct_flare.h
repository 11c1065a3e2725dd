// Lens flares: a row of twelve additive, textured squares laid along the line
// from a bright point on the screen through the screen centre. One engine
// serves the sky's sun (the sky keeps the work) and the lens-flare effect
// type (24, "lf00"), which places the source at its effect frame and drives
// colour, scale, limits and fall-off from keys.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_key.h"
#include "src/game/g_2d.h"
#include "zu/zu_vector.h"

constexpr int EFCT_TYPE_FLARE = 24;
constexpr int EFCT_FLARE_NUMS = 12;
// The texture every element's cell lies in.
constexpr u32 EFCT_FLARE_TEX_ID = 0x1831;
constexpr u32 EFCT_FLARE_FLAG_ACTIVE = 0x1;
constexpr int EFCT_FLARE_PACKET_SIZE = 0x400;

struct BGFLARE_POS {
    int x, y;
};

struct EFCT_FLARE_ELEMENT {
    const OBJECT2D_TEXINFO* texinfo;
    BGFLARE_POS pos;     // centre in 1/16 pixel, from the draw corner plus 32 pixels
    float size;          // edge, pixels
    int alpha;
    float base_size, base_diff;
    float pos_scale;     // along the source-to-centre vector (1 = centre)
    float size_scale;
    float total_scale;
};

struct EFCT_FLARE_W {
    zuFVec sun_pos;      // source minus 32 pixels
    float sun_color, delay_time;
    u32 flag;
    EfctColorVector color;
    float diff_limit;        // main and back elements stop moving outward here
    float diff_limit_stray;  // the same for the stray elements
    EFCT_FLARE_ELEMENT Flare[EFCT_FLARE_NUMS];
};

void EfctBgFlareInit(EFCT_FLARE_W* work);
void EfctBgFlareDestroy(EFCT_FLARE_W* work);
// x, y: the source in whole pixels from the draw area's corner.
void EfctBgFlareUpdate(EFCT_FLARE_W* work, int x, int y);
// Alphas are scaled by rate (and stored back): each render follows an update.
void EfctBgFlareRender(EFCT_FLARE_W* work, int zMode, float rate);
void EfctBgFlareRenderCircle(EFCT_FLARE_W* work, int no, int zMode);
void EfctBgFlareSetFlag(EFCT_FLARE_W* work, u32 bits, int on);
u32 EfctBgFlareCheckFlag(const EFCT_FLARE_W* work, u32 bits);
void EfctBgFlareSetColor(EFCT_FLARE_W* work, const EfctColorVector* color);
void EfctBgFlareSetTotalScale(EFCT_FLARE_W* work, float scale);
void EfctBgFlareSetDiffLimit(EFCT_FLARE_W* work, float v);
void EfctBgFlareSetDiffLimitStray(EFCT_FLARE_W* work, float v);

struct EfctFlareInitData;
struct EfctCtrl2DObj;

struct EfctFlareWork {
    EfctHeader header;
    int flg;
    EfctFlareInitData* initData;
    int kind, stat;
    float dist;      // source's distance from the screen centre, pixels
    float fallOff;   // alpha reaches 0 at this distance
    EFCT_FLARE_W* flare_work;
    EfctCtrl2DObj* efctCtrl2D;
};

EfctHeader* EfctFlareCreate(void* initData);
int EfctFlareUpdate(EfctHeader* header);
int EfctFlareRender(EfctHeader* header);
int EfctFlareDestroy(EfctHeader* header);
int EfctFlareStop(EfctHeader* header);
int EfctFlareRestart(EfctHeader* header);
void* EfctFlareUnserialize(void* initData, int allocFlg);
int EfctFlareAttachECW();
int EfctFlareEEditParamAttachECW();
// The flare's draw, run once as a game task of group 1; data is the work.
int _efctFlareAddFunc(void* data);
