/*
 * Keeps one heap block of sky state and, from it, moves and draws a cloud, finds the sun's pixel
 * and shows a glow and flare as strong as the open sky around that pixel. gMapSkyInit must run
 * first, since the calls that need the block do nothing useful while s_pWork is null. In a frame,
 * gMapSkyUpdate ages the cloud and fills sort_buf, gMapSkyDraw places the sun and draws the
 * clouds, and gMapSkyCheckZValue draws the glow and queues a Z read-back. That task writes the
 * brightness which a later gMapSkyCheckZValue uses, so the glow trails the picture. Layer colours
 * feed the cloud tint and, with auto fogging on, the fog and clear colour.
 */
#include "src/game/g_map_sky.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_store.h"
#include "src/game/g_draw.h"
#include "src/game/g_map_event.h"
#include "src/game/g_map_light.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/gl/gl4zu.h"
#include "src/gl/gl4zu_prim.h"
#include "src/map3d/light.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_task.h"
#include "zu/graph/zu_graphic.h"
#include "zu/libc/zu_libc.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0.h"

namespace {

constexpr float CLOUD_LIFE = 60.0f;          // seconds before a cloud fades out
// draw_clouds2 has the inverse of this written out as 0.25f, so the two must change together or
// the fades will jump.
constexpr float CLOUD_FADE = 4.0f;           // seconds of a fade in or out
constexpr float CLOUD_RANGE = 100000.0f;     // spread of gMapSkyMakeClouds
// The square of this is 1024, exactly the number of words in tmp_buf. A larger value would make
// the read-back overrun the buffer.
constexpr int SUN_TEST_WIDTH = 32;
constexpr float BRIGHTNESS_MAX = 0.6f;
constexpr u32 OPEN_SKY_DEPTH = 10;           // Z below this is sky: nearer values are larger
constexpr float HALATION_STEP = 1.4882011f;
constexpr float HALATION_SIZE = 800.0f;
constexpr u_long TEST_DEFAULT = 0x5000D;
constexpr u32 D_STAT_VIF1 = 1u << 1 | 1u << 17;   // status bit and mask toggle of channel 1

// Tint of each layer relative to the base colour given to gMapSkySetColor. The horizon row is all
// ones, so that layer holds the base colour itself, while higher layers lose red first and keep
// most blue.
const zuFVec LAYER_FACTOR[MAP_SKY_LAYER_NUM] = {
    {1.0f, 1.0f, 1.0f, 1.0f}, {0.77f, 0.94f, 1.0f, 1.0f}, {0.51f, 0.78f, 0.96f, 1.0f}, {0.0f, 0.24f, 0.6f, 1.0f}};

sky_work* s_pWork;
float s_HalationAngle;

float r1() { return static_cast<float>(std::rand()) * 4.656612873e-10f; }   // 0 to 1
float r2() { return static_cast<float>(std::rand()) * 9.313225746e-10f; }   // 0 to 2

// Without a current scene the range is 0, which puts a newborn cloud straight over the camera.
float far_clip() {
    const zuScene* s = zu_scene_global_work.current;
    return s ? s->far_clip : 0.0f;
}

// Up is negative y here, so the positive height limits are negated: with 4000 and 10000 the result
// lies between -4000 and -10000.
float cloud_height(const sky_work* w) { return -(r1() * (w->fmaxCloudHeight - w->fminCloudHeight) + w->fminCloudHeight); }

// The fog and the clear colour from a horizon colour.
void apply_fog(const zuFVec* c) {
    // Both settings start from the same truncated integers, so distant fog and the cleared
    // background match exactly. A component of 0.5 gives 127.
    const int r = static_cast<int>(c->x * 255.0f), g = static_cast<int>(c->y * 255.0f), b = static_cast<int>(c->z * 255.0f);
    zuSetFogColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
    gSetClearColor(r, g, b, 128);
}

// Refills the single slot only when its cloud is dead, so calling it on every update is harmless.
// The new cloud starts fading in, with a random size, height and whole animation frame.
void random_create_cloud_at_windward(sky_work* w, const zuFVec* camera) {
    _cloud_info& c = w->tblCloud[0];
    if (c.state != CLOUD_STATE_DEAD) return;
    const float R = far_clip();
    zuFVec wind = w->vecWindDirection;
    const float l = std::sqrt(wind.x * wind.x + wind.y * wind.y + wind.z * wind.z);
    // With no wind the vector stays zero instead of being divided by zero, and the cloud is born
    // around the camera.
    if (l > 0.0f) wind.x /= l, wind.y /= l, wind.z /= l;
    // The birth area is a square of side R whose centre lies half of R upwind. For wind (100, 0,
    // 150) the unit x is about 0.555, so with R = 1000 the x offset runs from about -777 to 223.
    c.vecPosition.x = camera->x - wind.x * R * 0.5f + r1() * R - R * 0.5f;
    c.vecPosition.z = camera->z - wind.z * R * 0.5f + r1() * R - R * 0.5f;
    c.vecPosition.y = cloud_height(w);
    c.vecPosition.w = 1.0f;
    c.timePastFromCreate = 0.0f;
    c.width = r1() * 12500.0f + 2500.0f;
    c.state = CLOUD_STATE_TRANSITION_START;
    c.tex_offset = (std::rand() % 32) * 65536;
}

// Ascending y puts the highest cloud first, so for a viewer below, the farthest is drawn before
// the nearer ones.
int compare_height(const void* a, const void* b) {
    const float ya = (*static_cast<_cloud_info* const*>(a))->vecPosition.y;
    const float yb = (*static_cast<_cloud_info* const*>(b))->vecPosition.y;
    return ya < yb ? -1 : ya > yb ? 1 : 0;
}

// Takes a world point to clip space and leaves the divide by w to the caller, because draw_sun
// compares against w undivided while sun_position needs the quotient.
void transform(zuFVec* out, const zuFVec* p) {
    zuFVec v;
    zuVu0ApplyMatrixXYZ1(&v, zuGetWorldViewMatrix(), p);
    v.w = 1.0f;
    // The view-draw matrix takes the point with its own w.
    const zuMat* vd = zuGetViewDrawMatrix();
    zuFVec o;
    o.x = v.x * vd->m[0][0] + v.y * vd->m[1][0] + v.z * vd->m[2][0] + vd->m[3][0];
    o.y = v.x * vd->m[0][1] + v.y * vd->m[1][1] + v.z * vd->m[2][1] + vd->m[3][1];
    o.z = v.x * vd->m[0][2] + v.y * vd->m[1][2] + v.z * vd->m[2][2] + vd->m[3][2];
    o.w = v.x * vd->m[0][3] + v.y * vd->m[1][3] + v.z * vd->m[2][3] + vd->m[3][3];
    *out = o;
}

// Projects the map's first null marker to a pixel. Every path that can't give a usable pixel
// clears is_drawn, which later makes gMapSkyCheckZValue drop the brightness to zero.
void sun_position(sky_work* w) {
    SunOnScreenInfo& s = w->SunOnScreen;
    if (gMapEventGetNumType(MAP_EVENT_TYPE_NULL) <= 0) {
        s.is_drawn = 0;
        return;
    }
    gMapEventGetNullPositionFromIndex(0, &w->vecSunPosition);
    w->vecSunPosition.w = 1.0f;
    zuFVec c;
    transform(&c, &w->vecSunPosition);
    if (c.w == 0.0f) {
        s.is_drawn = 0;
        return;
    }
    const zuFVec d = {c.x / c.w, c.y / c.w, c.z / c.w, 1.0f};
    zuFVec g;
    zuVu0ApplyMatrixXYZ1(&g, zuGetClipScreenMatrix(), &d);
    const int W = gGraphicDrawBufferW(), H = gGraphicDrawBufferH();
    // Screen coordinates are centred on 2048, so that is removed and half the buffer added: 2048
    // on a 640 wide buffer becomes pixel 320.
    const float fx = g.x - 2048.0f + static_cast<float>(W / 2), fy = g.y - 2048.0f + static_cast<float>(H / 2);
    // Converting a huge or NaN float to int is undefined. The test is written as a negated "less
    // than" so that NaN fails it too.
    if (!(std::fabs(fx) < 1.0e9f && std::fabs(fy) < 1.0e9f)) {
        s.is_drawn = 0;
        return;
    }
    s.x = static_cast<int>(fx);
    s.y = static_cast<int>(fy);
    s.width = SUN_TEST_WIDTH;
    // The sun still counts as drawn up to 32 pixels past the left and top edges, so the glow
    // doesn't vanish the moment its centre leaves the screen.
    s.is_drawn = -32 < s.x && s.x < W && -32 < s.y && s.y <= H;
}

// Works out the sun's pixel with the camera roll set to zero for the duration, and puts the roll
// back on the single way out. An early return added here would leave the camera level.
void draw_sun(sky_work* w) {
    const float roll = CameraRoll();
    SetCameraRoll(0.0f);
    // The view call follows each change of roll, here before the matrices are read and at the end
    // once the old roll is back, so the roll and the call belong together.
    CallViewManagerVSync();
    const zuMat* cam = CameraMatrixR();
    zuFVec fwd = cam->v[2];
    fwd.y = 0.0f;
    // The view direction is flattened to the ground plane. Looking straight up or down leaves no
    // length, and the sun then keeps its previous screen data.
    const float l = std::sqrt(fwd.x * fwd.x + fwd.z * fwd.z);
    if (l > 0.0f) {
        const float far = far_clip();
        const zuFVec* pos = CameraPos();
        // A point on the horizon: one far clip distance ahead of the camera at world height 0. Its
        // clip position decides whether the sun data is refreshed at all.
        const zuFVec P = {fwd.x / l * far + pos->x, 0.0f, fwd.z / l * far + pos->z, 1.0f};
        zuFVec c;
        transform(&c, &P);
        const float aspect = static_cast<float>(gGraphicDrawBufferW()) / static_cast<float>(gGraphicDrawBufferH());
        if (-c.w * aspect < c.y) {
            if (!w->bDisplaySun) w->SunOnScreen.is_drawn = 0;
            else sun_position(w);
        }
    }
    SetCameraRoll(roll);
    CallViewManagerVSync();
}

// Adds one horizontal square to a strip the caller has already begun, textured with one cell of a
// sheet 4 cells wide and 16 high. Frame 5 is column 1, row 1, so u0 is 0.25 and v0 is 0.0625.
void cloud_square(float x, float y, float z, float half, int frame, float r, float g, float b, float a) {
    const float u0 = static_cast<float>(frame % 4) * 0.25f;
    const float v0 = static_cast<float>(frame / 4) * 0.0625f;
    // The small inset on each side keeps filtering from picking up texels of the neighbouring
    // cells.
    const float u_lo = u0 + 1.0f / 512.0f, u_hi = u0 + 0.25f - 1.0f / 512.0f;
    const float v_lo = v0 + 1.0f / 1024.0f, v_hi = v0 + 0.0625f - 1.0f / 1024.0f;
    glColor4f(r, g, b, a);
    glTexCoord2f(u_lo, v_lo);
    // The first two vertices go through glVertex3fkc so that no triangle joins this square to the
    // one before it in the same strip.
    glVertex3fkc(x - half, y, z - half);
    glTexCoord2f(u_lo, v_hi);
    glVertex3fkc(x - half, y, z + half);
    glTexCoord2f(u_hi, v_lo);
    glVertex3f(x + half, y, z - half);
    glTexCoord2f(u_hi, v_hi);
    glVertex3f(x + half, y, z + half);
}

// Draws the clouds listed in sort_buf by the last update, each as two overlaid squares that blend
// neighbouring animation frames. It changes shared render state and resets the depth and alpha
// tests at the end.
void draw_clouds2(sky_work* w) {
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glAlphaFunc(GL_GREATER, 0.2f);
    // Pixels with alpha of 0.2 or less still reach the frame buffer but write no depth, so thin
    // cloud leaves nothing for the sun's Z test to count as cover.
    glAlphaFailFunc(GL_ALPHA_FAIL_FB_ONLY_PS2);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, MAP_SKY_CLOUD_TEXTURE);
    glBegin(GL_TRIANGLE_STRIP);
    const int n = w->draw_cloud_num;
    // Each later cloud is a little darker, with the total held to 0.4: 100 clouds would use 0.004
    // instead of 0.005. With n = 0 the comparison fails first, so there is no division by zero.
    const float step = 0.005f * static_cast<float>(n) > 0.4f ? 0.4f / static_cast<float>(n) : 0.005f;
    const float cam_y = CameraPos()->y;
    const zuFVec& h = w->Current.vecLayerColor[MAP_SKY_LAYER_HORIZON];
    for (int i = 0; i < n; i++) {
        const _cloud_info* c = w->sort_buf[i];
        // Only clouds above the camera are drawn, smaller y being higher.
        if (!(c->vecPosition.y < cam_y)) continue;
        const float k = static_cast<float>(i) * step;
        const float r = std::fmax(h.x - k, 0.0f), g = std::fmax(h.y - k, 0.0f), b = std::fmax(h.z - k, 0.0f);
        // The upper 16 bits are the frame and the lower 16 the progress to the next one. A quarter
        // of the way, q is 0.75, giving alphas 0.75 and 0.4375; at the change of frame they meet
        // at 0 and 1, so the animation has no jump.
        const int f = c->tex_offset / 65536;
        const float q = 1.0f - static_cast<float>(c->tex_offset & 0xFFFF) / 65536.0f;
        float a1 = q, a2 = 1.0f - q * q;
        if (c->state == CLOUD_STATE_TRANSITION_START) {
            a1 *= 0.25f * c->timePastFromCreate;
            a2 *= 0.25f * c->timePastFromCreate;
        } else if (c->state == CLOUD_STATE_TRANSITION_END) {
            // Time runs up in this state too, so the remaining time is used: 1 second into the
            // fade leaves a factor of 0.75.
            a1 *= 0.25f * (CLOUD_FADE - c->timePastFromCreate);
            a2 *= 0.25f * (CLOUD_FADE - c->timePastFromCreate);
        }
        cloud_square(c->vecPosition.x, c->vecPosition.y, c->vecPosition.z, c->width, f & 31, r, g, b, a1);
        cloud_square(c->vecPosition.x, c->vecPosition.y, c->vecPosition.z, c->width, (f + 1) & 31, r, g, b, a2);
    }
    glEnd();
    glDepthFunc(GL_GEQUAL);
    glAlphaFunc(GL_GREATER, 0.0f);
    glAlphaFailFunc(GL_ALPHA_FAIL_KEEP_PS2);
    sceVif1Packet pk;
    gDrawPacketOpen(&pk, 1024, 0);
    // The test and Z buffer registers are also written directly in a packet, in addition to the GL
    // calls above.
    sceVif1PkAddGsAD(&pk, GS_TEST_1, TEST_DEFAULT);
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
    gDrawPacketSend(&pk);
}

}  // namespace

