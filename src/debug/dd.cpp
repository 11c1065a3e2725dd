/*
 * Draws debug shapes with immediate-mode GL calls. The line shapes start with begin_shape, which
 * turns texturing and lighting off and leaves them off; ddAxis2 and the two spheres skip it and
 * draw in the caller's state. Circles and arcs are placed through the matrix stack, the others by
 * computing positions directly. The shapes build on each other: ddBoundingBox ends with ddAxis,
 * which draws arrows, whose heads are cones.
 */
#include "src/debug/dd.h"

#include <cmath>
#include <cstring>

#include "src/gl/gl4zu.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr float TWO_PI = 6.2831855f;
constexpr int SPHERE_RINGS = 10;
constexpr int SPHERE_SEGMENTS = 16;

// Axis colours, which double as the unit axes.
const zuFVector axis_color[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};

// A null colour keeps the current one, which ddArrow relies on to give its head the colour of the
// shaft. The colour's x, y, z and w must lie side by side in memory.
void begin_shape(const zuFVector* color) {
    if (color) glColor4fv(&color->x);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
}

void vertex(const zuFVector& v) { glVertex3f(v.x, v.y, v.z); }
zuFVector add(const zuFVector& a, const zuFVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
zuFVector scale(const zuFVector& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }

// Row vector v (w as given) times m.
zuFVector apply(const zuFVector& v, const float (*m)[4]) {
    // With w = 0 the translation row of m drops out, so the rim offsets and sphere points, which
    // carry w = 0, are placed by the upper rows alone.
    zuFVector r;
    float* o = &r.x;
    for (int c = 0; c < 4; c++) o[c] = v.x * m[0][c] + v.y * m[1][c] + v.z * m[2][c] + v.w * m[3][c];
    return r;
}

// Whether a sphere of `radius` at pos lies wholly outside one of the
// scene's six scissor planes.
bool outside_view(const zuFVector* pos, float radius) {
    zuGetWorldViewMatrix();   // brings the scene's derived planes up to date
    // The plane value grows towards the inside. With radius 50, a centre at -60 gives -10 and the
    // sphere is culled; one at -40 gives 10 and it is kept.
    const zuFVector* pl = zu_scene_global_work.current->sissor_plane_in_world;
    for (int i = 0; i < 6; i++)
        if (pl[i].x * pos->x + pl[i].y * pos->y + pl[i].z * pos->z + pl[i].w + radius <= 0.0f) return true;
    return false;
}

// The axis vectors of ddAxis and ddAxis2: rows of mat, or the unit axes.
void axis_vectors(zuFVector out[3], const zuFMatrix mat, float s) {
    for (int i = 0; i < 3; i++) {
        zuFVector a = mat ? zuFVector{mat[i][0], mat[i][1], mat[i][2], mat[i][3]} : axis_color[i];
        out[i] = scale(a, s);
    }
}

// Rings of the circle and the arc: unit points in the x-z plane, placed by
// the current matrix moved to pos and turned into the plane `type`.
bool push_plane(const zuFVector* pos, int type) {
    // On true the pushed matrix stays on the stack and the caller must pop it; on false it is
    // already popped. The turn about x takes (sin a, 0, cos a) to (sin a, -cos a, 0), the one
    // about z to (0, sin a, cos a).
    glPushMatrix();
    glTranslatef(pos->x, pos->y, pos->z);
    switch (type) {
    case DD_GRID_XY: glRotatef(90.0f, 1.0f, 0.0f, 0.0f); return true;
    case DD_GRID_YZ: glRotatef(90.0f, 0.0f, 0.0f, 1.0f); return true;
    case DD_GRID_ZX: return true;
    default: glPopMatrix(); return false;
    }
}

// side holds 32 entries, so make_frame caps n there; only the first n are filled.
struct Frame {
    int n;
    zuFVector top, bottom;
    zuFVector side[32];   // offsets of the rim points from the axis
};

// The cone and cylinder frame around dir; false when there are no slices.
bool make_frame(Frame& f, const zuFVector* pos, const zuFVector* dir, float radius, float height,
                float height_offset, int slices) {
    f.n = slices < 32 ? slices : 32;
    if (f.n < 1) return false;
    // dir should be a unit vector, as its length scales the height. With height 2 and offset -1
    // the top lands on pos and the bottom 2 behind it, which is how ddArrow puts the tip of its
    // head on the end point.
    f.top = add(*pos, scale(*dir, height * 0.5f + height_offset));
    f.bottom = add(*pos, scale(*dir, -height * 0.5f + height_offset));
    // A dir close to the y axis would make the cross product with y vanish, so x serves as the
    // helper there.
    zuFVector up = std::fabs(dir->y) > 0.99999619f ? zuFVector{1, 0, 0, 0} : zuFVector{0, 1, 0, 0};
    zuFVector s{dir->y * up.z - dir->z * up.y, dir->z * up.x - dir->x * up.z, dir->x * up.y - dir->y * up.x, 0};
    float len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    s = len > 0.0f ? scale(s, radius / len) : zuFVector{0, 0, 0, 0};
    alignas(16) zuFMatrix r;
    // Each offset is the previous one turned about dir by a full circle over n, 45 degrees for 8
    // slices.
    make_rotate_matrix(r, TWO_PI / static_cast<float>(f.n), dir->x, dir->y, dir->z);
    for (int k = 0; k < f.n; k++) {
        f.side[k] = s;
        s = apply(s, r);
    }
    return true;
}

// Unit point of ring r (polar angle (r + 1) x 15 degrees from +y) turned
// about y by u x 22.5 - 180 degrees.
void sphere_points(zuFVector* p) {
    for (int r = 0; r < SPHERE_RINGS; r++) {
        // Ring 0 lies at 15 degrees and ring 9 at 150; the poles are added by sphere_bands.
        float th = static_cast<float>(r + 1) * 0.26179937f;
        for (int u = 0; u < SPHERE_SEGMENTS; u++) {
            float ph = static_cast<float>(u) * 0.39269906f - 3.1415927f;
            p[r * SPHERE_SEGMENTS + u] = {std::sin(th) * std::sin(ph), std::cos(th), std::sin(th) * std::cos(ph), 0};
        }
    }
}

// One band per segment from pole to pole; `place` gives a vertex and its
// normal from a unit point.
template <class F>
void sphere_bands(const zuFVector* pts, int type, float pole_y, F place) {
    // Each band alternates between meridians u and u1, 22 vertices with the two poles, and u1
    // wraps from 15 to 0 to close the sphere. pole_y must match any stretch already applied to
    // pts.
    for (int u = 0; u < SPHERE_SEGMENTS; u++) {
        int u1 = (u + 1) % SPHERE_SEGMENTS;
        glBegin(type == DD_DRAW_SOLID ? GL_TRIANGLE_STRIP : GL_LINE_STRIP);
        place(zuFVector{0, pole_y, 0, 0});
        for (int r = 0; r < SPHERE_RINGS; r++) {
            place(pts[r * SPHERE_SEGMENTS + u]);
            place(pts[r * SPHERE_SEGMENTS + u1]);
        }
        place(zuFVector{0, -pole_y, 0, 0});
        glEnd();
    }
}

}  // namespace

