// Tests whose stored primitive is a sphere, a capsule, a cylinder, a point or
// a plane. Capsules and moving cylinders reuse the segment tests on their
// axis with the radius added to the query's.
#include "src/maplibs/collision/primitive.h"
#include "zu/libc/zu_libc.h"

namespace collision {

namespace {

// "Up" in the map's frame (y points down): the push-out direction where the
// geometry gives none (concentric spheres, a centre on a cylinder's axis).
const Vector3 kUp(0, -1, 0);

Vector3 AnyPerpendicular(const Vector3& a) {
    Vector3 ref = std::fabs(a[1]) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    return Normalize(Cross(a, ref));
}

bool Report(CResult& r, bool hit, CollisionType type, const CIdentity* id) {
    if (hit) {
        r.m_typePrimitive = type;
        r.m_pIdentity = id;
    }
    return hit;
}

}  // namespace

bool CoreSphere::DetectBySphere(CResult& r, const CoreSphere& sphere) const {
    Vector3 a = GetCenter();
    Vector3 d = sphere.GetCenter() - a;
    float big = GetRadius() + sphere.GetRadius();
    float d2 = SquaredLength(d);
    if (big * big <= d2) return false;
    float len = std::sqrt(d2);
    Vector3 n = len > 0.0f ? d * (1.0f / len) : kUp;
    float q = std::sqrt(big * big - d2);
    r.m_vecNormal = n;
    r.m_fDist = q;
    r.m_vecPoint = a + n * q;
    r.m_typePrimitive = cpSphere;
    r.m_pIdentity = &m_ID;
    return true;
}

// A point moving by V meets the sphere's surface from outside; a point that
// starts inside, stops short or moves away meets nothing.
bool CoreSphere::DetectByPoint(CResult& r, const CorePoint& point, const Vector3& velocity) const {
    float vlen = Length(velocity);
    if (!(vlen > 0.0f)) return false;
    Vector3 a = GetCenter(), p = point.GetPosition();
    float ra = GetRadius();
    Vector3 w = a - p;
    float w2 = SquaredLength(w);
    if (w2 < ra * ra) return false;
    Vector3 u = velocity * (1.0f / vlen);
    float b = Dot(w, u);
    float disc = ra * ra - (w2 - b * b);
    if (disc < 0.0f) return false;
    float lambda = b - std::sqrt(disc);
    Vector3 h = p + u * lambda;
    if (Dot(h - (p + velocity), h - p) > 0.0f) return false;
    r.m_vecPoint = h;
    r.m_fDist = Length(h - p);
    r.m_vecNormal = Normalize(h - a);
    r.m_typePrimitive = cpSphere;
    r.m_pIdentity = &m_ID;
    return true;
}

bool CoreSphere::DetectBySphere(CResult& r, const CoreSphere& sphere, const Vector3& velocity) const {
    CoreSphere big(GetCenter(), GetRadius() + sphere.GetRadius());
    return Report(r, big.DetectByPoint(r, CorePoint(sphere.GetCenter()), velocity), cpSphere, &m_ID);
}

bool CoreSphere::DetectByLine(CResult& r, const CoreLine& line) const {
    zulibc::printf("implement not finished\n");
    CResult tmp;
    if (!DetectByPoint(tmp, CorePoint(line.GetStart()), line.GetEnd() - line.GetStart())) return false;
    r.m_vecPoint = tmp.m_vecPoint;
    r.m_vecNormal = tmp.m_vecNormal;
    r.m_typePrimitive = cpSphere;
    r.m_pIdentity = &m_ID;
    return true;
}

// Has no finished form; nothing calls it.
bool CoreSphere::DetectByTriangle(CResult&, const CoreTriangle&) const { return false; }

bool CoreCapsule::DetectBySphere(CResult& r, const CoreSphere& sphere) const {
    CoreLine axis(GetStart(), GetEnd());
    CoreSphere big(sphere.GetCenter(), sphere.GetRadius() + GetRadius());
    return Report(r, axis.DetectBySphere(r, big), cpCapsule, &m_ID);
}

bool CoreCapsule::DetectBySphere(CResult& r, const CoreSphere& sphere, const Vector3& velocity) const {
    CoreLine axis(GetStart(), GetEnd());
    CoreSphere big(sphere.GetCenter(), sphere.GetRadius() + GetRadius());
    return Report(r, axis.DetectBySphere(r, big, velocity), cpCapsule, &m_ID);
}

bool CoreCapsule::DetectByPoint(CResult& r, const CorePoint& point, const Vector3& velocity) const {
    CoreLine axis(GetStart(), GetEnd());
    return Report(r, axis.DetectBySphere(r, CoreSphere(point.GetPosition(), GetRadius()), velocity), cpCapsule,
                  &m_ID);
}

bool CoreCylinder::DetectBySphere(CResult& r, const CoreSphere& sphere) const {
    Vector3 a = m_vecDirection;
    if (SquaredLength(a) == 0.0f) return false;
    Vector3 p = m_vecCenter, c = sphere.GetCenter();
    float h = GetHeight(), big = GetRadius(), rad = sphere.GetRadius();
    if (std::sqrt(h * h / 4 + big * big) + rad <= Length(c - p)) return false;
    Vector3 top = p + a * (h / 2), bottom = p - a * (h / 2);
    float dt = Dot(a, c) - Dot(a, top);
    float db = -Dot(a, c) + Dot(a, bottom);
    Vector3 k = Normalize(Cross(a, Normalize(c - p)));
    Vector3 m = SquaredLength(k) > 0.0f ? Cross(k, a) : AnyPerpendicular(a);
    float rho = Dot(m, c) - Dot(m, p);
    if (rho < 0.0f) zulibc::printf("Waring : distance is minus(in %s) : %f\n", "DetectBySphere", rho);
    float depth;
    Vector3 n;
    if (dt < 0.0f && db < 0.0f) {
        // Side.
        if (!(rho < big + rad)) return false;
        depth = (big + rad) - rho;
        n = m;
    } else if (rho < big) {
        // Cap.
        if (Dot(a, c - p) > 0.0f) {
            depth = rad - dt;
            n = a;
        } else {
            depth = rad - db;
            n = -a;
        }
        if (!(depth > 0.0f)) return false;
    } else {
        // Rim.
        Vector3 q = (Dot(a, c - p) > 0.0f ? top : bottom) + m * big;
        Vector3 delta = c - q;
        float e = Length(delta);
        if (!(e < rad) || !(e > 0.0f)) return false;
        n = delta * (1.0f / e);
        depth = rad - e;
    }
    r.m_vecNormal = n;
    r.m_vecPoint = c + n * depth;
    r.m_fDist = depth;
    r.m_typePrimitive = cpCylinder;
    r.m_pIdentity = &m_ID;
    return true;
}

// A moving sphere meets the cylinder as a capsule of the same axis and
// radius.
bool CoreCylinder::DetectBySphere(CResult& r, const CoreSphere& sphere, const Vector3& velocity) const {
    Vector3 p = m_vecCenter, half = static_cast<const Vector3&>(m_vecDirection) * (GetHeight() / 2);
    CoreLine axis(p + half, p - half);
    CoreSphere big(sphere.GetCenter(), sphere.GetRadius() + GetRadius());
    return Report(r, axis.DetectBySphere(r, big, velocity), cpCylinder, &m_ID);
}

bool CoreCylinder::DetectByPoint(CResult& r, const CorePoint& point, const Vector3& velocity) const {
    return DetectBySphere(r, CoreSphere(point.GetPosition(), 0.0f), velocity);
}

// A moving sphere against a fixed point is a moving point against a fixed
// sphere; reported as this point's hit.
bool CorePoint::DetectBySphere(CResult& r, const CoreSphere& sphere, const Vector3& velocity) const {
    CoreSphere around(m_vecPosition, sphere.GetRadius());
    return Report(r, around.DetectByPoint(r, CorePoint(sphere.GetCenter()), velocity), cpPoint, &m_ID);
}

bool CorePlane::DetectByPoint(CResult& r, const CorePoint& point) const {
    float dd = m_Plane.GetDistance(point.GetPosition());
    if (!(-kTolerance < dd && dd < kTolerance)) return false;
    r.m_fDist = dd;
    r.m_typePrimitive = cpPlane;
    r.m_pIdentity = &m_ID;
    return true;
}

}  // namespace collision
