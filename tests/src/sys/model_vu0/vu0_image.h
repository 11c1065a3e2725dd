// A part laid out in VU0 data memory as the part packets leave it, for
// running the VU0 programs directly on the memory image.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/vif/vu_program.h"
#include "src/sys/s_model_mpg0.h"

struct TestNode {
    float x, y, z;        // position
    float nx, ny, nz;     // normal
    int w0 = 4096, w1 = 0, w2 = 0, w3 = 0;   // weights, 12 fraction bits
    float s = 0, t = 0;
    int color_at = 0;     // colour-table quadword (pre-lit kinds)
};

struct TestGroup {
    int kind;
    std::vector<TestNode> nodes;
    int mats[4] = {0, 0, 0, 0};   // matrix quadword addresses
};

class Vu0Image {
public:
    VuUnit& vu = *VuUnitOf(0);

    Vu0Image() { std::memset(vu.data, 0, 0x1000); }

    u32* qu(u32 qw) { return VuQwU(vu, qw); }
    float* qf(u32 qw) { return VuQwF(vu, qw); }
    s32* qi(u32 qw) { return VuQwI(vu, qw); }

    void set(u32 qw, float x, float y, float z, float w) {
        float* q = qf(qw);
        q[0] = x, q[1] = y, q[2] = z, q[3] = w;
    }
    void seti(u32 qw, u32 x, u32 y, u32 z, u32 w) {
        u32* q = qu(qw);
        q[0] = x, q[1] = y, q[2] = z, q[3] = w;
    }

    // Header, node headers and nodes from quadword 0; the strip list (entries
    // given as node numbers, with bit 15 where set) right after the end-mark
    // slot. Returns the first free quadword.
    u32 lay_out(const std::vector<TestGroup>& groups, const std::vector<u32>& strip) {
        u32 n_nodes = 0;
        for (const TestGroup& g : groups) n_nodes += static_cast<u32>(g.nodes.size());
        nodes_top = 2 + 2 * static_cast<u32>(groups.size());
        nodes_end = nodes_top + 4 * n_nodes;
        strip_top = nodes_end + 4;
        strip_end = strip_top + (static_cast<u32>(strip.size()) + 3) / 4;
        seti(0, static_cast<u32>(groups.size()), 0, nodes_top, nodes_end);
        seti(1, 0, 0, strip_top, strip_end);
        u32 a = nodes_top;
        for (size_t i = 0; i < groups.size(); i++) {
            const TestGroup& g = groups[i];
            u32 end = a + 4 * static_cast<u32>(g.nodes.size());
            seti(2 + 2 * static_cast<u32>(i), static_cast<u32>(g.nodes.size()), 2u * g.kind, a, end);
            seti(3 + 2 * static_cast<u32>(i), g.mats[0], g.mats[1], g.mats[2], g.mats[3]);
            for (const TestNode& n : g.nodes) {
                seti(a, fix(n.x, 16), fix(n.y, 16), fix(n.z, 16), n.color_at);
                seti(a + 1, fix(n.nx, 4096), fix(n.ny, 4096), fix(n.nz, 4096), 0);
                seti(a + 2, n.w0, n.w1, n.w2, n.w3);
                seti(a + 3, fix(n.s, 4096), fix(n.t, 4096), 0, 0);
                a += 4;
            }
        }
        for (size_t k = 0; k < strip.size(); k++) {
            u32 e = strip[k];
            qu(strip_top + static_cast<u32>(k) / 4)[k % 4] = (e & 0x8000) | (nodes_top + 4 * (e & 0x7FFF));
        }
        // Padding entries: flagged, pointing at node 0.
        for (size_t k = strip.size(); k < 4 * (strip_end - strip_top); k++)
            qu(strip_top + static_cast<u32>(k) / 4)[k % 4] = 0x8000 | nodes_top;
        return strip_end;
    }

    // A view matrix at quadword m: (x, y, z) -> (x + tx, y, z + tz, z + tz).
    void view_matrix(u32 m, float tx = 0, float tz = 100) {
        set(m, 1, 0, 0, 0);
        set(m + 1, 0, 1, 0, 0);
        set(m + 2, 0, 0, 1, 1);
        set(m + 3, tx, 0, tz, tz);
    }

    u32 entry(u32 k) { return qu(strip_top + k / 4)[k % 4]; }
    u32 node(u32 i) { return nodes_top + 4 * i; }

    u32 run(VuProgramFn f, u32 itop, u32 entry = 0) {
        vu.itop = itop;
        return f(vu, entry);
    }

    u32 nodes_top = 0, nodes_end = 0, strip_top = 0, strip_end = 0;

private:
    static u32 fix(float f, float scale) { return static_cast<u32>(static_cast<s32>(f * scale)); }
};
