/*
 * Lights enter the slot table either from a checked light file, whose records are used where they
 * lie, or from the add functions, which take a record from a small pool. Setters and getters work
 * on the record through its slot, and the apply passes walk the table and write the lights to the
 * engine with their colours scaled. The table and the pool are shared by nearly all functions
 * here, and a slot is taken exactly when its pLightData is not null. gMapLightInit sets the
 * defaults, so it comes before binding or adding. The apply passes do nothing while the count or
 * the update flag is zero, so functions that remove lights clear the engine themselves.
 */
#include "src/game/g_map_light.h"

#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "src/game/g_map_element.h"
#include "src/game/g_shadow.h"
#include "src/map3d/light.h"
#include "zu/libc/zu_libc.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

// numLight has to match the number of slots whose pLightData is set: apply() stops its walk once
// it has seen that many, so a count that is too low hides lights in higher slots.
LightManagerWork s_LightManager;
DynamicLightWork s_DynamicLight;

constexpr double DEG_TO_RAD = 0.017453292519943292;
constexpr double RAD_TO_DEG = 57.29577951308231;
// Far above the largest possible result: 128 spot records of 80 bytes are 10240 bytes, plus a
// 16-byte file header and up to four 16-byte block headers.
constexpr int MAKE_BUFFER_SIZE = 524288;
// The largest value the 8-bit local_work_index can hold, and above every pool index, so the range
// test in free_entry rejects it.
constexpr int NO_WORK = 255;

// Also the smallest record spacing check_file accepts for a type. Type 4 has no record and gives
// 0.
int record_size(int type) {
    switch (type) {
    case MAP_LIGHT_TYPE_SCENE_AMBIENT: return sizeof(Light_SceneAmbient);
    case MAP_LIGHT_TYPE_DIRECTION: return sizeof(Light_Direction);
    case MAP_LIGHT_TYPE_POINT: return sizeof(Light_Point);
    case MAP_LIGHT_TYPE_SPOT: return sizeof(Light_Spot);
    default: return 0;
    }
}

bool valid_handle(int h) { return h >= 0 && h < LIGHT_MAX_NUM; }

// The bound slot of a handle, or null with the message for a free slot or a
// handle outside the table.
MapLightEntry* bound(int h) {
    // The range test comes first, so the table is not indexed with a bad handle.
    if (!valid_handle(h) || !s_LightManager.Light[h].pLightData) {
        zulibc::printf("Invalid Light handle\n");
        return nullptr;
    }
    return &s_LightManager.Light[h];
}

// Reports an operation the light's type does not have; type 4 is silent.
void invalid_op(const MapLightEntry* e, int h, const char* func) {
    static const char* const prefix[] = {"AMB", "DIR", "PNT"};
    // The type test also keeps the index inside the three-entry table, so a spot light prints
    // nothing either.
    if (e->type <= MAP_LIGHT_TYPE_POINT) zulibc::printf("%s[%d]:Invalid operation(in %s)\n", prefix[e->type], h, func);
}

// These four casts check nothing; the caller must have matched e->type first, because the records
// differ in layout.
Light_SceneAmbient* amb(MapLightEntry* e) { return static_cast<Light_SceneAmbient*>(e->pLightData); }
Light_Direction* dir(MapLightEntry* e) { return static_cast<Light_Direction*>(e->pLightData); }
Light_Point* point(MapLightEntry* e) { return static_cast<Light_Point*>(e->pLightData); }
Light_Spot* spot(MapLightEntry* e) { return static_cast<Light_Spot*>(e->pLightData); }

// The colour lies at a different offset per type: 0 for ambient, 16 for directional and point, 32
// for spot. Going through this switch spares callers from knowing that.
zuFVec* color_of(MapLightEntry* e) {
    switch (e->type) {
    case MAP_LIGHT_TYPE_SCENE_AMBIENT: return &amb(e)->vecRGB;
    case MAP_LIGHT_TYPE_DIRECTION: return &dir(e)->vecRGB;
    case MAP_LIGHT_TYPE_POINT: return &point(e)->vecRGB;
    case MAP_LIGHT_TYPE_SPOT: return &spot(e)->vecRGB;
    default: return nullptr;
    }
}

void normalize3(zuFVec* out, const zuFVec* v) {
    const float l = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    // A zero vector stays zero instead of dividing by zero. For (3, 0, 4) the length is 5 and k is
    // 0.2, giving (0.6, 0, 0.8) with w set to 0.
    const float k = l > 0.0f ? 1.0f / l : 0.0f;
    *out = {v->x * k, v->y * k, v->z * k, 0.0f};
}

// The ambient colour is set through its own call and takes no numbered light entry, so it is
// zeroed separately.
void clear_engine() {
    LightDeleteAll();
    zuSetAtmosphereAmbient(0.0f, 0.0f, 0.0f);
}

// Leaves numLight alone; gMapLightInit zeroes the count alongside resetting all slots.
void reset_entry(MapLightEntry* e) {
    e->pLightData = nullptr;
    e->mul_intensity = 1.0f;
    e->local_work_index = NO_WORK;
    e->type = MAP_LIGHT_TYPE_DIRECTION;
    e->auto_allocate = 0;
    e->enable = 1;
    e->chara_only = 0;
    e->is_shadowing = 0;
}

