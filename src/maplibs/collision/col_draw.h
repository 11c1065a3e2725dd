// Debug drawing of collision shapes through the GL layer: small mesh
// generators for round shapes (ball, cylinder, capsule) that can record
// their geometry into a display list. The geometry records draw themselves
// with them (col_draw.cpp).
#pragma once
#include "src/maplibs/collision/col_math.h"

namespace collision {

class utlDrawPrimitive {
public:
    int m_typeDraw = 5;           // GL primitive of the generated geometry
    int m_numTriangle = 0;
    int m_numVertex = 0;
    int m_DisplayList = 0;
    int m_bCreatedDisplayList = 0;

    utlDrawPrimitive() = default;
    utlDrawPrimitive(const utlDrawPrimitive&) = delete;
    utlDrawPrimitive& operator=(const utlDrawPrimitive&) = delete;
    virtual ~utlDrawPrimitive();
    // The recorded list when there is one, else the geometry itself.
    virtual void draw();
    virtual void createDisplayList();
    virtual void changeDrawPrimitiveType(int type) { m_typeDraw = type; }
    virtual void setGeometry() = 0;
};

class utlBall : public utlDrawPrimitive {
public:
    Vector3 m_vecCenter;
    float m_fRadius;
    int m_numStepU;   // segments around, at least 3
    int m_numStepV;   // segments pole to pole, at least 2

    utlBall(float radius, int step_u, int step_v);
    void setPosition(const Vector3& v) { m_vecCenter = v; }
    void setGeometry() override;
};

class utlCylinder : public utlDrawPrimitive {
public:
    Vector3 m_vecCenter;
    Vector3 m_vecDirection;
    float m_fHeight;
    float m_fRadius;
    int m_numStep;   // 3 to 32

    utlCylinder();
    utlCylinder(const Vector3& direction, float height, float radius, int step);
    void setPosition(const Vector3& v) { m_vecCenter = v; }
    void setGeometry() override;
};

class utlCapsule : public utlDrawPrimitive {
public:
    Vector3 m_vecStart;
    Vector3 m_vecDirection;   // unit
    float m_fHeight;          // length
    float m_fRadius;
    int m_numStep;            // 3 to 32

    utlCapsule(const Vector3& start, const Vector3& end, float radius, int step);
    void setGeometry() override;
};

// Ring direction k of `step` around the unit axis dir: the side vector
// turned by sign * 2 pi k / step.
Vector3 utlRingDirection(const Vector3& dir, int k, int step, float sign);

}  // namespace collision
