/*
 * Runs the game's collision queries on one bound tree in two steps: a brush gathers the tree
 * leaves a point or sphere may touch into a clip result, then Detect tests their primitives
 * through an attribute filter. The detect, event and shadow queries leave their hits in one shared
 * result group, which the result getters read until a later query replaces them. The walk check
 * and position correction use groups of their own and leave the shared hits alone. A tree must be
 * bound first; without one the queries return 0. The debug views walk the same tree with callbacks
 * that choose, and sometimes colour, the primitives.
 */
#include "src/game/g_map_hit.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "src/game/g_event_map.h"
#include "src/game/g_map_element.h"
#include "src/gl/gl4zu.h"
#include "src/gl/gl4zu_prim.h"
#include "src/maplibs/bsp/bsp.h"
#include "src/maplibs/collision/collision.h"
#include "zu/libc/zu_libc.h"
#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"

using collision::CBspNode;
using collision::CClipResult;
using collision::CIdentity;
using collision::CPoint;
using collision::CResult;
using collision::CResultGroup;
using collision::CSphere;
using collision::Vector3;

// The result group is made on first use by group() and deleted on release. The root is only
// dropped there, not deleted.
collision::CBspNode* HitManager::m_pBspRoot = nullptr;
collision::CResultGroup* HitManager::m_pResultGroup = nullptr;
collision::CPrimitiveGroup* HitManager::m_pPrimitiveGroup = nullptr;

namespace {

// Walk check: probes reach this far above and below a point, and the swept
// sphere is lifted this far over its radius to clear steps.
constexpr float GROUND_PROBE = 15.5f;
constexpr float STEP_LIFT = 20.0f;
constexpr float WALL_BACKOFF = 0.2f;
// Used doubled, as 1.002 times the part of the move that goes into the wall, so a slide also
// leaves the wall very slightly.
constexpr float SLIDE_RATIO = 0.501f;
constexpr float CORRECT_MARGIN = 0.25f;
constexpr float CORRECT_MIN = 1.52587890625e-05f;   // 2^-16

unsigned int s_IgnoreSpecialHit;

unsigned int Attribute(const CIdentity& id) { return static_cast<unsigned int>(id.GetID(1)); }
// The flag acts inside the filters at detection time; changing it does not alter hits already
// gathered. The ground and shadow filters do not consult it.
bool Special(unsigned int attr) { return (attr & MAP_HIT_ATTRIBUTE_SPECISL_HIT) && s_IgnoreSpecialHit; }

bool check_hit_id(const CIdentity& id) {
    const unsigned int a = Attribute(id);
    return (a & MAP_HIT_ATTRIBUTE_HIT) && !Special(a);
}
bool check_event_id(const CIdentity& id) {
    const unsigned int a = Attribute(id);
    return (a & MAP_HIT_ATTRIBUTE_EVENT) && !Special(a);
}
// A wall here is a surface with the hit bit set and the ground bit clear, so 0x001 passes and
// 0x003 does not. The separate wall attribute bit plays no part.
bool check_hit_wall_id(const CIdentity& id) {
    const unsigned int a = Attribute(id);
    return (a & 3) == 1 && !Special(a);
}
bool check_ground_id(const CIdentity& id) { return (Attribute(id) & 3) == 3; }
bool check_shadow_id(const CIdentity& id) { return Attribute(id) & MAP_HIT_ATTRIBUTE_SHADOW; }
bool check_camera_id(const CIdentity& id) {
    const unsigned int a = Attribute(id);
    return (a & MAP_HIT_ATTRIBUTE_CAMERA) && !Special(a);
}

// Indexed by the MAP_HIT_CALLBACK values, so the order must follow that enum.
const MapHitCallbackFucntion s_CallbackTable[MAP_HIT_CALLBACK_NUM] = {
    check_hit_id, check_event_id, check_hit_wall_id, check_ground_id, check_shadow_id, check_camera_id,
};

// Reads only three floats, so a caller's w is never looked at.
Vector3 vec(const void* p) {
    float f[3];
    std::memcpy(f, p, sizeof f);
    return Vector3(f[0], f[1], f[2]);
}

CResultGroup* group() {
    if (!HitManager::m_pResultGroup) HitManager::m_pResultGroup = new CResultGroup;
    return HitManager::m_pResultGroup;
}

// A byte copy: the two structs must keep the same member order, which the size check alone does
// not prove. The identity pointer is copied too and still refers to the same identity.
void copy_result(HitResult* out, const CResult& r) {
    static_assert(sizeof(HitResult) == sizeof(CResult));
    std::memcpy(static_cast<void*>(out), &r, sizeof r);
}

// The nearest ground within GROUND_PROBE above and below `at`, into `g`.
bool ground_below(const Vector3& at, CResult* g) {
    // With y pointing down, the probe starts above the point and moves down twice the reach. At y
    // = 100 it covers 84.5 to 115.5.
    CPoint probe(Vector3(at[0], at[1] - GROUND_PROBE, at[2]));
    const Vector3 down(0.0f, 2.0f * GROUND_PROBE, 0.0f);
    CClipResult clip;
    if (!HitManager::m_pBspRoot->BrushByPoint(clip, probe, down)) return false;
    CResultGroup local;
    if (!clip.Detect(local, probe, down, check_ground_id)) return false;
    *g = local.GetNear();
    return true;
}

bool brush(CClipResult& clip, CPoint& p, const Vector3& v) { return HitManager::m_pBspRoot->BrushByPoint(clip, p, v); }
bool brush(CClipResult& clip, CSphere& s, const Vector3& v) { return HitManager::m_pBspRoot->BrushBySphere(clip, s, v); }

// A query that always moves: without a velocity it answers 0 and the shared
// results stay; with no leaf touched they stay too.
template <class Prim>
int detect_moving(Prim prim, void* velo, MapHitCallbackFucntion func) {
    CResultGroup* g = group();
    if (!velo) return 0;
    const Vector3 v = vec(velo);
    CClipResult clip;
    if (!brush(clip, prim, v)) return 0;
    // Cleared only once leaves were touched. After a return of 0 the group may therefore still
    // hold an older query's hits, so test the return value before reading results.
    g->Clear();
    return clip.Detect(*g, prim, v, func) ? 1 : 0;
}

bool draw_prepare() {
    if (!HitManager::m_pBspRoot) return false;
    return true;
}

void draw_tree(MapHitCallbackFucntion callback, bool lighting, float r, float g, float b) {
    if (!draw_prepare()) return;
    zuMat clip;
    zuVu0MulMatrix(&clip, zuGetWorldViewMatrix(), zuGetViewDrawMatrix());
    collision::Matrix4 m;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) m.GetAxis(i)[j] = clip.m[i][j];
    glDisable(GL_TEXTURE_2D);
    // Lighting is left as it was found for the event view, whose callback colours by material; the
    // other views switch it off so that the plain colour shows.
    if (!lighting) glDisable(GL_LIGHTING);
    glDepthFunc(GL_GEQUAL);
    glColor4f(r, g, b, 1.0f);
    HitManager::m_pBspRoot->Draw(&m, callback);
}

