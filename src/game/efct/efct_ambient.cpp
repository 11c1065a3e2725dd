/*
 * Fades the scene's ambient colour and dims the bound directional map lights, each through one
 * global work record. A change call stores the starting state and either applies the target at
 * once or sets up a key; the update calls then advance the timer and apply the key's value until
 * the time is up. A reset call runs the same way back. The ambient side replaces its own ambient
 * light each time, while the map light side recolours existing lights from their captured colours.
 * Flags in each record decide which calls take effect.
 */
#include "src/game/efct/efct_ambient.h"

#include <algorithm>
#include <cstring>

#include "src/game/efct/efct_inter.h"
#include "src/game/g_bezier.h"
#include "src/game/g_map_light.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

// No light of its own until the first change, also before the first init.
LocalAmbientWork ambientWork = {0, -1, 0.0f, 0.0f, {}, {}, nullptr};
LocalMapLightWork mapLightWork;

constexpr zuFVec WHITE = {1.0f, 1.0f, 1.0f, 1.0f};

// An index of -1 means no light is held, so calling this twice is harmless.
void delete_ambient_light() {
    if (ambientWork.index != -1) gMapLightDelete(ambientWork.index);
    ambientWork.index = -1;
}

// Overwrites the index without deleting the old light, so callers call delete_ambient_light first.
// The local copy keeps the caller's colour from being altered.
void add_ambient_light(const zuFVec& color) {
    zuFVec c = color;
    ambientWork.index = static_cast<s16>(gMapLightAddAmbient(&c));
}

void destroy_ambient_key() {
    gKeyControlDestroy(ambientWork.ambientKey);
    // A null key makes the update skip sampling and keeps the old pointer from being used again.
    ambientWork.ambientKey = nullptr;
}

}  // namespace

// Prefers the light held here, then the current scene's ambient. White stands for a light without
// a record, zero for no scene.
zuFVec EfctAmbientGetNowAmbient() {
    if (gdMapLightGetTypeNum(MAP_LIGHT_TYPE_SCENE_AMBIENT) > 0 && ambientWork.index != -1) {
        const auto* rec = static_cast<const Light_SceneAmbient*>(gdMapLightGetDataAddress(ambientWork.index));
        return rec ? rec->vecRGB : WHITE;
    }
    const zuScene* scene = zu_scene_global_work.current;
    return scene ? scene->ambi : zuFVec{};
}

gKeyControl* EfctAmbientChangeKeyCreate(const zuFVec* from, const zuFVec* to, float time) {
    // The scene's, not the instance's whose script changed it: kept until
    // the change ends or the next replaces it.
    zuMemSuspendCharge();
    gKeyControl* key = gKeyControlCreate(2, 3);
    // Resumed before the null check, so a failed create does not leave charging suspended.
    zuMemResumeCharge();
    if (!key) return nullptr;
    // Each key reads three floats from x on, so x, y and z must lie next to each other; w is not
    // animated.
    const float* v[2] = {&from->x, &to->x};
    for (int k = 0; k < 2; k++) {
        gKeyControlSetKeyTime(key, k, k == 0 ? 0.0f : time);
        gKeyControlSetKeyValue3(key, k, v[k]);
        gKeyControlSetKeyInTanType(key, k, G_TAN_SMOOTH);
        gKeyControlSetKeyOutTanType(key, k, G_TAN_SMOOTH);
    }
    gKeyControlUpdateKeyTable(key);
    gKeyControlSetTime(key, 0.0f);
    return key;
}

const LocalAmbientWork* EfctAmbientGetWork() { return &ambientWork; }
const LocalMapLightWork* EfctMapLightGetWork() { return &mapLightWork; }

void EfctAmbientInit() {
    std::memset(static_cast<void*>(&ambientWork), 0, sizeof(ambientWork));
    ambientWork.index = -1;
}

void EfctAmbientDestroy() {
    destroy_ambient_key();
    delete_ambient_light();
    EfctAmbientInit();
}

