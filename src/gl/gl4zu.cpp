/*
 * Offers an OpenGL-style interface on top of the GS. Most calls only record state in gctx:
 * register images, flags, texture parameters, material and three matrix stacks. That state takes
 * effect later, when _setup_matrix combines modelview and projection and _setup_gs_register turns
 * the rest into a packet queued for VIF1. _gl4zu_init must run before anything else. Matrices
 * follow the row vector convention, with the translation in elements 12 to 14, and an empty
 * modelview or projection stack stands for the scene's own matrix.
 */
#include "src/gl/gl4zu.h"

#include <cmath>
#include <cstring>

#include "platform/gs/gs_regs.h"
#include "platform/pkt/libpkt.h"
#include "platform/vu0/libvu0.h"
#include "src/game/sys/g_graphics.h"
#include "src/gl/gl4zu_vu1.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_load.h"
#include "zu/scene/zu_scene.h"

Context_gl4zu gctx;

namespace {

// Field positions of the GS register images.
constexpr int PRIM_IIP = 3, PRIM_TME = 4, PRIM_FGE = 5, PRIM_ABE = 6, PRIM_AA1 = 7;
constexpr int TEST_ATE = 0, TEST_ATST = 1, TEST_AREF = 4, TEST_AFAIL = 12, TEST_DATE = 14, TEST_DATM = 15,
              TEST_ZTST = 17;

// Bits of value that do not fit the field are cut off, so neighbouring fields stay intact. Writing
// 64 with shift 4 and 8 bits clears 0xFF0 and sets 0x400.
void set_field(u_long& reg, int shift, int bits, u_long value) {
    u_long mask = ((u_long{1} << bits) - 1) << shift;
    reg = (reg & ~mask) | ((value << shift) & mask);
}

void set_bit(u_long& reg, int bit, bool on) { set_field(reg, bit, 1, on ? 1 : 0); }

void identity(float m[4][4]) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) m[i][j] = i == j ? 1.0f : 0.0f;
}

// The active stack, or null when the matrix mode was never valid.
auto* active_stack() {
    int i = gctx.active_matrix;
    return i >= 0 && i < 3 ? &gctx.Matrix[i] : nullptr;
}

// The writable top of the active stack; null when the stack is empty (its
// current matrix is borrowed from the scene and must not be overwritten).
float (*active_top())[4] {
    auto* s = active_stack();
    if (!s || s->current_depth < 0 || s->current_depth >= GL_MATRIX_DEPTH) return nullptr;
    return s->Stack[s->current_depth];
}

// Some capabilities are bits in the PRIM or TEST image, others plain flags in the context. Neither
// kind sends anything to the GS here.
void set_cap(GLenum cap, bool on) {
    switch (cap) {
    case GL_LINE_SMOOTH: set_bit(gctx.GsRegPrim, PRIM_AA1, on); break;
    case GL_CULL_FACE: gctx.enable_cull_face = on; break;
    case GL_LIGHTING: gctx.enable_lighting = on; break;
    case GL_FOG: set_bit(gctx.GsRegPrim, PRIM_FGE, on); break;
    case GL_DEPTH_TEST: gctx.enable_depth_test = on; break;
    case GL_TEXTURE_MATRIX: gctx.enable_texture_matrix = on; break;
    case GL_ALPHA_TEST: set_bit(gctx.GsRegTest, TEST_ATE, on); break;
    case GL_DST_ALPHA_TEST_PS2: set_bit(gctx.GsRegTest, TEST_DATE, on); break;
    case GL_TEXTURE_2D: set_bit(gctx.GsRegPrim, PRIM_TME, on); break;
    case GL_SOFT_SCISSOR_PS2: gctx.enable_soft_scissor = on; break;
    case GL_VU1_PS2: gctx.enable_vu1 = on; break;
    case GL_EYE_LINEAR: gctx.enable_eye_linear = on; break;
    case GL_OBJECT_LINEAR: gctx.enable_object_linear = on; break;
    case GL_SPHERE_MAP: gctx.enable_sphere_map = on; break;
    case GL_DISTANCE_TO_ALPHA_PS2: gctx.enable_distance_to_alpha = on; break;
    default: break;   // the user clip planes and anything else: nothing
    }
}

