// Map archive builder (tools/lib/map_builder.h).
#include "tools/lib/map_builder.h"

#include <algorithm>
#include <cstdlib>

#include "src/game/slg/slg_grid_draw.h"
#include "tools/lib/demo_embers.h"
#include "tools/lib/mapelem_builder.h"
#include "tools/lib/tex_builder.h"

namespace mk {

// Builds the element data of demo maps and packs it into archives. Many of the builders reserve a
// header, append records and fill the header in last, once counts and sizes are known. DemoMap
// lists the elements in entry order; DemoBattleMap starts from that list, replaces entries by
// index and appends more, and DemoWorldMap does the same to the battle map. This works only while
// a DEMO_ constant is both an entry's number above `base` and its index in the list.
// BuildLooseDemoMap gives out some of the same elements as separate files.
Bytes BuildIds(const std::vector<TypesInfo>& entries) {
    Bytes b;
    Append(b, static_cast<u32>(entries.size()));
    for (const TypesInfo& t : entries) Append(b, t);
    return b;
}

Light_SceneAmbient Ambient(float r, float g, float b) { return {{r, g, b, 0.0f}}; }

Light_Direction Direction(zuFVec dir, zuFVec rgb) { return {dir, rgb, {}}; }

Light_Point Point(zuFVec pos, zuFVec rgb, float start, float end) { return {pos, rgb, start, end, 0, 0}; }

// Writes the file header, then each block as a block header followed by its records. Headers are
// copied in at remembered offsets, not through pointers, because the buffer may move as it grows.
Bytes BuildLights(const std::vector<LightBlock>& blocks) {
    Bytes b(sizeof(LightHeader), 0);
    for (const LightBlock& blk : blocks) {
        const size_t head = b.size();
        b.resize(head + sizeof(LightBlockHeader), 0);
        for (const Bytes& r : blk.records) {
            const size_t at = b.size();
            b.insert(b.end(), r.begin(), r.end());
            // A nonzero stride makes the record exactly that long, filling with zeros or cutting
            // off the excess; stride 0 keeps the record's own length.
            if (blk.stride) b.resize(at + blk.stride, 0);
        }
        // The block size counts the block header too, so adding it to the block's start gives the
        // next block.
        const LightBlockHeader bh = {blk.type, static_cast<s32>(blk.records.size()), static_cast<s32>(b.size() - head), 0};
        std::memcpy(&b[head], &bh, sizeof bh);
    }
    const LightHeader h = {static_cast<s32>(blocks.size()), static_cast<s32>(b.size()), 0, 0};
    std::memcpy(b.data(), &h, sizeof h);
    return b;
}

// Writes the header, a table of record offsets indexed by local_index, then one block per run of
// points of the same type.
Bytes BuildEvents(const std::vector<EventPoint>& points, u32 table_entries) {
    // Rounded up to a multiple of 16 bytes: 5 entries need 20 bytes and get 32, while 4 entries
    // need exactly 16.
    const u32 table_size = (table_entries * 4 + 15) / 16 * 16;
    Bytes b(sizeof(EventHeader) + table_size, 0);
    int blocks = 0;
    // Only neighbouring points of one type share a block; the points aren't sorted, so a type that
    // comes back later opens a second block.
    for (size_t i = 0; i < points.size();) {
        size_t j = i;
        while (j < points.size() && points[j].type == points[i].type) j++;
        const size_t head = b.size();
        b.resize(head + sizeof(EventBlockHeader), 0);
        for (size_t k = i; k < j; k++) {
            const EventPoint& p = points[k];
            // Counted from the start of the file; this is the value the table stores.
            const u32 at = static_cast<u32>(b.size());
            b.resize(at + MapEventRecordSize(p.type), 0);
            const EventData d = {p.type, p.event_id, p.local_index, 0};
            std::memcpy(&b[at], &d, sizeof d);
            // Shorter records have no room for a position, and copying it would write past the
            // record.
            if (MapEventRecordSize(p.type) >= 32) std::memcpy(&b[at + 16], &p.pos, sizeof p.pos);
            if (p.type == MAP_EVENT_TYPE_LINK) std::memcpy(&b[at + 32], &p.radius, 4);
            if (p.type == MAP_EVENT_TYPE_NULL) std::memcpy(&b[at + 32], &p.link_index, 4);
            // An index outside the table gets no slot but its record is still written. Slots
            // without a point stay 0, which can't be a record's offset since the header lies
            // there. Of two points with one index, the later wins.
            if (p.local_index >= 0 && static_cast<u32>(p.local_index) < table_entries)
                std::memcpy(&b[sizeof(EventHeader) + 4 * static_cast<u32>(p.local_index)], &at, 4);
        }
        const EventBlockHeader bh = {points[i].type, static_cast<s32>(j - i), static_cast<s32>(b.size() - head), 0};
        std::memcpy(&b[head], &bh, sizeof bh);
        blocks++;
        i = j;
    }
    const EventHeader h = {blocks, static_cast<s32>(b.size()), static_cast<s32>(table_size), 0};
    std::memcpy(b.data(), &h, sizeof h);
    return b;
}

Bytes BuildElements(const std::vector<GEventMapElement>& elements) {
    Bytes b(GEVENT_MAP_ELEMENT_HEAD, 0);
    // The count is stored in 16 bits at byte 6 of the head, so the list must stay within 65535
    // elements.
    const u16 n = static_cast<u16>(elements.size());
    std::memcpy(&b[6], &n, 2);
    for (const GEventMapElement& e : elements) Append(b, e);
    return b;
}

GroupInfo Groups(s32 model_group, const std::vector<std::pair<int, int>>& event_groups) {
    GroupInfo g = {};
    g.model_group_index = model_group;
    // Filling with 0xFF makes each signed byte -1, which marks the groups without a part.
    std::memset(g.event_group_table, 0xFF, sizeof g.event_group_table);
    for (auto [group, part] : event_groups) {
        g.event_group_table[group] = static_cast<s8>(part);
        // Ends up as the highest group plus one, not the number of pairs: groups 0 and 5 alone
        // give 6. Group numbers must lie within the table.
        if (group + 1 > g.event_group_num) g.event_group_num = group + 1;
    }
    return g;
}

EventGroupDefaultFlags DefaultFlags(const std::vector<int>& shown) {
    EventGroupDefaultFlags f = {};
    // The 64-bit one is needed for shifts above 31. Index 70 sets bit 6 of word 1.
    for (int i : shown) f.bitflag[i / 64] |= 1ull << (i % 64);
    return f;
}

CloudData Clouds(float sky, float slots5to11) {
    CloudData c = {};
    c.ftblRoundTime[0] = sky;
    // Entries 2 to 8 share the second value; entry 1 is left at 0.
    for (int i = 2; i < 9; i++) c.ftblRoundTime[i] = slots5to11;
    return c;
}

// Unit normal from the cross product of two edges. The three points must not lie on one line, or
// the length divided by is 0.
zuFVec GridNormal(const zuFVec& a, const zuFVec& b, const zuFVec& c) {
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    zuFVec n = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx, 0.0f};
    // Makes the result independent of the order of the corners; a vertical face, with y 0, keeps
    // the direction its corners give.
    if (n.y > 0) n = {-n.x, -n.y, -n.z, 0.0f};   // facing up (-y)
    const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return {n.x / l, n.y / l, n.z / l, 0.0f};
}