// Starts a change to colour, over time or at once when time is 0 or less. During a timed return
// the call is dropped. A change during another one continues from the colour reached so far.
void EfctAmbientChangeSet(const zuFVec* colour, float time) {
    LocalAmbientWork& w = ambientWork;
    w.flag &= ~EFCT_AMBIENT_CHANGING;
    if (w.flag & EFCT_AMBIENT_RETURNING) return;
    destroy_ambient_key();
    // Read before the light is deleted below, because the colour comes from that light.
    const zuFVec now = EfctAmbientGetNowAmbient();
    // The colour to return to is the one before the first change.
    if (!(w.flag & EFCT_AMBIENT_CHANGED)) w.ambient_bak = now;
    if (time > 0.0f) {
        w.ambientKey = EfctAmbientChangeKeyCreate(&now, colour, time);
        delete_ambient_light();
        w.flag |= EFCT_AMBIENT_CHANGED | EFCT_AMBIENT_CHANGING;
        // Shows the starting colour until the first update, so the ambient does not jump when the
        // old light goes.
        add_ambient_light(now);
        w.time = time;
        w.timer = 0.0f;
    } else {
        delete_ambient_light();
        add_ambient_light(*colour);
        w.flag |= EFCT_AMBIENT_CHANGED;
    }
}

// Goes back to ambient_bak, and does nothing if no change was made. Called again during a return,
// it starts a new fade from the present colour with the new time.
void EfctAmbientChangeReset(float time) {
    LocalAmbientWork& w = ambientWork;
    w.flag &= ~EFCT_AMBIENT_RETURNING;
    if (!(w.flag & EFCT_AMBIENT_CHANGED)) return;
    destroy_ambient_key();
    w.flag &= ~EFCT_AMBIENT_CHANGING;
    // With no light held there is no changed colour to fade back from.
    if (w.index == -1) return;
    const zuFVec now = EfctAmbientGetNowAmbient();
    delete_ambient_light();
    if (time > 0.0f) {
        w.ambientKey = EfctAmbientChangeKeyCreate(&now, &w.ambient_bak, time);
        w.flag |= EFCT_AMBIENT_RETURNING;
        add_ambient_light(now);
        w.timer = 0.0f;
        w.time = time;
    } else {
        add_ambient_light(w.ambient_bak);
    }
}

// Advances whichever fade is active. With a time of 1 and steps of 0.25, the fourth call reaches
// the end and drops the key.
void EfctAmbientUpdate(float step) {
    LocalAmbientWork& w = ambientWork;
    if (!(w.flag & (EFCT_AMBIENT_CHANGING | EFCT_AMBIENT_RETURNING))) return;
    w.timer += step;
    if (w.ambientKey) {
        float v[3] = {w.ambient.x, w.ambient.y, w.ambient.z};
        gKeyControlGetKeyValue(w.ambientKey, v, w.timer);
        w.ambient.x = v[0];
        w.ambient.y = v[1];
        w.ambient.z = v[2];
    }
    // The light is deleted and added anew on each update, so its index may change from frame to
    // frame.
    delete_ambient_light();
    add_ambient_light(w.ambient);
    if (w.time <= w.timer) {
        // After a return the held light goes and the scene's own ambient counts again; after a
        // forward change it stays to hold the new colour.
        if (w.flag & EFCT_AMBIENT_RETURNING) delete_ambient_light();
        w.flag &= ~(EFCT_AMBIENT_CHANGING | EFCT_AMBIENT_RETURNING);
        destroy_ambient_key();
    }
}

void EfctMapLightInit() { std::memset(static_cast<void*>(&mapLightWork), 0, sizeof(mapLightWork)); }
void EfctMapLightDestroy() { EfctMapLightInit(); }

// Sets a lower bound for the dimmed colours, copied so the caller's vector need not live on. Call
// it before the change or reset it is meant for, as the bound is dropped when that one ends. Null
// removes it.
void EfctMapLightChangeSetMinLight(const zuFVec* minLight) {
    if (minLight) mapLightWork.minLightValue = *minLight;
    mapLightWork.minLight = minLight ? &mapLightWork.minLightValue : nullptr;
}

void EfctMapLightChangeKeyCreate(EfctFloatKey key[2], float from, float to, float time) {
    key[0] = {ANIM_KEY_INTERLINEAR_F, 0.0f, from};
    key[1] = {ANIM_KEY_INTERLINEAR_F, time, to};
}