void reset_tex_params() {
    gctx.tex_params.mag_filter = GL_LINEAR;
    gctx.tex_params.min_filter = GL_LINEAR;
    gctx.tex_params.u_state = GL_REPEAT;
    gctx.tex_params.v_state = GL_REPEAT;
}

}  // namespace

void _gl4zu_init() {
    gctx.count = 0;
    gctx.current_tex_id = 0;
    gctx.buf_size = GL_BUF_SIZE;
    gctx.calclate_vu1 = 0;
    gctx.dlist_mode = 0;
    std::memset(gctx.dlist_bit, 0, sizeof gctx.dlist_bit);
    for (_dlist& d : gctx.DList) d = _dlist{};
    gctx.chunk_header = nullptr;
    gctx.dlist_mem_block = nullptr;

    gctx.enable_lighting = 0;
    gctx.enable_cull_face = 0;
    gctx.enable_sphere_map = 0;
    gctx.enable_eye_linear = 0;
    gctx.enable_object_linear = 0;
    gctx.enable_texture_matrix = 0;
    gctx.enable_vu1 = 0;
    gctx.enable_distance_to_alpha = 0;
    gctx.is_texture_changed = 0;
    gctx.is_set_tex_param = 0;
    gctx.enable_depth_test = 1;
    gctx.enable_soft_scissor = 1;
    gctx.cull_face_clockwise = 1;
    gctx.color_mask_red = 1;
    gctx.color_mask_green = 1;
    gctx.color_mask_blue = 1;
    gctx.color_mask_alpha = 1;
    // Marks the mask as changed, so the first register packet writes the frame register.
    gctx.color_mask_update = 1;
    gctx.depth_mask = 1;
    reset_tex_params();

    gctx.active_matrix = 0;
    for (int i = 0; i < 3; i++) {
        gctx.Matrix[i].is_update = 1;
        // Depth -1 marks an empty stack that borrows the scene's matrix. The texture stack has no
        // scene matrix to borrow, so it starts with one identity entry that glPopMatrix will not
        // remove.
        gctx.Matrix[i].current_depth = i == 2 ? 0 : -1;
        for (auto& m : gctx.Matrix[i].Stack) identity(m);
    }

    static const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    static const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    static const float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(gctx.Material.diffuse, diffuse, sizeof diffuse);
    std::memcpy(gctx.Material.ambient, ambient, sizeof ambient);
    std::memcpy(gctx.Material.specular, specular, sizeof specular);

    // Near, left, right, bottom, top and far faces of the clip cube.
    static const float planes[6][4] = {{0, 0, 1, 1}, {1, 0, 0, 1}, {-1, 0, 0, 1},
                                       {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}};
    gctx.Planes.plane_num = 6;
    std::memcpy(gctx.Planes.clip, planes, sizeof planes);
    identity(gctx.tex_params.plane_strq);

    gctx.GsRegPrim = u_long{1} << PRIM_IIP | u_long{1} << PRIM_ABE;
    // The same as glBlendFunc_PS2(0, 1, 0, 1, 64): ordinary blending of source over destination by
    // source alpha.
    gctx.GsRegAlpha = 0x44 | u_long{0x40} << 32;
    // Read with the field positions above: alpha test on, passing alpha greater than 0,
    // destination alpha test off, and a depth test of greater or equal.
    gctx.GsRegTest = 0x5800D;

    // Vertices are gathered in the EE's scratchpad, with Push starting at its beginning.
    gctx.top_address = static_cast<PushedVertex*>(EePtr(EE_SCRATCHPAD));
    gctx.Push = gctx.top_address;
    _gl4zu_vu1_init();
}

// ---- state ------------------------------------------------------------------