// Collects corners, cells and normals first, then writes them behind a header that holds their
// offsets.
Bytes BuildGrid(const GridDesc& d) {
    std::vector<zuFVec> verts, normals;
    // Must match the loop below, which runs through z for each x. With nz = 4, corner (1, 2) is 1
    // * 5 + 2 = 7. The 16-bit result limits a grid to 65536 corners.
    auto corner = [&](int ix, int iz) { return static_cast<u16>(ix * (d.nz + 1) + iz); };
    for (int ix = 0; ix <= d.nx; ix++)
        for (int iz = 0; iz <= d.nz; iz++)
            verts.push_back({d.start.x + static_cast<float>(ix) * d.cell, d.corner_y(ix, iz),
                             d.start.z + static_cast<float>(iz) * d.cell, 1.0f});
    std::vector<CellInfo> cells;
    for (int ix = 0; ix < d.nx; ix++)
        for (int iz = 0; iz < d.nz; iz++) {
            CellInfo c = {};
            c.use = 1;
            // Numbered along z first, with nz cells in a column, the same order in which the cells
            // are stored.
            c.id = ix * d.nz + iz;
            c.vertices[0] = corner(ix, iz);
            c.vertices[1] = corner(ix + 1, iz);
            c.vertices[2] = corner(ix, iz + 1);
            c.vertices[3] = corner(ix + 1, iz + 1);
            // These references stay valid because `verts` is complete before the cell loop starts;
            // only `normals` and `cells` still grow.
            const zuFVec& v0 = verts[c.vertices[0]];
            const zuFVec& v1 = verts[c.vertices[1]];
            const zuFVec& v2 = verts[c.vertices[2]];
            const zuFVec& v3 = verts[c.vertices[3]];
            // The mean of the four corners: a cell with corners at 0, -5, 0 and -5 gets -2.5.
            c.height = (v0.y + v1.y + v2.y + v3.y) * 0.25f;
            c.normals[0] = static_cast<u16>(normals.size());
            normals.push_back(GridNormal(v0, v1, v2));
            // A split cell is cut along the line from v1 to v2 and gets a normal for the half at
            // v3. An unsplit cell uses the normal of v0, v1 and v2 for its whole area and leaves
            // normals[1] at 0.
            if (d.split(ix, iz)) {
                c.is_triangle = 1;
                c.normals[1] = static_cast<u16>(normals.size());
                normals.push_back(GridNormal(v3, v2, v1));
            }
            // Called after the other fields are filled, so the callback can override any of them
            // before the cell is stored.
            d.tweak(ix, iz, c);
            cells.push_back(c);
        }
    CellHeader h = {};
    h.x_grid_num = static_cast<s16>(d.nx);
    h.z_grid_num = static_cast<s16>(d.nz);
    h.cell_length = d.cell;
    h.start_position = d.start;
    // Offsets count from the start of the data. The appends below must keep this order: header,
    // cells, corners, normals.
    h.vertex_buffer_offset = static_cast<s32>(sizeof(CellHeader) + cells.size() * sizeof(CellInfo));
    h.normal_buffer_offset = h.vertex_buffer_offset + static_cast<s32>(verts.size() * sizeof(zuFVec));
    h.data_size = h.normal_buffer_offset + static_cast<s32>(normals.size() * sizeof(zuFVec));
    Bytes b = Raw(h);
    for (const CellInfo& c : cells) Append(b, c);
    for (const zuFVec& v : verts) Append(b, v);
    for (const zuFVec& n : normals) Append(b, n);
    return b;
}

