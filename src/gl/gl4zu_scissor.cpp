#include "src/gl/gl4zu_scissor.h"

#include <cstring>

#include "platform/pkt/libpkt.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_task.h"
#include "zu/libc/zu_libc.h"

namespace {

// Inside a plane: d above a tiny negative constant, so 0 and -0 are inside.
constexpr float INSIDE_EPS = -3.7615824e-37f;

struct ScissorWork {
    const OutputGsVertex* limit;   // pieces may not pass this
    int overflow;
};
ScissorWork work;

float distance(const float* plane, const OutputGsVertex& v) {
    const float* p = v.XYZ2.f;
    return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3] * p[3];
}

bool inside(float d) { return d > INSIDE_EPS; }

// The point of segment a-b at t, for texture coordinates, colour and
// position alike, with a clear FOG quadword.
OutputGsVertex lerp(const OutputGsVertex& a, const OutputGsVertex& b, float t) {
    OutputGsVertex r;
    std::memset(&r.FOG, 0, sizeof r.FOG);
    for (int k = 0; k < 4; k++) {
        r.STQ.f[k] = a.STQ.f[k] + (b.STQ.f[k] - a.STQ.f[k]) * t;
        r.RGBA.f[k] = a.RGBA.f[k] + (b.RGBA.f[k] - a.RGBA.f[k]) * t;
        r.XYZ2.f[k] = a.XYZ2.f[k] + (b.XYZ2.f[k] - a.XYZ2.f[k]) * t;
    }
    return r;
}

// Intersection on the edge from k (inside) to o (outside).
OutputGsVertex cut(const OutputGsVertex& k, float dk, const OutputGsVertex& o, float d_o) {
    return lerp(k, o, dk / (dk - d_o));
}

bool room(const OutputGsVertex* dst, int n) {
    if (work.limit && dst + n > work.limit) {
        work.overflow = 1;
        return false;
    }
    return true;
}

bool marked(const OutputGsVertex& v) { return (v.FOG.u[0] & GL_CLIP_FLAG) && v.FOG.u[1] == 0; }

// Runs one scissor stage: `each` writes the pieces of every marked primitive
// into the buffer, then the packet is finished and queued before the main one.
template <class F>
void run_stage(int capacity_qw, F each) {
    void* buf = BufAlloc(capacity_qw * 16);
    auto* qw = static_cast<u_int*>(EeUncached(buf));
    auto* first = reinterpret_cast<OutputGsVertex*>(qw + 8);
    // Pieces are whole vertices after the two header quadwords.
    work.limit = first + (capacity_qw - 2) / 4;
    work.overflow = 0;
    OutputGsVertex* end = each(first);
    work.limit = nullptr;
    int nv = static_cast<int>(end - first);
    int q = 2 + 4 * nv;
    if (work.overflow) {
        zulibc::printf("buffer over!! stop drawing scissor-packet\n");
        BufFree(buf);
        return;
    }
    if (q < 3) {
        BufFree(buf);
        return;
    }
    u_int qwc = static_cast<u_int>(q - 1);
    qw[0] = qwc | 7u << 28;   // DMA end tag
    qw[1] = 0;
    qw[2] = VIF_CODE_FLUSH;
    qw[3] = VifCodeDirect(qwc);
    u_long tag = static_cast<u_long>(nv) | u_long{1} << 15 | u_long{1} << 46 | (gctx.GsRegPrim & 0x7ff) << 47 |
                 u_long{4} << 60;
    u_long regs = 0x4122;
    std::memcpy(qw + 4, &tag, 8);
    std::memcpy(qw + 6, &regs, 8);
    _viewport_stage_clip_to_screen(nv, nullptr, first);
    SyncDCache(buf, static_cast<char*>(buf) + capacity_qw * 16);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, buf, 1);
}

const float (*planes())[4] { return gctx.Planes.clip; }
int plane_num() { return gctx.Planes.plane_num; }

}  // namespace

void _scissor_stage_lines(int n, const PushedVertex*, OutputGsVertex* out) {
    run_stage(4 * n + 2, [&](OutputGsVertex* dst) {
        for (int i = 0; i + 1 < n; i += 2)
            if (marked(out[i + 1])) dst = _split_line(dst, &out[i], &out[i + 1], planes(), plane_num());
        return dst;
    });
}

