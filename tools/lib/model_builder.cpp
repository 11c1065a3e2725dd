// Model and cluster-animation file builder (tools/lib/model_builder.h).
#include "tools/lib/model_builder.h"

#include "tools/lib/tex_builder.h"

namespace mk {

zuMat Unit() {
    zuMat m = {};
    for (int i = 0; i < 4; i++) m.m[i][i] = 1.0f;
    return m;
}

// Vectors count as rows here, so the offset goes in row 3 of the matrix and not in its last
// column. The other rows stay those of Unit.
zuMat Translate(float x, float y, float z) {
    zuMat m = Unit();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Lays the part out as an image of VU memory, counted in quadwords: two quadwords of globals, two
// for each header, four for each node, the end-mark slot, the strip, then room for the matrices.
// If n_headers is 1, a Quad part has its nodes at 4 to 20, its strip at 24 to 25, its one skeleton
// matrix at 25 and a total_qw of 29. Only the first header is filled; further ones stay zero.
PartBuffer MakePartBuffer(const PartDesc& p) {
    PartBuffer b;
    const u32 n = static_cast<u32>(p.nodes.size());
    b.nodes_top = 2 + 2 * b.n_headers;
    b.nodes_end = b.nodes_top + 4 * n;
    b.strip_top = b.nodes_end + 4;        // after the end-mark slot
    // Strip entries go four to a quadword, so the count is rounded up: 5 entries take 8 slots, two
    // quadwords. The slots left over get the padding value below.
    const u32 n_entries = (static_cast<u32>(p.strip.size()) + 3) & ~3u;
    b.strip_end = b.strip_top + n_entries / 4;
    b.data_skeletons = b.strip_end;
    b.data_pairs = b.data_skeletons + 4 * static_cast<u32>(p.skeletons.size());
    b.total_qw = b.data_pairs + 4 * static_cast<u32>(p.pairs.size());
    // The image stops at the end of the strip. The matrices have addresses and count in total_qw,
    // but hold no data here, so MakePartPacket does not upload them.
    b.words.assign(4 * b.strip_end, 0);
    u32* w = b.words.data();
    w[0] = b.n_headers;
    w[2] = b.nodes_top;
    w[3] = b.nodes_end;
    w[6] = b.strip_top;
    w[7] = b.strip_end;
    u32* h = w + 8;
    h[0] = n;
    h[1] = 2 * static_cast<u32>(p.kind);
    h[2] = b.nodes_top;
    h[3] = b.nodes_end;
    h[4] = b.data_skeletons;
    // The last three words of the header step through the pair matrices, one matrix (four
    // quadwords) apart. They are set the same way even if the part has fewer than three pairs.
    for (int i = 0; i < 3; i++) h[5 + i] = b.data_pairs + 4 * static_cast<u32>(i);
    for (u32 i = 0; i < n; i++) {
        const Node& nd = p.nodes[i];
        // A node is four quadwords: position, normal, weights and texture coordinates. Strip
        // entries and the cluster data in PutPart rely on this step of 4.
        s32* d = reinterpret_cast<s32*>(w + 4 * (b.nodes_top + 4 * i));
        d[0] = nd.x, d[1] = nd.y, d[2] = nd.z, d[3] = 0;
        d[4] = nd.nx, d[5] = nd.ny, d[6] = nd.nz, d[7] = 0;
        d[8] = nd.w0, d[9] = nd.w1, d[10] = nd.w2, d[11] = nd.w3;
        d[12] = nd.s, d[13] = nd.t, d[14] = 0, d[15] = 0;
    }
    for (u32 i = 0; i < n_entries; i++) {
        u32 e = b.nodes_top | 0x8000;     // padding: flagged, at node 0
        if (i < p.strip.size()) {
            const int s = p.strip[i];
            // A negative strip value -k - 1 stands for node k with bit 15 set; the extra 1 lets
            // node 0 be flagged too. With nodes_top at 4, the value 2 becomes 12, and -2 becomes
            // node 1 at 8, flagged as 0x8008.
            e = s >= 0 ? b.nodes_top + 4 * static_cast<u32>(s) : (b.nodes_top + 4 * static_cast<u32>(-s - 1)) | 0x8000;
        }
        w[4 * b.strip_top + i] = e;
    }
    return b;
}

// Uploads the image twice. The first pass writes it all as it stands; the second rewrites only the
// quadwords that hold addresses, with the VIF's row registers added, which moves them to wherever
// the buffer lies. The packet does not set the row registers, so they must hold the base address
// before it runs.
std::vector<u32> MakePartPacket(const PartBuffer& b) {
    Vif v;
    const u32* w = b.words.data();
    const u32 nqw = static_cast<u32>(b.words.size() / 4);
    v.Code(0x01000101);                   // STCYCL 1,1
    v.Code(0x05000000);                   // STMOD 0
    // One UNPACK can carry at most 256 quadwords, so a longer image goes up in slices: 300
    // quadwords become 256 at address 0 and 44 at address 256.
    for (u32 a = 0; a < nqw; a += 256) {
        const u32 n = nqw - a < 256 ? nqw - a : 256;
        v.Unpack(UNPACK_V4_32, a, w + 4 * a, n);
    }
    v.Code(0x05000001);                   // STMOD 1: data + row
    v.Code(0x20000000);                   // STMASK: x, y protected
    // Two mask bits for each field, the same in all four rows: x and y are 3 (write protected), z
    // and w are 0 (written). The counts in x and y thus keep their values from the first pass,
    // while the addresses in z and w get the row added.
    v.Code(0x0F0F0F0F);
    v.Unpack(UNPACK_V4_32_MASKED, 0, w, 2);
    std::vector<u32> q0, q1;
    // The two quadwords of a header need different treatment: the first mixes counts with
    // addresses and goes up masked, the second holds four addresses and goes up whole. They are
    // gathered apart so that each kind takes a single UNPACK.
    for (u32 g = 0; g < b.n_headers; g++) {
        q0.insert(q0.end(), w + 4 * (2 + 2 * g), w + 4 * (3 + 2 * g));
        q1.insert(q1.end(), w + 4 * (3 + 2 * g), w + 4 * (4 + 2 * g));
    }
    v.Code(0x01000102);                   // STCYCL 2,1: every other quadword
    v.Unpack(UNPACK_V4_32_MASKED, 2, q0.data(), b.n_headers);
    v.Unpack(UNPACK_V4_32, 3, q1.data(), b.n_headers);
    // Back to consecutive writes before the strip, or its quadwords would land on every other
    // address. Each strip entry is a node address, so the strip is moved as well; bit 15 survives
    // as long as the sums stay below 0x8000.
    v.Code(0x01000101);
    v.Unpack(UNPACK_V4_32, b.strip_top, w + 4 * b.strip_top, b.strip_end - b.strip_top);
    // Ends the adding of the row, so that data unpacked after this packet is not shifted.
    v.Code(0x05000000);
    v.Pad();
    return v.w;
}

// Appends one part and returns its offset in the file. A blank Part holds the place while the data
// behind it is written, and the filled one is copied over it at the end. The offsets kept in it
// count from the part's own start, not from the start of the file.
u32 PutPart(ModelBytes& f, const PartDesc& p, const ModelDesc&) {
    const PartBuffer buf = MakePartBuffer(p);
    const std::vector<u32> packet = MakePartPacket(buf);
    f.Align(16);
    const u32 at = f.Size();
    Part part = {};
    f.Put(part);
    Part tmp = {};
    tmp.texture_params_offset = f.Size() - at;
    f.Put(p.texture_param);
    if (p.has_bound) {
        tmp.bound_offset = f.Size() - at;
        f.Put(p.bound[0]);
        f.Put(p.bound[1]);
    }
    f.Align(16);
    tmp.packet_offset = f.Size() - at;
    tmp.packet_qwc = static_cast<u32>(packet.size() / 4);
    f.PutAll(packet, 16);
    if (!p.skeletons.empty()) tmp.skeletons_offset = f.PutAll(p.skeletons, 2) - at;
    if (!p.pairs.empty()) tmp.skeleton_pairs_offset = f.PutAll(p.pairs, 2) - at;
    if (!p.cluster_data.empty()) {
        std::vector<ClusterData> cd = p.cluster_data;
        // The description gives dst as a node index, the file wants the quadword address of that
        // node: with nodes_top at 4, node 2 becomes 12. The change is made on a copy, as the
        // description is const.
        for (ClusterData& c : cd) c.dst = static_cast<u16>(buf.nodes_top + 4 * c.dst);
        tmp.cluster_data_offset = f.PutAll(cd, 2) - at;
    }
    f.Align(16);
    // Taken after the alignment, so a part's start plus its size is the start of the part written
    // next. BuildModel stores only the first part's offset of each list, so the later ones are
    // reached through this size.
    tmp.size = f.Size() - at;
    tmp.type = 0;
    // The number of entries in the description, without the padding that fills the last quadword.
    tmp.strip_length = static_cast<u32>(p.strip.size());
    tmp.n_cluster_data = static_cast<u32>(p.cluster_data.size());
    tmp.n_skeletons = static_cast<u32>(p.skeletons.size());
    tmp.n_skeleton_pairs = static_cast<u32>(p.pairs.size());
    tmp.data_skeletons_offset = buf.data_skeletons;
    tmp.data_skeleton_pairs_offset = buf.data_pairs;
    tmp.tex_index = p.tex_index;
    tmp.shading_type = p.shading_type;
    tmp.specular_pos = p.specular_pos;
    tmp.equipment_id = p.equipment_id;
    tmp.group_id = p.group_id;
    tmp.backclip = p.backclip;
    tmp.alpha_type = p.alpha_type;
    tmp.phong_param_a = 1.0f;
    tmp.phong_param_b = 0.0f;
    tmp.blinn_param = 1.0f;
    tmp.reflection = p.reflection;
    tmp.diffuse = p.diffuse;
    tmp.ambient = p.ambient;
    tmp.specular = {128.0f, 128.0f, 128.0f, 128.0f};
    std::memcpy(&f.data[at], &tmp, sizeof(tmp));
    return at;
}

// The limit is 240 quadwords for VU0 and 394 for VU1, matrices included. A quad of its own costs
// 17 (16 for nodes, 1 for strip), so with one header and one skeleton a part takes 12 + 17 per
// quad: 22 quads make 386 and fit VU1, 23 make 403 and do not. PutPart does not test this itself.
bool PartFits(const PartDesc& p, bool vu0) {
    return MakePartBuffer(p).total_qw <= (vu0 ? 0xF0u : 0x18Au);
}

// Writes a blank header, appends each table while noting its offset from the start of the file,
// and copies the finished header over the blank one last. Only then is the file complete.
std::vector<u8> BuildModel(const ModelDesc& d) {
    ModelBytes f;
    f.Put(Model{});
    Model h = {};
    h.id = d.id;
    h.revision = d.revision;
    h.n_skeletons = static_cast<u32>(d.initial.size());
    h.initial_matrices_offset = f.PutAll(d.initial, 16);
    std::vector<s16> parents = d.parents;
    // The parent table must have one entry per skeleton: missing ones become -1, no parent, and
    // surplus ones are cut.
    parents.resize(d.initial.size(), -1);
    h.skeleton_structure_offset = f.PutAll(parents, 2);
    h.n_skeleton_pairs = static_cast<u32>(d.pairs.size());
    h.skeleton_pairs_offset = f.PutAll(d.pairs, 2);
    h.default_pcms_offset = f.PutAll(d.pcms, 16);
    h.n_textures = static_cast<u32>(d.textures.size());
    h.textures_offset = f.PutAll(d.textures, 4);
    h.n_groups = d.n_groups;
    h.n_cluster_nodes = static_cast<u32>(d.cluster_nodes.size());
    h.cluster_nodes_offset = f.PutAll(d.cluster_nodes, 2);
    h.n_clusters = static_cast<u32>(d.clusters.size());
    if (!d.clusters.empty()) {
        f.Align(4);
        h.clusters_offset = f.Size();
        // The Cluster records must lie side by side, so all are reserved before the first element
        // list is written. Each is then filled in as its list lands; an empty cluster keeps
        // element offset 0.
        for (size_t i = 0; i < d.clusters.size(); i++) f.Put(Cluster{});
        for (size_t i = 0; i < d.clusters.size(); i++) {
            const u32 e = d.clusters[i].empty() ? 0 : f.PutAll(d.clusters[i], 4);
            // Fetched anew after PutAll, since appending can move the file's storage and leave an
            // older pointer dangling. The step of 8 has to match the size of Cluster.
            Cluster* c = f.At<Cluster>(h.clusters_offset + 8 * static_cast<u32>(i));
            c->n_nodes = static_cast<u32>(d.clusters[i].size());
            c->element_offset = e;
        }
    }
    h.n_func_data = static_cast<u32>(d.funcs.size());
    h.func_data_offset = f.PutAll(d.funcs, 2);
    if (d.has_hit) {
        f.Align(4);
        h.hit_offset = f.Put(d.hit);
    }
    if (d.has_box) {
        f.Align(16);
        h.box_offset = f.Size();
        // The bits of k choose the corner: bit 0 for x, bit 1 for y, bit 2 for z, set meaning the
        // maximum. Corner 5 is thus maximum x, minimum y, maximum z.
        for (int k = 0; k < 8; k++) {
            zuFVec c = {(k & 1) ? d.box_max.x : d.box_min.x, (k & 2) ? d.box_max.y : d.box_min.y,
                        (k & 4) ? d.box_max.z : d.box_min.z, 1.0f};
            f.Put(c);
        }
    }
    h.n_vu1_parts = static_cast<u32>(d.vu1_parts.size());
    for (size_t i = 0; i < d.vu1_parts.size(); i++) {
        const u32 at = PutPart(f, d.vu1_parts[i], d);
        if (i == 0) h.vu1_parts_offset = at;
    }
    h.n_vu0_parts = static_cast<u32>(d.vu0_parts.size());
    for (size_t i = 0; i < d.vu0_parts.size(); i++) {
        const u32 at = PutPart(f, d.vu0_parts[i], d);
        if (i == 0) h.vu0_parts_offset = at;
    }
    f.Align(16);
    std::memcpy(&f.data[0], &h, sizeof(h));
    return f.data;
}

// A square in the xy plane facing +z, with positions in sixteenths of a unit and 4096 as 1.0 for
// normals, weights and texture coordinates: half 50 puts the corners at 800. The bounds are floats
// in whole units and are not scaled.
PartDesc Quad(int half, u32 tex_index, u8 group_id) {
    PartDesc p;
    const int h = half * 16;
    p.nodes = {{-h, -h, 0, 0, 0, 4096, 4096, 0, 0, 0, 0, 0},
               {h, -h, 0, 0, 0, 4096, 4096, 0, 0, 0, 4096, 0},
               {-h, h, 0, 0, 0, 4096, 4096, 0, 0, 0, 0, 4096},
               {h, h, 0, 0, 0, 4096, 4096, 0, 0, 0, 4096, 4096}};
    p.strip = {-1, -2, 2, 3};
    p.skeletons = {0};
    p.tex_index = tex_index;
    p.group_id = group_id;
    p.has_bound = true;
    p.bound[0] = {-static_cast<float>(half), -static_cast<float>(half), 0.0f, 1.0f};
    p.bound[1] = {static_cast<float>(half), static_cast<float>(half), 0.0f, 1.0f};
    return p;
}

namespace {

// One quad of four corners in strip order (top left, top right, bottom left,
// bottom right of the texture) as its own strip.
void AddQuad(PartDesc& p, const int (&c)[4][3], int nx, int ny, int nz) {
    static const int st[4][2] = {{0, 0}, {4096, 0}, {0, 4096}, {4096, 4096}};
    // Strip values index the part's whole node list, so they are shifted by the nodes already
    // there: a second quad starts at 4 and adds -5, -6, 6, 7. The two flagged entries keep it from
    // joining the quad before it.
    const int first = static_cast<int>(p.nodes.size());
    for (int k = 0; k < 4; k++)
        p.nodes.push_back({c[k][0], c[k][1], c[k][2], nx, ny, nz, 4096, 0, 0, 0, st[k][0], st[k][1]});
    p.strip.insert(p.strip.end(), {-(first + 1), -(first + 2), first + 2, first + 3});
}

}  // namespace

// Up is negative y: the box stands on y = 0 and reaches to -height. hx and hz are half widths,
// while height is the full one. The four sides and the top are drawn, the underside is not, which
// makes 5 quads and 20 nodes; corners are not shared, so each face has its own normal and the
// whole texture.
PartDesc BoxPart(int hx, int height, int hz, u32 tex_index) {
    PartDesc p;
    const int x = hx * 16, y = -height * 16, z = hz * 16;
    AddQuad(p, {{-x, y, z}, {x, y, z}, {-x, 0, z}, {x, 0, z}}, 0, 0, 4096);
    AddQuad(p, {{x, y, -z}, {-x, y, -z}, {x, 0, -z}, {-x, 0, -z}}, 0, 0, -4096);
    AddQuad(p, {{x, y, z}, {x, y, -z}, {x, 0, z}, {x, 0, -z}}, 4096, 0, 0);
    AddQuad(p, {{-x, y, -z}, {-x, y, z}, {-x, 0, -z}, {-x, 0, z}}, -4096, 0, 0);
    AddQuad(p, {{-x, y, -z}, {x, y, -z}, {-x, y, z}, {x, y, z}}, 0, -4096, 0);
    p.skeletons = {0};
    p.tex_index = tex_index;
    p.has_bound = true;
    p.bound[0] = {-static_cast<float>(hx), -static_cast<float>(height), -static_cast<float>(hz), 1.0f};
    p.bound[1] = {static_cast<float>(hx), 0.0f, static_cast<float>(hz), 1.0f};
    return p;
}

// A floor of nx by nz cells at y = 0, facing up, with its lowest corner at (x0, z0). With x0 = -20
// and cell = 10, column 1 runs from -160 to 0 in sixteenths. Each cell is a quad of its own, so
// the VU limit in PartFits caps the number of cells.
PartDesc BoardPart(int nx, int nz, int cell, int x0, int z0, u32 tex_index) {
    PartDesc p;
    for (int i = 0; i < nx; i++)
        for (int j = 0; j < nz; j++) {
            const int xa = (x0 + i * cell) * 16, xb = xa + cell * 16;
            const int za = (z0 + j * cell) * 16, zb = za + cell * 16;
            AddQuad(p, {{xa, 0, za}, {xb, 0, za}, {xa, 0, zb}, {xb, 0, zb}}, 0, -4096, 0);
        }
    p.skeletons = {0};
    p.tex_index = tex_index;
    p.has_bound = true;
    // The board is flat, so the bounds are given one unit above and below it to have some
    // thickness.
    p.bound[0] = {static_cast<float>(x0), -1.0f, static_cast<float>(z0), 1.0f};
    p.bound[1] = {static_cast<float>(x0 + nx * cell), 1.0f, static_cast<float>(z0 + nz * cell), 1.0f};
    return p;
}

void LitPart(PartDesc& p) {
    p.shading_type = MODEL_SHADING_LAMBERT;
    p.diffuse = {128.0f, 128.0f, 128.0f, 128.0f};
    p.ambient = {128.0f, 128.0f, 128.0f, 0.0f};
}

// Asks texel for each pixel by (x, y) and stores the answers row by row. The error text is
// dropped, so callers have to keep to the size named below.
CdDarEntry TexEntry(u32 entry_no, u32 tex_no, int w, int h, const std::function<u32(int, int)>& texel) {
    TexDesc t;
    t.no = tex_no;
    t.w = w;
    t.h = h;
    t.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) t.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = texel(x, y);
    CdDarEntry e{entry_no, TEX_KIND, {}};
    std::string error;
    // At most 512 x 512 texels take 128 pages: the build cannot fail.
    BuildTexEntry(t, e.bytes, error);
    return e;
}

CdDarEntry ModelTexEntry(u32 entry_no, u32 tex_no, u32 fill, u32 edge) {
    constexpr int N = 32, FRAME = 2;
    return TexEntry(entry_no, tex_no, N, N, [&](int x, int y) {
        if (x < FRAME || y < FRAME || x >= N - FRAME || y >= N - FRAME) return 0x80000000u | edge;
        // In integers this is 128 - y, so a channel of 200 in row 16 becomes 200 * 112 / 128 =
        // 175. Only the low three bytes of fill are used; the alpha is fixed at 0x80, which the GS
        // takes as 1.0.
        const u32 k = 128 - 32 * static_cast<u32>(y) / N;   // 1 at the top down to 0.75
        u32 shaded = 0x80000000u;
        for (int c = 0; c < 3; c++) shaded |= (((fill >> (8 * c)) & 0xFF) * k / 128) << (8 * c);
        return shaded;
    });
}

ModelDesc QuadModel() {
    ModelDesc d;
    d.initial = {Unit()};
    d.textures = {0x1000};
    d.vu1_parts = {Quad(50, 0, 0)};
    d.has_box = true;
    d.box_min = {-50.0f, -50.0f, -1.0f, 1.0f};
    d.box_max = {50.0f, 50.0f, 1.0f, 1.0f};
    return d;
}

// One chain of 300 bones, each the child of the one before and bone 0 the root. It has no parts or
// textures, only skeletons and pairs.
ModelDesc BigSkeletonModel() {
    ModelDesc d;
    for (int i = 0; i < 300; i++) {
        d.initial.push_back(Translate(static_cast<float>(i), static_cast<float>(i % 7), static_cast<float>(-i % 5)));
        d.parents.push_back(static_cast<s16>(i - 1));
    }
    for (int j = 0; j < 10; j++) {
        // Children on both sides of the scratchpad's 256 matrices.
        d.pairs.push_back({static_cast<s16>(j * 29), static_cast<s16>(j * 29 + 28)});
        d.pcms.push_back(Translate(0.5f * j, 1.0f, 2.0f));
    }
    d.n_groups = 0;
    return d;
}

ModelDesc ClusterModel() {
    ModelDesc d = QuadModel();
    for (s16 i = 0; i < 4; i++) d.cluster_nodes.push_back({static_cast<s16>(16 * i), static_cast<s16>(-16 * i), 32});
    d.clusters = {{{16, 0, 0, 3}}};
    d.vu1_parts[0].cluster_data = {{0, 0, 4}};
    return d;
}

// The second quad draws with texture index 1 and belongs to group 1, so both the texture list and
// n_groups have to be 2 long. It goes in the VU0 list, the first quad stays in the VU1 list.
ModelDesc TwoGroupModel() {
    ModelDesc d = QuadModel();
    d.textures = {0x1000, 0x1001};
    d.n_groups = 2;
    PartDesc p = Quad(30, 1, 1);
    p.equipment_id = 5;
    d.vu0_parts = {p};
    return d;
}

// A header, a table with one file offset per key list, then the lists, each led by its count. The
// table is reserved first and filled in as the lists are placed. An empty list still gets an
// offset and a count of 0. Counts are stored in 16 bits, so no list may exceed 65535 keys.
std::vector<u8> BuildClusterAnime(u16 n_frames, u16 revision,
                                  const std::vector<std::vector<Element1>>& keys) {
    ModelBytes f;
    f.Put(CLUSTER_ANIME_ID);
    f.Put(revision);
    f.Put(static_cast<u16>(0));
    f.Put(static_cast<u16>(keys.size()));
    f.Put(static_cast<u16>(0));
    f.Put(n_frames);
    f.Put(static_cast<u16>(0));
    const u32 table = f.Size();
    for (size_t i = 0; i < keys.size(); i++) f.Put(static_cast<u32>(0));
    for (size_t i = 0; i < keys.size(); i++) {
        f.Align(2);
        *f.At<u32>(table + 4 * static_cast<u32>(i)) = f.Size();
        f.Put(static_cast<u16>(keys[i].size()));
        for (const Element1& e : keys[i]) f.Put(e);
    }
    f.Align(16);
    return f.data;
}

// Bone 0 is the root and carries u columns of v - 1 bones, numbered column by column, then two
// more bones. For u = 3 and v = 4 the columns are bones 1 to 3, 4 to 6 and 7 to 9, and heel is 10.
// CapeObject computes the same numbers, so the two must change together.
ModelDesc CapeModel(int u, int v) {
    ModelDesc d;
    d.initial.push_back(Unit());
    d.parents.push_back(-1);
    for (int c = 0; c < u; c++) {
        for (int r = 0; r < v - 1; r++) {
            d.initial.push_back(Translate(2.0f * c, 1.0f * r, 0.0f));
            // The first bone of a column hangs from the root, the others from the bone just added,
            // whose index is the size of the list less one.
            d.parents.push_back(static_cast<s16>(r == 0 ? 0 : static_cast<int>(d.parents.size()) - 1));
        }
    }
    const s16 heel = static_cast<s16>(d.initial.size());
    d.initial.push_back(Translate(1.0f, 4.0f, 0.0f));
    d.initial.push_back(Translate(-1.0f, 5.0f, 0.0f));
    d.parents.push_back(0);
    d.parents.push_back(0);
    d.funcs = {{heel, 5}, {static_cast<s16>(heel + 1), 6}};
    d.textures = {0x2000, 0x2001};
    d.n_groups = 5;
    d.vu1_parts = {Quad(8, 0, 0)};
    return d;
}

// Lists v points for each column, the last without a bone, and one end value per column. For u = 3
// and v = 4, column 1 gives 4, 5, 6 and CL_POS_NO_BONE. u and v must be those passed to CapeModel.
ClothObjectDesc CapeObject(int u, int v, int type) {
    ClothObjectDesc o;
    o.u = static_cast<s16>(u);
    o.v = static_cast<s16>(v);
    o.type = static_cast<s16>(type);
    for (int c = 0; c < u; c++) {
        for (int r = 0; r < v - 1; r++) o.entries.push_back(static_cast<u16>(1 + c * (v - 1) + r));
        o.entries.push_back(CL_POS_NO_BONE);
        o.ends.push_back(10.0f);
    }
    return o;
}

// Writes the head, the objects, the collision shapes and the control points in that order. The
// head counts objects and shapes but not control points. The lists go out as given, without a
// check against u and v.
std::vector<u8> BuildClothParam(const ClothDesc& d) {
    ModelBytes f;
    f.Put(CL_HEAD{static_cast<s16>(d.objects.size()), static_cast<s16>(d.cols.size())});
    for (const ClothObjectDesc& o : d.objects) {
        f.Put(CL_OBJHEAD{o.u, o.v, o.type, o.col_flag, o.init_flag});
        for (u16 e : o.entries) f.Put(e);
        // Brings the floats that follow to a multiple of 4 bytes. An even count needs the filler
        // when the object head ends on a half word: a head of 10 bytes and 12 entries make 34,
        // padded to 36.
        if (o.entries.size() % 2 == 0) f.Put(static_cast<u16>(0));
        for (float e : o.ends) f.Put(e);
        f.Put(o.parm);
    }
    for (const CL_COL& c : d.cols) f.Put(c);
    for (const CL_CTRL& c : d.ctrls) f.Put(c);
    return f.data;
}

std::vector<u8> CapeCloth() {
    ClothDesc d;
    d.objects = {CapeObject(3, 4, CS_OBJTYPE_OPEN)};
    // With v = 4, entry 3 is the last point of column 0, which CapeObject had marked as having no
    // bone.
    d.objects[0].entries[3] = 0;  // column 0 gets a control point on bone 0
    d.objects[0].parm.int_rate = 0.5f;
    d.cols = {CL_COL{CS_COLID_SPHERE, 0, 0, 0, 0, 0, 0, 0, 5.0f, 5.0f, 0.0f},
              CL_COL{CS_COLID_CYLINDER, 0, 20.0f, 0.0f, 10.0f, 0, 0, 0, 5.0f, 8.0f, 20.0f}};
    d.ctrls = {CL_CTRL{0, 0, 0.0f, -10.0f, 0.0f}};
    return BuildClothParam(d);
}

// The numbers start at 0x2000 to match the textures of CapeModel. All groups are first set to -1
// and the used ones named afterwards, so that order has to stay; the groups named, 0 to 3, lie
// within the model's five.
EYE_TEX CapeEyeTex() {
    EYE_TEX e = {};
    for (int i = 0; i < EYE_TEX_MAX; i++) e.eye_tex[i] = static_cast<u16>(0x2000 + i);
    for (int i = 0; i < EQG_MAX; i++) e.group[i] = -1;
    e.group[EQG_HEAD] = 0;
    e.group[EQG_T0] = 1;
    e.group[EQG_T1] = 2;
    for (s16& c : e.cluster) c = -1;
    e.head_sk = 1;
    e.shield_group = 3;
    return e;
}

std::vector<u8> EyeTexBytes(const EYE_TEX& e) {
    ModelBytes f;
    f.Put(e);
    return f.data;
}

}  // namespace mk
