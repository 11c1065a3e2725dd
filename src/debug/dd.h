// Debug primitive drawing: wire (and partly solid) shapes drawn at once
// through the GL layer with whatever matrices are current, for development
// views. A shape that takes a colour sets it when one is given (else keeps
// the current GL colour) and turns texturing and lighting off, and leaves
// them so.
#pragma once
#include "zu/zu_vector.h"

enum ddDrawType {
    DD_DRAW_WIRE = 0,
    DD_DRAW_SOLID = 1,
};

// The plane of a grid, circle or arc.
enum ddGridType {
    DD_GRID_XY = 0,
    DD_GRID_YZ = 1,
    DD_GRID_ZX = 2,
};

// Axis-aligned box, then axes of scale 50 at its centre.
void ddBoundingBox(const zuFVector* min, const zuFVector* max, const zuFVector* color, int type);
// Square grid of side `width` and `step` cells, centred on pos.
void ddGrid(const zuFVector* pos, const zuFVector* color, float width, int step, int type);
// `div` concentric circles.
void ddCircle(const zuFVector* pos, const zuFVector* color, float radius, int slices, int div, int type);
// `div` concentric arcs; the outer one is closed through the centre.
void ddArc(const zuFVector* pos, const zuFVector* color, float radius, int slices, int div, float start_rad,
           float end_rad, int type);
void ddCone(const zuFVector* pos, const zuFVector* dir, float radius, float height, float height_offset, int slices,
            const zuFVector* color, int type);
void ddCylinder(const zuFVector* pos, const zuFVector* dir, float radius, float height, float height_offset,
                int slices, const zuFVector* color, int type);
void ddArrow(const zuFVector* start, const zuFVector* end, const zuFVector* color);
// Three arrows along the rows of mat (unit axes when null) times scale.
void ddAxis(const zuFMatrix mat, const zuFVector* pos, float scale);
// The same as three coloured lines.
void ddAxis2(const zuFMatrix mat, const zuFVector* pos, float scale);
void ddSphere(const zuFVector* center, float radius, const zuFVector* color, int type);
// A sphere turned by rot and stretched along y by scale before it.
void ddSphereScaleY(const zuFVector* center, const zuFMatrix rot, float radius, float scale, const zuFVector* color,
                    int type);

// The rotation of glRotatef for an angle in radians; identity for a zero axis.
void make_rotate_matrix(zuFMatrix mat, float rad, float x, float y, float z);