// May be called again while the block exists: the block is cleared only when first allocated, and
// later calls reset just the fields set below.
void gMapSkyInit() {
    if (!s_pWork) {
        s_pWork = static_cast<sky_work*>(zuMalloc(static_cast<int>(sizeof(sky_work))));
        std::memset(static_cast<void*>(s_pWork), 0, sizeof(sky_work));
    }
    sky_work* w = s_pWork;
    w->bUpdate = 1;
    w->bAutoFogging = 0;
    w->bDisplaySun = 1;
    w->bForceSunPosition = 1;
    w->fminCloudHeight = 4000.0f;
    w->fmaxCloudHeight = 10000.0f;
    w->SunOnScreen.is_drawn = 0;
    w->SunOnScreen.brightness = 0.0f;
    w->Current.bTexture = 0;
    w->Current.idTextures[0] = w->Current.idTextures[1] = 0;
    zuFVec white = {1.0f, 1.0f, 1.0f, 1.0f};
    // Runs after bAutoFogging is cleared, so filling the layer colours here leaves the fog and
    // clear colour alone.
    gMapSkySetColor(&white);
    // No cloud appears until gMapSkySetCloudNum raises this.
    w->numCloud = 0;
    w->vecWindDirection = {100.0f, 0.0f, 150.0f, 0.0f};
    w->speedCloudAnim = 0;
    w->tblCloud[0].state = CLOUD_STATE_DEAD;
    s_HalationAngle = 0.0f;
    EfctBgFlareInit(&w->flare);
}

