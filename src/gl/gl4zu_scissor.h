// GL clipping of partly visible primitives: the lines and triangles the clip
// stage held back are cut against the context's clip planes and the visible
// pieces go out in a packet of their own, queued before the main one.
#pragma once
#include "src/gl/gl4zu_shader.h"

// Scissor stages, by GS primitive type.
void _scissor_stage_lines(int n, const PushedVertex* in, OutputGsVertex* out);
void _scissor_stage_line_strip(int n, const PushedVertex* in, OutputGsVertex* out);
void _scissor_stage_triangles(int n, const PushedVertex* in, OutputGsVertex* out);
void _scissor_stage_triangle_strip(int n, const PushedVertex* in, OutputGsVertex* out);
void _scissor_stage_triangle_fan(int n, const PushedVertex* in, OutputGsVertex* out);

// Write the visible piece of a segment or the visible pieces of a triangle at
// dst and return the end of what was written; nothing is written for a piece
// that no plane cut (at the top level) or that lies wholly outside.
OutputGsVertex* _split_line(OutputGsVertex* dst, const OutputGsVertex* a, const OutputGsVertex* b,
                            const float (*planes)[4], int count);
OutputGsVertex* _split_triangle(OutputGsVertex* dst, const OutputGsVertex* tri, const float (*planes)[4], int count);