void glEnable(GLenum cap) { set_cap(cap, true); }
void glDisable(GLenum cap) { set_cap(cap, false); }

void glShadeModel(GLenum mode) {
    if (mode == GL_FLAT) set_bit(gctx.GsRegPrim, PRIM_IIP, false);
    else if (mode == GL_SMOOTH) set_bit(gctx.GsRegPrim, PRIM_IIP, true);
}

// Only the lowest bit of each argument counts, so a value of 2 would read as off.
void glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    gctx.color_mask_red = r & 1;
    gctx.color_mask_green = g & 1;
    gctx.color_mask_blue = b & 1;
    gctx.color_mask_alpha = a & 1;
    gctx.color_mask_update = 1;
}

// Has to stay 0 or 1, because _setup_gs_register subtracts it from 1.
void glDepthMask(GLboolean flag) { gctx.depth_mask = flag & 1; }

void glBlendFunc(GLenum, GLenum) {}

// The GS computes (A - B) * C + D, each selector being two bits wide. FIX is the constant alpha
// that C can select, with 128 standing for 1.0.
void glBlendFunc_PS2(int A, int B, int C, int D, int FIX) {
    u_long v = gctx.GsRegAlpha;
    set_field(v, 0, 2, static_cast<u_long>(A));
    set_field(v, 2, 2, static_cast<u_long>(B));
    set_field(v, 4, 2, static_cast<u_long>(C));
    set_field(v, 6, 2, static_cast<u_long>(D));
    set_field(v, 32, 8, static_cast<u_long>(FIX));
    gctx.GsRegAlpha = v;
}

void glAlphaFunc(GLenum func, GLclampf ref) {
    // Translates the order of the GL constants into the GS numbering; GL_GREATER, for example, is
    // entry 4 and becomes 6.
    static const int atst[8] = {0, 2, 4, 3, 6, 7, 5, 1};   // GL_NEVER .. GL_ALWAYS
    if (func >= GL_NEVER && func <= GL_ALWAYS) set_field(gctx.GsRegTest, TEST_ATST, 3, atst[func - GL_NEVER]);
    // The GS counts alpha 128 as 1.0, so a reference of 0.5 is stored as 64. The reference is
    // written even when func is not a known comparison.
    set_field(gctx.GsRegTest, TEST_AREF, 8, static_cast<u_long>(Vu0Ftoi(ref * 128.0f)) & 255);
}

void glAlphaFailFunc(GLenum func) {
    // The field value is the distance from the first constant, so the GL_ALPHA_FAIL constants must
    // keep the order of the GS codes.
    if (func >= GL_ALPHA_FAIL_KEEP_PS2 && func <= GL_ALPHA_FAIL_RGB_ONLY_PS2)
        set_field(gctx.GsRegTest, TEST_AFAIL, 2, func - GL_ALPHA_FAIL_KEEP_PS2);
}

void glDstAlphaFunc(GLenum func) {
    if (func == GL_DST_ALPHA_ZERO_PS2) set_bit(gctx.GsRegTest, TEST_DATM, false);
    else if (func == GL_DST_ALPHA_ONE_PS2) set_bit(gctx.GsRegTest, TEST_DATM, true);
}

void glDepthFunc(GLenum func) {
    // The GS's Z grows toward the viewer, so only these four have a meaning.
    int ztst;
    switch (func) {
    case GL_NEVER: ztst = 0; break;
    case GL_ALWAYS: ztst = 1; break;
    case GL_GEQUAL: ztst = 2; break;
    case GL_GREATER: ztst = 3; break;
    // Any other comparison leaves the current depth test as it was.
    default: return;
    }
    set_field(gctx.GsRegTest, TEST_ZTST, 2, static_cast<u_long>(ztst));
}

void glClipPlane(GLenum, const GLdouble*) {}
void glGetBooleanv(GLenum, GLboolean*) {}
void glGetIntegerv(GLenum, GLint*) {}