// Call it for a taken slot only, since the count drops unconditionally. A file light merely loses
// its pointer; the record's memory belongs to the bound file.
void free_entry(MapLightEntry* e) {
    // auto_allocate has to be tested as well: binding a file light does not rewrite
    // local_work_index, so the index means something only for a dynamic light.
    if (e->auto_allocate && e->local_work_index < DYNAMIC_LIGHT_MAX_NUM) s_DynamicLight.rec[e->local_work_index].used = 0;
    e->local_work_index = NO_WORK;
    e->pLightData = nullptr;
    s_LightManager.numLight--;
}

// Gives the lowest free slot, so handles of deleted lights are reused soon and an old handle may
// come to name a different light.
int free_slot() {
    for (int i = 0; i < LIGHT_MAX_NUM; i++)
        if (!s_LightManager.Light[i].pLightData) return i;
    return -1;
}

int count_free_slots() {
    int n = 0;
    for (const MapLightEntry& e : s_LightManager.Light) n += e.pLightData == nullptr;
    return n;
}

// Takes a dynamic record and a slot; -1 (and nothing taken) when either is full.
int add_dynamic(int type, void** record) {
    // Both searches finish before the first write, so a failure leaves nothing to undo.
    int r = -1;
    for (int i = 0; i < DYNAMIC_LIGHT_MAX_NUM; i++) {
        if (!s_DynamicLight.rec[i].used) {
            r = i;
            break;
        }
    }
    if (r < 0) return -1;
    const int h = free_slot();
    if (h < 0) return -1;
    DynamicLightRecord* rec = &s_DynamicLight.rec[r];
    rec->used = 1;
    // Pool records are reused, so the values of the previous light, perhaps of another type, are
    // wiped before the caller fills in its own fields.
    std::memset(&rec->u, 0, sizeof rec->u);
    MapLightEntry* e = &s_LightManager.Light[h];
    e->local_work_index = static_cast<u32>(r);
    e->type = static_cast<u32>(type);
    // All members of the union start at the same address, so this pointer suits whichever record
    // type the slot's type selects.
    e->pLightData = &rec->u;
    e->mul_intensity = 1.0f;
    e->auto_allocate = 1;
    e->enable = 1;
    e->chara_only = 0;
    e->is_shadowing = 0;
    s_LightManager.numLight++;
    *record = &rec->u;
    return h;
}

void scale4(zuFVec* out, const zuFVec* c, float m) { *out = {c->x * m, c->y * m, c->z * m, c->w * m}; }

// Turns a full angle in degrees into the cosine of its half: 60 degrees gives cos 30, about 0.866.
float spread_cos(float degrees) { return std::cos(static_cast<float>(degrees * 0.5 * DEG_TO_RAD)); }

// The engine side of one light, its colour times m.
void _apply_scene_ambient(MapLightEntry* e, float m) {
    const zuFVec& c = amb(e)->vecRGB;
    zuSetAtmosphereAmbient(c.x * m, c.y * m, c.z * m);
}

void _apply_reflection(int n, MapLightEntry* e, float m) {
    // Scales a copy, so the stored colour keeps its value and the factor does not build up from
    // pass to pass.
    zuFVec col;
    scale4(&col, &dir(e)->vecRGB, m);
    LightSetReflection(n, &dir(e)->vecDirection, &col);
}

void _apply_direction(int n, MapLightEntry* e, float m) {
    zuFVec col;
    scale4(&col, &dir(e)->vecRGB, m);
    LightSetParallel(n, &dir(e)->vecDirection, &col);
}

void _apply_point(int n, MapLightEntry* e, float m) {
    Light_Point* p = point(e);
    zuFVec col;
    scale4(&col, &p->vecRGB, m);
    LightSetPoint(n, &p->vecPosition, &col, p->fStartDistance, p->fEndDistance);
}

void _apply_spot(int n, MapLightEntry* e, float m) {
    Light_Spot* s = spot(e);
    zuFVec col;
    scale4(&col, &s->vecRGB, m);
    // vecInterest is a point, so the direction is the difference: a spot at (0, 10, 0) aimed at
    // the origin gets (0, -10, 0), which is not normalised here.
    const zuFVec to = {s->vecInterest.x - s->vecPosition.x, s->vecInterest.y - s->vecPosition.y,
                       s->vecInterest.z - s->vecPosition.z, 0.0f};
    // The outer edge is cone plus spread. A cone of 40 and a spread of 20 degrees pass cos 20,
    // about 0.940, and cos 30, about 0.866.
    LightSetSpot(n, &s->vecPosition, &to, &col, s->fStartDistance, s->fEndDistance, spread_cos(s->fConeAngle),
                 spread_cos(s->fConeAngle + s->fSpreadAngle));
}

