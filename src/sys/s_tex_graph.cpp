/*
 * Presents the draw, display and Z buffers as textures that already sit in GS memory. AddSub
 * builds a header from the current buffer geometry, registers it, and then enters the buffer's
 * address in both the on-demand cache and the current load-request record, so drawing from it
 * needs no upload.
 */
#include "src/sys/s_tex_graph.h"

#include <cstring>

#include "src/sys/s_tex_load.h"
#include "src/sys/s_tex_tbuf.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/graph/zu_graphic.h"
#include "zu/libc/zu_libc.h"

namespace {

// TexAdd takes headers on 16-byte boundaries only.
struct TexGraphWork {
    alignas(16) TexHeader tex[TEX_GRAPH_MAX];
};

TexGraphWork graph_work;

void AddSub(int type) {
    u_int addr;
    int psm, w, h;
    switch (type) {
    case TEX_GRAPH_DRAW:
        addr = zuGraphicDrawPageAddress();
        psm = zuGraphicBufferPsm();
        w = zuGraphicBufferW();
        h = zuGraphicBufferH();
        break;
    case TEX_GRAPH_DISP:
        addr = zuGraphicDispPageAddress();
        psm = zuGraphicDispBufferPsm();
        w = zuGraphicDispBufferW();
        h = zuGraphicDispBufferH();
        break;
    case TEX_GRAPH_Z:
        addr = zuGraphicZBufferAddress();
        psm = zuGraphicBufferZpsm();
        w = zuGraphicBufferW();
        h = zuGraphicBufferH();
        break;
    default:
        zulibc::printf("TexGraphAlloc: illegal type %d\n", type);
        return;
    }
    TexHeader* hp = &graph_work.tex[type];
    u_int no = TEX_GRAPH_NO0 + type;
    if (TexTmpMakeHeader(hp, no, w, h, psm)) zulibc::printf("TexGraphAlloc: illegal psm %d\n", psm);
    // Must come before the two AddExtra calls: they look the header up by number and do nothing
    // when it is not found.
    TexAdd(hp);
    TexTBufAddExtra(no, addr);
    RTexAddExtra(no, addr);
}

void DelSub(u_int no) {
    for (TexHeader& t : graph_work.tex) {
        if (t.no != no) continue;
        // The cache record goes before its header is withdrawn. The load-request record has no
        // matching removal here; its entry lasts until RTexReset.
        TexTBufDelExtra(no);
        TexDel(&t);
        return;
    }
    zulibc::printf("ouch!\n");
}

}  // namespace

void TexGraphInit() {
    std::memset(&graph_work, 0, sizeof(graph_work));
    // DelSub finds headers by these numbers.
    for (int t = 0; t < TEX_GRAPH_MAX; t++) graph_work.tex[t].no = TEX_GRAPH_NO0 + t;
}

void TexGraphQuit() {}

void TexGraphAdd() {
    for (int t = 0; t < TEX_GRAPH_MAX; t++) AddSub(t);
}

void TexGraphDel() {
    for (int t = 0; t < TEX_GRAPH_MAX; t++) DelSub(TEX_GRAPH_NO0 + t);
}

u_int TexGraphNo(int type) { return TEX_GRAPH_NO0 + type; }