void gMapSkyRelease() {
    sky_work* w = s_pWork;
    if (!w) return;
    w->bUpdate = 0;
    EfctBgFlareDestroy(&w->flare);
    // The read-back task may still be queued with the block.
    const bool running = TaskIsRunning();
    // The pause spans both the free and the clearing of the pointer, so a queued task can't look
    // up the block between them. The runner is restarted only if it was running before.
    if (running) TaskPause();
    zuFree(w);
    s_pWork = nullptr;
    if (running) TaskStart();
}

// Moves the cloud through its states: 4 seconds fading in, up to 60 stable, 4 fading out, then
// dead and free for reuse. The timer restarts at each change, so it measures the current state and
// not the whole life.
void gMapSkyUpdate() {
    sky_work* w = s_pWork;
    if (!w || !w->bUpdate) return;
    const float dt = gGetDT();
    const float far = far_clip();
    const zuFVec* cam = CameraPos();
    w->timeLastCreateCloud = 0.0f;
    w->draw_cloud_num = 0;
    _cloud_info& c = w->tblCloud[0];
    if (c.state != CLOUD_STATE_DEAD) {
        c.timePastFromCreate += dt;
        if (c.timePastFromCreate > CLOUD_LIFE) {
            c.state = CLOUD_STATE_TRANSITION_END;
            c.timePastFromCreate = 0.0f;
        } else {
            c.vecPosition.x += w->vecWindDirection.x * dt;
            c.vecPosition.y += w->vecWindDirection.y * dt;
            c.vecPosition.z += w->vecWindDirection.z * dt;
            const float dx = c.vecPosition.x - cam->x, dz = c.vecPosition.z - cam->z;
            // Only a stable cloud is retired for distance, measured on the ground plane. One that
            // is fading in finishes first, which avoids a jump in its alpha.
            if (c.state == CLOUD_STATE_STABLE && std::sqrt(dx * dx + dz * dz) > far) {
                c.state = CLOUD_STATE_TRANSITION_END;
                c.timePastFromCreate = 0.0f;
            }
        }
    }
    if (c.state != CLOUD_STATE_DEAD) w->sort_buf[w->draw_cloud_num++] = &c;
    if (c.state == CLOUD_STATE_TRANSITION_START && c.timePastFromCreate > CLOUD_FADE) {
        c.state = CLOUD_STATE_STABLE;
        c.timePastFromCreate = 0.0f;
    } else if (c.state == CLOUD_STATE_TRANSITION_END && c.timePastFromCreate > CLOUD_FADE) {
        c.state = CLOUD_STATE_DEAD;
        c.timePastFromCreate = 0.0f;
    }
    // The speed is added per update without the time step: 65536 advances one whole frame each
    // update.
    c.tex_offset += w->speedCloudAnim;
    // 0x200000 is 32 frames in 16.16. One subtraction is enough as long as the speed is between 0
    // and one full loop per update.
    if (c.tex_offset > 0x1FFFFF) c.tex_offset -= 0x200000;
    std::qsort(w->sort_buf, static_cast<size_t>(w->draw_cloud_num), sizeof w->sort_buf[0], compare_height);
    // Entries beyond the wanted number are faded out instead of removed. With numCloud at 0 the
    // single cloud is at index 0 and is retired once stable.
    for (int i = w->numCloud; i < w->draw_cloud_num; i++) {
        _cloud_info* e = w->sort_buf[i];
        if (e->state != CLOUD_STATE_STABLE) continue;
        e->state = CLOUD_STATE_TRANSITION_END;
        e->timePastFromCreate = 0.0f;
    }
    // Comes after the state changes, so a cloud that died in this update is replaced at once.
    if (w->numCloud > 0) random_create_cloud_at_windward(w, cam);
    if (w->bAutoFogging) apply_fog(&w->Current.vecLayerColor[MAP_SKY_LAYER_HORIZON]);
}

