/*
 * Turns a model's node matrices into world-space attach points and advances characters by their
 * stored speed. The position and vector forms start from a copy of scp->mat and let the matrix
 * form overwrite it, so a failed lookup falls back to the character itself. The move steps change
 * only pos or speed, leaving scp->mat as it was.
 */
#include "src/map3d/m3_scutil.h"

#include <cmath>

#include "platform/vu0/libvu0.h"
#include "zu/libc/zu_libc.h"

namespace {

// get = give (all four components) transformed by m.
void ApplyXYZW(zuFVec* get, const zuMat* m, const zuFVec* give) {
    zuFVec g = *give;
    float r[4];
    // Row-vector product: row 3 holds the translation and is scaled by w, so w = 1 transforms a
    // point and w = 0 only a direction.
    for (int j = 0; j < 4; j++) r[j] = g.x * m->m[0][j] + g.y * m->m[1][j] + g.z * m->m[2][j] + g.w * m->m[3][j];
    *get = zuFVec{r[0], r[1], r[2], r[3]};
}

}  // namespace

void SCGetNullMat(zuMat* get, SubCharacter* scp, int null_id) {
    void* model = SCModelAdr(scp);
    ModelWork* mw = SCModelWorkAdr(scp);
    if (!model || !mw) return;
    zuMat* m = ModelFuncMatrix(model, mw, null_id);
    if (!m) {
        zulibc::printf("null %d not found.\n", null_id);
        *get = scp->mat;
        return;
    }
    zuMat r;
    sceVu0MulMatrix(r.m, scp->mat.m, m->m);
    *get = r;
}

void SCGetNullPos(zuFVec* get, SubCharacter* scp, int null_id) {
    zuMat m = scp->mat;
    SCGetNullMat(&m, scp, null_id);
    *get = m.v[3];
}

void SCGetVectorCompNullMat(zuFVec* get, const zuFVec* give, SubCharacter* scp, int null_id) {
    zuMat m = scp->mat;
    SCGetNullMat(&m, scp, null_id);
    ApplyXYZW(get, &m, give);
}

// Points into the model work's own array; scp->mat is not applied here, unlike in SCGetNullMatSK.
zuMat* SCGetNullMatSKAddress(SubCharacter* scp, int skelton_no) {
    void* model = SCModelAdr(scp);
    ModelWork* mw = SCModelWorkAdr(scp);
    if (!model || !mw || skelton_no < 0 || skelton_no >= ModelNSkeletons(model)) return nullptr;
    return ModelWorkMatrices(mw) + skelton_no;
}

void SCGetNullMatSK(zuMat* get, SubCharacter* scp, int skelton_no) {
    const zuMat* m = SCGetNullMatSKAddress(scp, skelton_no);
    if (!m) return;
    zuMat r;
    sceVu0MulMatrix(r.m, scp->mat.m, m->m);
    *get = r;
}

void SCGetNullPosSK(zuFVec* get, SubCharacter* scp, int skelton_no) {
    zuMat m = scp->mat;
    SCGetNullMatSK(&m, scp, skelton_no);
    *get = m.v[3];
}

void SCGetVectorCompNullMatSK(zuFVec* get, const zuFVec* give, SubCharacter* scp, int skelton_no) {
    zuMat m = scp->mat;
    SCGetNullMatSK(&m, scp, skelton_no);
    ApplyXYZW(get, &m, give);
}

void SCMoveSubDXYZ(SubCharacter* scp) {
    scp->pos.x += scp->speed.x;
    scp->pos.y += scp->speed.y;
    scp->pos.z += scp->speed.z;
}

void SCMoveSubSpAn(SubCharacter* scp) {
    // Here speed holds a length in x and an angle in radians in y: length 2 at angle 0 lowers
    // pos.y by 2.
    float v = scp->speed.x;
    float a = scp->speed.y;
    scp->pos.x += v * std::sin(a);
    scp->pos.y += v * -std::cos(a);
}

void SCFreefallSub(SubCharacter* scp) {
    // From rest the cap is reached on the 77th call, as 77 * 2.61 = 200.97.
    scp->speed.y += 2.61f;
    if (scp->speed.y > 200.0f) scp->speed.y = 200.0f;
}
