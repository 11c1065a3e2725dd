// The control work: the time scale, the registry and its second numbering,
// the locked camera flag, early-update entries, updates with updating off,
// the serialization buffer, and the services the frame's update, draw and
// destruction call around the effects, in order and under their switches.
#include <algorithm>

#include "src/game/efct/efct_global.h"
#include "src/game/g_camera.h"
#include "tests/src/game/efct/efct_fixture.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace efcttest {
namespace {

using Control = EfctTest;

TEST_F(Control, TimeScaleSlowsEffectsNotTheClock) {
    EfctHeader* h = EfctBasicCreate(Node(TYPE_PLAIN, "T"));
    EfctBasicStart(h);
    rec.dt = 1.0f / 30.0f;
    // The scale applies only to the time handed to the effects: a frame of 1/30 s at 0.5 moves the
    // effect by 1/60 s, while the control work's own clock takes the full 1/30 s and its counter
    // goes up by one.
    EfctControlWorkSetTimeScale(0.5f);
    EfctControlWorkUpdate();
    EXPECT_FLOAT_EQ(h->core.time, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(EfctControlWorkGetTime(), 1.0f / 30.0f);
    EXPECT_EQ(EfctControlWorkGetCount(), 1u);
    EXPECT_EQ(rec.drawsQueued, 1);
}

TEST_F(Control, UpdatingOffStillQueuesTheDraw) {
    EfctHeader* h = EfctBasicCreate(Node(TYPE_PLAIN, "T"));
    EfctBasicStart(h);
    // Only the effects stand still. The clock still advances by the frame time, and the draw is
    // queued so that the effects remain on screen.
    EfctControlWorkSetFlg(EFCT_CONTROL_UPDATE, 0);
    EfctControlWorkUpdate();
    EXPECT_EQ(h->core.time, 0.0f);
    EXPECT_EQ(rec.drawsQueued, 1);
    EXPECT_EQ(EfctControlWorkGetTime(), rec.dt);
}

TEST_F(Control, Registry) {
    const EfctBasicFunc* t = EfctControlWorkGetFuncTable(TYPE_PLAIN);
    EXPECT_EQ(EfctControlWorkSetFuncTable(2, t), t);
    // The second numbering lies 2047 above the first, so 2049 reads entry 2. It is for reading
    // only: registering under 2049 is refused with null.
    EXPECT_EQ(EfctControlWorkGetFuncTable(2049), t);
    EXPECT_EQ(EfctControlWorkSetFuncTable(2049, t), nullptr);
    EXPECT_EQ(EfctControlWorkSetFuncTable(66, t), nullptr);
    // 66 is past the end of the table, and the second numbering has the same limit, so 2047 + 66
    // is refused as well.
    EXPECT_EQ(EfctControlWorkGetFuncTable(66), nullptr);
    EXPECT_EQ(EfctControlWorkGetFuncTable(2047 + 66), nullptr);
    EXPECT_EQ(EfctControlWorkGetFuncTable(-1), nullptr);
    EfctControlWorkSetFilePrefix(2, "pp00");
    EXPECT_STREQ(EfctControlWorkGetFilePrefix(2), "pp00");
    // Through the second numbering the prefix set for entry 2 comes back with "_v2" added; it was
    // never set separately.
    EXPECT_STREQ(EfctControlWorkGetFilePrefix(2049), "pp00_v2");
    EXPECT_EQ(EfctControlWorkGetFilePrefix(3000), nullptr);
}

TEST_F(Control, FlagsAndTheCameraLock) {
    // The effect camera starts switched off.
    EXPECT_EQ(EfctControlWorkCheckFlg(0xFFFFFFFF), EFCT_CONTROL_FLG_DEFAULT | EFCT_CONTROL_CAMERA);
    EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA, 0);
    EfctControlWorkSetFlg(EFCT_CONTROL_UPDATE, 0);
    EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA_LOCK, 1);
    // With the lock on, a request that contains the camera bit is dropped whole: 0x5 sets nothing,
    // not even its 0x1. The same 0x1 asked for alone goes through.
    EfctControlWorkSetFlg(0x5, 1);
    EXPECT_EQ(EfctControlWorkCheckFlg(0x5), 0u);
    EfctControlWorkSetFlg(0x1, 1);
    EXPECT_EQ(EfctControlWorkCheckFlg(0x5), 0x1u);
}