// Copies 16 floats. With an empty modelview or projection stack these come from the scene's
// matrix, and an unknown name leaves params untouched.
void glGetFloatv(GLenum pname, GLfloat* params) {
    GLenum mode;
    switch (pname) {
    case GL_MODELVIEW_MATRIX: mode = GL_MODELVIEW; break;
    case GL_PROJECTION_MATRIX: mode = GL_PROJECTION; break;
    case GL_TEXTURE_MATRIX: mode = GL_TEXTURE; break;
    default: return;
    }
    float(*m)[4] = _gl4zuGetMatrixPtr(mode);
    if (m) std::memcpy(params, m, 16 * sizeof(float));
}

// ---- textures ---------------------------------------------------------------

void glBindTexture(GLenum, GLuint texture) {
    gctx.is_texture_changed = 1;
    // Filters and wrap modes do not survive a bind, so glTexParameteri has to be called after
    // glBindTexture.
    if (gctx.is_set_tex_param) {
        reset_tex_params();
        gctx.is_set_tex_param = 0;
    }
    gctx.current_tex_id = static_cast<int>(texture);
}

// Does not mark the texture as changed: the values reach the GS only in a packet that also carries
// a new binding.
void glTexParameteri(GLenum, GLenum pname, GLint param) {
    gctx.is_set_tex_param = 1;
    switch (pname) {
    case GL_TEXTURE_MAG_FILTER: gctx.tex_params.mag_filter = param; break;
    case GL_TEXTURE_MIN_FILTER: gctx.tex_params.min_filter = param; break;
    case GL_TEXTURE_WRAP_S: gctx.tex_params.u_state = param; break;
    case GL_TEXTURE_WRAP_T: gctx.tex_params.v_state = param; break;
    default: break;
    }
}

void glTexGenf(GLenum, GLenum, GLfloat) {}
void glTexGeni(GLenum, GLenum, GLint) {}
void glTexGendv(GLenum, GLenum, const GLdouble*) {}
void glTexGeniv(GLenum, GLenum, const GLint*) {}
void glGetTexGendv(GLenum, GLenum, GLdouble*) {}
void glGetTexGenfv(GLenum, GLenum, GLfloat*) {}
void glGetTexGeniv(GLenum, GLenum, GLint*) {}

void glTexGenfv(GLenum coord, GLenum pname, const GLfloat* params) { _set_texgen_fv(coord, pname, params); }

void glTexGend(GLenum coord, GLenum pname, GLdouble param) {
    // _set_texgen_fv reads four floats, so the single value is padded with zeros.
    const float v[4] = {param, 0.0f, 0.0f, 0.0f};
    _set_texgen_fv(coord, pname, v);
}

void _set_texgen_fv(GLenum coord, GLenum pname, const GLfloat* params) {
    // The mode is not chosen here but by enabling GL_OBJECT_LINEAR, GL_EYE_LINEAR or
    // GL_SPHERE_MAP.
    if (pname == GL_TEXTURE_GEN_MODE) return;
    if (coord < GL_S || coord > GL_Q) return;
    float* plane = gctx.tex_params.plane_strq[coord - GL_S];
    // Object planes are stored as given. Every other name is handled as an eye plane, using the
    // modelview matrix current at this call, so later matrix changes do not move the plane.
    if (pname == GL_OBJECT_PLANE) {
        std::memcpy(plane, params, 4 * sizeof(float));
        return;
    }
    // Eye planes are stored in eye space: p' = p x transpose(inverse(MV)).
    float(*mv)[4] = _gl4zuGetMatrixPtr(GL_MODELVIEW);
    alignas(16) float inv[4][4], n[4][4];
    sceVu0InversMatrix(inv, mv);
    sceVu0TransposeMatrix(n, inv);
    float out[4];
    for (int j = 0; j < 4; j++) {
        float s = 0.0f;
        for (int k = 0; k < 4; k++) s += params[k] * n[k][j];
        out[j] = s;
    }
    std::memcpy(plane, out, sizeof out);
}

