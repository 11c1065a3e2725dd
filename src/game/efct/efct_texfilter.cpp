/*
 * Draws a textured 2D part or a plain colour over the screen, with position, scale, turn and
 * colour taken from keys at the instance's time. Create builds the texture object and key controls
 * that Destroy releases. Render works out the colour first and goes on only if its alpha is above
 * zero and the draw flag is set. The pass then samples the remaining values into a Frame, chooses
 * one of three vertex layouts and sends a single GS packet.
 */
#include "src/game/efct/efct_texfilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gs/gs_regs.h"
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_inter.h"
#include "src/game/efct/efct_texfilter_epu.h"
#include "src/game/g_bezier.h"
#include "src/game/g_draw.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_tex_load.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr u_int PRIM_TEX_RECT = 0x156, PRIM_TEX_FAN = 0x155, PRIM_FLAT_RECT = 0x146, PRIM_FLAT_FAN = 0x145;
constexpr u_long CLAMP_BOTH = 5;
constexpr u_long TEX1_BILINEAR = 0x61;
constexpr u_long TEST_ALPHA_GREATER = 0x3000D;
constexpr float DEG_TO_RAD = 0.0055555552f * 3.1415925f;
constexpr int FAN_NUMS = 10;

EfctTexFilterWork* tf(EfctHeader* h) { return reinterpret_cast<EfctTexFilterWork*>(h); }

// What every layout reads at the instance time.
struct Frame {
    int cx, cy;        // screen centre, GS units
    float px, py;      // offset, pixels
    float sw, sh;      // scale
    float sx, sy;      // size of the part
    // Texture coordinates in sixteenths of a texel: A is the part's first corner, B the opposite
    // one and M the middle.
    int Au, Av, Bu, Bv, Mu, Mv;
    u_long rgba;
    u_int z;
};

const EfctAnimKey* anim_key_at(const EfctAnimKey* keys, int nums, float t) {
    if (!keys || nums <= 0) return nullptr;
    const EfctAnimKey* k = &keys[0];
    // Takes the last key whose time has come, without blending: keys at 0, 10 and 20 give the
    // second at time 15. Keys must be in rising time order, as the search ends at the first later
    // one. The first key also serves times before its own.
    for (int i = 1; i < nums && keys[i].time <= t; i++) k = &keys[i];
    return k;
}

Frame frame_of(const EfctTexFilterWork* w) {
    const EfctTexFilterInitData* d = w->initData;
    const float t = w->header.core.time;
    Frame f{};
    // GS coordinates count sixteenths of a pixel, so a buffer 640 wide puts the centre 5120 units
    // right of the drawing origin.
    f.cx = (gGraphicDrawX0() + gGraphicBufferW() / 2) * 16;
    f.cy = (gGraphicDrawY0() + gGraphicBufferH() / 2) * 16;
    int uv[4] = {};
    // A plain colour has no part: its size is the scale alone.
    float diff[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (w->efctCtrl2D) {
        // Without animation keys, object 0 is shown with no loop.
        const EfctAnimKey* k = anim_key_at(d->animKey.get(), d->animKeyNums, t);
        EfctCtrl2DGetUVAnimData(w->efctCtrl2D, k ? k->objNo : 0, t, k ? k->loopNums : 0, k ? k->loopStartTime : 0.0f,
                                k ? k->loopEndTime : 0.0f, uv, diff);
    }
    f.sx = diff[2];
    f.sy = diff[3];
    // These defaults, no offset and scale 1, stand when a key control is missing. The position
    // control has three components, so p needs three floats although only two are used.
    float p[3] = {}, s[2] = {1.0f, 1.0f};
    if (w->posKeyWork) gKeyControlGetKeyValue(w->posKeyWork, p, t);
    if (w->scaleKeyWork) gKeyControlGetKeyValue(w->scaleKeyWork, s, t);
    f.px = p[0];
    f.py = p[1];
    f.sw = s[0];
    f.sh = s[1];
    f.Au = uv[0] * 16;
    f.Av = uv[1] * 16;
    f.Bu = (uv[0] + uv[2]) * 16;
    f.Bv = (uv[1] + uv[3]) * 16;
    // The size is halved in whole texels before scaling: a part 5 texels wide has its middle at 2
    // texels, 32 units from A.
    f.Mu = (uv[0] + uv[2] / 2) * 16;
    f.Mv = (uv[1] + uv[3] / 2) * 16;
    const EfctColorVector& c = w->color;
    f.rgba = GsRgbaValue(static_cast<u_int>(c.r) & 0xff, static_cast<u_int>(c.g) & 0xff, static_cast<u_int>(c.b) & 0xff,
                         static_cast<u_int>(c.a) & 0xff);
    f.z = gGraphicBufferZmax() - 32;
    return f;
}

// Writing XYZ2 completes a vertex with the colour and UV set at that moment, so the position must
// come last.
void vertex(sceVif1Packet* pk, const Frame& f, bool tex, int x, int y, int u, int v) {
    sceVif1PkAddGsAD(pk, GS_RGBAQ, f.rgba);
    if (tex) sceVif1PkAddGsAD(pk, GS_UV, gDrawRegUV(u, v));
    sceVif1PkAddGsAD(pk, GS_XYZ2, gDrawRegXYZ(x, y, f.z));
}

}  // namespace