// A global, because the queued callback is a plain function that receives nothing but its work
// pointer.
std::string earlyLog;
void early(void* w) { earlyLog += *static_cast<const char*>(w); }

TEST_F(Control, EarlyUpdateRunsLastQueuedFirstOnce) {
    earlyLog.clear();
    static const char names[] = "ABC";
    // The last argument says whether the queue owns the work. These three point into a static
    // array and pass 0, since they must not be freed; the heap block below passes 1.
    for (int i = 0; i < 3; i++) EXPECT_EQ(EfctControlWorkAddEarlyUpdate(early, const_cast<char*>(&names[i]), 0), 1);
    char* owned = static_cast<char*>(EfctControlWorkAlloc(1, "test"));
    *owned = 'D';
    EfctControlWorkAddEarlyUpdate(early, owned, 1);   // freed after its call
    EfctControlWorkEarlyUpdate();
    EXPECT_EQ(earlyLog, "DCBA");
    // The first run emptied the queue, so a second one adds nothing to the log.
    EfctControlWorkEarlyUpdate();
    EXPECT_EQ(earlyLog, "DCBA");
    // The queue is empty again here, so exactly EFCT_EARLY_UPDATE_MAX entries fit and the next add
    // returns 0.
    for (int i = 0; i < EFCT_EARLY_UPDATE_MAX; i++) EfctControlWorkAddEarlyUpdate(early, const_cast<char*>(names), 0);
    EXPECT_EQ(EfctControlWorkAddEarlyUpdate(early, const_cast<char*>(names), 0), 0);
    EfctControlWorkSetFlg(EFCT_CONTROL_UPDATE, 0);
    // The full queue would add an A for each entry if it ran, so the unchanged log shows that no
    // entry was called.
    EfctControlWorkEarlyUpdate();
    EXPECT_EQ(earlyLog, "DCBA") << "nothing runs while updating is off";
}

TEST_F(Control, DestroyCallbackAndAutoDestroyCleanUp) {
    EfctHeader* keep = EfctBasicCreate(Node(TYPE_PLAIN, "K"));
    EfctHeader* gone = EfctBasicCreate(Node(TYPE_PLAIN, "G"));
    // Only this effect carries the flag; the clean-up takes it out of the list and the count, and
    // the other becomes the top of the list.
    gone->core.statusFlg |= EFCT_STATUS_AUTO_DESTROY;
    EfctControlWorkCleanUpAutoDestroyEfct();
    EXPECT_EQ(EfctControlWorkGetWork()->efctHeaderListTop, keep);
    EXPECT_EQ(EfctControlWorkGetWork()->efctNums, 1u);
    // Static, so that the callback below can write to it without a capture; a lambda with captures
    // would not convert to a function pointer. It is set to 0 separately because a static is
    // initialized only once.
    static int called;
    called = 0;
    static int value = 5;
    EfctBasicControlWorkSetDestroyCallBack([](EfctControlWork*, void* d) { called = *static_cast<int*>(d); }, &value);
    rec.log.clear();
    EfctControlWorkDestroy();
    EXPECT_EQ(called, 5);
    // Looks for the one entry instead of comparing the whole log, since other services write to
    // the log during the destruction as well.
    EXPECT_NE(std::find(rec.log.begin(), rec.log.end(), "destroy K"), rec.log.end())
        << "registered effects go with the work";
    EfctControlWorkCreate();   // for the fixture's own destruction
}

