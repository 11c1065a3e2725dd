/*
 * Carries out the vector and matrix arithmetic in plain float code on the host. Functions that
 * would overwrite input they still need build the result in a local array and copy it out last,
 * which lets the output be the same object as an input. The rotations share RotAbout, products and
 * projected points go through ApplyRow, and float results become integers through Vu0Ftoi.
 */
#include "platform/vu0/libvu0.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Row-vector transform of one row (all four lanes) by m, into a temporary
// of the caller's (out overlaps neither v nor m).
void ApplyRow(float out[4], const float v[4], const float m[4][4]) {
    for (int j = 0; j < 4; j++) out[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j];
}

// A matrix copied element by element: under AddressSanitizer a block copy is
// a call that checks the whole range, dearer than the product it ends.
void CopyMatrix(float d[4][4], const float s[4][4]) {
    for (int i = 0; i < 4; i++) {
        d[i][0] = s[i][0];
        d[i][1] = s[i][1];
        d[i][2] = s[i][2];
        d[i][3] = s[i][3];
    }
}

// Multiplies m1 on the right by the rotation, so the turn takes effect after m1. The order of i
// and j sets the direction: Y passes (2, 0), giving z' = z cos - x sin and x' = z sin + x cos.
void RotAbout(float m0[4][4], const float m1[4][4], float a, int i, int j) {
    // Rows of m1 turned in the (i, j) plane: i' = i cos - j sin, j' = i sin + j cos.
    float c = std::cos(a);
    float s = std::sin(a);
    float r[4][4];
    CopyMatrix(r, m1);
    for (int k = 0; k < 4; k++) {
        // Both lanes are read before either is written, since the second formula needs the old i.
        float vi = r[k][i];
        float vj = r[k][j];
        r[k][i] = vi * c - vj * s;
        r[k][j] = vi * s + vj * c;
    }
    CopyMatrix(m0, r);
}

}  // namespace

int Vu0Ftoi(float f) {
    if (std::isnan(f)) return std::signbit(f) ? INT_MIN : INT_MAX;
    // 2^31 is the first float above INT_MAX, so the test is >=, while -2^31 is itself a valid int
    // and may reach the cast.
    if (f >= 2147483648.0f) return INT_MAX;
    if (f < -2147483648.0f) return INT_MIN;
    return static_cast<int>(f);
}

void sceVu0RotMatrixX(float m0[4][4], const float m1[4][4], float rx) { RotAbout(m0, m1, rx, 1, 2); }
void sceVu0RotMatrixY(float m0[4][4], const float m1[4][4], float ry) { RotAbout(m0, m1, ry, 2, 0); }
void sceVu0RotMatrixZ(float m0[4][4], const float m1[4][4], float rz) { RotAbout(m0, m1, rz, 0, 1); }

void sceVu0RotMatrix(float m0[4][4], const float m1[4][4], const float rot[4]) {
    float rx = rot[0], ry = rot[1], rz = rot[2];  // rot may alias m0's storage
    sceVu0RotMatrixZ(m0, m1, rz);
    sceVu0RotMatrixY(m0, m0, ry);
    sceVu0RotMatrixX(m0, m0, rx);
}

void sceVu0MulMatrix(float m0[4][4], const float m1[4][4], const float m2[4][4]) {
    float r[4][4];
    for (int i = 0; i < 4; i++) ApplyRow(r[i], m2[i], m1);
    CopyMatrix(m0, r);
}

void sceVu0InversMatrix(float m0[4][4], const float m1[4][4]) {
    float r[4][4];
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) r[i][j] = m1[j][i];
        r[i][3] = 0.0f;
    }
    // Lane j is minus the dot product of the translation with row j of m1: with no rotation, a
    // translation of (5, 0, 0) gives (-5, 0, 0).
    for (int j = 0; j < 3; j++) r[3][j] = -(m1[3][0] * m1[j][0] + m1[3][1] * m1[j][1] + m1[3][2] * m1[j][2]);
    r[3][3] = m1[3][3];
    CopyMatrix(m0, r);
}