// The single rectangle.
static void EfctTexFilterMakeVertex(sceVif1Packet* pk, const Frame& f, bool tex) {
    // 80 units are 5 pixels to each side, so a part of size 1 at scale 1 is 10 pixels across.
    const int hx = EfctFloatToCoord(f.sx * f.sw * 80.0f), hy = EfctFloatToCoord(f.sy * f.sh * 80.0f);
    const int ox = EfctFloatToCoord(f.px * 16.0f), oy = EfctFloatToCoord(f.py * 16.0f);
    // A rectangle primitive needs only two opposite corners.
    vertex(pk, f, tex, f.cx - hx + ox, f.cy - hy + oy, f.Au, f.Av);
    vertex(pk, f, tex, f.cx + hx + ox, f.cy + hy + oy, f.Bu, f.Bv);
}

// Four quadrants of one stored quarter, each putting its B corner at the centre.
static void EfctTexFilterMakeQuaterVertex(sceVif1Packet* pk, const Frame& f, bool tex) {
    const int Cx = f.cx + EfctFloatToCoord(f.px * 16.0f), Cy = f.cy + EfctFloatToCoord(f.py * 16.0f);
    // Here 160 units is the full extent of one quadrant, so size 1 at scale 1 gives 10 pixels per
    // quadrant and 20 across.
    const int hx = EfctFloatToCoord(f.sx * f.sw * 160.0f), hy = EfctFloatToCoord(f.sy * f.sh * 160.0f);
    vertex(pk, f, tex, Cx - hx, Cy - hy, f.Au, f.Av);
    vertex(pk, f, tex, Cx, Cy, f.Bu, f.Bv);
    // Every two vertices make one rectangle. This pair is the top right: u runs from B back to A
    // while v runs from A to B, so the image mirrors about the vertical centre line. The next two
    // pairs mirror v, then both.
    vertex(pk, f, tex, Cx, Cy - hy, f.Bu, f.Av);
    vertex(pk, f, tex, Cx + hx, Cy, f.Au, f.Bv);
    vertex(pk, f, tex, Cx - hx, Cy, f.Au, f.Bv);
    vertex(pk, f, tex, Cx, Cy + hy, f.Bu, f.Av);
    vertex(pk, f, tex, Cx, Cy, f.Bu, f.Bv);
    vertex(pk, f, tex, Cx + hx, Cy + hy, f.Au, f.Av);
}

