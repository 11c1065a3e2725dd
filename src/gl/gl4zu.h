// GL-like drawing layer: an immediate-mode interface over the GS with GL 1.x
// names, enumerant values and matrix layout. It keeps one context record,
// three matrix stacks of four entries and the images of the GS registers PRIM,
// TEST and ALPHA; a register packet goes out whenever a primitive starts or a
// display list is replayed.
//
// Departures from GL: no error state (unhandled enumerants are ignored),
// doubles are floats, an empty model-view or projection stack stands for the
// current scene's world-to-view and view-to-draw matrices, orthographic and
// perspective projections put y down, texture filters and wraps belong to the
// context, and blending, alpha, destination-alpha and depth tests are GS
// register fields.
#pragma once
#include "zu/zu_vector.h"

typedef u_int GLenum;
typedef u_char GLboolean;
typedef u_int GLbitfield;
typedef void GLvoid;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef int GLsizei;
typedef u_char GLubyte;
typedef u_short GLushort;
typedef u_int GLuint;
typedef float GLfloat;
typedef float GLclampf;
typedef float GLdouble;   // single precision on this system
typedef float GLclampd;

// Primitive modes.
constexpr GLenum GL_POINTS = 0x0000;
constexpr GLenum GL_LINES = 0x0001;
constexpr GLenum GL_LINE_LOOP = 0x0002;
constexpr GLenum GL_LINE_STRIP = 0x0003;
constexpr GLenum GL_TRIANGLES = 0x0004;
constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
constexpr GLenum GL_TRIANGLE_FAN = 0x0006;
constexpr GLenum GL_QUADS = 0x0007;
constexpr GLenum GL_QUAD_STRIP = 0x0008;
constexpr GLenum GL_POLYGON = 0x0009;
constexpr GLenum GL_SPRITE_PS2 = 0x000A;   // screen-space pairs with texel coordinates

// Comparison functions.
constexpr GLenum GL_NEVER = 0x0200;
constexpr GLenum GL_LESS = 0x0201;
constexpr GLenum GL_EQUAL = 0x0202;
constexpr GLenum GL_LEQUAL = 0x0203;
constexpr GLenum GL_GREATER = 0x0204;
constexpr GLenum GL_NOTEQUAL = 0x0205;
constexpr GLenum GL_GEQUAL = 0x0206;
constexpr GLenum GL_ALWAYS = 0x0207;

// Capabilities.
constexpr GLenum GL_LINE_SMOOTH = 0x0B20;
constexpr GLenum GL_CULL_FACE = 0x0B44;
constexpr GLenum GL_LIGHTING = 0x0B50;
constexpr GLenum GL_FOG = 0x0B60;
constexpr GLenum GL_DEPTH_TEST = 0x0B71;
constexpr GLenum GL_MODELVIEW_MATRIX = 0x0BA6;
constexpr GLenum GL_PROJECTION_MATRIX = 0x0BA7;
constexpr GLenum GL_TEXTURE_MATRIX = 0x0BA8;
constexpr GLenum GL_ALPHA_TEST = 0x0BC0;
constexpr GLenum GL_ALPHA_FAIL_KEEP_PS2 = 0x0BC4;
constexpr GLenum GL_ALPHA_FAIL_FB_ONLY_PS2 = 0x0BC5;
constexpr GLenum GL_ALPHA_FAIL_ZB_ONLY_PS2 = 0x0BC6;
constexpr GLenum GL_ALPHA_FAIL_RGB_ONLY_PS2 = 0x0BC7;
constexpr GLenum GL_DST_ALPHA_TEST_PS2 = 0x0BC8;
constexpr GLenum GL_DST_ALPHA_ZERO_PS2 = 0x0BC9;
constexpr GLenum GL_DST_ALPHA_ONE_PS2 = 0x0BCA;
constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
constexpr GLenum GL_SOFT_SCISSOR_PS2 = 0x1D0A;
constexpr GLenum GL_VU1_PS2 = 0x1D0B;
constexpr GLenum GL_CLIP_PLANE0 = 0x3000;
constexpr GLenum GL_CLIP_PLANE5 = 0x3005;
constexpr GLenum GL_DISTANCE_TO_ALPHA_PS2 = 0xA000;

