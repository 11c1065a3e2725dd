// The ambient (38) and character-ambient (39) effect types.
#include <algorithm>
#include <cstring>

#include "src/game/efct/efct_ambient.h"
#include "src/game/efct/efct_ambient_chara_epu.h"
#include "src/game/efct/efct_ambient_epu.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_script.h"
#include "src/game/g_bezier.h"
#include "src/game/g_map_light.h"
#include "src/map3d/m3_sc.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

// Stored colour keys of both types: tangent types, time, r, g, b, a.
constexpr int COLOR_KEY_BYTES = 24;
// A script instance of this id only steps over the type instructions.
constexpr int EFCT_TYPE_INST_ONLY = 67;

// Both casts hold because header is the first member of either work.
EfctAmbientWork* ambient(EfctHeader* h) { return reinterpret_cast<EfctAmbientWork*>(h); }
EfctAmbientCharaWork* chara(EfctHeader* h) { return reinterpret_cast<EfctAmbientCharaWork*>(h); }

// Samples the ramp at t and turns percent into a factor held to 0..1: 50 gives 0.5, 150 gives 1
// and -20 gives 0. A lookup that writes nothing leaves v at 0, so the light goes dark.
float key_rate(const EfctFloatKey* key, int nums, float t) {
    float v = 0.0f;
    EfctFloatKeyGetValue(key, nums, t, &v);
    if (v < 0.0f) return 0.0f;
    if (v > 100.0f) return 1.0f;
    return v * 0.01f;
}

zuFVec scaled(const zuFVec& c, float r) { return {c.x * r, c.y * r, c.z * r, c.w * r}; }

// Setting no back to -1 makes a repeated call do nothing, so Update and Stop can both call it
// freely.
void delete_light(EfctAmbientWork* w) {
    if (w->no != -1) gMapLightDelete(w->no);
    w->no = -1;
}

// The first ambient light of the map's own, -1 when none.
int own_ambient_light() {
    // A scene ambient light counts as the map's own when its bind mode is non-zero; the lowest
    // such handle wins.
    for (int h = 0; h < LIGHT_MAX_NUM; h++)
        if (gdMapLightGetType(h) == MAP_LIGHT_TYPE_SCENE_AMBIENT && gdMapLightGetBindMode(h)) return h;
    return -1;
}

}  // namespace

// The work keeps the pointer to the init data and reads its flags and ramps on every update, so
// that record has to outlive the work.
EfctHeader* EfctPartsAmbientCreate(void* initData) {
    auto* d = static_cast<EfctAmbientInitData*>(initData);
    if (!d) return nullptr;
    auto* w = static_cast<EfctAmbientWork*>(EfctControlWorkAlloc(sizeof(EfctAmbientWork), __func__));
    if (!w) return nullptr;
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    EfctHeaderInit(&w->header, nullptr, 0, 0, 0);
    w->initData = d;
    w->colorKeyWork = EfctBezierKeyControlCreate(d->colorKey.get(), d->colorKeyNums, COLOR_KEY_BYTES, 4);
    // Handles start at 0, so the zeroed work would name a real light; -1 has to be written
    // explicitly.
    w->no = -1;
    w->baseAmbientIndex = -1;
    return &w->header;
}