// The engine-entry walk shared by the map and character passes: 0 = map
// geometry, 1 = characters, 2 = ambient and directional lights only. Returns
// the number of directional lights applied.
int apply(int mode) {
    LightManagerWork& w = s_LightManager;
    // n is the next engine entry to fill, seen counts the taken slots visited, and n_dir counts
    // directional lights, which use two entries each.
    int n = 0, seen = 0, n_dir = 0;
    for (int i = 0; i < LIGHT_MAX_NUM && seen < w.numLight; i++) {
        MapLightEntry* e = &w.Light[i];
        if (!e->pLightData) continue;
        seen++;
        // Asks for two free entries whatever the type, because a directional light needs both n
        // and n + 1. The test comes before the enable test, so a disabled light can also end the
        // walk here.
        if (n + 1 >= LIGHT_MAX) {
            zulibc::printf("Too many lights!\n");
            break;
        }
        // Disabled lights still count in seen, as numLight includes them. Lights marked chara_only
        // are left out of the map pass alone; modes 1 and 2 take them.
        if (!e->enable || (mode == 0 && e->chara_only)) continue;
        const float m = e->mul_intensity * w.fGlobalIntensity;
        switch (e->type) {
        case MAP_LIGHT_TYPE_SCENE_AMBIENT: _apply_scene_ambient(e, m); break;
        case MAP_LIGHT_TYPE_DIRECTION:
            // The reflection and the parallel light of one record go into neighbouring entries, so
            // n must advance by two.
            _apply_reflection(n, e, m);
            _apply_direction(n + 1, e, m);
            n += 2;
            n_dir++;
            // Only the map pass touches the shadow light, so character passes leave it as it was.
            // When several lights carry the flag, each one makes the call and the highest slot
            // comes last.
            if (mode == 0 && e->is_shadowing) gSetShadowLight(1, &dir(e)->vecDirection);
            break;
        case MAP_LIGHT_TYPE_POINT:
            // Leaves the switch and not the loop, so directional lights in later slots are still
            // reached.
            if (mode == 2) break;
            _apply_point(n++, e, m);
            if (mode == 0 && e->is_shadowing) gSetShadowLight(3, &point(e)->vecPosition);
            break;
        case MAP_LIGHT_TYPE_SPOT:
            if (mode == 2) break;
            _apply_spot(n++, e, m);
            break;
        default:
            break;
        }
    }
    return n_dir;
}

int apply_light_all(zuFVec*, zuFVec*) {
    // May return early with nothing applied, but the scene update below runs and 1 is returned in
    // either case.
    gMapLightApplyAll();
    LightUpdateInfoByScene();
    return 1;
}

int apply_light_dir_only(zuFVec*, zuFVec*) {
    if (s_LightManager.numLight == 0 || s_LightManager.bUpdate == 0) return 0;
    // Does not zero the ambient as clear_engine does, so the previous ambient colour stays unless
    // an enabled ambient light sets a new one.
    LightDeleteAll();
    const int n = apply(2);
    LightUpdateInfoByScene();
    return n;
}

// For directional lights only, since it reads the record through dir(). A colour of (0.5, 0.25,
// 0.25) with a factor of 2 gives 2. The global intensity is left out because it scales all lights
// alike.
float brightness(MapLightEntry* e) {
    const zuFVec& c = dir(e)->vecRGB;
    return (c.x + c.y + c.z) * e->mul_intensity;
}

bool is_enabled_dir(const MapLightEntry* e) {
    return e->pLightData && e->enable && e->type == MAP_LIGHT_TYPE_DIRECTION;
}

// Checks a light file against `limit` bytes before any of it is bound; the
// number of records to bind, or -1.
int check_file(const unsigned char* top, u32 limit) {
    // The records are used in place, so the data must be 16-byte aligned, and the file header must
    // fit before its fields are read.
    if (EeAddr(top) % 16 != 0 || limit < sizeof(LightHeader)) return -1;
    const LightHeader* h = reinterpret_cast<const LightHeader*>(top);
    if (h->numLightType < 0) return -1;
    u32 off = sizeof(LightHeader);
    int total = 0;
    for (int b = 0; b < h->numLightType; b++) {
        // The subtraction cannot wrap: off starts at 16 with limit at least 16, and each block is
        // held to what remains before off moves past it.
        if (limit - off < sizeof(LightBlockHeader)) return -1;
        const LightBlockHeader* bh = reinterpret_cast<const LightBlockHeader*>(top + off);
        // numLight is a divisor below, so zero is refused here. A size under 16 is refused before
        // the cast to unsigned, which would turn a negative size into a huge one.
        if (bh->numLight < 1 || bh->sizeBlock < 16 || static_cast<u32>(bh->sizeBlock) > limit - off) return -1;
        // Block sizes in multiples of 16 keep the next block header aligned.
        if (bh->typeLight < 0 || bh->typeLight > MAP_LIGHT_TYPE_POINTDIRECTION || bh->sizeBlock % 16 != 0) return -1;
        // A block of 112 bytes with 2 point lights gives (112 - 16) / 2 = 48, exactly one
        // Light_Point. A larger spacing is accepted if it is a multiple of 16.
        const u32 stride = static_cast<u32>(bh->sizeBlock - 16) / static_cast<u32>(bh->numLight);
        // Blocks of type 4 are stepped over and not counted; gMapLightBindBinary skips them in the
        // same way, so the total matches the slots it fills.
        if (bh->typeLight != MAP_LIGHT_TYPE_POINTDIRECTION) {
            if (stride < static_cast<u32>(record_size(bh->typeLight)) || stride % 16 != 0) return -1;
            total += bh->numLight;
        }
        off += static_cast<u32>(bh->sizeBlock);
    }
    return total;
}

}  // namespace

