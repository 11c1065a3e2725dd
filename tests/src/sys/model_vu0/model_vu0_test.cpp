// The sorted renderer end to end: a model built in memory, its VU0 parts
// run through VIF0 and VU0, their triangles sorted into the ordering table
// and sent to the GS.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/dma/libdma.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_regs.h"
#include "platform/vif/vif.h"
#include "src/map3d/light.h"
#include "src/sys/s_model_draw.h"
#include "src/sys/s_model_tex.h"
#include "src/sys/s_model_vu0.h"
#include "src/sys/s_mpg_control.h"
#include "src/sys/s_ot2.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_vsync.h"
#include "tests/src/sys/model_vu0/vu0_image.h"
#include "zu/graph/zu_gif.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

namespace {

// The quadword address of the part's matrix in VU0 data memory. The node group in the packet and
// data_skeletons_offset must both use it, or the nodes would be transformed by something other
// than the uploaded matrix.
constexpr u32 PART_MATRIX = 0xC0;

// One triangle: its own strip of three entries, every vertex at view depth
// vz, the first vertex at (x, 0).
struct Tri {
    float x, vz;
    float dx2 = 0, dy2 = 4;   // third vertex relative to the first (second is (+4, 0))
    float dz2 = 0;            // its view depth relative to vz
};

// The first vertex's GS x, computed as the projection does.
u16 gs_x(const Tri& t) {
    // Uses the scale 400 and centre 2048 set in SetUp, and takes the reciprocal first so that
    // rounding agrees with the projection. For x = -8 at depth 40 this is 2048 - 80 = 1968, times
    // 16 = 31488.
    float q = 1.0f / t.vz;
    return static_cast<u16>(static_cast<int>(16.0f * (2048.0f + 400.0f * t.x * q)));
}

// What one part of the test model should contain. The defaults describe a visible part with a
// single skeleton, and each test changes just what it is about.
struct TestPart {
    std::vector<Tri> tris;
    u8 shading_type = 0;
    u8 group_id = 0;
    u8 equipment_id = 0;
    u8 backclip = 0;
    u8 alpha_type = 0;
    u8 specular_pos = 0;
    bool oversized = false;   // header reaching the parameter blocks
    bool stray_entry = false; // first triangle's third entry names a record crossing 0xF0
    u32 n_skeletons = 1;      // all skeleton 0
    bool bound_outside = false;   // a bound beyond the right clip plane
};

// Bytes after the packet: a 2-byte number for each skeleton, padded to 16, and two quadwords for a
// bound if there is one. One skeleton takes 16 bytes and 250 take 512. build uses it both for the
// block size and for the part's stride, so the two agree.
u32 extra_bytes(const TestPart& p) { return ((2 * p.n_skeletons + 15) & ~15u) + (p.bound_outside ? 32 : 0); }

// The part's VIF packet: one V4-32 unpack of its whole buffer image.
std::vector<u32> part_packet(const TestPart& s) {
    Vu0Image m;
    std::vector<TestNode> nodes;
    std::vector<u32> strip;
    for (const Tri& t : s.tris) {
        u32 n = static_cast<u32>(nodes.size());
        // The skeleton matrix in SetUp adds 100 to z, so 100 is taken off here to make the view
        // depth come out as vz.
        nodes.push_back(TestNode{t.x, 0, t.vz - 100, 0, 0, 1});
        nodes.push_back(TestNode{t.x + 4, 0, t.vz - 100, 0, 0, 1});
        nodes.push_back(TestNode{t.x + t.dx2, t.dy2, t.vz + t.dz2 - 100, 0, 0, 1});
        // The mark on the first two entries keeps them from drawing, so each group of three yields
        // one triangle and neighbouring triangles never join.
        strip.insert(strip.end(), {n | 0x8000, (n + 1) | 0x8000, n + 2});
    }
    u32 qwc = m.lay_out({{0, nodes, {PART_MATRIX}}}, strip);
    if (s.oversized) m.qu(0)[3] = 0xEE;
    if (s.stray_entry) m.qu(m.strip_top)[2] = 0xED;
    // STCYCL 1/1, STMOD 0, a NOP and the UNPACK to address 0. The NOP fills the quadword so that
    // the data starts on a quadword boundary. The count goes into the 8-bit NUM field, so the
    // image must stay below 256 quadwords.
    std::vector<u32> words = {0x01000101, 0x05000000, 0, 0x6C000000u | qwc << 16};
    words.insert(words.end(), m.qu(0), m.qu(0) + 4 * qwc);
    // The words have been copied out by now, so the image is cleared and the draw has to rely on
    // what the packet brings.
    std::memset(m.vu.data, 0, 0x1000);
    return words;
}

class Vu0Render : public testing::Test {
protected:
    void SetUp() override {
        sceGsResetGraph(0, SCE_GS_INTERLACE, SCE_GS_NTSC, SCE_GS_FIELD);
        VSyncCallbackInit();
        // The heap must exist before the zuMalloc calls below.
        zuInitHeap();
        zuGraphicInit();
        zuGraphicSetMode(1);   // 24-bit Z: keys are Z >> 12
        TexInit();
        Ot2Init();
        void* b0 = zuMalloc(4096);
        void* b1 = zuMalloc(4096);
        // Two blocks of 4096 bytes, which also limit how long a part's packet can be; one test
        // relies on that limit.
        zuVif0PkBufInit(b0, b1, 4096);
        zuVif0Init();
        VifReset(0);
        GifReset();
        GsRecordClear();
        LightInit();
        ModelVu0Init();
        // Marks no VU0 program as resident, so the first draw has to upload it.
        SetCurrentMpg0Code(0);

        model_env = ModelEnv{};
        model_junk = ModelJunk{};
        // The wide range allows depths up to 16777215, the largest 24-bit Z.
        model_junk.xyz_min_wide = {16, 16, 1, 0};
        model_junk.xyz_max_wide = {4080, 4080, 16777215.0f, 0};
        model_junk.rgba_max = {128, 128, 128, 255};
        ModelInitCW();
        zuMat* mats = static_cast<zuMat*>(zuMalloc(64));
        // Adds 100 to z and puts the same sum in w, so the division by w is a division by view
        // depth.
        mats[0] = zuMat{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 100, 100}}};
        model_common_work->skeleton_matrices = mats;
        model_common_work->envelope_matrices = mats;
        // Scales x and y by 400 and turns depth into 4,000,000 / vz, so nearer means larger: depth
        // 40 gives Z = 100,000 and key 24.
        model_common_work->vsp.v[0] = {400, 400, 4000000, 800};
        model_common_work->vsp.v[1] = {2048, 2048, 0, 0};
        model_common_work->vcp.v[0] = {1, 1, 1, 1};
        model_common_work->vcp.v[1] = {0, 0, 0, 0};
        model_common_work->top_clip_matrix = zuMat{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    }
    void TearDown() override {
        // The common work lives in the heap, so the global pointer is dropped before zuFreeAll
        // releases the blocks.
        model_common_work = nullptr;
        VSyncCallbackQuit();
        zuFreeAll();
    }