void make_rotate_matrix(zuFMatrix mat, float rad, float x, float y, float z) {
    float m = std::sqrt(x * x + y * y + z * z);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) mat[i][j] = i == j ? 1.0f : 0.0f;
    // An axis too short to normalise leaves the identity set above.
    if (m <= 1.0e-4f) return;
    x /= m;
    y /= m;
    z /= m;
    float s = std::sin(rad), c = std::cos(rad), k = 1.0f - c;
    // Laid out for row vectors: about z the first row is (cos, sin, 0), so a quarter turn takes +x
    // to +y.
    const float r[3][3] = {{x * x * k + c, x * y * k + z * s, z * x * k - y * s},
                           {x * y * k - z * s, y * y * k + c, y * z * k + x * s},
                           {z * x * k + y * s, y * z * k - x * s, z * z * k + c}};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) mat[i][j] = r[i][j];
}

void ddBoundingBox(const zuFVector* min, const zuFVector* max, const zuFVector* color, int type) {
    begin_shape(color);
    if (type == DD_DRAW_WIRE) {
        const float x0 = min->x, y0 = min->y, z0 = min->z, x1 = max->x, y1 = max->y, z1 = max->z;
        // The strip draws the four edges at z0, one edge across to z1 and the four edges there;
        // the three moves further down bring the total to twelve.
        glBegin(GL_LINE_STRIP);
        glVertex3f(x0, y0, z0);
        glVertex3f(x1, y0, z0);
        glVertex3f(x1, y1, z0);
        glVertex3f(x0, y1, z0);
        glVertex3f(x0, y0, z0);
        glVertex3f(x0, y0, z1);
        glVertex3f(x0, y1, z1);
        glVertex3f(x1, y1, z1);
        glVertex3f(x1, y0, z1);
        glVertex3f(x0, y0, z1);
        // The other vertical edges, each reached by a pen-up move.
        glVertex3fkc(x1, y0, z0);
        glVertex3f(x1, y0, z1);
        glVertex3fkc(x1, y1, z0);
        glVertex3f(x1, y1, z1);
        glVertex3fkc(x0, y1, z0);
        glVertex3f(x0, y1, z1);
        glEnd();
    } else if (type == DD_DRAW_SOLID) {
        glEnable(GL_LIGHTING);
    }
    zuFVector c = scale(add(*min, *max), 0.5f);
    // Unless culled, the arrows leave the z axis colour as the current one.
    ddAxis(nullptr, &c, 50.0f);
}

