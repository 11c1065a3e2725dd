// Primitive assembly, batching at the vertex limits, and display lists.
#include <cmath>

#include "src/gl/gl4zu_shader.h"
#include "tests/src/gl/gl_fixture.h"

// Every batch handed to the software pipeline: its size and the first
// vertex's x (vertices are numbered through x).
struct Batch {
    int n;
    float first_x;
};
static std::vector<Batch> batches;

extern "C" void __real__Z19_gl4zu_shader_startiPK16_tagPushedVertex(int n, const PushedVertex* in);
extern "C" void __wrap__Z19_gl4zu_shader_startiPK16_tagPushedVertex(int n, const PushedVertex* in) {
    batches.push_back({n, n ? in[0].position[0] : 0.0f});
    __real__Z19_gl4zu_shader_startiPK16_tagPushedVertex(n, in);
}

namespace {

class GlPrim : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ClipSpace();
        batches.clear();
    }
};

// Vertex i of a long primitive: x walks across the screen in small steps,
// y zig-zags so that triangles have an area.
void Numbered(int count, int first = 0) {
    for (int i = first; i < first + count; i++) glVertex3f(-0.9f + i * 0.001f, (i % 2) * 0.1f, 0);
}

std::vector<int> Sizes() {
    std::vector<int> v;
    for (const Batch& b : batches) v.push_back(b.n);
    return v;
}

// The vertex number a batch starts with.
int FirstIndex(const Batch& b) { return static_cast<int>(std::lround((b.first_x + 0.9f) / 0.001f)); }

TEST_F(GlPrim, FullBuffersFlushKeepingStripsContinuous) {
    struct Case {
        GLenum mode;
        int count;
        std::vector<int> sizes;
        std::vector<int> firsts;   // vertex number at the start of each batch
        size_t prims;              // GS primitives drawn
    };
    const Case cases[] = {
        {GL_LINE_STRIP, 300, {127, 127, 48}, {0, 126, 252}, 299},
        {GL_TRIANGLE_STRIP, 200, {127, 75}, {0, 125}, 198},
        {GL_TRIANGLES, 201, {126, 75}, {0, 126}, 67},
        {GL_LINES, 130, {126, 4}, {0, 126}, 65},
        {GL_TRIANGLE_FAN, 130, {127, 3}, {0, 127}, 125 + 1},   // a fan does not continue
        {GL_LINE_LOOP, 4, {4}, {0}, 2},                        // the loop is not closed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        batches.clear();
        GsRecordClear();
        glBegin(c.mode);
        Numbered(c.count);
        glEnd();
        EXPECT_EQ(Sizes(), c.sizes);
        for (size_t i = 0; i < batches.size() && i < c.firsts.size(); i++) EXPECT_EQ(FirstIndex(batches[i]), c.firsts[i]);
        EXPECT_EQ(Prims().size(), c.prims);
    }
}

TEST_F(GlPrim, ANoKickVertexMovesTheStripWithoutDrawing) {
    glBegin(GL_LINE_STRIP);
    glVertex3f(0, 0, 0);
    glVertex3f(0.5f, 0, 0);
    glVertex3fkc(0, 0.5f, 0);
    glVertex3f(0.5f, 0.5f, 0);
    glEnd();
    std::vector<GsPrim> p = Prims();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].v[0].y, ScreenY(0.5f)) << "the second line starts at the pen-up vertex";
}

// The primitives drawn, as sequences of screen positions. Degenerate ones
// (two equal vertices) are left out: a strip replayed from a list repeats
// the vertices kept at a flush, which adds such primitives and nothing else.
std::vector<std::vector<uint32_t>> Shapes(const std::vector<GsPrim>& prims) {
    std::vector<std::vector<uint32_t>> s;
    for (const GsPrim& p : prims) {
        std::vector<uint32_t> v;
        for (int i = 0; i < p.n; i++) v.push_back(uint32_t{p.v[i].x} << 16 | p.v[i].y);
        bool degenerate = false;
        for (size_t i = 0; i < v.size(); i++)
            for (size_t j = i + 1; j < v.size(); j++) degenerate |= v[i] == v[j];
        if (!degenerate) s.push_back(v);
    }
    return s;
}

