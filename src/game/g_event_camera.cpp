/*
 * Plays recorded camera paths by decoding keys one frame at a time and blending the two around the
 * clock. gEventCameraSelect picks the camera that the set, reset and exec calls work on;
 * gEventCameraSet binds a script, and gEventCameraExec moves the clock, decodes up to the first
 * key beyond it and has gEventCameraSetInter hand the view to the scene. Scripts are read in
 * place, not copied, so their data must stay loaded during playback.
 */
#include "src/game/g_event_camera.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/map3d/m3_view.h"
#include "zu/scene/zu_scene.h"

namespace {

EVENT_CAMERA event_camera[G_EVENT_CAMERA_MAX];
int current_camera;

EVENT_CAMERA& ec() { return event_camera[current_camera]; }

// Reads n bytes at the read position; false (and the timeline ends) when the
// record runs past the end of the script.
bool take(EVENT_CAMERA& e, void* dst, int n) {
    if (e.current + n > e.camdata + e.size) {
        std::printf("event camera: record at %d runs past the script (%d bytes)\n",
                    static_cast<int>(e.current - e.camdata), e.size);
        return false;
    }
    std::memcpy(dst, e.current, n);
    e.current += n;
    return true;
}

// Padding is counted from the script's start, not from the memory address: offset 10 moves to 12.
void align4(EVENT_CAMERA& e) {
    long off = e.current - e.camdata;
    e.current = e.camdata + ((off + 3) & ~3L);
}

// Decodes one key; false when the script is broken (the timeline then ends).
bool decode_key(EVENT_CAMERA& e) {
    CAM_DATA& k0 = e.cam[0];
    CAM_DATA& k1 = e.cam[1];
    // The newer key becomes the older one and also keeps its values, so a record needs to store
    // only what changed.
    if (e.frame > 0) {
        k0 = k1;
        k1.cut_flag = 0;
    }
    if (e.skip_frame > 0) {
        e.skip_frame--;
        k1.frame = e.frame;
        e.frame++;
        return true;
    }
    if (e.frame >= e.total_frame) {
        k1.cut_flag = 1;
        return true;
    }
    unsigned short flag = 0;
    if (!take(e, &flag, 2)) return false;
    if (flag & CAM_FLAG_SCREEN) {
        short s = 0;
        if (!take(e, &s, 2)) return false;
        k1.screen = static_cast<float>(s);
    }
    if (flag & (CAM_FLAG_POS | CAM_FLAG_LOOK | CAM_FLAG_ROLL)) align4(e);
    if (flag & CAM_FLAG_POS) {
        if (!take(e, &k1.cam_pos, 12)) return false;
    }
    if (flag & CAM_FLAG_LOOK) {
        if (!take(e, &k1.look_pos, 12)) return false;
    }
    if (flag & CAM_FLAG_ROLL) {
        if (!take(e, &k1.z_roll, 4)) return false;
    }
    k1.cut_flag = (flag & CAM_FLAG_CUT) ? 1 : 0;
    // The first key fills both places, so there is something to blend from before a second key is
    // read.
    if (e.frame == 0) {
        k0 = k1;
        k0.frame = 0;
        k1.cut_flag = 0;
    } else if (!(flag & CAM_FLAG_CUT) && gEventCameraDetectCutChange(&k0, &k1)) {
        k1.cut_flag = 1;
    }
    // An empty record holds a run length that counts this frame too: 5 means this frame and four
    // more without change.
    if (flag == 0) {
        short n = 0;
        if (!take(e, &n, 2)) return false;
        e.skip_frame = n - 1;
    }
    k1.frame = e.frame;
    e.frame++;
    return true;
}

// Unit viewing direction of a key over x, y, z.
void direction(const CAM_DATA* c, float out[3]) {
    float d[3] = {c->look_pos.x - c->cam_pos.x, c->look_pos.y - c->cam_pos.y, c->look_pos.z - c->cam_pos.z};
    float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; i++) out[i] = l > 0.0f ? d[i] / l : 0.0f;
}

// t is the share of a, so 1 gives the older key and 0 the newer.
float blend(float a, float b, float t) { return a * t + b * (1.0f - t); }

}  // namespace

void gEventCameraSelect(int camera) {
    if (camera >= 0 && camera < G_EVENT_CAMERA_MAX) current_camera = camera;
}

