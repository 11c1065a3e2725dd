// The collision library's vector, matrix and plane types. Vectors are four
// floats on 16-byte boundaries so that records can be loaded whole; dot and
// cross products, lengths and normalisation use x, y and z only. Points
// transform as row vectors: p' = p.x*row0 + p.y*row1 + p.z*row2 + row3.
#pragma once
#include <cmath>
#include <cstdio>
#include <utility>

namespace collision {

// The constructors set the fourth lane to 0; Set and the compound operators leave it as it is,
// while copying a vector copies it.
class alignas(16) Vector3 {
public:
    float m_Vector[4];

    Vector3() : m_Vector{0, 0, 0, 0} {}
    Vector3(float x, float y, float z) : m_Vector{x, y, z, 0} {}

    void Set(float x, float y, float z) { m_Vector[0] = x, m_Vector[1] = y, m_Vector[2] = z; }
    void Set(const float* v) { Set(v[0], v[1], v[2]); }
    float X() const { return m_Vector[0]; }
    float Y() const { return m_Vector[1]; }
    float Z() const { return m_Vector[2]; }
    float GetValue(int i) const { return m_Vector[i]; }
    float& operator[](int i) { return m_Vector[i]; }
    float operator[](int i) const { return m_Vector[i]; }
    Vector3& operator*=(float f) { m_Vector[0] *= f, m_Vector[1] *= f, m_Vector[2] *= f; return *this; }
    Vector3& operator/=(float f) { return *this *= 1.0f / f; }
    Vector3& operator+=(const Vector3& v) {
        m_Vector[0] += v[0], m_Vector[1] += v[1], m_Vector[2] += v[2];
        return *this;
    }
    Vector3& operator-=(const Vector3& v) {
        m_Vector[0] -= v[0], m_Vector[1] -= v[1], m_Vector[2] -= v[2];
        return *this;
    }
    void debugPrint() const { std::printf("(%f, %f, %f)\n", X(), Y(), Z()); }
};

// A Vector3 whose fourth lane is data (a radius, a length, a plane's d).
class alignas(16) Vector4 : public Vector3 {
public:
    Vector4() = default;
    Vector4(float x, float y, float z, float w) : Vector3(x, y, z) { m_Vector[3] = w; }
    Vector4(const Vector3& v) : Vector3(v) {}
    // Replaces all four lanes: assigning Vector3(1, 2, 3) to a matrix's translation row also sets
    // its fourth element to 0.
    Vector4& operator=(const Vector3& v) {
        Vector3::operator=(v);
        return *this;
    }
    float W() const { return m_Vector[3]; }
};

// Arithmetic over x, y, z; the result keeps the fourth lane of its first operand.
inline Vector3 operator+(Vector3 a, const Vector3& b) { return a += b; }
inline Vector3 operator-(Vector3 a, const Vector3& b) { return a -= b; }
inline Vector3 operator*(Vector3 a, float f) { return a *= f; }
inline Vector3 operator*(float f, Vector3 a) { return a *= f; }
// Unlike the operators above, negation returns a fourth lane of 0.
inline Vector3 operator-(const Vector3& a) { return Vector3(-a[0], -a[1], -a[2]); }
inline float Dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Right-handed: X cross Y is Z. A zero operand gives the zero vector, which Normalize passes on as
// zero.
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return Vector3(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}
inline float SquaredLength(const Vector3& v) { return Dot(v, v); }
inline float Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }
// Unit vector along v; the zero vector stays zero (degenerate shapes then
// carry a zero normal that every test rejects instead of NaN).
inline Vector3 Normalize(const Vector3& v) {
    // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A NaN length fails the test below as well
    // and gives the zero vector.
    float l = Length(v);
    return l > 0.0f ? Vector3(v[0] / l, v[1] / l, v[2] / l) : Vector3();
}

// A rotation held as rows: row i is where axis i ends up. RotateX, RotateY, RotateZ and Multiply
// put the new matrix on the right, so with row vectors it acts after the rotation already held.
class alignas(16) Matrix3 {
public:
    Vector3 m_Matrix[3];

