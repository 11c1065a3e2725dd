/*
 * Keeps a fixed table of light slots in one shared work area and turns it into what drawing needs:
 * direction and colour matrices for parallel lights, half-vector matrices for a reflection light,
 * and ranked short lists of shadow, point and spot lights. Setters fill a slot and derive its
 * intensity and falloff factors at once, while matrices and lists are rebuilt by
 * LightUpdateInfoByScene, which must run again after lights or the view change.
 * LightUpdateInfoByPos or LightUpdateInfoByPos2 then picks the point and spot lights for one
 * object, using counts and view positions left by that scene pass.
 */
#include "src/map3d/light.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_system.h"
#include "zu/vu0/zu_vu0.h"

namespace {

LightWork d;

const zuFVector monochrome_vector = {0.3f, 0.6f, 0.1f, 0.0f};
const zuFVector nhm3 = {0.5f, 0.5f, 0.0f, 1.0f};

// The range check behind the functions that take a slot number: setters do nothing for a bad one,
// and getters return null, 0 or LIGHT_NONE.
Light* Slot(int n) { return n >= 0 && n < LIGHT_MAX ? &d.lights[n] : nullptr; }

// The three factors add up to 1, so white (1, 1, 1) gives 1.0.
float Luminance(const zuFVector* c) {
    return c->x * monochrome_vector.x + c->y * monochrome_vector.y + c->z * monochrome_vector.z;
}

// x, y, z over their length, w 0; a zero vector stays zero.
zuFVector Normalize(float x, float y, float z) {
    float len2 = x * x + y * y + z * z;
    if (len2 <= 0.0f) return zuFVector{0.0f, 0.0f, 0.0f, 0.0f};
    float k = 1.0f / std::sqrt(len2);
    return zuFVector{x * k, y * k, z * k, 0.0f};
}

zuFVector Cross(const zuFVector& a, const zuFVector& b) {
    return zuFVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// The ranking keys follow the luminance, so that parallel lights (which the
// per-object pass never visits) rank by their colour too.
void UpdateIntensity(Light* l) {
    // A colour with negative parts can darken. The signed value is kept in intensity2, while
    // intensity holds the magnitude, so a strong darkening light ranks as high as an equally
    // strong bright one.
    l->intensity2 = Luminance(&l->color);
    l->intensity = std::fabs(l->intensity2);
    l->influence = l->intensity;
    l->influence2 = l->intensity2;
}

// Prepares a linear fade, f_a * dist + f_b, that is 1 at f_start and 0 at f_end. For 1000 and
// 2000, f_a = -0.001 and f_b = 2, so distance 1500 gives 0.5. f_ra and f_rb serve the reciprocal
// form f_ra / dist + f_rb with the same end values: here 2000 / 1000 - 1 = 1 and 2000 / 2000 - 1 =
// 0.
void UpdateFParam(Light* l) {
    // Equal bounds would divide by zero; a unit width keeps the step at f_end.
    float dist = l->f_start != l->f_end ? l->f_start - l->f_end : -1.0f;
    l->f_a = 1.0f / dist;
    l->f_b = -l->f_end / dist;
    l->f_rb = l->f_start / dist;
    l->f_ra = -l->f_rb * l->f_end;
}

// Same idea as the falloff: s_a * x + s_b is 1 at s_start and 0 at s_end. For 0.9 and 0.8 that is
// 10x - 8, about 0.5 at 0.85.
void UpdateSParam(Light* l) {
    // Equal bounds would divide by zero; a unit width keeps the edge at s_end.
    float dist = l->s_start != l->s_end ? l->s_start - l->s_end : 1.0f;
    l->s_a = 1.0f / dist;
    l->s_b = -l->s_end * l->s_a;
}

// Larger keys sort first, since the lists are cut off after their strongest entries. qsort
// promises no order between equal keys.
int CompareKeys(float a, float b) { return a > b ? -1 : a < b ? 1 : 0; }

int CompareByIntensity(const void* a, const void* b) {
    return CompareKeys((*static_cast<Light* const*>(a))->intensity, (*static_cast<Light* const*>(b))->intensity);
}

int CompareByInfluence(const void* a, const void* b) {
    return CompareKeys((*static_cast<Light* const*>(a))->influence, (*static_cast<Light* const*>(b))->influence);
}

int CompareByShadowDensity(const void* a, const void* b) {
    return CompareKeys((*static_cast<Light* const*>(a))->shadow_density,
                       (*static_cast<Light* const*>(b))->shadow_density);
}

// Starts a slot afresh with the given kind.
Light* Reset(int n, s32 kind) {
    Light* l = Slot(n);
    if (l == nullptr) return nullptr;
    // Nothing of the former light survives, so settings such as the fake flag or shadow length
    // must be made again after a slot is given a new kind.
    std::memset(l, 0, sizeof(*l));
    l->kind = kind;
    return l;
}

// Truncation for the integer readers: saturating, and 0 for a density that
// is not a number (a fog factor at view z 0).
int Trunc(float f) { return std::isnan(f) ? 0 : Vu0Ftoi(f); }

// Counts lights by kind and zeroes the valid counts, which the later passes fill in. UpdateExtras
// relies on that zero when it returns early.
void UpdateNLights() {
    d.n_valid_extras = 0;
    d.n_parallels = 0;
    d.n_extras = 0;
    d.n_valid_parallels = 0;
    d.n_valid_parallel_matrices = 0;
    for (Light& l : d.lights) {
        if (l.kind == LIGHT_PARALLEL) d.n_parallels++;
        if (l.kind == LIGHT_POINT || l.kind == LIGHT_SPOT) d.n_extras++;
    }
}

void UpdateViewParams() {
    // Takes a copy of the view matrix as it stands now; vpos and vdir go stale when the camera
    // moves, until the next scene pass.
    zuMat m = *zuGetWorldViewMatrix();
    for (Light& l : d.lights) {
        if (l.kind < LIGHT_PARALLEL || l.kind > LIGHT_SHADOW_POINT) continue;
        zuVu0ApplyMatrixXYZ1(&l.vpos, &m, &l.pos);
        zuVu0ApplyMatrixXYZ0(&l.vdir, &m, &l.dir);
    }
}

void UpdateParallels() {
    std::memset(d.nlms, 0, sizeof(d.nlms));
    std::memset(d.vnlms, 0, sizeof(d.vnlms));
    std::memset(d.lcms, 0, sizeof(d.lcms));
    d.n_valid_parallels = 0;
    d.n_valid_parallel_matrices = 0;

    Light* list[LIGHT_MAX];
    int count = 0;
    // The test is on the magnitude, so darkening lights take places in the matrices too, while
    // black ones are left out.
    for (Light& l : d.lights)
        if (l.kind == LIGHT_PARALLEL && l.intensity > 0.0f) list[count++] = &l;
    std::qsort(list, count, sizeof(list[0]), CompareByIntensity);

    // Matrix 0 keeps its column 3 for the reflection half-vector.
    for (int i = 0; i < count && i < 7; i++) {
        // Matrix 0 takes the three strongest lights and matrix 1 the next four. The fifth light, i
        // = 4, lands in matrix 1, column 1; lights after the seventh are dropped.
        int mat = i < 3 ? 0 : 1;
        int k = i < 3 ? i : i - 3;
        const Light* l = list[i];
        // A direction goes down a column, while the matching colour below fills a row with the
        // same index k.
        d.nlms[mat][0][k] = l->dir.x;
        d.nlms[mat][1][k] = l->dir.y;
        d.nlms[mat][2][k] = l->dir.z;
        d.vnlms[mat][0][k] = l->vdir.x;
        d.vnlms[mat][1][k] = l->vdir.y;
        d.vnlms[mat][2][k] = l->vdir.z;
        d.lcms[mat][k][0] = l->color.x;
        d.lcms[mat][k][1] = l->color.y;
        d.lcms[mat][k][2] = l->color.z;
        d.n_valid_parallels++;
    }
    if (count > 0) d.eye_light = list[0]->vdir;
    // The reserved column counts as a used place, so there is at least one matrix: 0 to 3 lights
    // give 1, and 4 to 7 give 2.
    d.n_valid_parallel_matrices = (d.n_valid_parallels + 4) / 4;
}

// Builds a normal-halfway matrix from the half-vector h and the camera's up
// axis: the frame (up x h, h x that, h) transposed, fourth row nhm3.
void MakeNHM(zuFMatrix out, zuFVector h, const zuFVector& up) {
    // A light pointing straight against the camera's z axis leaves no half-vector; the x axis
    // stands in so that the cross products have something to work with.
    if (h.x == 0.0f && h.y == 0.0f && h.z == 0.0f) h.x = 1.0f;
    // With up (0, 1, 0) and h (0, 0, 1), r0 is (1, 0, 0) and r1 is (0, 1, 0), so the rotation part
    // is the identity.
    zuFVector r0 = Cross(up, h);
    r0 = Normalize(r0.x, r0.y, r0.z);
    zuFVector r1 = Cross(h, r0);
    r1 = Normalize(r1.x, r1.y, r1.z);
    zuMat m;
    m.v[0] = r0;
    m.v[1] = r1;
    m.v[2] = zuFVector{h.x, h.y, h.z, 0.0f};
    m.v[3] = zuFVector{0.0f, 0.0f, 0.0f, 1.0f};
    sceVu0TransposeMatrix(out, m.m);
    out[3][0] = nhm3.x;
    out[3][1] = nhm3.y;
    out[3][2] = nhm3.z;
    out[3][3] = nhm3.w;
}

// Only the strongest reflection light is used. Its half-vector goes into column 3 of the first
// direction matrices, in world and view space, so this must follow UpdateParallels, which clears
// them.
void UpdateReflections() {
    d.reflection_brightness = 0.0f;
    d.reflection_color = zuFVector{0.0f, 0.0f, 0.0f, 0.0f};
    std::memset(d.nhm, 0, sizeof(d.nhm));

    Light* list[LIGHT_MAX];
    int count = 0;
    for (Light& l : d.lights)
        if (l.kind == LIGHT_REFLECTION) list[count++] = &l;
    if (count == 0) return;
    std::qsort(list, count, sizeof(list[0]), CompareByIntensity);
    const Light* l = list[0];

    // Rows 1 and 2 of the transposed world-to-view matrix are the camera's
    // y and z axes in world space.
    zuMat v;
    sceVu0TransposeMatrix(v.m, zuGetWorldViewMatrix()->m);
    zuFVector cam_y = {v.m[1][0], v.m[1][1], v.m[1][2], 0.0f};
    zuFVector cam_z = {v.m[2][0], v.m[2][1], v.m[2][2], 0.0f};

    zuFVector h = Normalize(l->dir.x + cam_z.x, l->dir.y + cam_z.y, l->dir.z + cam_z.z);
    // In view space the camera's z axis is simply (0, 0, 1), hence the 1 added to z alone.
    zuFVector hv = Normalize(l->vdir.x, l->vdir.y, l->vdir.z + 1.0f);
    d.nlms[0][0][3] = h.x;
    d.nlms[0][1][3] = h.y;
    d.nlms[0][2][3] = h.z;
    d.vnlms[0][0][3] = hv.x;
    d.vnlms[0][1][3] = hv.y;
    d.vnlms[0][2][3] = hv.z;
    d.reflection_brightness = Luminance(&l->color);

    MakeNHM(d.nhm, h, cam_y);
    MakeNHM(d.vnhm, hv, zuFVector{0.0f, 1.0f, 0.0f, 0.0f});
    d.reflection_color = l->color;
}

// Keeps the densest shadow lights, up to LIGHT_MAX_SHADOWS. The list points at the slots
// themselves, so later changes to a light show through it, but its order and length stay until the
// next scene pass.
void UpdateShadows() {
    Light* list[LIGHT_MAX];
    int count = 0;
    for (Light& l : d.lights)
        if ((l.kind == LIGHT_SHADOW_PARALLEL || l.kind == LIGHT_SHADOW_POINT) && l.shadow_density > 0.0f)
            list[count++] = &l;
    std::qsort(list, count, sizeof(list[0]), CompareByShadowDensity);
    d.n_valid_shadows = count < LIGHT_MAX_SHADOWS ? count : LIGHT_MAX_SHADOWS;
    for (int i = 0; i < d.n_valid_shadows; i++) d.valid_shadows[i] = list[i];
}

void CalcInfluence(Light* l, const zuFVector* /*center*/, float /*radius*/) {
    if (l->kind >= LIGHT_PARALLEL && l->kind <= LIGHT_REFLECTION) {
        l->influence = l->intensity;
        l->influence2 = l->intensity2;
    } else if (l->kind == LIGHT_NONE) {
        l->influence = 0.0f;
        l->influence2 = 0.0f;
    }
}

// Whether the light's falloff sphere can reach the box and is not wholly
// behind the viewer.
bool BoxCheck(const Light* l, const zuFVector* box) {
    // The box is widened by f_end on each axis: with x from 0 to 100 and f_end 50, light positions
    // from -50 to 150 pass. Corners are not rounded, so a light slightly out of reach may still be
    // kept.
    float r = l->f_end;
    if (l->pos.x < box[0].x - r || box[1].x + r < l->pos.x) return false;
    if (l->pos.z < box[0].z - r || box[1].z + r < l->pos.z) return false;
    if (l->pos.y < box[0].y - r || box[1].y + r < l->pos.y) return false;
    // vpos comes from the last scene pass. Positive view z is in front, so a light at z = -60 with
    // reach 50 is rejected and one at -40 is kept.
    if (l->vpos.z + r < 0.0f) return false;
    return true;
}

void UpdateExtras(const zuFVector* box, const zuFVector* center, float radius) {
    // n_extras is counted in the scene pass, so the first point or spot light added after it is
    // not picked up until the next one.
    if (d.n_extras == 0) return;
    d.n_valid_extras = 0;
    Light* list[LIGHT_MAX];
    int count = 0;
    for (Light& l : d.lights) {
        if (l.kind != LIGHT_POINT && l.kind != LIGHT_SPOT) continue;
        if (box != nullptr && !BoxCheck(&l, box)) continue;
        CalcInfluence(&l, center, radius);
        if (l.influence > 0.0f) list[count++] = &l;
    }
    std::qsort(list, count, sizeof(list[0]), CompareByInfluence);
    // Lights beyond LIGHT_MAX_EXTRAS are dropped from the weak end.
    d.n_valid_extras = count < LIGHT_MAX_EXTRAS ? count : LIGHT_MAX_EXTRAS;
    for (int i = 0; i < d.n_valid_extras; i++) d.valid_extras[i] = list[i];
}

// An index other than 0 or 1 yields a zero matrix, which adds no light, instead of reading outside
// the array.
void CopyNth(zuFMatrix m, const zuFMatrix* src, int n) {
    if (n == 0 || n == 1) std::memcpy(m, src[n], sizeof(zuFMatrix));
    else std::memset(m, 0, sizeof(zuFMatrix));
}

}  // namespace

void LightInit() { std::memset(&d, 0, sizeof(d)); }

Light* LightPointer(int n) { return Slot(n); }

void LightDelete(int n) {
    // Only the kind changes. Lists built earlier still point at this slot until they are rebuilt.
    if (Light* l = Slot(n)) l->kind = LIGHT_NONE;
}

void LightDeleteAll() {
    for (Light& l : d.lights) l.kind = LIGHT_NONE;
}

void LightSetParallel(int n, const zuFVector* dir, const zuFVector* color) {
    if (Reset(n, LIGHT_PARALLEL) == nullptr) return;
    LightSetDir(n, dir);
    LightSetColor(n, color);
}

void LightSetReflection(int n, const zuFVector* dir, const zuFVector* color) {
    if (Reset(n, LIGHT_REFLECTION) == nullptr) return;
    LightSetDir(n, dir);
    LightSetColor(n, color);
}

void LightSetPoint(int n, const zuFVector* pos, const zuFVector* color, float f_start, float f_end) {
    if (Reset(n, LIGHT_POINT) == nullptr) return;
    // A point light has no direction of its own, so it gets a fixed unit vector.
    const zuFVector forward = {0.0f, 0.0f, 1.0f, 0.0f};
    LightSetPos(n, pos);
    LightSetDir(n, &forward);
    LightSetColor(n, color);
    LightSetFalloff(n, f_start, f_end);
}

void LightSetSpot(int n, const zuFVector* pos, const zuFVector* dir, const zuFVector* color, float f_start,
                  float f_end, float s_start, float s_end) {
    if (Reset(n, LIGHT_SPOT) == nullptr) return;
    LightSetPos(n, pos);
    LightSetDir(n, dir);
    LightSetColor(n, color);
    LightSetFalloff(n, f_start, f_end);
    LightSetSpread(n, s_start, s_end);
}

void LightSetShadowParallel(int n, const zuFVector* dir) {
    if (Reset(n, LIGHT_SHADOW_PARALLEL) == nullptr) return;
    // Black gives zero intensity; the light matters only through its shadow density, which has to
    // be set on its own below.
    const zuFVector black = {0.0f, 0.0f, 0.0f, 0.0f};
    LightSetDir(n, dir);
    LightSetColor(n, &black);
    LightSetShadowLength(n, 1536.0f);
    LightSetShadowDensityF(n, 0.5f);
}

void LightSetShadowPoint(int n, const zuFVector* pos) {
    if (Reset(n, LIGHT_SHADOW_POINT) == nullptr) return;
    const zuFVector black = {0.0f, 0.0f, 0.0f, 0.0f};
    LightSetPos(n, pos);
    LightSetColor(n, &black);
    LightSetShadowLength(n, 1536.0f);
    LightSetShadowDensityF(n, 0.5f);
    LightSetFalloff(n, 1000.0f, 2000.0f);
}

void LightSetPos(int n, const zuFVector* pos) {
    if (Light* l = Slot(n)) l->pos = *pos;
}

// Stores a unit vector, with +z in place of a zero direction. The view-space copy follows at the
// next scene pass.
void LightSetDir(int n, const zuFVector* dir) {
    Light* l = Slot(n);
    if (l == nullptr) return;
    if (dir->x == 0.0f && dir->y == 0.0f && dir->z == 0.0f) l->dir = zuFVector{0.0f, 0.0f, 1.0f, 0.0f};
    else l->dir = Normalize(dir->x, dir->y, dir->z);
}

void LightSetColor(int n, const zuFVector* color) {
    Light* l = Slot(n);
    if (l == nullptr) return;
    l->color = *color;
    UpdateIntensity(l);
    // Depends on the kind, so the kind must be set before the colour. Parallel and point lights
    // derive their shadow density from brightness, shadow lights keep the one set separately, and
    // other kinds get none.
    switch (l->kind) {
    case LIGHT_PARALLEL:
    case LIGHT_POINT: l->shadow_density = l->intensity; break;
    case LIGHT_SHADOW_PARALLEL:
    case LIGHT_SHADOW_POINT: break;
    default: l->shadow_density = 0.0f; break;
    }
}

void LightSetFalloff(int n, float f_start, float f_end) {
    Light* l = Slot(n);
    if (l == nullptr) return;
    l->f_start = f_start;
    l->f_end = f_end;
    UpdateFParam(l);
}

void LightSetSpread(int n, float s_start, float s_end) {
    Light* l = Slot(n);
    if (l == nullptr) return;
    l->s_start = s_start;
    l->s_end = s_end;
    UpdateSParam(l);
}

void LightSetShadowLength(int n, float len) {
    if (Light* l = Slot(n)) l->shadow_length = len;
}

void LightSetShadowDensityF(int n, float density) {
    if (Light* l = Slot(n)) l->shadow_density = density;
}

// Here 128 stands for a density of 1.0, so 64 sets 0.5.
void LightSetShadowDensityI(int n, int density) { LightSetShadowDensityF(n, static_cast<float>(density) / 128.0f); }

void LightSetFake(int n, int flag) {
    if (Light* l = Slot(n)) l->fake = flag;
}

int LightKind(int n) {
    const Light* l = Slot(n);
    return l != nullptr ? l->kind : LIGHT_NONE;
}

zuFVector* LightPos(int n) {
    Light* l = Slot(n);
    return l != nullptr ? &l->pos : nullptr;
}

zuFVector* LightDir(int n) {
    Light* l = Slot(n);
    return l != nullptr ? &l->dir : nullptr;
}

// Writing a colour through this pointer leaves intensity, influence and shadow density as they
// were; LightSetColor updates them.
zuFVector* LightColor(int n) {
    Light* l = Slot(n);
    return l != nullptr ? &l->color : nullptr;
}

float LightIntensity(int n) {
    const Light* l = Slot(n);
    return l != nullptr ? l->intensity : 0.0f;
}

float LightShadowLength(int n) {
    const Light* l = Slot(n);
    return l != nullptr ? l->shadow_length : 0.0f;
}

float LightShadowDensityF(int n) {
    const Light* l = Slot(n);
    return l != nullptr ? l->shadow_density : 0.0f;
}

int LightShadowDensityI(int n) { return Trunc(LightShadowDensityF(n) * 128.0f); }

// The order matters: counts are reset first, view directions must be ready before the matrices are
// built, and the reflection pass adds to matrices the parallel pass has just cleared.
void LightUpdateInfoByScene() {
    UpdateNLights();
    UpdateViewParams();
    UpdateParallels();
    UpdateReflections();
    UpdateShadows();
}

// Without a box no light is rejected by position, unlike LightUpdateInfoByPos2.
void LightUpdateInfoByPos(const zuFVector* center, float radius) { UpdateExtras(nullptr, center, radius); }

void LightUpdateInfoByPos2(const zuFVector* box, const zuFVector* center, float radius) {
    UpdateExtras(box, center, radius);
}

void LightUpdate(const zuFVector* center, float radius) {
    LightUpdateInfoByScene();
    LightUpdateInfoByPos(center, radius);
}

int LightNParallels() { return d.n_parallels; }
int LightNValidParallels() { return d.n_valid_parallels; }
int LightNValidParallelMatrices() { return d.n_valid_parallel_matrices; }
int LightNExtras() { return d.n_extras; }
int LightNValidExtras() { return d.n_valid_extras; }
int LightNValidShadows() { return d.n_valid_shadows; }

void LightGetNthNLM(zuFMatrix m, int n) { CopyNth(m, d.nlms, n); }
void LightGetNthViewNLM(zuFMatrix m, int n) { CopyNth(m, d.vnlms, n); }
void LightGetNthLCM(zuFMatrix m, int n) { CopyNth(m, d.lcms, n); }
void LightGetNthNHM(zuFMatrix m, int /*n*/) { std::memcpy(m, d.nhm, sizeof(zuFMatrix)); }
void LightGetNthViewNHM(zuFMatrix m, int /*n*/) { std::memcpy(m, d.vnhm, sizeof(zuFMatrix)); }

Light* LightNthValidExtra(int n) { return n >= 0 && n < d.n_valid_extras ? d.valid_extras[n] : nullptr; }
Light* LightNthValidShadow(int n) { return n >= 0 && n < d.n_valid_shadows ? d.valid_shadows[n] : nullptr; }

float LightReflectionBrightness() { return d.reflection_brightness; }
void LightGetReflectionColor(zuFVector* color) { *color = d.reflection_color; }
// Points into the shared state, so the value changes with the next scene pass.
zuFVector* LightReflectionColor() { return &d.reflection_color; }
zuFVector* getEyeLensLight() { return &d.eye_light; }

// A parallel shadow light wins at once, whatever its brightness, and the lowest slot comes first.
// Otherwise the brightest parallel light is taken by signed influence, so a darkening one cannot
// win; null when none qualifies.
Light* LightMostSignificantParallel() {
    Light* best = nullptr;
    for (Light& l : d.lights) {
        if (l.kind == LIGHT_SHADOW_PARALLEL) return &l;
        if (l.kind == LIGHT_PARALLEL && l.influence2 > 0.0f && (best == nullptr || l.influence2 > best->influence2))
            best = &l;
    }
    return best;
}

Light* LightMostSignificant(const zuFVector* /*pos*/) {
    Light* best = nullptr;
    for (Light& l : d.lights) {
        if (l.kind < LIGHT_PARALLEL || l.kind > LIGHT_SPOT) continue;
        if (l.influence2 > 0.0f && (best == nullptr || l.influence2 > best->influence2)) best = &l;
    }
    return best;
}

// For point and spot lights the direction runs from the light towards pos, and is zero when both
// coincide.
void LightGetDirAtPoint(const Light* l, zuFVector* dir, const zuFVector* pos) {
    if (l != nullptr && l->kind == LIGHT_PARALLEL) {
        *dir = l->dir;
    } else if (l != nullptr && (l->kind == LIGHT_POINT || l->kind == LIGHT_SPOT)) {
        *dir = Normalize(pos->x - l->pos.x, pos->y - l->pos.y, pos->z - l->pos.z);
    } else {
        *dir = zuFVector{0.0f, 0.0f, 0.0f, 0.0f};
    }
}

void LightGetColorAtPoint(const Light* l, zuFVector* col, const zuFVector* /*pos*/) {
    if (l == nullptr) {
        *col = zuFVector{0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    float k = l->influence;
    *col = zuFVector{l->color.x * k, l->color.y * k, l->color.z * k, l->color.w * k};
}

float LightIntensityAtPoint(const Light* l, const zuFVector* pos) {
    zuFVector c;
    LightGetColorAtPoint(l, &c, pos);
    return Luminance(&c);
}

float LightShadowDensityAtPointF(const Light* l, const zuFVector* pos) {
    if (l == nullptr) return 0.0f;
    switch (l->kind) {
    case LIGHT_PARALLEL:
    case LIGHT_SHADOW_PARALLEL: return l->shadow_density;
    case LIGHT_POINT:
    case LIGHT_SHADOW_POINT: {
        float dx = pos->x - l->pos.x, dy = pos->y - l->pos.y, dz = pos->z - l->pos.z;
        float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
        // With the defaults of LightSetShadowPoint, density 0.5 and falloff 1000 to 2000, a point
        // 1500 away gets 0.5 * 0.5 = 0.25; nearer than 1000 it gets the full 0.5, and from 2000 on
        // nothing.
        return l->shadow_density * zuClampFloat(l->f_a * dist + l->f_b, 0.0f, 1.0f);
    }
    default: return 0.0f;
    }
}

int LightShadowDensityAtPointI(const Light* l, const zuFVector* pos) {
    // The scale is 80 here, not the 128 of LightShadowDensityI: 0.5 becomes 40.
    return Trunc(LightShadowDensityAtPointF(l, pos) * 80.0f);
}

float LightShadowDensityAtPointWithFogF(const Light* l, const zuFVector* pos, float view_z) {
    const zuScene* s = zu_scene_global_work.current;
    // The fog value runs from 0 to 255, and 255 leaves the shadow at full density. A current scene
    // must be set, as its fog terms are read directly.
    float fog = zuClampFloat((s->fog_a + s->fog_b / view_z) / 255.0f, 0.0f, 1.0f);
    return LightShadowDensityAtPointF(l, pos) * fog;
}

int LightShadowDensityAtPointWithFogI(const Light* l, const zuFVector* pos, float view_z) {
    return Trunc(LightShadowDensityAtPointWithFogF(l, pos, view_z) * 80.0f);
}

// Sets up a fixed trio: a main light in slot 0, a reflection light with the same direction and
// colour in slot 3, and an opposite fill light in slot 1 at a fifth of the colour, 0.8 * 0.2 =
// 0.16. Other slots are untouched.
void LightSetTmp() {
    const zuFVector from = {-11.105f, -11.5428f, -11.9768f, 0.0f};
    zuFVector dir = Normalize(-from.x, -from.y, -from.z);
    zuFVector back = {-dir.x, -dir.y, -dir.z, 0.0f};
    const zuFVector color = {0.8f, 0.8f, 0.8f, 0.0f};
    const zuFVector dim = {color.x * 0.2f, color.y * 0.2f, color.z * 0.2f, 0.0f};
    LightSetParallel(0, &dir, &color);
    LightSetReflection(3, &dir, &color);
    LightSetParallel(1, &back, &dim);
}
