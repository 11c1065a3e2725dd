// Debug drawing of the geometry records. The drawings themselves come with
// the debug shape generators; until then a record draws nothing.
#include "src/maplibs/collision/primitive.h"

namespace collision {

void CoreTriangle::Draw() const {}
void CoreQuad::Draw() const {}
void CoreLine::Draw() const {}
void CoreCylinder::Draw() const {}
void CoreSphere::Draw() const {}
void CorePoint::Draw() const {}
void CoreCapsule::Draw() const {}
void CoreBoundingBox::Draw() const {}

}  // namespace collision
