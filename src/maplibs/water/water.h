// Water surfaces: a height field of mesh points that ripples, and its drawn
// form. This is the small form the map water module needs until the water
// library proper is built here: it keeps the surface's settings and mask
// table, and counts what it was asked to do (drops, simulation steps, draws)
// instead of simulating and drawing a height field.
#pragma once
#include <cstddef>

#include "platform/pkt/libpkt.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

class Water {
public:
    s16 m_stepDisplayMeshU = 0;   // mesh points along u (z)
    s16 m_stepDisplayMeshV = 0;   // mesh points along v (x)
    float m_fTransmissionSpeed = 0.0f;
    float m_stepfDistance = 0.0f;
    float m_fAttenuation = 0.0f;
    u8* m_tblMask = nullptr;      // one byte per mesh point
    int m_sizeMask = 0;

    // What the surface was asked, for its users' checks.
    int m_numDrop = 0;
    int m_lastDropU = -1, m_lastDropV = -1;
    float m_lastDropPower = 0.0f;
    int m_numSimulate = 0;
    float m_timeSimulated = 0.0f;

    Water() = default;
    Water(const Water&) = delete;
    Water& operator=(const Water&) = delete;
    virtual ~Water();

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    // Builds the height field of step_u x step_v points `distance` apart.
    virtual void Create(int step_u, int step_v, float distance, bool transmission);
    virtual void Drop(int u, int v, float strength, bool flag);
    virtual void Simulate(float time_step);
};

class zuWater : public Water {
public:
    zuFVec m_vecDrawOffset = {0.0f, 0.0f, 0.0f, 0.0f};   // corner of the surface
    zuFVec m_vecColor = {0.8f, 0.8f, 0.8f, 0.375f};
    zuFVec m_vecColorEnvMap = {0.0f, 0.0f, 0.0f, 0.0f};
    zuFVec m_vecAmbient = {0.8f, 0.8f, 0.8f, 0.0f};
    zuFVec m_vecUV = {0.0f, 0.0f, 1.0f, 1.0f};
    zuMat m_matTextureBase;
    int m_idTextureEnvMap = 0;
    int m_idTextureBase = 0;
    int m_typeBlendBase = 0;
    int m_typeBlendEnvMap = 1;
    bool m_bSimpleLight = false;
    bool m_bUseDestinationAlpha = false;
    bool m_bDrawByVU1 = true;

    zuWater();
    // The box the surface covers.
    void GetBoundMinMax(zuFVec* min, zuFVec* max) const;
};

class zuWaterVU1 : public zuWater {
public:
    int m_numDraw = 0;
    int m_idTextureEnvMapDrawn = 0;   // environment texture of the last draw
    static int s_numRestoreContext;

    void DrawSprPk(sceVif1Packet* pk);
    static void RestoreContext();
};
