/*
 * Projects a drifting cloud texture onto models from a direction and position in the world.
 * gProjCloudMakeTexture advances the scroll, renders the strip into a temporary texture unless a
 * fixed one is chosen, and hands texture, matrix and falloff to the ModelTexProj calls;
 * gProjCloudFreeTexTmp then withdraws the projection and releases the texture. The two belong
 * together in each frame, because a new temporary is taken every time. Both do nothing until
 * gProjCloudInit has made the work and the update flag is set, which the direction, position,
 * range and length setters also do.
 */
#include "src/game/g_proj_cloud.h"

#include <cmath>
#include <cstring>

#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/g_rcpk.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_model_tex.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/sys/zu_memory.h"

namespace {

ProjCloudWork* s_pWork = nullptr;

constexpr u_int DATA_ID = 29;
constexpr u32 CLOUD_TEX = 8855;   // the cloud atlas
constexpr int TEX_SIZE = 128;
constexpr float SCROLL_PER_SECOND = 12.8f;   // one turn of the strip every 10 seconds
constexpr float UP_PARALLEL = 0.9999962f;
u_long128* const SPR_TOP = reinterpret_cast<u_long128*>(0x70000000);
constexpr int SPR_SIZE = 0x4000;

zuFVec cross(const zuFVec& a, const zuFVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

zuFVec normalise(const zuFVec& a) {
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // A zero vector comes back unchanged instead of being divided by 0.
    if (l == 0.0f) return a;
    return {a.x / l, a.y / l, a.z / l, 0.0f};
}

float dot(const zuFVec& a, const zuFVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Renders the scrolling strip of the cloud atlas into a new temporary
// texture; 0 when none could be locked.
u_int render_clouds(float count) {
    const u_int tex = TexTmpAlloc(TEX_SIZE, TEX_SIZE, 1, 1);
    if (!tex) return 0;
    if (TexTmpLock(tex) != 0) {
        TexTmpFree(tex);
        return 0;
    }
    sceVif1Packet pk;
    // The packet takes the scratchpad from its start for 16 KB, so nothing else may keep data
    // there meanwhile.
    SprPkInit(1, 1, &pk, SPR_TOP, SPR_SIZE, nullptr, SPR_SIZE);
    gRcPkPush(&pk);
    gRcPkChangeTarget(&pk, tex, 0);
    const rcRect all = {0, 0, TEX_SIZE, TEX_SIZE};
    // Cleared first, because the strip is blended over what the target holds: (Cs - Cd) * As + Cd.
    gRcPkDrawRect(&pk, &all, 0x000000, 1.0f, 0);
    gRcPkBeginAD(&pk);
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_CD, GS_BLEND_AS, GS_BLEND_CD, 0x80));
    gRcPkEndAD(&pk);
    // Two copies side by side so the strip wraps without a seam.
    const rcRect src = {256, 512, 128, 64};
    const short x = static_cast<short>(static_cast<int>(count));
    const rcRect a = {x, 0, TEX_SIZE, TEX_SIZE};
    // At count 30 the copies start at x 30 and -98, and together they cover 0 to 127.
    const rcRect b = {static_cast<short>(x - TEX_SIZE), 0, TEX_SIZE, TEX_SIZE};
    gRcPkTexDrawRect(&pk, &a, CLOUD_TEX, &src, 1.0f, 0);
    gRcPkTexDrawRect(&pk, &b, CLOUD_TEX, &src, 1.0f, 0);
    gRcPkPop(&pk);
    SprPkExec();
    return tex;
}

}  // namespace

void gProjCloudInit() {
    if (!s_pWork) {
        s_pWork = static_cast<ProjCloudWork*>(zuCalloc(1, sizeof(ProjCloudWork)));
        if (!s_pWork) return;
    }
    // A repeated call keeps the work and its scroll position but restores the settings below.
    ProjCloudWork& w = *s_pWork;
    w.is_auto_gen = 1;
    w.enable_projection = 0;
    w.proj_tex_id = CLOUD_TEX;
    w.position = {0.0f, -500.0f, 0.0f, 0.0f};
    w.direction = {0.0f, 1.0f, 0.0f, 0.0f};
    w.near = 50.0f;
    w.far = 300.0f;
    w.length = 1500.0f;
}

void gProjCloudQuit() {
    if (s_pWork) {
        if (s_pWork->tex_tmp_id) TexTmpFree(s_pWork->tex_tmp_id);
        zuFree(s_pWork);
    }
    s_pWork = nullptr;
    gDataFree(DATA_ID);
}

void gProjCloudRequestDataLoad() { gDataLoad(FK_DAR, 0, DATA_ID); }
int gProjCloudIsDataLoading() { return 0; }

void gProjCloudSetAutoGenMode(int mode) {
    if (s_pWork) s_pWork->is_auto_gen = mode & 1;
}

void gProjCloudSetDirection(zuFVec* dir) {
    if (!s_pWork) return;
    s_pWork->direction = *dir;
    s_pWork->enable_projection = 1;
}

