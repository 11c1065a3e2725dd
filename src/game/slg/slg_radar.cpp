/*
 * Draws a turned plan of the battle grid around the cursor, with coloured cells, unit faces and HP
 * gauges, and opens or closes it by scaling. All parts share the one s_Work record. SlgRadar_Exec
 * runs as a main task: it eases the scroll point, advances the state (0 at rest, 1 opening, 2
 * closing) and queues SlgRadar_Draw for the frames that show the radar. The display flag calls
 * only start a transition through open_close, and Exec ends it. SlgRadar_Init must come first,
 * since zoom divides by the cell size it sets.
 */
#include "src/game/slg/slg_radar.h"

#include <cmath>
#include <cstring>

#include "src/game/g_draw.h"
#include "src/game/g_exec.h"
#include "src/game/g_sound.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_map.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_task.h"
#include "src/gl/gl4zu.h"
#include "src/gl/gl4zu_prim.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_fake.h"

namespace {

// is_disp becomes 1 only when an opening has run its time, so it still reads 0 during the opening;
// state tells whether a transition is running.
SlgRadarWork s_Work;

constexpr float kPi = 3.14159265358979f;
// The transition values belong together: 1 / 0.35 = 2.85714 takes the scale through its whole
// range in one transition, and 4 pi x 0.35 = 4.39823 brings rot_offset from here to about 0.
// Change one and the others must follow.
constexpr float kOpenRot = -4.39823f;
constexpr float kTransitionTime = 0.35f;
constexpr float kScaleSpeed = 2.85714f;
constexpr float kRotSpeed = 4.0f * kPi;
constexpr float kBlinkSpeed = 9.42478f;
constexpr int kRadarSE = 138;
constexpr int kBattleModeTurns = 1;
constexpr float kDepth = -65535.0f;
constexpr float kScreenHalfW = 320.0f, kScreenHalfH = 248.864f;

// Cell size by camera mode (size.0) and the colours by attribute (colors.1).
const float kCellSize[3] = {48.0f, 32.0f, 16.0f};
const float kAttrColor[6][4] = {
    {0.0f, 0.0f, 0.0f, 0.0f},  {0.85f, 0.25f, 0.1f, 1.0f}, {0.6f, 1.0f, 0.7f, 1.0f},
    {0.8f, 0.8f, 0.5f, 1.0f},  {0.5f, 0.3f, 0.9f, 1.0f},   {0.0f, 1.0f, 1.0f, 1.0f},
};

// The cell size the camera mode asks for (its size x 1.41421, truncated).
float target_size() {
    // The three modes give 67, 45 and 22 (48 x 1.41421 = 67.88, cut to 67). A mode outside the
    // table counts as 1.
    int mode = SlgCamera_GetDistMode();
    if (mode < 0 || mode > 2) mode = 1;
    return static_cast<float>(static_cast<int>(kCellSize[mode] * 1.41421f));
}

SLGGRID_POS cursor_cell() {
    const SLGGRID_POS* c = SlgCursor_GetPos();
    return c ? *c : SLGGRID_POS{0, 0};
}

// The centre of a cell in map units, where cells repeat every rect_size + grid_margin. With size
// 45 and margin 2, column 3 lies at 3 x 47 + 22.5 = 163.5. Exec sets it anew every battle frame,
// and zoom does so when the size changes.
void set_scroll_target(const SLGGRID_POS& c) {
    const float p = s_Work.rect_size + static_cast<float>(s_Work.grid_margin);
    s_Work.scroll_target_y = c.v * p + s_Work.rect_size / 2.0f;
    s_Work.scroll_target_x = c.h * p + s_Work.rect_size / 2.0f;
}

void pause_scene(bool pause) {
    if (pause) {
        gExecPause();
        gDraw3DPause();
    } else {
        // Resuming undoes the two pauses in reverse order.
        gDraw3DStart();
        gExecStart();
    }
}

void open_close(bool open, bool forced) {
    if (open) {
        // A forced change keeps the current scale and angle, so a half-open radar starts closing
        // from the size it has reached.
        if (!forced) {
            s_Work.rot_offset = kOpenRot;
            s_Work.scale = 0.0f;
        }
        s_Work.state = 1;
        pause_scene(true);
    } else {
        if (!forced) {
            s_Work.rot_offset = 0.0f;
            s_Work.scale = 1.0f;
        }
        s_Work.state = 2;
        // The scene resumes when the closing starts, not when it ends, so it already runs while
        // the radar shrinks.
        pause_scene(false);
    }
    // An unforced change starts only at rest, where past_time is already 0. A forced one can cut
    // into a running transition and has to restart the clock.
    if (forced) s_Work.past_time = 0.0f;
    gSoundSECall(kRadarSE);
    SlgMap_SetGridDispSwitch(open ? 1 : 0);
}

// Eases rect_size towards the camera mode's size, scaling the scroll point
// about the cursor cell so the map zooms around it.
void zoom() {
    const float target = target_size();
    const float old = s_Work.rect_size;
    if (old == target) return;
    // A fifth of the gap alone would only creep up on the target, so a fixed step is added and the
    // result is cut at the target. From 64 towards 45 the first part gives 60.2. Reaching the
    // target exactly is what lets the equality test above end the zoom.
    float now = old + (target - old) * 0.2f;
    const float step = 8.0f * gGetDT();
    now += target > old ? step : -step;
    if ((target > old && now > target) || (target < old && now < target)) now = target;
    const SLGGRID_POS c = cursor_cell();
    const float r = now / old;
    const float m = static_cast<float>(s_Work.grid_margin);
    s_Work.rect_size = now;
    set_scroll_target(c);
    // Only the part of the scroll made of cell sizes may be scaled: half a cell and the margins,
    // which stay fixed, are taken off first and put back for the new size. At the centre of row 3
    // with size 64 and margin 2, 230 - 32 - 6 = 192 = 3 x 64, which becomes 3 x now.
    s_Work.scroll_y = (s_Work.scroll_y - old / 2.0f - c.v * m) * r + now / 2.0f + c.v * m;
    s_Work.scroll_x = (s_Work.scroll_x - old / 2.0f - c.h * m) * r + now / 2.0f + c.h * m;
}

void square(float x0, float y0, float x1, float y1) {
    // Many squares share one triangle strip, so the first two corners go through the kc call and
    // the last two through the plain one. Four plain vertices would also draw triangles joining
    // each square to the one before. Keep this corner order.
    glVertex3fkc(x0, y0, kDepth);
    glVertex3fkc(x0, y1, kDepth);
    glVertex3f(x1, y0, kDepth);
    glVertex3f(x1, y1, kDepth);
}

void cell_colour(int kind, int attr, float* out) {
    // Attributes 1 to 5 win over the kind of ground; other values fall through to a translucent
    // grey, which is black for kinds not named below. Row 0 of the table is therefore never read.
    if (attr > 0 && attr < 6) {
        std::memcpy(out, kAttrColor[attr], sizeof(float) * 4);
        return;
    }
    float g = 0.0f;
    if (kind == SLG_MAP_TYPE_WATER || kind == SLG_MAP_TYPE_SKY)
        g = 0.2f;
    else if (kind == SLG_MAP_TYPE_PATH2 || kind == SLG_MAP_TYPE_PATH)
        g = 0.4f;
    out[0] = out[1] = out[2] = g;
    out[3] = 0.6f;
}

void gauge_textures(int unit_type, int* plate, int* bar) {
    if (unit_type == 1 || unit_type == 3) {
        *plate = 17633;
        *bar = 17638;
    } else if (unit_type == 2) {
        *plate = 17640;
        *bar = 17641;
    } else {
        *plate = 17634;
        *bar = 17639;
    }
}

// Opens its own glBegin, so it must not be called inside another one. u1 and v1 are the far edges
// of the part of the texture used.
void textured_quad(float x0, float y0, float x1, float y1, float u1, float v1) {
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x0, y0, kDepth);
    glTexCoord2f(0.0f, v1);
    glVertex3f(x0, y1, kDepth);
    glTexCoord2f(u1, 0.0f);
    glVertex3f(x1, y0, kDepth);
    glTexCoord2f(u1, v1);
    glVertex3f(x1, y1, kDepth);
    glEnd();
}