// Scales the captured colours, not the present ones, so repeated calls do not darken further and a
// percent of 1 without a bound gives the original back. A component of 0.8 at percent 0.5 becomes
// 0.4, or 0.5 if the bound is 0.5.
void efctMapLightChangeSetValue() {
    LocalMapLightWork& w = mapLightWork;
    for (int i = 0; i < w.nums; i++) {
        const zuFVec& o = w.Light[i].orgColor;
        zuFVec c = {o.x * w.percent, o.y * w.percent, o.z * w.percent, o.w * w.percent};
        if (const zuFVec* m = w.minLight) {
            c.x = std::max(c.x, m->x);
            c.y = std::max(c.y, m->y);
            c.z = std::max(c.z, m->z);
            c.w = std::max(c.w, m->w);
        }
        gMapLightSetColor(w.Light[i].index, &c);
    }
}

// Collects directional lights with a nonzero bind mode, writing handle and colour at the same
// position. It stops at max, so both arrays need room for max entries, and returns how many were
// filled.
int EfctMapLightCaptureOwnParallel(int* handles, zuFVec* colors, int max) {
    int n = 0;
    for (int h = 0; h < LIGHT_MAX_NUM && n < max; h++) {
        if (gdMapLightGetType(h) != MAP_LIGHT_TYPE_DIRECTION || !gdMapLightGetBindMode(h)) continue;
        handles[n] = h;
        gMapLightGetColor(h, &colors[n]);
        n++;
    }
    return n;
}

// Dims the captured lights to rate. Further calls are ignored until a reset has finished, since
// capturing again would take dimmed colours for the originals.
void EfctMapLightChangeSet(float rate, float time) {
    LocalMapLightWork& w = mapLightWork;
    if (w.flag & EFCT_MAP_LIGHT_CHANGED) return;
    w.flag |= EFCT_MAP_LIGHT_CHANGED;
    w.percent = rate;
    w.time = time;
    w.timer = 0.0f;
    int handles[EFCT_MAP_LIGHT_CAPTURE_MAX];
    zuFVec colors[EFCT_MAP_LIGHT_CAPTURE_MAX];
    w.nums = static_cast<s16>(EfctMapLightCaptureOwnParallel(handles, colors, EFCT_MAP_LIGHT_CAPTURE_MAX));
    for (int i = 0; i < w.nums; i++) w.Light[i] = {handles[i], colors[i]};
    if (time > 0.0f) {
        w.flag |= EFCT_MAP_LIGHT_TIMED;
        // The factor runs from 1 to rate: a rate of 0.25 over 2 gives a key of 1 at 0 and one of
        // 0.25 at 2.
        EfctMapLightChangeKeyCreate(w.key, 1.0f, rate, time);
    } else {
        efctMapLightChangeSetValue();
        w.minLight = nullptr;
    }
}

void EfctMapLightChangeReset(float time) {
    LocalMapLightWork& w = mapLightWork;
    // A return already under way keeps its own timing, unlike the ambient reset.
    if (!(w.flag & EFCT_MAP_LIGHT_CHANGED) || (w.flag & EFCT_MAP_LIGHT_RETURNING)) return;
    w.timer = 0.0f;
    w.time = time;
    if (time > 0.0f) {
        w.flag |= EFCT_MAP_LIGHT_TIMED | EFCT_MAP_LIGHT_RETURNING;
        // Starts from the present factor, so a reset in the middle of the dimming does not jump.
        EfctMapLightChangeKeyCreate(w.key, w.percent, 1.0f, time);
    } else {
        w.percent = 1.0f;
        efctMapLightChangeSetValue();
        w.minLight = nullptr;
        // Clearing the changed flag lets the next change capture the lights again.
        w.flag &= ~(EFCT_MAP_LIGHT_CHANGED | EFCT_MAP_LIGHT_TIMED);
    }
}

// Writes the key's factor into percent and recolours the lights, but only while a timed change
// runs.
void EfctMapLightUpdate(float step) {
    LocalMapLightWork& w = mapLightWork;
    if (!(w.flag & EFCT_MAP_LIGHT_TIMED)) return;
    w.timer += step;
    EfctFloatKeyGetValue(w.key, 2, w.timer, &w.percent);
    efctMapLightChangeSetValue();
    if (w.time <= w.timer) {
        // Only a finished return ends the change; after dimming the flag stays, and the lights
        // keep their scaled colours until a reset.
        if (w.flag & EFCT_MAP_LIGHT_RETURNING) w.flag &= ~EFCT_MAP_LIGHT_CHANGED;
        w.flag &= ~(EFCT_MAP_LIGHT_TIMED | EFCT_MAP_LIGHT_RETURNING);
        w.minLight = nullptr;
    }
}
