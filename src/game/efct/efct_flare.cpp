/*
 * Draws a lens flare: a row of additive sprites strung along the line from a light source through
 * the screen centre. Rendering the effect runs its update, which samples the keys, projects the
 * frame's position to the screen, places the sprites and queues a filter task; the drawing itself
 * happens later in that task. Both stages share the flare work, where the update leaves positions,
 * sizes and alphas for the task to fade and draw. The queued task holds a pointer to the effect's
 * work, so destruction removes it before freeing that memory.
 */
#include "src/game/efct/efct_flare.h"

#include <cmath>
#include <cstring>

#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_flare_epu.h"
#include "src/game/efct/efct_inter.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/g_draw.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_main.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_load.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0.h"

namespace {

constexpr int MAIN_NUMS = 7;
constexpr int BACK_END = 9;   // elements 7 and 8 sit behind the source
// Subtracted when an element is placed and added back when its vertices are built, so the two uses
// must stay equal or the flare slides off its source.
constexpr int SOURCE_SHIFT = 32;

// Textured, blended triangle strip with UV addressing.
constexpr u_int FLARE_PRIM = 0x15C;
// Clamp mode 1 in both the U field (1) and the V field (1 << 2), giving 5.
constexpr u_long CLAMP_BOTH = 5;
constexpr u_long TEX1_BILINEAR = 0x61;
// Alpha test passes only above 0, and the depth test always passes, so scene depth does not hide
// the flare.
constexpr u_long TEST_ALPHA_GREATER = 0x3000D;
// Source colour times source alpha, added to the destination colour.
constexpr u_long ALPHA_ADD = 0x48;

// Indexed by element number; cells repeat, for example elements 0, 2 and 8 share the one at (0,
// 64).
const OBJECT2D_TEXINFO flareTexInfo[EFCT_FLARE_NUMS] = {
    {EFCT_FLARE_TEX_ID, 0, 64, 64, 64},   {EFCT_FLARE_TEX_ID, 192, 0, 64, 64},
    {EFCT_FLARE_TEX_ID, 0, 64, 64, 64},   {EFCT_FLARE_TEX_ID, 192, 0, 64, 64},
    {EFCT_FLARE_TEX_ID, 128, 0, 64, 64},  {EFCT_FLARE_TEX_ID, 64, 0, 64, 64},
    {EFCT_FLARE_TEX_ID, 0, 0, 64, 64},    {EFCT_FLARE_TEX_ID, 128, 64, 64, 64},
    {EFCT_FLARE_TEX_ID, 0, 64, 64, 64},   {EFCT_FLARE_TEX_ID, 192, 64, 64, 64},
    {EFCT_FLARE_TEX_ID, 128, 64, 64, 64}, {EFCT_FLARE_TEX_ID, 64, 64, 64, 64},
};

// The cast relies on the header lying at the very start of the work.
EfctFlareWork* flare(EfctHeader* h) { return reinterpret_cast<EfctFlareWork*>(h); }

// Elements first to last - 1 placed along (dx, dy), d pixels from the centre
// at most limit.
void place(EFCT_FLARE_W* w, int first, int last, int x, int y, float dx, float dy, float d, float limit) {
    for (int i = first; i < last; i++) {
        EFCT_FLARE_ELEMENT& e = w->Flare[i];
        // Sprites grow as the source nears the centre: with limit 256 the base size is 128 at d =
        // 256 and 179.2 at d = 0, before scaling.
        e.size = ((limit - d) * 0.2f + 128.0f) * e.total_scale * e.size_scale;
        // Positions are in sixteenths of a pixel. As (dx, dy) points from source to centre, a
        // pos_scale of 0 sits on the source, 1 reaches the centre if the vector was not shortened,
        // and a negative one falls on the far side of the source.
        e.pos.x = EfctFloatToCoord(16.0f * static_cast<float>(x - SOURCE_SHIFT) + 16.0f * dx * e.total_scale * e.pos_scale);
        e.pos.y = EfctFloatToCoord(16.0f * static_cast<float>(y - SOURCE_SHIFT) + 16.0f * dy * e.total_scale * e.pos_scale);
        // Up to 64 is taken off with distance: a colour alpha of 128 gives 128 at the centre and
        // 64 at the limit. The limit must not be zero, which the setters ensure by refusing values
        // that are not positive.
        e.alpha = EfctFloatToInt(static_cast<float>(w->color.a) - 0.5f * 128.0f * d / limit);
    }
}

// Vertex j (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
void EfctBgFlareRenderMakeCircleVertex(sceVif1Packet* pk, const EFCT_FLARE_W* w, const EFCT_FLARE_ELEMENT& e, int j) {
    const OBJECT2D_TEXINFO& t = *e.texinfo;
    const int right = j & 1, bottom = j >> 1;
    // Half the side in sixteenths: size 128 gives 2048 / 2 = 1024, or 64 pixels each way. The 8
    // subtracted below is half a pixel.
    const int h = EfctFloatToCoord(16.0f * e.size) / 2;
    const int X = 16 * (gGraphicDrawX0() + SOURCE_SHIFT) + e.pos.x + (right ? h : -h) - 8;
    const int Y = 16 * (gGraphicDrawY0() + SOURCE_SHIFT) + e.pos.y + (bottom ? h : -h) - 8;
    // The masks wrap instead of clamping, so 256 would become 0; channels need to be within 0 to
    // 255 already.
    sceVif1PkAddGsAD(pk, GS_RGBAQ,
                     GsRgbaValue(static_cast<u_int>(w->color.r) & 0xff, static_cast<u_int>(w->color.g) & 0xff,
                                 static_cast<u_int>(w->color.b) & 0xff, static_cast<u_int>(e.alpha) & 0xff));
    sceVif1PkAddGsAD(pk, GS_UV, gDrawRegUV((t.u + right * t.w) * 16, (t.v + bottom * t.h) * 16));
    // Writing XYZ2 is what submits the vertex, so colour and UV have to be set before it.
    sceVif1PkAddGsAD(pk, GS_XYZ2, gDrawRegXYZ(X, Y, gGraphicBufferZmax() - 32));
}

}  // namespace

