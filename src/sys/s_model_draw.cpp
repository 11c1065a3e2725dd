/*
 * Runs the draw of a model from its box test to the VU1 and VU0 renderers, and holds the render
 * settings those read. ModelDraw tests the box, allocates the common work, builds bone and
 * envelope matrices in the scratchpad, copies them to memory, then updates lights and cluster
 * nodes before the parts are drawn. The steps share model_env, model_junk and model_common_work;
 * the last is set by ModelInitCW and cleared by ModelFreeCW, so the steps work only between the
 * two. ModelInit comes first, and ModelDrawPre and ModelDrawPost bracket a frame's draws.
 */
#include "src/sys/s_model_draw.h"

#include <cmath>
#include <cstring>

#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_lib.h"
#include "platform/vu0/libvu0.h"
#include "src/game/sys/g_graphics.h"
#include "src/map3d/light.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_data.h"
#include "src/sys/s_model_cluster.h"
#include "src/sys/s_model_hit.h"
#include "src/sys/s_model_tex.h"
#include "src/sys/s_model_vu0.h"
#include "src/sys/s_model_vu1.h"
#include "src/sys/s_task.h"
#include "zu/graph/zu_gif.h"
#include "zu/graph/zu_graphic.h"
#include "zu/libc/zu_libc.h"
#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"

ModelEnv model_env;
ModelJunk model_junk;
ModelCommonWork* model_common_work;

namespace {

constexpr int DATA_MODEL_TEX_DAR = 9;
constexpr int DMA_FROM_SPR = 8;
// 256 matrices of 64 bytes fill the whole 16 KB, leaving no room for other data while they are
// there.
constexpr int SPR_MATRICES = 256;   // matrices the scratchpad holds

// There is a single instance, so draws must not nest: ModelInitCW of an inner draw would drop the
// outer draw's block pointer before it was freed.
struct ModelDrawWork {
    ModelCommonWork common;
    void* block;                    // BufAlloc block of the current draw
};
ModelDrawWork model_draw_work;

// Closing packet of a frame's model drawing: restores the GS state every
// game packet expects.
alignas(16) const u32 model_post_packet[7 * 4] = {
    0x70000006, 0, 0x13000000, 0x50000005,               // END 6; FLUSHA, DIRECT 5
    0x00008004, 0x10000000, 0x0000000E, 0,               // GIF tag: NLOOP 4, EOP, PACKED, A+D
    0x0005800D, 0, 0x47, 0,                              // TEST_1
    0x00000044, 0, 0x42, 0,                              // ALPHA_1
    0, 0, 0x4A, 0,                                       // FBA_1
    0x00000080, 0x00000080, 0x3B, 0,                     // TEXA: TA0 = TA1 = 0x80
    0x13000000, 0, 0, 0,                                 // FLUSHA, NOP x 3
};

u8* Spr() { return static_cast<u8*>(EePtr(EE_SCRATCHPAD)); }
zuMat* SprMatrices() { return reinterpret_cast<zuMat*>(Spr()); }

float Zmax() { return static_cast<float>(zuGraphicBufferZmax()); }

// The w column takes the z column, so the product's w is the view depth.
void WFromZ(zuMat* m) {
    // The equality of w and z survives a later product with a bone matrix on the right, so it is
    // enough to set it once on the parent matrix.
    for (int r = 0; r < 4; r++) m->m[r][3] = m->m[r][2];
}

// The 6-bit clip code of v against its |w|.
u8 ClipCode6(const zuFVec& v) {
    // The magnitude is used, so a point with negative w is still measured against a positive
    // limit. For x 6, y -9, z 2 and w -5 the limit is 5 and the code is 0x01 | 0x08 = 0x09. A
    // coordinate equal to the limit counts as inside.
    const float w = std::fabs(v.w);
    u8 c = 0;
    if (v.x > w) c |= 0x01;
    if (v.x < -w) c |= 0x02;
    if (v.y > w) c |= 0x04;
    if (v.y < -w) c |= 0x08;
    if (v.z > w) c |= 0x10;
    if (v.z < -w) c |= 0x20;
    return c;
}

zuFVec Apply(const zuMat* m, const zuFVec& p) {
    zuFVec out;
    zuVu0ApplyMatrixXYZ1(&out, m, &p);
    return out;
}

// Row 0 of k scales and row 1 offsets, each component on its own. Nothing carries z over into w
// here, so v.w must already hold the depth, as WFromZ arranges.
zuFVec MulAdd(const zuMat24& k, const zuFVec& v) {
    return {k.v[0].x * v.x + k.v[1].x, k.v[0].y * v.y + k.v[1].y, k.v[0].z * v.z + k.v[1].z,
            k.v[0].w * v.w + k.v[1].w};
}

// Starts the copy and returns without waiting. The channel must be idle on entry, and the caller
// has to sync before the scratchpad is written again. The source is counted in quadwords, so
// matrix i starts at 4 * i.
void SprToMemory(int spr_qw, void* dst, int qwc) {
    sceDmaChan* d = sceDmaGetChan(DMA_FROM_SPR);
    d->sadr = static_cast<u32>(spr_qw * 16);
    sceDmaSendN(d, dst, qwc);
}

// Replaces only the bits under mask and drops bits of value outside it. The three TEST masks cover
// bits 0-13, 14-15 and 16-18 without overlap, so the alpha, destination alpha and depth settings
// can be changed in any order.
void SetTestBits(u64* reg, u64 value, u64 mask) { *reg = (*reg & ~mask) | (value & mask); }

constexpr u64 ATST_MASK = 0x3FFF;
constexpr u64 DATST_MASK = 0xC000;
constexpr u64 ZTST_MASK = 0x70000;
constexpr u64 TFX_MASK = 3ull << 35;

// Takes the view matrices once per draw. It writes through model_common_work, so ModelInitCW must
// come first, and ModelBoxClip and ModelUpdateMatrices read the results.
void MakeParams() {
    ModelCommonWork* cw = model_common_work;
    cw->vsp = *zuGetViewScreenMatrix24();
    cw->vcm = *zuGetViewDrawMatrix();
    cw->vcp = *zuGetViewDrawMatrix24();
    cw->vgp = *zuGetViewGsMatrix24();
}

}  // namespace