// Until this runs, bUpdate is zero from static storage and the passes return at once. It also
// restores the intensity and actress defaults, not just the table.
void gMapLightInit() {
    LightManagerWork& w = s_LightManager;
    w.numLight = 0;
    w.numRegisteredBlock = 0;
    w.bUpdate = 1;
    for (LightHeader*& p : w.ptblRegisteredBlock) p = nullptr;
    w.idDirectionalForReflection = -1;
    w.fActLightPercent = 0.3f;
    w.bActLightApplyColor = 0;
    w.vecActLightColor = {1.0f, 1.0f, 1.0f, 1.0f};
    w.fGlobalIntensity = 1.0f;
    for (MapLightEntry& e : w.Light) reset_entry(&e);
    LightDeleteAll();
}

// The whole file is checked before any slot is written, so a refusal leaves the table as it was.
// Slots point into the caller's memory, which must therefore stay valid until these lights are
// released or deleted.
void gMapLightBindBinary(void* data) {
    LightManagerWork& w = s_LightManager;
    if (!data) {
        zulibc::printf("Illegal light binary pointer\n");
        return;
    }
    int slot = -1;
    for (int i = 0; i < REGISTER_LIGHT_BLOCK_MAX; i++) {
        if (!w.ptblRegisteredBlock[i]) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        zulibc::printf("Too many light bind.\n");
        return;
    }
    unsigned char* top = static_cast<unsigned char*>(data);
    LightHeader* h = static_cast<LightHeader*>(data);
    // One made in memory (gdMapLightMakeBinary) is held to its own total.
    const u32 limit = gMapElementLimitAt(data, offsetof(LightHeader, sizeTotal));
    const int n = check_file(top, limit);
    if (n < 0) {
        gMapElementRefuse("gMapLightBindBinary", "light file", data, limit, "blocks outside the file or malformed");
        return;
    }
    // Binding is all or nothing. This test also guarantees that free_slot() in the loop below
    // finds a slot for each record.
    if (n > count_free_slots()) {
        gMapElementRefuse("gMapLightBindBinary", "light file", data, limit, "%d lights, %d free slots", n,
                          count_free_slots());
        return;
    }
    w.ptblRegisteredBlock[slot] = h;
    u32 off = sizeof(LightHeader);
    for (int b = 0; b < h->numLightType; b++) {
        LightBlockHeader* bh = reinterpret_cast<LightBlockHeader*>(top + off);
        // Must stay the same division as in check_file, which vetted the spacing and ruled out a
        // zero numLight.
        const u32 stride = static_cast<u32>(bh->sizeBlock - 16) / static_cast<u32>(bh->numLight);
        if (bh->typeLight != MAP_LIGHT_TYPE_POINTDIRECTION) {
            for (int r = 0; r < bh->numLight; r++) {
                MapLightEntry* e = &w.Light[free_slot()];
                // Setting the pointer is what marks the slot as taken, so the next free_slot()
                // call moves on. Setters later write straight into the file's memory through it.
                e->pLightData = top + off + sizeof(LightBlockHeader) + stride * static_cast<u32>(r);
                e->type = static_cast<u32>(bh->typeLight);
                e->mul_intensity = 1.0f;
                e->enable = 1;
                e->auto_allocate = 0;
                e->chara_only = 0;
                e->is_shadowing = 0;
            }
        }
        off += static_cast<u32>(bh->sizeBlock);
    }
    // n came from check_file, which counted exactly the records bound by the loop above.
    w.numLight += n;
    w.numRegisteredBlock++;
    // The shadow direction is chosen again over the whole table, so a brighter light bound earlier
    // keeps its place.
    zuFVec shadow;
    gMapLightGetShadowLightDir(&shadow);
    gSetShadowLight(1, &shadow);
}

// Frees file lights and dynamic lights alike and forgets the registered files without freeing
// their memory. The update flag and the global intensity survive unless the fallback to
// gMapLightInit is taken.
void gMapLightRelease() {
    LightManagerWork& w = s_LightManager;
    int freed = 0;
    // Copied first because free_entry lowers numLight while the loop runs.
    const int total = w.numLight;
    int i = 0;
    for (; i < LIGHT_MAX_NUM && freed < total; i++) {
        MapLightEntry* e = &w.Light[i];
        if (!e->pLightData) continue;
        free_entry(e);
        e->type = MAP_LIGHT_TYPE_DIRECTION;
        e->auto_allocate = 0;
        freed++;
    }
    // Fewer taken slots than the count promised means the bookkeeping was off, so everything is
    // set back to its defaults.
    if (freed < total) gMapLightInit();
    w.numLight = 0;
    w.numRegisteredBlock = 0;
    for (LightHeader*& p : w.ptblRegisteredBlock) p = nullptr;
    LightDeleteAll();
}

// Returns the previous setting so that a caller can put it back afterwards.
int gMapLightEnableUpdate(int true_or_false) {
    const int old = s_LightManager.bUpdate;
    s_LightManager.bUpdate = true_or_false;
    return old;
}

void gMapLightApplyAll() {
    // Returning before clear_engine keeps the engine's current lights, so switching updates off
    // freezes the lighting rather than darkening it.
    if (s_LightManager.numLight == 0 || s_LightManager.bUpdate == 0) return;
    clear_engine();
    apply(0);
}

