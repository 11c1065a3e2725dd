/*
 * Checks the discs and sparks that the effect code writes as GS primitives. A spark is six strips
 * side by side, with seven rows along it and seven edges across. Tests send a packet and read its
 * vertices back from sentChains, or walk the words in a buffer of their own and compare them with
 * a plain calculation of one vertex at a time. The newer spark forms are also held against an
 * older one. The fixture's helpers return references into sentChains, so a result has to be used
 * before the next packet is sent or the list cleared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/g_particle.h"
#include "src/sys/s_sprpk.h"
#include "tests/src/game/efct/render/render_fixture.h"

namespace {

using EfctPrimitives = EfctRenderTest;

// Alpha is in bits 24 to 31 of RGBAQ; the upper 32 bits hold Q as a float.
u32 alpha_of(u64 rgbaq) { return static_cast<u32>(rgbaq >> 24) & 0xFF; }

TEST_F(EfctPrimitives, DiscPointsRimAndGuard) {
    const zuFVec at = {0.0f, 0.0f, 100.0f, 1.0f};
    Open();
    // A count of 0 must add neither a tag nor a vertex, so the packet keeps the 3 quadwords it had
    // after Open.
    EfctCirclePacketSet(&pk_, &at, 5.0f, 0x80402010, 0);
    EXPECT_EQ(sceVif1PkSize(&pk_.packet), 3) << "nothing for 0 points";
    EfctCirclePacketSet(&pk_, &at, 5.0f, 0x80402010, 100);
    EfctCirclePacketSet(&pk_, &at, 1.0e6f, 0x80402010, 8);
    const PktChain& ch = Send().chain;
    EXPECT_EQ(ch.Values(GS_PRIM), (std::vector<uint64_t>{0x4D, 0x4D}));
    // 100 points are drawn with 64: the centre and 65 rim vertices, the
    // last closing the loop.
    ASSERT_EQ(ch.vertices.size(), 1u + 65 + 1 + 9);
    EXPECT_EQ(alpha_of(ch.vertices[0].rgbaq), 0x80u);
    // Q is one over the depth, and the disc lies at depth 100.
    EXPECT_EQ(ch.vertices[0].rgbaq >> 32, std::bit_cast<u32>(1.0f / 100.0f));
    for (int e = 1; e <= 65; e++) {
        const PktVertex& v = ch.vertices[e];
        // The rim keeps the colour but has alpha 0, so the disc fades out from its centre.
        EXPECT_EQ(v.rgbaq, 0x00402010u) << e;
        EXPECT_TRUE(v.kick()) << "inside the guard volume: " << e;
    }
    EXPECT_EQ(ch.vertices[65].xyz, ch.vertices[1].xyz);
    // Vertex 33 is 32 steps of 64 from vertex 1, the opposite side of the rim. The check rules out
    // a rim shrunk to one point.
    EXPECT_NE(ch.vertices[33].xyz, ch.vertices[1].xyz);
    // A rim far outside the view kicks nothing.
    for (int e = 67; e < 76; e++) EXPECT_FALSE(ch.vertices[e].kick()) << e;
}

TEST_F(EfctPrimitives, DiscCentreFadesInWithDepth) {
    const struct {
        // The values fit 12.8 times the depth less 9, cut to a whole number: depth 10 gives 12 and
        // depth 15 gives 76. Depth 9.9 still gives 0, and the full 128 is there by depth 20.
        float depth;
        u32 alpha;
    } cases[] = {{5.0f, 0}, {9.0f, 0}, {9.9f, 0}, {10.0f, 12}, {15.0f, 76}, {19.0f, 127}, {20.0f, 128}, {500.0f, 128}};
    Open();
    for (const auto& c : cases) {
        const zuFVec at = {0.0f, 0.0f, c.depth, 1.0f};
        EfctCirclePacketSet(&pk_, &at, 1.0f, 0x80FFFFFF, 4);
    }
    const PktChain& ch = Send().chain;
    // With 4 points a disc has 6 vertices, the centre and 5 on the rim, so the centres are at 0,
    // 6, 12 and so on.
    ASSERT_EQ(ch.vertices.size(), std::size(cases) * 6);
    for (size_t i = 0; i < std::size(cases); i++)
        EXPECT_EQ(alpha_of(ch.vertices[6 * i].rgbaq), cases[i].alpha) << "depth " << cases[i].depth;
}

// The sparks' vertex alphas by row and edge, read back from their strips.
struct SparkRows {
    // The first index is the row along the spark, the second the edge across it.
    u32 a[7][7];
};

// Strip j runs between edges j and j + 1, and its 14 vertices change sides row by row: in strip 3,
// vertex 12 is row 6 on edge 3. Edges 1 to 5 belong to two strips, and the later one's value
// stays. The chain must hold at least 84 vertices.
SparkRows rows_of(const PktChain& ch) {
    SparkRows r{};
    for (int j = 0; j < 6; j++)
        for (int v = 0; v < 14; v++) r.a[v / 2][j + v % 2] = ch.vertices[14 * j + v].alpha();
    return r;
}

// Sends a single spark through a scratchpad packet, as a fan or as a band, and hands back the
// parsed chain. The heights are the same in both, so their alpha rows can be compared directly.
class EfctSparks : public EfctRenderTest {
protected:
    // The caller has to clear sentChains first, as exactly one chain is expected. The spark code
    // takes arrays with a count, so the addresses of single values serve as arrays of one.
    const PktChain& Fan(int texFlg) {
        const zuFVec normal = {0.0f, 1.0f, 0.0f, 0.0f}, pos = {0.0f, 0.0f, 1000.0f, 1.0f};
        const zuFVec st = {0.0f, 0.0f, 1.0f, 1.0f};
        const float upperSheeta = 1.0f, lowerSheeta = 0.5f, upperH = 50.0f, upperF = 40.0f, lowerH = 10.0f,
                    lowerF = 20.0f, sSheeta = 0.0f;
        const u32 rgba = 0xFF204080;
        const u64 tex = 0x123456;
        EfctGifPacket pk;
        EfctSpadPacketInit(&pk, 8192);
        EfctSparkPacketSetNew(&pk, &normal, &pos, &upperSheeta, &lowerSheeta, &upperH, &upperF, &lowerH, &lowerF,
                              &sSheeta, &st, &rgba, 1, &tex, texFlg);
        EfctSPadPacketDestroy(&pk);
        // The spark code must have given back whatever it took from the effect scratch stack.
        EXPECT_EQ(EfctSpadStackDepth(), 0);
        EXPECT_EQ(sentChains.size(), 1u);
        return sentChains.back().chain;
    }
    // A band has widths in place of the fan's angles and takes its two axes through arrays of
    // pointers, hence the extra np and rp. The flag picks the form with or without the fade across
    // the width.
    const PktChain& Band(float sSheeta, bool fade) {
        zuFVec normal = {0.0f, 1.0f, 0.0f, 0.0f}, right = {2.0f, 0.0f, 0.0f, 0.0f};
        zuFVec* np = &normal;
        zuFVec* rp = &right;
        const zuFVec pos = {0.0f, 0.0f, 1000.0f, 1.0f}, st = {0.0f, 0.0f, 1.0f, 1.0f};
        const float wide = 20.0f, upperH = 50.0f, upperF = 40.0f, lowerH = 10.0f, lowerF = 20.0f;
        const u32 rgba = 0xFF204080;
        EfctGifPacket pk;
        EfctSpadPacketInit(&pk, 8192);
        (fade ? EfctSpark2PacketSetNew : EfctSpark2NoFadePacketSetNew)(&pk, &np, &rp, &pos, &wide, &wide, &upperH,
                                                                      &upperF, &lowerH, &lowerF, &sSheeta, &st, &rgba,
                                                                      1, nullptr, 0);
        EfctSPadPacketDestroy(&pk);
        EXPECT_EQ(sentChains.back().chain.error, "");
        return sentChains.back().chain;
    }
};

TEST_F(EfctSparks, SixStripBlocksAndTheTextureBlock) {
    for (int texFlg : {0, 1}) {
        sentChains.clear();
        const PktChain& ch = Fan(texFlg);
        EXPECT_EQ(ch.error, "");
        // Six strips and the end tag, with the texture block in front when there is a texture.
        ASSERT_EQ(ch.blocks.size(), 6u + texFlg + 1) << texFlg;
        if (texFlg) {
            EXPECT_EQ(ch.blocks[0].qwc, 2u);
            EXPECT_EQ(ch.blocks[0].vif[1], 0x50000002u);
            EXPECT_EQ(ch.Values(GS_TEX0_1), (std::vector<uint64_t>{0x123456}));
        }
        for (int j = 0; j < 6; j++) {
            const PktBlock& b = ch.blocks[texFlg + j];
            EXPECT_EQ(b.id, 1);
            // One GIF tag and 14 vertices of three quadwords each: texture coordinates, colour and
            // position, the order given by 0x512 read from its lowest digit.
            EXPECT_EQ(b.qwc, 43u);
            EXPECT_EQ(b.vif[1], 0x50000000u + 43);
            ASSERT_EQ(b.tags.size(), 1u);
            EXPECT_EQ(b.tags[0].nloop, 14);
            // The two values differ in the texture bit.
            EXPECT_EQ(b.tags[0].prim, texFlg ? 0x5Cu : 0x4Cu);
            EXPECT_TRUE(b.tags[0].pre);
            EXPECT_EQ(b.tags[0].hi, 0x512u);
        }
        EXPECT_EQ(ch.blocks.back().id, 7);
        ASSERT_EQ(ch.vertices.size(), 6u * 14);
        for (const PktVertex& v : ch.vertices) EXPECT_TRUE(v.kick());
        EXPECT_EQ(ch.vertices[0].rgbaq & 0xFFFFFF, 0x204080u);
    }
}

TEST_F(EfctSparks, AlphaRowsFadeAcrossAndAlong) {
    // The colour's alpha is 255. Edges 1 and 5 halve it to 127, rows 1 and 5 halve it once more to
    // 63, and each halving drops the remainder.
    const u32 faded[7] = {0, 63, 127, 127, 127, 63, 0};
    const u32 full[7] = {0, 127, 255, 255, 255, 127, 0};
    // Without the fade the edges are alike, but the rows still fade along the spark: 127 in rows 1
    // and 5, and 0 at both ends.
    const u32 halfAll[7] = {127, 127, 127, 127, 127, 127, 127};
    const u32 all[7] = {255, 255, 255, 255, 255, 255, 255};
    const struct {
        const char* what;
        const u32 *edge15, *edge234;
    } cases[] = {{"fan", faded, full}, {"band", faded, full}, {"band without fade", halfAll, all}};
    for (int c = 0; c < 3; c++) {
        sentChains.clear();
        const PktChain& ch = c == 0 ? Fan(0) : Band(0.0f, c == 1);
        ASSERT_EQ(ch.vertices.size(), 84u) << cases[c].what;
        const SparkRows r = rows_of(ch);
        for (int e = 0; e < 7; e++) {
            EXPECT_EQ(r.a[0][e], 0u) << cases[c].what;
            EXPECT_EQ(r.a[6][e], 0u) << cases[c].what;
            EXPECT_EQ(r.a[1][e], cases[c].edge15[e]) << cases[c].what << " edge " << e;
            EXPECT_EQ(r.a[5][e], cases[c].edge15[e]) << cases[c].what << " edge " << e;
            for (int k = 2; k <= 4; k++) EXPECT_EQ(r.a[k][e], cases[c].edge234[e]) << cases[c].what << " edge " << e;
        }
    }
}

// The fan sparks' vertex quadwords, one vertex at a time: the plane's point
// at row k and edge e through the plane-to-view transform term by term, the
// guard test, the projection, and no kick for a row whose quad with the row
// before leaves the guard volume.
struct SparkCase {
    // Parallel arrays, where one index is one spark. They must be equally long, since the count
    // handed on is that of pos alone.
    std::vector<zuFVec> normal, pos, st;
    std::vector<float> upperSheeta, lowerSheeta, upperH, upperF, lowerH, lowerF, sSheeta;
    std::vector<u32> rgba;
    std::vector<u64> tex;
};

// Gives 12 words a vertex in the order the packet has them: spark, strip, row, then the strip's
// two sides. Rows, edges and guard results are worked out for the whole spark first, because
// neighbouring strips share them.
std::vector<u32> SparkReference(const SparkCase& c) {
    const zuMat24& vs = *zuGetViewScreenMatrix24();
    const zuMat24& clip = *EfctClipMat24();
    std::vector<u32> words;
    for (size_t i = 0; i < c.pos.size(); i++) {
        zuMat frame = {}, m;
        EfctNormalToMatrix(&c.normal[i], &frame);
        frame.v[3] = zuFVec{c.pos[i].x, c.pos[i].y, c.pos[i].z, 1.0f};
        sceVu0MulMatrix(m.m, zuGetWorldViewMatrix()->m, frame.m);
        // The fourth column becomes a copy of the third, so that v[3] below is the view depth to
        // divide by.
        for (int r = 0; r < 4; r++) m.m[r][3] = m.m[r][2];
        // f is the share of the way from lowerH to upperH. With 10, 20, 40 and 50 for lowerH,
        // lowerF, upperF and upperH the rows lie at 0, 0.25, 0.35, 0.45, 0.55, 0.75 and 1: rows 2
        // to 4 move on by a fifth of the middle stretch, which leaves two fifths before row 5. The
        // factor is the float just below 0.2f, and its last bit matters in a comparison word for
        // word.
        const float L = c.upperH[i] - c.lowerH[i];
        float f[7];
        f[0] = 0.0f;
        f[1] = (c.lowerF[i] - c.lowerH[i]) / L;
        for (int k = 2; k <= 4; k++)
            f[k] = f[1] + static_cast<float>(k - 1) * std::bit_cast<float>(0x3E4CCCCCu) * (c.upperF[i] - c.lowerF[i]) / L;
        f[5] = (c.upperF[i] - c.lowerH[i]) / L;
        f[6] = 1.0f;
        const u32 a = c.rgba[i] >> 24;
        const u32 edgeAlpha[7] = {0, a >> 1, a, a, a, a >> 1, 0};
        u32 vtx[7][7][12];
        bool out[7][7];
        for (int k = 0; k < 7; k++) {
            for (int e = 0; e < 7; e++) {
                // The seven edges spread evenly about sSheeta, three to either side. An angle of
                // 1.2 puts them at -0.6, -0.4, -0.2, 0, 0.2, 0.4 and 0.6 from it. The lower and
                // the upper end have angles of their own.
                const float lo = c.sSheeta[i] + static_cast<float>(e - 3) * c.lowerSheeta[i] / 6.0f;
                const float up = c.sSheeta[i] + static_cast<float>(e - 3) * c.upperSheeta[i] / 6.0f;
                // A point lies on the straight line from the lower arc to the upper one, not at an
                // angle and radius of its own. That matters as soon as the two angles differ.
                const float x = c.lowerH[i] * std::sin(lo) * (1.0f - f[k]) + c.upperH[i] * std::sin(up) * f[k];
                const float y = c.lowerH[i] * std::cos(lo) * (1.0f - f[k]) + c.upperH[i] * std::cos(up) * f[k];
                float v[4];
                for (int col = 0; col < 4; col++)
                    v[col] = x * m.m[0][col] + y * m.m[1][col] + 0.0f * m.m[2][col] + m.m[3][col];
                const float cx = clip.d[0][0] * v[0] + clip.d[1][0], cy = clip.d[0][1] * v[1] + clip.d[1][1];
                const float cz = clip.d[0][2] * v[2] + clip.d[1][2], cw = clip.d[0][3] * v[3] + clip.d[1][3];
                // With a negative cw the test holds for any point, since no absolute value is
                // below it.
                out[k][e] = std::fabs(cx) > cw || std::fabs(cy) > cw || std::fabs(cz) > cw;
                // A point in the camera's own plane has depth 0, so q becomes infinite and the
                // conversions below have to cope with it.
                const float q = 1.0f / v[3];
                const zuFVec& st = c.st[i];
                const float S = st.x + static_cast<float>(e) * (st.z - st.x) / 6.0f, T = st.y + f[k] * (st.w - st.y);
                const u32 alpha = k == 0 || k == 6 ? 0 : k == 1 || k == 5 ? edgeAlpha[e] >> 1 : edgeAlpha[e];
                // Texture coordinates are multiplied by q for the GS to divide again at each
                // pixel. Screen x and y carry four fraction bits, hence the factor 16, which z
                // does not have.
                const u32 w[12] = {std::bit_cast<u32>(S * q), std::bit_cast<u32>(T * q), std::bit_cast<u32>(q), 0,
                                   c.rgba[i] & 0xFF, (c.rgba[i] >> 8) & 0xFF, (c.rgba[i] >> 16) & 0xFF, alpha,
                                   static_cast<u32>(Vu0Ftoi((vs.d[1][0] + vs.d[0][0] * v[0] * q) * 16.0f)),
                                   static_cast<u32>(Vu0Ftoi((vs.d[1][1] + vs.d[0][1] * v[1] * q) * 16.0f)),
                                   static_cast<u32>(Vu0Ftoi(vs.d[1][2] + vs.d[0][2] * q)), 0};
                std::memcpy(vtx[k][e], w, sizeof w);
            }
        }
        for (int j = 0; j < 6; j++) {
            bool before = false;
            for (int k = 0; k < 7; k++) {
                // A row counts as out if either of the strip's two edges is out there.
                const bool row = out[k][j] || out[k][j + 1];
                for (int side = 0; side < 2; side++) {
                    words.insert(words.end(), vtx[k][j + side], vtx[k][j + side] + 12);
                    // The last word of a vertex is 0 when it draws; all ones set the bit that
                    // holds the drawing back. A row that is out also stops the row after it, whose
                    // triangles reach back to it: with row 3 out, rows 3 and 4 do not draw and row
                    // 5 does again.
                    if (before || row) words.back() = 0xFFFFFFFFu;
                }
                before = row;
            }
        }
    }
    return words;
}

// Word for word against the reference: sparks turned every way, across the
// guard band, behind the camera and lying in its plane (the conversions'
// saturating cases), with equal and unequal fan angles.
TEST_F(EfctSparks, WordsMatchTheOneVertexForm) {
    // Twelve sparks on a grid of four by three. Number 3 has equal angles, 9 a lower height of 0,
    // 7 and 8 lie close to the camera or behind it, and the alphas count down from 0x80, so that a
    // mix-up between sparks shows.
    SparkCase c;
    for (int i = 0; i < 12; i++) {
        const float a = 0.9f * static_cast<float>(i);
        c.normal.push_back(i == 5 ? zuFVec{0.0f, 1.0f, 0.0f, 0.0f} : zuFVec{std::cos(a), std::sin(a), 0.3f, 0.0f});
        c.pos.push_back({static_cast<float>(i % 4) * 120.0f - 180.0f, static_cast<float>(i / 4) * 90.0f - 90.0f,
                         i == 7 ? -60.0f : i == 8 ? -50.0f : 900.0f, 1.0f});
        c.st.push_back({0.125f, 0.25f, 0.75f, 0.875f});
        c.upperSheeta.push_back(i == 3 ? 0.7f : 1.1f + 0.1f * static_cast<float>(i));
        c.lowerSheeta.push_back(0.7f);
        c.upperH.push_back(60.0f + 5.0f * static_cast<float>(i));
        c.upperF.push_back(50.0f);
        c.lowerH.push_back(i == 9 ? 0.0f : 6.0f);
        c.lowerF.push_back(18.0f);
        c.sSheeta.push_back(0.4f * static_cast<float>(i) - 2.0f);
        c.rgba.push_back(0x80FFC080u - 0x01000000u * static_cast<u32>(i));
        c.tex.push_back(0x1234 + static_cast<u64>(i));
    }
    c.pos[10] = {2000.0f, 0.0f, 900.0f, 1.0f};   // beyond the guard band
    for (int wide : {0, 1})
    for (int texFlg : {0, 1}) {
        // The trace names the form that the call reports as in use, which need not be the one
        // asked for.
        SCOPED_TRACE(EfctSparkSetWide(wide) ? "eight edges at a time" : "four edges at a time");
        // Turned, or straight with spark 5's plane through the camera.
        zuMat wv = zu_unit_matrix;
        if (texFlg) {
            sceVu0RotMatrixY(wv.m, wv.m, 0.3f);
            sceVu0RotMatrixX(wv.m, wv.m, -0.2f);
            wv.m[3][2] = 50.0f;
        }
        zuSetWorldViewMatrix(&wv);
        c.pos[5].z = texFlg ? 900.0f : 0.0f;
        // Room for 12 sparks with a texture block of 3 quadwords and six strips of 44 each, and 16
        // to spare. The packet is set up by hand and gets its end here, so running over it is
        // noticed as an overflow.
        std::vector<u_long128> buffer(12 * (3 + 6 * 44) + 16);
        EfctGifPacket pk{};
        sceVif1PkInit(&pk.packet, buffer.data());
        pk.packet.pEnd = reinterpret_cast<u_int*>(buffer.data() + buffer.size());
        EfctSparkPacketSetNew(&pk, c.normal.data(), c.pos.data(), c.upperSheeta.data(), c.lowerSheeta.data(),
                              c.upperH.data(), c.upperF.data(), c.lowerH.data(), c.lowerF.data(), c.sSheeta.data(),
                              c.st.data(), c.rgba.data(), static_cast<u32>(c.pos.size()), c.tex.data(), texFlg);
        ASSERT_FALSE(pk.packet.overflow);
        std::vector<u32> got;
        // Goes from one DMA tag to the next by its quadword count. Words 4 to 7 are the GIF tag,
        // and its register list of 0x512 picks out the strips; the texture blocks have another
        // list and are passed over. What is kept is the block without its two tags, 168 words a
        // strip.
        for (const u_int* at = reinterpret_cast<const u_int*>(buffer.data()); at < pk.packet.pCurrent;) {
            const u32 qwc = at[0] & 0xFFFF;
            if (qwc > 0 && at[6] == 0x512 && at[7] == 0) got.insert(got.end(), at + 8, at + 4 * (qwc + 1));
            at += 4 * (qwc + 1);
        }
        const std::vector<u32> want = SparkReference(c);
        ASSERT_EQ(got.size(), want.size()) << texFlg;
        // mismatch reads as many words from the second list as the first has, so the sizes are
        // compared before it. The message is put together on failure alone, when both iterators
        // point at a word.
        const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
        EXPECT_TRUE(diff.first == got.end()) << "word " << (diff.first - got.begin()) << " is 0x" << std::hex
                                             << *diff.first << ", not 0x" << *diff.second;
    }
}

// A spark group (texture block and three sectors, 135 quadwords) begun near
// the end of the scratchpad's second half would run past the scratchpad.
TEST_F(EfctSparks, AGroupNeverRunsPastItsScratchpadHalf) {
    EfctGifPacket pk;
    EfctSpadPacketInit(&pk, 32768);
    for (int writes : {130, 124}) {   // the first fills and moves the first half
        EfctPacketOpenGifTag2(&pk);
        for (int i = 0; i < writes; i++) sceVif1PkAddGsAD(&pk.packet, GS_FBA_1, 0);
        EfctSPadPacketCloseGifTag(&pk);
    }
    // With its two tags a block of 124 writes takes 126 quadwords. That leaves 130 of the half's
    // 256, five short of the 135 that a group needs.
    EXPECT_EQ(SprPkRestSprQwc(), 256 - 126);
    const zuFVec normal = {0.0f, 1.0f, 0.0f, 0.0f}, pos = {0.0f, 0.0f, 1000.0f, 1.0f}, st = {0.0f, 0.0f, 1.0f, 1.0f};
    const float sheeta = 1.0f, upperH = 50.0f, upperF = 40.0f, lowerH = 10.0f, lowerF = 20.0f, start = 0.0f;
    const u32 rgba = 0xFF204080;
    const u64 tex = 0x123456;
    EfctSparkPacketSetNew(&pk, &normal, &pos, &sheeta, &sheeta, &upperH, &upperF, &lowerH, &lowerF, &start, &st, &rgba,
                          1, &tex, 1);
    EfctSPadPacketDestroy(&pk);
    ASSERT_EQ(sentChains.size(), 1u);
    const PktChain& ch = sentChains[0].chain;
    EXPECT_EQ(ch.error, "");
    // Both filler blocks have to arrive whole, 130 + 124 writes, along with the six strips: moving
    // on to another half must lose nothing.
    EXPECT_EQ(ch.Values(GS_FBA_1).size(), 254u);
    EXPECT_EQ(ch.CountBlocks(43), 6);
    EXPECT_EQ(ch.vertices.size(), 84u);
}

// The older band form: its own set-up tag, TEX0 with each textured spark,
// six strips as A+D writes, laid out as the New form lays out a band whose
// width axis is the normal's frame x axis.
TEST_F(EfctSparks, OlderBandFormMatchesTheNewLayout) {
    zuFVec normal = {0.0f, 1.0f, 0.0f, 0.0f};
    zuMat frame;
    EfctNormalToMatrix(&normal, &frame);
    // The New form is handed its width axis, while the older one gets a null list and works from
    // the normal. Taking the axis from the normal's own frame makes the two bands lie alike.
    zuFVec right = frame.v[0];
    zuFVec* np = &normal;
    zuFVec* rp = &right;
    const zuFVec pos = {0.0f, 0.0f, 1000.0f, 1.0f}, st = {0.0f, 0.0f, 1.0f, 1.0f};
    const float wide = 20.0f, upperH = 50.0f, upperF = 40.0f, lowerH = 10.0f, lowerF = 20.0f, sSheeta = 0.5f;
    const u32 rgba = 0xFF204080;
    const u64 tex = 0x123456;
    // Returns the chain by value. Both results are needed side by side, and the second run clears
    // the list that held the first.
    const auto run = [&](bool old, int texFlg) {
        sentChains.clear();
        EfctGifPacket pk;
        EfctSpadPacketInit(&pk, 0x8000);
        (old ? EfctSpark2PacketSet : EfctSpark2PacketSetNew)(&pk, &np, old ? nullptr : &rp, &pos, &wide, &wide,
                                                              &upperH, &upperF, &lowerH, &lowerF, &sSheeta, &st,
                                                              &rgba, 1, &tex, texFlg);
        EfctSPadPacketDestroy(&pk);
        EXPECT_EQ(sentChains.back().chain.error, "");
        return sentChains.back().chain;
    };
    for (int texFlg : {0, 1}) {
        const PktChain oldForm = run(true, texFlg);
        const PktChain newForm = run(false, texFlg);
        // The set-up tag is written once for the packet, so one value of each register is expected
        // whether or not there is a texture.
        EXPECT_EQ(oldForm.Values(GS_CLAMP_1), (std::vector<uint64_t>{0}));
        EXPECT_EQ(oldForm.Values(GS_TEX1_1), (std::vector<uint64_t>{0x61}));
        EXPECT_EQ(oldForm.Values(GS_PABE), (std::vector<uint64_t>{0}));
        EXPECT_EQ(oldForm.Values(GS_TEX0_1).size(), static_cast<size_t>(texFlg));
        EXPECT_EQ(oldForm.Values(GS_PRIM), (std::vector<uint64_t>(6, texFlg ? 0x5C : 0x4C)));
        ASSERT_EQ(oldForm.vertices.size(), 84u);
        ASSERT_EQ(newForm.vertices.size(), 84u);
        const SparkRows a = rows_of(oldForm), b = rows_of(newForm);
        for (int k = 0; k < 7; k++)
            for (int e = 0; e < 7; e++) EXPECT_EQ(a.a[k][e], b.a[k][e]) << k << " " << e;
        for (size_t v = 0; v < 84; v++) {
            EXPECT_TRUE(oldForm.vertices[v].kick()) << v;
            // Positions are in sixteenths of a pixel, so the two forms may be an eighth of a pixel
            // apart through rounding.
            EXPECT_NEAR(static_cast<int>(oldForm.vertices[v].xyz & 0xFFFF),
                        static_cast<int>(newForm.vertices[v].xyz & 0xFFFF), 2) << v;
            EXPECT_NEAR(static_cast<int>((oldForm.vertices[v].xyz >> 16) & 0xFFFF),
                        static_cast<int>((newForm.vertices[v].xyz >> 16) & 0xFFFF), 2) << v;
        }
    }
}

TEST_F(EfctSparks, BandTurnsByItsAngleLessWholeHalfTurns) {
    const PktChain& ch = Band(4.0f, true);
    // The upper middle point (0, 50) of the plane, turned by 4 - pi, 1000
    // in front of the camera; vertex of row 6, edge 3 (sector 3, first).
    const float psi = 4.0f - std::bit_cast<float>(0x40490FDAu);
    EXPECT_NEAR(psi, 0.858f, 1e-3f);
    // The point (0, 50) turned by psi. It lies on the middle edge, so the band's width does not
    // enter into it.
    const float x = -50.0f * std::sin(psi), y = 50.0f * std::cos(psi);
    const zuMat24& vs = *zuGetViewScreenMatrix24();
    // The value is copied out before Band runs again below, because ch refers into sentChains and
    // that call adds to it.
    const u64 xyz = ch.vertices.at(3 * 14 + 12).xyz;
    // Offset plus scale times x over the depth of 1000, in sixteenths of a pixel.
    EXPECT_NEAR(static_cast<int>(xyz & 0xFFFF), (vs.d[1][0] + vs.d[0][0] * x / 1000.0f) * 16.0f, 1.5);
    EXPECT_NEAR(static_cast<int>((xyz >> 16) & 0xFFFF), (vs.d[1][1] + vs.d[0][1] * y / 1000.0f) * 16.0f, 1.5);
    EXPECT_NE(xyz, Band(0.0f, true).vertices.at(3 * 14 + 12).xyz) << "unturned";
}

// The particle pass writes its packet over the effect scratch stack.
// The engine's own check stops it; where that check is compiled out (an
// optimised engine), the scratchpad packet's bounds still do.
TEST(EfctScratchpadDeath, ParticlePassRefusedWhileAStackBlockIsHeld) {
    // The statement runs in a child process, so the stack block it leaves held does not reach
    // other tests. Either message will do, as which check stops the pass depends on how the engine
    // was built.
    EXPECT_DEATH(
        {
            EfctSpadStackInit();
            EfctPushSPad(32);
            gParticleDrawPre();
        },
        "EfctSpadStackDepth|is not inside the scratchpad");
}

}  // namespace