// ---- material ---------------------------------------------------------------

void glMaterialf(GLenum, GLenum, GLfloat) {}

void glMaterialfv(GLenum, GLenum pname, const GLfloat* params) {
    float* dst;
    switch (pname) {
    case GL_DIFFUSE: dst = gctx.Material.diffuse; break;
    case GL_AMBIENT: dst = gctx.Material.ambient; break;
    case GL_SPECULAR: dst = gctx.Material.specular; break;
    default: return;
    }
    // Reads four floats whichever property is set; names other than the three above change
    // nothing.
    std::memcpy(dst, params, 4 * sizeof(float));
}

void glDistanceToAlpha_PS2(const GLfloat* center, GLfloat past_time) {
    gctx.DistToAlpha.center[0] = center[0];
    gctx.DistToAlpha.center[1] = center[1];
    gctx.DistToAlpha.center[2] = center[2];
    // A w of 1 makes the centre a point, so that a matrix can translate it.
    gctx.DistToAlpha.center[3] = 1.0f;
    gctx.DistToAlpha.past_time = past_time;
}

// ---- matrix stacks ----------------------------------------------------------

float (*_gl4zuGetMatrixPtr(GLenum mode))[4] {
    // The subtraction is unsigned: a mode below GL_MODELVIEW wraps to a huge number, and the one
    // test below catches both ends.
    u_int i = mode - GL_MODELVIEW;
    if (i > 2) return nullptr;
    int d = gctx.Matrix[i].current_depth;
    if (d >= 0 && d < GL_MATRIX_DEPTH) return gctx.Matrix[i].Stack[d];
    if (i == 0) return zuGetWorldViewMatrix()->m;
    if (i == 1) return zuGetViewDrawMatrix()->m;
    return nullptr;
}

void glMatrixMode(GLenum mode) {
    // An unknown mode is ignored and the previous stack stays active.
    if (mode >= GL_MODELVIEW && mode <= GL_TEXTURE) gctx.active_matrix = static_cast<int>(mode - GL_MODELVIEW);
}

// A push on a full stack or a pop of an empty one (or of the texture
// stack's last entry) is ignored, so the stacks stay in bounds.
void glPushMatrix() {
    auto* s = active_stack();
    if (!s || s->current_depth >= GL_MATRIX_DEPTH - 1) return;
    int d = s->current_depth;
    // The first push copies the scene's matrix into entry 0. Only from then on can load and
    // multiply calls change the modelview or projection matrix, because active_top gives null on
    // an empty stack.
    const float(*src)[4] = d < 0 ? _gl4zuGetMatrixPtr(GL_MODELVIEW + gctx.active_matrix) : s->Stack[d];
    std::memmove(s->Stack[d + 1], src, 16 * sizeof(float));
    s->current_depth = d + 1;
}

void glPopMatrix() {
    auto* s = active_stack();
    int floor = gctx.active_matrix == 2 ? 0 : -1;
    if (!s || s->current_depth <= floor) return;
    s->current_depth--;
    s->is_update = 1;
}

void glLoadIdentity() {
    // Without a preceding push, the modelview and projection modes have no entry to write, and the
    // call does nothing.
    float(*top)[4] = active_top();
    if (top) identity(top);
}

void glLoadMatrixf(const GLfloat* m) {
    float(*top)[4] = active_top();
    // memmove allows m to point at the stack entry itself.
    if (top) std::memmove(top, m, 16 * sizeof(float));
}