// --- Life cycle -----------------------------------------------------------

void ModelInit() {
    // Clearing comes first, since the setters called further down store into the same struct.
    std::memset(&model_junk, 0, sizeof(model_junk));
    // Both ranges are centred on 2048, the middle of the GS coordinate space: 1024 to 3072 is 1024
    // either way, and the wide 16 to 4080 is 2032 either way. The z of both maxima is only a start
    // value, which ModelDrawPre replaces.
    model_junk.xyz_min = {1024.0f, 1024.0f, 1.0f, 0.0f};
    model_junk.xyz_max = {3072.0f, 3072.0f, 1.0f, 0.0f};
    model_junk.xyz_min_wide = {16.0f, 16.0f, 1.0f, 0.0f};
    model_junk.xyz_max_wide = {4080.0f, 4080.0f, 1.0f, 0.0f};
    model_junk.rgba_max = {128.0f, 128.0f, 128.0f, 255.0f};
    model_junk.global_ambient = {0.0f, 0.0f, 0.0f, 1.0f};
    model_junk.vi00 = EE_SCRATCHPAD;
    model_junk.old_tex_no = 0xFFFFFFFFu;
    ModelSetReflectionTexture(0);
    const zuFVec zero = {0.0f, 0.0f, 0.0f, 0.0f};
    ModelSetReflectionTextureRot(&zero);
    std::memset(&model_draw_work, 0, sizeof(model_draw_work));
    model_common_work = nullptr;
    ModelFuncInit();
    ModelTexProjInit();
    ModelVu1Init();
    ModelVu0Init();
    DataLoadDar(DATA_MODEL_TEX_DAR);
}

void ModelQuit() {
    DataFree(DATA_MODEL_TEX_DAR);
    ModelVu0Quit();
    ModelVu1Quit();
    ModelTexProjQuit();
    ModelFuncInit();
    model_common_work = nullptr;
}

// Mode 1 polls and mode 0 blocks. Both look at the GS paths as a whole and ignore the model passed
// in, so other drawing in flight also counts as busy.
int ModelIsBusy(const void*) { return sceGsSyncPath(1, 0); }
void ModelWait(const void*) { sceGsSyncPath(0, 0); }