// Mode 1 adds the chara_only lights and leaves the shadow light alone; otherwise it matches
// gMapLightApplyAll.
void gMapLightApplyAllForChara() {
    if (s_LightManager.numLight == 0 || s_LightManager.bUpdate == 0) return;
    clear_engine();
    apply(1);
}

LightCheckCallbackFunc gMapLightGetCallbackFunc(int type) {
    switch (type) {
    case 0:
    case 2: return apply_light_all;
    case 1: return apply_light_dir_only;
    default: return nullptr;
    }
}

int gMapLightAddAmbient(zuFVec* col) {
    void* r;
    const int h = add_dynamic(MAP_LIGHT_TYPE_SCENE_AMBIENT, &r);
    // The record pointer is set only on success, so it must not be used when the handle is -1. The
    // colour is copied, so the caller's vector need not outlive the call.
    if (h >= 0) static_cast<Light_SceneAmbient*>(r)->vecRGB = *col;
    return h;
}

int gMapLightAddParallel(zuFVec* d, zuFVec* color) {
    void* r;
    const int h = add_dynamic(MAP_LIGHT_TYPE_DIRECTION, &r);
    if (h >= 0) {
        Light_Direction* l = static_cast<Light_Direction*>(r);
        l->vecDirection = *d;
        l->vecRGB = *color;
    }
    return h;
}

int gMapLightAddPoint(zuFVec* pos, zuFVec* color, float f_start, float f_end) {
    void* r;
    const int h = add_dynamic(MAP_LIGHT_TYPE_POINT, &r);
    if (h >= 0) {
        Light_Point* l = static_cast<Light_Point*>(r);
        l->vecPosition = *pos;
        l->vecRGB = *color;
        l->fStartDistance = f_start;
        l->fEndDistance = f_end;
    }
    return h;
}

int gMapLightAddSpot2(zuFVec* pos, zuFVec* d, zuFVec* color, float f_start, float f_end, float cone_degree,
                      float spread_degree) {
    void* r;
    const int h = add_dynamic(MAP_LIGHT_TYPE_SPOT, &r);
    if (h >= 0) {
        Light_Spot* l = static_cast<Light_Spot*>(r);
        l->vecPosition = *pos;
        // d is kept as the point to aim at: _apply_spot subtracts the position from it.
        l->vecInterest = *d;
        l->vecRGB = *color;
        l->fStartDistance = f_start;
        l->fEndDistance = f_end;
        l->fConeAngle = cone_degree;
        l->fSpreadAngle = spread_degree;
    }
    return h;
}

namespace {
// Cone and spread in degrees from the cosines of the half angles.
void angles_from_cos(float s_start, float s_end, float* cone, float* spread) {
    *cone = static_cast<float>(2.0 * std::acos(s_start) * RAD_TO_DEG);
    *spread = static_cast<float>(2.0 * std::acos(s_end) * RAD_TO_DEG - *cone);
}
}  // namespace

// Takes cosines of the half angles. With s_start 0.866 and s_end 0.5 the full angles are about 60
// and 120 degrees, so the cone is 60 and the spread is the remaining 60.
int gMapLightAddSpot(zuFVec* pos, zuFVec* d, zuFVec* color, float f_start, float f_end, float s_start, float s_end) {
    float cone, spread;
    angles_from_cos(s_start, s_end, &cone, &spread);
    return gMapLightAddSpot2(pos, d, color, f_start, f_end, cone, spread);
}

// Has no record type to create, so the caller gets the same -1 as for a full pool.
int gMapLightAddPointParallel(zuFVec*, zuFVec*, zuFVec*, float, float) { return -1; }

void gMapLightDelete(int handle) {
    // A handle that is out of range or already free is ignored without a message, so -1 from a
    // failed add may be passed.
    if (valid_handle(handle) && s_LightManager.Light[handle].pLightData) free_entry(&s_LightManager.Light[handle]);
    // With no lights left the apply passes return early, so without this the last light would stay
    // in the engine.
    if (s_LightManager.numLight <= 0) clear_engine();
}

void gMapLightDeleteAll() {
    LightManagerWork& w = s_LightManager;
    for (MapLightEntry& e : w.Light)
        if (e.pLightData) free_entry(&e);
    // Each taken slot lowered the count by one, so a remainder means the count had drifted; it is
    // reported and corrected.
    if (w.numLight != 0) {
        zulibc::printf("Light management error...(in gMapLightDeleteAll)\n");
        w.numLight = 0;
    }
    clear_engine();
}

// Dynamic lights keep their slots and handles. The engine is cleared only when none remain, since
// otherwise the next apply pass replaces its contents.
void gMapLightDeleteBinOnly() {
    LightManagerWork& w = s_LightManager;
    for (MapLightEntry& e : w.Light)
        if (e.pLightData && !e.auto_allocate) free_entry(&e);
    if (w.numLight <= 0) {
        clear_engine();
        if (w.numLight < 0) {
            zulibc::printf("Light management error...(in %s)\n", "gMapLightDeleteBinOnly");
            w.numLight = 0;
        }
    }
    for (LightHeader*& p : w.ptblRegisteredBlock) p = nullptr;
    w.numRegisteredBlock = 0;
}

