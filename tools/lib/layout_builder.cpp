// Bodies of the builder in tools/lib/layout_builder.h.
#include "tools/lib/layout_builder.h"

#include "tools/lib/bytes.h"

namespace mk {

// Builds 2D layout data: a 16-byte head, the part records, then the frame records one frame after
// another. LayoutQuad and LayoutAt set only size, texture and place, leaving the rest at the
// struct defaults. BuildLayout's sequence of appends and zero fills is itself the format, so
// moving one shifts all that follows.
LayoutPart LayoutQuad(int16_t tex, float w, float h, int16_t u0, int16_t v0, int16_t u1, int16_t v1) {
    LayoutPart p;
    p.tex_id = tex;
    p.tu_cropmin = u0;
    p.tu_cropmax = u1;
    p.tv_cropmin = v0;
    p.tv_cropmax = v1;
    // The corner order matches the default tex_u and tex_v: left before right, first the -h/2
    // edge, then the +h/2 edge.
    const float x[4] = {-w / 2, w / 2, -w / 2, w / 2}, y[4] = {-h / 2, -h / 2, h / 2, h / 2};
    for (int v = 0; v < 4; v++) {
        p.vpos[v][0] = x[v];
        p.vpos[v][1] = y[v];
        p.vpos[v][3] = 1;
    }
    return p;
}

LayoutFrame LayoutAt(float x, float y) {
    LayoutFrame f;
    f.trans[0] = x;
    f.trans[1] = y;
    return f;
}

std::vector<unsigned char> BuildLayout(const std::vector<LayoutPart>& parts, const std::vector<std::vector<LayoutFrame>>& frames,
                                       int count_override) {
    std::vector<unsigned char> b;
    // Any negative override means the real count.
    Append(b, static_cast<int16_t>(count_override >= 0 ? count_override : static_cast<int>(parts.size())));
    Append(b, static_cast<int16_t>(frames.size()));
    AppendZeros(b, 12);
    for (const LayoutPart& p : parts) {
        AppendZeros(b, 6);
        Append(b, p.tex_id);
        AppendZeros(b, 8);
        AppendZeros(b, 4);
        for (int16_t v : {p.tu_cropmin, p.tu_cropmax, p.tv_cropmin, p.tv_cropmax}) Append(b, v);
        AppendZeros(b, 4);
        for (float v : p.tex_u) Append(b, v);
        for (float v : p.tex_v) Append(b, v);
        for (const auto& v : p.vpos)
            for (float c : v) Append(b, c);
        for (const auto& c : p.vcol) b.insert(b.end(), c, c + 4);
    }
    // Frames carry no length of their own, so each needs exactly one record per part, in part
    // order.
    for (const std::vector<LayoutFrame>& fr : frames)
        for (const LayoutFrame& f : fr) {
            for (float v : f.trans) Append(b, v);
            for (float v : f.rot) Append(b, v);
            for (float v : f.scale) Append(b, v);
            Append(b, f.offset_u);
            Append(b, f.offset_v);
            Append(b, f.transparency);
            Append(b, f.shading_type);
            AppendZeros(b, 2);
            b.insert(b.end(), f.mcol, f.mcol + 4);
            AppendZeros(b, 12);
            b.insert(b.end(), f.mamb, f.mamb + 4);
            AppendZeros(b, 12);
        }
    return b;
}
}  // namespace mk