void gEventCameraSet(const void* script, int size) {
    if (!script) {
        gEventCameraReset();
        return;
    }
    EVENT_CAMERA& e = ec();
    CAM_HEAD head{};
    if (size < static_cast<int>(sizeof head)) {
        std::printf("event camera: script of %d bytes has no header\n", size);
        gEventCameraReset();
        return;
    }
    std::memcpy(&head, script, sizeof head);
    // Records begin behind the cut table, which is skipped: with 3 cuts that is byte 32.
    long first = 8L + 8L * head.cut_num;
    if (head.cut_num < 0 || head.total_frame < 0 || first > size) {
        std::printf("event camera: header (%d frames, %d cuts) does not fit %d bytes\n", head.total_frame,
                    head.cut_num, size);
        gEventCameraReset();
        return;
    }
    std::memset(&e, 0, sizeof e);
    e.camdata = static_cast<const u8*>(script);
    e.size = size;
    e.total_frame = head.total_frame;
    e.current = e.camdata + first;
    e.fps = 29.97f;
    CameraLookSwitch(1);
}

void gEventCameraReset() {
    ec().camdata = nullptr;
    ec().current = nullptr;
}

int gEventCameraExecTime(float sec) { return gEventCameraExec(sec * ec().fps); }

int gEventCameraExec(float f) {
    EVENT_CAMERA& e = ec();
    if (!e.camdata || e.end_flag) return 1;
    // Keys can only be read forwards, so an earlier time holds the clock where it is.
    if (f < e.fframe) f = e.fframe;
    bool end = false;
    if (static_cast<int>(f) >= e.total_frame) {
        f = static_cast<float>(e.total_frame);
        end = true;
    }
    e.fframe = f;
    // Stops once the newer key lies ahead of the clock or the frames run out.
    while (static_cast<float>(e.frame - 1) <= e.fframe && e.frame < e.total_frame) {
        if (!decode_key(e)) {
            // A broken script stops where it broke.
            e.total_frame = e.frame;
            end = true;
            break;
        }
    }
    // Also done on the last call, so the final view is set before end_flag stops further work.
    gEventCameraSetInter();
    e.end_flag = end ? 1 : 0;
    return e.end_flag;
}

// A screen value jump over 50 or a turn of more than about 20 degrees (cosine 0.94) counts as a
// cut; moving without turning does not. If a key's position and look point coincide, its direction
// is zero and the result is a cut.
int gEventCameraDetectCutChange(const CAM_DATA* cam0, const CAM_DATA* cam1) {
    if (std::fabs(cam0->screen - cam1->screen) > 50.0f) return 1;
    float a[3], b[3];
    direction(cam0, a);
    direction(cam1, b);
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] < 0.94f ? 1 : 0;
}

void gEventCameraSetInter() {
    EVENT_CAMERA& e = ec();
    CAM_DATA& k0 = e.cam[0];
    CAM_DATA& k1 = e.cam[1];
    float t;
    // Before a cut the older key is held unblended; the new view appears when the clock reaches
    // its key.
    if (k1.cut_flag) {
        t = 1.0f;
    } else {
        // At clock 4.25 the newer key is 5, so t is 0.75: three quarters of key 4 and one quarter
        // of key 5.
        t = static_cast<float>(e.frame - 1) - e.fframe;
        if (t > 1.0f) t = 1.0f;
        // Past the last key the camera rests on it instead of running on.
        if (t < 0.0f) t = 0.0f;
    }
    zuFVec v;
    sceVu0InterVector(&v.x, &k0.cam_pos.x, &k1.cam_pos.x, t);
    SetCameraCenter(&v);
    sceVu0InterVector(&v.x, &k0.look_pos.x, &k1.look_pos.x, t);
    SetCameraLookCenter(&v);
    float screen = (k0.screen == k1.screen || t > 0.9999f) ? k0.screen : blend(k0.screen, k1.screen, t);
    zuSetProjection(screen);
    float roll = (k0.z_roll == k1.z_roll || t > 0.9999f) ? k0.z_roll : blend(k0.z_roll, k1.z_roll, t);
    SetCameraRoll(roll);
    CallViewManagerVSync();
}

const EVENT_CAMERA* gEventCameraGet(int camera) {
    return camera >= 0 && camera < G_EVENT_CAMERA_MAX ? &event_camera[camera] : nullptr;
}