// The turned rectangle as a fan of ten vertices: centre, then the rim from
// the top middle round to the top middle again.
static void EfctTexFilterMakeRotateVertex(sceVif1Packet* pk, const EfctTexFilterWork* w, const Frame& f, bool tex) {
    const EfctTexFilterInitData* d = w->initData;
    float deg = 0.0f;
    if (d->rotKey.get() && d->rotKeyNums > 0)
        EfctFloatKeyGetValue(d->rotKey.get(), d->rotKeyNums, w->header.core.time, &deg);
    const float angle = deg * DEG_TO_RAD;
    const float cs = std::cos(angle), sn = std::sin(angle);
    const int hx = EfctFloatToCoord(f.sx * f.sw * 80.0f), hy = EfctFloatToCoord(f.sy * f.sh * 80.0f);
    // The edge middles are rim points of their own because mirrored texture coordinates turn back
    // there. Repeating the top middle closes the fan.
    const int xs[FAN_NUMS] = {0, 0, hx, hx, hx, 0, -hx, -hx, -hx, 0};
    const int ys[FAN_NUMS] = {0, -hy, -hy, 0, hy, hy, hy, 0, -hy, -hy};
    const bool mirror = d->flg & EFCT_TEX_FILTER_MIRROR;
    for (int i = 0; i < FAN_NUMS; i++) {
        const float x = static_cast<float>(xs[i]), y = static_cast<float>(ys[i]);
        // The point is turned about the centre before the offset is added, so the turn does not
        // swing the offset round. Screen y grows downwards, so positive angles turn clockwise: at
        // 90 degrees the top middle (0, -hy) lands at (hy, 0).
        const int X = f.cx + EfctFloatToCoord(x * cs - y * sn) + EfctFloatToCoord(f.px * 16.0f);
        const int Y = f.cy + EfctFloatToCoord(y * cs + x * sn) + EfctFloatToCoord(f.py * 16.0f);
        // The signs come from the unturned point, so texture coordinates stay with their corner at
        // any angle.
        const int sxn = xs[i] > 0 ? 1 : xs[i] < 0 ? -1 : 0, syn = ys[i] > 0 ? 1 : ys[i] < 0 ? -1 : 0;
        int u, v;
        if (mirror) {
            // Centre B, corners A, top and bottom middles (B.u, A.v), sides (A.u, B.v).
            u = sxn == 0 ? f.Bu : f.Au;
            v = syn == 0 ? f.Bv : f.Av;
        } else {
            u = sxn < 0 ? f.Au : sxn > 0 ? f.Bu : f.Mu;
            v = syn < 0 ? f.Av : syn > 0 ? f.Bv : f.Mv;
        }
        vertex(pk, f, tex, X, Y, u, v);
    }
}

// Any mode outside 1 to 4, 0 included, gets the default value.
u_long EfctTexFilterAlphaOf(int blendMode) {
    switch (blendMode) {
    case 1: return 0x48;
    case 2: return 0x42;
    case 3: return 0x84;
    case 4: return 0x49;
    default: return 0x44;
    }
}

static int tex_filter_pass(EfctTexFilterWork* w, bool tex) {
    const EfctTexFilterInitData* d = w->initData;
    const bool fan = d->flg & EFCT_TEX_FILTER_ROTATE;
    const Frame f = frame_of(w);
    sceVif1Packet pk;
    gDrawPacketAlloc(&pk, EFCT_TEX_FILTER_PACKET_SIZE);
    u_long tex0 = 0;
    // The texture load goes into the packet ahead of the register block that uses it, and yields
    // the TEX0 value for that block.
    if (tex) tex0 = TexMakeLoadPacketVif1(&pk, EfctCtrl2DGetObjectTexID(w->efctCtrl2D, 0));
    gDrawPacketBeginAD(&pk, tex ? (fan ? PRIM_TEX_FAN : PRIM_TEX_RECT) : (fan ? PRIM_FLAT_FAN : PRIM_FLAT_RECT));
    if (tex) {
        // Makes the GS drop texels it has buffered, which may predate the load above.
        sceVif1PkAddGsAD(&pk, GS_TEXFLUSH, 0);
        sceVif1PkAddGsAD(&pk, GS_CLAMP_1, CLAMP_BOTH);
        sceVif1PkAddGsAD(&pk, GS_TEX0_1, tex0);
        sceVif1PkAddGsAD(&pk, GS_TEX1_1, TEX1_BILINEAR);
    }
    // Mask setting 1 holds for this draw only; setting 0 is written after the vertices for
    // whatever is drawn next.
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    sceVif1PkAddGsAD(&pk, GS_TEST_1, TEST_ALPHA_GREATER);
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, EfctTexFilterAlphaOf(d->blendMode));
    // Rotation is tested first because the fan layout handles the mirror flag itself.
    if (fan)
        EfctTexFilterMakeRotateVertex(&pk, w, f, tex);
    else if (d->flg & EFCT_TEX_FILTER_MIRROR)
        EfctTexFilterMakeQuaterVertex(&pk, f, tex);
    else
        EfctTexFilterMakeVertex(&pk, f, tex);
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
    gDrawPacketSend(&pk);
    return 1;
}

int _efctTexFilterAddFunc(void* data) {
    auto* w = static_cast<EfctTexFilterWork*>(data);
    // Without a texture object the pass is skipped and still reports 1.
    return w->efctCtrl2D ? tex_filter_pass(w, true) : 1;
}

