// GL software vertex pipeline: turns PushedVertex records into one GIF packet
// of GS vertices, through a chain of stages chosen from the context state at
// each call (transform, clip test, light, colour scale, texture coordinates,
// texture matrix, soft scissor, viewport), and queues it on the VIF1 channel.
#pragma once
#include "src/gl/gl4zu.h"

// A quadword of an output vertex: floats until the viewport stage converts
// colour and position to integers in place.
union GlQuad {
    float f[4];
    int i[4];
    u_int u[4];
};

// One GS vertex in PACKED form. FOG is a spare quadword: word 0 holds the
// clip flag and word 1 the kick flag until the viewport stage folds them into
// the ADC bit of XYZ2; the GS then sees it as a first ST (or RGBAQ) write
// that the next quadword overrides.
struct alignas(16) OutputGsVertex {
    GlQuad FOG;
    GlQuad STQ;
    GlQuad RGBA;
    GlQuad XYZ2;
};
static_assert(sizeof(OutputGsVertex) == 64);

constexpr u_int GL_CLIP_FLAG = 0x8000u;

typedef void (*ShaderFunction)(int n, const PushedVertex* in, OutputGsVertex* out);

void _gl4zu_shader_start(int n, const PushedVertex* in);

// Stages.
void _vertex_stage_default(int n, const PushedVertex* in, OutputGsVertex* out);
void _vertex_stage_sprite(int n, const PushedVertex* in, OutputGsVertex* out);
void _clip_stage_point(int n, const PushedVertex* in, OutputGsVertex* out);
void _clip_stage_lines(int n, const PushedVertex* in, OutputGsVertex* out);
void _clip_stage_line_strip(int n, const PushedVertex* in, OutputGsVertex* out);
void _clip_stage_triangles(int n, const PushedVertex* in, OutputGsVertex* out);
void _clip_stage_triangle_strip(int n, const PushedVertex* in, OutputGsVertex* out);
void _light_stage_color_copy(int n, const PushedVertex* in, OutputGsVertex* out);
void _light_stage_distance_to_alpha(int n, const PushedVertex* in, OutputGsVertex* out);
void _light_stage_lambert(int n, const PushedVertex* in, OutputGsVertex* out);
void _color_stage_untextured(int n, const PushedVertex* in, OutputGsVertex* out);
void _color_stage_textured(int n, const PushedVertex* in, OutputGsVertex* out);
void _texgen_stage_st_copy(int n, const PushedVertex* in, OutputGsVertex* out);
void _texgen_stage_uv_copy(int n, const PushedVertex* in, OutputGsVertex* out);
void _texgen_stage_object_linear(int n, const PushedVertex* in, OutputGsVertex* out);
void _texgen_stage_eye_linear(int n, const PushedVertex* in, OutputGsVertex* out);
void _texgen_stage_sphere_map(int n, const PushedVertex* in, OutputGsVertex* out);
void _texmat_stage_multiply(int n, const PushedVertex* in, OutputGsVertex* out);
void _viewport_stage_clip_to_screen(int n, const PushedVertex* in, OutputGsVertex* out);
void _viewport_stage_pixel_to_screen(int n, const PushedVertex* in, OutputGsVertex* out);