    Matrix3() { Unit(); }
    Vector3& GetAxis(int i) { return m_Matrix[i]; }
    const Vector3& GetAxis(int i) const { return m_Matrix[i]; }
    Vector3& AxisX() { return m_Matrix[0]; }
    Vector3& AxisY() { return m_Matrix[1]; }
    Vector3& AxisZ() { return m_Matrix[2]; }
    Vector3& operator[](int i) { return m_Matrix[i]; }
    const Vector3& operator[](int i) const { return m_Matrix[i]; }
    void Unit() {
        m_Matrix[0] = Vector3(1, 0, 0);
        m_Matrix[1] = Vector3(0, 1, 0);
        m_Matrix[2] = Vector3(0, 0, 1);
    }
    Matrix3& operator*=(float f) {
        for (auto& r : m_Matrix) r *= f;
        return *this;
    }
    // Replaces the matrix. A positive angle turns Y towards Z here, Z towards X in SetRotateY and
    // X towards Y in SetRotateZ; a quarter turn about X takes (0, 1, 0) to (0, 0, 1).
    void SetRotateX(float a) {
        float c = std::cos(a), s = std::sin(a);
        m_Matrix[0] = Vector3(1, 0, 0), m_Matrix[1] = Vector3(0, c, s), m_Matrix[2] = Vector3(0, -s, c);
    }
    void SetRotateY(float a) {
        float c = std::cos(a), s = std::sin(a);
        m_Matrix[0] = Vector3(c, 0, -s), m_Matrix[1] = Vector3(0, 1, 0), m_Matrix[2] = Vector3(s, 0, c);
    }
    void SetRotateZ(float a) {
        float c = std::cos(a), s = std::sin(a);
        m_Matrix[0] = Vector3(c, s, 0), m_Matrix[1] = Vector3(-s, c, 0), m_Matrix[2] = Vector3(0, 0, 1);
    }
    // Rotation by `angle` about the unit axis (x, y, z), right-handed.
    void SetRotate(float angle, float x, float y, float z) {
        // The axis is not normalised here, so it must already have unit length. For axis (0, 0, 1)
        // the rows come out as (c, s, 0), (-s, c, 0), (0, 0, 1), the same as SetRotateZ.
        float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
        m_Matrix[0] = Vector3(t * x * x + c, t * x * y + s * z, t * x * z - s * y);
        m_Matrix[1] = Vector3(t * x * y - s * z, t * y * y + c, t * y * z + s * x);
        m_Matrix[2] = Vector3(t * x * z + s * y, t * y * z - s * x, t * z * z + c);
    }
    void SetRotate(float angle, const Vector3& axis) { SetRotate(angle, axis[0], axis[1], axis[2]); }
    // X first, then Y, then Z (row vectors: M = Rx * Ry * Rz).
    void SetRotateXYZ(float x, float y, float z) {
        // SetRotateX discards the old contents, so it has to come first; the other two multiply on
        // to it. RotateXYZ differs in keeping what was there.
        SetRotateX(x);
        RotateY(y);
        RotateZ(z);
    }
    void RotateX(float a) { Matrix3 r; r.SetRotateX(a); Multiply(r); }
    void RotateY(float a) { Matrix3 r; r.SetRotateY(a); Multiply(r); }
    void RotateZ(float a) { Matrix3 r; r.SetRotateZ(a); Multiply(r); }
    void RotateXYZ(float x, float y, float z) { RotateX(x); RotateY(y); RotateZ(z); }

    // this = this * r
    void Multiply(const Matrix3& r) {
        // The product is built apart so that r may be this same matrix. Row i of the result is the
        // old row i transformed by r.
        Matrix3 o;
        for (int i = 0; i < 3; i++)
            o.m_Matrix[i] = r[0] * m_Matrix[i][0] + r[1] * m_Matrix[i][1] + r[2] * m_Matrix[i][2];
        *this = o;
    }
};

class alignas(16) Matrix4 {
public:
    Vector4 m_Matrix[4];