int _efctTexFilterNoTexAddFunc(void* data) { return tex_filter_pass(static_cast<EfctTexFilterWork*>(data), false); }

gKeyControl* EfctTexFilterPosKeyInit(const EfctTexFilterPosKey* keys, int keyNums) {
    return EfctBezierKeyControlCreate(keys, keyNums, sizeof(EfctTexFilterPosKey), 3);
}

gKeyControl* EfctTexFilterScaleKeyInit(const EfctTexFilterScaleKey* keys, int keyNums) {
    return EfctBezierKeyControlCreate(keys, keyNums, sizeof(EfctTexFilterScaleKey), 2);
}

EfctHeader* EfctTexFilterCreate(void* initData) {
    auto* w = static_cast<EfctTexFilterWork*>(EfctControlWorkAlloc(sizeof(EfctTexFilterWork), __func__));
    if (!w) return nullptr;
    // Zeroing leaves null in every part that is not made below, and those nulls are what Destroy
    // passes on. An instance without init data stays a bare header that Render skips.
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    EfctHeaderInit(&w->header, nullptr, 0, 0, 0);
    auto* d = static_cast<EfctTexFilterInitData*>(initData);
    w->initData = d;
    if (!d) return &w->header;
    if (!(d->flg & EFCT_TEX_FILTER_NO_TEX) && d->texDataName.get())
        w->efctCtrl2D = EfctCtrl2DObjCreate(d->texDataName.get());
    // A missing key table forces the count to 0, whatever count the record states.
    w->posKeyWork = EfctTexFilterPosKeyInit(d->posKey.get(), d->posKey.get() ? d->posKeyNums : 0);
    w->scaleKeyWork = EfctTexFilterScaleKeyInit(d->scaleKey.get(), d->scaleKey.get() ? d->scaleKeyNums : 0);
    return &w->header;
}

int EfctTexFilterRender(EfctHeader* header) {
    EfctTexFilterWork* w = tf(header);
    const EfctTexFilterInitData* d = w->initData;
    if (!d) return 0;
    // The colour restarts from zero on each render, so a record without colour keys has alpha 0
    // and draws nothing. It must be set before the pass, which copies it into the Frame.
    w->color = {};
    if (d->colorKey.get() && d->colorKeyNums > 0)
        EfctGetColorVecFromKey(d->colorKey.get(), d->colorKeyNums, header->core.time, &w->color);
    if (w->color.a > 0 && (d->flg & EFCT_TEX_FILTER_DRAW)) {
        if (d->flg & EFCT_TEX_FILTER_NO_TEX)
            _efctTexFilterNoTexAddFunc(w);
        else
            _efctTexFilterAddFunc(w);
    }
    return 0;
}

// Frees what Create made; the init data is only pointed to and is left alone.
int EfctTexFilterDestroy(EfctHeader* header) {
    EfctTexFilterWork* w = tf(header);
    EfctCtrl2DObjDestroy(w->efctCtrl2D);
    gKeyControlDestroy(w->posKeyWork);
    gKeyControlDestroy(w->scaleKeyWork);
    EfctControlWorkFree(w);
    return 1;
}

int EfctTexFilterStop(EfctHeader* header) {
    // Only the flags change; the texture object and key controls stay until Destroy.
    header->core.flg &= ~(EFCT_FLG_VISIBLE | EFCT_FLG_START);
    return 1;
}

void* EfctTexFilterUnserialize(void* initData, int allocFlg) {
    return initData ? EfctTexFilterInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

namespace {

// Filled by member name from a zeroed table, so operations not named here stay null.
const EfctBasicFunc texFilterFunc = [] {
    EfctBasicFunc f{};
    f.createFunc = EfctTexFilterCreate;
    f.renderFunc = EfctTexFilterRender;
    f.destroyFunc = EfctTexFilterDestroy;
    f.stopFunc = EfctTexFilterStop;
    f.initDataUnserializeFunc = EfctTexFilterUnserialize;
    return f;
}();

}  // namespace

int EfctTexFilterAttachECW() {
    const EfctBasicFunc* t = EfctControlWorkSetFuncTable(EFCT_TYPE_TEX_FILTER, &texFilterFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_TEX_FILTER, "tf00");
    // The result reports only whether the function table was accepted; the file prefix is set
    // either way.
    return t != nullptr;
}

int EfctTexFilterEEditParamAttachECW() { return 1; }
