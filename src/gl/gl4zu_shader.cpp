/*
 * Runs a batch of pushed vertices through a chain of CPU stages and queues the resulting GS
 * packet. _gl4zu_shader_start writes the packet head, then lets the stages work in turn on one
 * output array, where XYZ2 holds clip coordinates, RGBA float colours and STQ texture coordinates.
 * The clip stage marks vertices that must not draw and reports through gctx.ShaderTmp: process_end
 * drops the batch, scissoring lets the soft scissor run. Order matters, since later stages read
 * what earlier ones left, and the viewport stage comes last because it replaces floats with
 * integers in place.
 */
#include "src/gl/gl4zu_shader.h"

#include <cmath>
#include <cstring>

#include "platform/pkt/libpkt.h"
#include "platform/vu0/libvu0.h"
#include "src/gl/gl4zu_scissor.h"
#include "src/map3d/light.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_task.h"
#include "zu/scene/zu_scene.h"

namespace {

// The end tag: the DMA chain stops once this tag's own data has gone out.
constexpr u_int DMA_ID_END = 7;
constexpr u_long REGS_VERTEX = 0x4122;   // ST, ST, RGBAQ, XYZF2
constexpr u_long REGS_SPRITE = 0x4131;   // RGBAQ, UV, RGBAQ, XYZF2
constexpr float ALPHA_MAX = 1.9921875f;  // 255 / 128: the GS's largest alpha

zuScene* scene() { return zu_scene_global_work.current; }

// Row vector p (four lanes) times m.
void apply(float out[4], const float p[4], const float (*m)[4]) {
    // The result is built in r first because callers pass the same array as input and output, as
    // in apply(p, p, cs).
    float r[4];
    for (int c = 0; c < 4; c++) r[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + p[3] * m[3][c];
    std::memcpy(out, r, sizeof r);
}

// Outside flags of the clip cube, as the vector unit's CLIP sets them.
int clip_flags(float x, float y, float z, float w) {
    // The bound is the magnitude of w. With w = 2, the point (3, -1, 0) gives 0x01: x lies beyond
    // 2, y and z within.
    float aw = std::fabs(w);
    int f = 0;
    if (x > aw) f |= 0x01;
    if (x < -aw) f |= 0x02;
    if (y > aw) f |= 0x04;
    if (y < -aw) f |= 0x08;
    if (z > aw) f |= 0x10;
    if (z < -aw) f |= 0x20;
    return f;
}

int clip_flags(const float p[4]) { return clip_flags(p[0], p[1], p[2], p[3]); }

// The last three judgements: a window is inside when no vertex has a flag and
// rejected when one flag is set for all of them.
struct History {
    // Unfilled slots are zero and so count as inside. The newest judgement is in f[2].
    int f[3] = {0, 0, 0};
    void push(int flags) {
        f[0] = f[1];
        f[1] = f[2];
        f[2] = flags;
    }
    bool inside2() const { return (f[1] | f[2]) == 0; }
    // Both vertices must be beyond the same plane: 0x01 and 0x05 share 0x01 and are rejected,
    // while 0x01 and 0x02 share nothing, since that segment may cross the cube.
    bool rejected2() const { return (f[1] & f[2]) != 0; }
    bool inside3() const { return (f[0] | f[1] | f[2]) == 0; }
    bool rejected3() const { return (f[0] & f[1] & f[2]) != 0; }
};

// rejected counts vertices, not primitives, so the callers must count in the same unit as n.
// process_end is only raised here; _gl4zu_shader_start clears it for the next batch.
void finish_clip(int n, int rejected) {
    if (rejected == n) gctx.ShaderTmp.process_end = 1;
}

// Clamping comes before scaling, so a result never exceeds hi times scale: 2.5 becomes 1.9921875,
// and times 128 that is 255, the largest value of a byte.
void clamp_scale(float v[4], const float hi[4], const float scale[4]) {
    for (int k = 0; k < 4; k++) {
        float x = v[k];
        if (!(x > 0.0f)) x = 0.0f;   // NaN too
        if (x > hi[k]) x = hi[k];
        v[k] = x * scale[k];
    }
}

// Each coordinate is the distance-like dot product of the position with a plane. A null mv takes
// the position as pushed, otherwise it is first moved by mv. Plane 2 is skipped because the GS has
// no third texture coordinate; plane 3 supplies q.
void linear_texgen(int n, const PushedVertex* in, OutputGsVertex* out, const float (*mv)[4]) {
    const float(*pl)[4] = gctx.tex_params.plane_strq;
    for (int i = 0; i < n; i++) {
        float p[4];
        if (mv) apply(p, in[i].position, mv);
        else std::memcpy(p, in[i].position, sizeof p);
        // The plane's constant is added as it is, without the position's fourth lane.
        auto dot = [&](const float* q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + q[3]; };
        out[i].STQ.f[0] = dot(pl[0]);
        out[i].STQ.f[1] = dot(pl[1]);
        out[i].STQ.f[2] = dot(pl[3]);
    }
}

// Types 5 to 7 have no clip stage: such a batch is never dropped here and its clip flags stay at
// the zero set by the vertex stage.
ShaderFunction choose_clip(int t) {
    switch (t) {
    case 0: return _clip_stage_point;
    case 1: return _clip_stage_lines;
    case 2: return _clip_stage_line_strip;
    case 3: return _clip_stage_triangles;
    case 4: return _clip_stage_triangle_strip;
    default: return nullptr;
    }
}

// Points are absent because a point is either drawn or held back and leaves no piece to cut.
ShaderFunction choose_scissor(int t) {
    switch (t) {
    case 1: return _scissor_stage_lines;
    case 2: return _scissor_stage_line_strip;
    case 3: return _scissor_stage_triangles;
    case 4: return _scissor_stage_triangle_strip;
    default: return nullptr;
    }
}

}  // namespace

void _gl4zu_shader_start(int n, const PushedVertex* in) {
    // Cleared before the early return, so a verdict from the previous batch cannot linger.
    gctx.ShaderTmp.process_end = 0;
    if (n <= 0) return;   // an empty batch draws nothing
    const int t = static_cast<int>(gctx.GsRegPrim & 7);
    const bool tme = (gctx.GsRegPrim >> 4) & 1;

    // Two head quadwords (DMA tag with VIF codes, GIF tag) and four per vertex, plus 48 bytes that
    // qwc leaves out. Three vertices take 14 quadwords and 48 bytes, 272 in all.
    int size = (4 * n + 2) * 16 + 48;
    void* buf = BufAlloc(size);
    auto* qw = static_cast<u_int*>(EeUncached(buf));
    // Counts what follows the DMA tag: the GIF tag and the vertices. The DMA tag and the DIRECT
    // code must agree on it, and both hold 16 bits, which limits n to 16383 (4 * 16383 + 1 =
    // 65533).
    u_int qwc = static_cast<u_int>(4 * n + 1);
    qw[0] = qwc | DMA_ID_END << 28;
    // FLUSH makes the VIF wait for a running VU1 program and its GIF transfers before the direct
    // data starts.
    qw[1] = 0;
    qw[2] = VIF_CODE_FLUSH;
    qw[3] = VifCodeDirect(qwc);
    u_long prim = gctx.GsRegPrim & 0x7ff;
    u_long regs = REGS_VERTEX;
    if (t == 6 || t == 7) {
        prim |= 1u << 8;   // FST: UV addressing
        regs = REGS_SPRITE;
    }
    // GIF tag: n loops, end of packet in bit 15, PRIM enabled by bit 46 and held from bit 47, four
    // registers per loop. The format bits 58-59 stay zero, which means PACKED.
    u_long tag = static_cast<u_long>(n) | u_long{1} << 15 | u_long{1} << 46 | prim << 47 | u_long{4} << 60;
    std::memcpy(qw + 4, &tag, 8);
    std::memcpy(qw + 6, &regs, 8);
    auto* out = reinterpret_cast<OutputGsVertex*>(qw + 8);

    if (t == 6) _vertex_stage_sprite(n, in, out);
    else _vertex_stage_default(n, in, out);
    // Reset before the clip stage, which adds to it; types without a clip stage leave it zero and
    // so skip the soft scissor.
    gctx.ShaderTmp.scissoring = 0;
    if (ShaderFunction clip = choose_clip(t)) clip(n, in, out);
    // Nothing has been queued yet, so a wholly rejected batch can give its buffer back at once.
    if (gctx.ShaderTmp.process_end) {
        InvalidDCache(buf, static_cast<char*>(buf) + size);
        BufFree(buf);
        return;
    }

    // The first match wins: sprites keep their pushed colour even with lighting on, and lighting
    // takes precedence over the distance fade.
    if (t == 6) _light_stage_color_copy(n, in, out);
    else if (gctx.enable_lighting) _light_stage_lambert(n, in, out);
    else if (gctx.enable_distance_to_alpha) _light_stage_distance_to_alpha(n, in, out);
    else _light_stage_color_copy(n, in, out);

    if (tme) _color_stage_textured(n, in, out);
    else _color_stage_untextured(n, in, out);

    if (gctx.enable_sphere_map) _texgen_stage_sphere_map(n, in, out);
    else if (gctx.enable_eye_linear) _texgen_stage_eye_linear(n, in, out);
    else if (gctx.enable_object_linear) _texgen_stage_object_linear(n, in, out);
    else if (t == 6) _texgen_stage_uv_copy(n, in, out);
    else _texgen_stage_st_copy(n, in, out);

    // Has to follow coordinate generation, since it transforms whatever STQ holds by then.
    if (gctx.enable_texture_matrix) _texmat_stage_multiply(n, in, out);

    // Placed here because cutting needs finished colours and texture coordinates, but positions
    // still in clip space and values still in float.
    if (gctx.enable_soft_scissor && gctx.ShaderTmp.scissoring)
        if (ShaderFunction scissor = choose_scissor(t)) scissor(n, in, out);

    if (t == 6) _viewport_stage_pixel_to_screen(n, in, out);
    else _viewport_stage_clip_to_screen(n, in, out);

    // The cached data goes back to memory before the transfer is queued. The buffer is not freed
    // here because the queued DMA still has to read it.
    SyncDCache(buf, static_cast<char*>(buf) + size);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, EePtr(EeAddr(buf) & EE_PHYS_MASK), 1);
}