void EfctBgFlareInit(EFCT_FLARE_W* w) {
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    w->flag = EFCT_FLARE_FLAG_ACTIVE;
    for (int i = 0; i < MAIN_NUMS; i++) {
        EFCT_FLARE_ELEMENT& e = w->Flare[i];
        const float fi = static_cast<float>(i);
        // The square term widens the gaps along the row: before the random part, element 0 gets
        // 0.1 and element 6 gets 0.1 + 0.04 * 36 = 1.54.
        e.pos_scale = 0.1f + 0.04f * fi * fi + RandF(0.05f * fi);
        e.size_scale = 1.8f * (0.7f * fi / 6.0f + RandF(0.2f));
        // Element 0 has no fixed part in its size, so a random 0 would leave it without any
        // extent.
        if (!(e.size_scale > 0.0f)) e.size_scale = 0.01f;
    }
    for (int i = MAIN_NUMS; i < BACK_END; i++) {
        // The negative scale is what puts these two on the side of the source away from the
        // centre.
        w->Flare[i].pos_scale = -(0.1f + RandF(0.3f));
        w->Flare[i].size_scale = 0.5f + RandF(0.5f);
    }
    for (int k = 0; k < EFCT_FLARE_NUMS - BACK_END; k++) {
        // Strays start about one vector length apart: 0.2, 1.2, 2.2 and so on, plus a random
        // shift.
        w->Flare[BACK_END + k].pos_scale = static_cast<float>(k) + 0.2f + RandF(0.4f);
        w->Flare[BACK_END + k].size_scale = 0.4f + RandF(0.8f);
    }
    for (int i = 0; i < EFCT_FLARE_NUMS; i++) {
        w->Flare[i].texinfo = &flareTexInfo[i];
        w->Flare[i].total_scale = 1.0f;
    }
    w->color = {128, 128, 128, 128};
    // Both limits need a positive start, since placing divides by them and a setter given 0 keeps
    // the old value.
    w->diff_limit = 256.0f;
    w->diff_limit_stray = 128.0f;
}

