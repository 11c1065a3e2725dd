/*
 * Turns collision shapes into immediate-mode GL calls for debug display, all of which need a
 * current GL context. A generator's setGeometry emits complete glBegin/glEnd batches; draw runs it
 * directly, or replays the list that createDisplayList recorded from the same calls. Triangles,
 * quads, points and lines instead emit bare vertices, and their Draw supplies the surrounding
 * batch. Round records build a temporary generator for each draw.
 */
#include "src/maplibs/collision/col_draw.h"

#include <cmath>

#include "src/gl/gl4zu.h"
#include "src/gl/gl4zu_prim.h"
#include "src/maplibs/collision/primitive.h"
#include "zu/sys/zu_memory.h"

namespace collision {

namespace {

constexpr float PI = 3.14159265f;
constexpr int STEP_MIN = 3;
constexpr int STEP_MAX = 32;

// A ring needs three steps to enclose any area, so smaller requests, zero and negative ones
// included, become 3.
int clamp_step(int step) { return step < STEP_MIN ? STEP_MIN : step > STEP_MAX ? STEP_MAX : step; }

void vertex(const Vector3& normal, const Vector3& pos) {
    // GL attaches the current normal when glVertex is called, so the normal has to be set first.
    glNormal3fv(normal.m_Vector);
    glVertex3fv(pos.m_Vector);
}

Vector3 normal_of(const Plane& p) { return Vector3(p.m_Parameter[0], p.m_Parameter[1], p.m_Parameter[2]); }

}  // namespace

// ---- generators

utlDrawPrimitive::~utlDrawPrimitive() {
    if (m_bCreatedDisplayList) glDeleteLists(static_cast<GLuint>(m_DisplayList), 1);
}

// Once a list exists it is replayed as recorded, so later changes of position, size or primitive
// type do not show.
void utlDrawPrimitive::draw() {
    if (m_bCreatedDisplayList)
        glCallList(static_cast<GLuint>(m_DisplayList));
    else
        setGeometry();
}

void utlDrawPrimitive::createDisplayList() {
    // glGenLists returns 0 when it can give no list. The created flag then stays 0 and draw keeps
    // emitting the geometry directly.
    m_DisplayList = static_cast<int>(glGenLists(1));
    if (!m_DisplayList) return;
    glNewList(static_cast<GLuint>(m_DisplayList), GL_COMPILE);
    setGeometry();
    glEndList();
    m_bCreatedDisplayList = 1;
}

Vector3 utlRingDirection(const Vector3& dir, int k, int step, float sign) {
    // The cross product with Y vanishes when dir lies along Y, so a direction that close to Y,
    // either way, uses Z instead. For dir (0, 1, 0) the side is (1, 0, 0), and step 1 of 4 with
    // sign 1 turns it to (0, 0, -1).
    const Vector3 ref = std::fabs(dir[1]) > 0.9999962f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    const Vector3 side = Normalize(Cross(dir, ref));
    if (Length(dir) <= 0.0001f) return side;
    // Rotation about a unit axis (Rodrigues).
    const float t = sign * 2.0f * PI * static_cast<float>(k) / static_cast<float>(step);
    const float c = std::cos(t), s = std::sin(t);
    return side * c + Cross(dir, side) * s + dir * (Dot(dir, side) * (1.0f - c));
}

utlBall::utlBall(float radius, int step_u, int step_v)
    : m_fRadius(radius), m_numStepU(step_u < 3 ? 3 : step_u), m_numStepV(step_v < 2 ? 2 : step_v) {
    m_typeDraw = GL_TRIANGLE_STRIP;
}

void utlBall::setGeometry() {
    const int U = m_numStepU, V = m_numStepV;
    // Unit directions of the V - 1 rings between the poles, U to a ring. The constructor's minimum
    // of 2 for V keeps at least one ring here.
    Vector3* ring = static_cast<Vector3*>(zuMalloc((V - 1) * U * static_cast<int>(sizeof(Vector3))));
    for (int v = 1; v < V; v++) {
        const float a = static_cast<float>(v) * PI / static_cast<float>(V);
        const float x = -std::sin(a), y = std::cos(a);
        for (int u = 0; u < U; u++) {
            const float b = static_cast<float>(u) * 2.0f * PI / static_cast<float>(U);
            ring[(v - 1) * U + u] = Vector3(x * std::cos(b), y, -x * std::sin(b));
        }
    }
    const Vector3 top(0, 1, 0), bottom(0, -1, 0);
    // One strip per segment runs from pole to pole, and the modulo joins the last segment to the
    // first. At 6 by 6 a strip has 1 + 5 * 2 + 1 = 12 vertices, which make 10 triangles.
    for (int u = 0; u < U; u++) {
        glBegin(static_cast<GLenum>(m_typeDraw));
        vertex(top, m_vecCenter + top * m_fRadius);
        for (int v = 1; v < V; v++) {
            for (int uu : {u, (u + 1) % U}) {
                const Vector3& n = ring[(v - 1) * U + uu];
                vertex(n, m_vecCenter + n * m_fRadius);
            }
        }
        vertex(bottom, m_vecCenter + bottom * m_fRadius);
        glEnd();
    }
    zuFree(ring);
}

utlCylinder::utlCylinder() : m_vecDirection(0, 1, 0), m_fHeight(1.0f), m_fRadius(0.5f), m_numStep(16) {}

utlCylinder::utlCylinder(const Vector3& direction, float height, float radius, int step)
    : m_vecDirection(direction), m_fHeight(height), m_fRadius(radius), m_numStep(clamp_step(step)) {}

void utlCylinder::setGeometry() {
    const Vector3& dir = m_vecDirection;
    const int n = m_numStep;
    for (float sign : {-1.0f, 1.0f}) {
        const Vector3 normal = dir * sign;
        const Vector3 cc = m_vecCenter + normal * (m_fHeight * 0.5f);
        // The cap loop lists separate triangles, so a strip type is replaced by GL_TRIANGLES;
        // other types, such as lines, pass through.
        glBegin(m_typeDraw == GL_TRIANGLES || m_typeDraw == GL_TRIANGLE_STRIP ? GL_TRIANGLES
                                                                              : static_cast<GLenum>(m_typeDraw));
        for (int k = 0; k < n; k++) {
            vertex(normal, cc);
            vertex(normal, cc + utlRingDirection(dir, k, n, 1.0f) * m_fRadius);
            vertex(normal, cc + utlRingDirection(dir, (k + 1) % n, n, 1.0f) * m_fRadius);
        }
        glEnd();
    }
    const Vector3 top = m_vecCenter + dir * (m_fHeight * 0.5f);
    const Vector3 bottom = m_vecCenter - dir * (m_fHeight * 0.5f);
    glBegin(static_cast<GLenum>(m_typeDraw));
    // Runs to n inclusive so that the strip returns to its first pair and closes.
    for (int k = 0; k <= n; k++) {
        const Vector3 r = utlRingDirection(dir, k % n, n, 1.0f);
        vertex(r, top + r * m_fRadius);
        vertex(r, bottom + r * m_fRadius);
    }
    glEnd();
}

utlCapsule::utlCapsule(const Vector3& start, const Vector3& end, float radius, int step)
    : m_vecStart(start), m_fHeight(Length(end - start)), m_fRadius(radius), m_numStep(clamp_step(step)) {
    // A capsule of no length has no axis: it is drawn as its end balls.
    m_vecDirection = m_fHeight > 0.0f ? (end - start) * (1.0f / m_fHeight) : Vector3(0, 1, 0);
    m_typeDraw = GL_TRIANGLE_STRIP;
}

void utlCapsule::setGeometry() {
    const Vector3 a = m_vecStart;
    const Vector3 b = m_vecStart + m_vecDirection * m_fHeight;
    const int n = m_numStep;
    if (m_fHeight > 0.0f) {
        glBegin(static_cast<GLenum>(m_typeDraw));
        for (int k = 0; k <= n; k++) {
            // The sign is the reverse of the cylinder wall's because this strip starts at the
            // other end of the axis; the two reversals cancel and the winding stays the same.
            const Vector3 r = utlRingDirection(m_vecDirection, k % n, n, -1.0f);
            vertex(r, a + r * m_fRadius);
            vertex(r, b + r * m_fRadius);
        }
        glEnd();
    }
    // Whole balls close both ends, their inner halves hidden inside the capsule. With 3 steps, n /
    // 2 is 1 and the ball raises it to 2.
    utlBall ball(m_fRadius, n, n / 2);
    ball.changeDrawPrimitiveType(m_typeDraw);
    ball.setPosition(a);
    ball.draw();
    ball.setPosition(b);
    ball.draw();
}

// ---- geometry records

void CoreTriangle::SetGeometryRH() const {
    for (int i = 0; i < 3; i++) vertex(normal_of(m_Plane), m_vecVertices[i]);
}
void CoreTriangle::SetGeometryLH() const {
    for (int i = 2; i >= 0; i--) vertex(normal_of(m_Plane), m_vecVertices[i]);
}
void CoreTriangle::Draw() const {
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    SetGeometryRH();
    glEnd();
}

void CoreQuad::SetGeometryRH() const {
    // For corners stored in order around the quad, exchanging the last two makes a strip:
    // triangles 0, 1, 3 and 3, 1, 2.
    for (int i : {0, 1, 3, 2}) vertex(normal_of(m_Plane), m_vecVertices[i]);
}
void CoreQuad::SetGeometryLH() const {
    for (int i : {2, 3, 1, 0}) vertex(normal_of(m_Plane), m_vecVertices[i]);
}
void CoreQuad::Draw() const {
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLE_STRIP);
    SetGeometryRH();
    glEnd();
}

