#include "tests/src/game/efct/sprite/sprite_fixture.h"

#include "src/game/efct/efct_basic_debug_render.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_p_r_anim_epu.h"
#include "src/game/efct/efct_p_r_point_epu.h"
#include "src/game/g_camera.h"
#include "tests/support/wrap_real.h"

namespace sprite {

// Built on first use, so the C-linkage wraps and the tests reach the same object whatever the
// order of static initialisation. It lives for the whole process; without the reset in SetUp, one
// test's vertices would show up in the next.
PassRecord& Pass() {
    static PassRecord r;
    return r;
}

namespace {

// The template is copied at the moment of the call, so later changes to it don't alter vertices
// already recorded. A null pos keeps the position held in the template; otherwise four floats are
// read from it. Draw type and texture come from the latest begin and bind, so those calls have to
// precede the vertex.
void record(const float* pos, bool kicked) {
    Vertex v;
    v.w = *gParticleTemplate();
    if (pos) v.w.pos = zuFVec{pos[0], pos[1], pos[2], pos[3]};
    v.drawType = Pass().drawType;
    v.texture = Pass().texture;
    v.kicked = kicked;
    Pass().vertices.push_back(v);
}

}  // namespace
}  // namespace sprite

extern "C" {
// The names follow the linker's symbol wrapping: __wrap_ or __real_ in front of the mangled C++
// name, declared extern "C" so that it isn't mangled a second time. The mangled part encodes the
// parameter types, so changing the signature of a wrapped function means renaming both of its
// symbols here.
void __real__Z16gParticleDrawPrev();
void __real__Z17gParticleDrawPostv();
void __real__Z18gParticleMakeBegini(int);
void __real__Z16gParticleMakeEndv();
void __real__Z24gParticleMakePacketBegini(int);
void __real__Z22gParticleMakePacketEndv();
void __real__Z29gParticleMakePacketVertexKickv();
void __real__Z18gParticleVertex4fvPKf(const float*);
void __real__Z20gParticleBindTexturej(u_int);
void __real__Z15gParticleSetLWMPK5zuMat(const zuMat*);
void __real__Z15EfctArrowRenderPK6zuFVecS1_ifiP13EfctGifPacket(const zuFVec*, const zuFVec*, int, float, int,
                                                             EfctGifPacket*);
EfctGifPacket* __real__Z19EfctCirclePacketSetP13EfctGifPacketPK6zuFVecfmi(EfctGifPacket*, const zuFVec*, float, u64,
                                                                          int);
// Keeps the pointer, not the coordinates: a test can compare it with the address of a particle's
// pos, but may read through it only while that particle exists.
void __wrap__Z15EfctArrowRenderPK6zuFVecS1_ifiP13EfctGifPacket(const zuFVec* pos, const zuFVec*, int, float, int,
                                                             EfctGifPacket*) {
    sprite::Pass().arrows.push_back(pos);
}
EfctGifPacket* __wrap__Z19EfctCirclePacketSetP13EfctGifPacketPK6zuFVecfmi(EfctGifPacket* pk, const zuFVec* pos, float,
                                                                          u64, int) {
    sprite::Pass().circles.push_back(pos);
    return pk;
}
EfctGifPacket* __real__Z17EfctGifPacketInitP13EfctGifPacketi(EfctGifPacket*, int);
void __real__Z20EfctPacketOpenGifTagP13EfctGifPacket(EfctGifPacket*);
void __real__Z21EfctPacketCloseGifTagP13EfctGifPacket(EfctGifPacket*);
EfctGifPacket* __real__Z20EfctGifPacketDestroyP13EfctGifPacket(EfctGifPacket*);
EfctGifPacket* __real__Z23EfctAlphaBlendPacketSetP13EfctGifPacketi(EfctGifPacket*, int);
EfctGifPacket* __real__Z21EfctTestModePacketSetP13EfctGifPacket(EfctGifPacket*);
EfctGifPacket* __real__Z19EfctZWritePacketSetP13EfctGifPacketi(EfctGifPacket*, int);
// Counts packets by their initialisation alone. The packet pointer goes back as it came, so the
// caller carries on with it while nothing is written; the setters below do the same.
EfctGifPacket* __wrap__Z17EfctGifPacketInitP13EfctGifPacketi(EfctGifPacket* pk, int) {
    sprite::Pass().packets++;
    return pk;
}
void __wrap__Z20EfctPacketOpenGifTagP13EfctGifPacket(EfctGifPacket*) {}
void __wrap__Z21EfctPacketCloseGifTagP13EfctGifPacket(EfctGifPacket*) {}
EfctGifPacket* __wrap__Z20EfctGifPacketDestroyP13EfctGifPacket(EfctGifPacket* pk) { return pk; }
EfctGifPacket* __wrap__Z23EfctAlphaBlendPacketSetP13EfctGifPacketi(EfctGifPacket* pk, int) { return pk; }
EfctGifPacket* __wrap__Z21EfctTestModePacketSetP13EfctGifPacket(EfctGifPacket* pk) { return pk; }
EfctGifPacket* __wrap__Z19EfctZWritePacketSetP13EfctGifPacketi(EfctGifPacket* pk, int) { return pk; }
void __real__Z17gParticleSetZMaski(int);
void __wrap__Z17gParticleSetZMaski(int zMask) { sprite::Pass().zMask = zMask; }
void __real__Z30EfctParticleRenderKillParticleP22EfctParticleRenderWorkP12EfctParticle(EfctParticleRenderWork*,
                                                                                      EfctParticle*);
// Unlike its neighbours this one also forwards to the real function, because the particle still
// has to be killed for the renderer to carry on correctly. The entry is made first, while the
// render work is as the caller passed it; type -1 stands for a missing work or missing init data.
void __wrap__Z30EfctParticleRenderKillParticleP22EfctParticleRenderWorkP12EfctParticle(EfctParticleRenderWork* rw,
                                                                                      EfctParticle* p) {
    sprite::Pass().kills.emplace_back(rw && rw->initData ? rw->initData->type : -1, p);
    __real__Z30EfctParticleRenderKillParticleP22EfctParticleRenderWorkP12EfctParticle(rw, p);
}
void __wrap__Z16gParticleDrawPrev() {}
void __wrap__Z17gParticleDrawPostv() {}
// Shares drawType and the counter with the packet begin below, so begins and ends compare as
// totals over both kinds of batch.
void __wrap__Z18gParticleMakeBegini(int type) {
    sprite::Pass().drawType = type;
    sprite::Pass().begins++;
}
void __wrap__Z16gParticleMakeEndv() { sprite::Pass().ends++; }
void __wrap__Z24gParticleMakePacketBegini(int type) {
    sprite::Pass().drawType = type;
    sprite::Pass().begins++;
}
void __wrap__Z22gParticleMakePacketEndv() { sprite::Pass().ends++; }
// The kick carries no position argument, so the vertex takes the one already in the template.
void __wrap__Z29gParticleMakePacketVertexKickv() { sprite::record(nullptr, true); }
void __wrap__Z18gParticleVertex4fvPKf(const float* v) { sprite::record(v, false); }
void __wrap__Z20gParticleBindTexturej(u_int tex) { sprite::Pass().texture = tex; }
// lwmSet tells a call with a null matrix from no call, which the pointer alone could not.
void __wrap__Z15gParticleSetLWMPK5zuMat(const zuMat* m) {
    sprite::Pass().lwm = m;
    sprite::Pass().lwmSet = true;
}
}
TEST_WRAP_REAL(EfctArrowRender);
TEST_WRAP_REAL(EfctParticleRenderKillParticle);
TEST_WRAP_REAL(EfctGifPacketInit);
TEST_WRAP_REAL(EfctPacketOpenGifTag);
TEST_WRAP_REAL(EfctPacketCloseGifTag);
TEST_WRAP_REAL(EfctGifPacketDestroy);
TEST_WRAP_REAL(EfctAlphaBlendPacketSet);
TEST_WRAP_REAL(EfctTestModePacketSet);
TEST_WRAP_REAL(EfctZWritePacketSet);
TEST_WRAP_REAL(EfctCirclePacketSet);
TEST_WRAP_REAL(gParticleSetZMask);
TEST_WRAP_REAL(gParticleDrawPre);
TEST_WRAP_REAL(gParticleDrawPost);
TEST_WRAP_REAL(gParticleMakeBegin);
TEST_WRAP_REAL(gParticleMakeEnd);
TEST_WRAP_REAL(gParticleMakePacketBegin);
TEST_WRAP_REAL(gParticleMakePacketEnd);
TEST_WRAP_REAL(gParticleMakePacketVertexKick);
TEST_WRAP_REAL(gParticleVertex4fv);
TEST_WRAP_REAL(gParticleBindTexture);
TEST_WRAP_REAL(gParticleSetLWM);

