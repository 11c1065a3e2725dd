/*
 * Evaluates uniform cubic B-spline paths, searches them for the point nearest a target and draws
 * them as line strips. A path parameter is split into a segment and a local fraction, the powers
 * of the fraction become four weights through the blend matrix, and the weights sum four
 * consecutive control vertices. The public functions check the path and its pointers, and the
 * internal helpers rely on that check. Nothing is remembered between calls, but the drawers leave
 * lighting disabled.
 */
#include "src/game/g_bspline.h"

#include <cmath>

#include "src/gl/gl4zu.h"
#include "src/gl/gl4zu_prim.h"

// Rows belong to f^3, f^2, f and 1, columns to the four vertices. The first three rows sum to 0
// and the last to 1, so position weights add up to 1 for any f. At f = 0 they are 1/6, 2/3, 1/6
// and 0.
const zuFVec s_BlendFunc[4] = {
    {-1.0f / 6.0f, 0.5f, -0.5f, 1.0f / 6.0f},
    {0.5f, -1.0f, 0.5f, 0.0f},
    {-0.5f, 0.0f, 0.5f, 0.0f},
    {1.0f / 6.0f, 2.0f / 3.0f, 1.0f / 6.0f, 0.0f},
};

namespace {

constexpr float kPi = 3.14159265358979f;
// Bisections end by float convergence; a bound keeps a NaN from spinning.
constexpr int kSearchPassMax = 64;

// n vertices form n - 3 segments; with three, segment() would return -1 and blend() would read
// before the list.
bool usable(const BSpline* path) { return path && path->numControlVertex >= BSPLINE_MIN_CONTROL_VERTEX; }

// The segment holding t and the local parameter in it. A parameter far below
// 0 stays on the first segment rather than reading before the list.
int segment(const BSpline* path, float t, float* f) {
    const int n = path->numControlVertex;
    const float u = t * static_cast<float>(n - 3);
    int i = 0;   // also for a NaN parameter
    // t = 1 would land one past the last segment, so it becomes the end of the last one. With 7
    // vertices t = 0.5 gives u = 2, segment 2, f = 0, and t = 1 gives u = 4, segment 3, f = 1.
    if (u >= static_cast<float>(n - 4)) i = n - 4;
    else if (u > 0.0f) i = static_cast<int>(u);
    *f = u - static_cast<float>(i);
    return i;
}

// (a, b, c, d) times the blend matrix: the weights of the four vertices.
zuFVec weights(float a, float b, float c, float d) {
    zuFVec w;
    // Indexing from x relies on x, y, z and w being four consecutive floats.
    const float* m0 = &s_BlendFunc[0].x;
    const float* m1 = &s_BlendFunc[1].x;
    const float* m2 = &s_BlendFunc[2].x;
    const float* m3 = &s_BlendFunc[3].x;
    float* o = &w.x;
    for (int j = 0; j < 4; j++) o[j] = a * m0[j] + b * m1[j] + c * m2[j] + d * m3[j];
    return w;
}

// Reads vertices i to i + 3, so i may be at most numControlVertex - 4, which segment() ensures.
zuFVec blend(const BSpline* path, int i, const zuFVec& w) {
    const zuFVec* cv = BSplineControlVertices(path) + i;
    return {w.x * cv[0].x + w.y * cv[1].x + w.z * cv[2].x + w.w * cv[3].x,
            w.x * cv[0].y + w.y * cv[1].y + w.z * cv[2].y + w.w * cv[3].y,
            w.x * cv[0].z + w.y * cv[1].z + w.z * cv[2].z + w.w * cv[3].z,
            w.x * cv[0].w + w.y * cv[1].w + w.z * cv[2].w + w.w * cv[3].w};
}

zuFVec point(const BSpline* path, float t) {
    float f;
    const int i = segment(path, t, &f);
    return blend(path, i, weights(f * f * f, f * f, f, 1.0f));
}

float distance(const zuFVec& a, const zuFVec* b) {
    const float dx = a.x - b->x, dy = a.y - b->y, dz = a.z - b->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Halves the window towards whichever end is nearer the target. From 0.5 with delta 0.2 the ends
// are 0.3 and 0.7; if 0.3 is nearer, the next middle is 0.4. Only the ends decide, so the window
// should hold a single dip of the distance.
float search(const BSpline* path, zuFVec* near, const zuFVec* target, float start_t, float delta_t) {
    float lo = start_t - delta_t, mid = start_t, hi = start_t + delta_t, previous = 0.5f;
    if (lo < 0.0f) lo = 0.0f;
    if (hi > 1.0f) hi = 1.0f;
    const float eps = 3.8146973e-06f;
    zuFVec at_mid = {};
    for (int pass = 0; pass < kSearchPassMax; pass++) {
        const float d_lo = distance(point(path, lo), target);
        const float d_hi = distance(point(path, hi), target);
        at_mid = point(path, mid);
        if (d_lo < d_hi) {
            hi = mid;
            mid = (lo + mid) * 0.5f;
        } else if (d_hi < d_lo) {
            lo = mid;
            mid = (mid + hi) * 0.5f;
        } else {
            // Equal distances favour neither side and a NaN fails both comparisons; either way the
            // current middle is the answer.
            break;
        }
        // The tolerance is relative to mid. When the search closes in on t = 0, each difference
        // equals the new mid, so the pass limit ends the loop instead.
        if (std::fabs(mid - previous) <= mid * eps) break;
        previous = mid;
    }
    if (near) *near = at_mid;
    return mid;
}

// One line strip from t = 0 by `step` while below 1, closed at t = 1;
// `before` runs before each vertex but the last.
template <class Before>
void strip(const BSpline* path, float step, Before before) {
    glBegin(GL_LINE_STRIP);
    for (float t = 0.0f; t < 1.0f; t += step) {
        // GL takes the current colour and texture coordinate at glVertex, so they must be set
        // first. The closing vertex reuses the last ones set.
        before(t);
        const zuFVec p = point(path, t);
        glVertex3f(p.x, p.y, p.z);
    }
    const zuFVec end = point(path, 1.0f);
    glVertex3f(end.x, end.y, end.z);
    glEnd();
}

// The division count is per control vertex: 5 vertices and 20 divisions give steps of 0.01. It
// must be at least 1.
float step_of(const BSpline* path, int div) { return 1.0f / static_cast<float>(path->numControlVertex * div); }

}  // namespace

void BSplineGetInterpolatePoint(const BSpline* path, zuFVec* pos, float t) {
    if (!usable(path) || !pos) return;
    *pos = point(path, t);
}

void BSplineGetTangentVector(const BSpline* path, zuFVec* tangent, float t) {
    if (!usable(path) || !tangent) return;
    float f;
    const int i = segment(path, t, &f);
    // The derivative of (f^3, f^2, f, 1). It is per segment rather than per path, which no longer
    // matters once normalized.
    zuFVec v = blend(path, i, weights(3.0f * f * f, 2.0f * f, 1.0f, 0.0f));
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Coinciding vertices give a zero derivative, which is returned as the zero vector instead of
    // dividing by zero.
    if (len > 0.0f) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    }
    v.w = 0.0f;
    *tangent = v;
}

