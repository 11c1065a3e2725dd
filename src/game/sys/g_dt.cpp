/*
 * Turns the vertical blank counter into the game's frame step. gInitRefreshRate comes first, since
 * it sets the refresh rate others divide by and the starting blank count. After that gSetDF, run
 * once per frame, measures the blanks passed, and the getters read the results from the shared
 * work.
 */
#include "src/game/sys/g_dt.h"

#include <bit>

#include "src/sys/s_vsync.h"
#include "zu/graph/zu_graphic.h"

namespace {

const float REFRESH_NTSC = std::bit_cast<float>(0x426FC28Fu);  // 59.94
constexpr float REFRESH_PAL = 50.0f;
constexpr int OMODE_PAL = 3;
// Added to a nonzero frame time so that it never rounds below its frame count.
const float DT_BIAS = std::bit_cast<float>(0x3456BF94u);

struct Work {
    float refresh_rate;
    float real_delta_t;
    // Copy of delta_t that gSetDTZero leaves alone, so gResetDTZero can bring the step back.
    float delta_t0;
    float delta_t;
    int is_pal;
    int ipf;
    int ipf_max;
    u_int prev_vcount;
    int delta_frame;
};

Work d;

void read_output_mode() {
    d.is_pal = zuGraphicOMode() == OMODE_PAL;
    d.refresh_rate = d.is_pal ? REFRESH_PAL : REFRESH_NTSC;
}

}  // namespace

void gInitRefreshRate() {
    read_output_mode();
    d.prev_vcount = VSyncGetCount();
    gSetIPF(1);
    gSetMaxIPF(3);
}

void gSetIPF(int n) {
    d.ipf = n;
    zuGraphicSetIPF(n);
}

void gSetMaxIPF(int n) {
    d.ipf_max = n;
    float t = static_cast<float>(n) / d.refresh_rate;
    if (t < d.delta_t) d.delta_t = d.delta_t0 = t;
}

void gSetDT(float t) { d.delta_t = d.delta_t0 = t; }

// The unsigned difference stays right when the blank counter wraps. Five blanks at 59.94 Hz with
// limits 1 and 3 give a real time of 0.0834 s but a frame count of 3 and a step of 0.05005 s.
void gSetDF() {
    read_output_mode();
    u_int now = VSyncGetCount();
    u_int n = now - d.prev_vcount;
    d.prev_vcount = now;
    d.real_delta_t = static_cast<float>(n) / d.refresh_rate;
    d.ipf = zuGraphicIPF();
    if (n < static_cast<u_int>(d.ipf)) n = static_cast<u_int>(d.ipf);
    if (n > static_cast<u_int>(d.ipf_max)) n = static_cast<u_int>(d.ipf_max);
    d.delta_frame = static_cast<int>(n);
    d.delta_t = d.delta_t0 = static_cast<float>(n) / d.refresh_rate + (n ? DT_BIAS : 0.0f);
}

float gGetRefreshRate() { return d.refresh_rate; }
int gGetIPF() { return d.ipf; }
int gGetMaxIPF() { return d.ipf_max; }
float gGetRealDT() { return d.real_delta_t; }
float gGetDT() { return d.delta_t; }
int gGetDF() { return d.delta_frame; }
float gGetFPS() { return d.delta_t < 0.0001f ? 0.0f : 1.0f / d.delta_t; }
float gGetTR() { return d.delta_t * 29.97f; }

int gGetTtoF(float timer) {
    // Frames count at 59.94 Hz even in PAL mode.
    return static_cast<int>(timer * REFRESH_NTSC / static_cast<float>(d.ipf) + 0.01f);
}

float gGetFtoT(int frame) { return static_cast<float>(frame) * static_cast<float>(d.ipf) / d.refresh_rate; }

void gSetDTZero() { d.delta_t = 0.0f; }
void gResetDTZero() { d.delta_t = d.delta_t0; }
