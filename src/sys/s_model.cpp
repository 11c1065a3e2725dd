/*
 * Checks a model file that is used in place, hands out typed pointers into it, and sets up the
 * per-instance block that goes with it. ModelCheck has to pass before the accessors are used,
 * since they add offsets to the base address without testing them against the file size. An
 * instance then needs ModelWorkSize bytes, which ModelInitWork fills from the same layout.
 * Attach-point functions sit in one table shared by all models; ModelExecFunc looks up each entry
 * of the file's list there and calls what it finds.
 */
#include "src/sys/s_model.h"

#include <cstring>

#include "src/sys/s_buf.h"
#include "zu/scene/zu_scene.h"

namespace {

struct ModelFileWork {
    ModelFuncType funcs[MODEL_N_FUNCS];
};
ModelFileWork model_file_work;

const Model* M(const void* model) { return static_cast<const Model*>(model); }

// The offset counts in bytes whatever T is. Const is cast away, so a write through the result
// changes the loaded file for every instance that uses it.
template <class T>
T* At(const void* base, u32 offset) {
    return reinterpret_cast<T*>(const_cast<char*>(static_cast<const char*>(base)) + offset);
}

// Null both for a zero offset and for a record whose flag is 0; the three hit accessors then fall
// back to fixed values.
const HitData* Hit(const void* model) {
    const Model* m = M(model);
    if (m->hit_offset == 0) return nullptr;
    const HitData* h = At<HitData>(model, m->hit_offset);
    return h->flag != 0 ? h : nullptr;
}

// Whether [offset, offset + count * elem) lies inside [0, size).
bool Fits(u32 size, u64 offset, u64 count, u64 elem) {
    // Comparing with size - offset avoids a sum that could wrap, and the first test keeps that
    // subtraction from going below zero. With size 100, offset 90 and 3 elements of 4 bytes, 12 <=
    // 10 fails.
    return offset <= size && count * elem <= size - offset;
}

// Whether a table of `count` elements at `offset` fits, on its element's
// alignment (the file is used in place). Empty tables may point anywhere.
bool FitsTable(u32 size, u32 offset, u64 count, u64 elem, u32 align) {
    // Returning early also lets an empty table carry a zero or odd offset. For a filled table,
    // offset 0 would mean the header itself and is refused.
    if (count == 0) return true;
    return offset != 0 && offset % align == 0 && Fits(size, offset, count, elem);
}

// Expects part_offset to be inside the file with room for a Part, as CheckParts has tested. Ranges
// are proven first and the tables read afterwards. The limit for the inner tables is the end of
// the file, not the end of this record.
bool CheckPart(const Model* m, const Part* p, u32 part_offset, u32 size) {
    const u32 rest = size - part_offset;
    // A size that is a multiple of 16 keeps the following record on a quadword, and the lower
    // bound makes the walk in CheckParts move forward.
    if (rest < sizeof(Part) || p->size < sizeof(Part) || p->size > rest || (p->size & 15)) return false;
    // Everything inside the record counts from its start.
    if (p->packet_qwc != 0 && !Fits(rest, p->packet_offset, p->packet_qwc, 16)) return false;
    // Tested even when the packet is empty, so a part with packet_qwc 0 still needs an aligned
    // offset.
    if (p->packet_offset & 15) return false;
    if (!FitsTable(rest, p->cluster_data_offset, p->n_cluster_data, sizeof(ClusterData), 2)) return false;
    if (!FitsTable(rest, p->skeletons_offset, p->n_skeletons, sizeof(u16), 2)) return false;
    if (!FitsTable(rest, p->skeleton_pairs_offset, p->n_skeleton_pairs, sizeof(u16), 2)) return false;
    if (!FitsTable(rest, p->texture_params_offset, 1, sizeof(TextureParam), 8)) return false;
    if (p->bound_offset != 0 && !FitsTable(rest, p->bound_offset, 2, sizeof(zuFVec), 16)) return false;
    if (p->tex_index >= m->n_textures) return false;
    if (p->group_id >= m->n_groups) return false;
    // The pointer may be followed only now that the table's range has been proven.
    const ClusterData* cd = PartClusterDatas(p);
    for (u32 i = 0; i < p->n_cluster_data; i++) {
        // The run src..src + n - 1 must exist: with 16 nodes, src 10 and n 6 ends at node 15 and
        // passes, while n 7 fails.
        if (static_cast<u32>(cd[i].src) + cd[i].n > m->n_cluster_nodes) return false;
    }
    const u16* sk = PartSkeletons(p);
    for (u32 i = 0; i < p->n_skeletons; i++) {
        // These numbers refer to the model's skeletons, so the bound is the header's count and not
        // the part's own n_skeletons.
        if (sk[i] >= m->n_skeletons) return false;
    }
    const u16* pr = PartSkeletonPairs(p);
    for (u32 i = 0; i < p->n_skeleton_pairs; i++) {
        if (pr[i] >= m->n_skeleton_pairs) return false;
    }
    return true;
}

// Walks the back-to-back records. An empty list passes whatever its offset is.
bool CheckParts(const Model* m, u32 size, u32 offset, u32 n) {
    if (n == 0) return true;
    if (offset == 0 || (offset & 15)) return false;
    u32 at = offset;
    for (u32 i = 0; i < n; i++) {
        // The fixed fields must be inside the file before CheckPart reads the record's size from
        // them.
        if (at > size || size - at < sizeof(Part)) return false;
        const Part* p = At<Part>(m, at);
        if (!CheckPart(m, p, at, size)) return false;
        // CheckPart has bounded size between sizeof(Part) and the bytes left, so this step can
        // neither stall nor run past the end of the file.
        at += p->size;
    }
    return true;
}

}  // namespace