// Writes the info record followed by the curves that have keys.
Bytes BuildScroll(const ScrollDesc& d) {
    TexScrollInfo info = {};
    info.type = 1;
    info.noTexture = d.texture;
    info.frameStart = d.start;
    info.frameEnd = d.end;
    Bytes body;
    for (int p = 0; p < 5; p++) {
        // A curve without keys isn't counted and its offset stays 0.
        if (d.curves[p].empty()) continue;
        info.numCurves++;
        // Taken before the curve is appended, so it points at the curve's head.
        info.offset_table[p] = static_cast<s32>(sizeof info + body.size());
        const s32 n = static_cast<s32>(d.curves[p].size());
        // The size is 16 bytes of head plus 20 per key, 56 for two keys; both numbers have to
        // follow the struct sizes.
        const fcurves::CurveData c = {0, static_cast<s32>(16 + 20 * n), n, 0};
        Append(body, c);
        for (const fcurves::KeyInfo& k : d.curves[p]) Append(body, k);
    }
    info.sizeTotal = static_cast<s32>(sizeof info + body.size());
    Bytes b(sizeof info + body.size());
    std::memcpy(b.data(), &info, sizeof info);
    if (!body.empty()) std::memcpy(b.data() + sizeof info, body.data(), body.size());
    return b;
}

// Writes the mesh record and behind it a bit mask with the pinned points set.
Bytes BuildWaterMesh(const WaterDesc& d) {
    WaterMeshInfo m = {};
    m.type = 0;
    m.numMeshU = d.u;
    m.numMeshV = d.v;
    m.bAutoPitching = d.auto_pitching;
    m.bTextureMasking = d.masking;
    // Index 0 is a valid scroll record, so only a negative value means no scrolling.
    m.bTexScroll = d.scroll >= 0;
    m.idxScrollData = d.scroll >= 0 ? static_cast<u32>(d.scroll) : 0;
    m.fDistance = d.spacing;
    m.fAttenuation = 0.98f;
    m.fPitchingPower = d.pitching;
    m.noBaseTexture = d.base_texture;
    m.noSphereMapTexture = d.env_texture;
    m.vecPosition[0] = d.pos.x, m.vecPosition[1] = d.pos.y, m.vecPosition[2] = d.pos.z;
    for (int i = 0; i < 3; i++) m.vecAmbient[i] = 0.5f, m.vecMaterialColor[i] = 0.6f, m.vecReflectionColor[i] = 0.9f;
    m.vecMaterialColor[3] = 0.5f;
    m.vecReflectionColor[3] = d.env_alpha;
    // The mask table is the water object's: one bit per simulation point
    // (display size plus two border columns each side, one border row above
    // and below), (W x H) / 32 + 1 words.
    const int W = d.u + 4, H = d.v + 2;
    // An 8 x 8 mesh has W = 12 and H = 10, thus 120 bits: 120 / 32 + 1 = 4 words, or 16 bytes.
    const size_t mask = static_cast<size_t>((W * H / 32 + 1) * 4);
    m.sizeTotal = static_cast<s32>(sizeof m + mask);
    Bytes b = Raw(m);
    b.resize(b.size() + mask, 0);
    for (const auto& [u, v] : d.pinned) {
        // Steps over the border row and the two border columns. Point (0, 0) of an 8 x 8 mesh is
        // bit 12 + 2 = 14, which is bit 6 of byte 1. Pinned points must stay within the mesh and
        // its border, as nothing here checks them.
        const int i = (v + 1) * W + u + 2;
        b[sizeof m + static_cast<size_t>(i / 32) * 4 + static_cast<size_t>(i % 32) / 8] |= static_cast<u8>(1u << (i % 8));
    }
    return b;
}

