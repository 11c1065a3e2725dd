/*
 * Finds attachment points and skeleton nodes of scene characters and converts offsets between
 * character space and the world. A null id is turned into a node number, the node's model-space
 * matrix is read from the model work, and the world forms multiply it by the character's matrix.
 * Missing models, nulls and nodes travel through the helpers as null pointers, so the matrix
 * getters can answer 0 without touching their output. The offset functions build on the same
 * matrices, with a fixed correction by character id at the top node.
 */
#include "src/game/efct/efct_chara_sub.h"

#include "platform/vu0/libvu0.h"

namespace {

// The first model and its work; false without the model bit.
bool model_of(SubCharacter* scp, void** model, ModelWork** work) {
    if (!scp || !(scp->status & SCB_WITH_MODEL)) return false;
    // Only a character with the model bit is read as a SubCharacterDisp, so the cast must stay
    // behind the test above.
    SubCharacterDisp* d = reinterpret_cast<SubCharacterDisp*>(scp);
    *model = d->models[0];
    *work = d->work;
    return true;
}

// Node skNo's model-space matrix, only for a node of the model's skeleton:
// without the model its count is unknown, so no node is taken.
const zuMat* skeleton_matrix(SubCharacter* scp, int skNo) {
    void* model;
    ModelWork* work;
    if (!model_of(scp, &model, &work) || !model || skNo < 0 || skNo >= ModelNSkeletons(model)) return nullptr;
    return ModelSkeltonMatrix(work, skNo);
}

const zuMat* null_matrix(SubCharacter* scp, int null_id) {
    void* model;
    ModelWork* work;
    if (!model_of(scp, &model, &work) || !model) return nullptr;
    // A null the model lacks gives node -1, which skeleton_matrix refuses.
    return skeleton_matrix(scp, ModelFuncSkeletonNo(model, null_id));
}

int local_into(zuMat* get, const zuMat* m) {
    if (!get || !m) return 0;
    *get = *m;
    return 1;
}

int world_into(zuMat* get, SubCharacter* scp, const zuMat* m) {
    if (!get || !m) return 0;
    // The character's matrix stands on the left, so a point goes through the node first and then
    // through the character.
    sceVu0MulMatrix(get->m, scp->mat.m, m->m);
    return 1;
}

int translation_into(zuFVec* dest, int found, const zuMat& m) {
    if (!dest || !found) return 0;
    *dest = m.v[3];
    return 1;
}

}  // namespace

int EfctSCGetNullMat(zuMat* get, SubCharacter* scp, int null_id) { return world_into(get, scp, null_matrix(scp, null_id)); }
int EfctSCGetLocalNullMat(zuMat* get, SubCharacter* scp, int null_id) { return local_into(get, null_matrix(scp, null_id)); }
int EfctSCGetSkeltonMat(zuMat* get, SubCharacter* scp, int skNo) { return world_into(get, scp, skeleton_matrix(scp, skNo)); }
int EfctSCGetLocalSkeltonMat(zuMat* get, SubCharacter* scp, int skNo) {
    return local_into(get, skeleton_matrix(scp, skNo));
}

int EfctSCGetNullPos(zuFVec* dest, SubCharacter* scp, int null_id) {
    zuMat m = {};
    // m is passed by reference, so it holds the result whichever argument is worked out first.
    return translation_into(dest, dest && EfctSCGetNullMat(&m, scp, null_id), m);
}

int EfctSCGetSkeltonPos(zuFVec* dest, SubCharacter* scp, int skNo) {
    zuMat m = {};
    return translation_into(dest, dest && EfctSCGetSkeltonMat(&m, scp, skNo), m);
}

int EfctSCGetLumberPos(zuFVec* dest, SubCharacter* scp) {
    if (!EfctSCGetSkeltonPos(dest, scp, 0)) return 0;
    // Hips at (10, -90, 5) on a character at height 0 give (10, 0, 5).
    dest->y = scp->pos.y;
    return 1;
}

int EfctSCGetSkeltonNoByNullID(SubCharacter* scp, int null_id) {
    void* model;
    ModelWork* work;
    if (!model_of(scp, &model, &work) || !model) return 0;
    return ModelFuncSkeletonNo(model, null_id);
}

zuMat* ModelSkeltonMatrix(ModelWork* work, int sk_id) {
    zuMat* m = work ? ModelWorkMatrices(work) : nullptr;
    return m ? m + sk_id : nullptr;
}

void EfctCharaSetCommonMotion(SubCharacter*, int, int, int, float) {}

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
    // A separate result lets input and output be the same vector. d.w is not read: the translation
    // row is added in full, as for a w of 1.
    zuFVec r;
    for (int e = 0; e < 4; e++)
        (&r.x)[e] = d.x * m.m[0][e] + d.y * m.m[1][e] + d.z * m.m[2][e] + m.m[3][e];
    return r;
}

int diff_at(zuFVec* dest, const zuMat* m, int found, const zuFVec* diff) {
    if (!dest || !diff) return 0;
    // Unlike the matrix getters this writes dest on failure too, so a caller that ignores the
    // answer gets the origin.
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
    return diff_at(dest, &m, EfctSCGetSkeltonMat(&m, scp, skNo), diff);
}

int EfctSCCulcNullDiff(zuFVec* dest, SubCharacter* scp, int nullNo, const zuFVec* diff) {
    zuMat m = {};
    return diff_at(dest, &m, EfctSCGetNullMat(&m, scp, nullNo), diff);
}

int EfctSCCulcTopSkeltonDiff(zuFVec* dest, SubCharacter* scp, const zuFVec* diff) {
    if (!dest || !scp || !diff) return 0;
    zuFVec d = *diff;
    // Added before the matrix is applied, so the correction turns with the character: id 320 with
    // a zero offset asks for (0, -400, 1000) in its own space.
    if (const zuFVec* c = top_correction(scp)) d = zuFVec{d.x + c->x, d.y + c->y, d.z + c->z, d.w};
    *dest = apply_point(scp->mat, d);
    return 1;
}

int EfctSCCulcInverseTopSkeltonDiff(zuFVec* dest, SubCharacter* scp, const zuFVec* diff) {
    if (!dest || !scp || !diff) return 0;
    zuMat inv;
    sceVu0InversMatrix(inv.m, scp->mat.m);
    zuFVec d = apply_point(inv, *diff);
    // Taken off after the inverse matrix, the reverse order of EfctSCCulcTopSkeltonDiff.
    if (const zuFVec* c = top_correction(scp)) d = zuFVec{d.x - c->x, d.y - c->y, d.z - c->z, d.w};
    *dest = d;
    return 1;
}
