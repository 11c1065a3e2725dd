// Model files and model instance work.
//
// A model file is used in place: every offset counts from the start of its
// header, and parts and matrices are sent by DMA by reference, so the file
// stays loaded (16-byte aligned) while any instance uses it. An instance is
// the model plus one ModelWork block (the fields, then the per-instance
// arrays), sized by ModelWorkSize and laid out by ModelInitWork.
#pragma once
#include "zu/zu_vector.h"

constexpr u32 MODEL_WORK_ID = 0xFFFE0003u;
constexpr int MODEL_MIN_REVISION = 6;     // drawing needs this revision or later
constexpr int MODEL_N_FUNCS = 256;        // attach-point function table
constexpr int MODEL_N_EQUIPMENT = 128;

// Header at offset 0 of a model file.
struct Model {
    u32 id;                         // upper 16 bits 0xFFFF
    u32 revision;
    u32 initial_matrices_offset;    // n_skeletons zuMat; 0 = none
    u32 n_skeletons;
    u32 skeleton_structure_offset;  // n_skeletons s16 parents (negative = root)
    u32 n_skeleton_pairs;
    u32 skeleton_pairs_offset;      // SkeletonPair[n_skeleton_pairs]
    u32 default_pcms_offset;        // zuMat[n_skeleton_pairs]
    u32 n_vu1_parts;
    u32 vu1_parts_offset;
    u32 n_vu0_parts;
    u32 vu0_parts_offset;
    u32 pad_0c;
    u32 pad_0d;
    u32 n_textures;
    u32 textures_offset;            // u32 texture numbers
    u32 n_groups;
    u32 n_cluster_nodes;
    u32 cluster_nodes_offset;       // DefaultClusterNode[n_cluster_nodes]
    u32 n_clusters;
    u32 clusters_offset;            // Cluster[n_clusters]
    u32 n_func_data;
    u32 func_data_offset;           // FuncData[n_func_data]
    u32 hit_offset;                 // HitData; 0 = none
    u32 box_offset;                 // BoxData; 0 = none
    u32 flag;
    u32 relative_matrices_offset;   // zuMat[n_skeletons]; 0 = none
    u32 relative_transes_offset;    // zuFVec[n_skeletons]; 0 = none
    u32 hits_offset;                // u32[n_skeletons] hit-entry offsets; 0 = none
    u32 reserved_1d;
    u32 reserved_1e;
    u32 reserved_1f;
};
static_assert(sizeof(Model) == 128);
static_assert(offsetof(Model, n_textures) == 0x38);
static_assert(offsetof(Model, hit_offset) == 0x5C);
static_assert(offsetof(Model, hits_offset) == 0x70);

// One drawable part. Records of a list lie back to back, `size` apart; the
// offsets inside count from the start of the record.
struct Part {
    u32 size;
    u32 type;
    u32 packet_offset;              // prebuilt VIF packet (docs/models.md)
    u32 packet_qwc;
    u32 strip_length;
    u32 n_cluster_data;
    u32 cluster_data_offset;        // ClusterData[n_cluster_data]
    u32 n_skeletons;
    u32 skeletons_offset;           // u16 skeleton numbers
    u32 n_skeleton_pairs;
    u32 skeleton_pairs_offset;      // u16 pair numbers
    u32 data_skeletons_offset;      // vector-unit quadword address
    u32 data_skeleton_pairs_offset; // vector-unit quadword address
    u32 tex_index;                  // index into the model's texture table
    u32 text_pos_indices_offset;
    u32 texture_params_offset;      // TextureParam
    u8 shading_type;
    u8 specular_pos;
    u8 equipment_id;
    u8 group_id;
    u8 backclip;
    u8 padding_45;
    u8 shadowed;
    u8 alpha_type;
    float phong_param_a;
    float phong_param_b;
    float blinn_param;
    u32 bound_offset;               // two zuFVec (min, max); 0 = none
    float reflection;
    u32 padding_5c;
    zuFVec diffuse;
    zuFVec ambient;
    zuFVec specular;
};
static_assert(sizeof(Part) == 144);
static_assert(offsetof(Part, shading_type) == 0x40);
static_assert(offsetof(Part, bound_offset) == 0x54);
static_assert(offsetof(Part, diffuse) == 0x60);

enum : u8 {
    MODEL_SHADING_UNLIT = 0,
    MODEL_SHADING_CONSTANT = 1,
    MODEL_SHADING_LAMBERT = 2,
    MODEL_SHADING_PHONG = 3,
    MODEL_SHADING_LAMBERT_SPECULAR = 4,
};

struct SkeletonPair {
    s16 parent_no;
    s16 child_no;
};
static_assert(sizeof(SkeletonPair) == 4);

struct TextureParam {
    u64 clamp;
    u64 tex1;
};
static_assert(sizeof(TextureParam) == 16);

// Fixed point with 4 fraction bits.
struct DefaultClusterNode {
    s16 x, y, z;
};
static_assert(sizeof(DefaultClusterNode) == 6);

struct Cluster {
    u32 n_nodes;
    u32 element_offset;             // ClusterElement[n_nodes]
};
static_assert(sizeof(Cluster) == 8);

struct ClusterElement {
    s16 x, y, z;                    // offset, 4 fraction bits
    s16 index;                      // cluster node number
};
static_assert(sizeof(ClusterElement) == 8);

struct ClusterData {
    u16 src;                        // first cluster node
    u16 dst;                        // vector-unit address of the first vertex
    u16 n;
};
static_assert(sizeof(ClusterData) == 6);