// ---- vertex -----------------------------------------------------------------

void _vertex_stage_default(int n, const PushedVertex* in, OutputGsVertex* out) {
    const float(*m)[4] = gctx.ShaderTmp.world_clip_matrix;
    for (int i = 0; i < n; i++) {
        OutputGsVertex& o = out[i];
        // Zeroing also clears both flag words, which the point clip stage relies on: it writes a
        // flag only for points outside.
        std::memset(&o, 0, sizeof o);
        apply(o.XYZ2.f, in[i].position, m);
        // The plain ST copy leaves this q alone, so after the viewport stage's division it becomes
        // 1/w.
        o.STQ.f[2] = 1.0f;
        // The kick flag travels with the pushed vertex and is merged into ADC by the viewport
        // stage.
        o.FOG.u[1] = in[i].st_word[3];
    }
}

// Positions are pixels already, so no matrix is applied, and the kick word stays zero.
void _vertex_stage_sprite(int n, const PushedVertex* in, OutputGsVertex* out) {
    for (int i = 0; i < n; i++) {
        OutputGsVertex& o = out[i];
        std::memset(&o, 0, sizeof o);
        std::memcpy(o.XYZ2.f, in[i].position, sizeof o.XYZ2.f);
        o.STQ.f[2] = 1.0f;
    }
}