void sceVu0TransposeMatrix(float m0[4][4], const float m1[4][4]) {
    float r[4][4];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) r[i][j] = m1[j][i];
    CopyMatrix(m0, r);
}

void sceVu0UnitMatrix(float m0[4][4]) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) m0[i][j] = i == j ? 1.0f : 0.0f;
}

void sceVu0CopyMatrix(float m0[4][4], const float m1[4][4]) { std::memmove(m0, m1, sizeof(float[4][4])); }

void sceVu0ViewScreenMatrix(float m[4][4], float scrz, float ax, float ay, float cx, float cy,
                            float zmin, float zmax, float nearz, float farz) {
    // With nearz 1, farz 2, zmin 0 and zmax 100, az is 200 and cz is -100, so cz + az / z gives
    // 100 at z = 1 and 0 at z = 2. nearz and farz must differ.
    float az = farz * nearz * (zmax - zmin) / (farz - nearz);
    float cz = (zmin * farz - zmax * nearz) / (farz - nearz);
    std::memset(m, 0, sizeof(float[4][4]));
    m[0][0] = scrz * ax;
    m[1][1] = scrz * ay;
    m[2][0] = cx;
    m[2][1] = cy;
    m[2][2] = cz;
    m[2][3] = 1.0f;
    m[3][2] = az;
}

void sceVu0RotTransPers(int v0[4], const float m0[4][4], const float v1[4], int mode) {
    float p[4] = {v1[0], v1[1], v1[2], 1.0f};
    float t[4];
    ApplyRow(t, p, m0);
    // A w of zero makes infinities or NaNs here, which Vu0Ftoi turns into the integer limits.
    float q = 1.0f / t[3];
    float s[4] = {t[0] * q, t[1] * q, t[2] * q, t[3]};
    // In mode 1 an x of 100.3 becomes 1604.8 and is stored as 1604.
    float k = mode == 1 ? 16.0f : 1.0f;
    v0[0] = Vu0Ftoi(s[0] * k);
    v0[1] = Vu0Ftoi(s[1] * k);
    v0[2] = Vu0Ftoi(s[2]);
    v0[3] = Vu0Ftoi(s[3]);
}

void sceVu0RotTransPersN(int v0[][4], const float m0[4][4], const float v1[][4], int n, int mode) {
    for (int i = 0; i < n; i++) sceVu0RotTransPers(v0[i], m0, v1[i], mode);
}

void sceVu0InterVector(float v0[4], const float v1[4], const float v2[4], float t) {
    for (int i = 0; i < 4; i++) v0[i] = v1[i] * t + v2[i] * (1.0f - t);
}

void sceVu0ScaleVector(float v0[4], const float v1[4], float t) {
    for (int i = 0; i < 4; i++) v0[i] = v1[i] * t;
}

void sceVu0ClampVector(float v0[4], const float v1[4], float min, float max) {
    for (int i = 0; i < 4; i++) {
        float f = v1[i];
        // A NaN fails both comparisons and passes through unchanged.
        v0[i] = f < min ? min : f > max ? max : f;
    }
}

void sceVu0FTOI0Vector(int v0[4], const float v1[4]) {
    // The floats are copied out first, so v0 may share its storage with v1.
    float f[4];
    std::memcpy(f, v1, sizeof(f));
    for (int i = 0; i < 4; i++) v0[i] = Vu0Ftoi(f[i]);
}

void sceVu0FTOI4Vector(int v0[4], const float v1[4]) {
    float f[4];
    std::memcpy(f, v1, sizeof(f));
    for (int i = 0; i < 4; i++) v0[i] = Vu0Ftoi(f[i] * 16.0f);
}

void sceVu0CopyVector(float v0[4], const float v1[4]) { std::memmove(v0, v1, sizeof(float[4])); }