    Matrix4() { Unit(); }
    Vector4& GetAxis(int i) { return m_Matrix[i]; }
    const Vector4& GetAxis(int i) const { return m_Matrix[i]; }
    Vector4& AxisX() { return m_Matrix[0]; }
    Vector4& AxisY() { return m_Matrix[1]; }
    Vector4& AxisZ() { return m_Matrix[2]; }
    Vector4& Trans() { return m_Matrix[3]; }
    Vector4& operator[](int i) { return m_Matrix[i]; }
    const Vector4& operator[](int i) const { return m_Matrix[i]; }
    void Unit() {
        m_Matrix[0] = Vector4(1, 0, 0, 0);
        m_Matrix[1] = Vector4(0, 1, 0, 0);
        m_Matrix[2] = Vector4(0, 0, 1, 0);
        m_Matrix[3] = Vector4(0, 0, 0, 1);
    }
    // Scales all sixteen elements. TransformPoint does not divide by w, so its result is then
    // scaled in all four lanes.
    Matrix4& operator*=(float f) {
        for (auto& r : m_Matrix)
            for (float& e : r.m_Vector) e *= f;
        return *this;
    }
    // The rotation rows from a Matrix3; translation cleared.
    void SetMatrix(const Matrix3& m) {
        for (int i = 0; i < 3; i++) m_Matrix[i] = Vector4(m[i][0], m[i][1], m[i][2], 0);
        m_Matrix[3] = Vector4(0, 0, 0, 1);
    }
    void SetRotateX(float a) { Matrix3 m; m.SetRotateX(a); SetMatrix(m); }
    void SetRotateY(float a) { Matrix3 m; m.SetRotateY(a); SetMatrix(m); }
    void SetRotateZ(float a) { Matrix3 m; m.SetRotateZ(a); SetMatrix(m); }
    void SetRotateXYZ(float x, float y, float z) { Matrix3 m; m.SetRotateXYZ(x, y, z); SetMatrix(m); }
    void SetRotate(float angle, float x, float y, float z) { Matrix3 m; m.SetRotate(angle, x, y, z); SetMatrix(m); }
    void SetRotate(float angle, const Vector3& axis) { SetRotate(angle, axis[0], axis[1], axis[2]); }
    // The Rotate calls turn the upper rows and keep the translation, so an object turns in place.
    // The SetRotate calls go through SetMatrix and clear it.
    void RotateX(float a) { Rotate3([&](Matrix3& m) { m.RotateX(a); }); }
    void RotateY(float a) { Rotate3([&](Matrix3& m) { m.RotateY(a); }); }
    void RotateZ(float a) { Rotate3([&](Matrix3& m) { m.RotateZ(a); }); }
    void RotateXYZ(float x, float y, float z) { Rotate3([&](Matrix3& m) { m.RotateXYZ(x, y, z); }); }

    // Transposes the rotation part only.
    void TransposeRotate() {
        // j starts past i so that each pair is swapped once; visiting both (i, j) and (j, i) would
        // undo the transpose.
        for (int i = 0; i < 3; i++)
            for (int j = i + 1; j < 3; j++) std::swap(m_Matrix[i][j], m_Matrix[j][i]);
    }
    void TransposeAll() {
        for (int i = 0; i < 4; i++)
            for (int j = i + 1; j < 4; j++) std::swap(m_Matrix[i][j], m_Matrix[j][i]);
    }
    // Inverse of a rotation-and-translation matrix.
    void Inverse() {
        // From p' = p * R + t follows p = p' * R^T - t * R^T, so t is taken through the transposed
        // rows and negated. A unit rotation with t (1, 2, 3) gives (-1, -2, -3). Scaled or sheared
        // rows need InverseTrue, because their transpose is not their inverse.
        Vector3 t = m_Matrix[3];
        TransposeRotate();
        Vector3 r = -(m_Matrix[0] * t[0] + m_Matrix[1] * t[1] + m_Matrix[2] * t[2]);
        m_Matrix[3] = Vector4(r[0], r[1], r[2], 1);
    }
    // Full inverse (Gauss-Jordan); a singular matrix is left unchanged.
    void InverseTrue() {
        // The left half starts as this matrix and the right half as the identity; the row steps
        // that reduce the left to the identity turn the right into the inverse. m_Matrix is not
        // written until the end, which lets a singular matrix return unchanged.
        float a[4][8];
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++) a[i][j] = m_Matrix[i][j], a[i][j + 4] = i == j ? 1.0f : 0.0f;
        for (int c = 0; c < 4; c++) {
            // The row with the largest element in this column becomes the pivot, which avoids
            // dividing by a needlessly small value. Only an exact zero counts as singular.
            int p = c;
            for (int r = c + 1; r < 4; r++)
                if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
            if (a[p][c] == 0.0f) return;
            for (int j = 0; j < 8; j++) std::swap(a[c][j], a[p][j]);
            float inv = 1.0f / a[c][c];
            for (int j = 0; j < 8; j++) a[c][j] *= inv;
            for (int r = 0; r < 4; r++) {
                if (r == c) continue;
                // Read before the loop, which overwrites a[r][c] when j reaches c.
                float f = a[r][c];
                for (int j = 0; j < 8; j++) a[r][j] -= f * a[c][j];
            }
        }
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++) m_Matrix[i][j] = a[i][j + 4];
    }

    // p' = p.x*row0 + p.y*row1 + p.z*row2 + row3 (all four lanes).
    Vector4 TransformPoint(const Vector3& p) const {
        // The translation is added whatever p is, so a direction must not go through here;
        // Plane::ApplyMatrix turns its normal by the rows alone. The fourth lane of p is ignored,
        // and a rotation-and-translation matrix gives w = 1.
        Vector4 o;
        for (int j = 0; j < 4; j++)
            o[j] = p[0] * m_Matrix[0][j] + p[1] * m_Matrix[1][j] + p[2] * m_Matrix[2][j] + m_Matrix[3][j];
        return o;
    }