namespace sprite {

void SpriteTest::SetUp() {
    Pass() = PassRecord{};
    // Taken before the archive and control work are set up, so that blocks they allocate and fail
    // to return count as left over in TearDown.
    heap_ = zuMemBlockCount();
    DarInit();
    gInitCameraContext();
    EfctControlWorkCreate();
    // A fixed seed gives each test the same starting point for random numbers.
    InitRand(7);
}

// Works go before the blocks holding the records they were created from, and the control work goes
// before the archive whose data was registered with it. The heap comparison has to stay last.
// archive_ is still null when a test added no animation.
void SpriteTest::TearDown() {
    for (EfctParticleWork* w : works_) EfctParticleWorkDestroy(w);
    for (void* b : blocks_) zuFree(b);
    EfctControlWorkDestroy();
    DarFixtureRelease(archive_);
    EXPECT_EQ(zuMemBlockCount(), heap_) << "engine heap blocks left";
}

// Overwrites archive_, so a test that adds a second animation first destroys the control work,
// releases the old archive and creates a new control work.
void SpriteTest::AddAnim(const mk::Bytes& twoDo) {
    archive_ = DarFixtureAdd({CdDarEntry{FX_ENTRY, 0, twoDo}});
    EfctBasicControlWorkAddAnimData(DarDataAddress(FX_ENTRY), "fx", static_cast<int>(FX_ENTRY));
}

// The fixture keeps ownership, so callers must not free the result. It stays valid until TearDown
// has destroyed the works.
void* SpriteTest::Place(const mk::Bytes& b) {
    void* p = zuMalloc(static_cast<int>(b.size()));
    std::memcpy(p, b.data(), b.size());
    blocks_.push_back(p);
    return p;
}

// Returns null when the record is refused or no work can be created, so a test should check the
// result before use. A work that was created belongs to the fixture.
EfctParticleWork* SpriteTest::MakeWork(int type, const mk::Bytes& renderer) {
    mk::Bytes render;
    mk::Append(render, static_cast<int32_t>(type));
    // Offset of the renderer's record from the start of this section: 8, the size of the type and
    // of this offset itself. With no renderer bytes it is 0.
    mk::Append(render, static_cast<uint32_t>(renderer.empty() ? 0 : 8));
    mk::AppendRaw(render, renderer.data(), renderer.size());
    void* p = Place(mk::BuildParticleWorkRecord(mk::BuildParticleData(mk::ParticleSampleDesc()),
                                                mk::BuildEmitterRecord(mk::SquareEmitterDesc()), render));
    auto* rec = reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(p, 0));
    EfctParticleWork* w = rec ? EfctParticleWorkCreateFromInitData(rec) : nullptr;
    if (w) works_.push_back(w);
    return w;
}