// draw_sun has to precede the flare update, which takes the pixel it stores. The flare itself is
// rendered later, by gMapSkyCheckZValue.
void gMapSkyDraw() {
    sky_work* w = s_pWork;
    if (!w || !w->bUpdate) return;
    if (LightCheckCallbackFunc apply = gMapLightGetCallbackFunc(MAP_LIGHT_CALLBACKFUNC_DIRECTIONAL_ONLY)) apply(nullptr, nullptr);
    LightUpdateInfoByScene();
    const zuFVec origin = {0.0f, 0.0f, 0.0f, 0.0f};
    LightUpdateInfoByPos(&origin, 250.0f);
    draw_sun(w);
    draw_clouds2(w);
    EfctBgFlareUpdate(&w->flare, w->SunOnScreen.x, w->SunOnScreen.y);
}

// Leaves the sun's screen data and the flare as the last gMapSkyDraw set them.
void gMapSkyDrawCloudOnly() {
    sky_work* w = s_pWork;
    if (!w || !w->bUpdate) return;
    draw_clouds2(w);
}

// Draws the glow with the brightness already known, then queues the read-back that renews it. When
// the sun is off screen, brightness is zeroed directly and no task is queued.
void gMapSkyCheckZValue() {
    sky_work* w = s_pWork;
    if (!w || !w->bUpdate) return;
    SunOnScreenInfo& s = w->SunOnScreen;
    if (!s.is_drawn) {
        s.brightness = 0.0f;
        return;
    }
    const int h = s.width / 2;
    const int W = gGraphicDrawBufferW(), H = gGraphicDrawBufferH();
    // The test square must overlap the buffer. With a width of 32 the sun's x must lie strictly
    // between -16 and W + 16, and y likewise against H.
    if (!(-s.width < s.x - h && s.x - h < W && -s.width < s.y - h && s.y - h < H)) {
        s.brightness = 0.0f;
        return;
    }
    if (s.brightness > 0.0f) {
        gMapSkyDrawHalation();
        EfctBgFlareRender(&w->flare, 0, s.brightness);
    }
    // The buffer layout is copied into the block because the task receives no data of its own.
    w->ZBufferInfo.width = W;
    w->ZBufferInfo.height = H;
    w->ZBufferInfo.zba = zuGraphicZBufferAddress();
    w->ZBufferInfo.zpsm = static_cast<short>(gGraphicGetZpsm());
    TaskAddFlushGif();
    // The two syncs name the channels in opposite order and bracket the read-back, ordering it
    // against the GIF work on both sides. The function has to stay between them.
    TaskAddSync(TASK_CHANNEL_VIF1, TASK_CHANNEL_GIF);
    TaskAddFlushVif1();
    TaskAddFuncP(TASK_CHANNEL_VIF1, gMapSkyCheckZValueTask, nullptr);
    TaskAddSync(TASK_CHANNEL_GIF, TASK_CHANNEL_VIF1);
}