void restore_material() {
    const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    // These are OpenGL's default diffuse values, put back after event_material has changed them.
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
}

void event_material(const CIdentity& id) {
    const GEventMapElement* e = gEventGetMapElementData(id.GetID(0));
    const float a[4] = {0.5f, 0.6f, 0.8f, 1.0f}, b[4] = {0.8f, 0.8f, 0.2f, 1.0f};
    // An event id with no map element gets the second colour, like an element of non-zero type.
    glMaterialfv(GL_FRONT, GL_DIFFUSE, e && e->type == 0 ? a : b);
}

bool draw_all_callback(const CIdentity& id) {
    const unsigned int a = Attribute(id);
    // Ground surfaces carry the hit bit as well, so they must be tested before plain hits or they
    // would take the hit colour.
    if ((a & 3) == 3) glColor3f(0.2f, 0.8f, 0.2f);
    else if (a & MAP_HIT_ATTRIBUTE_HIT) glColor3f(0.0f, 1.0f, 1.0f);
    else glColor3f(1.0f, 0.0f, 0.0f);
    if (a & MAP_HIT_ATTRIBUTE_EVENT) event_material(id);
    return true;
}
bool draw_ground_callback(const CIdentity& id) { return Attribute(id) & MAP_HIT_ATTRIBUTE_GROUND; }
bool draw_event_callback(const CIdentity& id) {
    if (!(Attribute(id) & MAP_HIT_ATTRIBUTE_EVENT)) return false;
    event_material(id);
    return true;
}
bool draw_camera_callback(const CIdentity& id) { return Attribute(id) & MAP_HIT_ATTRIBUTE_CAMERA; }
bool draw_wall_callback(const CIdentity& id) {
    const unsigned int a = Attribute(id);
    // Narrower than the query's wall filter: character surfaces are left out too, and the
    // special-hit flag is not applied.
    return (a & MAP_HIT_ATTRIBUTE_HIT) && !(a & (MAP_HIT_ATTRIBUTE_GROUND | MAP_HIT_ATTRIBUTE_CHARA));
}
bool draw_shadow_callback(const CIdentity& id) { return Attribute(id) & MAP_HIT_ATTRIBUTE_SHADOW; }
bool draw_chara_callback(const CIdentity& id) { return Attribute(id) & MAP_HIT_ATTRIBUTE_CHARA; }

}  // namespace

