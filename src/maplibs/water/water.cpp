#include "src/maplibs/water/water.h"

#include <cstring>

#include "zu/sys/zu_memory.h"

int zuWaterVU1::s_numRestoreContext = 0;

void* Water::operator new(std::size_t size) { return zuMalloc(static_cast<int>(size)); }
void Water::operator delete(void* p) { zuFree(p); }

Water::~Water() {
    if (m_tblMask) zuFree(m_tblMask);
}

void Water::Create(int step_u, int step_v, float distance, bool) {
    m_stepDisplayMeshU = static_cast<s16>(step_u);
    m_stepDisplayMeshV = static_cast<s16>(step_v);
    m_stepfDistance = distance;
    if (m_tblMask) zuFree(m_tblMask);
    m_sizeMask = step_u > 0 && step_v > 0 ? step_u * step_v : 0;
    m_tblMask = m_sizeMask ? static_cast<u8*>(zuMalloc(m_sizeMask)) : nullptr;
    if (m_tblMask) std::memset(m_tblMask, 1, static_cast<size_t>(m_sizeMask));
}

void Water::Drop(int u, int v, float strength, bool) {
    m_numDrop++;
    m_lastDropU = u;
    m_lastDropV = v;
    m_lastDropPower = strength;
}

void Water::Simulate(float time_step) {
    m_numSimulate++;
    m_timeSimulated += time_step;
}

zuWater::zuWater() {
    std::memset(&m_matTextureBase, 0, sizeof m_matTextureBase);
    for (int i = 0; i < 4; i++) m_matTextureBase.m[i][i] = 1.0f;
}

void zuWater::GetBoundMinMax(zuFVec* min, zuFVec* max) const {
    *min = m_vecDrawOffset;
    *max = m_vecDrawOffset;
    max->x += m_stepfDistance * static_cast<float>(m_stepDisplayMeshV - 1);
    max->z += m_stepfDistance * static_cast<float>(m_stepDisplayMeshU - 1);
}

void zuWaterVU1::DrawSprPk(sceVif1Packet*) {
    m_numDraw++;
    m_idTextureEnvMapDrawn = m_idTextureEnvMap;
}

void zuWaterVU1::RestoreContext() { s_numRestoreContext++; }