TEST_F(Control, SerializationBuffer) {
    EXPECT_EQ(EfctControlWorkGetBuffer(16), nullptr) << "no buffer yet";
    EfctControlWorkInitBuffer();
    u8* a = static_cast<u8*>(EfctControlWorkGetBuffer(20));
    u8* b = static_cast<u8*>(EfctControlWorkGetBuffer(4));
    // Requests are rounded up to 16 bytes: 20 takes 32 and 4 takes 16, which puts b 32 bytes after
    // a and the used size at 48.
    EXPECT_EQ(b - a, 32);
    EXPECT_EQ(EfctControlWorkGetBufferSize(), 48);
    EXPECT_EQ(EfctControlWorkGetBuffer(EFCT_CONTROL_BUFFER_SIZE), nullptr) << "past the end";
    // Claims the rest of the buffer, so the used size becomes the full size whatever was taken
    // before.
    EXPECT_NE(EfctControlWorkGetMaxBuffer(), nullptr);
    EXPECT_EQ(EfctControlWorkGetBufferSize(), EFCT_CONTROL_BUFFER_SIZE);
    EfctControlWorkClearBuffer();
    // Clearing rewinds to the start and keeps the memory, so the next request gets the first
    // address again and earlier pointers now overlap it.
    EXPECT_EQ(EfctControlWorkGetBuffer(4), a);
}

struct FrameCase {
    const char* what;
    u32 on, off;      // control flags switched for the frame
    int simulation;   // the battle mode option
    bool specific;    // a character-specific effect work is set
    const char* log;
};

std::string Joined() {
    std::string s;
    for (const std::string& e : rec.log) s += (s.empty() ? "" : ", ") + e;
    return s;
}

TEST_F(Control, UpdateCallsTheServicesAroundTheEffects) {
    constexpr u32 battle = EFCT_CONTROL_PIP_CAMERA | EFCT_CONTROL_FOOT_PRINT | EFCT_CONTROL_SWING |
                           EFCT_CONTROL_SLG_EFCT_UPDATE;
    // Each row gives the complete log in order, so a service that is missing, extra or out of
    // place fails the comparison. The battle's specific work needs both its pointer and the mode
    // option: the third row sets the pointer alone and must not log it. In the last row the foot
    // print switch is on, yet only the cameras run.
    const FrameCase cases[] = {
        {"plain", 0, 0, 0, false, "camera, camera frames, update T, bg filter, sound"},
        {"battle with every switch", battle, 0, 1, true,
         "camera, camera frames, live camera, update T, foot, battle specific, swing, bg filter, sound, battle"},
        {"the effect system's own specific work outside battle", 0, 0, 0, true,
         "camera, camera frames, update T, bg filter, sound"},
        {"updating off: only the cameras", EFCT_CONTROL_PIP_CAMERA | EFCT_CONTROL_FOOT_PRINT, EFCT_CONTROL_UPDATE,
         1, true, "camera, camera frames, live camera"},
    };
    EfctHeader* h = EfctBasicCreate(Node(TYPE_PLAIN, "T"));
    EfctBasicStart(h);
    // Only its address is used, as a non-null work; the service that would receive it is replaced
    // by a logger.
    static int specificWork;
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags are saved whole and written back directly after the row. SetFlg moves given
        // bits one way only, so undoing a row through it would need to know which bits had been on
        // before.
        const u32 saved = EfctControlWorkCheckFlg(0xFFFFFFFF);
        EfctControlWorkSetFlg(c.on, 1);
        EfctControlWorkSetFlg(c.off, 0);
        rec.simulation = c.simulation;
        EfctBasicControlWorkSetCharaSpecificEfct(c.specific ? &specificWork : nullptr);
        rec.log.clear();
        EfctControlWorkUpdate();
        EXPECT_EQ(Joined(), c.log);
        EfctControlWorkGetWork()->flg = saved;
    }
    EfctBasicControlWorkSetCharaSpecificEfct(nullptr);
}