struct FuncData {
    s16 skeleton_no;
    s16 func_id;
};
static_assert(sizeof(FuncData) == 4);

struct HitData {
    u32 flag;                       // 0 = not present
    float radius;
    float y_min;
    float y_max;
};
static_assert(sizeof(HitData) == 16);

struct BoxData {
    zuFVec pos[8];                  // corners in the root skeleton's space; pos[0].w != 0 when present
};
static_assert(sizeof(BoxData) == 128);

struct ModelWork;
typedef int (*ModelDrawHookType)(void* model, ModelWork* work, void* data);
typedef int (*ModelLightCheckType)(zuFVec* pos0, zuFVec* pos1);
typedef int (*ModelFuncType)(void* model, ModelWork* work, int skeleton_no, void* data);

// Instance work (run-time record; the arrays follow it in the same block).
struct ModelWork {
    u32 id;
    u8* group_draw_flags;
    u8* group_flash_flags;
    u8* texture_matrix_flags;
    u32* textures;
    u32* cluts;
    float* cluster_weights;
    zuMat* matrices;
    zuMat* texture_matrices;
    u32 clip_info;                  // four 6-bit view-clip codes, newest low
    ModelDrawHookType draw_hook;
    void* draw_hook_data;
    u32 equipment_flag[4];          // bits 0-127, bit n in word n / 32
    zuFVec flash_color;
    int lighting_for_part;
    ModelLightCheckType light_check_callback;
};

// Size of the ModelWork fields as the layout counts them (rounded up to 16).
constexpr int MODEL_WORK_FIELDS_SIZE = (static_cast<int>(sizeof(ModelWork)) + 15) & ~15;

// Validity. ModelLooksValid is the identity test; ModelCheck also proves that
// every offset, count and index of the file lies inside `size` bytes (files
// come from the disc), and returns 1 only then.
int ModelLooksValid(const void* model);
int ModelCheck(const void* model, u32 size);

// File accessors.
zuMat* ModelInitialMatrices(const void* model);
zuMat* ModelInitialRelativeMatrices(const void* model);
zuFVec* ModelInitialRelativeTranses(const void* model);
int ModelNSkeletons(const void* model);
int ModelNTextures(const void* model);
int ModelNClusters(const void* model);
int ModelNGroups(const void* model);
s16* ModelSkeletonStructure(const void* model);
float ModelHitRadius(const void* model);
float ModelHitYMin(const void* model);
float ModelHitYMax(const void* model);
int ModelExistTexture(const void* model, u32 texno);
int ModelExistTextureEnableGroup(const void* model, ModelWork* work, u32 texno);
u32 ModelGetGroupTexture(const void* model, int group_id);

// Lower-level file accessors used by the drawing code and renderers.
u32* ModelTextures(const void* model);
// Index of texno in the texture table, -1 when the model does not use it.
int ModelTextureIndex(const void* model, u32 texno);
SkeletonPair* ModelSkeletonPairs(const void* model);
zuMat* ModelDefaultPcms(const void* model);
int ModelNSkeletonPairs(const void* model);
int ModelNClusterNodes(const void* model);
DefaultClusterNode* ModelClusterNodes(const void* model);
Cluster* ModelClusters(const void* model);
ClusterElement* ModelClusterElements(const void* model, const Cluster* cluster);
int ModelNVu1Parts(const void* model);
int ModelNVu0Parts(const void* model);
Part* ModelVu1Parts(const void* model);
Part* ModelVu0Parts(const void* model);
// The part after `part` in its list (`size` bytes on).
Part* ModelNextPart(const Part* part);
BoxData* ModelBox(const void* model);   // null without a box
FuncData* ModelFuncDatas(const void* model);
int ModelNFuncDatas(const void* model);

// Part accessors.
u32* PartPacket(const Part* part);
ClusterData* PartClusterDatas(const Part* part);
u16* PartSkeletons(const Part* part);
u16* PartSkeletonPairs(const Part* part);
TextureParam* PartTextureParam(const Part* part);
zuFVec* PartBound(const Part* part);    // null without a bound

// Instance work.
int ModelWorkSize(const void* model);
void ModelInitWork(const void* model, ModelWork* work);
u32 ModelWorkClipInfo(const ModelWork* work);
zuMat* ModelWorkMatrices(const ModelWork* work);
zuMat* ModelWorkTopSkeletonMatrix(const ModelWork* work);
float* ModelWorkClusterWeights(const ModelWork* work);
zuFVec* ModelWorkFlashColor(ModelWork* work);
void ModelWorkSetDrawHook(ModelWork* work, ModelDrawHookType hook, void* data);
void ModelWorkSetLightCheckCallback(ModelWork* work, int lighting_for_part, ModelLightCheckType func);
int ModelWorkGroupDrawFlag(const ModelWork* work, int id);
void ModelWorkSetGroupDrawFlag(ModelWork* work, int id, int flag);
int ModelWorkGroupFlashFlag(const ModelWork* work, int id);
void ModelWorkSetGroupFlashFlag(ModelWork* work, int id, int flag);

// Attach points.
void ModelFuncInit();
void ModelSetFunc(int id, ModelFuncType func);
void ModelSetFuncInternal(int id, ModelFuncType func);
ModelFuncType ModelFunc(int id);
int ModelFuncSkeletonNo(const void* model, int func_id);
zuMat* ModelFuncMatrix(const void* model, ModelWork* work, int func_id);
int ModelExecFunc(const void* model, ModelWork* work, void* data);