// Compares only the upper half of the id; the lower 16 bits may hold anything. It reads the id at
// once, so the pointer must be valid.
int ModelLooksValid(const void* model) { return (M(model)->id >> 16) == 0xFFFF ? 1 : 0; }

// Works from the outside in: header, counts, table ranges, then the indices stored in the tables,
// and the parts last. Each read depends on an earlier range test, so a new check that follows an
// offset belongs after the test of that offset. The base must be 16-byte aligned, because the
// offset alignments tested below mean nothing otherwise.
int ModelCheck(const void* model, u32 size) {
    if (model == nullptr || size < sizeof(Model) || (reinterpret_cast<uintptr_t>(model) & 15)) return 0;
    const Model* m = M(model);
    if (!ModelLooksValid(model)) return 0;
    // Counts beyond these would overflow the work-size arithmetic long
    // before a real file could hold them.
    if (m->n_skeletons > 0x10000 || m->n_groups > 0x10000 || m->n_textures > 0x10000 || m->n_clusters > 0x10000) return 0;
    // This table is optional, so offset 0 passes even with skeletons present; the structure table
    // below gets no such exception.
    if (m->initial_matrices_offset != 0 && !Fits(size, m->initial_matrices_offset, m->n_skeletons, 64)) return 0;
    if (m->relative_matrices_offset != 0 && !Fits(size, m->relative_matrices_offset, m->n_skeletons, 64)) return 0;
    if (m->relative_transes_offset != 0 && !Fits(size, m->relative_transes_offset, m->n_skeletons, 16)) return 0;
    if (!FitsTable(size, m->skeleton_structure_offset, m->n_skeletons, sizeof(s16), 2)) return 0;
    if (!FitsTable(size, m->skeleton_pairs_offset, m->n_skeleton_pairs, sizeof(SkeletonPair), 2)) return 0;
    if (!FitsTable(size, m->default_pcms_offset, m->n_skeleton_pairs, 64, 16)) return 0;
    if (!FitsTable(size, m->textures_offset, m->n_textures, sizeof(u32), 4)) return 0;
    if (!FitsTable(size, m->cluster_nodes_offset, m->n_cluster_nodes, sizeof(DefaultClusterNode), 2)) return 0;
    if (!FitsTable(size, m->clusters_offset, m->n_clusters, sizeof(Cluster), 4)) return 0;
    if (!FitsTable(size, m->func_data_offset, m->n_func_data, sizeof(FuncData), 2)) return 0;
    if (m->hit_offset != 0 && !FitsTable(size, m->hit_offset, 1, sizeof(HitData), 4)) return 0;
    if (m->box_offset != 0 && !FitsTable(size, m->box_offset, 1, sizeof(BoxData), 16)) return 0;
    if (m->hits_offset != 0 && !FitsTable(size, m->hits_offset, m->n_skeletons, sizeof(u32), 4)) return 0;
    // Matrices are sent by reference: they must sit on quadwords.
    if ((m->initial_matrices_offset | m->relative_matrices_offset | m->relative_transes_offset) & 15) return 0;
    if (m->n_skeleton_pairs > 0 && m->n_skeletons == 0) return 0;
    // A draw computes its matrices and cluster nodes in one packet-pool
    // block (ModelAllocCW): a model whose block would exceed the largest
    // one would halt the engine when drawn.
    const u64 common_work = 64ull * m->n_skeletons + 64ull * m->n_skeleton_pairs +
                            16ull * ((static_cast<u64>(m->n_cluster_nodes) + 3) & ~3ull);
    // For example, 100 skeletons, 20 pairs and 10 nodes need 6400 + 1280 + 16 * 12 = 7872 bytes,
    // the nodes being rounded up to a multiple of four. The 64-bit factors keep the sum from
    // wrapping.
    if (common_work > (1u << BUF_MAX_EXPONENT)) return 0;
    const SkeletonPair* pairs = ModelSkeletonPairs(model);
    for (u32 i = 0; i < m->n_skeleton_pairs; i++) {
        if (pairs[i].child_no < 0 || static_cast<u32>(pairs[i].child_no) >= m->n_skeletons) return 0;
    }
    const FuncData* fd = ModelFuncDatas(model);
    for (u32 i = 0; i < m->n_func_data; i++) {
        if (fd[i].skeleton_no < 0 || static_cast<u32>(fd[i].skeleton_no) >= m->n_skeletons) return 0;
    }
    const Cluster* cl = ModelClusters(model);
    for (u32 i = 0; i < m->n_clusters; i++) {
        // The element list must be proven for each cluster before its indices are read in the loop
        // below.
        if (!FitsTable(size, cl[i].element_offset, cl[i].n_nodes, sizeof(ClusterElement), 2)) return 0;
        const ClusterElement* e = ModelClusterElements(model, &cl[i]);
        for (u32 j = 0; j < cl[i].n_nodes; j++) {
            // The index is signed, so negative values are refused before the cast to unsigned.
            if (e[j].index < 0 || static_cast<u32>(e[j].index) >= m->n_cluster_nodes) return 0;
        }
    }
    if (m->hits_offset != 0) {
        // A hit entry: u16 count, then 4-byte records (kind, id, u16 body
        // offset from the entry); each body's size follows from its kind.
        static const u8 body_size[8] = {0, 32, 16, 32, 48, 64, 16, 32};
        const u32* hits = At<u32>(model, m->hits_offset);
        for (u32 i = 0; i < m->n_skeletons; i++) {
            const u32 e = hits[i];
            // Zero marks a skeleton without a hit entry.
            if (e == 0) continue;
            // Room for the u16 count is proven here, before the count is read.
            if (e % 2 != 0 || !Fits(size, e, 1, 2)) return 0;
            const u16 n = *At<u16>(model, e);
            // The 2ull makes the sum 64-bit, so an entry offset near the top of the u32 range
            // cannot wrap to a small one.
            if (!Fits(size, e + 2ull, n, 4)) return 0;
            for (u32 j = 0; j < n; j++) {
                // With e = 0x200 and j = 1, the kind is read at 0x206 and the body offset at
                // 0x208.
                const u8 kind = *At<u8>(model, e + 2 + 4 * j);
                const u16 body = *At<u16>(model, e + 2 + 4 * j + 2);
                // Kind 0 and kinds from 8 up count as having no body, so their body offset goes
                // unchecked.
                const u32 bsize = kind < 8 ? body_size[kind] : 0;
                if (bsize != 0 && ((e + body) % 4 != 0 || !Fits(size, static_cast<u64>(e) + body, 1, bsize))) return 0;
            }
        }
    }
    if (!CheckParts(m, size, m->vu1_parts_offset, m->n_vu1_parts)) return 0;
    if (!CheckParts(m, size, m->vu0_parts_offset, m->n_vu0_parts)) return 0;
    return 1;
}