// Reads the Z values in the square around the sun and turns the share of open sky into brightness.
// A timeout or an empty square gives 0.
void gMapSkyCheckZValueTask(void*) {
    // The block is looked up when the task runs: a released sky reads nothing.
    sky_work* w = s_pWork;
    if (!w) return;
    const SunOnScreenInfo& s = w->SunOnScreen;
    const int psm = w->ZBufferInfo.zpsm;
    // Both wide formats are fetched as 0x30, one word per pixel, and masked to 24 bits when
    // counted. The other two handled formats pack two pixels into a word; an unlisted format
    // counts nothing and gives 0.
    const bool wide = psm == 0x30 || psm == 0x31;
    const int h = s.width / 2;
    int x0 = s.x - h, y0 = s.y - h, x1 = x0 + s.width, y1 = y0 + s.width;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > w->ZBufferInfo.width) x1 = w->ZBufferInfo.width;
    if (y1 > w->ZBufferInfo.height) y1 = w->ZBufferInfo.height;
    if (x1 <= x0 || y1 <= y0) {
        w->SunOnScreen.brightness = 0.0f;
        return;
    }
    const int cw = x1 - x0, ch = y1 - y0;
    sceGsStoreImage* sp = static_cast<sceGsStoreImage*>(zuMalloc(static_cast<int>(sizeof(sceGsStoreImage))));
    // The base is passed in units of 64 words and the buffer width in units of 64 pixels, rounded
    // up: 640 becomes 10.
    sceGsSetDefStoreImage(sp, static_cast<short>(w->ZBufferInfo.zba / 64), static_cast<short>((w->ZBufferInfo.width + 63) / 64),
                          static_cast<short>(wide ? 0x30 : psm), static_cast<short>(x0), static_cast<short>(y0),
                          static_cast<short>(cw), static_cast<short>(ch));
    // Writing a 1 clears the status bit but flips the mask bit, so the same write after the
    // transfer restores the mask and clears the status the transfer raised. The second write must
    // happen even when the transfer fails.
    EeDmaStatWrite(D_STAT_VIF1);
    const int rc = sceGsExecStoreImage(sp, w->tmp_buf);
    EeDmaStatWrite(D_STAT_VIF1);
    zuFree(sp);
    if (rc == -1) {
        w->SunOnScreen.brightness = 0.0f;
        zulibc::printf("time out(gMapSkyCheckZValue)\n");
        return;
    }
    int count = 0;
    if (wide) {
        for (int i = 0; i < cw * ch; i++) count += (w->tmp_buf[i] & 0xFFFFFF) < OPEN_SKY_DEPTH;
    } else if (psm == 0x32 || psm == 0x3A) {
        const u16* z = reinterpret_cast<const u16*>(w->tmp_buf);
        for (int i = 0; i < cw * ch; i++) count += z[i] < OPEN_SKY_DEPTH;
    }
    // Divided by the full square, not the clipped part, so the glow weakens as the sun slides off
    // screen. 512 open pixels of 1024 give 0.3.
    w->SunOnScreen.brightness = static_cast<float>(count) / static_cast<float>(s.width * s.width) * BRIGHTNESS_MAX;
}