void gMapHitSetCylinderPosition(void* cylinder, const zuFVec* pos) {
    MapHitCylinder* c = static_cast<MapHitCylinder*>(cylinder);
    c->center.x = pos->x;
    // Subtracting moves up, as y points down: a height of 30 at y = 100 puts the centre at 85.
    c->center.y = pos->y - c->dir.w * 0.5f;
    c->center.z = pos->z;
}

void gMapHitInit() {
    HitManager::m_pBspRoot = nullptr;
    s_IgnoreSpecialHit = 0;
}

void gMapHitRelease() {
    s_IgnoreSpecialHit = 0;
    delete HitManager::m_pResultGroup;
    delete HitManager::m_pPrimitiveGroup;
    HitManager::m_pResultGroup = nullptr;
    HitManager::m_pPrimitiveGroup = nullptr;
    HitManager::m_pBspRoot = nullptr;
}

void gMapHitBindBinary(void* data) {
    unsigned char* top = static_cast<unsigned char*>(data);
    // The tree carries no size of its own: a block made in memory is refused.
    const u32 size = gMapElementLimit(data, 0);
    // A refused tree leaves the earlier root bound.
    if (!CBspNode::CheckBinary(top, static_cast<int>(size))) {
        gMapElementRefuse("gMapHitBindBinary", "hit element", data, size, "tree outside it");
        return;
    }
    HitManager::m_pBspRoot = CBspNode::MakeBspTreeFromBinary(top, nullptr);
}

void gMapHitResultClear() {
    if (HitManager::m_pResultGroup) HitManager::m_pResultGroup->Clear();
    HitManager::m_pResultGroup = nullptr;
}

// velo is the whole move to test, not just a direction. The hits stay in the shared group for the
// result getters.
int gMapHitDetectByPoint(void* pos, void* velo, MapHitCallbackFucntion func) {
    if (!HitManager::m_pBspRoot) return 0;
    return detect_moving(CPoint(vec(pos)), velo, func);
}

int gMapHitDetectBySphere(void* pos, float radius, void* velo, MapHitCallbackFucntion func) {
    if (!HitManager::m_pBspRoot) return 0;
    return detect_moving(CSphere(vec(pos), radius), velo, func);
}

int gMapHitGetResultNum() { return HitManager::m_pResultGroup ? HitManager::m_pResultGroup->GetResultNum() : 0; }

void gMapHitSortResult() {
    if (!gMapHitGetResultNum()) {
        zulibc::printf("no results\n");
        return;
    }
    // Sorting reorders the table, so an index taken before it may name another hit afterwards.
    HitManager::m_pResultGroup->Sort();
}

void gMapHitGetResultFromIndex(HitResult* result, int index) {
    const int n = gMapHitGetResultNum();
    if (!n) {
        zulibc::printf("no results\n");
        return;
    }
    // A bad index leaves result untouched, so the caller cannot tell it from a filled one except
    // by checking the count first.
    if (index < 0 || index >= n) return;
    copy_result(result, *HitManager::m_pResultGroup->m_ptblResults[index]);
}

void gMapHitGetResultNear(HitResult* result, int index) {
    const int n = gMapHitGetResultNum();
    if (index < 0 || index >= n) return;
    // Index 0 asks the group for its nearest hit; other indexes read the table in its present
    // order, so call gMapHitSortResult first if the order matters.
    if (index == 0) copy_result(result, HitManager::m_pResultGroup->GetNear());
    else copy_result(result, *HitManager::m_pResultGroup->m_ptblResults[index]);
}

