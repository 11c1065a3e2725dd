/*
 * Answers the radar's questions about the battle, the grid and the units from one shared object,
 * and records there the pauses, queued tasks and drawing calls that the radar makes. A test fills
 * the maps, runs the radar and then reads the records. Drawing state carries over from call to
 * call: the last colour set goes into the next square opened, and the scale in force goes into the
 * next face.
 */
#include "tests/src/game/slg/camera/radar_fakes.h"

#include <cstring>

#include "src/game/g_draw.h"
#include "src/game/g_exec.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_map.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/sys/g_task.h"
#include "src/gl/gl4zu.h"
#include "src/gl/gl4zu_prim.h"
#include "src/sys/s_tex.h"
#include "tests/support/wrap_real.h"

namespace radarfake {
// One object serves all the fakes; assigning a fresh Radar to it clears scripts, records and
// drawing state together.
Radar radar;
}

using radarfake::radar;

namespace {
// A cell missing from the map gives dflt: 0 for an attribute, -1 for no unit. Using find keeps the
// lookup from adding cells to the script.
int At(const std::map<std::pair<int, int>, int>& m, const SLGGRID_POS* p, int dflt) {
    const auto it = m.find({p->v, p->h});
    return it == m.end() ? dflt : it->second;
}
int Of(const std::map<int, int>& m, int k, int dflt) {
    const auto it = m.find(k);
    return it == m.end() ? dflt : it->second;
}
// Turns the vertices of a strip into squares. The first kc vertex after a plain one opens a square
// with the colour in force, a second kc vertex in a row adds nothing, and each plain vertex
// overwrites the far corner, so the last one stands. For example, kc (0, 0), kc (0, 44), plain
// (44, 0), plain (44, 44) give one square from (0, 0) to (44, 44). Plain vertices with no kc
// vertex since glBegin are ignored.
void Vertex(float x, float y, bool kc) {
    if (kc && !radar.in_kc) {
        radarfake::Square s{x, y, x, y, {}};
        std::memcpy(s.rgba, radar.colour, sizeof s.rgba);
        radar.squares.push_back(s);
    } else if (!kc && radar.open) {
        radar.squares.back().x1 = x;
        radar.squares.back().y1 = y;
    }
    if (kc) radar.open = true;
    radar.in_kc = kc;
}
}  // namespace

// The names listed here match the __wrap_ functions below one for one; keep the two in step.
TEST_WRAP_REAL(gExecPause);
TEST_WRAP_REAL(gExecStart);
TEST_WRAP_REAL(gDraw3DPause);
TEST_WRAP_REAL(gDraw3DStart);
TEST_WRAP_REAL(gTaskAdd1);
TEST_WRAP_REAL(SlgGame_GetMode);
TEST_WRAP_REAL(SlgGrid_GetNumsV);
TEST_WRAP_REAL(SlgGrid_GetNumsH);
TEST_WRAP_REAL(SlgGrid_GetGridAttribute);
TEST_WRAP_REAL(SlgMap_SetGridDispSwitch);
TEST_WRAP_REAL(SlgCamera_GetDistMode);
TEST_WRAP_REAL(SlgUnit_GetUnitIndex);
TEST_WRAP_REAL(SlgUnit_GetPos);
TEST_WRAP_REAL(SlgUnit_GetUnitSize);
TEST_WRAP_REAL(SlgUnit_GetUnitType);
TEST_WRAP_REAL(SlgUnit_GetHP);
TEST_WRAP_REAL(SlgUnit_GetMaxHP);
TEST_WRAP_REAL(glCallList);
TEST_WRAP_REAL(glColor4fv);
TEST_WRAP_REAL(glColor4f);
TEST_WRAP_REAL(glVertex3f);
TEST_WRAP_REAL(glVertex3fkc);
TEST_WRAP_REAL(glBindTexture);
TEST_WRAP_REAL(glScalef);
TEST_WRAP_REAL(glPushMatrix);
TEST_WRAP_REAL(glPopMatrix);
TEST_WRAP_REAL(glGenLists);
TEST_WRAP_REAL(glDepthFunc);
TEST_WRAP_REAL(glMatrixMode);
TEST_WRAP_REAL(glShadeModel);
TEST_WRAP_REAL(glTexCoord2f);
TEST_WRAP_REAL(glTranslatef);
TEST_WRAP_REAL(glDeleteLists);
TEST_WRAP_REAL(glLoadIdentity);
TEST_WRAP_REAL(glTexParameteri);
TEST_WRAP_REAL(glEnd);
TEST_WRAP_REAL(glBegin);
TEST_WRAP_REAL(glOrtho);
TEST_WRAP_REAL(glEnable);
TEST_WRAP_REAL(glDisable);
TEST_WRAP_REAL(glEndList);
TEST_WRAP_REAL(glNewList);
TEST_WRAP_REAL(glRotatef);
TEST_WRAP_REAL(SlgData_GetFaceTexID);
TEST_WRAP_REAL(TexAddress);