    // A model whose VU0 list holds the given parts (one texture, 4 groups).
    void build(const std::vector<TestPart>& parts) {
        std::vector<std::vector<u32>> packets;
        // The header takes 128 bytes and the texture table 16; the parts follow at 144.
        u32 size = 128 + 16;
        for (const TestPart& p : parts) {
            packets.push_back(part_packet(p));
            size += 144 + 4 * static_cast<u32>(packets.back().size()) + extra_bytes(p);
        }
        u8* b = static_cast<u8*>(zuMalloc(static_cast<int>(size)));
        std::memset(b, 0, size);
        Model* h = reinterpret_cast<Model*>(b);
        h->id = 0xFFFF0000u;
        h->revision = 6;
        h->n_skeletons = 1;
        h->n_textures = 1;
        h->textures_offset = 128;
        h->n_groups = 4;
        h->n_vu0_parts = static_cast<u32>(parts.size());
        h->vu0_parts_offset = 144;
        u32 at = 144;
        for (size_t i = 0; i < parts.size(); i++) {
            Part* p = reinterpret_cast<Part*>(b + at);
            u32 packet_bytes = 4 * static_cast<u32>(packets[i].size());
            p->size = 144 + packet_bytes + extra_bytes(parts[i]);
            p->packet_offset = 144;
            // The four command words and the image are both whole quadwords, so this division
            // leaves no remainder.
            p->packet_qwc = packet_bytes / 16;
            std::memcpy(b + at + 144, packets[i].data(), packet_bytes);
            // The numbers themselves are left at the 0 from the memset, so each one names the
            // single skeleton.
            p->n_skeletons = parts[i].n_skeletons;
            p->skeletons_offset = 144 + packet_bytes;   // skeleton 0 each
            p->data_skeletons_offset = PART_MATRIX;
            if (parts[i].bound_outside) {
                // The bound takes the last 32 bytes of the part, the room extra_bytes added.
                // Without one the offset stays 0.
                p->bound_offset = p->size - 32;
                zuFVec* bound = reinterpret_cast<zuFVec*>(b + at + p->bound_offset);
                // A box from 5 to 6 on each axis with w = 1. The top clip matrix is the identity,
                // so x is greater than w at both corners and the whole box is outside.
                bound[0] = {5, 5, 5, 1};
                bound[1] = {6, 6, 6, 1};
            }
            p->shading_type = parts[i].shading_type;
            p->group_id = parts[i].group_id;
            p->equipment_id = parts[i].equipment_id;
            p->backclip = parts[i].backclip;
            p->alpha_type = parts[i].alpha_type;
            p->specular_pos = parts[i].specular_pos;
            p->diffuse = {100, 90, 80, 70};
            p->specular = {1, 1, 1, 1};
            // The size is also the distance to the next part.
            at += p->size;
        }
        model = b;
        work = static_cast<ModelWork*>(zuMalloc(ModelWorkSize(model)));
        ModelInitWork(model, work);
    }