// Draws the glow as an 800 pixel square centred on the sun, over everything, in a pixel projection
// with y downwards. Both matrices are pushed and popped, and the modelview mode is left current.
void gMapSkyDrawHalation() {
    sky_work* w = s_pWork;
    if (!w) return;
    // The angle moves per call, not per second, and makes the glow flicker slightly: at brightness
    // 0.6 the alpha swings between about 0.351 and 0.369.
    s_HalationAngle += HALATION_STEP;
    if (s_HalationAngle > 3.14159265f) s_HalationAngle -= 6.28318531f;
    const float alpha = w->SunOnScreen.brightness * (std::sin(s_HalationAngle) * 0.015f + 0.6f);
    const float W = static_cast<float>(gGraphicDrawBufferW()), H = static_cast<float>(gGraphicDrawBufferH());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, W, H, 0.0, 1.0, 65535.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_LIGHTING);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, MAP_SKY_HALATION_TEXTURE);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    const float cx = static_cast<float>(w->SunOnScreen.x), cy = static_cast<float>(w->SunOnScreen.y);
    const float half = HALATION_SIZE * 0.5f;
    const float xs[3] = {cx - half, cx, cx + half};
    const float ys[3] = {cy - half, cy, cy + half};
    // The texture holds a quarter of the glow with its centre near 0.01, so running out, in and
    // out again mirrors it on both axes.
    const float ts[3] = {0.99f, 0.01f, 0.99f};
    // Left and right halves, each three rows of the mirrored quarter glow.
    for (int side = 0; side < 2; side++) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int row = 0; row < 3; row++) {
            glTexCoord2f(ts[side], ts[row]);
            if (row == 0) glVertex3fkc(xs[side], ys[row], -1.0f);
            else glVertex3f(xs[side], ys[row], -1.0f);
            glTexCoord2f(ts[side + 1], ts[row]);
            if (row == 0) glVertex3fkc(xs[side + 1], ys[row], -1.0f);
            else glVertex3f(xs[side + 1], ys[row], -1.0f);
        }
        glEnd();
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GEQUAL);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Places the cloud at once around pos, or around the origin when pos is null, replacing whatever
// the slot held. gMapSkySetCloudNum must come first, since a count of 0 places nothing. The height
// ignores pos.
void gMapSkyMakeClouds(zuFVec* pos) {
    sky_work* w = s_pWork;
    if (!w) return;
    const zuFVec at = pos ? *pos : zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < w->numCloud && i < 1; i++) {
        _cloud_info& c = w->tblCloud[i];
        // r2 reaches 2, so the offset covers -100000 to 100000; a draw of 0.5 gives -50000.
        c.vecPosition.x = at.x + r2() * CLOUD_RANGE - CLOUD_RANGE;
        c.vecPosition.z = at.z + r2() * CLOUD_RANGE - CLOUD_RANGE;
        c.vecPosition.y = cloud_height(w);
        c.vecPosition.w = 1.0f;
        c.timePastFromCreate = 0.0f;
        c.width = r1() * 12500.0f + 5000.0f;
        c.tex_offset = (std::rand() % 32) * 65536;
        c.state = CLOUD_STATE_STABLE;
        // The cloud starts stable, without a fade in, and with a random age of up to 20 seconds,
        // leaving at least about 40 of its 60.
        c.timePastFromCreate = r1() * 19.999998f;
    }
}

