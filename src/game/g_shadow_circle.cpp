/*
 * Lays a textured quad on the ground for the character records that can be drawn, with colours
 * that pulse over time. DrawShadowCirclePre opens the strip, DrawShadowCircle advances the timer
 * in the shared shadow work, refills s_Color and hands records to DrawShadowCircleSub, and
 * DrawShadowCirclePost closes the strip. They must run in that order, because the vertices have to
 * fall between glBegin and glEnd.
 */
#include "src/game/g_shadow_circle.h"

#include <cmath>

#include "src/game/g_map_grid.h"
#include "src/game/g_shadow.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_setting.h"
#include "src/game/sys/g_dt.h"
#include "src/gl/gl4zu.h"
#include "src/gl/gl4zu_prim.h"
#include "zu/vu0/zu_vu0.h"

namespace {

constexpr float SQRT2 = 1.4142135f;
constexpr float GROUND_OFFSET = 2.4999998f;   // root-bone circles sit this far into the grid height
constexpr float LIFT = 0.99999994f;           // every circle is raised by this over its ground

const zuFVec BASE_COLOR[4] = {{0, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};

zuFVec s_Color[4];

zuFVec cross(const zuFVec& a, const zuFVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// A zero vector comes back unchanged, which avoids a division by zero.
zuFVec normalize(const zuFVec& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? zuFVec{v.x / l, v.y / l, v.z / l, 0.0f} : v;
}

zuFVec add_scaled(const zuFVec& c, const zuFVec& d, float s) { return {c.x + d.x * s, c.y + d.y * s, c.z + d.z * s, 1.0f}; }

}  // namespace

const zuFVec* gShadowCircleColors() { return s_Color; }

void DrawShadowCirclePre() {
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(0);
    glBindTexture(GL_TEXTURE_2D, SHADOW_CIRCLE_TEXTURE);
    glBegin(GL_TRIANGLE_STRIP);
}

void DrawShadowCirclePost() {
    glEnd();
    glDepthMask(1);
}

// The pulse is a triangle wave of period 2T. With T = 2, a timer of 3 gives k = (4 - 3) / 2 = 0.5,
// and a timer of 4.5 wraps to 0.5 and gives 0.25.
void DrawShadowCircle() {
    SHADOW_WORK& w = *gShadowWork();
    w.color_timer += gGetDT();
    const float T = w.color_change_time;
    float k;
    if (w.color_timer < T) {
        k = w.color_timer / T;
    } else if (w.color_timer < 2.0f * T) {
        k = (2.0f * T - w.color_timer) / T;
    } else {
        w.color_timer -= 2.0f * T;
        k = w.color_timer / T;
    }
    for (int i = 0; i < 4; i++) {
        const zuFVec& b = BASE_COLOR[i];
        s_Color[i] = {b.x != 0 ? k : 0.0f, b.y != 0 ? k : 0.0f, b.z != 0 ? k : 0.0f, b.w != 0 ? k : 0.0f};
    }
    const int unit_shadow = SlgSettingGetUnitShadow();
    for (const SHADOW_W& r : w.sw) {
        SubCharacter* scp = r.scp;
        if (!scp || !r.draw_flag || !(scp->status & SCB_DISPLAY)) continue;
        if (!(scp->status & SCB_WITH_MODEL) || !SCModelAdr(scp) || !SCModelWorkAdr(scp)) continue;
        if (unit_shadow == 1 && SlgGrid_IsSkyGridFromWorldPos(&scp->pos)) continue;
        DrawShadowCircleSub(scp, &s_Color[r.color_type & 3], r.pos_type);
    }
}

void DrawShadowCircleSub(SubCharacter* scp, zuFVec* color, int pos_type) {
    const float r = static_cast<float>(scp->radius);
    // Up is negative y, so this is level ground; it stays in use when the position has no grid
    // cell.
    zuFVec n = {0.0f, -1.0f, 0.0f, 0.0f}, t = {0.0f, 0.0f, 1.0f, 0.0f};
    if (CellInfo* cell = gMapGridGetCellInfoFromPos(&scp->pos)) {
        zuFVec normals[2];
        gMapGridCellGetNormals(cell, normals);
        n = normals[0];
    }
    zuFVec c;
    if (pos_type == 1) {
        const zuFVec root = SCTopSkeletonMatrix(scp)->v[3];
        // The root bone supplies x and z, while y is replaced by the grid height, so the circle
        // does not rise with the body.
        zuVu0ApplyMatrixXYZ1(&c, &scp->mat, &root);
        c.y = SlgGrid_GetHeightFromPos(&c) - GROUND_OFFSET;
    } else {
        c = scp->pos;
    }
    c.y -= LIFT;
    c.w = 1.0f;
    // Two cross products turn t and b into the surface, at right angles to n.
    const zuFVec b = normalize(cross(n, t));
    t = cross(b, n);
    // A quarter turn about the normal at a time: t, -b, -t, b.
    const float d = r * SQRT2;
    // d is half the diagonal: a radius of 10 gives 14.1 and a square with sides of 20.
    const zuFVec corner[4] = {add_scaled(c, t, d), add_scaled(c, b, -d), add_scaled(c, t, -d), add_scaled(c, b, d)};
    glColor4f(color->x, color->y, color->z, gShadowWork()->density);
    // The order 0, 1, 3, 2 makes triangles 0-1-3 and 1-3-2, which share a diagonal and fill the
    // square.
    glTexCoord2f(0.0f, 0.0f);
    glVertex3fvkc(&corner[0].x);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3fvkc(&corner[1].x);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3fv(&corner[3].x);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3fv(&corner[2].x);
}