void ddGrid(const zuFVector* pos, const zuFVector* color, float width, int step, int type) {
    begin_shape(color);
    if (type < DD_GRID_XY || type > DD_GRID_ZX) return;
    // A width of 100 in 4 steps gives d = 25 and lines at -50, -25, 0, 25 and 50 in each
    // direction.
    const float h = width * 0.5f, d = width / static_cast<float>(step);
    const float x = pos->x, y = pos->y, z = pos->z;
    glBegin(GL_LINES);
    for (int i = 0; i <= step; i++) {
        float o = i ? static_cast<float>(i) * d - h : -h;   // no 0 x inf for a grid of no cells
        switch (type) {
        case DD_GRID_XY:
            glVertex3f(x + o, y + h, z);
            glVertex3f(x + o, y - h, z);
            glVertex3f(x + h, y + o, z);
            glVertex3f(x - h, y + o, z);
            break;
        case DD_GRID_YZ:
            glVertex3f(x, y + o, z + h);
            glVertex3f(x, y + o, z - h);
            glVertex3f(x, y + h, z + o);
            glVertex3f(x, y - h, z + o);
            break;
        default:
            glVertex3f(x + h, y, z + o);
            glVertex3f(x - h, y, z + o);
            glVertex3f(x + o, y, z + h);
            glVertex3f(x + o, y, z - h);
            break;
        }
    }
    glEnd();
}

void ddCircle(const zuFVector* pos, const zuFVector* color, float radius, int slices, int div, int type) {
    begin_shape(color);
    // The upper bound is the size of p.
    const int n = slices < 6 ? 6 : slices > 64 ? 64 : slices;
    zuFVector p[64];
    const float step = TWO_PI / static_cast<float>(n);
    float a = 0.0f;
    for (int k = 0; k < n; k++, a += step) p[k] = {std::sin(a), 0.0f, std::cos(a), 0.0f};
    if (!push_plane(pos, type)) return;
    for (int i = 0; i < div; i++) {
        // Rings shrink from the outside in: radius 10 and div 4 give 10, 7.5, 5 and 2.5. The scale
        // goes through the matrix, so the unit points are computed once.
        float s = radius - static_cast<float>(i) * (radius / static_cast<float>(div));
        glPushMatrix();
        glScalef(s, s, s);
        glBegin(GL_LINE_STRIP);
        for (int k = 0; k < n; k++) vertex(p[k]);
        vertex(p[0]);
        glEnd();
        glPopMatrix();
    }
    glPopMatrix();
}

void ddArc(const zuFVector* pos, const zuFVector* color, float radius, int slices, int div, float start_rad,
           float end_rad, int type) {
    begin_shape(color);
    const int n = slices < 6 ? 6 : slices > 64 ? 64 : slices;
    zuFVector p[64];
    // n points span n - 1 equal steps: 7 points from 0 to 90 degrees lie 15 apart.
    for (int k = 0; k < n; k++) {
        // Both ends exactly: the last point is end_rad itself.
        float a = k == n - 1 ? end_rad
                             : start_rad + static_cast<float>(k) * (end_rad - start_rad) / static_cast<float>(n - 1);
        p[k] = {std::sin(a), 0.0f, std::cos(a), 0.0f};
    }
    if (!push_plane(pos, type)) return;
    for (int i = 0; i < div; i++) {
        float s = radius - static_cast<float>(i) * (radius / static_cast<float>(div));
        glPushMatrix();
        glScalef(s, s, s);
        glBegin(GL_LINE_STRIP);
        for (int k = 0; k < n; k++) vertex(p[k]);
        if (i == 0) {   // the outer arc closes a sector through the centre
            glVertex3f(0.0f, 0.0f, 0.0f);
            vertex(p[0]);
        }
        glEnd();
        glPopMatrix();
    }
    glPopMatrix();
}