// ---- clip -------------------------------------------------------------------

void _clip_stage_point(int n, const PushedVertex*, OutputGsVertex* out) {
    int rejected = 0;
    for (int i = 0; i < n; i++) {
        if (clip_flags(out[i].XYZ2.f)) {
            out[i].FOG.u[0] = GL_CLIP_FLAG;
            rejected++;
        }
    }
    finish_clip(n, rejected);
}

void _clip_stage_lines(int n, const PushedVertex*, OutputGsVertex* out) {
    int rejected = 0;
    for (int i = 0; i + 1 < n; i += 2) {
        // A new history per pair keeps separate segments from influencing each other.
        History h;
        h.push(clip_flags(out[i].XYZ2.f));
        h.push(clip_flags(out[i + 1].XYZ2.f));
        // The first vertex completes no line, so a flag on the second is enough to hold the
        // segment back.
        out[i].FOG.u[0] = 0;
        if (h.inside2()) {
            out[i + 1].FOG.u[0] = 0;
            continue;
        }
        out[i + 1].FOG.u[0] = GL_CLIP_FLAG;
        gctx.ShaderTmp.scissoring++;
        // Two vertices per segment, to match n: with n = 4 and both segments outside one plane the
        // count reaches 4 and the batch is dropped.
        if (h.rejected2()) rejected += 2;
    }
    finish_clip(n, rejected);
}

