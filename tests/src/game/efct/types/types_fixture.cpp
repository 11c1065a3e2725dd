/*
 * Brings up the camera contexts and the effect control work around each test, and replaces engine
 * calls that would reach the pad, the map scene or the drawing hardware. The replacements write to
 * one shared record, which a test reads back as strings in call order. Set-up clears that record,
 * and tear-down compares the heap block count with the one taken at the start.
 */
#include "tests/src/game/efct/types/types_fixture.h"

#include <cstdio>

#include "src/game/efct/efct_act.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_script.h"
#include "src/game/g_camera.h"
#include "src/game/g_map_scene.h"
#include "src/sys/s_model_draw.h"
#include "tests/support/wrap_real.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

namespace efcttypes {

// Global because the wrapped calls are plain functions with no way to reach the running fixture.
Record rec;

void TypesTest::SetUp() {
    rec = Record{};
    // Taken before the control work exists and compared after it is gone. A derived fixture must
    // therefore release its own blocks before it calls the base TearDown.
    heapBlocks_ = zuMemBlockCount();
    gInitCameraContext();
    EfctControlWorkCreate();
}

void TypesTest::TearDown() {
    EfctControlWorkDestroy();
    EXPECT_EQ(zuMemBlockCount(), heapBlocks_) << "engine heap blocks left";
}

void CameraTest::SetUp() {
    TypesTest::SetUp();
    EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA, 0);
    EfctBasicCameraStopEfctCamera();
}

std::string Vec(const zuFVec& v) {
    char b[96];
    // %g keeps six significant digits, so comparing these strings ignores smaller float
    // differences. The w component is left out.
    std::snprintf(b, sizeof b, "(%g %g %g)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return b;
}

namespace {

// Joins a name and its values with spaces: "pad" with 1, 0.5 and 2 gives "pad 1 0.5 2".
std::string args(const char* name, std::initializer_list<float> v) {
    std::string s = name;
    for (float f : v) {
        char b[32];
        std::snprintf(b, sizeof b, " %g", static_cast<double>(f));
        s += b;
    }
    return s;
}

}  // namespace

}  // namespace efcttypes

using efcttypes::rec;

TEST_WRAP_REAL(EfctPadActuatorSet);
TEST_WRAP_REAL(EfctPadActuatorSetAmp);
TEST_WRAP_REAL(gMapSceneGetCurrentMapID);
TEST_WRAP_REAL(zuGraphicDispX0);
TEST_WRAP_REAL(EfctRestDrawEnv);
TEST_WRAP_REAL(ModelDrawPre);
TEST_WRAP_REAL(EfctGifPacketInit);
TEST_WRAP_REAL(EfctCirclePacketSet);
TEST_WRAP_REAL(EfctZWritePacketSet);
TEST_WRAP_REAL(EfctBasicRenderByPriorityFromTop);

extern "C" {
void __wrap__Z18EfctPadActuatorSetfff(float amp, float freq, float time) {
    rec.log.push_back(efcttypes::args("pad", {amp, freq, time}));
}
void __wrap__Z21EfctPadActuatorSetAmpff(float amp, float time) {
    rec.log.push_back(efcttypes::args("pad amp", {amp, time}));
}
int __wrap__Z24gMapSceneGetCurrentMapIDv() { return rec.mapID; }
// A 640 x 448 display around the GS centre.
int __wrap__Z15zuGraphicDispX0v() { return 2048 - 320; }
// The display spans x 1728 to 2368 and y 1824 to 2272.
int __wrap__Z15zuGraphicDispX1v() { return 2048 + 320; }
int __wrap__Z15zuGraphicDispY0v() { return 2048 - 224; }
int __wrap__Z15zuGraphicDispY1v() { return 2048 + 224; }
void __wrap__Z15EfctRestDrawEnvv() { rec.log.push_back("rest env"); }
void __wrap__Z12ModelDrawPrev() { rec.log.push_back("model pre"); }
void __wrap__Z13ModelDrawPostv() { rec.log.push_back("model post"); }
// The packet is built into a buffer of the test's and never sent.
EfctGifPacket* __wrap__Z17EfctGifPacketInitP13EfctGifPacketi(EfctGifPacket* p, int) {
    // Static, since the packet is still written to after the return. Every init starts again at
    // the front, so only one packet can be in use at a time.
    alignas(16) static u_long128 buffer[512];
    *p = EfctGifPacket{};
    sceVif1PkInit(&p->packet, buffer);
    p->packet.pEnd = reinterpret_cast<u_int*>(buffer + 512);
    p->first = 1;
    return p;
}
EfctGifPacket* __wrap__Z20EfctGifPacketDestroyP13EfctGifPacket(EfctGifPacket* p) { return p; }
void __wrap__Z20EfctPacketOpenGifTagP13EfctGifPacket(EfctGifPacket*) {}
EfctGifPacket* __wrap__Z19EfctZWritePacketSetP13EfctGifPacketi(EfctGifPacket* p, int) { return p; }
void __wrap__Z21EfctPacketCloseGifTagP13EfctGifPacket(EfctGifPacket*) {}
EfctGifPacket* __wrap__Z19EfctCirclePacketSetP13EfctGifPacketPK6zuFVecfmi(EfctGifPacket* p, const zuFVec* at,
                                                                            float r, u64 rgba, int n) {
    char b[96];
    // The colour is printed with red in the lowest byte: red 255, green 128, blue 0, alpha 255
    // reads ff0080ff.
    std::snprintf(b, sizeof b, "circle %s r %g rgba %08llx n %d", efcttypes::Vec(*at).c_str(),
                  static_cast<double>(r), static_cast<unsigned long long>(rgba), n);
    rec.log.push_back(b);
    return p;
}
int __wrap__Z32EfctBasicRenderByPriorityFromTopP10EfctHeader(EfctHeader* h) {
    // Notes the tree instead of drawing it, so a test can check what was passed and in which
    // order.
    rec.drawn.push_back(h);
    return 1;
}
}