// Overwrites the first n table entries, so n must not exceed the table's capacity. For n = 3 the
// particles sit at x = 0, 1 and 2 and are linked 0, 1, 2, null; the distinct x shows which
// particle a recorded vertex came from. With n = 0 nothing is touched and the result is null.
EfctParticle* SpriteTest::Particles(EfctParticleWork* w, int n) {
    for (int i = 0; i < n; i++) {
        EfctParticle* p = &w->particleTable[i];
        std::memset(static_cast<void*>(p), 0, sizeof *p);
        p->flag = PARTICLE_ALIVE | PARTICLE_RENDER | PARTICLE_UPDATE | PARTICLE_FORCE;
        p->fadeAlpha = 255;
        p->baseScale = 512;
        p->m = 1.0f;
        p->dt = 1.0f / 60.0f;
        p->id = static_cast<u16>(i);
        p->pos = zuFVec{static_cast<float>(i), 0.0f, 0.0f, 1.0f};
        p->next = i + 1 < n ? p + 1 : nullptr;
    }
    return n ? w->particleTable : nullptr;
}

// particleMode is narrowed to 8 bits and blurRate to 16, so a mode of 256 would be stored as 0. A
// null tex leaves the name slot out altogether instead of storing an empty name.
mk::Bytes PointRecord(const std::vector<EfctRGBAKey>& colors, int particleMode, int blurRate, const char* tex) {
    EfctPPointRenderInitData r{};
    r.particleMode = static_cast<u8>(particleMode);
    r.blurRate = static_cast<u16>(blurRate);
    std::vector<mk::StoredSlot> slots = {mk::Keys(colors)};
    if (tex) slots.push_back(mk::Name(tex));
    return mk::BuildStoredRecord(EfctPPointRenderInitDataUnserializeRecord, mk::Raw(r), slots);
}

mk::Bytes AnimRecord(const AnimRecordDesc& d) {
    EfctP2DAnimRenderInitData r{};
    r.animInitFlg = d.flg;
    r.normType = d.normType;
    r.blurNums = d.blurNums;
    r.blurRate = d.blurRate;
    // Slot order is fixed: colours, animation keys, scales, then the optional texture name.
    std::vector<mk::StoredSlot> slots = {mk::Keys(d.colors), mk::Keys(d.anims), mk::Keys(d.scales)};
    if (d.tex) slots.push_back(mk::Name(d.tex));
    return mk::BuildStoredRecord(EfctP2DAnimRenderInitDataUnserializeRecord, mk::Raw(r), slots);
}

}  // namespace sprite
