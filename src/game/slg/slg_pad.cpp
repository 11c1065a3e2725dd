/*
 * Turns d-pad bits or the left stick into directions on the grid by running them through the
 * camera's rotation and snapping the result to the grid axes. The d-pad path normalises the turned
 * vector and compares its parts, while the stick path uses the raw deflection and so has a dead
 * zone. Grid directions 0 to 3 are made from the d-pad result.
 */
#include "src/game/slg/slg_pad.h"

#include <cmath>

#include "src/game/sys/g_pad.h"
#include "src/map3d/m3_view.h"
#include "zu/zu_vector.h"

namespace {

constexpr u16 PAD_UP = 0x1000;
constexpr u16 PAD_RIGHT = 0x2000;
constexpr u16 PAD_DOWN = 0x4000;
constexpr u16 PAD_LEFT = 0x8000;
constexpr float DIR_EPS = 5e-06f;

// x·R0 + z·R2 of the camera rotation: the pad's plane turned onto the grid.
void rotate(float x, float z, float* rx, float* rz) {
    const zuMat* r = CameraMatrixR();
    *rx = x * r->m[0][0] + z * r->m[2][0];
    *rz = x * r->m[0][2] + z * r->m[2][2];
}

}  // namespace

u16 SlgPad_ConvertCameraDir(u16 pad) {
    const u16 kept = static_cast<u16>(pad & 0x0FFF);
    float x = 0.0f, z = 0.0f;
    if (pad & PAD_RIGHT)
        x = 1.0f;
    else if (pad & PAD_LEFT)
        x = -1.0f;
    if (pad & PAD_UP)
        z = 1.0f;
    else if (pad & PAD_DOWN)
        z = -1.0f;
    // Opposite keys cannot cancel out above, so this means no direction key was pressed.
    if (std::fabs(x) <= DIR_EPS && std::fabs(z) <= DIR_EPS) return kept;

    const zuMat* m = CameraMatrixR();
    float r[3];
    for (int i = 0; i < 3; i++) r[i] = x * m->m[0][i] + z * m->m[2][i];
    // The vertical part counts in the length though it is dropped afterwards. Up and right with an
    // unturned camera give 0.707 on both axes, so both bits are set; with the camera turned by 45
    // degrees one axis carries it all and one bit remains.
    const float len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (len > 0.0f)
        for (float& c : r) c /= len;
    const float rx = r[0], rz = r[2];

    u16 dir = 0;
    if (std::fabs(x) <= DIR_EPS || std::fabs(z) <= DIR_EPS) {
        // One direction: the dominant grid axis wins, a tie going to x.
        if (std::fabs(rz) <= std::fabs(rx))
            dir = rx > 0.0f ? PAD_RIGHT : PAD_LEFT;
        else
            dir = rz > 0.0f ? PAD_UP : PAD_DOWN;
    } else {
        // A diagonal: each axis carrying at least half the length adds its bit.
        if (std::fabs(rx) >= 0.5f) dir |= rx > 0.0f ? PAD_RIGHT : PAD_LEFT;
        if (std::fabs(rz) >= 0.5f) dir |= rz > 0.0f ? PAD_UP : PAD_DOWN;
    }
    return static_cast<u16>(kept | dir);
}

u16 SlgPad_ConvertCameraDir_Stick() {
    // The signs run opposite to the d-pad's, so below a negative result means right or up.
    const float vx = -gPadLStickX(0);
    const float vz = gPadLStickY(0);
    if (std::fabs(vx) <= DIR_EPS && std::fabs(vz) <= DIR_EPS) return 0;
    float rx, rz;
    rotate(vx, vz, &rx, &rz);
    const float ax = std::fabs(rx), az = std::fabs(rz);
    u16 dir = 0;
    // Parts of 0.9 and 0.3 differ by 0.6, so the larger wins alone; 0.7 and 0.6 give a diagonal;
    // 0.2 and 0.1 give nothing.
    if (std::fabs(ax - az) >= 0.25f) {
        if (az <= ax)
            dir = rx < 0.0f ? PAD_RIGHT : PAD_LEFT;
        else
            dir = rz < 0.0f ? PAD_UP : PAD_DOWN;
    } else {
        // Near a diagonal both axes may count.
        if (rx < -0.25f)
            dir |= PAD_RIGHT;
        else if (rx > 0.25f)
            dir |= PAD_LEFT;
        if (rz < -0.25f)
            dir |= PAD_UP;
        else if (rz > 0.25f)
            dir |= PAD_DOWN;
    }
    return dir;
}

s8 SlgPad_GetDir(int pad_) {
    const u16 b = SlgPad_ConvertCameraDir(static_cast<u16>(pad_ & 0xFFFF));
    // Up and down are tested first, so a diagonal counts as its vertical part.
    if (b & PAD_UP) return 0;
    if (b & PAD_DOWN) return 1;
    if (b & PAD_RIGHT) return 3;
    if (b & PAD_LEFT) return 2;
    return -1;
}