float BSplineGetMostNearPointOnPath(const BSpline* path, zuFVec* near, const zuFVec* target_pos, float start_t,
                                    float delta_t) {
    if (!usable(path) || !target_pos) return start_t;
    return search(path, near, target_pos, start_t, delta_t);
}

float BSplineGetMostNearPointOnPath_HighDetail(const BSpline* path, zuFVec* near, const zuFVec* target_pos,
                                               float start_t, float delta_t) {
    if (!usable(path) || !target_pos) return start_t;
    const int n = path->numControlVertex;
    // Splits the window into n - 3 smaller ones of half width h, searches each and keeps the
    // nearest result, so separate dips get their own search. With 7 vertices, start 0.5 and delta
    // 0.4, h is 0.1 and the centres are 0.2, 0.4, 0.6 and 0.8.
    const float h = delta_t / static_cast<float>(n - 3);
    const float c0 = start_t - h * static_cast<float>(n - 4);
    float best_t = start_t, best_d = 0.0f;
    zuFVec best_p = {};
    for (int k = 0; k <= n - 4; k++) {
        zuFVec p;
        const float t = search(path, &p, target_pos, c0 + 2.0f * h * static_cast<float>(k), h);
        const float d = distance(p, target_pos);
        if (k == 0 || d < best_d) {
            best_t = t;
            best_d = d;
            best_p = p;
        }
    }
    if (near) *near = best_p;
    return best_t;
}

void BSplineDraw(const BSpline* path) {
    if (!usable(path)) return;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.8f, 0.8f, 0.8f, 1.0f);
    strip(path, step_of(path, 20), [](float) {});
}

void BSplineDrawDetail(const BSpline* path, const float* color, int div_num_per_cp) {
    if (!usable(path) || div_num_per_cp < 1) return;
    glDisable(GL_LIGHTING);
    // Without a colour the strip takes the current GL colour.
    if (color) glColor4fv(color);
    strip(path, step_of(path, div_num_per_cp), [](float) {});
}

void BSplineDrawAnim(const BSpline* path, const float* color, int div_num_per_cp, float offset) {
    if (!usable(path) || !color || div_num_per_cp < 1) return;
    const float s = step_of(path, div_num_per_cp);
    glDisable(GL_LIGHTING);
    float phi = offset;
    // Eight waves of brightness along the path.
    strip(path, s, [&](float) {
        const float k = 1.0f - 0.5f * std::sin(phi);
        glColor4f(color[0] * k, color[1] * k, color[2] * k, color[3]);
        phi += 16.0f * kPi * s;
        // One subtraction keeps phi at or below pi as long as the offset started there and the
        // path has at least eight steps, since a step then adds at most 2 pi.
        if (phi > kPi) phi -= 2.0f * kPi;
    });
}

void BSplineDrawAnimTex(const BSpline* path, const float* color, int div_num_per_cp, float offset, int tex_v_index) {
    if (!usable(path) || !color || div_num_per_cp < 1) return;
    // Maps an offset of -pi to pi onto u 0 to 1; the path then spans one texture width from there.
    const float u0 = offset / (2.0f * kPi) + 0.5f;
    const float v = static_cast<float>(4 * tex_v_index + 1) / 64.0f;
    glDisable(GL_LIGHTING);
    glColor4fv(color);
    strip(path, step_of(path, div_num_per_cp), [&](float t) { glTexCoord2f(u0 + t, v); });
}