// Joins scroll and mesh records in the order given; the header holds their number and the total
// size with the header included.
Bytes BuildWater(const std::vector<Bytes>& records) {
    Bytes b(sizeof(MapWaterHeader), 0);
    for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
    const MapWaterHeader h = {static_cast<s32>(records.size()), static_cast<s32>(b.size()), 0, 0};
    std::memcpy(b.data(), &h, sizeof h);
    return b;
}

// The corners go round the rectangle, unlike the row by row order of grid cells, so that the
// quad's edges don't cross.
HitQuad HitFloor(float x0, float z0, float x1, float z1, float y, u32 attr, u8 material) {
    return {{{x0, y, z0, 0}, {x1, y, z0, 0}, {x1, y, z1, 0}, {x0, y, z1, 0}}, attr, 0, material};
}

// A wall in the plane of constant x. Up is -y, so a wall standing on the ground has a negative y1.
HitQuad HitWallX(float x, float z0, float z1, float y0, float y1, u32 attr) {
    return {{{x, y0, z0, 0}, {x, y0, z1, 0}, {x, y1, z1, 0}, {x, y1, z0, 0}}, attr, 0, 0};
}

Bytes BuildHits(const std::vector<HitQuad>& quads) {
    using collision::Vector3;
    collision::CPrimitiveGroup* g = new collision::CPrimitiveGroup();
    for (const HitQuad& q : quads) {
        auto v = [&](int k) { return Vector3(q.p[k].x, q.p[k].y, q.p[k].z); };
        collision::CPrimitive* prim = new collision::CQuad(v(0), v(1), v(2), v(3));
        // The id slots have fixed meanings: 0 the event, 1 the attribute bits, 2 the material, and
        // 3 unused here.
        prim->SetID(q.event_id, 0);
        prim->SetID(q.attribute, 1);
        prim->SetID(q.material, 2);
        prim->SetID(0, 3);
        g->AddPrimitive(prim);
    }
    collision::CBspNode* root = BuildBspTree(g);
    // The bytes have to be taken before the tree is deleted on the next line.
    Bytes b = BspFile(root);
    DeleteBspTree(root);
    return b;
}

// One quad per group, with group g using texture 0x1000 + g, the numbers DemoMapTextures supplies
// for up to three groups. The quads differ in size, 20, 30 and 40 for the first three.
ModelDesc GroupModel(int groups, float x, float y, float z) {
    ModelDesc d;
    d.initial = {Translate(x, y, z)};
    d.n_groups = static_cast<u32>(groups);
    for (int g = 0; g < groups; g++) {
        d.textures.push_back(0x1000u + static_cast<u32>(g));
        d.vu1_parts.push_back(Quad(20 + 10 * g, static_cast<u32>(g), static_cast<u8>(g)));
    }
    return d;
}

Bytes DemoGrid() {
    GridDesc g;
    g.nx = g.nz = 4;
    g.start = {-20.0f, 0.0f, -20.0f, 1.0f};
    // Corner columns 3 and 4 are raised, so the cells of column 2 slope and those of column 3 lie
    // flat at -5. The slope is the column that `split` cuts into triangles.
    g.corner_y = [](int ix, int) { return ix >= 3 ? -5.0f : 0.0f; };   // a rise along the last column
    g.split = [](int ix, int) { return ix == 2; };
    return BuildGrid(g);
}

Bytes DemoBattleGrid() {
    GridDesc g;
    g.nx = g.nz = DEMO_BATTLE_GRID_CELLS;
    g.cell = DEMO_BATTLE_GRID_CELL;
    // Half the board's width, negated, so that the grid is centred on the origin as
    // DemoBattleGround's board is.
    const float half = -0.5f * DEMO_BATTLE_GRID_CELLS * DEMO_BATTLE_GRID_CELL;
    g.start = {half, 0.0f, half, 1.0f};
    return BuildGrid(g);
}