    // Draws the model and sends the ordering table; the GS primitives.
    std::vector<GsPrim> draw() {
        // This call only sorts the triangles into the ordering table; they reach the GS when
        // Ot2Exec sends it.
        ModelDrawVu0Parts(model, work);
        Ot2Exec();
        const GsFrame& f = GsRecordCurrent();
        // Returned as a copy, so a later GsRecordClear does not disturb a result the test still
        // holds.
        return std::vector<GsPrim>(f.prims.begin(), f.prims.end());
    }

    void* model = nullptr;
    ModelWork* work = nullptr;
};

TEST_F(Vu0Render, TrianglesReachTheGsFarthestFirstEqualDepthsInStripOrder) {
    // Keys (Z >> 12 with Z = 4e6 / vz): 24, 48, 12, 24, 16; the last
    // triangle is near but its third vertex lies at depth 80: key 12.
    std::vector<Tri> tris = {{-8, 40}, {-4, 20}, {0, 80}, {4, 40}, {8, 60}, {12, 20, 0, 4, 60}};
    build({{tris}});
    std::vector<GsPrim> prims = draw();
    std::vector<u16> order;
    for (const GsPrim& p : prims) order.push_back(p.v[0].x);
    // Smallest key first: 12 for triangles 2 and 5, 16 for 4, 24 for 0 and 3, 48 for 1. Triangle 5
    // is placed by its farthest vertex.
    EXPECT_EQ(order, (std::vector<u16>{gs_x(tris[2]), gs_x(tris[5]), gs_x(tris[4]), gs_x(tris[0]), gs_x(tris[3]),
                                       gs_x(tris[1])}));
    for (const GsPrim& p : prims) {
        EXPECT_EQ(p.n, 3);
        EXPECT_EQ(p.prim & 7, 3) << "triangle";
        EXPECT_EQ(p.v[0].r, 0) << "unlit part: black";
    }
    EXPECT_EQ(ModelVu0BadDepthCount(), 0);
}

