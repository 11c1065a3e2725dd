// A rippling water surface: a height field of W x H points (a border of two
// columns on each side and one row above and below the U x V displayed
// points) advanced by a neighbour-averaging wave rule with damping, excited
// by drops that kick the velocities of a 3 x 3 patch. With interpolation the
// surface runs a fixed number of steps per call and shows a blend of the
// last two. The renderers (zu_water.h) derive from it.
#pragma once
#include <cstddef>

#include "src/maplibs/collision/col_math.h"
#include "zu/zu_types.h"

// Interpolated simulation steps one frame may take at most.
constexpr int WATER_MAX_STEPS_PER_FRAME = 16;

class Water {
public:
    using Vector3 = collision::Vector3;

    s16 m_stepMeshU = 68;          // W, border included
    s16 m_stepMeshV = 66;          // H, border included
    s16 m_stepDisplayMeshU = 64;   // U
    s16 m_stepDisplayMeshV = 64;   // V
    s32 m_numVertex = 68 * 66;
    s32 m_numDisplayVertex = 64 * 64;
    float m_fTime = 0.0f;                 // fraction of a step accumulated
    float m_fTransmissionSpeed = 1.0f;    // steps per Simulate with interpolation
    float m_stepfDistance = 0.0f;
    float m_fAvgHeight = 0.0f;
    float m_fMaxAmplitude = 0.0f;
    float m_fAttenuation = 0.98f;
    unsigned int* m_tblMask = nullptr;    // one bit per simulation point: pinned
    float* m_pArrayHeight = nullptr;
    float* m_pArrayHeightNext = nullptr;
    float* m_pArrayHeightPrev = nullptr;
    float* m_pArrayVelocity = nullptr;
    Vector3 m_vecDrawOffset;              // world position of display point (0, 0)

    Water() = default;
    Water(const Water&) = delete;
    Water& operator=(const Water&) = delete;
    virtual ~Water();

    // The engine heap holds surfaces (the renderers stream their arrays by DMA).
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    virtual void Draw() const = 0;
    // Sizes (a non-positive size keeps the current one) and clears every
    // array. False when a size is zero, the width is no multiple of four or
    // an allocation fails.
    virtual bool Create(int step_u, int step_v, float step_distance, bool use_interpolation);
    virtual void Simulate(float dt);
    // Adds f to the velocities of (u, v) and its edge neighbours, f / 2 to its
    // diagonal ones; wrap takes neighbours modulo the display size, else they
    // are clamped onto the edge.
    virtual void Drop(int u, int v, float f, bool wrap);
    // One wave step on the height array.
    virtual void Simulate_Core(float dt);

    void GetNormal(int u, int v, Vector3& norm) const;
    void SetHeightTable(const float* height_table);
    void SetHeightTable(const float* height_table, float mul);
    unsigned int Mask(int u, int v) const;
    void SetMask(int u, int v, bool flag);
    // Copies size bytes over the mask table (at most the table's size).
    void CopyMaskTable(const void* adr, int size);
    int MaskTableBytes() const { return (m_numVertex / 32 + 1) * 4; }

    void SetHeight(int u, int v, float pos) { m_pArrayHeight[Index(u, v)] = pos; }
    float GetHeight(int u, int v) const { return m_pArrayHeight[Index(u, v)]; }
    float GetHeightSafety(int u, int v) const;
    void SetVelocity(int u, int v, float velocity) { m_pArrayVelocity[Index(u, v)] = velocity; }
    float GetVelocity(int u, int v) const { return m_pArrayVelocity[Index(u, v)]; }

    int GetStepU() const { return m_stepDisplayMeshU; }
    int GetStepV() const { return m_stepDisplayMeshV; }
    void SetStepDistance(float d) { m_stepfDistance = d; }
    float GetStepDistance() const { return m_stepfDistance; }
    void SetMaxAmplitude(float a) { m_fMaxAmplitude = a; }
    float GetMaxAmplitude() const { return m_fMaxAmplitude; }
    void SetAttenuation(float a) { m_fAttenuation = a; }
    float GetAttenuation() const { return m_fAttenuation; }
    void SetTransmissionSpeed(float s) { m_fTransmissionSpeed = s; }
    float GetTransmissionSpeed() const { return m_fTransmissionSpeed; }
    void SetDrawOffset(const Vector3& v) { m_vecDrawOffset = v; }
    const Vector3& GetDrawOffset() const { return m_vecDrawOffset; }

    // Array index of display point (u, v).
    int Index(int u, int v) const { return (v + 1) * m_stepMeshU + u + 2; }
    // Whether (u, v) is a display point.
    bool InDisplay(int u, int v) const {
        return u >= 0 && v >= 0 && u < m_stepDisplayMeshU && v < m_stepDisplayMeshV;
    }

protected:
    void FreeArrays();
    void StepArray(float* height);
};
