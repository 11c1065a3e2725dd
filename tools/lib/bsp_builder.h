// Collision data builder, shared by tools/mkbsp.cpp, the tests, the fuzz
// corpus and the benchmark: simple scenes as primitive groups, BSP trees
// built from them, and the two stored forms (the linear primitive array
// "PrmGrp " and the BSP file, layouts in docs/collision.md).
//
// World convention: y points down, so a floor at height 0 faces -y (up).
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/game/g_map_hit.h"
#include "src/maplibs/bsp/bsp.h"
#include "zu/sys/zu_memory.h"

namespace mk {

using collision::CBspNode;
using collision::CPrimitive;
using collision::CPrimitiveGroup;
using collision::Vector3;

// Attribute words the scenes use (second identity word).
constexpr int BSP_GROUND = MAP_HIT_ATTRIBUTE_HIT | MAP_HIT_ATTRIBUTE_GROUND | MAP_HIT_ATTRIBUTE_CAMERA;
constexpr int BSP_WALL = MAP_HIT_ATTRIBUTE_HIT | MAP_HIT_ATTRIBUTE_WALL | MAP_HIT_ATTRIBUTE_CAMERA;

// Sets a primitive's identity words: its id, then its attribute word.
CPrimitive* BspTag(CPrimitive* p, int id, int attr);

// A horizontal rectangle at height y from (x0, z0) to (x1, z1), split into
// n x n cells of two triangles each, facing up (-y).
void AddFloor(CPrimitiveGroup* g, float x0, float z0, float x1, float z1, float y, int n, int& id);

// A vertical quad wall on the line x = x0 from z0 to z1, from the floor
// (y = 0) up to y = -height, facing -x when `face_minus_x`, else +x.
void AddWallX(CPrimitiveGroup* g, float x0, float z0, float z1, float height, bool face_minus_x, int& id);

// A floor 1,000 units square (x and z from -500 to 500, 8 x 8 cells) with
// a wall at x = 200 facing -x, 300 high.
CPrimitiveGroup* FloorWithWall();

// A corridor along z, 200 wide (x from -100 to 100) and 2,000 long, with
// walls on both sides facing inwards.
CPrimitiveGroup* Corridor();

// Round shapes standing on a small floor: spheres, capsules, cylinders, a
// border line and a point.
CPrimitiveGroup* RoundShapes();

// A rolling terrain of nx x nz cells of two triangles each over a square
// `size` units wide (100 x 50 cells: the 10,000-triangle map of the
// benchmark).
CPrimitiveGroup* Terrain(int nx, int nz, float size);

// Builds a tree over the group (which the tree then owns) with the given
// limits; the defaults are the library's.
CBspNode* BuildBspTree(CPrimitiveGroup* g, int poly_max = 20, float width_min = 100.0f, int depth = 16);

// Deletes a tree built in memory: nodes do not delete their children.
void DeleteBspTree(CBspNode* n);

// The linear array of a group (converted in place).
std::vector<uint8_t> LinearArray(CPrimitiveGroup* g);

// The BSP file of a tree built in memory: header "BSP " with the node count,
// the node records in pre-order, then each node's non-empty group as a
// linear array (groups are converted in place). Nodes holding primitives are
// marked so; inner nodes hold none.
std::vector<uint8_t> BspFile(CBspNode* root);

// A copy of `bytes` in the engine heap, where a loaded file would lie.
unsigned char* HeapCopy(const std::vector<uint8_t>& bytes);

}  // namespace mk