private:
    template <class F>
    void Rotate3(F f) {
        // Works on a copy of the upper 3 by 3 part and writes back x, y and z, each row keeping
        // its own fourth element.
        Matrix3 m;
        for (int i = 0; i < 3; i++) m[i] = m_Matrix[i];
        f(m);
        for (int i = 0; i < 3; i++) m_Matrix[i] = Vector4(m[i][0], m[i][1], m[i][2], m_Matrix[i][3]);
    }
};

// A plane a*x + b*y + c*z + d = 0 with a unit normal; positive distance is
// the front ("outside").
class alignas(16) Plane {
public:
    Vector4 m_Parameter;

    Plane() = default;
    Plane(float a, float b, float c, float d) : m_Parameter(a, b, c, d) {}
    Plane(const Vector3& normal, const Vector3& point) { SetPlane(normal, point); }
    Plane(const Vector4& normal, const Vector4& point) { SetPlane(normal, static_cast<const Vector3&>(point)); }
    Plane(const Plane&) = default;
    Plane& operator=(const Plane&) = default;

    void SetNormal(const Vector3& n) { m_Parameter[0] = n[0], m_Parameter[1] = n[1], m_Parameter[2] = n[2]; }
    void SetPlane(float a, float b, float c, float d) { m_Parameter = Vector4(a, b, c, d); }
    void SetPlane(const Vector3& normal, const Vector3& point) {
        SetNormal(normal);
        // Puts the point at distance 0: normal (0, 1, 0) through (5, 3, 0) gives d = -3, and (0,
        // 10, 0) is then at distance 7.
        m_Parameter[3] = -Dot(normal, point);
    }
    void SetPlane(const Vector3& normal, float d) {
        SetNormal(normal);
        m_Parameter[3] = d;
    }
    void SetParameterD(float d) { m_Parameter[3] = d; }
    // Dot skips the fourth lane, so d is added once. The result is a true distance only while the
    // normal has unit length.
    float GetDistance(const Vector3& p) const { return Dot(m_Parameter, p) + m_Parameter[3]; }
    Vector3 GetNormal() const { return Vector3(m_Parameter[0], m_Parameter[1], m_Parameter[2]); }
    float GetA() const { return m_Parameter[0]; }
    float GetB() const { return m_Parameter[1]; }
    float GetC() const { return m_Parameter[2]; }
    float GetD() const { return m_Parameter[3]; }
    float GetParameterD() const { return m_Parameter[3]; }
    // The plane moved by a rotation-and-translation matrix.
    void ApplyMatrix(const Matrix4& m) {
        Vector3 n = GetNormal();
        // The point of the plane nearest the origin. For y = 3, stored as (0, 1, 0, -3), it is (0,
        // 3, 0); a shift of 2 along Y moves it to (0, 5, 0), and d becomes -5.
        Vector3 p = n * -GetD();
        Vector3 n2 = m[0] * n[0] + m[1] * n[1] + m[2] * n[2];
        Vector4 p2 = m.TransformPoint(p);
        SetPlane(Vector3(n2[0], n2[1], n2[2]), static_cast<const Vector3&>(p2));
    }
    void Normalize() {
        // Length leaves d out, but d is divided along with the normal so that the plane stays
        // where it is: (0, 2, 0, -6) becomes (0, 1, 0, -3). A zero normal is left alone.
        float l = Length(m_Parameter);
        if (l > 0.0f)
            for (float& e : m_Parameter.m_Vector) e /= l;
    }
};

}  // namespace collision