TEST_F(Vu0Render, BackClipDropsBackFacesAndZeroAreaTriangles) {
    // Front (a < 0 at the even list position 2), back (the same winding at
    // the odd position 5), zero area (third vertex on the first edge, at 8).
    // The VU1 draws would keep the last.
    TestPart s{{{-8, 40, 0, -4}, {0, 40, 0, -4}, {8, 40, 8, 0}}};
    s.backclip = 1;
    build({s});
    std::vector<GsPrim> prims = draw();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].v[0].x, gs_x({-8, 40}));

    // The forced environment value overrides the part.
    GsRecordClear();
    // Empties the table, so the second draw starts without the first one's triangles.
    Ot2Init();
    model_env.vu0_backclip_force = 1;
    model_env.vu0_backclip_value = 0;
    // The forced 0 wins over the part's 1, so the back face and the zero-area triangle are drawn
    // as well.
    EXPECT_EQ(draw().size(), 3u);
}

TEST_F(Vu0Render, ADepthKeyPastTheTableIsCountedAndDropped) {
    // Z = 4e6 / 0.125 = 3.2e7 >= 2^24: key 7812.
    build({{{{-8, 40}, {0, 0.125f, 0.25f, 0.25f}}}});
    auto prims = draw();
    // The drop is for one triangle, not the part: the one at depth 40, with key 24, still arrives.
    EXPECT_EQ(prims.size(), 1u);
    EXPECT_EQ(ModelVu0BadDepthCount(), 1);
}

TEST_F(Vu0Render, WhenTheTableHasNoPacketTheRestOfThePartIsNotDrawn) {
    build({{{{-8, 40}, {0, 40}, {8, 40}}}});
    Ot2AlignPacket64();
    // Takes all but 20 quadwords. The first triangle fits in them, and a second would need 26 in
    // total.
    ASSERT_NE(Ot2RequestPacket(Ot2RestPacketQWC() - 20), nullptr);   // room for one triangle of 13
    EXPECT_EQ(draw().size(), 1u);
}

TEST_F(Vu0Render, HiddenPartsStartNoVu0WorkAndThePipelineStaysInStep) {
    // Each part has a triangle at its own x, so the GS x tells which parts were drawn.
    TestPart a{{{-8, 40}}}, hidden_group{{{-4, 40}}}, hidden_equipment{{{0, 40}}}, hidden_bound{{{4, 40}}}, d{{{8, 40}}};
    hidden_group.group_id = 1;
    hidden_equipment.equipment_id = 77;
    hidden_bound.bound_outside = true;
    build({a, hidden_group, hidden_equipment, hidden_bound, d});
    ModelWorkSetGroupDrawFlag(work, 1, 0);
    ModelWorkSetEquipmentFlag(work, 77, 0);

    // The counter is not reset between draws, so the test compares differences.
    u32 sends = EeDmaSendCount(DMA_CHANNEL_VIF0);
    std::vector<GsPrim> prims = draw();
    EXPECT_EQ(EeDmaSendCount(DMA_CHANNEL_VIF0) - sends, 3u) << "program upload and two parts";
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(prims[0].v[0].x, gs_x({-8, 40})) << "the waiting part is drawn when the next one kicks";
    EXPECT_EQ(prims[1].v[0].x, gs_x({8, 40}));

    // The resident program is not sent again.
    sends = EeDmaSendCount(DMA_CHANNEL_VIF0);
    ModelDrawVu0Parts(model, work);
    EXPECT_EQ(EeDmaSendCount(DMA_CHANNEL_VIF0) - sends, 2u);
}

