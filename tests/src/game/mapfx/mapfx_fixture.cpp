/*
 * Replaces the effect, scroll, event, scene and camera calls of the map effect code through the
 * link seam, so it runs without real effects. The wrappers take their answers from one shared
 * record and log what they are asked to do. A test first declares data with Loaded, then runs the
 * code and reads the log. The init data handed out is really an Instance, and its root is the
 * effect header the code gets back.
 */
#include "mapfx_fixture.h"

#include <cstdarg>
#include <cstdio>

#include "src/game/g_map_effect.h"

namespace fxtest {

Record rec;

// Builds a chain of root, plain child and particle part. Loading an id again resets it.
void Loaded(int edhid, zuFVec pos, int particles) {
    Instance& in = rec.instances[edhid];
    in = {};
    in.root.core.id = 1;
    in.root.child = &in.plain;
    in.root.core.childNums = 1;
    in.plain.core.id = 5;
    in.plain.parent = &in.root;
    in.plain.child = &in.parts.head;
    in.plain.core.childNums = 1;
    in.parts.head.core.id = 20;
    in.parts.head.parent = &in.plain;
    in.data.pNumMax = particles;
    in.work.particleData = &in.data;
    in.parts.particleWork = &in.work;
    in.pos = pos;
}

}  // namespace fxtest

using fxtest::rec;

extern "C" {
EfctInitData* __wrap__Z34EfctLoadingDataHeaderAttachAllDatai(int edhid) {
    // Asks with count, because indexing would add the id and make it loaded.
    if (!rec.instances.count(edhid)) return nullptr;
    rec.attached.push_back(edhid);
    return reinterpret_cast<EfctInitData*>(&rec.instances[edhid]);
}
void __wrap__Z34EfctLoadingDataHeaderDetachAllDatai(int edhid) { rec.detached.push_back(edhid); }
EfctHeader* __wrap__Z15EfctBasicCreateP12EfctInitData(EfctInitData* init) {
    if (!init) return nullptr;
    // The init pointer carries no id, so it is found again by address to apply no_create.
    for (auto& [edhid, in] : rec.instances)
        if (&in == reinterpret_cast<fxtest::Instance*>(init))
            for (int no : rec.no_create)
                if (no == edhid) return nullptr;
    return &reinterpret_cast<fxtest::Instance*>(init)->root;
}
int __wrap__Z20EfctBasicSetLocalPosP10EfctHeaderPK6zuFVec(EfctHeader* h, const zuFVec* pos) {
    rec.placed[h] = *pos;
    return 1;
}
void __wrap__Z29gMapEventGetPositionFromIndexiP6zuFVec(int index, zuFVec* pos) {
    *pos = {10.0f * static_cast<float>(index), 0, 0, 1};
}
float __wrap__Z28gMapEventGetRotateYFromIndexi(int) { return 0.0f; }
int __wrap__Z28gTexScrollGetHandleFromTexIDii(int tex, int) { return tex == 77 ? 4 : -1; }
float __wrap__Z25gTexScrollCheckPastFrameFif(int handle, float) { return handle == 4 ? rec.past : -1.0f; }
EfctHeader* __wrap__Z14EfctBasicStartP10EfctHeader(EfctHeader* h) {
    rec.started.push_back(h);
    return h;
}
EfctHeader* __wrap__Z13EfctBasicStopP10EfctHeader(EfctHeader* h) {
    rec.stopped.push_back(h);
    return h;
}
EfctHeader* __wrap__Z16EfctBasicDestroyP10EfctHeaderii(EfctHeader* h, int, int) {
    // Frees nothing: the instances belong to the record and stay readable after a release.
    rec.destroyed.push_back(h);
    return nullptr;
}
int __wrap__Z20EfctBasicGetWorldPosP10EfctHeaderP6zuFVec(EfctHeader* h, zuFVec* pos) {
    *pos = reinterpret_cast<fxtest::Instance*>(h)->pos;
    return 1;
}
void __wrap__Z24EfctBasicSetTransparencyP10EfctHeaderffi(EfctHeader*, float start, float end, int force) {
    rec.transparency.insert(rec.transparency.end(), {start, end, static_cast<float>(force)});
}
void __wrap__Z15EfctAmbientInitv() { rec.ambient_inits++; }
void __wrap__Z16EfctMapLightInitv() { rec.light_inits++; }
int __wrap__Z25gMapSceneGetEventGroupNumv() { return rec.groups; }
int __wrap__Z26gMapSceneGetEventGroupFlagi(int index) { return rec.group_flags[index]; }
zuFVec* __wrap__Z9CameraPosv() { return &rec.camera; }
int __wrap__ZN6zulibc6printfEPKcz(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    // Longer text is cut to 255 characters.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    rec.printed.push_back(buf);
    return 0;
}
}
