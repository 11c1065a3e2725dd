// GL VU1 path: with GL_VU1_PS2 enabled, vertices go to the VU1 program
// vclDrawGL instead of the software pipeline. The program and a context block
// are kept resident in VU1 memory and each batch is packed for upload; the
// program draws nothing, so the switch has no visible effect.
#pragma once
#include "src/gl/gl4zu.h"

constexpr int GL_MPG1_CODE = 5;   // the resident-program number of vclDrawGL

// The block uploaded to VU1 data memory, 94 quadwords.
struct alignas(16) tagVu1Context {
    float mat_world_view[4][4];
    float mat_view_clip[4][4];
    float mat_clip_screen[4][4];
    float mat_world_clip[4][4];
    float texmat_base[4][4];
    float texmat_envmap[4][4];
    u_long128 kick_draw_tag_original;
    u_long128 kick_draw_tag_envmap;
    u_long128 kick_draw_tag_highlight;
    u_long128 kick_context_original[6];
    u_long128 kick_context_envmap[6];
    u_long128 kick_context_highlight[2];
    float material_color[4];
    float envmap_rgba[4];
    float fog_param[4];
    int dir_light_num[4];
    float dir_normal_matrix[4][4];
    float dir_color_matrix[4][4];
    float dir_normal_matrix2[4][4];
    float dir_color_matrix2[4][4];
    int extra_light_num[4];
    // Extra light i takes the four quadwords at 992 + 64 i: position (kind
    // in w), direction, colour and parameters. The first light's are the
    // named fields; the others lie in extra_light_work.
    u_long128 extra_light_position;
    u_long128 extra_light_direction;
    u_long128 extra_light_color;
    u_long128 extra_light_param;
    u_long128 extra_light_work[28];
};
typedef tagVu1Context Vu1Context;
static_assert(sizeof(Vu1Context) == 94 * 16);
static_assert(offsetof(Vu1Context, kick_draw_tag_original) == 384);
static_assert(offsetof(Vu1Context, material_color) == 656);
static_assert(offsetof(Vu1Context, extra_light_num) == 976);
static_assert(offsetof(Vu1Context, extra_light_position) == 992);
static_assert(offsetof(Vu1Context, extra_light_work) == 1056);

struct tagInputVertex {
    float vertex_position[4];
    float vertex_normal[4];
    float vertex_color[4];
    float vertex_stq[4];
};
static_assert(sizeof(tagInputVertex) == sizeof(PushedVertex));

struct tagOutputVertex {
    float vertex_normal[4];
    float vertex_stq_multi[4];
    float vertex_stq_base[4];
    float vertex_highlight_info[4];
    float vertex_rgba[4];
    float vertex_xyz[4];
};

struct tagVu1State {
    int toggle_input_contex;
    int toggle_input_buffer;
};

// Sets the path's state and registers vclDrawGL with the host VU1.
void _gl4zu_vu1_init();
void _gl4zu_shader_vu1_start(int vertex_num, const PushedVertex* data);
void setup_vu1_code();
void trans_vu1_work();