void draw_unit(int unit, int v, int h, float f, bool gauge, float yaw_deg, GLuint face_list) {
    const float c = s_Work.rect_size;
    const float p = c + static_cast<float>(s_Work.grid_margin);
    // f is the picture's width in cells; the centre lies half that width in from the corner of
    // cell (v, h).
    const float tx = h * p + c * f / 2.0f, ty = v * p + c * f / 2.0f;
    const int face = SlgData_GetFaceTexID(SlgUnit_GetCharaID(unit, 0), 0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(face));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glPushMatrix();
    glTranslatef(tx, ty, 0.0f);
    // Undoes the map's turn of -yaw_deg about the unit's own centre, so faces and gauges stay
    // upright on the screen.
    glRotatef(yaw_deg, 0.0f, 0.0f, 1.0f);
    // A face whose picture is not loaded is left out: drawn, it would show
    // whatever the video memory at the default texture register holds.
    if (face >= 0 && TexAddress(TexFakeApplyT(static_cast<u_int>(face)))) {
        glPushMatrix();
        // 0.707 is about 1 / sqrt(2): the diagonal of the shrunken face equals the cell size, so
        // its corners stay within the cell at any angle. The inner push keeps this scale away from
        // the gauge.
        glScalef(f * 0.707f, f * 0.707f, 1.0f);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glCallList(face_list);
        glPopMatrix();
    }
    if (gauge) {
        int plate = 0, bar = 0;
        gauge_textures(SlgUnit_GetUnitType(unit), &plate, &bar);
        const int max_hp = SlgUnit_GetMaxHP(unit);
        // A maximum of 0 gives an empty gauge instead of a division by zero.
        const float rate = max_hp > 0 ? static_cast<float>(SlgUnit_GetHP(unit)) / static_cast<float>(max_hp) : 0.0f;
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(plate));
        textured_quad(-0.5f * c, 0.3f * c, 0.51f * c, 0.51f * c, 0.9921875f, 0.75f);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bar));
        const float x0 = -0.49f * 0.875f * c;
        // The bar's width and its texture edge both follow the rate, so the picture is cut off
        // rather than squeezed. With 30 of 40 HP the width is 0.65625c + c / 64; the last term
        // leaves a sliver even at rate 0.
        textured_quad(x0, 0.37f * c, x0 + 0.875f * c * rate + c / 64.0f, 0.44f * c, rate * 0.8671875f, 0.4375f);
    }
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
}