void ModelDrawPre() {
    ModelLoadMpg1();
    // Settings last only until the next ModelDrawPre, so callers must make theirs after this.
    ModelEnvReset();
    ModelVu1TexLock();
    // The depth limit is read again on every call, so it follows the current Z buffer setup.
    model_junk.xyz_max.z = Zmax();
    model_junk.xyz_max_wide.z = Zmax();
    model_junk.old_tex_no = 0xFFFFFFFFu;
}

void ModelDrawPost() {
    TaskAddDmaSend(1, 1, const_cast<u32*>(model_post_packet), 0);
    // Pairs with the lock taken in ModelDrawPre; a frame that opens with one has to close with the
    // other.
    ModelVu1TexUnlock();
}

void ModelSetReflectionTexture(u32 tex_no) { model_junk.reflection_tex = tex_no; }

void ModelSetReflectionTextureRot(const zuFVec* rot) {
    zuMat r;
    const float angles[4] = {rot->x, rot->y, rot->z, 0.0f};
    sceVu0RotMatrix(r.m, zu_unit_matrix.m, angles);
    for (int i = 0; i < 4; i++) {
        // Stores the transpose, which for a pure rotation is its inverse. A zero rotation gives
        // the identity either way.
        for (int j = 0; j < 4; j++) model_junk.reflection_mat.m[i][j] = r.m[j][i];
    }
}

// --- Environment ----------------------------------------------------------

void ModelEnvSetVu1ATST(u64 atst) { SetTestBits(&model_env.vu1_test, atst, ATST_MASK); }
void ModelEnvSetVu0ATST(u64 atst) { SetTestBits(&model_env.vu0_test, atst, ATST_MASK); }
void ModelEnvSetATST(u64 atst) {
    ModelEnvSetVu1ATST(atst);
    ModelEnvSetVu0ATST(atst);
}
// The two units have different alpha-test defaults, so ModelEnvResetATST does not leave them equal
// as ModelEnvSetATST does.
void ModelEnvResetVu1ATST() { SetTestBits(&model_env.vu1_test, 0x150D, ATST_MASK); }
void ModelEnvResetVu0ATST() { SetTestBits(&model_env.vu0_test, 0x000D, ATST_MASK); }
void ModelEnvResetATST() {
    ModelEnvResetVu1ATST();
    ModelEnvResetVu0ATST();
}

void ModelEnvSetVu1DATST(u64 datst) { SetTestBits(&model_env.vu1_test, datst, DATST_MASK); }
void ModelEnvSetVu0DATST(u64 datst) { SetTestBits(&model_env.vu0_test, datst, DATST_MASK); }
void ModelEnvSetDATST(u64 datst) {
    ModelEnvSetVu1DATST(datst);
    ModelEnvSetVu0DATST(datst);
}
void ModelEnvResetVu1DATST() { SetTestBits(&model_env.vu1_test, 0, DATST_MASK); }
void ModelEnvResetVu0DATST() { SetTestBits(&model_env.vu0_test, 0, DATST_MASK); }
void ModelEnvResetDATST() {
    ModelEnvResetVu1DATST();
    ModelEnvResetVu0DATST();
}

void ModelEnvSetVu1ZTST(u64 ztst) { SetTestBits(&model_env.vu1_test, ztst, ZTST_MASK); }
void ModelEnvSetVu0ZTST(u64 ztst) { SetTestBits(&model_env.vu0_test, ztst, ZTST_MASK); }
void ModelEnvSetZTST(u64 ztst) {
    ModelEnvSetVu1ZTST(ztst);
    ModelEnvSetVu0ZTST(ztst);
}
void ModelEnvResetVu1ZTST() { SetTestBits(&model_env.vu1_test, 0x50000, ZTST_MASK); }
void ModelEnvResetVu0ZTST() { SetTestBits(&model_env.vu0_test, 0x50000, ZTST_MASK); }
void ModelEnvResetZTST() {
    ModelEnvResetVu1ZTST();
    ModelEnvResetVu0ZTST();
}