// Fits the colour keys to the map and captures the light colours that Update scales and Stop puts
// back. Each capture needs its flag and its ramp.
int EfctPartsAmbientStart(EfctHeader* header) {
    EfctAmbientWork* w = ambient(header);
    const EfctAmbientInitData* d = w->initData;
    gKeyControl* key = w->colorKeyWork;
    if ((d->flg & (EFCT_AMBIENT_FIRST_KEY_MAP | EFCT_AMBIENT_LAST_KEY_MAP)) && key && key->keyNum > 0) {
        zuFVec base{};
        // The ambient map light has priority; the scene's own ambient colour is used only when
        // there is no such light. With neither, the keys become zero.
        if (const auto* rec = static_cast<const Light_SceneAmbient*>(
                gdMapLightGetDataAddressEachType(MAP_LIGHT_TYPE_SCENE_AMBIENT, 0)))
            base = rec->vecRGB;
        else if (zu_scene_global_work.current)
            base = zu_scene_global_work.current->ambi;
        const float v[4] = {base.x, base.y, base.z, base.w};
        // Only the values of the end keys change, their times stay. With a single key, both flags
        // write to that same key.
        for (int e = 0; e < 4; e++) {
            if (d->flg & EFCT_AMBIENT_FIRST_KEY_MAP) gKeyControlSetKeyValue(key, 0, e, v[e]);
            if (d->flg & EFCT_AMBIENT_LAST_KEY_MAP) gKeyControlSetKeyValue(key, key->keyNum - 1, e, v[e]);
        }
        // The edited values take effect through a rebuilt key table, so this follows the last
        // change.
        gKeyControlUpdateKeyTable(key);
    }
    // mapLightBe keeps a second start from capturing colours that are already scaled. At rate 0.5
    // a colour of 0.8 stands at 0.4; captured again, 0.4 would become the base and the light would
    // never get back to 0.8.
    if ((d->flg & EFCT_AMBIENT_MAP_LIGHT) && d->mapLightKey.get() && !w->mapLightBe) {
        w->mapLightNums =
            EfctMapLightCaptureOwnParallel(w->mapLightIndex, w->mapLightColor, EFCT_MAP_LIGHT_CAPTURE_MAX);
        w->mapLightBe = 1;
    }
    if ((d->flg & EFCT_AMBIENT_MAP_AMBIENT) && d->mapAmbientKey.get() && !w->baseAmbientBe) {
        const int h = own_ambient_light();
        // Without an own ambient light baseAmbientBe stays 0, so Update and Stop leave the map's
        // ambient alone.
        if (h != -1) {
            w->baseAmbientIndex = h;
            gMapLightGetColor(h, &w->baseAmbient);
            w->baseAmbientBe = 1;
        }
    }
    return 1;
}

// Works from the effect's own time in the header; the passed time is not used. The effect's light
// is deleted and added anew on each call, so at most one exists.
int EfctPartsAmbientUpdate(EfctHeader* header, float) {
    EfctAmbientWork* w = ambient(header);
    const EfctAmbientInitData* d = w->initData;
    const float t = header->core.time;
    delete_light(w);
    // When the map's own ambient is to be scaled, no light is added beside it.
    if (!(d->flg & EFCT_AMBIENT_MAP_AMBIENT) && w->colorKeyWork) {
        float v[4] = {};
        gKeyControlGetKeyValue(w->colorKeyWork, v, t);
        zuFVec c = {v[0], v[1], v[2], v[3]};
        w->no = gMapLightAddAmbient(&c);
    }
    if ((d->flg & EFCT_AMBIENT_MAP_LIGHT) && d->mapLightKey.get() && w->mapLightBe) {
        const float rate = key_rate(d->mapLightKey.get(), d->mapLightKeyNums, t);
        for (int i = 0; i < w->mapLightNums; i++) {
            // Scaling starts from the captured colour, not the light's present one, so rates don't
            // pile up: two updates at 0.5 leave the light at 0.5, not 0.25.
            zuFVec c = scaled(w->mapLightColor[i], rate);
            gMapLightSetColor(w->mapLightIndex[i], &c);
        }
    }
    if ((d->flg & EFCT_AMBIENT_MAP_AMBIENT) && d->mapAmbientKey.get() && w->baseAmbientBe) {
        zuFVec c = scaled(w->baseAmbient, key_rate(d->mapAmbientKey.get(), d->mapAmbientKeyNums, t));
        gMapLightSetColor(w->baseAmbientIndex, &c);
    }
    return 0;
}

