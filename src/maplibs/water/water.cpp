/*
 * Steps a height field as a damped wave and keeps its arrays. Create sizes the grid and clears the
 * arrays, and the stepping and drop methods do nothing until they exist. Drop only changes
 * velocities, so a kick shows in the heights at the following step. Simulate either steps the
 * displayed array in place or, with interpolation, steps a hidden array and writes a blend of its
 * last two states into the displayed one.
 */
#include "src/maplibs/water/water.h"

#include <cmath>
#include <cstring>

#include "zu/sys/zu_memory.h"

void* Water::operator new(std::size_t size) { return zuMalloc(static_cast<int>(size)); }
void Water::operator delete(void* p) { zuFree(p); }

Water::~Water() { FreeArrays(); }

// Each pointer is nulled once freed, so this can run again from Create or the destructor, and a
// null array tells the other methods there is no surface.
void Water::FreeArrays() {
    for (float** a : {&m_pArrayHeight, &m_pArrayHeightNext, &m_pArrayHeightPrev, &m_pArrayVelocity}) {
        if (*a) zuFree(*a);
        *a = nullptr;
    }
    if (m_tblMask) zuFree(m_tblMask);
    m_tblMask = nullptr;
}

bool Water::Create(int step_u, int step_v, float step_distance, bool use_interpolation) {
    if (m_stepMeshU == 0 || m_stepMeshV == 0) return false;
    // Rows are streamed and stepped as whole quadwords: the width, border
    // included, must be a multiple of four. The sizes fit the 16-bit fields.
    const int u = step_u > 0 ? step_u : m_stepDisplayMeshU;
    const int v = step_v > 0 ? step_v : m_stepDisplayMeshV;
    // Checked before anything is changed, so a refused size leaves the old surface usable. A 64 x
    // 64 request passes and gives W = 68, H = 66 and 4488 points.
    if (u % 4 || u > 0x7FF0 || v > 0x7FF0 || (u + 4) * (v + 2) > 0x400000) return false;
    m_stepDisplayMeshU = static_cast<s16>(u);
    m_stepMeshU = static_cast<s16>(u + 4);
    m_stepDisplayMeshV = static_cast<s16>(v);
    m_stepMeshV = static_cast<s16>(v + 2);
    m_stepfDistance = step_distance;
    m_numVertex = m_stepMeshU * m_stepMeshV;
    m_numDisplayVertex = u * v;
    FreeArrays();
    const int bytes = m_numVertex * static_cast<int>(sizeof(float));
    m_pArrayHeight = static_cast<float*>(zuMalloc(bytes));
    if (use_interpolation) {
        m_pArrayHeightPrev = static_cast<float*>(zuMalloc(bytes));
        m_pArrayHeightNext = static_cast<float*>(zuMalloc(bytes));
    }
    m_pArrayVelocity = static_cast<float*>(zuMalloc(bytes));
    if (!m_pArrayHeight || !m_pArrayVelocity || (use_interpolation && (!m_pArrayHeightPrev || !m_pArrayHeightNext))) {
        FreeArrays();
        return false;
    }
    for (float* a : {m_pArrayHeight, m_pArrayHeightPrev, m_pArrayHeightNext, m_pArrayVelocity})
        if (a) std::memset(a, 0, static_cast<size_t>(bytes));
    // One bit per point, border included: 4488 points need 4488 / 32 + 1 = 141 words. Cleared bits
    // mean that no point starts pinned.
    m_tblMask = static_cast<unsigned int*>(zuCalloc(1, MaskTableBytes()));
    if (!m_tblMask) {
        FreeArrays();
        return false;
    }
    return true;
}

void Water::StepArray(float* height) {
    const int W = m_stepMeshU, H = m_stepMeshV;
    float* velo = m_pArrayVelocity;
    double sum = 0.0;
    auto pinned = [this](int i) { return (m_tblMask[i >> 5] & (1u << (i & 31))) != 0; };
    // Velocities first, all from the heights before the step: a pinned
    // point's height is cleared only once every neighbour has read it.
    for (int y = 1; y <= H - 2; y++) {
        for (int x = 2; x <= W - 3; x++) {
            const int i = y * W + x;
            if (pinned(i)) {
                velo[i] = 0.0f;
                continue;   // adds 0: its height is 0 after the step
            }
            // The pull is a quarter of the gap to the mean of the four neighbours. A lone point at
            // 1 on a flat, resting surface gets a = 0 and velocity -0.25, ending at 0.75, while
            // each edge neighbour gets a = 0.25 and rises to 0.0625.
            const float a = (height[i - W] + height[i + W] + height[i - 1] + height[i + 1]) * 0.25f;
            velo[i] = velo[i] * m_fAttenuation + (a - height[i]) * 0.25f;
            sum += height[i] + velo[i];
        }
    }
    m_fAvgHeight = static_cast<float>(sum / static_cast<double>(W * H));
    for (int y = 1; y <= H - 2; y++)
        for (int x = 2; x <= W - 3; x++)
            if (pinned(y * W + x)) height[y * W + x] = 0.0f;
    // Runs over whole rows, border columns included. The loops above never write border
    // velocities, so a border point whose velocity is still zero from Create keeps its height and
    // acts as a fixed edge.
    for (int i = W; i < (H - 1) * W; i++) height[i] += velo[i];
}