// Derives all layers from one base colour: grey 0.5 gives the top layer (0, 0.12, 0.3). Without a
// block the fog and clear colour are still set, as there is no auto fogging flag to consult.
void gMapSkySetColor(zuFVec* color) {
    sky_work* w = s_pWork;
    if (!w) {
        zulibc::printf("Warning : Not created sky object(%s)\n", "gMapSkySetColor");
        apply_fog(color);
        return;
    }
    for (int l = 0; l < MAP_SKY_LAYER_NUM; l++) {
        zuFVec& c = w->Current.vecLayerColor[l];
        c.x = color->x * LAYER_FACTOR[l].x;
        c.y = color->y * LAYER_FACTOR[l].y;
        c.z = color->z * LAYER_FACTOR[l].z;
        c.w = color->w * LAYER_FACTOR[l].w;
    }
    // Cleared when the layers come from one colour, set by gMapSkySetLayerColor when a layer is
    // given its own.
    w->bSkyColorHighDetail = 0;
    if (w->bAutoFogging) apply_fog(&w->Current.vecLayerColor[MAP_SKY_LAYER_HORIZON]);
}

// Leaves the caller's colour untouched when there is no block, so it should be initialised
// beforehand.
void gMapSkyGetColor(zuFVec* color) {
    if (s_pWork) *color = s_pWork->Current.vecLayerColor[MAP_SKY_LAYER_HORIZON];
}

void gMapSkySetLayerColor(int layer, zuFVec* color) {
    sky_work* w = s_pWork;
    if (!w) {
        zulibc::printf("Warning : Not created sky object(%s)\n", "gMapSkySetLayerColor");
        if (layer == MAP_SKY_LAYER_HORIZON) apply_fog(color);
        return;
    }
    if (layer < 0 || layer >= MAP_SKY_LAYER_NUM) return;
    w->Current.vecLayerColor[layer] = *color;
    w->bSkyColorHighDetail = 1;
    if (layer == MAP_SKY_LAYER_HORIZON && w->bAutoFogging) apply_fog(color);
}