// Undoes what Start and Update did to the map. Clearing the two captured marks lets a later start
// capture afresh, and makes a second stop restore nothing.
int EfctPartsAmbientStop(EfctHeader* header) {
    EfctAmbientWork* w = ambient(header);
    const EfctAmbientInitData* d = w->initData;
    delete_light(w);
    if (w->mapLightBe && d->mapLightKey.get()) {
        for (int i = 0; i < w->mapLightNums; i++) gMapLightSetColor(w->mapLightIndex[i], &w->mapLightColor[i]);
        w->mapLightBe = 0;
    }
    if (w->baseAmbientBe && d->mapAmbientKey.get()) {
        gMapLightSetColor(w->baseAmbientIndex, &w->baseAmbient);
        w->baseAmbientBe = 0;
    }
    header->core.flg &= ~(EFCT_FLG_VISIBLE | EFCT_FLG_START);
    return 1;
}

// Stop comes first because it needs the light handle and the captured colours held in the work.
// The key control belongs to the work and is destroyed with it.
int EfctPartsAmbientDestroy(EfctHeader* header) {
    EfctAmbientWork* w = ambient(header);
    EfctPartsAmbientStop(header);
    gKeyControlDestroy(w->colorKeyWork);
    EfctControlWorkFree(w);
    return 1;
}