// Callers must handle null: ModelInitWork, for one, skips its copy then.
zuMat* ModelInitialMatrices(const void* model) {
    const u32 o = M(model)->initial_matrices_offset;
    return o ? At<zuMat>(model, o) : nullptr;
}
zuMat* ModelInitialRelativeMatrices(const void* model) {
    const u32 o = M(model)->relative_matrices_offset;
    return o ? At<zuMat>(model, o) : nullptr;
}
zuFVec* ModelInitialRelativeTranses(const void* model) {
    const u32 o = M(model)->relative_transes_offset;
    return o ? At<zuFVec>(model, o) : nullptr;
}
int ModelNSkeletons(const void* model) { return static_cast<int>(M(model)->n_skeletons); }
int ModelNTextures(const void* model) { return static_cast<int>(M(model)->n_textures); }
int ModelNClusters(const void* model) { return static_cast<int>(M(model)->n_clusters); }
int ModelNGroups(const void* model) { return static_cast<int>(M(model)->n_groups); }
// Has no null result: with offset 0 this is the header's own address, so look at ModelNSkeletons
// before reading.
s16* ModelSkeletonStructure(const void* model) { return At<s16>(model, M(model)->skeleton_structure_offset); }

// Without hit data a model gets radius 160 and, from the next two functions, a Y range of -1000 to
// 0.
float ModelHitRadius(const void* model) {
    const HitData* h = Hit(model);
    return h ? h->radius : 160.0f;
}
float ModelHitYMin(const void* model) {
    const HitData* h = Hit(model);
    return h ? h->y_min : -1000.0f;
}
float ModelHitYMax(const void* model) {
    const HitData* h = Hit(model);
    return h ? h->y_max : 0.0f;
}