// ---- per-light parameters

void gMapLightSetPosition(int h, zuFVec* pos) {
    // -1 is what a failed add returns, so it is dropped quietly here instead of drawing the
    // message from bound().
    if (h == -1) return;
    MapLightEntry* e = bound(h);
    if (!e) return;
    switch (e->type) {
    // For a directional light the argument is a direction and is stored at unit length: (0, -2, 0)
    // becomes (0, -1, 0) with w 0.
    case MAP_LIGHT_TYPE_DIRECTION: normalize3(&dir(e)->vecDirection, pos); break;
    case MAP_LIGHT_TYPE_POINT: point(e)->vecPosition = *pos; break;
    case MAP_LIGHT_TYPE_SPOT: spot(e)->vecPosition = *pos; break;
    default: invalid_op(e, h, "gMapLightSetPosition"); break;
    }
}

void gMapLightGetPosition(int h, zuFVec* pos) {
    if (h == -1) {
        // Zeroes x, y and z but not w. For a free slot or an ambient light the output is not
        // written at all.
        pos->x = pos->y = pos->z = 0.0f;
        return;
    }
    MapLightEntry* e = bound(h);
    if (!e) return;
    switch (e->type) {
    // Normalised on reading too, because directions from a file or from gMapLightAddParallel are
    // stored as given.
    case MAP_LIGHT_TYPE_DIRECTION: normalize3(pos, &dir(e)->vecDirection); break;
    case MAP_LIGHT_TYPE_POINT: *pos = point(e)->vecPosition; break;
    case MAP_LIGHT_TYPE_SPOT: *pos = spot(e)->vecPosition; break;
    default: invalid_op(e, h, "gMapLightGetPosition"); break;
    }
}

void gMapLightSetColor(int h, zuFVec* col) {
    if (h == -1) return;
    MapLightEntry* e = bound(h);
    if (!e) return;
    if (zuFVec* c = color_of(e)) *c = *col;
}

void gMapLightGetColor(int h, zuFVec* col) {
    if (h == -1) {
        col->x = col->y = col->z = 0.0f;
        return;
    }
    MapLightEntry* e = bound(h);
    if (!e) return;
    if (zuFVec* c = color_of(e)) *col = *c;
}

namespace {
// Falloff pair of a point or spot light, null for other types.
float* falloff_of(MapLightEntry* e) {
    // Callers reach fEndDistance as element 1 of this pointer, so the two distances must stay next
    // to each other, in this order, in both records.
    if (e->type == MAP_LIGHT_TYPE_POINT) return &point(e)->fStartDistance;
    if (e->type == MAP_LIGHT_TYPE_SPOT) return &spot(e)->fStartDistance;
    return nullptr;
}
}  // namespace

void gMapLightSetFalloff(int h, float start, float end) {
    if (h == -1) return;
    MapLightEntry* e = bound(h);
    if (!e) return;
    if (float* f = falloff_of(e)) {
        f[0] = start;
        f[1] = end;
    } else {
        invalid_op(e, h, "gMapLightSetFalloff");
    }
}

void gMapLightGetFalloff(int h, float* start, float* end) {
    if (h == -1) {
        *start = *end = 0.0f;
        return;
    }
    MapLightEntry* e = bound(h);
    if (!e) return;
    if (float* f = falloff_of(e)) {
        *start = f[0];
        *end = f[1];
    } else if (e->type == MAP_LIGHT_TYPE_DIRECTION) {
        // A directional light gets this message of its own, and start and end keep the caller's
        // values, as with the other types that have no falloff.
        zulibc::printf("Illegal operation\n");
    } else {
        invalid_op(e, h, "gMapLightGetFalloff");
    }
}

namespace {
// The spot light of a handle for the spot-only operations, or null after the
// message for another type.
Light_Spot* spot_of(int h, const char* func) {
    MapLightEntry* e = bound(h);
    if (!e) return nullptr;
    if (e->type != MAP_LIGHT_TYPE_SPOT) {
        // Prints nothing for type 4, yet null is returned for each type other than spot.
        invalid_op(e, h, func);
        return nullptr;
    }
    return spot(e);
}
}  // namespace

void gMapLightSetSpreadAngle(int h, float start, float end) {
    if (h == -1) return;
    // start and end are cosines of half angles, stored as degrees; the functions ending in 2 take
    // and return the stored degrees directly.
    if (Light_Spot* s = spot_of(h, "gMapLightSetSpreadAngle")) angles_from_cos(start, end, &s->fConeAngle, &s->fSpreadAngle);
}

void gMapLightGetSpreadAngle(int h, float* start, float* end) {
    if (h == -1) {
        *start = *end = 0.0f;
        return;
    }
    // Undoes the conversion made on setting: a cone of 60 and a spread of 60 degrees read back as
    // about 0.866 and 0.5.
    if (Light_Spot* s = spot_of(h, "gMapLightGetSpreadAngle")) {
        *start = spread_cos(s->fConeAngle);
        *end = spread_cos(s->fConeAngle + s->fSpreadAngle);
    }
}

void gMapLightSetSpreadAngle2(int h, float cone_degree, float spread_degree) {
    if (h == -1) return;
    if (Light_Spot* s = spot_of(h, "gMapLightSetSpreadAngle2")) {
        s->fConeAngle = cone_degree;
        s->fSpreadAngle = spread_degree;
    }
}

