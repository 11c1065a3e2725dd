// The flare filter effect type (61, "flfi"): a soft disc of light at a screen
// position, drawn as concentric bands whose alpha follows a radial key.
#pragma once
#include "src/game/efct/efct_basic.h"

struct gKeyControl;
struct EfctFlareFilterInitData;

constexpr int EFCT_TYPE_FLARE_FILTER = 61;
// The largest packet the pool hands out: a flare that needs more is not drawn.
constexpr int EFCT_FLARE_FILTER_PACKET_MAX = 1 << 20;

struct EfctFlareFilterWork {
    EfctHeader header;
    EfctFlareFilterInitData* initData;
    gKeyControl* radiusKey;   // pixels
    gKeyControl* rateKey;     // vertical scale
    gKeyControl* alphaKey;    // radial profile: time = place along the radius
    gKeyControl* fluctKey;    // flicker of the radius, looping
    gKeyControl* posKey;      // screen offset x, y
};

EfctHeader* EfctFlareFilterCreate(void* initData);
int EfctFlareFilterUpdate(EfctHeader* header, float realTime);
int EfctFlareFilterRender(EfctHeader* header);
int EfctFlareFilterDestroy(EfctHeader* header);
int EfctFlareFilterStart(EfctHeader* header);
int EfctFlareFilterStop(EfctHeader* header);
int EfctFlareFilterRestart(EfctHeader* header);
void* EfctFlareFilterUnserialize(void* initData, int allocFlg);
int EfctFlareFilterAttachECW();
int EfctFlareFilterEEditParamAttachECW();
// The flare's pass, run once as a game task of group 1; data is the work.
int _efctFlareFilterRenderFunc(void* data);
// Bytes of the flare's packet.
int EfctFlareFilterPacketSize(int thetaNums, int alphaKeyNums);