ModelDesc DemoBattleGround() {
    ModelDesc d;
    d.initial = {Unit()};
    d.textures = {DEMO_BATTLE_GROUND_TEX, DEMO_BATTLE_EARTH_TEX};
    // The part positions are whole numbers, so the cell size must be one too or the drawn board
    // would drift from the grid.
    const int cell = static_cast<int>(DEMO_BATTLE_GRID_CELL);
    const int half = DEMO_BATTLE_GRID_CELLS * cell / 2;
    // Takes the part by value: LitPart changes this copy before it is stored.
    auto add = [&d](PartDesc p) {
        LitPart(p);
        d.vu1_parts.push_back(p);
    };
    for (int row = 0; row < DEMO_BATTLE_GRID_CELLS; row++)
        // A row of cells to a part: the whole board outgrows one (PartFits).
        add(BoardPart(DEMO_BATTLE_GRID_CELLS, 1, cell, -half, -half + row * cell, 0));
    // The border in squares of its width, each side in two parts: the north
    // and south sides span the corners, west and east the grid's length.
    const int b = DEMO_BATTLE_BORDER, outer = half + b, long_n = 2 * outer / b / 2, short_n = 2 * half / b / 2;
    // Each pass adds one half of all four sides. With half 40 and border 10, outer is 50, long_n 5
    // and short_n 4: the north side starts at x -50 and 0, the west side at z -40 and 0. The
    // border width must divide each side into an even number of squares, or the integer division
    // leaves a gap.
    for (int k = 0; k < 2; k++) {
        add(BoardPart(long_n, 1, b, -outer + k * long_n * b, -outer, 1));
        add(BoardPart(long_n, 1, b, -outer + k * long_n * b, half, 1));
        add(BoardPart(1, short_n, b, -outer, -half + k * short_n * b, 1));
        add(BoardPart(1, short_n, b, half, -half + k * short_n * b, 1));
    }
    d.n_groups = 3;   // as the map model it stands for: the group info names groups 1 and 2
    d.has_box = true;
    d.box_min = {-static_cast<float>(outer), -1.0f, -static_cast<float>(outer), 1.0f};
    d.box_max = {static_cast<float>(outer), 1.0f, static_cast<float>(outer), 1.0f};
    return d;
}

ScrollDesc DemoScroll() {
    ScrollDesc s;
    s.texture = 0x1000;
    // Rises from 0 at key 0 to 1 at key 60. Curves 1 to 3 stay empty, so BuildScroll writes only
    // two curves.
    s.curves[0] = {{fcurves::tLinear, 0, 0.0f, 0, 0}, {fcurves::tLinear, 60, 1.0f, 0, 0}};
    s.curves[4] = {{fcurves::tConstant, 0, 0.5f, 0, 0}};
    return s;
}

Bytes DemoWater() {
    WaterDesc w;
    w.u = w.v = 8;
    w.spacing = 6.0f;
    w.pos = {-60.0f, 0.0f, 20.0f, 0.0f};
    w.auto_pitching = true;
    // Refers to the scroll record, which is therefore put first in the list below.
    w.scroll = 0;
    return BuildWater({BuildScroll(DemoScroll()), BuildWaterMesh(w)});
}

Bytes DemoHits() {
    const u32 ground = MAP_HIT_ATTRIBUTE_HIT | MAP_HIT_ATTRIBUTE_GROUND | MAP_HIT_ATTRIBUTE_SHADOW;
    return BuildHits({HitFloor(-100.0f, -100.0f, 100.0f, 100.0f, 0.0f, ground, 2),
                      HitWallX(60.0f, -100.0f, 100.0f, 0.0f, -50.0f, MAP_HIT_ATTRIBUTE_HIT | MAP_HIT_ATTRIBUTE_WALL)});
}

namespace {

// The demo map's element ids; the battle's version places no object (its
// texture is the map model's, which that version replaces).
Bytes DemoIds(u32 base, bool placedObject, bool battleGrid = false) {
    // Pairs each element type with its full entry number, `base` included. The offsets must be
    // those under which DemoMap adds the data.
    std::vector<TypesInfo> ids = {{MAP_ELEMENT_GROUP_INFO, static_cast<s32>(base + DEMO_GROUPS)},
                                            {MAP_ELEMENT_MODEL, static_cast<s32>(base + DEMO_MODEL)},
                                            {MAP_ELEMENT_SKY, static_cast<s32>(base + DEMO_SKY)},
                                            {MAP_ELEMENT_LIGHT, static_cast<s32>(base + DEMO_LIGHTS)},
                                            {MAP_ELEMENT_EVENT_POINT, static_cast<s32>(base + DEMO_EVENTS)},
                                            {MAP_ELEMENT_EVENT_ELEMENT, static_cast<s32>(base + DEMO_ELEMENTS)},
                                            {MAP_ELEMENT_EVENT_GROUP_FLAG, static_cast<s32>(base + DEMO_FLAGS)},
                                            {MAP_ELEMENT_CLOUD, static_cast<s32>(base + DEMO_CLOUDS)},
                                            {MAP_ELEMENT_OBJECT, static_cast<s32>(base + DEMO_OBJECT)},
                                            {MAP_ELEMENT_GRID, static_cast<s32>(base + DEMO_GRID)},
                                            {MAP_ELEMENT_WATER, static_cast<s32>(base + DEMO_WATER)},
                                            {MAP_ELEMENT_HIT, static_cast<s32>(base + DEMO_HITS)},
                                            {MAP_ELEMENT_CAMERA, static_cast<s32>(base + DEMO_CAMERA)},
                                            {MAP_ELEMENT_SE, static_cast<s32>(base + DEMO_SOUND)},
                                            {MAP_ELEMENT_EMITTER, static_cast<s32>(base + DEMO_EMITTER)},
                                            {MAP_ELEMENT_EFFECT, static_cast<s32>(base + DEMO_EFFECT)}};
    if (battleGrid) ids.push_back({MAP_ELEMENT_BATTLE_GRID, static_cast<s32>(base + DEMO_BATTLE_GRID_DATA)});
    // Only the id is dropped. The object's entry stays in the archive, which keeps the indices of
    // the entries after it unchanged.
    if (!placedObject)
        ids.erase(std::remove_if(ids.begin(), ids.end(), [](const TypesInfo& id) { return id.type == MAP_ELEMENT_OBJECT; }),
                  ids.end());
    return BuildIds(ids);
}

}  // namespace