// Clearing also drops the active flag, so later updates and renders return at once. The memory
// stays with the caller.
void EfctBgFlareDestroy(EFCT_FLARE_W* w) { std::memset(static_cast<void*>(w), 0, sizeof(*w)); }

void EfctBgFlareUpdate(EFCT_FLARE_W* w, int x, int y) {
    if (!(w->flag & EFCT_FLARE_FLAG_ACTIVE)) return;
    w->sun_pos = {static_cast<float>(x - SOURCE_SHIFT), static_cast<float>(y - SOURCE_SHIFT), 0.0f, 0.0f};
    const int W2 = gGraphicBufferW() / 2, H2 = gGraphicBufferH() / 2;
    float dx = static_cast<float>(W2 - x), dy = static_cast<float>(H2 - y);
    float d = std::sqrt(dx * dx + dy * dy);
    // Shortens the vector but keeps its direction: a source 512 pixels out with limit 256 has dx
    // and dy halved.
    if (d > w->diff_limit) {
        dx *= w->diff_limit / d;
        dy *= w->diff_limit / d;
        d = w->diff_limit;
    }
    place(w, 0, BACK_END, x, y, dx, dy, d, w->diff_limit);
    // Works on the vector already shortened above, so strays are bound by the smaller of the two
    // limits. The main elements must be placed before this changes dx, dy and d.
    if (d > w->diff_limit_stray) {
        dx *= w->diff_limit_stray / d;
        dy *= w->diff_limit_stray / d;
        d = w->diff_limit_stray;
    }
    place(w, BACK_END, EFCT_FLARE_NUMS, x, y, dx, dy, d, w->diff_limit_stray);
}

void EfctBgFlareRenderCircle(EFCT_FLARE_W* w, int no, int zMode) {
    const EFCT_FLARE_ELEMENT& e = w->Flare[no];
    // Without its texture loaded an element would show whatever the default
    // texture holds: it is left out.
    if (!e.texinfo || !TexAddress(e.texinfo->tex_id)) return;
    sceVif1Packet pk;
    // The size has to cover the texture load, six state writes, three writes for each of four
    // vertices and the closing depth write.
    gDrawPacketAlloc(&pk, EFCT_FLARE_PACKET_SIZE);
    const u_long tex0 = TexMakeLoadPacketVif1(&pk, e.texinfo->tex_id);
    gDrawPacketBeginAD(&pk, FLARE_PRIM);
    sceVif1PkAddGsAD(&pk, GS_CLAMP_1, CLAMP_BOTH);
    // Depth writes are masked while the strip is drawn. Since GS registers keep their value for
    // later drawing, the last write of the packet sets the mask again as zMode asks.
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    sceVif1PkAddGsAD(&pk, GS_TEX0_1, tex0);
    sceVif1PkAddGsAD(&pk, GS_TEX1_1, TEX1_BILINEAR);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, TEST_ALPHA_GREATER);
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, ALPHA_ADD);
    for (int j = 0; j < 4; j++) EfctBgFlareRenderMakeCircleVertex(&pk, w, e, j);
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(zMode ? 1u : 0u));
    gDrawPacketSend(&pk);
}

void EfctBgFlareRender(EFCT_FLARE_W* w, int zMode, float rate) {
    if (!(w->flag & EFCT_FLARE_FLAG_ACTIVE)) return;
    for (int i = 0; i < EFCT_FLARE_NUMS; i++) {
        EFCT_FLARE_ELEMENT& e = w->Flare[i];
        // The faded alpha is stored back, so each render needs a fresh update before it: at rate
        // 0.5, 128 becomes 64, and a second render would make it 32. Elements whose result is
        // negative are not drawn.
        e.alpha = EfctFloatToInt(static_cast<float>(e.alpha) * rate);
        if (e.alpha >= 0) EfctBgFlareRenderCircle(w, i, zMode);
    }
}