void queue_draw() { gTaskAdd1(2, 4, SlgRadar_Draw, nullptr); }

// Advances an opening or closing; true once it has run its time.
bool transition_over(float dt) {
    s_Work.past_time += dt;
    s_Work.rot_offset += kRotSpeed * dt;
    return s_Work.past_time > kTransitionTime;
}

}  // namespace

void SlgRadar_Init() {
    std::memset(static_cast<void*>(&s_Work), 0, sizeof(s_Work));
    // Must not be 0, because zoom divides by the old size. 64 is none of the three target sizes,
    // so the first draw starts easing at once.
    s_Work.rect_size = 64.0f;
    s_Work.grid_margin = 2;
    SlgTask_AddTaskMain(SLG_RADAR_TASK_PRIORITY, SlgRadar_Exec, nullptr, "SlgRadar_Exec");
}

void SlgRadar_Quit() {
    s_Work.past_time = 0.0f;
    s_Work.state = 0;
    s_Work.is_disp = 0;
}

int SlgRadar_Exec(void*) {
    // Outside this mode the scroll, the transition and the blink all stand still, and no draw is
    // queued.
    if (SlgGame_GetMode() != kBattleModeTurns) return 0;
    const float dt = gGetDT();
    const SLGGRID_POS c = cursor_cell();
    set_scroll_target(c);
    // Moves a quarter of the remaining way when gGetTR() is 1: 80 units off becomes 60, then 45.
    const float k = 0.25f * gGetTR();
    s_Work.scroll_x += (s_Work.scroll_target_x - s_Work.scroll_x) * k;
    s_Work.scroll_y += (s_Work.scroll_target_y - s_Work.scroll_y) * k;
    if (s_Work.state == 1) {
        if (transition_over(dt)) {
            s_Work.is_disp = 1;
            // The next unforced opening or closing relies on finding the clock at 0.
            s_Work.past_time = 0.0f;
            s_Work.scale = 1.0f;
            s_Work.state = 0;
            s_Work.rot_offset = 0.0f;
        } else {
            s_Work.scale += kScaleSpeed * dt;
            if (s_Work.scale > 1.0f) s_Work.scale = 1.0f;
        }
        queue_draw();
    } else if (s_Work.state == 2) {
        // The frame that ends the closing queues no draw, unlike the one that ends the opening.
        if (transition_over(dt)) {
            s_Work.past_time = 0.0f;
            s_Work.is_disp = 0;
            s_Work.state = 0;
        } else {
            s_Work.scale -= kScaleSpeed * dt;
            if (s_Work.scale < 0.0f) s_Work.scale = 0.0f;
            queue_draw();
        }
    } else if (s_Work.is_disp) {
        queue_draw();
    }
    s_Work.cursor_rad += dt * kBlinkSpeed;
    // Taking off a full turn leaves the cosine unchanged, so the blink does not jump and the angle
    // stays small.
    if (s_Work.cursor_rad > kPi) s_Work.cursor_rad -= 2.0f * kPi;
    return 0;
}