// The local indices 0 to 3 are the slots in the offset table. The two character points stand
// together and so share a block, giving three blocks in all.
std::vector<EventPoint> DemoEventPoints() {
    return {{MAP_EVENT_TYPE_CHARA, 0, {10.0f, 0.0f, 10.0f, 0.5f}},
            {MAP_EVENT_TYPE_CHARA, 1, {-10.0f, 0.0f, 10.0f, 1.0f}},
            {MAP_EVENT_TYPE_OBJECT, 2, {0.0f, 0.0f, -20.0f, 1.5f}},
            {MAP_EVENT_TYPE_LINK, 3, {0.0f, 0.0f, 30.0f, 0.0f}, 12.0f}};
}

std::vector<CdDarEntry> DemoMap(u32 base, bool mapEffects) {
    std::vector<CdDarEntry> e;
    // The entries must be added in the order of the DEMO_ constants with none left out, since
    // later code finds them by index.
    auto add = [&](u32 k, u32 kind, Bytes bytes) { e.push_back(CdDarEntry{base + k, kind, std::move(bytes)}); };
    add(DEMO_IDS, 3, DemoIds(base, true));
    // Event groups 0 and 1 take parts 1 and 2, which is why the model on the next line is built
    // with three groups.
    add(DEMO_GROUPS, 0, Raw(Groups(0, {{0, 1}, {1, 2}})));
    add(DEMO_MODEL, 0, BuildModel(GroupModel(3)));
    add(DEMO_SKY, 0, BuildModel(GroupModel(1)));
    add(DEMO_LIGHTS, 0,
        BuildLights({{MAP_LIGHT_TYPE_SCENE_AMBIENT, 0, {Raw(Ambient(0.3f, 0.3f, 0.3f))}},
                     {MAP_LIGHT_TYPE_DIRECTION, 0, {Raw(Direction({0.0f, 1.0f, 0.5f, 0.0f}, {0.8f, 0.8f, 0.7f, 1.0f}))}},
                     {MAP_LIGHT_TYPE_POINT, 0,
                      {Raw(Point({0.0f, -50.0f, 0.0f, 1.0f}, {1.0f, 0.5f, 0.2f, 1.0f}, 10.0f, 100.0f))}}}));
    // Four table slots, one for each local index of DemoEventPoints.
    add(DEMO_EVENTS, 0, BuildEvents(DemoEventPoints(), 4));
    add(DEMO_ELEMENTS, 0, BuildElements({{4, 2, 7, 0, 0, 0, 0, 0}, {3, 0, 1, 0, 0, 0, 0, 0}}));
    add(DEMO_FLAGS, 0, Raw(DefaultFlags({0})));
    add(DEMO_CLOUDS, 0, Raw(Clouds(20.0f, 0.0f)));
    add(DEMO_OBJECT, 0, BuildModel(GroupModel(1, 40.0f, 0.0f, -30.0f)));
    add(DEMO_GRID, 0, DemoGrid());
    add(DEMO_WATER, 0, DemoWater());
    add(DEMO_HITS, 0, DemoHits());
    add(DEMO_CAMERA, 0, CameraBlock(SampleCameras()));
    add(DEMO_SOUND, 0, SampleSoundFile());
    add(DEMO_EMITTER, 0, SampleEmitterFile());
    add(DEMO_EFFECT, 0, SampleEffectList());
    // The effect list is replaced in place and the extra entries go at the end, so the indices
    // used by DemoBattleMap stay right.
    if (mapEffects) {
        e[DEMO_EFFECT].bytes = DemoEffectList(base);
        for (CdDarEntry& x : DemoEmberEntries(base)) e.push_back(std::move(x));
        for (CdDarEntry& x : DemoRainEntries(base)) e.push_back(std::move(x));
    }
    return e;
}

void DemoMapTextures(u32 base, std::vector<CdDarEntry>& e) {
    // Meadow, stone and sand, one a part group.
    const u32 fill[3][2] = {{0x40a060u, 0x205028u}, {0x808890u, 0x404448u}, {0x70b0c8u, 0x385868u}};
    // The texture numbers 0x1000 to 0x1002 are those GroupModel gives its groups.
    for (u32 g = 0; g < 3; g++) e.push_back(ModelTexEntry(base + DEMO_MAP_TEXTURES + g, 0x1000u + g, fill[g][0], fill[g][1]));
}