void ddCone(const zuFVector* pos, const zuFVector* dir, float radius, float height, float height_offset, int slices,
            const zuFVector* color, int type) {
    begin_shape(color);
    if (type != DD_DRAW_WIRE) return;
    Frame f;
    if (!make_frame(f, pos, dir, radius, height, height_offset, slices)) return;
    glBegin(GL_LINE_STRIP);
    for (int k = 0; k < f.n; k++) {
        vertex(f.top);
        vertex(add(f.bottom, f.side[k]));
    }
    // The strip stands at the last rim point, so returning to the first closes the ring before the
    // loop walks round it.
    for (int k = 0; k < f.n; k++) vertex(add(f.bottom, f.side[k]));
    glEnd();
}

void ddCylinder(const zuFVector* pos, const zuFVector* dir, float radius, float height, float height_offset,
                int slices, const zuFVector* color, int type) {
    begin_shape(color);
    if (type != DD_DRAW_WIRE) return;
    Frame f;
    if (!make_frame(f, pos, dir, radius, height, height_offset, slices)) return;
    glBegin(GL_LINES);
    for (int k = 0; k < f.n; k++) {
        // Five lines per slice: the side, a spoke on each end and a rim piece at each end. k1
        // wraps so the last piece meets the first point.
        int k1 = (k + 1) % f.n;
        zuFVector t = add(f.top, f.side[k]), b = add(f.bottom, f.side[k]);
        vertex(t);
        vertex(b);
        vertex(f.top);
        vertex(t);
        vertex(f.bottom);
        vertex(b);
        vertex(t);
        vertex(add(f.top, f.side[k1]));
        vertex(b);
        vertex(add(f.bottom, f.side[k1]));
    }
    glEnd();
}

void ddArrow(const zuFVector* start, const zuFVector* end, const zuFVector* color) {
    begin_shape(color);
    zuFVector v{end->x - start->x, end->y - start->y, end->z - start->z, 0.0f};
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    glBegin(GL_LINE_STRIP);
    vertex(*start);
    vertex(*end);
    glEnd();
    if (!(len > 0.0f)) return;   // no direction for a head
    zuFVector d = scale(v, 1.0f / len);
    // For a length of 10 the head has radius 1 and height 2, with its tip exactly on end.
    ddCone(end, &d, 0.1f * len, 0.2f * len, -0.1f * len, 8, nullptr, DD_DRAW_WIRE);
}

void ddAxis(const zuFMatrix mat, const zuFVector* pos, float s) {
    // The sphere of radius s encloses the arrows as long as the rows of mat are no longer than
    // one.
    if (outside_view(pos, s)) return;
    zuFVector a[3];
    axis_vectors(a, mat, s);
    for (int i = 0; i < 3; i++) {
        zuFVector e = add(*pos, a[i]);
        ddArrow(pos, &e, &axis_color[i]);
    }
}

void ddAxis2(const zuFMatrix mat, const zuFVector* pos, float s) {
    if (outside_view(pos, s)) return;
    zuFVector a[3];
    axis_vectors(a, mat, s);
    glBegin(GL_LINES);
    for (int i = 0; i < 3; i++) {
        glColor4fv(&axis_color[i].x);
        vertex(*pos);
        vertex(add(*pos, a[i]));
    }
    glEnd();
}

void ddSphere(const zuFVector* center, float radius, const zuFVector* color, int type) {
    if (outside_view(center, radius)) return;
    auto* pts = static_cast<zuFVector*>(zuMalloc(SPHERE_RINGS * SPHERE_SEGMENTS * sizeof(zuFVector)));
    if (!pts) return;
    if (color) glColor4fv(&color->x);
    sphere_points(pts);
    // On a unit sphere the point is its own normal, so p serves for both.
    sphere_bands(pts, type, 1.0f, [&](const zuFVector& p) {
        glNormal3fv(&p.x);
        vertex(add(*center, scale(p, radius)));
    });
    zuFree(pts);
}

void ddSphereScaleY(const zuFVector* center, const zuFMatrix rot, float radius, float s, const zuFVector* color,
                    int type) {
    auto* pts = static_cast<zuFVector*>(zuMalloc(SPHERE_RINGS * SPHERE_SEGMENTS * sizeof(zuFVector)));
    if (!pts) return;
    if (color) glColor4fv(&color->x);
    sphere_points(pts);
    // The stretch is along the sphere's own y, before rot turns it, and the same s goes to
    // sphere_bands as the pole height. With radius 2, s 3 and an identity rot the top pole lies 6
    // above the centre.
    for (int i = 0; i < SPHERE_RINGS * SPHERE_SEGMENTS; i++) pts[i].y *= s;
    // The normal is the stretched point itself, neither turned nor renormalised.
    sphere_bands(pts, type, s, [&](const zuFVector& p) {
        glNormal3fv(&p.x);
        vertex(add(*center, scale(apply(p, rot), radius)));
    });
    zuFree(pts);
}
