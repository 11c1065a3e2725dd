#include "src/game/efct/efct_basic_thunder_render.h"

#include <bit>
#include <cmath>

#include "platform/ee/ee_printf.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_thunder.h"
#include "zu/misc/zu_imath.h"
#include "zu/scene/zu_scene.h"

namespace {

constexpr float HALF_PI = std::bit_cast<float>(0x3FC90FDAu);
constexpr float INV_PI = std::bit_cast<float>(0x3EA2F983u);
// Untextured and without rectangles, a segment takes the whole texture.
const zuFVec WHOLE_RECT = {0.0f, 0.0f, 1.0f, 1.0f};

zuFVec apply(const zuMat& m, const zuFVec& p) {
    return zuFVec{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                  p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                  p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2], 1.0f};
}

// The band's half offset across a screen direction phi.
zuFVec side_offset(float phi, float width) {
    const int u = EfctKernelFtoi((phi + HALF_PI) * INV_PI * 2048.0f);
    const float h = width * 0.5f;
    return zuFVec{static_cast<float>(zuCos(u)) / 16384.0f * h, static_cast<float>(zuSin(u)) / 16384.0f * h, 0.0f,
                  0.0f};
}

zuFVec minus(const zuFVec& p, const zuFVec& o) { return zuFVec{p.x - o.x, p.y - o.y, p.z - o.z, 1.0f}; }
zuFVec plus(const zuFVec& p, const zuFVec& o) { return zuFVec{p.x + o.x, p.y + o.y, p.z + o.z, 1.0f}; }

// A band corner as the segment writes it: its guard result and projection
// (through zu_gte, which holds the view-screen matrix).
struct Corner {
    bool out;
    EfctKernelVertex v;
};
Corner corner(const zuMat& G, const zuFVec& p) { return Corner{EfctKernelOutside(&G, &p), EfctKernelProject(p)}; }

// One segment's GIF tag from its four corners V0..V3.
void put_segment(EfctGifPacket* efctPacket, const zuFVec* st, const Corner* c, const u_int* rgba,
                 const u_long* texTransTag, int texFlg) {
    EfctPacketOpenGifTag2(efctPacket);
    sceVif1Packet* pk = &efctPacket->packet;
    const bool textured = texFlg == 1 && texTransTag;
    if (textured) {
        sceVif1PkAddGsAD(pk, GS_TEX0_1, texTransTag[0]);
        sceVif1PkAddGsAD(pk, GS_CLAMP_1, 5);
    }
    sceVif1PkAddGsAD(pk, GS_PRIM, 0x4Cu | (textured ? 1u : 0u) << 4);
    // The corners: near S and T from the first, far from the second.
    const float s[4] = {st->x, st->z, st->x, st->z};
    const float tt[4] = {st->y, st->y, st->w, st->w};
    EfctClipHistory clip;
    clip.Reset();
    for (int i = 0; i < 4; i++) {
        clip.Push(c[i].out);
        const EfctKernelVertex& v = c[i].v;
        const u_int colour = rgba[i < 2 ? 0 : 1];
        sceVif1PkAddGsAD(pk, GS_RGBAQ, colour | static_cast<u64>(std::bit_cast<u32>(v.q)) << 32);
        sceVif1PkAddGsAD(pk, GS_ST,
                         std::bit_cast<u32>(s[i] * v.q) | static_cast<u64>(std::bit_cast<u32>(tt[i] * v.q)) << 32);
        sceVif1PkAddGsAD(pk, clip.AnyOut(i < 2 ? i + 1 : 3) ? GS_XYZ3 : GS_XYZ2, EfctKernelXyz(v));
    }
    EfctSPadPacketCloseGifTag(efctPacket);
}

}  // namespace

void EfctThunderWorkRenderMain(EfctGifPacket* efctPacket, EfctThunderWork* root, u_int* rgba, zuFVec* st,
                               int animNums, u_long* texTransTag, int, int texFlg) {
    if (!efctPacket || !root || !rgba) return;
    if (!st) {
        st = const_cast<zuFVec*>(&WHOLE_RECT);
        animNums = 1;
    }
    if (animNums < 1) animNums = 1;
    const zuMat* wv = zuGetWorldViewMatrix();
    zuMat mv;
    if (root->mat)
        sceVu0MulMatrix(mv.m, wv->m, root->mat->m);
    else
        mv = *wv;
    // What every segment shares, set once: the guard matrix and zu_gte.
    zuMat G;
    EfctKernelGuardMatrix(&G, zuGetViewClipMatrix());
    zu_gte = *zuGetViewScreenMatrix();
    const u_int colour = *rgba;
    const u_int alpha = colour >> 24;
    for (EfctThunder* b = root->top; b; b = b->next) {
        const EfctThunderNode* d0 = b->node;
        if (!d0) {
            scePrintf("iya-n1\n");
            continue;
        }
        if (!d0->next) {
            scePrintf("iya-n2   num = %d\n", b->num_v);
            continue;
        }
        zuFVec t = apply(mv, d0->pos);
        zuFVec k = apply(mv, d0->next->pos);
        const float W = d0->next->pow;
        const float theta0 = atan2f(t.y - k.y, t.x - k.x);
        int f = 0;
        // A segment's start edge is the previous one's end edge: its
        // corners are projected once.
        Corner v[4];
        u_int c[2];
        bool first = true;
        for (const EfctThunderNode* di = d0; di->next; di = di->next) {
            const EfctThunderNode* d1 = di->next;
            f = (f + 1) % animNums;
            zuFVec n;
            u_int a;
            if (d1->next) {
                n = apply(mv, d1->next->pos);
                a = alpha;
            } else {
                n = k;
                a = (b->flg & EFCT_THUNDER_END_FADE) ? 0u : alpha;
            }
            const float theta = atan2f(t.y - n.y, t.x - n.x);
            t = k;
            if (first) {
                const zuFVec o = side_offset(theta0, W);
                const zuFVec P = apply(mv, di->pos);
                v[0] = corner(G, minus(P, o));
                v[1] = corner(G, plus(P, o));
                c[0] = (b->flg & EFCT_THUNDER_START_FADE) ? colour & 0x00FFFFFFu : colour;
                first = false;
            } else {
                v[0] = v[2];
                v[1] = v[3];
                c[0] = c[1];
            }
            const zuFVec o = side_offset(theta, W);
            const zuFVec P = apply(mv, d1->pos);
            v[2] = corner(G, minus(P, o));
            v[3] = corner(G, plus(P, o));
            c[1] = (colour & 0x00FFFFFFu) | a << 24;
            put_segment(efctPacket, &st[f], v, c, texTransTag, texFlg);
            k = n;
        }
    }
}

void EfctThunderPacketSetMain(EfctGifPacket* efctPacket, zuFVec* st, zuFVec* pos, u_int* rgba, u_long* texTransTag,
                              zuMat* vs, zuMat* vc, int texFlg) {
    zuMat G;
    EfctKernelGuardMatrix(&G, vc);
    zu_gte = *vs;
    Corner c[4];
    for (int i = 0; i < 4; i++) c[i] = corner(G, pos[i]);
    put_segment(efctPacket, st, c, rgba, texTransTag, texFlg);
}
