#include "src/game/efct/efct_chara_sub.h"

#include "platform/vu0/libvu0.h"

// Filled in with the effect runtime.
int EfctSCGetNullMat(zuMat*, SubCharacter*, int) { return 0; }
int EfctSCGetNullPos(float (*)[4], SubCharacter*, int) { return 0; }
int EfctSCGetSkeltonNoByNullID(SubCharacter*, int) { return 0; }

int EfctSCGetSkeltonMat(zuFMatrix* get, SubCharacter* scp, int skNo) {
    if (!get || !scp || skNo < 0) return 0;
    const zuMat* node = SCSkeltonMat(scp, skNo);
    if (!node) return 0;
    sceVu0MulMatrix(*get, scp->mat.m, node->m);
    return 1;
}

int EfctSCGetSkeltonPos(zuFVec* dest, SubCharacter* scp, int skNo) {
    zuMat m;
    if (!dest || !EfctSCGetSkeltonMat(&m.m, scp, skNo)) return 0;
    *dest = m.v[3];
    return 1;
}

namespace {

// Top-node corrections of the characters whose model is placed off its top.
constexpr zuFVec octaPosDiff = {0.0f, -400.0f, 1000.0f, 0.0f};
constexpr zuFVec sykaPosDiff = {0.0f, -600.0f, 0.0f, 0.0f};
constexpr zuFVec wdraPosDiff = {0.0f, -50.0f, 0.0f, 0.0f};
constexpr zuFVec lbsaPosDiff = {0.0f, 0.0f, 750.0f, 0.0f};

const zuFVec* top_correction(const SubCharacter* scp) {
    switch (scp->id) {
    case 320:
    case 697: return &octaPosDiff;
    case 321:
    case 725: return &sykaPosDiff;
    case 56:
    case 60: return &wdraPosDiff;
    case 377: return &lbsaPosDiff;
    default: return nullptr;
    }
}

zuFVec apply_point(const zuMat& m, const zuFVec& d) {
    zuFVec r;
    for (int e = 0; e < 4; e++)
        (&r.x)[e] = d.x * m.m[0][e] + d.y * m.m[1][e] + d.z * m.m[2][e] + m.m[3][e];
    return r;
}

int diff_at(zuFVec* dest, const zuMat* m, int found, const zuFVec* diff) {
    if (!dest || !diff) return 0;
    if (!found) {
        *dest = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
        return 0;
    }
    *dest = apply_point(*m, *diff);
    return 1;
}

}  // namespace

int EfctSCCulcSkeltonDiff(zuFVec* dest, SubCharacter* scp, int skNo, const zuFVec* diff) {
    zuMat m = {};
    return diff_at(dest, &m, EfctSCGetSkeltonMat(&m.m, scp, skNo), diff);
}

int EfctSCCulcNullDiff(zuFVec* dest, SubCharacter* scp, int nullNo, const zuFVec* diff) {
    zuMat m = {};
    return diff_at(dest, &m, EfctSCGetNullMat(&m, scp, nullNo), diff);
}

int EfctSCCulcTopSkeltonDiff(zuFVec* dest, SubCharacter* scp, const zuFVec* diff) {
    if (!dest || !scp || !diff) return 0;
    zuFVec d = *diff;
    if (const zuFVec* c = top_correction(scp)) d = zuFVec{d.x + c->x, d.y + c->y, d.z + c->z, d.w};
    *dest = apply_point(scp->mat, d);
    return 1;
}

int EfctSCCulcInverseTopSkeltonDiff(zuFVec* dest, SubCharacter* scp, const zuFVec* diff) {
    if (!dest || !scp || !diff) return 0;
    zuMat inv;
    sceVu0InversMatrix(inv.m, scp->mat.m);
    zuFVec d = apply_point(inv, *diff);
    if (const zuFVec* c = top_correction(scp)) d = zuFVec{d.x - c->x, d.y - c->y, d.z - c->z, d.w};
    *dest = d;
    return 1;
}