// An empty table may carry any offset, so the pointer means something only when ModelNTextures is
// above 0.
u32* ModelTextures(const void* model) { return At<u32>(model, M(model)->textures_offset); }

// Linear search; if a number is listed twice, the lower index wins. The result is the same kind of
// index that Part::tex_index holds.
int ModelTextureIndex(const void* model, u32 texno) {
    const u32* t = ModelTextures(model);
    const int n = ModelNTextures(model);
    for (int i = 0; i < n; i++) {
        if (t[i] == texno) return i;
    }
    return -1;
}

int ModelExistTexture(const void* model, u32 texno) { return ModelTextureIndex(model, texno) >= 0 ? 1 : 0; }

// Tells whether a part that uses texno belongs to a group that is currently drawn. The table
// lookup first saves walking both part lists for a texture the model does not have.
int ModelExistTextureEnableGroup(const void* model, ModelWork* work, u32 texno) {
    if (!ModelExistTexture(model, texno)) return 0;
    const u32* t = ModelTextures(model);
    Part* p = ModelVu1Parts(model);
    // The loop step runs before the i < n test, so after the last part p points just past it, but
    // is not read there.
    for (int i = 0, n = ModelNVu1Parts(model); i < n; i++, p = ModelNextPart(p)) {
        if (ModelWorkGroupDrawFlag(work, p->group_id) && t[p->tex_index] == texno) return 1;
    }
    p = ModelVu0Parts(model);
    for (int i = 0, n = ModelNVu0Parts(model); i < n; i++, p = ModelNextPart(p)) {
        if (ModelWorkGroupDrawFlag(work, p->group_id) && t[p->tex_index] == texno) return 1;
    }
    return 0;
}