extern "C" {
// After __wrap_ comes the function's mangled C++ name, parameter types included, so a changed
// parameter list needs a new name here. The extern "C" keeps the compiler from mangling it again.
void __wrap__Z10gExecPausev() { radar.exec_pause++; }
void __wrap__Z10gExecStartv() { radar.exec_start++; }
void __wrap__Z12gDraw3DPausev() { radar.draw_pause++; }
void __wrap__Z12gDraw3DStartv() { radar.draw_start++; }
// The task is counted but not run, so a test that wants the drawing calls SlgRadar_Draw itself.
int __wrap__Z9gTaskAdd1iiPFiPvES_(int, int, int (*)(void*), void*) {
    radar.queued++;
    return 0;
}
int __wrap__Z15SlgGame_GetModev() { return radar.game_mode; }
int __wrap__Z16SlgGrid_GetNumsVv() { return radar.nums_v; }
int __wrap__Z16SlgGrid_GetNumsHv() { return radar.nums_h; }
int __wrap__Z24SlgGrid_GetGridAttributePK11SLGGRID_POS(const SLGGRID_POS* p) { return At(radar.attr, p, 0); }
void __wrap__Z24SlgMap_SetGridDispSwitchi(int on) { radar.grid_switch.push_back(on); }
int __wrap__Z21SlgCamera_GetDistModev() { return radar.dist_mode; }
int __wrap__Z20SlgUnit_GetUnitIndexPK11SLGGRID_POS(const SLGGRID_POS* p) { return At(radar.unit_at, p, -1); }
// Several cells can lead to one unit through unit_at, but the unit has one cell of its own here; a
// unit without an entry gets (-1, -1).
void __wrap__Z14SlgUnit_GetPosiP11SLGGRID_POS(int unit, SLGGRID_POS* gpos) {
    const auto it = radar.own.find(unit);
    *gpos = it == radar.own.end() ? SLGGRID_POS{-1, -1}
                                  : SLGGRID_POS{static_cast<s8>(it->second.first), static_cast<s8>(it->second.second)};
}
int __wrap__Z19SlgUnit_GetUnitSizei(int unit) { return Of(radar.size, unit, 0); }
int __wrap__Z19SlgUnit_GetUnitTypei(int unit) { return Of(radar.type, unit, 0); }
int __wrap__Z13SlgUnit_GetHPi(int) { return 50; }
int __wrap__Z16SlgUnit_GetMaxHPi(int) { return 100; }
// Each list drawn counts as a face, whatever its number. The face of a 2 x 2 unit shows up with
// scale 2 x 0.707.
void __wrap__Z10glCallListj(GLuint) { radar.face_scales.push_back(radar.scale); }
void __wrap__Z10glColor4fvPKf(const GLfloat* v) { std::memcpy(radar.colour, v, sizeof radar.colour); }
void __wrap__Z9glColor4fffff(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    radar.colour[0] = r;
    radar.colour[1] = g;
    radar.colour[2] = b;
    radar.colour[3] = a;
}
void __wrap__Z10glVertex3ffff(GLfloat x, GLfloat y, GLfloat) { Vertex(x, y, false); }
void __wrap__Z12glVertex3fkcfff(GLfloat x, GLfloat y, GLfloat) { Vertex(x, y, true); }
void __wrap__Z13glBindTexturejj(GLenum, GLuint t) { radar.textures.push_back(static_cast<int>(t)); }
// Only the face scale is followed; it is set inside a push and undone by the pop.
void __wrap__Z8glScaleffff(GLfloat x, GLfloat, GLfloat) { radar.scale = x; }
void __wrap__Z12glPushMatrixv() {}
// Goes back to 1 and not to the value before the push, so nested scales are not followed.
void __wrap__Z11glPopMatrixv() { radar.scale = 1.0f; }
// The rest of the GL-like layer draws nothing here.
GLuint __wrap__Z10glGenListsi(GLsizei) { return 1; }
void __wrap__Z11glDepthFuncj(GLenum f) { radar.depth_funcs.push_back(f); }
int __wrap__Z20SlgData_GetFaceTexIDii(int, int) { return radar.face_tex; }
TexHeader* __real__Z10TexAddressj(u_int no);
// The face texture is loaded or not as the test says; others as they are.
TexHeader* __wrap__Z10TexAddressj(u_int no) {
    // Static, so the address stays valid after the return.
    static TexHeader face{};
    if (no == static_cast<u_int>(radar.face_tex)) return radar.face_loaded ? &face : nullptr;
    return __real__Z10TexAddressj(no);
}
void __wrap__Z12glMatrixModej(GLenum) {}
void __wrap__Z12glShadeModelj(GLenum) {}
void __wrap__Z12glTexCoord2fff(GLfloat, GLfloat) {}
void __wrap__Z12glTranslateffff(GLfloat, GLfloat, GLfloat) {}
void __wrap__Z13glDeleteListsji(GLuint, GLsizei) {}
void __wrap__Z14glLoadIdentityv() {}
void __wrap__Z15glTexParameterijji(GLenum, GLenum, GLint) {}
void __wrap__Z5glEndv() { radar.in_kc = false; }
void __wrap__Z7glBeginj(GLenum) {
    // With both flags cleared, the first kc vertex of the new strip opens a square even if the
    // strip before ended on a kc vertex.
    radar.in_kc = false;
    radar.open = false;
}
void __wrap__Z7glOrthoffffff(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {}
void __wrap__Z8glEnablej(GLenum) {}
void __wrap__Z9glDisablej(GLenum) {}
void __wrap__Z9glEndListv() {}
void __wrap__Z9glNewListjj(GLuint, GLenum) {}
void __wrap__Z9glRotatefffff(GLfloat, GLfloat, GLfloat, GLfloat) {}
}
