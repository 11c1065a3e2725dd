// Model drawing entry: the global drawing environment shared by both model
// renderers, the per-frame scratch, the per-draw common work and ModelDraw.
#pragma once
#include "src/sys/s_model.h"

// Drawing state that is not per instance. Not cleared at start-up:
// ModelDrawPre resets it once per frame.
struct ModelEnv {
    zuFVec rgba;                    // constant vertex colour (0..255)
    u64 vu1_test;
    u64 vu0_test;
    u64 vu1_alpha;
    u64 vu0_alpha;
    u64 vu1_fba;
    u64 vu0_fba;
    u64 vu1_tfx;                    // TEX0 bits 35-36
    u64 vu0_tfx;
    u64 frame;                      // FRAME_1 of the current pass
    float transparency;             // 0..1
    float alpha;                    // transparency * 128 of the current pass
    u8 vu1_backclip_force;
    u8 vu1_backclip_value;
    u8 vu0_backclip_force;
    u8 vu0_backclip_value;
    u8 normalize_normal;
    u8 update_z_first;
    u8 draw_vu0polygon_by_vu1;
    u8 constant_rgba_force;
    u8 scissoring;
};
extern ModelEnv model_env;

// Per-frame scratch shared with the shadow renderer.
struct ModelJunk {
    zuMat vwm;
    zuFVec xyz_min, xyz_max;
    zuFVec xyz_min_wide, xyz_max_wide;
    zuFVec rgba_max;
    zuFVec global_ambient;
    u32 vi00;                       // scratchpad address of the VU0 result buffer
    zuFVec* cluster_nodes;          // node buffer of the current draw
    u32 fogcol;
    u8 view_clip_and, view_clip_or;
    u8 gs_clip_and, gs_clip_or;
    u32 reflection_tex;
    u32 old_tex_no;                 // 0xFFFFFFFF = none this frame
    zuMat reflection_mat;
};
extern ModelJunk model_junk;

// Per-draw common work; model_common_work points at it during a draw.
struct ModelCommonWork {
    zuMat* skeleton_matrices;       // skeleton-to-view, in a DMA buffer
    zuMat* envelope_matrices;
    zuFVec* cluster_nodes;
    zuMat top_world_matrix;
    zuMat top_clip_matrix;
    zuMat vcm;
    zuMat24 vsp;
    zuMat24 vcp;
    zuMat24 vgp;
    u64 latitude_mapping_tex0;
    u64 tex1_or;
};
extern ModelCommonWork* model_common_work;

constexpr u64 MODEL_VU1_TEST_DEFAULT = 0x5150D;
constexpr u64 MODEL_VU0_TEST_DEFAULT = 0x5000D;
constexpr u64 MODEL_ALPHA_DEFAULT = 0x44;
constexpr float MODEL_LIGHT_REACH = 800.0f;

// Life cycle and frame bracket.
void ModelInit();
void ModelQuit();
void ModelDrawPre();
void ModelDrawPost();
void ModelDraw(void* model, ModelWork* work, const zuMat* mwm, const zuMat* wsm, void* func_data);
int ModelIsBusy(const void* model);
void ModelWait(const void* model);

void ModelSetReflectionTexture(u32 tex_no);
void ModelSetReflectionTextureRot(const zuFVec* rot);

// Environment setters and resets.
void ModelEnvSetVu1ATST(u64 atst);
void ModelEnvSetVu0ATST(u64 atst);
void ModelEnvSetATST(u64 atst);
void ModelEnvResetVu1ATST();
void ModelEnvResetVu0ATST();
void ModelEnvResetATST();
void ModelEnvSetVu1DATST(u64 datst);
void ModelEnvSetVu0DATST(u64 datst);
void ModelEnvSetDATST(u64 datst);
void ModelEnvResetVu1DATST();
void ModelEnvResetVu0DATST();
void ModelEnvResetDATST();
void ModelEnvSetVu1ZTST(u64 ztst);
void ModelEnvSetVu0ZTST(u64 ztst);
void ModelEnvSetZTST(u64 ztst);
void ModelEnvResetVu1ZTST();
void ModelEnvResetVu0ZTST();
void ModelEnvResetZTST();
void ModelEnvSetVu1TEST(u64 test);
void ModelEnvSetVu0TEST(u64 test);
void ModelEnvSetTEST(u64 test);
void ModelEnvResetVu1TEST();
void ModelEnvResetVu0TEST();
void ModelEnvResetTEST();
void ModelEnvSetVu1ALPHA(u64 alpha);
void ModelEnvSetVu0ALPHA(u64 alpha);
void ModelEnvSetALPHA(u64 alpha);
void ModelEnvResetVu1ALPHA();
void ModelEnvResetVu0ALPHA();
void ModelEnvResetALPHA();
void ModelEnvSetVu1FBA(u64 fba);
void ModelEnvSetVu0FBA(u64 fba);
void ModelEnvSetFBA(u64 fba);
void ModelEnvResetVu1FBA();
void ModelEnvResetVu0FBA();
void ModelEnvResetFBA();
void ModelEnvSetVu1TFX(u64 tfx);
void ModelEnvSetVu0TFX(u64 tfx);
void ModelEnvSetTFX(u64 tfx);
void ModelEnvResetVu1TFX();
void ModelEnvResetVu0TFX();
void ModelEnvResetTFX();
void ModelEnvSetVu1Backclip(int force, int value);
void ModelEnvSetVu0Backclip(int force, int value);
void ModelEnvSetBackclip(int force, int value);
void ModelEnvResetVu1Backclip();
void ModelEnvResetVu0Backclip();
void ModelEnvResetBackclip();
void ModelEnvSetNormalizeNormal(int flag);
void ModelEnvResetNormalizeNormal();
void ModelEnvSetUpdateZFirst(int flag);
void ModelEnvResetUpdateZFirst();
void ModelEnvSetScissoring(int flag);
void ModelEnvResetScissoring();
void ModelEnvSetDrawVu0PolygonByVu1(int flags);
void ModelEnvResetDrawVu0PolygonByVu1();
void ModelEnvSetTransparency(float value);
void ModelEnvResetTransparency();
void ModelEnvSetConstantRGBA(int red, int green, int blue, int alpha);
void ModelEnvResetConstantRGBA();
void ModelEnvResetVu1();
void ModelEnvResetVu0();
void ModelEnvReset();

// Common work (also used by the shadow-volume renderer).
void ModelInitCW();
void ModelAllocCW(const void* model);
void ModelFreeCW();
void ModelSyncCW(const void* model);

// Steps of ModelDraw.
void ModelUpdateMatrices(const void* model, ModelWork* work, const zuMat* mwm);
void ModelUpdateEnvelopeMatrices(const void* model, ModelWork* work);
int ModelBoxClip(const void* model, ModelWork* work, const zuMat* mwm);
void ModelUpdateLightEnv(const void* model, ModelWork* work);
void ModelUpdateGlobalAmbient();
int ModelExecDrawHook(void* model, ModelWork* work);
int ModelPartBoundIsClipped(const Part* part);
int ModelPartBoundIsClippedAndIsNeedScissor(const Part* part);
int ModelMatricesParent(const void* model, int boneNo);

void ModelPerfStart();
void ModelPerfReport();