// Replaces the whole register, including the fields set through the ATST, DATST and ZTST calls, so
// it has to come before those.
void ModelEnvSetVu1TEST(u64 test) { model_env.vu1_test = test; }
void ModelEnvSetVu0TEST(u64 test) { model_env.vu0_test = test; }
void ModelEnvSetTEST(u64 test) {
    ModelEnvSetVu1TEST(test);
    ModelEnvSetVu0TEST(test);
}
void ModelEnvResetVu1TEST() { model_env.vu1_test = MODEL_VU1_TEST_DEFAULT; }
void ModelEnvResetVu0TEST() { model_env.vu0_test = MODEL_VU0_TEST_DEFAULT; }
void ModelEnvResetTEST() {
    ModelEnvResetVu1TEST();
    ModelEnvResetVu0TEST();
}

void ModelEnvSetVu1ALPHA(u64 alpha) { model_env.vu1_alpha = alpha; }
void ModelEnvSetVu0ALPHA(u64 alpha) { model_env.vu0_alpha = alpha; }
void ModelEnvSetALPHA(u64 alpha) {
    ModelEnvSetVu1ALPHA(alpha);
    ModelEnvSetVu0ALPHA(alpha);
}
void ModelEnvResetVu1ALPHA() { model_env.vu1_alpha = MODEL_ALPHA_DEFAULT; }
void ModelEnvResetVu0ALPHA() { model_env.vu0_alpha = MODEL_ALPHA_DEFAULT; }
void ModelEnvResetALPHA() {
    ModelEnvResetVu1ALPHA();
    ModelEnvResetVu0ALPHA();
}

void ModelEnvSetVu1FBA(u64 fba) { model_env.vu1_fba = fba; }
void ModelEnvSetVu0FBA(u64 fba) { model_env.vu0_fba = fba; }
void ModelEnvSetFBA(u64 fba) {
    ModelEnvSetVu1FBA(fba);
    ModelEnvSetVu0FBA(fba);
}
void ModelEnvResetVu1FBA() { model_env.vu1_fba = 0; }
void ModelEnvResetVu0FBA() { model_env.vu0_fba = 0; }
void ModelEnvResetFBA() {
    ModelEnvResetVu1FBA();
    ModelEnvResetVu0FBA();
}

// The value must already sit at its register position, bits 35-36: 1ull << 35 is kept, while a
// plain 1 is masked to 0.
void ModelEnvSetVu1TFX(u64 tfx) { model_env.vu1_tfx = tfx & TFX_MASK; }
void ModelEnvSetVu0TFX(u64 tfx) { model_env.vu0_tfx = tfx & TFX_MASK; }
void ModelEnvSetTFX(u64 tfx) {
    ModelEnvSetVu1TFX(tfx);
    ModelEnvSetVu0TFX(tfx);
}
void ModelEnvResetVu1TFX() { model_env.vu1_tfx = 0; }
void ModelEnvResetVu0TFX() { model_env.vu0_tfx = 0; }
void ModelEnvResetTFX() {
    ModelEnvResetVu1TFX();
    ModelEnvResetVu0TFX();
}

void ModelEnvSetVu1Backclip(int force, int value) {
    model_env.vu1_backclip_force = static_cast<u8>(force);
    model_env.vu1_backclip_value = static_cast<u8>(value);
}
void ModelEnvSetVu0Backclip(int force, int value) {
    model_env.vu0_backclip_force = static_cast<u8>(force);
    model_env.vu0_backclip_value = static_cast<u8>(value);
}
void ModelEnvSetBackclip(int force, int value) {
    ModelEnvSetVu1Backclip(force, value);
    ModelEnvSetVu0Backclip(force, value);
}
// Only the force byte is cleared; the value byte keeps its last setting.
void ModelEnvResetVu1Backclip() { model_env.vu1_backclip_force = 0; }
void ModelEnvResetVu0Backclip() { model_env.vu0_backclip_force = 0; }
void ModelEnvResetBackclip() {
    ModelEnvResetVu1Backclip();
    ModelEnvResetVu0Backclip();
}