void _scissor_stage_line_strip(int n, const PushedVertex*, OutputGsVertex* out) {
    run_stage(8 * n + 4, [&](OutputGsVertex* dst) {
        for (int i = 0; i + 1 < n; i++)
            if (marked(out[i + 1])) dst = _split_line(dst, &out[i], &out[i + 1], planes(), plane_num());
        return dst;
    });
}

void _scissor_stage_triangles(int n, const PushedVertex*, OutputGsVertex* out) {
    int cap = (plane_num() + 1) * gctx.ShaderTmp.scissoring * 4 + 2;
    run_stage(cap > 256 ? cap : 256, [&](OutputGsVertex* dst) {
        for (int i = 0; i + 2 < n; i += 3)
            if (marked(out[i + 2])) dst = _split_triangle(dst, &out[i], planes(), plane_num());
        return dst;
    });
}

void _scissor_stage_triangle_strip(int n, const PushedVertex*, OutputGsVertex* out) {
    int cap = (12 * gctx.ShaderTmp.scissoring - 24) * (plane_num() + 1) + 2;
    run_stage(cap > 256 ? cap : 256, [&](OutputGsVertex* dst) {
        for (int i = 0; i + 2 < n; i++)
            if (marked(out[i + 2])) dst = _split_triangle(dst, &out[i], planes(), plane_num());
        return dst;
    });
}

void _scissor_stage_triangle_fan(int, const PushedVertex*, OutputGsVertex*) {}

OutputGsVertex* _split_line(OutputGsVertex* dst, const OutputGsVertex* a0, const OutputGsVertex* b0,
                            const float (*planes)[4], int count) {
    OutputGsVertex a = *a0, b = *b0;
    bool was_cut = false;
    for (int p = 0; p < count; p++) {
        float da = distance(planes[p], a), db = distance(planes[p], b);
        bool ia = inside(da), ib = inside(db);
        if (!ia && !ib) return dst;
        if (ia && ib) continue;
        OutputGsVertex i = lerp(a, b, da / (da - db));
        // The outside end is replaced, judged by the same test as above, so a
        // segment that starts on the plane keeps its start.
        if (ia) b = i;
        else a = i;
        was_cut = true;
    }
    if (!was_cut || !room(dst, 2)) return dst;
    a.FOG.u[0] |= GL_CLIP_FLAG;
    a.FOG.u[1] = 0;
    b.FOG.u[0] = 0;
    b.FOG.u[1] = 0;
    dst[0] = a;
    dst[1] = b;
    return dst + 2;
}

OutputGsVertex* _split_triangle(OutputGsVertex* dst, const OutputGsVertex* tri, const float (*planes)[4], int count) {
    OutputGsVertex v[3] = {tri[0], tri[1], tri[2]};
    bool output = count != gctx.Planes.plane_num;   // a recursion always writes
    for (int p = 0; p < count; p++) {
        float d[3];
        int in[3], out[3], ni = 0, no = 0;
        for (int k = 0; k < 3; k++) {
            d[k] = distance(planes[p], v[k]);
            if (inside(d[k])) in[ni++] = k;
            else out[no++] = k;
        }
        if (no == 3) return dst;
        if (no == 0) continue;
        if (no == 2) {
            int k = in[0];
            OutputGsVertex c0 = cut(v[k], d[k], v[out[0]], d[out[0]]);
            OutputGsVertex c1 = cut(v[k], d[k], v[out[1]], d[out[1]]);
            v[out[0]] = c0;
            v[out[1]] = c1;
            output = true;
            continue;
        }
        // One vertex outside: the rest is a quad, cut into two triangles that
        // go through the remaining planes separately.
        int k0 = in[0], k1 = in[1], o = out[0];
        OutputGsVertex e = cut(v[k1], d[k1], v[o], d[o]);
        OutputGsVertex f = cut(v[k0], d[k0], v[o], d[o]);
        const OutputGsVertex t0[3] = {v[k0], v[k1], e};
        const OutputGsVertex t1[3] = {e, f, v[k0]};
        dst = _split_triangle(dst, t0, planes + p + 1, count - p - 1);
        return _split_triangle(dst, t1, planes + p + 1, count - p - 1);
    }
    if (!output || !room(dst, 3)) return dst;
    for (int k = 0; k < 2; k++) {
        v[k].FOG.u[0] |= GL_CLIP_FLAG;
        v[k].FOG.u[1] = 0;
    }
    v[2].FOG.u[0] &= ~GL_CLIP_FLAG;
    v[2].FOG.u[1] = 0;
    std::memcpy(dst, v, sizeof v);
    return dst + 3;
}