void gMapHitResultGetReflection(HitResult* result, void* ref, void* vec_in, float ratio) {
    const zuFVec& n = result->vecNormal;
    float v[3];
    std::memcpy(v, vec_in, sizeof v);
    // Expects a unit normal. Ratio 1 mirrors the vector and 0.5 slides it along the surface: (3,
    // 4, 0) against normal (0, -1, 0) gives d = -4, then (3, -4, 0) or (3, 0, 0). The result is
    // built in a local array, so ref may be the same memory as vec_in.
    const float d = v[0] * n.x + v[1] * n.y + v[2] * n.z;
    const float out[3] = {v[0] - n.x * d * 2.0f * ratio, v[1] - n.y * d * 2.0f * ratio, v[2] - n.z * d * 2.0f * ratio};
    std::memcpy(ref, out, sizeof out);
}

MapHitCallbackFucntion gMapHitGetCallbackFunc(int type) {
    return type >= 0 && type < MAP_HIT_CALLBACK_NUM ? s_CallbackTable[type] : nullptr;
}

// Pushes pos sideways out of the hit surfaces around it, one surface per round and up to `times`
// rounds, testing the sphere at rest each time. Stops early once nothing is touched.
bool CorrectPosition(CBspNode* bsp, Vector3& pos, float radius, int times) {
    bool corrected = false;
    for (int it = 0; it < times; it++) {
        CSphere sphere(pos, radius);
        CResultGroup local;
        CClipResult clip;
        if (!bsp->BrushBySphere(clip, sphere, Vector3())) break;
        if (!clip.Detect(local, sphere, check_hit_id)) break;
        local.Sort();
        const CResult* take = nullptr;
        for (int i = local.GetResultNum() - 1; i >= 0 && !take; i--)
            if (local.m_ptblResults[i]->m_fDist <= radius) take = local.m_ptblResults[i];
        if (!take) continue;
        corrected = true;
        Vector3 v = take->m_vecNormal * take->m_fDist;
        // The length is taken before y is dropped, so the sideways push keeps the full distance.
        // Normal (0.6, 0.8, 0) at distance 5 gives (3, 4, 0) and a push of 5 along x, not 3.
        const float l = collision::Length(v);
        v[1] = 0.0f;
        if (l > CORRECT_MIN) {
            const Vector3 dir = collision::Normalize(v);
            pos += dir * l;
        }
    }
    return corrected;
}

int gMapHitWalkCheck(void* result_pos, void* check_pos, void* pre_pos, float radius) {
    CBspNode* root = HitManager::m_pBspRoot;
    if (!root) return 0;
    group();
    CResult g;
    if (!ground_below(vec(check_pos), &g)) return 0;
    // The + 1 keeps material 0 apart from the failure value 0. The material is that of the ground
    // at the wanted position, not where the walk ends.
    const int ret = g.m_pIdentity ? reinterpret_cast<const HitPrimID*>(g.m_pIdentity)->vell.material + 1 : 1;
    const Vector3 pre = vec(pre_pos);
    Vector3 m = g.m_vecPoint - pre;
    const float lift = radius + STEP_LIFT;
    // Raises the sphere so that its lowest point clears the feet by STEP_LIFT: with radius 10 the
    // centre is 30 above pre_pos and the bottom 20 above, which lets low steps pass underneath.
    Vector3 p(pre[0], pre[1] - lift, pre[2]);
    // Moves the start out of walls it already overlaps before the sweep begins.
    CorrectPosition(root, p, radius + CORRECT_MARGIN, 2);
    // A first wall turns the move into a slide and the second pass tries that slide. If it hits as
    // well, the rest of the move is dropped.
    for (int pass = 0; pass < 2; pass++) {
        CSphere sphere(p, radius);
        CResultGroup local;
        CClipResult clip;
        if (!root->BrushBySphere(clip, sphere, m) || !clip.Detect(local, sphere, m, check_hit_id)) {
            p += m;
            break;
        }
        const CResult& hit = local.GetNear();
        Vector3 n = hit.m_vecNormal;
        // Flattening the normal keeps the slide from changing the vertical part of the move.
        n[1] = 0.0f;
        n = collision::Normalize(n);
        if (hit.m_fDist > WALL_BACKOFF) p = hit.m_vecPoint - collision::Normalize(m) * WALL_BACKOFF;
        // Takes out the part going into the wall: m = (10, 0, 0) against n = (-1, 0, 0) leaves
        // about (-0.02, 0, 0).
        m = m - n * (collision::Dot(m, n) * 2.0f * SLIDE_RATIO);
    }
    CorrectPosition(root, p, radius + CORRECT_MARGIN, 2);
    // Undoes the lift, as the ground probe reaches only GROUND_PROBE either way and would miss the
    // floor from up there.
    p[1] += lift;
    CResult ground;
    // The end point needs ground of its own; without it result_pos keeps its old value.
    if (!ground_below(p, &ground)) return 0;
    float out[3] = {ground.m_vecPoint[0], ground.m_vecPoint[1], ground.m_vecPoint[2]};
    std::memcpy(result_pos, out, sizeof out);
    return ret;
}