void EfctBgFlareSetFlag(EFCT_FLARE_W* w, u32 bits, int on) {
    if (on)
        w->flag |= bits;
    else
        w->flag &= ~bits;
}

u32 EfctBgFlareCheckFlag(const EFCT_FLARE_W* w, u32 bits) { return w->flag & bits; }
void EfctBgFlareSetColor(EFCT_FLARE_W* w, const EfctColorVector* color) { w->color = *color; }

// Scales sprite size and distance from the source together, from the next placement on.
void EfctBgFlareSetTotalScale(EFCT_FLARE_W* w, float scale) {
    for (EFCT_FLARE_ELEMENT& e : w->Flare) e.total_scale = scale;
}

void EfctBgFlareSetDiffLimit(EFCT_FLARE_W* w, float v) {
    // Zero and negative values are ignored, which lets the effect pass 0 to mean that it has no
    // key.
    if (v > 0.0f) w->diff_limit = v;
}

void EfctBgFlareSetDiffLimitStray(EFCT_FLARE_W* w, float v) {
    if (v > 0.0f) w->diff_limit_stray = v;
}

// ---- The lens-flare effect type ------------------------------------------------

EfctHeader* EfctFlareCreate(void* initData) {
    // Only a failed allocation of the main work yields null. If the flare work cannot be
    // allocated, the effect still exists, but its update returns early and nothing is queued.
    auto* w = static_cast<EfctFlareWork*>(EfctControlWorkAlloc(sizeof(EfctFlareWork), __func__));
    if (!w) return nullptr;
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
    w->initData = static_cast<EfctFlareInitData*>(initData);
    w->flare_work = static_cast<EFCT_FLARE_W*>(EfctControlWorkCalloc(1, sizeof(EFCT_FLARE_W), __func__));
    if (w->flare_work) EfctBgFlareInit(w->flare_work);
    if (w->initData && w->initData->texDataName.get())
        w->efctCtrl2D = EfctCtrl2DObjCreate(w->initData->texDataName.get());
    return &w->header;
}

namespace {

// Returns none when there are no keys, so each caller chooses what a missing curve means.
float key_at(const EfctFloatKey* keys, int nums, float t, float none) {
    float v = none;
    if (keys && nums > 0) EfctFloatKeyGetValue(keys, nums, t, &v);
    return v;
}

}  // namespace

int EfctFlareUpdate(EfctHeader* header) {
    EfctFlareWork* w = flare(header);
    const EfctFlareInitData* d = w->initData;
    EFCT_FLARE_W* f = w->flare_work;
    if (!d || !f) return 0;
    const float t = header->core.time;
    // Without colour keys the 128 grey set at initialisation stays in force.
    if (d->colorKey.get() && d->colorKeyNums > 0) {
        EfctColorVector c{};
        EfctGetColorVecFromKey(d->colorKey.get(), d->colorKeyNums, t, &c);
        EfctBgFlareSetColor(f, &c);
    }
    EfctBgFlareSetDiffLimit(f, key_at(d->limitKey.get(), d->limitKeyNums, t, 0.0f));
    EfctBgFlareSetDiffLimitStray(f, key_at(d->limitStrayKey.get(), d->limitStrayKeyNums, t, 0.0f));
    if (d->scaleKey.get() && d->scaleKeyNums > 0)
        EfctBgFlareSetTotalScale(f, key_at(d->scaleKey.get(), d->scaleKeyNums, t, 1.0f));
    // A missing curve gives 0, which the task function takes as draw nothing.
    w->fallOff = key_at(d->fallOffKey.get(), d->fallOffKeyNums, t, 0.0f);

    const zuMat* ltm = EfctFrameGetLTM(header->frame);
    // Row 3 of the frame's matrix is its translation, used as the light's world position; it goes
    // through view space to screen coordinates.
    zuFVec world = ltm->v[3], view{}, p{};
    world.w = 1.0f;
    zuVu0ApplyMatrixXYZ1(&view, zuGetWorldViewMatrix(), &world);
    zuVu0RotTransPers(&p, zuGetViewScreenMatrix(), &view);
    // A source on the eye's plane has no place on the screen.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return 0;
    const float x = p.x - static_cast<float>(gGraphicDrawX0());
    const float y = p.y - static_cast<float>(gGraphicDrawY0());
    const float W2 = static_cast<float>(gGraphicBufferW() / 2), H2 = static_cast<float>(gGraphicBufferH() / 2);
    // Measured from the true position, before the flare vector is shortened, so the fade goes on
    // beyond the placement limits.
    w->dist = std::sqrt((x - W2) * (x - W2) + (y - H2) * (y - H2));
    EfctBgFlareUpdate(f, EfctFloatToCoord(x - 16.0f), EfctFloatToCoord(y - 16.0f));
    // The check keeps a second update before the task has run from queueing the same flare twice,
    // which would also fade it twice.
    if (gTaskCheck(TID_3D, TLV_3D_EFCT_FILTER_0, _efctFlareAddFunc, w) != GTASK_CHK_FOUND)
        gTaskAdd1(TID_3D, TLV_3D_EFCT_FILTER_0, _efctFlareAddFunc, w);
    return 0;
}