bool BuildDemoMapArchive(u32 base, u32 archive_no, Bytes& out, std::string& error, bool mapEffects) {
    std::vector<CdDarEntry> e = DemoMap(base, mapEffects);
    DemoMapTextures(base, e);
    return CdDarBuild(e, archive_no, out, error);
}

namespace {

// Three framings from the south, looking down `rise` units for one forward,
// standing near, near + step and near + 2 x step fSpeed away.
std::vector<CameraRecord> DownCameras(float rise, float near, float step) {
    std::vector<CameraRecord> r;
    for (int mode = 0; mode < 3; mode++) {
        CameraRecord c = BoxCamera(MAP_CAMERA_TYPE_FIX, {-1000, -1000, -1000, 1}, {1000, 1000, 1000, 1});
        // Up is -y.
        c.param.vecPosition = {0, -rise, -1, 1};
        // The target is the origin, so the view runs along (0, rise, 1): a rise of 1 looks down at
        // 45 degrees, a rise of 2 at about 63.
        c.param.vecTarget = {0, 0, 0, 1};
        // The battle camera stands fSpeed * 10 units from its target.
        c.param.fSpeed = near + step * static_cast<float>(mode);
        c.param.fminLimitPitch = -0.5f;
        c.param.fmaxLimitPitch = 0.5f;
        c.param.fAgility = -45.0f;             // yaw limits, degrees
        c.param.fDistanceTolerance = 225.0f;   // x 0.2
        r.push_back(c);
    }
    return r;
}

}  // namespace

std::vector<CameraRecord> DemoBattleCameras() { return DownCameras(1.0f, 100.0f, 50.0f); }

// The sky, water, clouds and event groups stay those of DemoMap; ground, grid, collision, camera,
// lights and event points are replaced.
std::vector<CdDarEntry> DemoBattleMap(u32 base, bool mapEffects) {
    std::vector<CdDarEntry> e = DemoMap(base, mapEffects);
    // The whole width of the board, while the grid reaches only half of it to each side of the
    // origin. The floor is thus twice as wide as the grid.
    const float edge = DEMO_BATTLE_GRID_CELLS * DEMO_BATTLE_GRID_CELL;   // the floor reaches past the grid
    const u32 ground = MAP_HIT_ATTRIBUTE_HIT | MAP_HIT_ATTRIBUTE_GROUND | MAP_HIT_ATTRIBUTE_SHADOW;
    e[DEMO_IDS].bytes = DemoIds(base, false, true);
    e[DEMO_GRID].bytes = DemoBattleGrid();
    // Appended, not placed by index: its position depends on mapEffects, so it can be found only
    // by its entry number.
    e.push_back({base + DEMO_BATTLE_GRID_DATA, 0,
                 GridFile(DEMO_BATTLE_GRID_CELLS, DEMO_BATTLE_GRID_CELLS,
                          std::vector<GridCell>(DEMO_BATTLE_GRID_CELLS * DEMO_BATTLE_GRID_CELLS))});
    e[DEMO_HITS].bytes = BuildHits({HitFloor(-edge, -edge, edge, edge, 0.0f, ground, 2)});
    e[DEMO_CAMERA].bytes = CameraBlock(DemoBattleCameras());
    e[DEMO_MODEL].bytes = BuildModel(DemoBattleGround());
    std::vector<EventPoint> points = DemoEventPoints();
    points.push_back({MAP_EVENT_TYPE_NULL, 4, DEMO_BATTLE_SUN});
    // The added point has local index 4, so the table needs a fifth slot; with four, its record
    // would be written but have no offset.
    e[DEMO_EVENTS].bytes = BuildEvents(points, 5);
    // The model renderer lights a face by the light's direction vector
    // dotted with the face's normal, so the sun that lights the ground and
    // the units' tops and south faces points up (-y) and south (-z).
    e[DEMO_LIGHTS].bytes =
        BuildLights({{MAP_LIGHT_TYPE_SCENE_AMBIENT, 0, {Raw(Ambient(0.3f, 0.3f, 0.3f))}},
                     {MAP_LIGHT_TYPE_DIRECTION, 0, {Raw(Direction({0.0f, -1.0f, -0.5f, 0.0f}, {0.8f, 0.8f, 0.7f, 1.0f}))}}});
    // This texture and the next are the two DemoBattleGround names, in the same order.
    e.push_back(ModelTexEntry(base + DEMO_ENTRY_NUM, DEMO_BATTLE_GROUND_TEX, 0x308850u, 0x183020u));
    e.push_back(ModelTexEntry(base + DEMO_ENTRY_NUM + 1, DEMO_BATTLE_EARTH_TEX, 0x283840u, 0x202c34u));
    // Still needed although the ground model is replaced: the sky model and the water's scroll
    // record name texture 0x1000.
    DemoMapTextures(base, e);
    // The two sun textures take consecutive entry numbers in the order of the loop, flare first.
    u32 no = base + DEMO_BATTLE_SUN_TEXTURES;
    for (const TexDesc& t : {SkyFlareTex(), SkyGlowTex()}) {
        CdDarEntry tex{no++, TEX_KIND, {}};
        std::string error;
        BuildTexEntry(t, tex.bytes, error);   // small textures: the build cannot fail
        e.push_back(std::move(tex));
    }
    return e;
}

