// Per-instance texture controls of a model (substitution, texture matrices,
// equipment bits) and the per-frame table of projected textures.
#pragma once
#include "src/sys/s_model.h"

// Bounds both the entries and the valid list; the entry array has one more, at this index, as the
// spare.
constexpr int MODEL_TEXPROJ_MAX = 64;

// Texture substitution.
void ModelWorkSetTexFake(const void* model, ModelWork* work, u32 no, u32 fake_no);
void ModelWorkSetTexFakeT(const void* model, ModelWork* work, u32 no, u32 tno);
void ModelWorkSetTexFakeC(const void* model, ModelWork* work, u32 no, u32 cno);
void ModelWorkSetTexFakeBoth(const void* model, ModelWork* work, u32 no, u32 tno, u32 cno);
void ModelWorkResetTexFake(const void* model, ModelWork* work);
// Pair with ModelTexFakePop on the same model once its drawing is done.
void ModelTexFakePush(const void* model, ModelWork* work);
void ModelTexFakePop(const void* model, ModelWork* work);

// Texture matrices.
int ModelWorkTexmatFlag(const void* model, ModelWork* work, u32 tex_no);
void ModelWorkSetTexmatFlag(const void* model, ModelWork* work, u32 tex_no, int flag);
zuMat* ModelWorkTexmat(const void* model, ModelWork* work, u32 tex_no);
void ModelWorkResetTexmat(const void* model, ModelWork* work);
// The index is a slot in the model's texture list, not a texture number, and is not range-checked.
int ModelWorkTexmatFlagByIndex(const ModelWork* work, int index);
zuMat* ModelWorkTexmatByIndex(const ModelWork* work, int index);

// Equipment bits 0-127.
int ModelWorkEquipmentFlag(const ModelWork* work, int id);
void ModelWorkSetEquipmentFlag(ModelWork* work, int id, int flag);
// Bit n of mask and flag belongs to equipment id n.
void ModelWorkSetEquipmentFlagMulti(ModelWork* work, u_long128 mask, u_long128 flag);

// Texture projections.
struct TexProjEntry {
    zuMat wtm;
    zuFVec box[2];
    u32 tex_no;
    u64 alpha;
    float depth;
    float f_start, f_end;
    // Slope and offset of the falloff line, derived from the three values above by
    // ModelTexProjSetFalloff; writing those directly leaves these stale.
    float f_a, f_b;
    // Kept as 0 or 1; ModelTexProjCLAMP turns it into the value 0 or 5.
    u8 clamp;
};
struct TexProjWork {
    TexProjEntry entries[MODEL_TEXPROJ_MAX + 1];   // the last takes writes after the table is full
    // Points into entries of the same object, so a copy of the struct would still refer to the
    // original's entries.
    TexProjEntry* valid_entries[MODEL_TEXPROJ_MAX];
    // Target of the setters and source of the getters; may be the spare entry.
    TexProjEntry* cur;
    // Runs from 0 to MODEL_TEXPROJ_MAX and does not count the spare.
    int n_entries;
    // Stays 0 after a reset until ModelTexProjClip fills the list.
    int n_valid_entries;
};

void ModelTexProjInit();
void ModelTexProjQuit();
void ModelTexProjReset();
int ModelTexProjMaxEntries();
int ModelTexProjNew();
void ModelTexProjSetMatrix(const zuMat* mat);
void ModelTexProjSetTexNo(u32 no);
void ModelTexProjSetALPHA(u64 alpha);
void ModelTexProjSetCLAMP(int true_or_false);
void ModelTexProjSetFalloff(float depth, float start, float end);
void ModelTexProjSetBoundingBox(const zuFVec* box);
int ModelTexProjNEntries();
void ModelTexProjClip(const zuMat* mat);
int ModelTexProjNValidEntries();
void ModelTexProjNthValid(int n);
zuMat* ModelTexProjMatrix();
u32 ModelTexProjTexNo();
u64 ModelTexProjALPHA();
u64 ModelTexProjCLAMP();
float ModelTexProjDepth();
float ModelTexProjFA();
float ModelTexProjFB();
zuFVec* ModelTexProjBoundingBox();
