/*
 * Lays out a 2D animation block in memory (head, part records, then one record for each frame and
 * part) and makes a sample description to feed it. The head's counts come from the description. A
 * chosen break alters a count or drops the last byte, while the records are still written as
 * described. Records start zeroed, so fields not set here stay 0.
 */
#include "tools/lib/twodo_builder.h"

#include <cstring>

#include "src/game/efct/efct_2d_anim.h"

namespace mk {

Bytes BuildTwoDo(const TwoDoDesc& desc, TwoDoBreak how) {
    const int parts = static_cast<int>(desc.parts.size());
    const int frames = static_cast<int>(desc.frames.size());
    Efct2DoHeader h{};
    h.objNums = static_cast<int16_t>(parts);
    h.frameNums = static_cast<int16_t>(frames);
    if (how == TwoDoBreak::TooManyParts) h.objNums = 33;
    if (how == TwoDoBreak::NoFrames) h.frameNums = 0;
    if (how == TwoDoBreak::NegativeParts) h.objNums = -1;
    Bytes out;
    Append(out, h);
    AppendZeros(out, EFCT_2DO_HEADER_SIZE - sizeof h);
    for (const TwoDoPart& s : desc.parts) {
        EfctCtrl2DParts p{};
        p.tex_id = s.texId;
        p.tex_w = s.texW;
        p.tex_h = s.texH;
        p.tu_cropmin = s.cropMin[0];
        p.tv_cropmin = s.cropMin[1];
        p.tu_cropmax = s.cropMax[0];
        p.tv_cropmax = s.cropMax[1];
        p.tex_u[1] = s.u[0];
        p.tex_u[2] = s.u[1];
        p.tex_v[1] = s.v[0];
        p.tex_v[2] = s.v[1];
        p.luPos = s.luPos;
        p.rdPos = s.rdPos;
        Append(out, p);
    }
    for (const auto& row : desc.frames)
        for (int o = 0; o < parts; o++) {
            // A short row is filled up with default frames and a long one is cut, so each frame
            // has exactly `parts` records.
            const TwoDoFrame s = o < static_cast<int>(row.size()) ? row[o] : TwoDoFrame{};
            EfctCtrl2DFrame f{};
            f.trans = s.trans;
            f.scale = zuFVec{s.scaleX, s.scaleY, 0.0f, 0.0f};
            f.offset_u = s.offsetU;
            f.offset_v = s.offsetV;
            f.transparency = s.transparency;
            f.mcol = zuCVec{s.mcol[0], s.mcol[1], s.mcol[2], s.mcol[3]};
            f.mamb = zuCVec{s.mamb[0], s.mamb[1], s.mamb[2], s.mamb[3]};
            Append(out, f);
        }
    if (how == TwoDoBreak::Short && !out.empty()) out.pop_back();
    return out;
}

TwoDoDesc TwoDoSampleDesc(int parts, int frames) {
    TwoDoDesc d;
    for (int o = 0; o < parts; o++) {
        TwoDoPart p;
        p.texId = static_cast<int16_t>(o + 1);
        // The columns repeat after four: part 5 gets u from 0.25 to 0.5, as part 1 does.
        p.u[0] = 0.25f * static_cast<float>(o % 4);
        p.u[1] = p.u[0] + 0.25f;
        d.parts.push_back(p);
    }
    for (int f = 0; f < frames; f++) {
        std::vector<TwoDoFrame> row;
        for (int o = 0; o < parts; o++) {
            TwoDoFrame fr;
            fr.offsetU = static_cast<float>(f) / 8.0f;
            // With 2 parts, part 0 lies at depth 2 and part 1 at depth 1.
            fr.trans.z = static_cast<float>(parts - o);
            row.push_back(fr);
        }
        d.frames.push_back(row);
    }
    return d;
}

}  // namespace mk