void gProjCloudSetPosition(zuFVec* pos) {
    if (!s_pWork) return;
    s_pWork->position = *pos;
    s_pWork->enable_projection = 1;
}

void gProjCloudSetNearFar(float near, float far) {
    if (!s_pWork) return;
    s_pWork->near = near;
    s_pWork->far = far;
    s_pWork->enable_projection = 1;
}

void gProjCloudSetLength(float length) {
    if (!s_pWork) return;
    s_pWork->length = length;
    s_pWork->enable_projection = 1;
}

void gProjCloudSetTextureNo(unsigned tex_no) {
    if (s_pWork) s_pWork->proj_tex_id = tex_no;
}

int gProjCloudGetUpdateFlag() { return s_pWork ? s_pWork->enable_projection : 0; }

void gProjCloudSetUpdateFlag(int flag) {
    if (s_pWork) s_pWork->enable_projection = flag & 1;
}

void gProjCloudUpdate() {}

void gProjCloudMakeTexture() {
    if (!s_pWork || !s_pWork->enable_projection) return;
    ProjCloudWork& w = *s_pWork;
    w.count += gGetDT() * SCROLL_PER_SECOND;
    // One subtraction is enough for a frame step under ten seconds. At exactly 128 the second copy
    // starts at 0 and fills the target alone.
    if (w.count > TEX_SIZE) w.count -= TEX_SIZE;
    u32 tex = w.proj_tex_id;
    if (w.is_auto_gen) {
        w.tex_tmp_id = render_clouds(w.count);
        // Without a texture of its own this frame nothing is projected.
        if (!w.tex_tmp_id) return;
        tex = w.tex_tmp_id;
    }
    if (ModelTexProjNEntries() == 0) ModelTexProjNew();
    zuMat mat, clip;
    zuFVec bbox[2];
    gTexProjMakeOrthoMatrix(&mat, &clip, bbox, &w.direction, &w.position, w.near, w.far, w.length);
    ModelTexProjSetTexNo(tex);
    ModelTexProjSetMatrix(&mat);
    ModelTexProjSetFalloff(1.0f, w.near, w.far);
    ModelTexProjSetBoundingBox(bbox);
    ModelTexProjSetALPHA(0x42);
    ModelTexProjClip(&clip);
}

void gProjCloudFreeTexTmp() {
    if (!s_pWork || !s_pWork->enable_projection) return;
    // The projection is dropped before its texture is released.
    ModelTexProjReset();
    if (!s_pWork->tex_tmp_id) return;
    TexTmpUnlock(s_pWork->tex_tmp_id);
    TexTmpFree(s_pWork->tex_tmp_id);
    // Cleared so that gProjCloudQuit does not free it a second time.
    s_pWork->tex_tmp_id = 0;
}

// The two unnamed range values do not shape the matrix; the caller passes them to the falloff
// instead.
void gTexProjMakeOrthoMatrix(zuMat* mat, zuMat* clip, zuFVec* bbox, const zuFVec* proj_dir, const zuFVec* pos, float,
                             float, float length) {
    const zuFVec d = normalise(*proj_dir);
    zuFVec up = {0.0f, -1.0f, 0.0f, 0.0f};
    // An up vector almost parallel to d would give a cross product near zero. The default
    // direction (0, 1, 0) takes this path and yields u = (-1, 0, 0) and v = (0, 0, 1).
    if (std::fabs(dot(up, d)) > UP_PARALLEL) up = {0.0f, 0.0f, 1.0f, 0.0f};
    const zuFVec u = normalise(cross(up, d));
    const zuFVec v = normalise(cross(d, u));
    // Row vectors: a world point times the matrix gives (u, v, d) from pos.
    const zuFVec axes[3] = {u, v, d};
    std::memset(clip, 0, sizeof *clip);
    for (int j = 0; j < 3; j++) {
        clip->m[0][j] = axes[j].x;
        clip->m[1][j] = axes[j].y;
        clip->m[2][j] = axes[j].z;
        // Makes pos the origin of the projected space.
        clip->m[3][j] = -dot(*pos, axes[j]);
    }
    clip->m[3][3] = 1.0f;
    // Texture space: u and v over the projected square, x scaled by 0.5 and
    // y by -0.5, both offset by 0.5.
    const float su = 0.5f / length, sv = -0.5f / length;
    *mat = *clip;
    // With length 1500, u from -1500 to 1500 maps to 0 to 1, and v over the same range to 1 down
    // to 0.
    for (int i = 0; i < 4; i++) {
        mat->m[i][0] = clip->m[i][0] * su;
        mat->m[i][1] = clip->m[i][1] * sv;
    }
    mat->m[3][0] += 0.5f;
    mat->m[3][1] += 0.5f;
    bbox[0] = {-1000.0f, -1000.0f, -1000.0f, 1.0f};
    bbox[1] = {1000.0f, 1000.0f, 1000.0f, 1.0f};
}

ProjCloudWork* gProjCloudGetWork() { return s_pWork; }