// Takes the first part of the group, with the VU1 list searched before the VU0 list, so a group
// with several textures reports only one. The 0 for a group without parts looks the same as a
// texture numbered 0.
u32 ModelGetGroupTexture(const void* model, int group_id) {
    const u32* t = ModelTextures(model);
    Part* p = ModelVu1Parts(model);
    for (int i = 0, n = ModelNVu1Parts(model); i < n; i++, p = ModelNextPart(p)) {
        if (p->group_id == group_id) return t[p->tex_index];
    }
    p = ModelVu0Parts(model);
    for (int i = 0, n = ModelNVu0Parts(model); i < n; i++, p = ModelNextPart(p)) {
        if (p->group_id == group_id) return t[p->tex_index];
    }
    return 0;
}

SkeletonPair* ModelSkeletonPairs(const void* model) { return At<SkeletonPair>(model, M(model)->skeleton_pairs_offset); }
zuMat* ModelDefaultPcms(const void* model) { return At<zuMat>(model, M(model)->default_pcms_offset); }
int ModelNSkeletonPairs(const void* model) { return static_cast<int>(M(model)->n_skeleton_pairs); }
int ModelNClusterNodes(const void* model) { return static_cast<int>(M(model)->n_cluster_nodes); }
DefaultClusterNode* ModelClusterNodes(const void* model) {
    return At<DefaultClusterNode>(model, M(model)->cluster_nodes_offset);
}
Cluster* ModelClusters(const void* model) { return At<Cluster>(model, M(model)->clusters_offset); }
// The element offset counts from the model header, not from the cluster record, which is why both
// are passed.
ClusterElement* ModelClusterElements(const void* model, const Cluster* cluster) {
    return At<ClusterElement>(model, cluster->element_offset);
}
int ModelNVu1Parts(const void* model) { return static_cast<int>(M(model)->n_vu1_parts); }
int ModelNVu0Parts(const void* model) { return static_cast<int>(M(model)->n_vu0_parts); }
Part* ModelVu1Parts(const void* model) { return At<Part>(model, M(model)->vu1_parts_offset); }
Part* ModelVu0Parts(const void* model) { return At<Part>(model, M(model)->vu0_parts_offset); }
// Does not know where the list ends; the caller counts parts with ModelNVu1Parts or
// ModelNVu0Parts.
Part* ModelNextPart(const Part* part) { return At<Part>(part, part->size); }
// A box can be missing in two ways, a zero offset or a zero word in the first corner, and both
// give null.
BoxData* ModelBox(const void* model) {
    const u32 o = M(model)->box_offset;
    if (o == 0) return nullptr;
    BoxData* b = At<BoxData>(model, o);
    // The data stores 1.0 in the first corner's w when the box is present:
    // test the word, not the float.
    u32 w;
    std::memcpy(&w, &b->pos[0].w, sizeof(w));
    return w != 0 ? b : nullptr;
}
FuncData* ModelFuncDatas(const void* model) { return At<FuncData>(model, M(model)->func_data_offset); }
int ModelNFuncDatas(const void* model) { return static_cast<int>(M(model)->n_func_data); }

u32* PartPacket(const Part* part) { return At<u32>(part, part->packet_offset); }
ClusterData* PartClusterDatas(const Part* part) { return At<ClusterData>(part, part->cluster_data_offset); }
u16* PartSkeletons(const Part* part) { return At<u16>(part, part->skeletons_offset); }
u16* PartSkeletonPairs(const Part* part) { return At<u16>(part, part->skeleton_pairs_offset); }
TextureParam* PartTextureParam(const Part* part) { return At<TextureParam>(part, part->texture_params_offset); }
zuFVec* PartBound(const Part* part) { return part->bound_offset ? At<zuFVec>(part, part->bound_offset) : nullptr; }