void _clip_stage_line_strip(int n, const PushedVertex*, OutputGsVertex* out) {
    int rejected = 0;
    History h;
    h.push(clip_flags(out[0].XYZ2.f));
    // Vertex 0 ends no segment, yet it must be counted or the total could never reach n. Three
    // vertices left of the cube give 1 + 1 + 1 = 3.
    if (h.f[2]) rejected++;
    for (int i = 1; i < n; i++) {
        h.push(clip_flags(out[i].XYZ2.f));
        if (h.inside2()) {
            out[i].FOG.u[0] = 0;
            continue;
        }
        out[i].FOG.u[0] = GL_CLIP_FLAG;
        gctx.ShaderTmp.scissoring++;
        if (h.rejected2()) rejected++;
    }
    finish_clip(n, rejected);
}

// The windows of vertices 0 and 1 include two inside judgements of the
// history's start, so they are never rejected and no batch is dropped here.
void _clip_stage_triangles(int n, const PushedVertex*, OutputGsVertex* out) {
    int rejected = 0;
    History h;
    for (int i = 0; i < n; i++) {
        // The window slides over triangle borders, but a flag matters only on every third vertex,
        // where the window covers exactly one triangle.
        h.push(clip_flags(out[i].XYZ2.f));
        if (h.inside3()) {
            out[i].FOG.u[0] = 0;
            continue;
        }
        out[i].FOG.u[0] = GL_CLIP_FLAG;
        gctx.ShaderTmp.scissoring++;
        if (h.rejected3()) rejected++;
    }
    finish_clip(n, rejected);
}

// Judged against a cube widened to x +-2.6 w and y +-3.29 w: the GS clips
// triangles within that guard band at its drawing area.
void _clip_stage_triangle_strip(int n, const PushedVertex*, OutputGsVertex* out) {
    constexpr float SX = 0.38461536f, SY = 0.30434778f;
    int rejected = 0;
    History h;
    for (int i = 0; i < n; i++) {
        const float* p = out[i].XYZ2.f;
        // Shrinking x and y widens the cube without moving w. With w = 1, x = 2 becomes 0.77 and
        // is inside, x = 3 becomes 1.15 and is flagged. Depth keeps its true bound.
        h.push(clip_flags(p[0] * SX, p[1] * SY, p[2], p[3]));
        // The first two vertices complete no triangle and need no flag. They count as rejected
        // when outside at all, so four vertices beyond one plane add up to 2 + 2 = 4.
        if (i < 2) {
            if (h.f[2]) rejected++;
            continue;
        }
        if (h.inside3()) {
            out[i].FOG.u[0] = 0;
            continue;
        }
        out[i].FOG.u[0] = GL_CLIP_FLAG;
        // A wholly outside triangle is held back but not counted for scissoring, so it alone does
        // not start the soft scissor.
        if (h.rejected3()) rejected++;
        else gctx.ShaderTmp.scissoring++;
    }
    finish_clip(n, rejected);
}

// ---- light ------------------------------------------------------------------

void _light_stage_color_copy(int n, const PushedVertex* in, OutputGsVertex* out) {
    for (int i = 0; i < n; i++) std::memcpy(out[i].RGBA.f, in[i].color, sizeof out[i].RGBA.f);
}

void _light_stage_distance_to_alpha(int n, const PushedVertex* in, OutputGsVertex* out) {
    const float* c = gctx.DistToAlpha.center;
    const float t = gctx.DistToAlpha.past_time;
    // The radius at which alpha reaches zero grows with t, from 150 at t = 0 to 1400 at t = 1.
    const float r = 1250.0f * t + 150.0f;
    constexpr float A_MAX = 0.29999998f;
    for (int i = 0; i < n; i++) {
        const float* p = in[i].position;
        float dx = p[0] - c[0], dy = p[1] - c[1], dz = p[2] - c[2];
        float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Alpha rises from the rim inwards over 50 / t units. At t = 1 it is 0 at distance 1400,
        // 0.15 at 1375 and full from 1350 down.
        float a = (r - d) * A_MAX * 0.02f * t;
        if (!(a > 0.0f)) a = 0.0f;
        if (a > A_MAX) a = A_MAX;
        // Three floats only: the pushed alpha is replaced by the computed one.
        std::memcpy(out[i].RGBA.f, in[i].color, 3 * sizeof(float));
        out[i].RGBA.f[3] = a;
    }
}