void ModelEnvSetNormalizeNormal(int flag) { model_env.normalize_normal = static_cast<u8>(flag); }
void ModelEnvResetNormalizeNormal() { model_env.normalize_normal = 0; }
void ModelEnvSetUpdateZFirst(int flag) { model_env.update_z_first = static_cast<u8>(flag); }
void ModelEnvResetUpdateZFirst() { model_env.update_z_first = 0; }
void ModelEnvSetScissoring(int flag) { model_env.scissoring = static_cast<u8>(flag); }
void ModelEnvResetScissoring() { model_env.scissoring = 1; }
// The flags are cut to eight bits, so a flag above 0x80 would be lost.
void ModelEnvSetDrawVu0PolygonByVu1(int flags) { model_env.draw_vu0polygon_by_vu1 = static_cast<u8>(flags); }
void ModelEnvResetDrawVu0PolygonByVu1() { model_env.draw_vu0polygon_by_vu1 = 0; }
void ModelEnvSetTransparency(float value) { model_env.transparency = value; }
void ModelEnvResetTransparency() { model_env.transparency = 1.0f; }

void ModelEnvSetConstantRGBA(int red, int green, int blue, int alpha) {
    model_env.rgba = {static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                      static_cast<float>(alpha)};
    // The colour takes part through this flag; the reset clears the flag and leaves rgba as it
    // was.
    model_env.constant_rgba_force = 1;
}
void ModelEnvResetConstantRGBA() { model_env.constant_rgba_force = 0; }

void ModelEnvResetVu1() {
    ModelEnvResetVu1TEST();
    ModelEnvResetVu1ALPHA();
    ModelEnvResetVu1FBA();
    ModelEnvResetVu1TFX();
    ModelEnvResetVu1Backclip();
    // The depth-first pass is drawn by VU1 alone, so its switch is reset with the VU1 settings,
    // and ModelEnvReset reaches it only through here.
    ModelEnvResetUpdateZFirst();
}

void ModelEnvResetVu0() {
    ModelEnvResetVu0TEST();
    ModelEnvResetVu0ALPHA();
    ModelEnvResetVu0FBA();
    ModelEnvResetVu0TFX();
    ModelEnvResetVu0Backclip();
}

// Leaves model_env.alpha and model_env.frame alone, because ModelDraw sets both before it draws
// any part.
void ModelEnvReset() {
    ModelEnvResetVu1();
    ModelEnvResetVu0();
    ModelEnvResetTransparency();
    ModelEnvResetNormalizeNormal();
    ModelEnvResetConstantRGBA();
    ModelEnvResetScissoring();
    ModelEnvResetDrawVu0PolygonByVu1();
}

// --- Common work ----------------------------------------------------------

void ModelInitCW() {
    model_common_work = &model_draw_work.common;
    model_common_work->skeleton_matrices = nullptr;
    // ModelDraw calls ModelFreeCW even when the box is clipped and nothing was allocated; the null
    // tells it there is no block to free.
    model_draw_work.block = nullptr;
}

// Lays out one block as bone matrices, envelope matrices, then cluster nodes. With 20 bones, 30
// pairs and 10 nodes, the nodes round up to 12, the envelopes start at 1280, the nodes at 3200,
// and the size is 3392. The envelopes must directly follow the bones, since
// ModelUpdateEnvelopeMatrices may copy both in one transfer.
void ModelAllocCW(const void* model) {
    const int ns = ModelNSkeletons(model), np = ModelNSkeletonPairs(model);
    const int nn = (ModelNClusterNodes(model) + 3) & ~3;
    const int size = 64 * ns + 64 * np + 16 * nn;
    // A model with nothing to compute still takes the smallest block, so
    // every pointer of the common work is a valid address.
    u8* block = static_cast<u8*>(BufAlloc(size));
    model_draw_work.block = block;
    model_common_work->skeleton_matrices = reinterpret_cast<zuMat*>(block);
    model_common_work->envelope_matrices = reinterpret_cast<zuMat*>(block + 64 * ns);
    model_common_work->cluster_nodes = reinterpret_cast<zuFVec*>(block + 64 * ns + 64 * np);
}

void ModelFreeCW() {
    // The VIF1 chain reads the block by reference: free it behind that DMA.
    if (model_draw_work.block) TaskAddFuncP(1, BufFree, model_draw_work.block);
    // From here the queued task owns the memory. Clearing the pointer keeps a second call from
    // queueing the same block again.
    model_draw_work.block = nullptr;
    model_common_work = nullptr;
}

void ModelSyncCW(const void*) {}