void glMultMatrixf(const GLfloat* m) {
    float(*top)[4] = active_top();
    if (!top) return;
    // top = m x top: m acts on points before the old matrix.
    float r[4][4];
    for (int k = 0; k < 4; k++)
        for (int c = 0; c < 4; c++) {
            float s = 0.0f;
            for (int j = 0; j < 4; j++) s += m[k * 4 + j] * top[j][c];
            r[k][c] = s;
        }
    // The product is built in r first, because each result row needs all four rows of the old top.
    // After a translation by 5, scaling by 2 takes x = 1 to 1 * 2 + 5 = 7.
    std::memcpy(top, r, sizeof r);
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    // Turns degrees into radians, so 90 becomes about 1.5708.
    float a = angle * 3.1415925f * 0.0055555552f;
    float s = std::sin(a), c = std::cos(a);
    float m = std::sqrt(x * x + y * y + z * z);
    if (static_cast<double>(m) <= 1.0e-4) {
        glLoadIdentity();
        return;
    }
    // The formula below holds only for an axis of unit length.
    x /= m;
    y /= m;
    z /= m;
    float k = 1.0f - c;
    // Laid out for row vectors: a turn of 90 degrees about z takes the x axis to the y axis.
    const float r[16] = {x * x * k + c,     x * y * k + z * s, z * x * k - y * s, 0,
                         x * y * k - z * s, y * y * k + c,     y * z * k + x * s, 0,
                         z * x * k + y * s, y * z * k - x * s, z * z * k + c,     0,
                         0,                 0,                 0,                 1};
    glMultMatrixf(r);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    const float r[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
    glMultMatrixf(r);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    const float r[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    glMultMatrixf(r);
}

// Opposite planes must differ, as their distances are divisors. With l = 0 and r = 640, x = 0 maps
// to -1 and x = 640 to 1.
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m[0] = 2.0f / (r - l);
    // The sign is the reverse of standard OpenGL, so y runs downward: t maps to -1 and b to 1. The
    // offset in m[13] is flipped to match.
    m[5] = -2.0f / (t - b);
    m[10] = -2.0f / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = (t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    glMultMatrixf(m);
}

void glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m[0] = 2.0f * n / (r - l);
    m[5] = -2.0f * n / (t - b);
    m[8] = (r + l) / (r - l);
    // Flipped together with m[5], so that the top edge lands at -1 as in glOrtho.
    m[9] = -(t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    // Makes w equal to -z, so the later division by w gives the perspective. A point on the near
    // plane has w = n and ends at depth -1, one on the far plane at 1.
    m[11] = -1.0f;
    m[14] = -2.0f * f * n / (f - n);
    m[15] = 0.0f;
    glMultMatrixf(m);
}

void _setup_matrix() {
    gctx.Matrix[1].is_update = 0;
    // Each matrix falls back to the scene's on its own, so a pushed modelview can be combined with
    // the scene's projection.
    float(*mv)[4] = _gl4zuGetMatrixPtr(GL_MODELVIEW);
    float(*p)[4] = _gl4zuGetMatrixPtr(GL_PROJECTION);
    float(*out)[4] = gctx.ShaderTmp.world_clip_matrix;
    float r[4][4];
    for (int k = 0; k < 4; k++)
        for (int c = 0; c < 4; c++) {
            float s = 0.0f;
            // Modelview comes first in the product, since row vectors pass through the matrices
            // from left to right.
            for (int j = 0; j < 4; j++) s += mv[k][j] * p[j][c];
            r[k][c] = s;
        }
    std::memcpy(out, r, sizeof r);
}

// ---- GS register packet -----------------------------------------------------

void _setup_gs_register() {
    // The whole packet, texture loading included, has to fit in these 1024 bytes. It is written
    // through the uncached address, while the cached one is kept for the DMA request.
    void* buf = BufAlloc(1024);
    sceVif1Packet pk;
    sceVif1PkInit(&pk, static_cast<u_long128*>(EeUncached(buf)));

    const bool tme = (gctx.GsRegPrim >> PRIM_TME) & 1;
    u_long tex0 = 0;
    // The id -1 means no texture and must be ruled out first: as an unsigned number it would pass
    // for a render target below.
    if (tme && gctx.current_tex_id != -1) {
        u_int no = static_cast<u_int>(gctx.current_tex_id);
        // Render-target temporaries already lie in GS memory.
        tex0 = no > 0xFFFFFF ? TexRegTEX0(no) : TexMakeLoadPacketVif1(&pk, no);
    }
    // The texture transfer is placed ahead of the register writes, so the texels are sent before
    // the settings that use them.
    sceVif1PkEnd(&pk, 0);

    sceVif1PkOpenDirectCode(&pk, 0);
    sceVif1PkOpenGifTag(&pk, PkGifTag(u_long{1} << 15 | u_long{1} << 60, 0xE));   // EOP, PACKED, NREG 1: A+D
    if (gctx.color_mask_update) {
        // A set bit in the GS mask blocks writing, the reverse of glColorMask. Switching off only
        // alpha gives 0xFF000000.
        u_int mask = (gctx.color_mask_red ? 0 : 0xFFu) | (gctx.color_mask_green ? 0 : 0xFF00u) |
                     (gctx.color_mask_blue ? 0 : 0xFF0000u) | (gctx.color_mask_alpha ? 0 : 0xFF000000u);
        sceVif1PkAddGsAD(&pk, GS_FRAME_1, gGraphicGetFrameBufferMask(mask));
        // The frame register is sent again only after another glColorMask or a new init.
        gctx.color_mask_update = 0;
    }
    // With texturing off the changed flag is kept, so the binding is sent by the first packet
    // built after texturing is enabled.
    if (tme && gctx.is_texture_changed) {
        gctx.is_texture_changed = 0;
        sceVif1PkAddGsAD(&pk, GS_TEX0_1, tex0);
        if (gctx.is_set_tex_param) {
            // Only GL_CLAMP selects clamping; any other wrap mode repeats. Clamping S alone gives
            // 1, clamping both directions gives 5.
            u_long wms = gctx.tex_params.u_state == static_cast<int>(GL_CLAMP) ? 1 : 0;
            u_long wmt = gctx.tex_params.v_state == static_cast<int>(GL_CLAMP) ? 1 : 0;
            sceVif1PkAddGsAD(&pk, GS_CLAMP_1, wms | wmt << 2);
            // Only GL_LINEAR turns on smoothing, so mipmap filter names count as nearest. Both
            // filters linear give 0x60.
            u_long tex1 = (gctx.tex_params.mag_filter == static_cast<int>(GL_LINEAR) ? 0x20 : 0) |
                          (gctx.tex_params.min_filter == static_cast<int>(GL_LINEAR) ? 0x40 : 0);
            sceVif1PkAddGsAD(&pk, GS_TEX1_1, tex1);
        } else {
            sceVif1PkAddGsAD(&pk, GS_CLAMP_1, 0);
        }
    }
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, gctx.GsRegAlpha);
    // With depth test off the Z function still applies; only Z writes stop.
    u_int zoff = gctx.enable_depth_test ? 1u - gctx.depth_mask : 1u;
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(zoff));
    sceVif1PkAddGsAD(&pk, GS_TEST_1, gctx.GsRegTest);
    if ((gctx.GsRegPrim >> PRIM_FGE) & 1) {
        const zuFVec& c = zu_scene_global_work.current->fog_col;
        // Each component is cut to its low 8 bits rather than clamped, so the scene's fog colour
        // has to lie within 0 to 255; 256 would turn into 0.
        u_long col = static_cast<u_long>(Vu0Ftoi(c.x) & 0xFF) | static_cast<u_long>(Vu0Ftoi(c.y) & 0xFF) << 8 |
                     static_cast<u_long>(Vu0Ftoi(c.z) & 0xFF) << 16;
        sceVif1PkAddGsAD(&pk, GS_FOGCOL, col);
    }
    sceVif1PkCloseGifTag(&pk);
    sceVif1PkCloseDirectCode(&pk);
    sceVif1PkTerminate(&pk);
    // Must come after the packet is complete and before it is queued, so that the DMA reads
    // finished data from memory.
    SyncDCache(buf, static_cast<char*>(buf) + 1024);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, buf, 1);
}