// Layout of the block: fields, the byte arrays, padding to 4, the word
// arrays, padding to 64 from the block start, then the matrices.
namespace {
// Byte offsets from the start of the block, with size as the total. Keeping them in one record
// lets the size and the pointers come from a single calculation.
struct WorkLayout {
    int group_draw, group_flash, texmat_flags, textures, cluts, weights, matrices, texture_matrices, size;
};
// Array order and padding are decided only here, so a new per-instance array needs its place in
// this chain and a pointer in ModelInitWork.
WorkLayout Layout(const void* model) {
    const Model* m = M(model);
    const int ng = static_cast<int>(m->n_groups), nt = static_cast<int>(m->n_textures);
    const int nc = static_cast<int>(m->n_clusters), ns = static_cast<int>(m->n_skeletons);
    WorkLayout l;
    l.group_draw = MODEL_WORK_FIELDS_SIZE;
    l.group_flash = l.group_draw + ng;
    l.texmat_flags = l.group_flash + ng;
    // Rounds up to 4 for the u32 arrays. With 2 groups and 3 textures the byte arrays take 2 + 2 +
    // 3 = 7 bytes, so textures starts 8 bytes after the fields.
    l.textures = (l.texmat_flags + nt + 3) & ~3;
    l.cluts = l.textures + 4 * nt;
    l.weights = l.cluts + 4 * nt;
    // The rounding is relative to the block, so the matrices land on 64-byte addresses only if the
    // block itself starts on one.
    l.matrices = (l.weights + 4 * nc + 63) & ~63;
    l.texture_matrices = l.matrices + 64 * ns;
    l.size = l.texture_matrices + 64 * nt;
    return l;
}
}  // namespace

// Depends only on the model's counts, so every instance of one model needs the same amount.
int ModelWorkSize(const void* model) { return Layout(model).size; }

// The caller supplies a block of at least ModelWorkSize bytes; nothing is allocated here. The
// stored pointers lead back into this same block, so a plain byte copy to another address would
// still refer to the old one. Running it again returns the instance to its starting state.
void ModelInitWork(const void* model, ModelWork* work) {
    const WorkLayout l = Layout(model);
    char* base = reinterpret_cast<char*>(work);
    const int ng = ModelNGroups(model), nt = ModelNTextures(model), nc = ModelNClusters(model);
    const int ns = ModelNSkeletons(model);
    work->id = MODEL_WORK_ID;
    work->group_draw_flags = reinterpret_cast<u8*>(base + l.group_draw);
    work->group_flash_flags = reinterpret_cast<u8*>(base + l.group_flash);
    work->texture_matrix_flags = reinterpret_cast<u8*>(base + l.texmat_flags);
    work->textures = reinterpret_cast<u32*>(base + l.textures);
    work->cluts = reinterpret_cast<u32*>(base + l.cluts);
    work->cluster_weights = reinterpret_cast<float*>(base + l.weights);
    work->matrices = reinterpret_cast<zuMat*>(base + l.matrices);
    work->texture_matrices = reinterpret_cast<zuMat*>(base + l.texture_matrices);
    // All groups start out drawn, and none flashing.
    std::memset(work->group_draw_flags, 1, ng);
    std::memset(work->group_flash_flags, 0, ng);
    std::memset(work->texture_matrix_flags, 0, nt);
    std::memset(work->textures, 0, 4 * nt);
    std::memset(work->cluts, 0, 4 * nt);
    for (int i = 0; i < nc; i++) work->cluster_weights[i] = 0.0f;
    // If the file has no initial matrices, this array keeps whatever the block held before, and
    // the caller has to fill it.
    if (const zuMat* init = ModelInitialMatrices(model)) std::memcpy(work->matrices, init, 64 * ns);
    for (int i = 0; i < nt; i++) work->texture_matrices[i] = zu_unit_matrix;
    work->clip_info = 0;
    work->draw_hook = nullptr;
    work->draw_hook_data = nullptr;
    // Sets all 128 equipment bits.
    for (u32& w : work->equipment_flag) w = 0xFFFFFFFFu;
    work->flash_color = {1.0f, 1.0f, 1.0f, 1.0f};
    work->lighting_for_part = 0;
    work->light_check_callback = nullptr;
}