int gMapHitCheckEvent(void* pos, float radius) {
    if (!HitManager::m_pBspRoot) return 0;
    const Vector3 at = vec(pos);
    // Raised by its radius so that the sphere rests on pos: radius 10 at y = 0 puts the centre at
    // y = -10.
    CSphere sphere(Vector3(at[0], at[1] - radius, at[2]), radius);
    CResultGroup* g = group();
    CClipResult clip;
    if (!HitManager::m_pBspRoot->BrushBySphere(clip, sphere, Vector3())) return 0;
    g->Clear();
    if (!clip.Detect(*g, sphere, check_event_id)) return 0;
    // Hits sharing an identity are reduced, so an event area built of several primitives is not
    // reported over and over.
    g->EraseResultWithSameID();
    return 1;
}

int gMapHitCheckShadow(void* check_pos) {
    if (!HitManager::m_pBspRoot) return 0;
    const Vector3 at = vec(check_pos);
    // Starts 22.5 above the point and moves 25 down, ending 2.5 below it: at y = 100 the probe
    // covers 77.5 to 102.5.
    const float y = static_cast<float>(static_cast<double>(at[1]) - 22.5);
    CPoint point(Vector3(at[0], y, at[2]));
    const Vector3 down(0.0f, 25.0f, 0.0f);
    CResultGroup* g = group();
    CClipResult clip;
    if (!HitManager::m_pBspRoot->BrushByPoint(clip, point, down)) return 0;
    g->Clear();
    return clip.Detect(*g, point, down, check_shadow_id) ? 1 : 0;
}

void gMapHitSetIgnoreSpecialHitFlag(unsigned int true_or_false) { s_IgnoreSpecialHit = true_or_false; }
unsigned int gMapHitGetIgnoreSpecialHitFlag() { return s_IgnoreSpecialHit; }

int gMapHitGetBrushingCost() { return static_cast<int>(CBspNode::m_countTime); }
// Sets the counter to the value given, so pass 0 to restart it.
void gMapHitClearBrushingCost(int counter) { CBspNode::m_countTime = counter; }
int gMapHitGetDetectionCost() { return static_cast<int>(CClipResult::m_countTime); }
void gMapHitClearDetectionCost(int counter) { CClipResult::m_countTime = counter; }

void* gMapHitAttachCylinder(void*, float, float) { return nullptr; }
void gMapHitDetachCylinder(void*) {}

void gMapHitDrawAll() {
    draw_tree(draw_all_callback, false, 0.0f, 1.0f, 1.0f);
    // Needed only when a tree was drawn, since without a root no callback ran to change the
    // material.
    if (HitManager::m_pBspRoot) restore_material();
}
void gMapHitDrawGround() { draw_tree(draw_ground_callback, false, 0.2f, 0.8f, 0.2f); }
void gMapHitDrawEvent() {
    draw_tree(draw_event_callback, true, 1.0f, 1.0f, 1.0f);
    if (HitManager::m_pBspRoot) restore_material();
}
void gMapHitDrawCamera() { draw_tree(draw_camera_callback, false, 1.0f, 1.0f, 0.0f); }
void gMapHitDrawWall() { draw_tree(draw_wall_callback, false, 0.0f, 1.0f, 1.0f); }
void gMapHitDrawShadow() { draw_tree(draw_shadow_callback, false, 0.4f, 0.4f, 0.4f); }
void gMapHitDrawChara() { draw_tree(draw_chara_callback, false, 1.0f, 0.5f, 0.0f); }
void gMapHitDrawResults() {}
void gMapHitDrawBspNode() {}