void gMapLightGetSpreadAngle2(int h, float* cone_degree, float* spread_degree) {
    if (h == -1) {
        *cone_degree = *spread_degree = 0.0f;
        return;
    }
    if (Light_Spot* s = spot_of(h, "gMapLightGetSpreadAngle2")) {
        *cone_degree = s->fConeAngle;
        *spread_degree = s->fSpreadAngle;
    }
}

void gMapLightSetInterest(int h, zuFVec* itr) {
    if (h == -1) return;
    if (Light_Spot* s = spot_of(h, "gMapLightSetInterest")) s->vecInterest = *itr;
}

void gMapLightGetInterest(int h, zuFVec* itr) {
    if (h == -1) {
        itr->x = itr->y = itr->z = 0.0f;
        return;
    }
    if (Light_Spot* s = spot_of(h, "gMapLightGetInterest")) *itr = s->vecInterest;
}

// ---- flags and factors

void gMapLightSetOnOff(int h, int flag) {
    // The flag is one bit wide, so the comparison matters: assigning 2 directly would store 0.
    // Unlike the parameter setters, these flag functions print the message for -1.
    if (MapLightEntry* e = bound(h)) e->enable = flag != 0;
}
int gMapLightGetOnOff(int h) {
    MapLightEntry* e = bound(h);
    // 0 stands for a free slot as well as for a light that is off.
    return e ? e->enable : 0;
}
void gMapLightSetCharaOnlyFlag(int h, int flag) {
    if (MapLightEntry* e = bound(h)) e->chara_only = flag != 0;
}
int gMapLightGetCharaOnlyFlag(int h) {
    MapLightEntry* e = bound(h);
    return e ? e->chara_only : 0;
}
void gMapLightSetShadowingFlag(int h, int flag) {
    if (MapLightEntry* e = bound(h)) e->is_shadowing = flag != 0;
}
int gMapLightGetShadowingFlag(int h) {
    MapLightEntry* e = bound(h);
    return e ? e->is_shadowing : 0;
}
void gMapLightSetMulIntensity(int h, float mul) {
    if (MapLightEntry* e = bound(h)) e->mul_intensity = mul;
}
float gMapLightGetMulIntensity(int h) {
    if (h == -1) return 0.0f;
    MapLightEntry* e = bound(h);
    return e ? e->mul_intensity : 0.0f;
}
// Takes effect at the next apply pass, where it multiplies each light's own factor.
void gMapLightSetGlobalIntensity(float intensity) { s_LightManager.fGlobalIntensity = intensity; }
float gMapLightGetGlobalIntensity() { return s_LightManager.fGlobalIntensity; }
int gMapLightGetType(int h) {
    MapLightEntry* e = bound(h);
    // A free slot gives -1, as 0 is the ambient type.
    return e ? static_cast<int>(e->type) : -1;
}

void gMapLightActressSetScale(float percent) {
    s_LightManager.fActLightPercent = percent;
    // Cleared here and set by gMapLightActressSetColor, so the flag tells which of the two was
    // called last. The stored colour is kept.
    s_LightManager.bActLightApplyColor = 0;
}
float gMapLightActressGetScale() { return s_LightManager.fActLightPercent; }
void gMapLightActressSetColor(zuFVec* col) {
    s_LightManager.vecActLightColor = *col;
    s_LightManager.bActLightApplyColor = 1;
}
void gMapLightActressGetColor(zuFVec* col) { *col = s_LightManager.vecActLightColor; }

// ---- queries

int gMapLightGetNum() { return s_LightManager.numLight; }
int gdMapLightGetNum() { return s_LightManager.numLight; }

int gMapLightGetLightNumByBindBinary() {
    int n = 0;
    for (const MapLightEntry& e : s_LightManager.Light) n += e.pLightData && !e.auto_allocate;
    return n;
}

int gMapLightGetLightListByBindBinary(int* array, int max_num) {
    int n = 0;
    for (int i = 0; i < LIGHT_MAX_NUM; i++) {
        const MapLightEntry& e = s_LightManager.Light[i];
        if (!e.pLightData || e.auto_allocate) continue;
        // Stops writing at max_num but goes on counting. With 5 file lights and max_num 3, three
        // handles are written and 5 is returned, so the result may exceed what the array holds.
        if (n < max_num) array[n] = i;
        n++;
    }
    return n;
}

namespace {
int most_bright(const zuFVec* compare) {
    int best = -1;
    float best_b = 0.0f;
    for (int i = 0; i < LIGHT_MAX_NUM; i++) {
        MapLightEntry* e = &s_LightManager.Light[i];
        if (!is_enabled_dir(e)) continue;
        if (compare) {
            const zuFVec& d = dir(e)->vecDirection;
            // Drops lights at a right angle to the given direction or pointing against it.
            if (d.x * compare->x + d.y * compare->y + d.z * compare->z <= 0.0f) continue;
        }
        const float b = brightness(e);
        // Being strict and starting from 0, this leaves out black lights, and a tie goes to the
        // lowest slot. With no candidate the result is -1.
        if (b > best_b) {
            best_b = b;
            best = i;
        }
    }
    return best;
}
}  // namespace