// One parallel light (the light manager's first matrices) plus the scene's
// ambient, on the untransformed normal; the vertex colour is not used.
void _light_stage_lambert(int n, const PushedVertex* in, OutputGsVertex* out) {
    alignas(16) zuFMatrix nlm, lcm;
    LightGetNthNLM(nlm, 0);
    LightGetNthLCM(lcm, 0);
    const zuFVec& ambi = scene()->ambi;
    const float* amb = gctx.Material.ambient;
    const float* dif = gctx.Material.diffuse;
    const float base[3] = {ambi.x * amb[0], ambi.y * amb[1], ambi.z * amb[2]};
    for (int i = 0; i < n; i++) {
        const float* nv = in[i].normal;
        float d[3];
        for (int k = 0; k < 3; k++) {
            float v = nv[0] * nlm[0][k] + nv[1] * nlm[1][k] + nv[2] * nlm[2][k];
            // Only negative products light the surface, meaning the normal points against the
            // light's direction; the sign is turned back when the colour is summed.
            d[k] = v < 0.0f ? v : 0.0f;
        }
        for (int k = 0; k < 3; k++) {
            float c = d[0] * lcm[0][k] + d[1] * lcm[1][k] + d[2] * lcm[2][k];
            // A product of -1 with light colour 0.8 gives c = -0.8; with base 0.1 and diffuse 0.5
            // the channel becomes (0.8 + 0.1) * 0.5 = 0.45.
            out[i].RGBA.f[k] = (-c + base[k]) * dif[k];
        }
        out[i].RGBA.f[3] = dif[3];
    }
}

// ---- colour scale -----------------------------------------------------------

void _color_stage_untextured(int n, const PushedVertex*, OutputGsVertex* out) {
    static const float hi[4] = {1.0f, 1.0f, 1.0f, ALPHA_MAX};
    // Without a texture the colour reaches the frame directly, so 1.0 maps to 255, while alpha
    // keeps the GS scale where 128 means 1.0.
    static const float scale[4] = {255.0f, 255.0f, 255.0f, 128.0f};
    for (int i = 0; i < n; i++) clamp_scale(out[i].RGBA.f, hi, scale);
}

// 1.0 is the GS's neutral modulation 128; up to 1.99 brightens.
void _color_stage_textured(int n, const PushedVertex*, OutputGsVertex* out) {
    static const float hi[4] = {ALPHA_MAX, ALPHA_MAX, ALPHA_MAX, ALPHA_MAX};
    static const float scale[4] = {128.0f, 128.0f, 128.0f, 128.0f};
    for (int i = 0; i < n; i++) clamp_scale(out[i].RGBA.f, hi, scale);
}

// ---- texture coordinates ----------------------------------------------------

void _texgen_stage_st_copy(int n, const PushedVertex* in, OutputGsVertex* out) {
    for (int i = 0; i < n; i++) {
        out[i].STQ.f[0] = in[i].st[0];
        out[i].STQ.f[1] = in[i].st[1];
    }
}

// Sprite texel coordinates to the GS's 12.4 UV, a pair at a time.
void _texgen_stage_uv_copy(int n, const PushedVertex* in, OutputGsVertex* out) {
    for (int i = 0; i + 1 < n; i += 2)
        for (int j = i; j < i + 2; j++) {
            // The words are whole texels and the shift leaves four fraction bits: texel 10 becomes
            // 160. The viewport stage for sprites leaves these integers untouched.
            out[j].STQ.u[0] = in[j].st_word[0] * 16u;
            out[j].STQ.u[1] = in[j].st_word[1] * 16u;
        }
}

void _texgen_stage_object_linear(int n, const PushedVertex* in, OutputGsVertex* out) {
    linear_texgen(n, in, out, nullptr);
}

void _texgen_stage_eye_linear(int n, const PushedVertex* in, OutputGsVertex* out) {
    linear_texgen(n, in, out, _gl4zuGetMatrixPtr(GL_MODELVIEW));
}

// Reflects the direction to the eye about the normal and maps the result to 0..1. An eye-space
// point (0, 0, 5) with normal (0, 0, -1) gives r = (0, 0, 1), mm = 2 and coordinates (0.5, 0.5),
// the centre of the map.
void _texgen_stage_sphere_map(int n, const PushedVertex* in, OutputGsVertex* out) {
    const float(*m)[4] = _gl4zuGetMatrixPtr(GL_MODELVIEW);
    for (int i = 0; i < n; i++) {
        float e[4];
        apply(e, in[i].position, m);
        float len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        float u[3] = {-e[0] / len, -e[1] / len, -e[2] / len};
        const float* nn = in[i].normal;
        float nv[3];
        // Only the upper three rows are used, as a direction takes no translation. The normal is
        // not rescaled, so the formula expects a matrix that keeps its length.
        for (int k = 0; k < 3; k++) nv[k] = nn[0] * m[0][k] + nn[1] * m[1][k] + nn[2] * m[2][k];
        float dn = nv[0] * u[0] + nv[1] * u[1] + nv[2] * u[2];
        float r[3];
        for (int k = 0; k < 3; k++) r[k] = u[k] - 2.0f * dn * nv[k];
        float mm = std::sqrt(r[0] * r[0] + r[1] * r[1] + (r[2] + 1.0f) * (r[2] + 1.0f));
        out[i].STQ.f[0] = (1.0f - r[0] / mm) * 0.5f;
        out[i].STQ.f[1] = (1.0f - r[1] / mm) * 0.5f;
    }
}

