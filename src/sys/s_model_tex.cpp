/*
 * Keeps two kinds of state: texture tables held in each ModelWork, and one file-wide list of
 * projected textures. The per-model functions turn a texture number into a slot with
 * ModelTextureIndex, then read or write that slot of the instance's tables. ModelTexFakePush hands
 * the stored substitutes to the texture system before a draw and ModelTexFakePop takes them off
 * again. The projection list is filled by ModelTexProjNew followed by the setters, turned into a
 * valid list by ModelTexProjClip, and read back by ModelTexProjNthValid followed by the getters.
 * Setters and getters share one current-entry pointer, so the order of calls matters.
 */
#include "src/sys/s_model_tex.h"

#include <cstring>

#include "src/sys/s_tex_fake.h"
#include "zu/scene/zu_scene.h"

namespace {
// Starts zeroed, so its current-entry pointer is null until ModelTexProjReset has run; the setters
// and getters dereference that pointer without a test.
TexProjWork proj_work;
}  // namespace

// --- Texture substitution -------------------------------------------------

namespace {
// Sets the substitutes of model texture `no`; a side passed as null is kept.
void SetFake(const void* model, ModelWork* work, u32 no, const u32* tno, const u32* cno) {
    const int i = ModelTextureIndex(model, no);
    // A negative index means the model has no such texture, and the request is dropped silently.
    if (i < 0) return;
    if (tno) work->textures[i] = *tno;
    if (cno) work->cluts[i] = *cno;
}
}  // namespace

void ModelWorkSetTexFake(const void* model, ModelWork* work, u32 no, u32 fake_no) {
    SetFake(model, work, no, &fake_no, &fake_no);
}
void ModelWorkSetTexFakeT(const void* model, ModelWork* work, u32 no, u32 tno) { SetFake(model, work, no, &tno, nullptr); }
void ModelWorkSetTexFakeC(const void* model, ModelWork* work, u32 no, u32 cno) { SetFake(model, work, no, nullptr, &cno); }
void ModelWorkSetTexFakeBoth(const void* model, ModelWork* work, u32 no, u32 tno, u32 cno) {
    SetFake(model, work, no, &tno, &cno);
}

void ModelWorkResetTexFake(const void* model, ModelWork* work) {
    const int n = ModelNTextures(model);
    // Zero marks a slot without a substitute; 4 * n is the size in bytes of n u32 entries.
    std::memset(work->textures, 0, 4 * n);
    std::memset(work->cluts, 0, 4 * n);
}

void ModelTexFakePush(const void* model, ModelWork* work) {
    const int n = ModelNTextures(model);
    // The pop tests the same texture count, so a model without textures neither pushes nor pops
    // and the two stay balanced.
    if (n == 0) return;
    TexFakePush();
    const u32* t = ModelTextures(model);
    for (int i = 0; i < n; i++) {
        // A slot with one side set still goes through, with 0 passed for the side that is not.
        if (work->textures[i] != 0 || work->cluts[i] != 0) TexFakeSetBoth(t[i], work->textures[i], work->cluts[i]);
    }
}

void ModelTexFakePop(const void* model, ModelWork*) {
    if (ModelNTextures(model) != 0) TexFakePop();
}

// --- Texture matrices -----------------------------------------------------

int ModelWorkTexmatFlag(const void* model, ModelWork* work, u32 tex_no) {
    const int i = ModelTextureIndex(model, tex_no);
    return i < 0 ? 0 : work->texture_matrix_flags[i];
}

void ModelWorkSetTexmatFlag(const void* model, ModelWork* work, u32 tex_no, int flag) {
    const int i = ModelTextureIndex(model, tex_no);
    if (i >= 0) work->texture_matrix_flags[i] = static_cast<u8>(flag);
}

zuMat* ModelWorkTexmat(const void* model, ModelWork* work, u32 tex_no) {
    const int i = ModelTextureIndex(model, tex_no);
    // Callers have to test for null, the result for a texture the model does not use.
    return i < 0 ? nullptr : &work->texture_matrices[i];
}

void ModelWorkResetTexmat(const void* model, ModelWork* work) {
    const int n = ModelNTextures(model);
    for (int i = 0; i < n; i++) {
        work->texture_matrix_flags[i] = 0;
        work->texture_matrices[i] = zu_unit_matrix;
    }
}

int ModelWorkTexmatFlagByIndex(const ModelWork* work, int index) {
    // The flag array may be absent, which reads as 0. The matrix getter below has no such test, so
    // ask for the flag first and fetch the matrix when it is set.
    return work->texture_matrix_flags ? work->texture_matrix_flags[index] : 0;
}
zuMat* ModelWorkTexmatByIndex(const ModelWork* work, int index) { return &work->texture_matrices[index]; }

// --- Equipment bits -------------------------------------------------------