void gMapSkyGetLayerColor(int layer, zuFVec* color) {
    if (!s_pWork) {
        zulibc::printf("Warning : Not created sky object\n");
        return;
    }
    if (layer >= 0 && layer < MAP_SKY_LAYER_NUM) *color = s_pWork->Current.vecLayerColor[layer];
}

void gMapSkySetCloudNum(int num) {
    // Limited to 0 or 1 because tblCloud has a single slot. The change shows in later updates, as
    // a fade and not a sudden switch.
    if (s_pWork) s_pWork->numCloud = num < 0 ? 0 : num > 1 ? 1 : num;
}
int gMapSkyGetCloudNum() { return s_pWork ? s_pWork->numCloud : 0; }
int gMapSkyGetStableCloudNum() {
    if (!s_pWork) return 0;
    int n = 0;
    // Clouds that are fading in or out are not counted, so this can be 0 while one is visible.
    for (const _cloud_info& c : s_pWork->tblCloud) n += c.state == CLOUD_STATE_STABLE;
    return n;
}

// The sign is dropped, so heights may be given as negative world y or as positive values. A cloud
// already in the air keeps its height.
void gMapSkySetCloudHeight(float min_height, float max_height) {
    if (!s_pWork) return;
    s_pWork->fminCloudHeight = std::fabs(min_height);
    s_pWork->fmaxCloudHeight = std::fabs(max_height);
}
float gMapSkyGetCloudHeightMin() { return s_pWork ? s_pWork->fminCloudHeight : 0.0f; }
float gMapSkyGetCloudHeightMax() { return s_pWork ? s_pWork->fmaxCloudHeight : 0.0f; }

void gMapSkySetWindDirection(zuFVec* wind) {
    // The length matters as well as the direction: it is the cloud's speed in units per second.
    if (s_pWork) s_pWork->vecWindDirection = *wind;
}
void gMapSkyGetWindDirection(zuFVec* wind) {
    if (s_pWork) *wind = s_pWork->vecWindDirection;
}
void gMapSkySetCloudAnimSpeed(int speed) {
    if (s_pWork) s_pWork->speedCloudAnim = speed;
}
int gMapSkyGetCloudAnimSpeed() { return s_pWork ? s_pWork->speedCloudAnim : 0; }

// Selects a single texture at full ratio; an id of 0 turns the texture off.
void gMapSkySetFarTexture(unsigned tex_id) {
    if (!s_pWork) return;
    SkyDrawInfo& c = s_pWork->Current;
    c.bTexture = tex_id != 0;
    c.idTextures[0] = tex_id;
    c.idTextures[1] = 0;
    c.fBlendRatio = 1.0f;
}

void gMapSkySetFarTextureBlend(unsigned src_tex_id, unsigned dst_tex_id, float blend_ratio) {
    if (!s_pWork) return;
    SkyDrawInfo& c = s_pWork->Current;
    // With both ids zero only the switch is cleared, and the old ids and ratio stay stored.
    if (!src_tex_id && !dst_tex_id) {
        c.bTexture = 0;
        return;
    }
    c.idTextures[0] = src_tex_id;
    c.idTextures[1] = dst_tex_id;
    c.fBlendRatio = blend_ratio;
    c.bTexture = 1;
}

void gMapSkySetUpdateFlag(int flag) {
    // Only the lowest bit counts, so 2 means off. Clearing it stops updating, drawing and new
    // read-backs, but a task already queued still runs.
    if (s_pWork) s_pWork->bUpdate = static_cast<u32>(flag) & 1;
}
int gMapSkyGetUpdateFlag() { return s_pWork ? s_pWork->bUpdate : 0; }
void gMapSkySetDisplaySunFlag(int flag) {
    if (s_pWork) s_pWork->bDisplaySun = static_cast<u32>(flag) & 1;
}
int gMapSkyGetDisplaySunFlag() { return s_pWork ? s_pWork->bDisplaySun : 0; }
// Turning this on takes effect at the next update or horizon colour change. Turning it off leaves
// the last fog and clear colour in place.
void gMapSkySetAutoFoggingFlag(int flag) {
    if (s_pWork) s_pWork->bAutoFogging = static_cast<u32>(flag) & 1;
}
int gMapSkyGetAutoFoggingFlag() { return s_pWork ? s_pWork->bAutoFogging : 0; }

// The block stays owned here and is freed by gMapSkyRelease, so callers should fetch the pointer
// again instead of keeping it.
sky_work* gMapSkyGetWork() { return s_pWork; }