TEST_F(Control, DrawAndDestroyCallTheServicesAroundTheEffects) {
    zuScene* scene = static_cast<zuScene*>(Alloc(sizeof(zuScene)));
    // Drawing needs a current scene context, so one is set up before the first render call.
    zuInitSceneContext(scene);
    zuSetSceneContext(scene);
    EfctBasicCreate(Node(TYPE_PLAIN, "T"));
    rec.log.clear();
    EfctControlWorkRender();
    // The capture comes first, the bg filter is drawn between the two mask changes, and the
    // captured screen is released last.
    EXPECT_EQ(Joined(), "capture, mask alpha, bg filter draw, mask none, release capture");
    EfctControlWorkSetFlg(EFCT_CONTROL_SLG, 1);
    rec.log.clear();
    EfctControlWorkRender();
    // The release is called even when this frame captured nothing, so it has to cope with an empty
    // capture state.
    EXPECT_EQ(Joined(), "mask alpha, bg filter draw, mask none, release capture") << "no capture on the battle map";
    EfctControlWorkSetFlg(EFCT_CONTROL_FOOT_PRINT, 1);
    rec.log.clear();
    EfctControlWorkRender();
    EXPECT_EQ(Joined(), "mask alpha, bg filter draw, foot draw, mask none, release capture");
    EfctControlWorkSetFlg(EFCT_CONTROL_RENDER, 0);
    rec.log.clear();
    EfctControlWorkRender();
    EXPECT_EQ(Joined(), "") << "drawing off";
    gSelectCameraContext(0);
    rec.log.clear();
    EfctControlWorkDestroy();
    // The effect gets its predestroy and destroy calls before the cameras, the bg filter and the
    // sound are cleared, so those services still exist while effects are being torn down.
    EXPECT_EQ(Joined(), "predestroy T, destroy T, camera clear, live camera clear, bg filter clear, sound clear");
    EfctControlWorkCreate();   // for the fixture's own destruction
}

}  // namespace
}  // namespace efcttest

// The services the frame calls, recorded in the effect log.
extern "C" {
// Defines the replacement the linker uses for a service, found by its mangled name. The remaining
// arguments become its unnamed parameters and have to match the types in that name; with none
// given the list is empty. The replacement only logs and never calls the real service.
#define EFCT_LOGGED(name, text, ...) \
    void __wrap_##name(__VA_ARGS__) { efcttest::rec.log.push_back(text); }
EFCT_LOGGED(_Z24EfctBasicCameraUpdateAllf, "camera", float)
EFCT_LOGGED(_Z35EfctBasicCameraUpdateCameraFrameAllv, "camera frames")
EFCT_LOGGED(_Z25EfctBasicLiveCameraUpdatef, "live camera", float)
EFCT_LOGGED(_Z21EfctBtlFootWorkupdatef, "foot", float)
EFCT_LOGGED(_Z30SlgCharaSpecificEfctWorkUpdatePvf, "battle specific", void*, float)
EFCT_LOGGED(_Z14EfctBMapUpdatef, "swing", float)
EFCT_LOGGED(_Z18EfctBGFilterUpdatef, "bg filter", float)
EFCT_LOGGED(_Z17EfctBasicSDUpdatef, "sound", float)
EFCT_LOGGED(_Z13SlgEfctUpdatef, "battle", float)
EFCT_LOGGED(_Z18EfctBGFilterRenderv, "bg filter draw")
EFCT_LOGGED(_Z21EfctBtlFootWorkRenderv, "foot draw")
EFCT_LOGGED(_Z29EfctControlWorkSetCapturedTexii, "capture", int, int)
EFCT_LOGGED(_Z33EfctControlWorkReleaseCapturedTexv, "release capture")
void __wrap__Z22EfctFrameBufferMaskSetj(u32 mask) {
    // The value itself is not logged: any mask other than 0 counts as the alpha mask, and 0 means
    // that masking is off.
    efcttest::rec.log.push_back(mask ? "mask alpha" : "mask none");
}
// The cameras' key controllers go back to the heap.
void __real__Z20EfctBasicCameraClearv();
// Logs and then calls the real function, unlike the services above, because the real one is what
// releases the memory.
void __wrap__Z20EfctBasicCameraClearv() {
    efcttest::rec.log.push_back("camera clear");
    __real__Z20EfctBasicCameraClearv();
}
// So do the overlay windows'.
void __real__Z24EfctBasicLiveCameraClearv();
void __wrap__Z24EfctBasicLiveCameraClearv() {
    efcttest::rec.log.push_back("live camera clear");
    __real__Z24EfctBasicLiveCameraClearv();
}
// These two only log; their real clearing does not run in these tests.
EFCT_LOGGED(_Z17EfctBGFilterClearv, "bg filter clear")
EFCT_LOGGED(_Z16EfctBasicSDClearv, "sound clear")
#undef EFCT_LOGGED
}