int _efctFlareAddFunc(void* data) {
    auto* w = static_cast<EfctFlareWork*>(data);
    // Fades linearly with distance from the centre: with fallOff 400, a distance of 100 gives 0.75
    // and 400 gives 0, while farther out the rate turns negative. Testing fallOff first also
    // avoids dividing by zero.
    if (w->fallOff > 0.0f && w->flare_work) EfctBgFlareRender(w->flare_work, 1, (w->fallOff - w->dist) / w->fallOff);
    return 1;
}

int EfctFlareRender(EfctHeader* header) {
    // Only updates and queues here. Once stop clears the start flag, no new drawing is queued.
    if (header->core.flg & EFCT_FLG_START) EfctFlareUpdate(header);
    return 0;
}

int EfctFlareDestroy(EfctHeader* header) {
    EfctFlareWork* w = flare(header);
    if (w->flare_work) {
        EfctBgFlareDestroy(w->flare_work);
        EfctControlWorkFree(w->flare_work);
    }
    EfctCtrl2DObjDestroy(w->efctCtrl2D);
    // The task's data pointer is this work, so the task has to go before the work is freed.
    if (gTaskCheck(TID_3D, TLV_3D_EFCT_FILTER_0, _efctFlareAddFunc, w) == GTASK_CHK_FOUND)
        gTaskDel(TID_3D, TLV_3D_EFCT_FILTER_0, _efctFlareAddFunc, w);
    EfctControlWorkFree(w);
    return 1;
}

int EfctFlareStop(EfctHeader* header) {
    header->core.flg &= ~(EFCT_FLG_VISIBLE | EFCT_FLG_START);
    return 1;
}

int EfctFlareRestart(EfctHeader*) { return 0; }

void* EfctFlareUnserialize(void* initData, int allocFlg) {
    return initData ? EfctFlareInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

namespace {

// No update hook is set, because the render hook runs the update itself.
const EfctBasicFunc flareFunc = [] {
    EfctBasicFunc f{};
    f.createFunc = EfctFlareCreate;
    f.renderFunc = EfctFlareRender;
    f.destroyFunc = EfctFlareDestroy;
    f.stopFunc = EfctFlareStop;
    f.restartFunc = EfctFlareRestart;
    f.initDataUnserializeFunc = EfctFlareUnserialize;
    return f;
}();

}  // namespace

// Reports success only from registering the function table; the file prefix is set either way.
int EfctFlareAttachECW() {
    const EfctBasicFunc* t = EfctControlWorkSetFuncTable(EFCT_TYPE_FLARE, &flareFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_FLARE, "lf00");
    return t != nullptr;
}

int EfctFlareEEditParamAttachECW() { return 1; }