void Water::Simulate_Core(float) {
    if (m_pArrayHeight) StepArray(m_pArrayHeight);
}

void Water::Simulate(float dt) {
    if (!m_pArrayHeight) return;
    if (!m_pArrayHeightPrev) {
        Simulate_Core(dt);
        return;
    }
    // At speed 0.5 the first call shows a half-and-half blend. The second reaches 1.0, takes one
    // step and shows t = 0, which is the state just copied to Prev, so the motion continues
    // without a jump.
    m_fTime += m_fTransmissionSpeed;
    const size_t bytes = static_cast<size_t>(m_numVertex) * sizeof(float);
    // A damaged speed can ask for more steps than a frame can take (and past
    // 2^24 the count would never go down): whole steps beyond the limit are
    // dropped, the fraction is kept, and a time that is no number restarts.
    for (int steps = 0; m_fTime >= 1.0f && steps < WATER_MAX_STEPS_PER_FRAME; steps++) {
        m_fTime -= 1.0f;
        std::memcpy(m_pArrayHeightPrev, m_pArrayHeightNext, bytes);
        StepArray(m_pArrayHeightNext);
    }
    // The negated test also catches a NaN, which the loop skipped. A time of 20.25 takes 16 steps,
    // leaves 4.25 and is cut to 0.25.
    if (!(m_fTime < 1.0f)) m_fTime = std::isfinite(m_fTime) ? m_fTime - std::floor(m_fTime) : 0.0f;
    const float t = m_fTime;
    for (int i = 0; i < m_numVertex; i++)
        m_pArrayHeight[i] = m_pArrayHeightNext[i] * t + m_pArrayHeightPrev[i] * (1.0f - t);
}

void Water::Drop(int u, int v, float f, bool wrap) {
    if (!m_pArrayVelocity) return;
    const int U = m_stepDisplayMeshU, V = m_stepDisplayMeshV;
    for (int dv = -1; dv <= 1; dv++) {
        for (int du = -1; du <= 1; du++) {
            int x = u + du, y = v + dv;
            if (wrap) {
                // The second modulo is needed because C++ keeps the sign: for U = 64, -1 % 64 is
                // -1, and adding 64 gives column 63.
                x = ((x % U) + U) % U;
                y = ((y % V) + V) % V;
            } else {
                x = x < 0 ? 0 : x >= U ? U - 1 : x;
                y = y < 0 ? 0 : y >= V ? V - 1 : y;
            }
            // Clamped neighbours can land on the same point and add up: a drop at corner (0, 0)
            // gives that point 3.5 f.
            m_pArrayVelocity[Index(x, y)] += du && dv ? f * 0.5f : f;
        }
    }
}

void Water::GetNormal(int u, int v, Vector3& norm) const {
    auto h = [this](int i, int j) { return m_pArrayHeight[Index(i, j)]; };
    // Sums of the two diagonals give the row difference over three columns (x), and their
    // difference gives the column difference over three rows (z). Up is negative y, so a flat
    // surface yields (0, -1, 0). Edge points read the border heights.
    const float diag = h(u + 1, v + 1) - h(u - 1, v - 1);
    const float anti = h(u - 1, v + 1) - h(u + 1, v - 1);
    const float x = diag + (h(u, v + 1) - h(u, v - 1)) + anti;
    const float z = diag - anti + (h(u + 1, v) - h(u - 1, v));
    norm = collision::Normalize(Vector3(x, -m_stepfDistance, z));
}

void Water::SetHeightTable(const float* height_table) {
    for (int v = 0; v < m_stepDisplayMeshV; v++)
        std::memcpy(&m_pArrayHeight[Index(0, v)], height_table + v * m_stepDisplayMeshU,
                    static_cast<size_t>(m_stepDisplayMeshU) * sizeof(float));
}

void Water::SetHeightTable(const float* height_table, float mul) {
    for (int v = 0; v < m_stepDisplayMeshV; v++)
        for (int u = 0; u < m_stepDisplayMeshU; u++)
            m_pArrayHeight[Index(u, v)] = height_table[v * m_stepDisplayMeshU + u] * mul;
}

unsigned int Water::Mask(int u, int v) const {
    const int i = Index(u, v);
    // The result is the bit itself, not 1: for W = 68, point (0, 0) has index 70 and returns 1 <<
    // 6 from word 2.
    return m_tblMask[i >> 5] & (1u << (i & 31));
}

void Water::SetMask(int u, int v, bool flag) {
    const int i = Index(u, v);
    if (flag)
        m_tblMask[i >> 5] |= 1u << (i & 31);
    else
        m_tblMask[i >> 5] &= ~(1u << (i & 31));
}

void Water::CopyMaskTable(const void* adr, int size) {
    if (!m_tblMask || size <= 0) return;
    // A shorter table leaves the remaining bits as they were. The bits follow the simulation grid,
    // border included, not the displayed points.
    const int n = size < MaskTableBytes() ? size : MaskTableBytes();
    std::memcpy(m_tblMask, adr, static_cast<size_t>(n));
}

float Water::GetHeightSafety(int u, int v) const {
    return InDisplay(u, v) && m_pArrayHeight ? GetHeight(u, v) : 0.0f;
}