// Shading, materials, matrices, lists.
constexpr GLenum GL_FLAT = 0x1D00;
constexpr GLenum GL_SMOOTH = 0x1D01;
constexpr GLenum GL_FRONT = 0x0404;
constexpr GLenum GL_BACK = 0x0405;
constexpr GLenum GL_FRONT_AND_BACK = 0x0408;
constexpr GLenum GL_AMBIENT = 0x1200;
constexpr GLenum GL_DIFFUSE = 0x1201;
constexpr GLenum GL_SPECULAR = 0x1202;
constexpr GLenum GL_COMPILE = 0x1300;
constexpr GLenum GL_COMPILE_AND_EXECUTE = 0x1301;
constexpr GLenum GL_BYTE = 0x1400;
constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
constexpr GLenum GL_SHORT = 0x1402;
constexpr GLenum GL_UNSIGNED_SHORT = 0x1403;
constexpr GLenum GL_INT = 0x1404;
constexpr GLenum GL_UNSIGNED_INT = 0x1405;
constexpr GLenum GL_FLOAT = 0x1406;
constexpr GLenum GL_2_BYTES = 0x1407;
constexpr GLenum GL_3_BYTES = 0x1408;
constexpr GLenum GL_4_BYTES = 0x1409;
constexpr GLenum GL_MODELVIEW = 0x1700;
constexpr GLenum GL_PROJECTION = 0x1701;
constexpr GLenum GL_TEXTURE = 0x1702;

// Texture coordinates and parameters.
constexpr GLenum GL_S = 0x2000;
constexpr GLenum GL_T = 0x2001;
constexpr GLenum GL_R = 0x2002;
constexpr GLenum GL_Q = 0x2003;
constexpr GLenum GL_EYE_LINEAR = 0x2400;
constexpr GLenum GL_OBJECT_LINEAR = 0x2401;
constexpr GLenum GL_SPHERE_MAP = 0x2402;
constexpr GLenum GL_TEXTURE_GEN_MODE = 0x2500;
constexpr GLenum GL_OBJECT_PLANE = 0x2501;
constexpr GLenum GL_EYE_PLANE = 0x2502;
constexpr GLenum GL_NEAREST = 0x2600;
constexpr GLenum GL_LINEAR = 0x2601;
constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
constexpr GLenum GL_CLAMP = 0x2900;
constexpr GLenum GL_REPEAT = 0x2901;

constexpr int GL_BUF_SIZE = 16384;     // the vertex buffer: the scratchpad
constexpr int GL_DLIST_MAX = 512;      // display-list numbers 0..511
constexpr int GL_MATRIX_DEPTH = 4;     // entries per matrix stack
constexpr int GL_PLANE_MAX = 16;

// The vertex record of the vertex buffer and of display lists. The fourth
// word of `st` is not a float but the vertex's kick flag: 0, or 0x8000 for a
// vertex that moves the GS vertex queue without drawing.
struct alignas(16) _tagPushedVertex {
    float position[4];   // x, y, z, 1
    float normal[4];     // nx, ny, nz, 1
    float color[4];      // r, g, b, a in 0..1
    union {
        float st[4];     // s, t, q, flag
        int st_int[4];   // s, t as texel integers (glTexCoord2i)
        u_int st_word[4];
    };
};
typedef _tagPushedVertex PushedVertex;
static_assert(sizeof(PushedVertex) == 64);
constexpr u_int GL_KICK_NONE = 0x8000u;   // the GS ADC bit, in the flag word

enum DisplayListChunkType : u_short {
    _CHUNK_TYPE_PRIMITIVE = 0,
    _CHUNK_TYPE_ATTRIBUTE = 1,   // skipped on replay; never written
};

// Header of a run of recorded vertices inside a display-list block; the
// `data_size` bytes of PushedVertex records follow it.
struct DisplayListChunk {
    EePtr32<DisplayListChunk> next;
    u_short allocated;    // 1: the chunk begins its own heap block
    u_short chunk_type;
    u_int data_size;
    u_int gl_primitive;
};
static_assert(sizeof(DisplayListChunk) == 16);

struct _dlist {
    u_int vertex_num : 28;
    u_int primitive_mode : 4;
    DisplayListChunk* mem;
};

struct _DistToAlpha {
    alignas(16) float center[4];
    float past_time;
};