// --- Steps of a draw ------------------------------------------------------

int ModelBoxClip(const void* model, ModelWork* work, const zuMat* mwm) {
    // Keeps the results of the last four tests, six bits each with the newest lowest: 0x21 moves
    // up to 0x840 and this test's bits are added below. The shift comes before the box check, so a
    // model without a box records 0.
    work->clip_info = (work->clip_info << 6) & 0xFFFFFF;
    const BoxData* box = ModelBox(model);
    if (box == nullptr) {
        // No box: report one that crosses every plane rather than keep the
        // previous model's bytes, which the renderers choose clipping by.
        model_junk.view_clip_and = 0;
        model_junk.view_clip_or = 0x3F;
        model_junk.gs_clip_and = 0;
        model_junk.gs_clip_or = 0x3F;
        return 0;
    }
    zuMat lvm;
    zuVu0MulMatrix(&lvm, zuGetWorldViewMatrix(), mwm);
    WFromZ(&lvm);
    // The box is given in the space of bone 0, so that bone's matrix is applied as well.
    zuVu0MulMatrix(&lvm, &lvm, &work->matrices[0]);
    const ModelCommonWork* cw = model_common_work;
    // The AND starts with all six bits and the OR with none. Corners coded 0x01 and 0x05 give an
    // AND of 0x01, one plane they are all beyond, and an OR of 0x05, the planes that at least one
    // is beyond.
    u8 vand = 0x3F, vor = 0, gand = 0x3F, gor = 0;
    for (const zuFVec& p : box->pos) {
        const zuFVec v = Apply(&lvm, p);
        const u8 c = ClipCode6(MulAdd(cw->vcp, v));
        const u8 g = ClipCode6(MulAdd(cw->vgp, v));
        vand &= c;
        vor |= c;
        gand &= g;
        gor |= g;
    }
    model_junk.view_clip_and = vand;
    model_junk.view_clip_or = vor;
    model_junk.gs_clip_and = gand;
    model_junk.gs_clip_or = gor;
    work->clip_info |= vand;
    // Only the view test decides whether the model is skipped. The GS codes are merely stored for
    // the renderers.
    return vand != 0 ? 1 : 0;
}

void ModelUpdateMatrices(const void* model, ModelWork* work, const zuMat* mwm) {
    ModelCommonWork* cw = model_common_work;
    zuVu0MulMatrix(&cw->top_world_matrix, mwm, &work->matrices[0]);
    zuMat mvm, tvm;
    zuVu0MulMatrix(&mvm, zuGetWorldViewMatrix(), mwm);
    zuVu0MulMatrix(&tvm, &mvm, &work->matrices[0]);
    zuVu0MulMatrix(&cw->top_clip_matrix, &cw->vcm, &tvm);
    // This has to follow the product for top_clip_matrix: that one goes through the full
    // projection matrix and needs the ordinary w, while the bone matrices below need the depth
    // there.
    WFromZ(&mvm);
    const int ns = ModelNSkeletons(model);
    zuMat* spr = SprMatrices();
    for (int i = 0; i < ns; i++) {
        // Bones from 256 up go straight to their final slot in memory. Slots 0 to 255 stay
        // unfilled there until ModelUpdateEnvelopeMatrices copies them out of the scratchpad.
        zuMat* out = i < SPR_MATRICES ? &spr[i] : &cw->skeleton_matrices[i];
        zuVu0MulMatrix(out, &mvm, &work->matrices[i]);
    }
}