u32 ModelWorkClipInfo(const ModelWork* work) { return work->clip_info; }
zuMat* ModelWorkMatrices(const ModelWork* work) { return work->matrices; }
// Matrix 0 stands for the top skeleton, so this is the same address as ModelWorkMatrices.
zuMat* ModelWorkTopSkeletonMatrix(const ModelWork* work) { return work->matrices; }
float* ModelWorkClusterWeights(const ModelWork* work) { return work->cluster_weights; }
zuFVec* ModelWorkFlashColor(ModelWork* work) { return &work->flash_color; }
// Only the data pointer is kept, so what it points to must live as long as the hook is set. The
// hook and its data are replaced together.
void ModelWorkSetDrawHook(ModelWork* work, ModelDrawHookType hook, void* data) {
    work->draw_hook = hook;
    work->draw_hook_data = data;
}
void ModelWorkSetLightCheckCallback(ModelWork* work, int lighting_for_part, ModelLightCheckType func) {
    work->lighting_for_part = lighting_for_part;
    work->light_check_callback = func;
}
// The id is not checked and must be below the model's n_groups. The flash flags follow directly in
// memory, so with 2 groups an id of 2 would read the flash flag of group 0.
int ModelWorkGroupDrawFlag(const ModelWork* work, int id) { return work->group_draw_flags[id]; }
void ModelWorkSetGroupDrawFlag(ModelWork* work, int id, int flag) { work->group_draw_flags[id] = static_cast<u8>(flag); }
int ModelWorkGroupFlashFlag(const ModelWork* work, int id) { return work->group_flash_flags[id]; }
void ModelWorkSetGroupFlashFlag(ModelWork* work, int id, int flag) { work->group_flash_flags[id] = static_cast<u8>(flag); }

// Empties the table for all models, so it has to run before functions are registered.
void ModelFuncInit() { std::memset(&model_file_work, 0, sizeof(model_file_work)); }

// An id outside the table is dropped without a message. Setting a slot again replaces its
// function, and null clears it.
void ModelSetFuncInternal(int id, ModelFuncType func) {
    if (id < 0 || id >= MODEL_N_FUNCS) return;
    model_file_work.funcs[id] = func;
}
void ModelSetFunc(int id, ModelFuncType func) { ModelSetFuncInternal(id, func); }
// Null covers both an id out of range and an empty slot. Function ids in a file are not checked by
// ModelCheck, so this range test is what keeps them inside the table.
ModelFuncType ModelFunc(int id) {
    if (id < 0 || id >= MODEL_N_FUNCS) return nullptr;
    return model_file_work.funcs[id];
}

// Returns the first match when several entries share an id, and -1 when there is none. Skeleton 0
// is a valid answer, so test for a negative value.
int ModelFuncSkeletonNo(const void* model, int func_id) {
    const FuncData* fd = ModelFuncDatas(model);
    for (int i = 0, n = ModelNFuncDatas(model); i < n; i++) {
        if (fd[i].func_id == func_id) return fd[i].skeleton_no;
    }
    return -1;
}

// The result points at the live matrix inside the work block, so it follows later changes and
// lasts only as long as the block.
zuMat* ModelFuncMatrix(const void* model, ModelWork* work, int func_id) {
    const int no = ModelFuncSkeletonNo(model, func_id);
    return no < 0 ? nullptr : &work->matrices[no];
}

// Runs through the entries in file order and calls a function once per entry, so an id listed for
// two skeletons runs twice. Entries without a registered function are skipped. What the functions
// return is ignored, and the result is always 0.
int ModelExecFunc(const void* model, ModelWork* work, void* data) {
    const FuncData* fd = ModelFuncDatas(model);
    for (int i = 0, n = ModelNFuncDatas(model); i < n; i++) {
        if (ModelFuncType f = ModelFunc(fd[i].func_id)) f(const_cast<void*>(model), work, fd[i].skeleton_no, data);
    }
    return 0;
}