void SlgRadar_SetDisplayFlag(int true_or_false) {
    // A request made during a transition is dropped, not kept for later.
    if (s_Work.state != 0) return;
    const bool open = true_or_false != 0;
    if (open == (s_Work.is_disp != 0)) return;
    open_close(open, false);
}

void SlgRadar_ForceDisplayFlag(int true_or_false) {
    if (!true_or_false) {
        // The state test is needed as well, since is_disp is still 0 during an opening; without it
        // an opening could not be cut short.
        if (s_Work.is_disp || s_Work.state != 0) open_close(false, true);
    } else if (!s_Work.is_disp) {
        open_close(true, true);
    }
}

int SlgRadar_GetDisplayFlag() { return s_Work.is_disp; }

void SlgRadar_SetScrollTarget(float target_x, float target_y) {
    s_Work.scroll_target_x = target_x;
    s_Work.scroll_target_y = target_y;
}

int SlgRadar_Draw(void*) {
    // Comes first because it changes rect_size and the scroll point, which everything below uses.
    zoom();
    const float c = s_Work.rect_size;
    const float m = static_cast<float>(s_Work.grid_margin);
    const float p = c + m;
    const SLGGRID_POS cur = cursor_cell();

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Puts the origin in the middle of the screen with y growing downwards; kDepth lies on the far
    // plane of this range.
    glOrtho(-kScreenHalfW, kScreenHalfW, kScreenHalfH, -kScreenHalfH, 1.0, 65535.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // Depth test off stops only the Z writes in this GL layer, and while the
    // radar shows, the Z buffer's memory holds the frozen picture: the
    // radar, at the far plane, is drawn without a Z comparison.
    glDepthFunc(GL_ALWAYS);

    // Both spans reach the screen's half-diagonal, so the turned map fills it.
    const int span_v = static_cast<int>(224.0f / p * 1.74379f) + 2;
    const int span_h = static_cast<int>(320.0f / p * 1.22066f) + 2;
    // With cells of 45 and margin 2 the spans are 390.6 / 47 = 8, plus 2, so 10 cells each way
    // from the cursor, cut to the grid.
    const int v0 = cur.v - span_v < 0 ? 0 : cur.v - span_v;
    const int h0 = cur.h - span_h < 0 ? 0 : cur.h - span_h;
    int v1 = cur.v + span_v, h1 = cur.h + span_h;
    if (v1 > SlgGrid_GetNumsV() - 1) v1 = SlgGrid_GetNumsV() - 1;
    if (h1 > SlgGrid_GetNumsH() - 1) h1 = SlgGrid_GetNumsH() - 1;

    // The face square.
    const GLuint face_list = glGenLists(1);
    // Built anew in each draw because the cell size changes while zooming; it must live until the
    // last draw_unit call.
    glNewList(face_list, GL_COMPILE);
    textured_quad(-c / 2.0f, -c / 2.0f, c / 2.0f, c / 2.0f, 1.0f, 1.0f);
    glEndList();

    // Backdrop.
    glBegin(GL_TRIANGLE_STRIP);
    // Drawn before the map's transforms, so it neither turns nor scales. The root makes it darken
    // early: at scale 0.25 the alpha is already 0.3 of 0.6.
    glColor4f(0.25f, 0.25f, 0.25f, 0.6f * std::sqrt(s_Work.scale));
    square(-kScreenHalfW, -kScreenHalfH, kScreenHalfW, kScreenHalfH);
    glEnd();

    const zuMat* cam = CameraMatrixR();
    const float yaw_deg = cam ? std::atan2(cam->v[2].x, cam->v[2].z) * (180.0f / kPi) : 0.0f;
    // The calls apply to a point in reverse order: the scroll point moves to the screen centre,
    // then the map is scaled, then turned. In another order it would not turn about the point in
    // view.
    glRotatef(-yaw_deg, 0.0f, 0.0f, 1.0f);
    glScalef(s_Work.scale, s_Work.scale, 1.0f);
    glTranslatef(-s_Work.scroll_x, -s_Work.scroll_y, 0.0f);

    // Cells, all in one strip.
    const float side = c - m / 2.0f;
    glBegin(GL_TRIANGLE_STRIP);
    for (int v = v0; v <= v1; v++) {
        for (int h = h0; h <= h1; h++) {
            // The bounds are already cut to the grid; the narrowing to s8 needs a grid of at most
            // 128 cells a side.
            const SLGGRID_POS pos{static_cast<s8>(v), static_cast<s8>(h)};
            const int kind = SlgGrid_GetGridKind(&pos);
            const int attr = SlgGrid_GetGridAttribute(&pos);
            // Empty and event cells are left as bare backdrop unless they carry an attribute.
            if (kind == SLG_MAP_TYPE_NONE && attr == 0) continue;
            if (attr == 0 && kind == SLG_MAP_TYPE_EVENT) continue;
            float col[4];
            cell_colour(kind, attr, col);
            glColor4fv(col);
            square(h * p, v * p, h * p + side, v * p + side);
        }
    }
    glEnd();

    // Cursor.
    glBegin(GL_TRIANGLE_STRIP);
    // The alpha swings between 0.1 and 0.9, so the cursor never vanishes.
    glColor4f(1.0f, 1.0f, 1.0f, std::cos(s_Work.cursor_rad) * 0.4f + 0.5f);
    square(cur.h * p, cur.v * p, cur.h * p + c, cur.v * p + c);
    glEnd();

    // Units.
    for (int v = v0; v <= v1; v++) {
        for (int h = h0; h <= h1; h++) {
            const SLGGRID_POS pos{static_cast<s8>(v), static_cast<s8>(h)};
            const int unit = SlgUnit_GetUnitIndex(&pos);
            if (unit < 0) continue;
            SLGGRID_POS own{};
            SlgUnit_GetPos(unit, &own);
            // One unit can be found at several cells. Size 1 is drawn once, two cells wide, from
            // its own position; sizes other than 0 and 1 show a face in each cell but a gauge only
            // at their own.
            const bool at_own = own.v == v && own.h == h;
            switch (SlgUnit_GetUnitSize(unit)) {
            case 0: draw_unit(unit, v, h, 1.0f, true, yaw_deg, face_list); break;
            case 1:
                if (at_own) draw_unit(unit, v, h, 2.0f, true, yaw_deg, face_list);
                break;
            default: draw_unit(unit, v, h, 1.0f, at_own, yaw_deg, face_list); break;
            }
        }
    }

    glShadeModel(GL_SMOOTH);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal depth: nearer or equal Z, as the GS's Z grows toward
    // the viewer.
    glDepthFunc(GL_GEQUAL);
    // Each stack is popped under its own matrix mode, to match the two pushes at the start.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDeleteLists(face_list, 1);
    return 1;
}