TEST_F(Vu0Render, APartTooLargeForVu0DrawsNothingAndTheNextStillDraws) {
    TestPart big{{{-8, 40}, {0, 40}}};
    big.oversized = true;
    TestPart stray{{{4, 40}, {8, 40}}};
    stray.stray_entry = true;
    TestPart long_chain{{{12, 40}}};
    long_chain.n_skeletons = 250;   // 250 matrix transfers: more than the VIF0 packet buffer holds
    build({big, stray, long_chain});
    std::vector<GsPrim> prims = draw();
    // The three parts hold five triangles. Both of big are lost, stray loses its first, and
    // long_chain its one, which leaves the triangle at x = 8.
    ASSERT_EQ(prims.size(), 1u) << "nor a triangle whose record lies past the results, nor the part too long to send";
    EXPECT_EQ(prims[0].v[0].x, gs_x({8, 40}));
}

TEST_F(Vu0Render, SorterChoiceByPartAndGroup) {
    // part changes the description before the model is built; setup changes the work, which exists
    // only afterwards.
    struct Case {
        const char* what;
        std::function<void(TestPart&)> part;
        std::function<void(ModelWork*)> setup;
        size_t n_prims;
        std::function<void(const std::vector<GsPrim>&)> check;
    } cases[] = {
        {"plain: normal layer in context 1", [](TestPart&) {}, [](ModelWork*) {}, 1,
         [](const std::vector<GsPrim>& p) { EXPECT_EQ(p[0].prim & 0x200, 0); }},
        {"alpha_type 1: context 2", [](TestPart& s) { s.alpha_type = 1; }, [](ModelWork*) {}, 1,
         [](const std::vector<GsPrim>& p) { EXPECT_EQ(p[0].prim & 0x200, 0x200); }},
        {"specular-only part of type 2 draws nothing", [](TestPart& s) { s.specular_pos = 1, s.shading_type = 2; },
         [](ModelWork*) {}, 0, [](const std::vector<GsPrim>&) {}},
        {"type 4: normal, then specular in context 2", [](TestPart& s) { s.shading_type = 4; }, [](ModelWork*) {}, 2,
         [](const std::vector<GsPrim>& p) {
             EXPECT_EQ(p[0].prim & 0x200, 0);
             EXPECT_EQ(p[1].prim & 0x200, 0x200);
         }},
        {"type 4 specular-only: specular first", [](TestPart& s) { s.shading_type = 4, s.specular_pos = 1; },
         [](ModelWork*) {}, 2, [](const std::vector<GsPrim>& p) { EXPECT_EQ(p[0].prim & 0x200, 0x200); }},
        {"flash group: flat flash colour", [](TestPart&) {},
         [](ModelWork* w) {
             ModelWorkSetGroupFlashFlag(w, 0, 1);
             *ModelWorkFlashColor(w) = {1, 0.5f, 0, 0.5f};
         },
         1,
         [](const std::vector<GsPrim>& p) {
             // Bits 3 and 4 of PRIM are Gouraud shading and texture mapping; both must be off.
             EXPECT_EQ(p[0].prim & 0x18, 0) << "flat, untextured";
             EXPECT_EQ(p[0].v[2].r, 255);
             // 0.5 * 255 = 127.5, cut to 127.
             EXPECT_EQ(p[0].v[2].g, 127);
             EXPECT_EQ(p[0].v[2].b, 0);
             EXPECT_EQ(p[0].v[2].a, 0x80);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GsRecordClear();
        // Both the GS record and the ordering table start empty, so the count belongs to this case
        // alone.
        Ot2Init();
        TestPart s{{{0, 40}}};
        c.part(s);
        build({s});
        c.setup(work);
        std::vector<GsPrim> prims = draw();
        ASSERT_EQ(prims.size(), c.n_prims);
        c.check(prims);
    }
}

}  // namespace