struct _tagWork_gl4zu {
    int count;
    int push_max;
    int current_tex_id;
    int current_primitive;
    int calclate_vu1;
    int buf_size;
    u_int enable_lighting : 1;
    u_int enable_cull_face : 1;
    u_int enable_sphere_map : 1;
    u_int enable_eye_linear : 1;
    u_int enable_object_linear : 1;
    u_int enable_texture_matrix : 1;
    u_int enable_depth_test : 1;
    u_int enable_soft_scissor : 1;
    u_int enable_vu1 : 1;
    u_int enable_distance_to_alpha : 1;
    u_int cull_face_clockwise : 1;
    u_int cull_toggle_for_strip : 1;
    u_int color_mask_red : 1;
    u_int color_mask_green : 1;
    u_int color_mask_blue : 1;
    u_int color_mask_alpha : 1;
    u_int color_mask_update : 1;
    u_int depth_mask : 1;
    u_int is_texture_changed : 1;
    u_int is_othogonal_mode : 1;
    u_int is_set_tex_param : 1;
    u_int is_context_modified : 1;
    u_int texgen_bits;
    struct {
        int u_state, v_state;
        int mag_filter, min_filter;
        alignas(16) float plane_strq[4][4];
    } tex_params;
    int active_matrix;
    struct {
        int is_update;
        int current_depth;   // index of the top entry, -1 = empty
        alignas(16) float Stack[GL_MATRIX_DEPTH][4][4];
    } Matrix[3];
    PushedVertex temporary_buf;
    PushedVertex* Push;
    PushedVertex* top_address;
    struct {
        int scissoring;
        int process_end;
        alignas(16) float world_clip_matrix[4][4];
    } ShaderTmp;
    struct {
        alignas(16) float diffuse[4];
        alignas(16) float ambient[4];
        alignas(16) float specular[4];
    } Material;
    struct {
        int plane_num;
        alignas(16) float clip[GL_PLANE_MAX][4];
    } Planes;
    u_long GsRegPrim;
    u_long GsRegTest;
    u_long GsRegAlpha;
    int dlist_mode;
    u_int dlist_current;
    u_int dlist_size;
    u_int dlist_pushed_size;
    DisplayListChunk* chunk_header;
    void* dlist_mem_block;
    u_int dlist_bit[GL_DLIST_MAX / 32];
    _dlist DList[GL_DLIST_MAX];
    _DistToAlpha DistToAlpha;
};
typedef _tagWork_gl4zu Context_gl4zu;

extern Context_gl4zu gctx;

void _gl4zu_init();

// State.
void glEnable(GLenum cap);
void glDisable(GLenum cap);
void glShadeModel(GLenum mode);
void glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
void glDepthMask(GLboolean flag);
void glBlendFunc(GLenum sfactor, GLenum dfactor);
// The GS blend (A - B) * C / 128 + D: A, B, D select Cs 0, Cd 1 or 0 (2); C
// selects As 0, Ad 1 or FIX 2.
void glBlendFunc_PS2(int A, int B, int C, int D, int FIX);
void glAlphaFunc(GLenum func, GLclampf ref);
void glAlphaFailFunc(GLenum func);
void glDstAlphaFunc(GLenum func);
void glDepthFunc(GLenum func);
void glClipPlane(GLenum plane, const GLdouble* equation);
void glGetBooleanv(GLenum pname, GLboolean* params);
void glGetIntegerv(GLenum pname, GLint* params);
void glGetFloatv(GLenum pname, GLfloat* params);

// Textures.
void glBindTexture(GLenum target, GLuint texture);
void glTexParameteri(GLenum target, GLenum pname, GLint param);
void glTexGenf(GLenum coord, GLenum pname, GLfloat param);
void glTexGeni(GLenum coord, GLenum pname, GLint param);
void glTexGend(GLenum coord, GLenum pname, GLdouble param);
void glTexGenfv(GLenum coord, GLenum pname, const GLfloat* params);
void glTexGendv(GLenum coord, GLenum pname, const GLdouble* params);
void glTexGeniv(GLenum coord, GLenum pname, const GLint* params);
void glGetTexGendv(GLenum coord, GLenum pname, GLdouble* params);
void glGetTexGenfv(GLenum coord, GLenum pname, GLfloat* params);
void glGetTexGeniv(GLenum coord, GLenum pname, GLint* params);
void _set_texgen_fv(GLenum coord, GLenum pname, const GLfloat* params);

// Material and the distance-to-alpha fade.
void glMaterialf(GLenum face, GLenum pname, GLfloat param);
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params);
void glDistanceToAlpha_PS2(const GLfloat* center, GLfloat past_time);

// Matrix stacks.
void glMatrixMode(GLenum mode);
void glPushMatrix();
void glPopMatrix();
void glLoadIdentity();
void glLoadMatrixf(const GLfloat* m);
void glMultMatrixf(const GLfloat* m);
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void glScalef(GLfloat x, GLfloat y, GLfloat z);
void glTranslatef(GLfloat x, GLfloat y, GLfloat z);
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f);
void glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f);
// The current matrix of a stack (mode GL_MODELVIEW, GL_PROJECTION or
// GL_TEXTURE); null for any other mode.
float (*_gl4zuGetMatrixPtr(GLenum mode))[4];

// Queues the GS register packet of the current state.
void _setup_gs_register();
// world_clip_matrix = model-view x projection.
void _setup_matrix();

#include "src/gl/gl4zu_prim.h"