bool BuildDemoBattleMapArchive(u32 base, u32 archive_no, Bytes& out, std::string& error, bool mapEffects) {
    return CdDarBuild(DemoBattleMap(base, mapEffects), archive_no, out, error);
}

// A square of tiles centred on the origin, one part per row as on the battle board, with a single
// texture and no border.
ModelDesc DemoWorldGround() {
    ModelDesc d;
    d.initial = {Unit()};
    d.textures = {DEMO_WORLD_GROUND_TEX};
    const int half = DEMO_WORLD_TILES * DEMO_WORLD_TILE / 2;
    for (int row = 0; row < DEMO_WORLD_TILES; row++) {
        PartDesc p = BoardPart(DEMO_WORLD_TILES, 1, DEMO_WORLD_TILE, -half, -half + row * DEMO_WORLD_TILE, 0);
        LitPart(p);
        d.vu1_parts.push_back(p);
    }
    d.n_groups = 3;   // as the map model it stands for
    d.has_box = true;
    d.box_min = {-static_cast<float>(half), -1.0f, -static_cast<float>(half), 1.0f};
    d.box_max = {static_cast<float>(half), 1.0f, static_cast<float>(half), 1.0f};
    return d;
}

// Changes only the ground model and the cameras of the battle map and adds one texture; the battle
// grid, collision floor and lights carry over.
std::vector<CdDarEntry> DemoWorldMap(u32 base, bool mapEffects) {
    std::vector<CdDarEntry> e = DemoBattleMap(base, mapEffects);
    e[DEMO_MODEL].bytes = BuildModel(DemoWorldGround());
    // Steeper than the battle's: the far framing (side 0) shows ground from
    // the title bar to the date plate.
    e[DEMO_CAMERA].bytes = CameraBlock(DownCameras(2.0f, 100.0f, 30.0f));
    e.push_back(ModelTexEntry(base + DEMO_WORLD_GROUND_ENTRY, DEMO_WORLD_GROUND_TEX, 0xb0e090u, 0x80a868u));
    return e;
}

bool BuildDemoWorldMapArchive(u32 base, u32 archive_no, Bytes& out, std::string& error, bool mapEffects) {
    return CdDarBuild(DemoWorldMap(base, mapEffects), archive_no, out, error);
}

// The name serves as both folder and file stem: "a" and ".grp" give works/conv/chara/a/a.grp.
std::string LoosePath(const std::string& p, const std::string& x) {
    return "works/conv/chara/" + p + "/" + p + x;
}

std::string LooseDarPath(const std::string& p, const std::string& x) { return "works/conv/dar/" + p + x; }

Bytes BuildObjectList(const std::vector<std::string>& names) {
    std::string text = "# placed objects\r\n";
    // Each name ends with a carriage return and a line feed, the last one included.
    for (const std::string& n : names) text += n + "\r\n";
    return Bytes(text.begin(), text.end());
}

bool BuildLooseDemoMap(const std::string& p, u32 tex_no, std::vector<LooseFile>& out, std::string& error) {
    // With base 0 the entry numbers equal the DEMO_ offsets; the files below take only the bytes
    // and are found by path.
    const std::vector<CdDarEntry> e = DemoMap(0);
    auto entry = [&](u32 k) { return e[k].bytes; };
    Bytes tex;
    // An archive with a single 64-byte entry numbered tex_no. If it can't be built, `out` keeps
    // its old contents.
    if (!CdDarBuild({{tex_no, 0, Bytes(64, 0x5A)}}, 0, tex, error)) return false;
    // Replaces whatever `out` held. The name in the object list and the file name of the object's
    // model must both be the map's name plus "_obj".
    out = {
        {LoosePath(p, ".grp"), entry(DEMO_GROUPS)},
        {LoosePath(p, ".model"), entry(DEMO_MODEL)},
        {LooseDarPath(p, "_tex.dar"), tex},
        {LoosePath(p, "_sky.model"), entry(DEMO_SKY)},
        {LoosePath(p, ".lgts"), entry(DEMO_LIGHTS)},
        {LoosePath(p, ".evts"), entry(DEMO_EVENTS)},
        {"works/conv/event/map/" + p + "/" + p + ".mib", entry(DEMO_ELEMENTS)},
        {LoosePath(p, ".cld"), entry(DEMO_CLOUDS)},
        {LoosePath(p, ".cams"), entry(DEMO_CAMERA)},
        {LoosePath(p, "_object.list"), BuildObjectList({p + "_obj"})},
        {"works/conv/chara/" + p + "/" + p + "_obj.model", entry(DEMO_OBJECT)},
    };
    return true;
}

}  // namespace mk
