// Model and cluster-animation file builder, shared by tools/mkmodel.cpp and
// the tests. Writes the byte layouts the engine reads in place; the part
// packets use the VIF encoding described in docs/models.md; the bodies are in
// tools/lib/model_builder.cpp.
#pragma once
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/g_cloth.h"
#include "src/game/g_eye.h"
#include "src/map3d/clani.h"
#include "src/sys/s_model.h"

namespace mk {

struct Node {
    int x = 0, y = 0, z = 0;              // position, 4 fraction bits
    int nx = 0, ny = 0, nz = 4096;        // normal, 12 fraction bits
    int w0 = 4096, w1 = 0, w2 = 0, w3 = 0; // blend weights, 12 fraction bits
    int s = 0, t = 0;                     // texture coordinates, 12 fraction bits
};

struct PartDesc {
    int kind = 0;                         // skinning kind of the one node group
    std::vector<Node> nodes;
    std::vector<int> strip;               // node indices; negative = -(index + 1) with the no-triangle flag
    std::vector<u16> skeletons;
    std::vector<u16> pairs;
    std::vector<ClusterData> cluster_data;  // dst given as a node index, turned into an address
    u32 tex_index = 0;
    u8 group_id = 0;
    u8 shading_type = 0;
    u8 equipment_id = 0;
    u8 backclip = 0;
    u8 specular_pos = 0;
    u8 alpha_type = 0;
    float reflection = 0.0f;
    bool has_bound = false;
    zuFVec bound[2] = {};
    zuFVec diffuse = {128.0f, 128.0f, 128.0f, 128.0f};
    zuFVec ambient = {0.0f, 0.0f, 0.0f, 0.0f};
    TextureParam texture_param = {0, 0x60};
};

struct ModelDesc {
    u32 id = 0xFFFF0001u;
    u32 revision = 6;
    std::vector<zuMat> initial;           // bind-pose matrices, one per skeleton
    std::vector<s16> parents;
    std::vector<SkeletonPair> pairs;
    std::vector<zuMat> pcms;
    std::vector<u32> textures;
    u32 n_groups = 1;
    std::vector<DefaultClusterNode> cluster_nodes;
    std::vector<std::vector<ClusterElement>> clusters;
    std::vector<FuncData> funcs;
    bool has_hit = false;
    HitData hit = {};
    bool has_box = false;
    zuFVec box_min = {}, box_max = {};
    std::vector<PartDesc> vu1_parts;
    std::vector<PartDesc> vu0_parts;
};

zuMat Unit();

zuMat Translate(float x, float y, float z);

class ModelBytes {
public:
    std::vector<u8> data;
    u32 Size() const { return static_cast<u32>(data.size()); }
    void Align(u32 a) {
        while (data.size() % a) data.push_back(0);
    }
    template <class T>
    u32 Put(const T& v) {
        const u32 at = Size();
        data.resize(data.size() + sizeof(T));
        std::memcpy(&data[at], &v, sizeof(T));
        return at;
    }
    template <class T>
    u32 PutAll(const std::vector<T>& v, u32 align) {
        if (v.empty()) return 0;
        Align(align);
        const u32 at = Size();
        for (const T& x : v) Put(x);
        return at;
    }
    void PutBytes(const std::vector<u8>& v) { data.insert(data.end(), v.begin(), v.end()); }
    template <class T>
    T* At(u32 offset) {
        return reinterpret_cast<T*>(&data[offset]);
    }
};

// Part buffer in quadwords (see docs/models.md for its layout) and the
// packet that builds it.
struct PartBuffer {
    std::vector<u32> words;               // 4 per quadword
    u32 nodes_top = 0, nodes_end = 0, strip_top = 0, strip_end = 0;
    u32 n_headers = 1;
    u32 data_skeletons = 0, data_pairs = 0;
    u32 total_qw = 0;                     // buffer plus matrices
};

PartBuffer MakePartBuffer(const PartDesc& p);

class Vif {
public:
    std::vector<u32> w;
    void Code(u32 c) { w.push_back(c); }
    // UNPACK codes sit last in their quadword so their data is aligned.
    void Unpack(u32 cmd, u32 addr, const u32* qw, u32 nqw) {
        while (w.size() % 4 != 3) w.push_back(0);
        w.push_back(cmd | ((nqw & 0xFF) << 16) | 0x8000 | addr);
        w.insert(w.end(), qw, qw + 4 * nqw);
    }
    void Pad() {
        while (w.size() % 4) w.push_back(0);
    }
};

constexpr u32 UNPACK_V4_32 = 0x6C000000u;
constexpr u32 UNPACK_V4_32_MASKED = 0x7C000000u;

std::vector<u32> MakePartPacket(const PartBuffer& b);

u32 PutPart(ModelBytes& f, const PartDesc& p, const ModelDesc&);

// Parts whose buffer would reach the vector units' reserved areas are
// refused: 0x18A on VU1, 0xF0 (the parameter blocks) on VU0.
bool PartFits(const PartDesc& p, bool vu0);

std::vector<u8> BuildModel(const ModelDesc& d);

// A textured quad of side 2 * half (file units), as a two-triangle strip.
PartDesc Quad(int half, u32 tex_index, u8 group_id);

// A box standing on y = 0 (up is -y): half widths hx, hz and the height,
// in file units; five faces (no bottom), each a textured quad of its own
// strip with its outward normal and the whole texture.
PartDesc BoxPart(int hx, int height, int hz, u32 tex_index);

// A horizontal board at y = 0 of nx x nz cells `cell` units a side from
// (x0, z0), facing up: one textured quad a cell, the texture once a cell.
// A part holds at most 22 cells (PartFits).
PartDesc BoardPart(int nx, int nz, int cell, int x0, int z0, u32 tex_index);

// Lambert shading with the part's colour for the direct light and as much
// again for the scene's ambient: a part that is not lit this way keeps the
// colour skinning gives it, zero for plain nodes, and draws black.
void LitPart(PartDesc& p);

// A 32-bit texture as archive entry `entry_no` (kind 2, registered when its
// archive arrives) of w x h texels (sizes of at most 512) given by
// texel(x, y) as 0xAABBGGRR. A model or grid texture number that names no
// loaded texture samples whatever video memory holds at address 0.
CdDarEntry TexEntry(u32 entry_no, u32 tex_no, int w, int h, const std::function<u32(int, int)>& texel);

// A model texture: 32 x 32 texels of `fill` (0xBBGGRR), brightest at the
// top, inside a two-texel frame of `edge`.
CdDarEntry ModelTexEntry(u32 entry_no, u32 tex_no, u32 fill, u32 edge);

// (a) one bone, one textured VU1 quad, one texture, a box.
ModelDesc QuadModel();

// (b) 300 bones in a chain with 10 skinning pairs, no parts.
ModelDesc BigSkeletonModel();

// (c) one cluster of one element moving node 3 by (16, 0, 0) file units.
ModelDesc ClusterModel();

// (d) two groups: a VU1 quad in group 0, a VU0 quad in group 1.
ModelDesc TwoGroupModel();

// Cluster animation file: keys[c] = (frame, weight) pairs of cluster c.
std::vector<u8> BuildClusterAnime(u16 n_frames, u16 revision,
                                  const std::vector<std::vector<Element1>>& keys);

// ---- characters with a face and cloth ----

// A cape character: bone 0 the root at the origin; column c of u hangs from
// bone 1 + c * (v - 1) at (2c, 0, 0) down to row v - 2, one unit per row (+y
// is down); then the right and left heels (attach points 5 and 6) at
// (1, 4, 0) and (-1, 5, 0). Five groups, the eye textures 0x2000 and 0x2001 and a
// one-quad part in group 0.
ModelDesc CapeModel(int u, int v);

struct ClothObjectDesc {
    s16 u = 1, v = 2, type = CS_OBJTYPE_OPEN;
    u16 col_flag = 1, init_flag = 1;
    std::vector<u16> entries;   // u x v, column by column
    std::vector<float> ends;    // u end lengths
    CL_OBJPARM parm = {0.0f, 98.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f, 50.0f, 20.0f,
                       1.0f, 0.0f, 0.5f, 1.0f};
};

struct ClothDesc {
    std::vector<ClothObjectDesc> objects;
    std::vector<CL_COL> cols;
    std::vector<CL_CTRL> ctrls;
};

// The object of a CapeModel(u, v): rows above the last name the column's
// bones; the last row has no control point.
ClothObjectDesc CapeObject(int u, int v, int type);

// The cloth parameter block: header, objects (entries, 2 pad bytes when
// u x v is even, end lengths, parameters), shapes, control points.
std::vector<u8> BuildClothParam(const ClothDesc& d);

std::vector<u8> CapeCloth();

// The face record of a CapeModel: eye textures 0x2000 + i, groups 0 to 2
// named by mask bits 1 to 3, the head on bone 1, the shield group 3; group 4
// is named by no bit.
EYE_TEX CapeEyeTex();

std::vector<u8> EyeTexBytes(const EYE_TEX& e);

}  // namespace mk