void _texmat_stage_multiply(int n, const PushedVertex*, OutputGsVertex* out) {
    const float(*m)[4] = _gl4zuGetMatrixPtr(GL_TEXTURE);
    if (!m) return;
    for (int i = 0; i < n; i++) {
        // The fourth lane is 1 so that row 3 of the matrix acts as a translation: 0.25 there moves
        // s from 0.5 to 0.75 under an otherwise unit matrix.
        float v[4] = {out[i].STQ.f[0], out[i].STQ.f[1], out[i].STQ.f[2], 1.0f};
        apply(v, v, m);
        std::memcpy(out[i].STQ.f, v, 3 * sizeof(float));
    }
}

// ---- viewport ---------------------------------------------------------------

void _viewport_stage_clip_to_screen(int n, const PushedVertex*, OutputGsVertex* out) {
    const float(*cs)[4] = zuGetClipScreenMatrix()->m;
    const float fog_a = scene()->fog_a, fog_b = scene()->fog_b;
    for (int i = 0; i < n; i++) {
        OutputGsVertex& o = out[i];
        float q = 1.0f / o.XYZ2.f[3];
        float p[4] = {o.XYZ2.f[0] * q, o.XYZ2.f[1] * q, o.XYZ2.f[2] * q, 1.0f};
        apply(p, p, cs);
        // S, T and Q all carry the factor 1/w, and the GS divides S and T by Q at each pixel,
        // which gives perspective-correct texturing.
        for (float& s : o.STQ.f) s *= q;
        for (int k = 0; k < 4; k++) o.RGBA.i[k] = Vu0Ftoi(o.RGBA.f[k]);
        int xyz[4];
        // Four fraction bits, so 2048.5 becomes 32776. Depth needs the same shift, since packed
        // XYZF2 keeps Z from bit 4 of its word.
        sceVu0FTOI4Vector(xyz, p);
        // Fog is linear in 1/w and is held to the 8 bits the GS accepts; a NaN ends up as 0.
        float f = fog_a + fog_b * q;
        if (!(f > 0.0f)) f = 0.0f;
        if (f > 255.0f) f = 255.0f;
        // The fourth word is composed separately: fog starts at bit 4, so 128 becomes 0x800, below
        // the ADC flag at 0x8000.
        std::memcpy(o.XYZ2.i, xyz, 3 * sizeof(int));
        // Either flag sets ADC: the vertex moves the queue without drawing.
        o.XYZ2.u[3] = static_cast<u_int>(f) << 4 | o.FOG.u[0] | o.FOG.u[1];
    }
}

// Sprites: positions are pixels from the screen's top-left corner.
void _viewport_stage_pixel_to_screen(int n, const PushedVertex*, OutputGsVertex* out) {
    const float(*cs)[4] = zuGetClipScreenMatrix()->m;
    // Row 3 of the matrix is the screen centre in GS coordinates. With a centre of 2048 and a
    // width of 640, pixel 0 lands at 2048 - 320 - 0.5 = 1727.5.
    const float off[2] = {cs[3][0] - static_cast<float>(scene()->width / 2) - 0.5f,
                          cs[3][1] - static_cast<float>(scene()->height / 2) - 0.5f};
    for (int i = 0; i < n; i++) {
        OutputGsVertex& o = out[i];
        float p[4] = {o.XYZ2.f[0] + off[0], o.XYZ2.f[1] + off[1], o.XYZ2.f[2], o.XYZ2.f[3]};
        for (int k = 0; k < 4; k++) o.RGBA.i[k] = Vu0Ftoi(o.RGBA.f[k]);
        int xyz[4];
        sceVu0FTOI4Vector(xyz, p);
        std::memcpy(o.XYZ2.i, xyz, 3 * sizeof(int));
        // No fog and no ADC: the second vertex of each pair draws its sprite.
        o.XYZ2.u[3] = 0;
    }
}
