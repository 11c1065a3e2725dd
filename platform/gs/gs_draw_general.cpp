// The general per-pixel path: every format and state, one pixel at a time,
// in the GS's order of operations. It is the reference the fast loops are
// tested against, byte for byte.
#include "platform/gs/gs_draw_internal.h"

namespace gsdraw {

// The general loop: every format and state.
void span_general(const State& st, Span& sp) {
    int y = sp.y, xa = sp.xa, xb = sp.xb;
    // This points into the span itself, so drawing steps its values in place and the span must be
    // refilled before it is drawn again.
    int64_t* fv = sp.fv;
    const int64_t* fd = sp.fd;
    float s = sp.s, ds = sp.ds, t = sp.t, dt = sp.dt, q = sp.q, dq = sp.dq;
    uint8_t* m = mem();
    Row frow = st.fb.row(static_cast<uint32_t>(y));
    Row zrow = st.zb.row(static_cast<uint32_t>(y));
    const int* dm = st.dm[y & 3];
    uint64_t written = 0;
    for (int x = xa; x < xb; x++) {
        // Stepping before the tests lets a rejected pixel leave by continue without the next one
        // losing its step.
        if (x != xa) {
            for (int k = 0; k < FIXED; k++) fv[k] += fd[k];
            s += ds, t += dt, q += dq;
        }
        int r = channel(fv[FR]), g = channel(fv[FG]), b = channel(fv[FB]), a = channel(fv[FA]);
        if (st.tme) {
            uint32_t tx = texture(st, s, t, q, static_cast<int>(fv[FU] >> 16), static_cast<int>(fv[FV] >> 16));
            int tr = tx & 255, tg = (tx >> 8) & 255, tb = (tx >> 16) & 255, ta = tx >> 24;
            int av = a;
            switch (st.tex.tfx) {
            case TFX_MODULATE:
                // 0x80 is 1.0 here: 200 * 0x80 >> 7 gives 200 back, while 255 * 255 >> 7 is 508
                // and clamps to 255.
                r = clamp255((r * tr) >> 7), g = clamp255((g * tg) >> 7), b = clamp255((b * tb) >> 7);
                if (st.tex.tcc) a = clamp255((a * ta) >> 7);
                break;
            case TFX_DECAL:
                r = tr, g = tg, b = tb;
                if (st.tex.tcc) a = ta;
                break;
            default:
                r = clamp255(((r * tr) >> 7) + av), g = clamp255(((g * tg) >> 7) + av),
                b = clamp255(((b * tb) >> 7) + av);
                // Both highlight modes add the interpolated alpha to the colour, but only
                // TFX_HIGHLIGHT adds it to the texel's alpha.
                if (st.tex.tcc) a = st.tex.tfx == TFX_HIGHLIGHT ? clamp255(ta + av) : ta;
                break;
            }
        }
        if (st.fge) {
            int f = channel(fv[FF]);
            // The weights sum to 255 but the shift divides by 256, so even f = 255 turns 255 into
            // 254.
            r = (f * r + (255 - f) * static_cast<int>(st.fogcol & 255)) >> 8;
            g = (f * g + (255 - f) * static_cast<int>((st.fogcol >> 8) & 255)) >> 8;
            b = (f * b + (255 - f) * static_cast<int>((st.fogcol >> 16) & 255)) >> 8;
        }
        // Copies made anew for each pixel: a failed alpha test narrows them for this pixel only.
        bool fbw = true, zbw = st.zwrite;
        uint32_t msk = st.fbmsk;
        if (st.ate && !alpha_test(st.atst, a, st.aref) && !alpha_fail_writes(st, fbw, zbw, msk)) continue;
        uint32_t fa = frow.at(static_cast<uint32_t>(x));
        uint32_t old = st.fst_kind == SZ16 ? rd16(m, fa) : rd32(m, fa);
        // A 24-bit frame stores no alpha, so this test cannot reject its pixels.
        if (st.date && st.fst_kind != SZ24) {
            bool msb = st.fst_kind == SZ16 ? (old & 0x8000) != 0 : (old >> 31) != 0;
            if (msb != st.datm) continue;
        }
        if (st.zte) {
            uint32_t za = zrow.at(static_cast<uint32_t>(x));
            int64_t zf = fv[FZ] >> 16;
            // Clamped while still 64 bits wide: 0x10000 in a 16-bit buffer becomes 0xffff instead
            // of wrapping to 0.
            uint32_t z = zf < 0 ? 0 : zf > st.zmax ? st.zmax : static_cast<uint32_t>(zf);
            uint32_t zold = st.zs_kind == SZ16 ? rd16(m, za) : st.zs_kind == SZ24 ? rd32(m, za) & 0xffffff : rd32(m, za);
            if (!depth_pass(st.ztst, z, zold)) continue;
            if (zbw) {
                // For 24-bit depth zold has lost the word's top byte, so the word is read again to
                // keep it.
                if (st.zs_kind == SZ16)
                    wr16(m, za, static_cast<uint16_t>(z));
                else if (st.zs_kind == SZ24)
                    wr32(m, za, (rd32(m, za) & 0xff000000u) | z);
                else
                    wr32(m, za, z);
            }
        }
        // Under AFAIL_ZB_ONLY the depth is already stored by now; such a pixel is not counted as
        // written.
        if (!fbw) continue;
        uint32_t cd = frame_rgba(st.fst_kind, old);
        if (st.abe && !(st.pabe && a < 0x80)) {
            int cs[3] = {r, g, b};
            int cdv[3] = {static_cast<int>(cd & 255), static_cast<int>((cd >> 8) & 255), static_cast<int>((cd >> 16) & 255)};
            int ad = st.fst_kind == SZ24 ? 0x80 : static_cast<int>(cd >> 24);
            int c = st.bc == BLEND_AS ? a : st.bc == BLEND_AD ? ad : st.fix;
            int out[3];
            for (int i = 0; i < 3; i++) {
                auto sel = [&](BlendColour s) { return s == BLEND_CS ? cs[i] : s == BLEND_CD ? cdv[i] : 0; };
                // With A = Cs = 200, B = D = Cd = 100 and c = 64 this is (100 * 64 >> 7) + 100 =
                // 150. Results outside 0..255 stay as they are until dithering is added.
                out[i] = (((sel(st.ba) - sel(st.bb)) * c) >> 7) + sel(st.bd);
            }
            r = out[0], g = out[1], b = out[2];
        }
        if (st.dither) {
            int d = dm[x & 3];
            r += d, g += d, b += d;
        }
        // Either way each channel must fit eight bits before packing, or it would spill into its
        // neighbours: 300 becomes 255 clamped, 44 wrapped.
        if (st.colclamp) {
            r = clamp255(r), g = clamp255(g), b = clamp255(b);
        } else {
            r &= 255, g &= 255, b &= 255;
        }
        // Set only now, so that the alpha test, PABE and the blend use the alpha without it; FBMSK
        // can still keep the frame's bit.
        if (st.fba) a |= 0x80;
        uint32_t px = static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
                      static_cast<uint32_t>(a) << 24;
        px = (px & ~msk) | (cd & msk);
        if (st.fst_kind == SZ16) {
            uint32_t h = ((px >> 3) & 0x1f) | ((px >> 11) & 0x1f) << 5 | ((px >> 19) & 0x1f) << 10 | (px >> 31) << 15;
            wr16(m, fa, static_cast<uint16_t>(h));
        } else if (st.fst_kind == SZ24) {
            // The top byte is not part of a 24-bit pixel, so it goes back as it was read.
            wr32(m, fa, (old & 0xff000000u) | (px & 0xffffff));
        } else {
            wr32(m, fa, px);
        }
        written++;
    }
    t_pixels += written;
    t_general += written;
}

// The steps are the same for the whole triangle and are set once; tri_span then reloads the
// starting values for each row, since span_general uses them up.
void tri_general(const State& st, const Tri& t) {
    Span sp;
    tri_steps(t, sp);
    tri_rows(st, t, [&](int y, int xa, int xb) {
        tri_span(t, y, xa, xb, sp);
        span_general(st, sp);
    });
}

}  // namespace gsdraw
