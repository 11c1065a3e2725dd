/*
 * Swaps a model's textures at draw time according to one shared state, W. The setters only store
 * what is wanted; LbsaControlMain scrolls a texture and installs the two draw callbacks. The
 * pre-draw callback advances the cross-fade and puts the substitutes on the model, and the
 * post-draw callback releases the blends made for that draw. The fade therefore advances per draw,
 * not by elapsed time.
 */
#include "src/game/g_lbsa.h"

#include "src/game/sys/g_graphics.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_model_draw.h"
#include "zu/libc/zu_libc.h"

namespace {

// With a change speed of 0.05 a change of attribute takes about 20 draws.
constexpr work W_INITIAL = {{{8287, 0.0f, 0, 0}, {8281, 0.0f, 0, 0}}, 0.0f, -0.001f, 0.05f, 0, {0, 0}, 0.0f,
                            nullptr, 1, {0, 0}};

work W = W_INITIAL;

// Texture numbers by group and attribute; entry 0 is the one the model carries.
constexpr u32 lbsa_tex[LBSA_TEX_GROUP_NUMS][LBSA_ATR_NUMS] = {
    {8287, 8288, 8289, 8290, 8291, 8292, 8458},
    {8281, 8282, 8283, 8284, 8285, 8286, 8457},
};
constexpr u32 lbsc_tex[LBSA_TEX_GROUP_NUMS][LBSA_ATR_NUMS] = {
    {11799, 11800, 11801, 11802, 11803, 11804, 11805},
    {11792, 11793, 11794, 11795, 11796, 11797, 11798},
};
constexpr u32 lbsa_face_tex[2] = {7898, 8280};
constexpr u32 lbsc_face_tex[2] = {11787, 11791};

enum { LBSA_MODE_LBSC = 1, LBSA_MODE_FACE_BLEND = 2, LBSA_MODE_FACE_SET = 3 };

// Scrolling and drawing both choose their table here, so they address the same base texture, entry
// 0 of a group.
const u32 (*tex_set())[LBSA_ATR_NUMS] { return W.mode == LBSA_MODE_LBSC ? lbsc_tex : lbsa_tex; }

// Shows from[k] mixed towards to[k] and keeps the result in face_tex0 for release after the draw.
// At a blend of 0 the texture is set to itself, which replaces an earlier substitute.
void face_blend(SubCharacter* scp, int k, const u32* from, const u32* to) {
    if (W.face_tex_blend > 0.0f) {
        W.face_tex0[k] = gGraphicTextureBlendPre(from[k], to[k], W.face_tex_blend);
        SCSetTexFake(scp, from[k], W.face_tex0[k]);
    } else {
        SCSetTexFake(scp, from[k], from[k]);
    }
}

}  // namespace

void gEnemyLbsaInit() { W = W_INITIAL; }
void gEnemyLbsaQuit() { W = W_INITIAL; }

// The mode and flag are stored first because LbsaControlMain reads both; in mode 1 it then leaves
// out SCUpdate.
void gEnemyLbsaEventMode(SubCharacter* scp, float dx, float dy, int mode) {
    W.update_flag = mode == 1 ? 0 : 1;
    W.mode = mode;
    LbsaControlMain(scp, dx, dy);
}

void gEnemyLbsaSetNextAttribute(int atr) {
    if (atr < 0 || atr >= LBSA_ATR_NUMS) return;
    for (_d& d : W.d) d.next = static_cast<s16>(atr);
}

void gEnemyLbsaSetMode(int mode) { W.mode = mode; }

void gEnemyLbsaSetTexScrollSpeed(float dw, float dh) {
    W.dw = dw;
    W.dh = dh;
}

float gEnemyLbsaGetBlend() { return W.d[0].blend; }
int gEnemyLbsaGetCurrentAtr() { return W.d[0].now; }
int gEnemyLbsaGetNextAtr() { return W.d[0].next; }

// Clears only the attribute state; mode, speeds and face blend stay. With a null model the
// callbacks are left as they are.
void gEnemyLbsaReset(SubCharacter* scp) {
    for (_d& d : W.d) d = _d{};
    if (scp) {
        SCSetPreDrawFunction(scp, nullptr);
        SCSetPostDrawFunction(scp, nullptr);
    }
}