TEST_F(GlPrim, ACompiledListReplaysAsTheImmediatePrimitivesDraw) {
    struct Case {
        GLenum mode;
        int count;
    };
    // Long enough to flush while recording and to cut replay batches; the
    // triangle list is longer than one replay batch and must stay whole.
    const Case cases[] = {{GL_LINE_STRIP, 200}, {GL_TRIANGLE_STRIP, 150}, {GL_TRIANGLES, 201}, {GL_LINES, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GsRecordClear();
        glBegin(c.mode);
        Numbered(c.count);
        glEnd();
        auto immediate = Shapes(Prims());

        GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glBegin(c.mode);
        Numbered(c.count);
        glEnd();
        glEndList();
        GsRecordClear();
        TaskPause();
        TaskStart();
        EXPECT_TRUE(Prims().empty()) << "compiling draws nothing";
        EXPECT_EQ(gctx.DList[list].vertex_num, static_cast<u_int>(c.count));
        glCallList(list);
        EXPECT_EQ(Shapes(Prims()), immediate);
        glDeleteLists(list, 1);
    }
    // The line strip's data holds the vertex kept at the flush twice.
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    glBegin(GL_LINE_STRIP);
    Numbered(200);
    glEnd();
    glEndList();
    EXPECT_EQ(gctx.DList[list].mem->data_size, 201u * sizeof(PushedVertex));
    EXPECT_EQ(gctx.DList[list].primitive_mode, GL_LINE_STRIP);
}

TEST_F(GlPrim, ListNumbersAreHandedOutFromOneAndOnlyBelow512) {
    EXPECT_EQ(glGenLists(1), 1u);
    EXPECT_EQ(glGenLists(1), 2u);
    EXPECT_EQ(glGenLists(3), 3u);
    glDeleteLists(1, 1);
    EXPECT_EQ(glIsList(1), 0);
    EXPECT_EQ(glIsList(2), 1);
    EXPECT_EQ(glGenLists(1), 1u);
    glDeleteLists(2, 1);
    EXPECT_EQ(glGenLists(2), 6u) << "the first free run of two";
    EXPECT_EQ(glGenLists(505), 0u) << "8..511 is one short";
    EXPECT_EQ(glGenLists(504), 8u);
    EXPECT_EQ(glGenLists(1), 2u);
    EXPECT_EQ(glGenLists(1), 0u) << "full";
    EXPECT_EQ(glGenLists(0), 0u);

    // Numbers past the table are ignored everywhere.
    EXPECT_EQ(glIsList(512), 0);
    glNewList(512, GL_COMPILE);
    EXPECT_EQ(gctx.dlist_mode, 0);
    glDeleteLists(510, 10);
    EXPECT_EQ(glIsList(511), 0);
    glCallList(100000);
    const float far[2] = {512.0f, -1.0f};
    glCallLists(2, GL_FLOAT, far);
    glCallList(9);   // reserved, never recorded: draws nothing
    EXPECT_TRUE(batches.empty());
}

TEST_F(GlPrim, CallListsReadsNumbersByType) {
    // Lists 3 and 256 each draw one point at a place of their own.
    glGenLists(300);
    const GLuint lists[2] = {3, 256};
    for (GLuint l : lists) {
        glNewList(l, GL_COMPILE);
        glBegin(GL_POINTS);
        glVertex3f(l / 1000.0f, 0, 0);
        glEnd();
        glEndList();
    }
    struct Case {
        GLenum type;
        std::vector<u_char> bytes;
    };
    const Case cases[] = {
        {GL_2_BYTES, {0x00, 0x03, 0x01, 0x00}},
        {GL_UNSIGNED_SHORT, {0x03, 0x00, 0x00, 0x01}},
        {GL_3_BYTES, {0, 0, 3, 0, 1, 0}},
        {GL_4_BYTES, {0, 0, 0, 3, 0, 0, 1, 0}},
        {GL_INT, {3, 0, 0, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        batches.clear();
        glCallLists(2, c.type, c.bytes.data());
        ASSERT_EQ(batches.size(), 2u);
        EXPECT_FLOAT_EQ(batches[0].first_x, 0.003f);
        EXPECT_FLOAT_EQ(batches[1].first_x, 0.256f);
    }
    batches.clear();
    const float f[1] = {3.7f};
    glCallLists(1, GL_FLOAT, f);
    const signed char b[2] = {3, -1};
    glCallLists(2, GL_BYTE, b);
    glCallLists(1, 0x1234, b);   // unknown type: list 0, never handed out
    EXPECT_EQ(Sizes(), (std::vector<int>{1, 1}));
}

TEST_F(GlPrim, ListsGrowIntoNewBlocksAndFreeThemAll) {
    const int blocks = zuMemBlockCount();
    GLuint list = glGenLists(1);
    // Four point primitives fill the first 32832-byte block exactly (four
    // headers and 512 vertices); the fifth header goes to a new block.
    glNewList(list, GL_COMPILE);
    const int counts[6] = {127, 127, 127, 131, 1, 600};
    int first = 0;
    for (int n : counts) {
        glBegin(GL_POINTS);
        Numbered(n, first);
        glEnd();
        first += n;
    }
    glEndList();
    EXPECT_EQ(gctx.DList[list].vertex_num, static_cast<u_int>(first));
    int chunks = 0, allocated = 0;
    for (DisplayListChunk* c = gctx.DList[list].mem; c; c = c->next.get()) {
        chunks++;
        allocated += c->allocated;
    }
    EXPECT_EQ(allocated, 2) << "32832, then 65664 bytes";
    EXPECT_EQ(chunks, 6);
    EXPECT_EQ(zuMemBlockCount(), blocks + 2);

    GsRecordClear();
    glCallList(list);
    EXPECT_EQ(Prims().size(), static_cast<size_t>(first));

    // Recording the list again replaces its blocks.
    glNewList(list, GL_COMPILE);
    glBegin(GL_POINTS);
    Numbered(3);
    glEnd();
    glEndList();
    EXPECT_EQ(zuMemBlockCount(), blocks + 1);
    EXPECT_EQ(gctx.DList[list].vertex_num, 3u);
    glDeleteLists(list, 1);
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

TEST_F(GlPrim, PolygonVerticesAreBatchesOfTheirOwn) {
    glBegin(GL_POLYGON);
    Numbered(3);
    glEnd();
    EXPECT_EQ(Sizes(), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(Prims().size(), 3u) << "drawn as points";
}

}  // namespace