void* EfctPartsAmbientUnserialize(void* initData, int allocFlg) {
    return initData ? EfctAmbientInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

// ---- Character ambient ------------------------------------------------------------

namespace {

// The character of source i (side 0) or target i (side 1), or null.
SubCharacter* side_chara(const EfctMagicControl* mc, int side, int i) {
    // One array holds both sides, the targets after room for sourceMaxNums sources: with
    // sourceMaxNums 2, target 1 is entry 3.
    if (!mc->charaControl) return nullptr;
    if (side == 0) return i < mc->sourceMaxNums ? mc->charaControl[i].subChara : nullptr;
    return i < mc->targetMaxNums ? mc->charaControl[mc->sourceMaxNums + i].subChara : nullptr;
}

// Calls f for the characters whose bit is set in their side's mask, skipping empty entries. The
// limit of 32 matches the mask's width; a shift by 32 or more would be undefined.
template <typename F>
void each_marked(const EfctAmbientCharaWork* w, const EfctMagicControl* mc, F f) {
    const int nums[2] = {mc->sourceNums, mc->targetNums};
    for (int side = 0; side < EFCT_AMBIENT_CHARA_SIDE_NUMS; side++)
        for (int i = 0; i < nums[side] && i < 32; i++)
            if (w->charaFlag[side] & (1u << i))
                if (SubCharacter* sc = side_chara(mc, side, i)) f(sc);
}

}  // namespace

EfctHeader* EfctAmbientCharaCreate(void* initData) {
    auto* d = static_cast<EfctAmbientCharaInitData*>(initData);
    if (!d) return nullptr;
    auto* w = static_cast<EfctAmbientCharaWork*>(EfctControlWorkAlloc(sizeof(EfctAmbientCharaWork), __func__));
    if (!w) return nullptr;
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    EfctHeaderInit(&w->header, nullptr, 0, 0, 0);
    w->initData = d;
    w->colorKeyWork = EfctBezierKeyControlCreate(d->colorKey.get(), d->colorKeyNums, COLOR_KEY_BYTES, 4);
    return &w->header;
}

// Nobody is marked at first: characters join through EfctInstAmbientCharaSet, and until then
// Update changes no one.
int EfctAmbientCharaStart(EfctHeader* header) {
    EfctAmbientCharaWork* w = chara(header);
    w->charaFlag[0] = w->charaFlag[1] = 0;
    return 1;
}

// Gives the marked characters the key colour at the effect's current time as their ambient offset,
// but only while the start flag is set.
int EfctAmbientCharaUpdate(EfctHeader* header, float) {
    EfctAmbientCharaWork* w = chara(header);
    const auto* mc = reinterpret_cast<const EfctMagicControl*>(header->magicControl);
    if (!mc || !(header->core.flg & EFCT_FLG_START) || !w->colorKeyWork) return 0;
    float v[4] = {};
    gKeyControlGetKeyValue(w->colorKeyWork, v, header->core.time);
    const zuFVec c = {v[0], v[1], v[2], v[3]};
    each_marked(w, mc, [&](SubCharacter* sc) { SCSetAmbientOffset(sc, &c); });
    return 0;
}

// Puts the marked characters back to the default offset. Without a magic control they can't be
// reached, so it returns 0 with the header flags untouched.
int EfctAmbientCharaStop(EfctHeader* header) {
    EfctAmbientCharaWork* w = chara(header);
    const auto* mc = reinterpret_cast<const EfctMagicControl*>(header->magicControl);
    if (!mc) return 0;
    each_marked(w, mc, [](SubCharacter* sc) { SCSetAmbientOffsetDefault(sc); });
    header->core.flg &= ~(EFCT_FLG_VISIBLE | EFCT_FLG_START);
    return 1;
}

// The masks in the work tell Stop whom to reset, so the work is freed only afterwards.
int EfctAmbientCharaDestroy(EfctHeader* header) {
    EfctAmbientCharaWork* w = chara(header);
    EfctAmbientCharaStop(header);
    gKeyControlDestroy(w->colorKeyWork);
    EfctControlWorkFree(w);
    return 1;
}

void* EfctAmbientCharaUnserialize(void* initData, int allocFlg) {
    return initData ? EfctAmbientCharaInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

// Script instruction that marks characters: argument 1 is the side, argument 2 the number. Side 1
// with number 3 adds bit 0x8 to the target mask, while a negative number replaces the mask with
// the first 16 characters. The instruction is finished even when its arguments are ignored.
int EfctInstAmbientCharaSet(EfctHeader* header) {
    if (header->core.id != EFCT_TYPE_INST_ONLY && EfctInstHasArgs(header, 2)) {
        const int side = EfctInstArg(header, 1).i, number = EfctInstArg(header, 2).i;
        // A side other than sources and targets, or a bit past the mask, names
        // no character.
        if (side >= 0 && side < EFCT_AMBIENT_CHARA_SIDE_NUMS) {
            EfctAmbientCharaWork* w = chara(header);
            if (number < 0)
                w->charaFlag[side] = 0xFFFF;
            else if (number < 32)
                w->charaFlag[side] |= 1u << number;
        }
    }
    return EfctInstFinish(&header->core);
}

namespace {

const EfctFunc ambientCharaFuncTable[] = {EfctInstAmbientCharaSet};

// Members not named stay null, so this type has no restart function and no script functions.
const EfctBasicFunc ambientFunc = [] {
    EfctBasicFunc f{};
    f.createFunc = EfctPartsAmbientCreate;
    f.updateFunc = EfctPartsAmbientUpdate;
    f.destroyFunc = EfctPartsAmbientDestroy;
    f.startFunc = EfctPartsAmbientStart;
    f.stopFunc = EfctPartsAmbientStop;
    f.initDataUnserializeFunc = EfctPartsAmbientUnserialize;
    return f;
}();

const EfctBasicFunc ambientCharaFunc = [] {
    EfctBasicFunc f{};
    f.createFunc = EfctAmbientCharaCreate;
    f.updateFunc = EfctAmbientCharaUpdate;
    f.destroyFunc = EfctAmbientCharaDestroy;
    f.startFunc = EfctAmbientCharaStart;
    f.stopFunc = EfctAmbientCharaStop;
    // Restarting is the same as starting: the masks are cleared and the script has to mark its
    // characters again.
    f.restartFunc = EfctAmbientCharaStart;
    f.initDataUnserializeFunc = EfctAmbientCharaUnserialize;
    f.funcTable = ambientCharaFuncTable;
    f.funcTableNums = 1;
    return f;
}();

}  // namespace

// Succeeds only if registering the table returns one; the file prefix is set either way.
int EfctAmbientAttachECW() {
    const EfctBasicFunc* t = EfctControlWorkSetFuncTable(EFCT_TYPE_AMBIENT, &ambientFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_AMBIENT, "am00");
    return t != nullptr;
}
int EfctAmbientEEditParamAttachECW() { return 1; }

int EfctAmbientCharaAttachECW() {
    const EfctBasicFunc* t = EfctControlWorkSetFuncTable(EFCT_TYPE_AMBIENT_CHARA, &ambientCharaFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_AMBIENT_CHARA, "ac00");
    return t != nullptr;
}
int EfctAmbientCharaEEditParamAttachECW() { return 1; }
