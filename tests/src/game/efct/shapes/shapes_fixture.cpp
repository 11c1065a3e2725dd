/*
 * Stands in for the engine's map probes, grid cells and character lookups, so that shape tests run
 * against a small made-up world. A test fills the shared world object with ground, cells, nulls
 * and nodes, and the __wrap_ functions answer from it while recording probes and clears. The point
 * probe also stores its start, which the nearest-hit result reads back, so the probe has to come
 * first.
 */
#include "tests/src/game/efct/shapes/shapes_fixture.h"

#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/g_camera.h"
#include "src/game/g_map_hit.h"
#include "src/game/slg/slg_grid.h"
#include "tests/support/wrap_real.h"
#include "zu/sys/zu_memory.h"

namespace shapes {

World world;

namespace {

SubCharacter chara;

// A miss leaves the output untouched; a hit gives an unrotated matrix whose w is forced to 1,
// whatever the table holds.
bool local_matrix(std::map<int, zuFVec>& table, int no, zuMat* out) {
    auto it = table.find(no);
    if (it == table.end()) return false;
    sceVu0UnitMatrix(out->m);
    out->v[3] = it->second;
    out->v[3].w = 1.0f;
    return true;
}

}  // namespace

// Every call wipes and returns the same static object, so an earlier pointer sees the reset too
// and must not be freed.
SubCharacter* Chara() {
    std::memset(static_cast<void*>(&chara), 0, sizeof chara);
    chara.status = 2;
    chara.id = 7;
    chara.scale = 1.0f;
    sceVu0UnitMatrix(chara.mat.m);
    return &chara;
}

void ShapeTest::SetUp() {
    EmitterTest::SetUp();
    // The world is global and would otherwise carry ground, tables and counters over from the
    // previous test.
    world = World{};
    gInitCameraContext();
}

// Both outputs are preset to -99, so a component the emitter did not write stands out.
int ShapeTest::Emit(EfctEmitterWork* ew, zuFVec* pos, zuFVec* vel, float speed, int pType, float time) {
    EfctEmitterFuncParam param{};
    param.pType = pType;
    param.emitterWork = ew;
    param.birthVel = speed;
    param.time = time;
    *pos = *vel = {-99.0f, -99.0f, -99.0f, -99.0f};
    return EfctEmitterWorkEmit(ew, &param, pos, vel);
}

}  // namespace shapes

using shapes::world;

TEST_WRAP_REAL(gMapHitDetectByPoint);
TEST_WRAP_REAL(gMapHitGetResultNear);
TEST_WRAP_REAL(gMapHitResultClear);
TEST_WRAP_REAL(SlgGrid_MakeSquarePosTable);
TEST_WRAP_REAL(EfctSCGetNullPos);
TEST_WRAP_REAL(EfctSCGetLocalNullMat);
TEST_WRAP_REAL(EfctSCGetLocalSkeltonMat);
TEST_WRAP_REAL(EfctSCGetSkeltonMat);

extern "C" {
int __wrap__Z20gMapHitDetectByPointPvS_PFbRKN9collision9CIdentityEE(void* pos, void* velo, MapHitCallbackFucntion) {
    world.probes++;
    std::memcpy(&world.probeFrom, pos, sizeof(zuFVec));
    std::memcpy(&world.probeReach, velo, sizeof(zuFVec));
    const float y0 = world.probeFrom.y, y1 = y0 + world.probeReach.y;
    // Either direction counts, ends included: from y 0 with reach -6, ground at -5 is hit because
    // -6 <= -5 <= 0.
    return world.ground && ((y0 <= world.groundY && world.groundY <= y1) || (y1 <= world.groundY && world.groundY <= y0));
}
void __wrap__Z20gMapHitGetResultNearP9HitResulti(HitResult* r, int) {
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    r->vecPoint = {world.probeFrom.x, world.groundY, world.probeFrom.z, 1.0f};
}
void __wrap__Z18gMapHitResultClearv() { world.clears++; }
// Cell (v, h): a 10 x 10 square at x = 10 h, z = 10 v, height 0.
int __wrap__Z26SlgGrid_MakeSquarePosTableP6zuFVecPK11SLGGRID_POS(zuFVec* dest, const SLGGRID_POS* pos) {
    for (auto [v, h] : world.cells) {
        if (v != pos->v || h != pos->h) continue;
        const float x = 10.0f * static_cast<float>(h), z = 10.0f * static_cast<float>(v);
        // Corners go row by row, not around the edge: cell (2, 1) starts at x 10, z 20 and ends at
        // x 20, z 30.
        dest[0] = {x, 0.0f, z, 1.0f};
        dest[1] = {x + 10.0f, 0.0f, z, 1.0f};
        dest[2] = {x, 0.0f, z + 10.0f, 1.0f};
        dest[3] = {x + 10.0f, 0.0f, z + 10.0f, 1.0f};
        return 1;
    }
    return 0;
}
int __wrap__Z16EfctSCGetNullPosP6zuFVecP12SubCharacteri(zuFVec* dest, SubCharacter* scp, int null_id) {
    zuMat m;
    // Only the character's translation is added below; its rotation and scale do not affect the
    // result.
    if (!scp || !shapes::local_matrix(world.nulls, null_id, &m)) return 0;
    *dest = {m.v[3].x + scp->mat.v[3].x, m.v[3].y + scp->mat.v[3].y, m.v[3].z + scp->mat.v[3].z, 1.0f};
    return 1;
}
int __wrap__Z21EfctSCGetLocalNullMatP5zuMatP12SubCharacteri(zuMat* get, SubCharacter* scp, int null_id) {
    return scp && shapes::local_matrix(world.nulls, null_id, get);
}
int __wrap__Z24EfctSCGetLocalSkeltonMatP5zuMatP12SubCharacteri(zuMat* get, SubCharacter* scp, int skNo) {
    return scp && shapes::local_matrix(world.nodes, skNo, get);
}
int __wrap__Z19EfctSCGetSkeltonMatP5zuMatP12SubCharacteri(zuMat* get, SubCharacter* scp, int skNo) {
    return scp && shapes::local_matrix(world.nodes, skNo, get);
}
}