void CorePoint::SetGeometryRH() const {
    glColor3f(1.0f, 1.0f, 1.0f);
    glVertex3fv(m_vecPosition.m_Vector);
}
void CorePoint::SetGeometryLH() const { SetGeometryRH(); }
void CorePoint::Draw() const {
    // Points carry no normal, so they are drawn unlit in their own colour. Lighting is on when
    // this returns.
    glDisable(GL_LIGHTING);
    glBegin(GL_POINTS);
    SetGeometryRH();
    glEnd();
    glEnable(GL_LIGHTING);
}

void CoreLine::SetGeometryRH() const {
    glColor3f(0.1f, 1.0f, 0.1f);
    glVertex3fv(m_vecStart.m_Vector);
    glVertex3fv(GetEnd().m_Vector);
}
void CoreLine::SetGeometryLH() const { SetGeometryRH(); }
void CoreLine::Draw() const {
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    SetGeometryRH();
    glEnd();
    glEnable(GL_LIGHTING);
}

// Round records are built as shapes for each draw.
void CoreSphere::SetGeometryRH() const {}
// Emits nothing: the ball opens its own batches, and GL does not allow glBegin inside a caller's
// glBegin/glEnd pair.
void CoreSphere::SetGeometryLH() const {}
void CoreSphere::Draw() const {
    utlBall ball(GetRadius(), 6, 6);
    ball.setPosition(GetCenter());
    ball.draw();
}

void CoreCylinder::SetGeometryRH() const {}
void CoreCylinder::SetGeometryLH() const {}
void CoreCylinder::Draw() const {
    utlCylinder cylinder(m_vecDirection, GetHeight(), GetRadius(), 12);
    cylinder.setPosition(m_vecCenter);
    cylinder.draw();
}

void CoreCapsule::SetGeometryRH() const {}
void CoreCapsule::SetGeometryLH() const {}
void CoreCapsule::Draw() const {
    utlCapsule capsule(GetStart(), GetEnd(), GetRadius(), 16);
    capsule.draw();
}

void CoreBoundingBox::Draw() const {}

}  // namespace collision