int ModelWorkEquipmentFlag(const ModelWork* work, int id) {
    if (id < 0 || id >= MODEL_N_EQUIPMENT) return 0;
    // Word id / 32, bit id % 32: id 37 is bit 5 of word 1.
    return (work->equipment_flag[id >> 5] >> (id & 31)) & 1;
}

void ModelWorkSetEquipmentFlag(ModelWork* work, int id, int flag) {
    if (id < 0 || id >= MODEL_N_EQUIPMENT) return;
    const u32 bit = 1u << (id & 31);
    if (flag) {
        work->equipment_flag[id >> 5] |= bit;
    } else {
        work->equipment_flag[id >> 5] &= ~bit;
    }
}

void ModelWorkSetEquipmentFlagMulti(ModelWork* work, u_long128 mask, u_long128 flag) {
    for (int i = 0; i < 4; i++) {
        const u32 m = static_cast<u32>(mask >> (32 * i)), f = static_cast<u32>(flag >> (32 * i));
        // Bits under the mask come from flag and the rest are kept: old 1100, mask 0110 and flag
        // 0010 give 1000 | 0010 = 1010.
        work->equipment_flag[i] = (work->equipment_flag[i] & ~m) | (f & m);
    }
}

// --- Texture projections --------------------------------------------------

void ModelTexProjReset() {
    std::memset(&proj_work, 0, sizeof(proj_work));
    // Parks the pointer on the spare entry, so a setter called before ModelTexProjNew does not
    // touch a listed projection.
    proj_work.cur = &proj_work.entries[MODEL_TEXPROJ_MAX];
}
void ModelTexProjInit() { ModelTexProjReset(); }
void ModelTexProjQuit() { ModelTexProjReset(); }
int ModelTexProjMaxEntries() { return MODEL_TEXPROJ_MAX; }

int ModelTexProjNew() {
    // Returns 0 when an entry was added and 1 when the table is full. In the full case the setters
    // that follow write to the spare, so a caller may carry on without checking.
    if (proj_work.n_entries < MODEL_TEXPROJ_MAX) {
        proj_work.cur = &proj_work.entries[proj_work.n_entries++];
        return 0;
    }
    proj_work.cur = &proj_work.entries[MODEL_TEXPROJ_MAX];
    return 1;
}

void ModelTexProjSetMatrix(const zuMat* mat) { proj_work.cur->wtm = *mat; }
void ModelTexProjSetTexNo(u32 no) { proj_work.cur->tex_no = no; }
void ModelTexProjSetALPHA(u64 alpha) { proj_work.cur->alpha = alpha; }
void ModelTexProjSetCLAMP(int true_or_false) { proj_work.cur->clamp = true_or_false ? 1 : 0; }

void ModelTexProjSetFalloff(float depth, float start, float end) {
    TexProjEntry* e = proj_work.cur;
    e->depth = depth;
    e->f_start = start;
    e->f_end = end;
    // Solves f_a * x + f_b for a line that is 0 at end and depth * 128 at start. With depth 1,
    // start 100 and end 200, f_a is -1.28 and f_b is 256, giving 128 at 100 and 0 at 200. Start
    // and end must differ, as their difference is the divisor.
    e->f_a = depth * 128.0f / (start - end);
    e->f_b = -e->f_a * end;
}

void ModelTexProjSetBoundingBox(const zuFVec* box) {
    proj_work.cur->box[0] = box[0];
    proj_work.cur->box[1] = box[1];
}

int ModelTexProjNEntries() { return proj_work.n_entries; }

void ModelTexProjClip(const zuMat*) {
    // Lists the entries in the order they were added. One added afterwards stays out of the valid
    // list until this runs again.
    for (int i = 0; i < proj_work.n_entries; i++) proj_work.valid_entries[i] = &proj_work.entries[i];
    proj_work.n_valid_entries = proj_work.n_entries;
}

int ModelTexProjNValidEntries() { return proj_work.n_valid_entries; }

// Moves the pointer the setters use too, so a setter called after this changes the selected entry.
void ModelTexProjNthValid(int n) {
    // Outside the valid list the getters read the spare entry.
    proj_work.cur = (n >= 0 && n < proj_work.n_valid_entries) ? proj_work.valid_entries[n]
                                                              : &proj_work.entries[MODEL_TEXPROJ_MAX];
}

zuMat* ModelTexProjMatrix() { return &proj_work.cur->wtm; }
u32 ModelTexProjTexNo() { return proj_work.cur->tex_no; }
u64 ModelTexProjALPHA() { return proj_work.cur->alpha; }
u64 ModelTexProjCLAMP() { return proj_work.cur->clamp ? 5 : 0; }
float ModelTexProjDepth() { return proj_work.cur->depth; }
float ModelTexProjFA() { return proj_work.cur->f_a; }
float ModelTexProjFB() { return proj_work.cur->f_b; }
zuFVec* ModelTexProjBoundingBox() { return proj_work.cur->box; }