// Multiplies the view matrix of each pair's child bone by the pair's default matrix, then brings
// bones and envelopes to memory. It reads the bones where ModelUpdateMatrices left them, so
// nothing may use the scratchpad between the two calls.
void ModelUpdateEnvelopeMatrices(const void* model, ModelWork*) {
    ModelCommonWork* cw = model_common_work;
    const int ns = ModelNSkeletons(model), np = ModelNSkeletonPairs(model);
    const SkeletonPair* pairs = ModelSkeletonPairs(model);
    const zuMat* pcms = ModelDefaultPcms(model);
    zuMat* spr = SprMatrices();
    auto view = [&](int c) -> const zuMat* { return c < SPR_MATRICES ? &spr[c] : &cw->skeleton_matrices[c]; };
    if (ns + np <= SPR_MATRICES) {
        for (int j = 0; j < np; j++) zuVu0MulMatrix(&spr[ns + j], view(pairs[j].child_no), &pcms[j]);
        // The envelopes were built right behind the bones, and the block has the same layout, so
        // one transfer fills both arrays. 40 bones and 60 pairs make 400 quadwords.
        SprToMemory(0, cw->skeleton_matrices, (ns + np) * 4);
    } else {
        for (int j = 0; j < np; j++) zuVu0MulMatrix(&cw->envelope_matrices[j], view(pairs[j].child_no), &pcms[j]);
        SprToMemory(0, cw->skeleton_matrices, (ns < SPR_MATRICES ? ns : SPR_MATRICES) * 4);
        // What the CPU wrote to memory directly must leave the data cache before a DMA reads it.
        // With 300 bones that starts at bone 256; with 100 bones and 200 pairs it is the envelopes
        // alone, as every bone went by DMA.
        zuMat* from = ns >= SPR_MATRICES ? &cw->skeleton_matrices[SPR_MATRICES] : cw->envelope_matrices;
        SyncDCache(from, cw->envelope_matrices + np);
    }
    // ModelUpdateClusters reuses the scratchpad from offset 0 later in the draw, so the matrices
    // must be out by then.
    sceDmaSync(sceDmaGetChan(DMA_FROM_SPR), 0, 0);
}

void ModelUpdateLightEnv(const void* model, ModelWork*) {
    const ModelCommonWork* cw = model_common_work;
    const zuFVec pos = cw->top_world_matrix.v[3];
    const BoxData* box = ModelBox(model);
    // The world-space bounds of the eight corners are worked out only when there are extra lights.
    // Otherwise, or without a box, the position of bone 0 stands for the whole model.
    if (LightNExtras() > 0 && box != nullptr) {
        zuFVec b[2];
        for (int k = 0; k < 8; k++) {
            const zuFVec p = Apply(&cw->top_world_matrix, box->pos[k]);
            if (k == 0) {
                // The first corner seeds both bounds, so no artificial start value can end up in
                // the result.
                b[0] = b[1] = p;
            } else {
                zuVu0MiniVector(&b[0], &b[0], &p);
                zuVu0MaxVector(&b[1], &b[1], &p);
            }
        }
        LightUpdateInfoByPos2(b, &pos, MODEL_LIGHT_REACH);
    } else {
        LightUpdateInfoByPos(&pos, MODEL_LIGHT_REACH);
    }
}

void ModelUpdateGlobalAmbient() {
    const zuScene* s = zu_scene_global_work.current;
    model_junk.global_ambient = s->ambi;
    // The scene's own w is not used; the ambient colour goes on with w fixed at 1.
    model_junk.global_ambient.w = 1.0f;
}

int ModelExecDrawHook(void* model, ModelWork* work) {
    if (work->draw_hook) work->draw_hook(model, work, work->draw_hook_data);
    return 0;
}

// A part without a bound is reported as not clipped, so it gets drawn. The test uses
// top_clip_matrix and is therefore valid only after ModelUpdateMatrices.
int ModelPartBoundIsClipped(const Part* part) {
    const zuFVec* bound = PartBound(part);
    if (bound == nullptr) return 0;
    zuVif0Wait2();
    return zuVu0BoxClip(&model_common_work->top_clip_matrix, bound);
}

int ModelPartBoundIsClippedAndIsNeedScissor(const Part* part) {
    const zuFVec* bound = PartBound(part);
    if (bound == nullptr) return 0;
    zuVif0Wait2();
    return zuVu0BoxCheck(&model_common_work->top_clip_matrix, bound);
}

// Returns the parent of the first pair for this bone that differs from the first pair's parent,
// and that first parent otherwise. With child and parent pairs 0-0, 1-0 and 2-1, bone 2 gives 1
// and bone 1 gives 0. A bone found in no pair also gives 0, so the result does not prove that the
// bone exists.
int ModelMatricesParent(const void* model, int boneNo) {
    const SkeletonPair* pairs = ModelSkeletonPairs(model);
    const int np = ModelNSkeletonPairs(model);
    if (np == 0) return -1;   // no pairs: no parent to report
    for (int i = 1; i < np; i++) {
        if (pairs[i].child_no == boneNo && pairs[i].parent_no != pairs[0].parent_no) return pairs[i].parent_no;
    }
    return pairs[0].parent_no;
}