void gEnemyLbsaSetFaceTexBlend(float blend) { W.face_tex_blend = blend; }
void gEnemyLbsaSetEfctLbsaWork(EfctLSBA* efct) { W.efct = efct; }
EfctLSBA* gEnemyLbsaGetEfctLbsaWork() { return W.efct; }
const work* gEnemyLbsaGetWork() { return &W; }

void LbsaControlMain(SubCharacter* scp, float dx, float dy) {
    TexScroll(scp, tex_set()[0][0], dx, dy);
    SCSetPreDrawFunction(scp, LbsaPreDrawFunction);
    SCSetPostDrawFunction(scp, LbsaPostDrawFunction);
    if (W.update_flag) SCUpdate(scp);
}

void LbsaPreDrawFunction(SubCharacter* scp) {
    const u32(*table)[LBSA_ATR_NUMS] = tex_set();
    for (int g = 0; g < LBSA_TEX_GROUP_NUMS; g++) {
        _d& d = W.d[g];
        const u32* group = table[g];
        // Attributes come only through the setter, which refuses others.
        const int now = d.now >= 0 && d.now < LBSA_ATR_NUMS ? d.now : 0;
        const int next = d.next >= 0 && d.next < LBSA_ATR_NUMS ? d.next : 0;
        if (now != next) {
            d.blend += W.changeSpeed;
            if (d.blend > 1.0f) {
                d.now = d.next;
                d.blend = 0.0f;
            }
        }
        // Marks only textures blended for this draw, so the post-draw callback does not release
        // plain table entries.
        W.tex0Blended[g] = 0;
        if (d.blend > 0.0f) {
            d.tex0 = gGraphicTextureBlendPre(group[now], group[next], d.blend);
            if (d.tex0) {
                W.tex0Blended[g] = 1;
            } else {
                // Without a blend the current attribute's texture stands in.
                zulibc::printf("tex0 err\n");
                d.tex0 = group[now];
            }
        } else {
            // Reads d.now again because the step above may just have completed the change, while
            // the local now still holds the old attribute.
            d.tex0 = group[d.now >= 0 && d.now < LBSA_ATR_NUMS ? d.now : 0];
        }
        SCSetTexFake(scp, group[0], d.tex0);
    }
    for (int k = 0; k < 2; k++) {
        switch (W.mode) {
        case LBSA_MODE_LBSC: face_blend(scp, k, lbsc_face_tex, lbsa_face_tex); break;
        case LBSA_MODE_FACE_BLEND: face_blend(scp, k, lbsa_face_tex, lbsc_face_tex); break;
        case LBSA_MODE_FACE_SET: SCSetTexFake(scp, lbsa_face_tex[k], lbsc_face_tex[k]); break;
        default: break;
        }
    }
    ModelEnvSetDrawVu0PolygonByVu1(1);
}

void LbsaPostDrawFunction(SubCharacter*) {
    ModelEnvResetDrawVu0PolygonByVu1();
    for (int g = 0; g < LBSA_TEX_GROUP_NUMS; g++) {
        if (W.tex0Blended[g]) gGraphicTextureBlendPost(W.d[g].tex0);
        W.tex0Blended[g] = 0;
    }
    // Mirrors the cases in which face_blend makes blends; clearing each number afterwards keeps it
    // from being released twice.
    if ((W.mode == LBSA_MODE_LBSC || W.mode == LBSA_MODE_FACE_BLEND) && W.face_tex_blend > 0.0f) {
        for (u32& t : W.face_tex0) {
            if (t) gGraphicTextureBlendPost(t);
            t = 0;
        }
    }
}

void TexScroll(SubCharacter* scp, u32 tex_no, float dx, float dy) {
    zuMat* m = SCTexmat(scp, tex_no);
    if (!m) return;
    float* uv[2] = {&m->m[3][0], &m->m[3][1]};
    const float step[2] = {dx, dy};
    for (int i = 0; i < 2; i++) {
        float v = *uv[i] + step[i];
        // Wraps the offset into 0 to 1: 0.0 with a step of -0.001 becomes 0.999. One correction is
        // enough only for steps of at most 1 either way.
        if (v > 1.0f) v -= 1.0f;
        if (v < 0.0f) v += 1.0f;
        *uv[i] = v;
    }
    SCSetTexmatFlag(scp, tex_no, 1);
}