int gMapLightSearchMostBrightDir() { return most_bright(nullptr); }
int gMapLightSearchMostBrightDir2(zuFVec* compare_dir) { return most_bright(compare_dir); }

int gMapLightSearchMostBrightDirFromList(int* handles, int check_num) {
    int best = -1;
    float best_b = 0.0f;
    for (int k = 0; k < check_num; k++) {
        const int h = handles[k];
        if (!valid_handle(h) || !is_enabled_dir(&s_LightManager.Light[h])) continue;
        const float b = brightness(&s_LightManager.Light[h]);
        // Unlike most_bright, the first usable handle is accepted even at zero brightness. Ties go
        // to the one listed first.
        if (best < 0 || b > best_b) {
            best_b = b;
            best = h;
        }
    }
    return best;
}

void gMapLightGetShadowLightDir(zuFVec* out) {
    const int h = gMapLightSearchMostBrightDir();
    if (h >= 0) {
        zuFVec n;
        normalize3(&n, &dir(&s_LightManager.Light[h])->vecDirection);
        // The unit vector serves only for this test; the direction is returned as stored. A light
        // with negative y, such as (0, -1, 0), is replaced by the default (0, 1, 0, 1), as is
        // having no light.
        if (n.y >= 0.0f) {
            *out = dir(&s_LightManager.Light[h])->vecDirection;
            return;
        }
    }
    *out = {0.0f, 1.0f, 0.0f, 1.0f};
}

// ---- debug access

int gdMapLightGetType(int h) { return gMapLightGetType(h); }

int gdMapLightGetTypeNum(int type) {
    int n = 0;
    for (const MapLightEntry& e : s_LightManager.Light) n += e.pLightData && static_cast<int>(e.type) == type;
    return n;
}

void* gdMapLightGetDataAddress(int h) {
    MapLightEntry* e = bound(h);
    // This is the live record, so writes through it change the light, and it should not be kept
    // once the light is deleted.
    return e ? e->pLightData : nullptr;
}

void* gdMapLightGetDataAddressEachType(int type, int index) {
    for (MapLightEntry& e : s_LightManager.Light) {
        if (!e.pLightData || static_cast<int>(e.type) != type) continue;
        // index falls only on slots of the wanted type: with point lights in slots 2 and 5, index
        // 1 gives slot 5. A negative index never reaches 0 and ends in null.
        if (index-- == 0) return e.pLightData;
    }
    return nullptr;
}

LightHeader* gdMapLightGetHeader(int index) {
    if (index < 0 || index >= REGISTER_LIGHT_BLOCK_MAX) return nullptr;
    return s_LightManager.ptblRegisteredBlock[index];
}

void gdMapLightSetOnOff(int h, int flag) { gMapLightSetOnOff(h, flag); }
int gdMapLightGetOnOff(int h) { return gMapLightGetOnOff(h); }

int gdMapLightGetBindMode(int h) {
    MapLightEntry* e = bound(h);
    // 1 means the light came from a file; 0 means a dynamic light or a free slot.
    return e ? !e->auto_allocate : 0;
}

// Writes one block per type that has lights, in type order, and each block header after its
// records. Only the records are saved: factors and flags are not, so binding the result starts
// with factor 1 and enabled lights.
int gdMapLightMakeBinary(void** data_ptr, int* size) {
    unsigned char* buf = static_cast<unsigned char*>(zuMalloc(MAKE_BUFFER_SIZE));
    zulibc::printf("make starts : 0x%08x\n", EeAddr(buf));
    // Leaves room for the file header, which is written last, when the number of blocks and the
    // total size are known.
    u32 off = sizeof(LightHeader);
    int blocks = 0;
    for (int type = MAP_LIGHT_TYPE_SCENE_AMBIENT; type <= MAP_LIGHT_TYPE_SPOT; type++) {
        const u32 rs = static_cast<u32>(record_size(type));
        const u32 head = off;
        u32 at = off + sizeof(LightBlockHeader);
        int n = 0;
        for (const MapLightEntry& e : s_LightManager.Light) {
            if (!e.pLightData || static_cast<int>(e.type) != type) continue;
            // Records are packed at their exact size, even if the file they came from spaced them
            // wider.
            std::memcpy(buf + at, e.pLightData, rs);
            at += rs;
            n++;
        }
        // off has not moved, so the next type starts at the same place and an empty type leaves no
        // gap.
        if (n == 0) continue;
        // The size includes the block header: two point lights give 16 + 2 * 48 = 112, from which
        // binding works out a spacing of 48 again.
        const LightBlockHeader bh = {type, n, static_cast<s32>(at - head), 0};
        std::memcpy(buf + head, &bh, sizeof bh);
        off = at;
        blocks++;
    }
    if (blocks == 0) {
        // On this path the buffer is released here and neither output is written.
        zuFree(buf);
        return 0;
    }
    zulibc::printf("make header\n");
    // off now equals the whole length and becomes sizeTotal, the limit a later bind holds the data
    // to. The 112-byte block alone makes 128.
    const LightHeader h = {blocks, static_cast<s32>(off), 0, 0};
    std::memcpy(buf, &h, sizeof h);
    zulibc::printf("calculate size\n");
    *data_ptr = buf;
    *size = static_cast<int>(off);
    return 1;
}