void ModelPerfStart() {}
void ModelPerfReport() {}

// --- The draw -------------------------------------------------------------

void ModelDraw(void* model, ModelWork* work, const zuMat* mwm, const zuMat*, void* func_data) {
    const Model* m = static_cast<const Model*>(model);
    if (!ModelLooksValid(model) || m->revision < static_cast<u32>(MODEL_MIN_REVISION)) {
        zulibc::printf("model %p: old format\n", model);
        return;
    }
    // Below one alpha step nothing would show: 0.005 gives 0.64 and is skipped, while 1/128 is the
    // smallest value drawn. Leaving here is fine for ownership, since no common work has been set
    // up yet.
    if (model_env.transparency * 128.0f < 1.0f) return;
    model_junk.vwm = *zuGetViewWorldMatrix();
    const zuFVec& fog = zu_scene_global_work.current->fog_col;
    // Packs x, y and z from the low byte up, so 16, 32, 48 becomes 0x302010. Fractions are cut off
    // and only the low eight bits are kept, so 256 would wrap to 0.
    model_junk.fogcol = (static_cast<u32>(static_cast<int>(fog.x)) & 0xFF) |
                        (static_cast<u32>(static_cast<int>(fog.y)) & 0xFF) << 8 |
                        (static_cast<u32>(static_cast<int>(fog.z)) & 0xFF) << 16;
    ModelInitCW();
    MakeParams();
    // A clipped model skips everything up to ModelFreeCW, including its draw function and hook.
    if (!ModelBoxClip(model, work, mwm)) {
        ModelAllocCW(model);
        ModelUpdateMatrices(model, work, mwm);
        ModelUpdateEnvelopeMatrices(model, work);
        if (work->light_check_callback) {
            // The callback gets a copy, and the same address for both arguments, so writing to it
            // leaves the caller's matrix unchanged.
            zuFVec pos = mwm->v[3];
            work->light_check_callback(&pos, &pos);
        }
        // With lighting_for_part set, the light choice for the whole model is skipped.
        if (work->lighting_for_part == 0) ModelUpdateLightEnv(model, work);
        ModelUpdateGlobalAmbient();
        ModelUpdateClusters(model, work);
        ModelSyncCW(model);
        ModelTexFakePush(model, work);
        // An extra pass goes first with the colour bits masked and alpha at the full 128, whatever
        // the transparency, so that depth is laid down before the visible pass.
        if (model_env.update_z_first) {
            model_env.alpha = 128.0f;
            model_env.frame = gGraphicGetFrameBufferMask(0xFFFFFF);
            ModelDrawAllPartsByVu1(model, work);
        }
        // 128 is full opacity for the GS, so a transparency of 0.5 gives 64. Alpha and frame mask
        // are both set again here because the depth pass may have changed them.
        model_env.alpha = model_env.transparency * 128.0f;
        model_env.frame = gGraphicGetFrameBufferMask(0);
        // A see-through model is drawn entirely by VU1, including the parts that VU0 would
        // otherwise take.
        if (model_env.transparency < 1.0f) {
            ModelEnvSetVu1ATST(0x0D);
            ModelDrawAllPartsByVu1(model, work);
            // Goes back to the default alpha test, not to the value held before, so a custom VU1
            // setting has to be made again after a transparent draw.
            ModelEnvResetVu1ATST();
        } else if (model_env.draw_vu0polygon_by_vu1) {
            ModelDrawAllPartsByVu1(model, work);
        } else {
            ModelDrawVu1Parts(model, work);
            ModelDrawVu0Parts(model, work);
        }
        // The draw function and the hook run while the common work and the pushed textures are
        // still in place, so they can use both.
        ModelExecFunc(model, work, func_data);
        ModelExecDrawHook(model, work);
        ModelTexFakePop(model, work);
        ModelFreeClustersBuffer();
        if (ModelHitsViewFlag()) DrawAllSkeletonHits(model, work);
    }
    // Reached for clipped and drawn models alike, so model_common_work is null again after either.
    ModelFreeCW();
}
