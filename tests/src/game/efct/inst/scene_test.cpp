// Camera, lights, map groups and sounds: the services each instruction
// calls with which values, and the cases where it calls none.
#include "src/game/efct/efct_control.h"
#include "tests/src/game/efct/inst/inst_fixture.h"
#include "zu/scene/zu_scene.h"

namespace efctinst {
namespace {

class Scene : public InstTest {
protected:
    void SetUp() override {
        InstTest::SetUp();
        saved_ = zu_scene_global_work.current;
        scene_ = static_cast<zuScene*>(Alloc(sizeof(zuScene)));
        zu_scene_global_work.current = scene_;
    }
    void TearDown() override {
        zu_scene_global_work.current = saved_;
        EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA_DISABLE, 0);
        InstTest::TearDown();
    }
    zuScene* scene_ = nullptr;
    zuScene* saved_ = nullptr;
};


TEST_F(Scene, Table) {
    struct Case {
        const char* what;
        std::vector<u32> inst;
        zuFVec sceneAmbient;
        int magicType;    // the tree's magic control type, -1 none
        bool cameraOff;
        Log log;
    };
    const std::string min = "minlight (0.3,0.3,0.3)";
    const Case cases[] = {
        {"ambient raised to the least", inst(61, 0.1f, 0.2f, 0.9f, 1.0f), {}, -1, false,
         {"ambient (0.3,0.3,0.9) 1", min, "maplight 0.5 1"}},
        {"ambient by percent", inst(70, 50, 2.0f), {1.0f, 0.8f, 0.4f, 0.0f}, -1, false,
         {"ambient (0.5,0.4,0.3) 2", min, "maplight 0.5 2"}},
        {"ambient added to the scene's", inst(69, 0.5f, 0.1f, 0.1f, 1.0f), {0.5f, 0.5f, 1.0f, 0.0f}, -1, false,
         {"ambient (1,0.6,1.1) 1", min, "maplight 1.43333 1"}},
        // A black component of the scene adds nothing to the level.
        {"ambient added to a dark scene", inst(69, 0.2f, 0.1f, 0.1f, 1.0f), {0.0f, 0.5f, 0.5f, 0.0f}, -1, false,
         {"ambient (0.3,0.6,0.6) 1", min, "maplight 0.8 1"}},
        {"ambient in an event magic", inst(61, 0.1f, 0.2f, 0.9f, 1.0f), {}, TYPE_EVENT_MAGIC, false, {}},
        {"ambient in a battle magic", inst(70, 100, 0.0f), {0.5f, 0.5f, 0.5f, 0.0f}, efcttest::TYPE_MAGIC, false,
         {"ambient (0.5,0.5,0.5) 0", min, "maplight 1 0"}},
        {"camera move", inst(73, 0, 1.0f, 2.0f, 3.0f, 0.5f), {}, -1, false, {"camera (1,2,3) 0.5"}},
        // Its handler would read the words after it as its operands.
        {"camera move short of operands", inst(73, 0, 1.0f), {}, -1, false, {}},
        {"camera move while the camera is off", inst(73, 0, 1.0f, 2.0f, 3.0f, 0.5f), {}, -1, true, {}},
        {"a group", inst(72, 7, 1), {}, -1, false, {"group 7=1"}},
        {"a negative group", inst(72, -1, 1), {}, -1, false, {}},
        {"groups 3 to 5", inst(89, 3, 5, 0), {}, -1, false, {"group 3=0", "group 4=0", "group 5=0"}},
        {"a range past the map's groups", inst(89, 98, 0x7FFFFFFF, 1), {}, -1, false, {"group 98=1", "group 99=1"}},
        {"a range starting below 0", inst(89, -1, 2, 1), {}, -1, false, {}},
        {"a range backwards", inst(89, 5, 3, 1), {}, -1, false, {}},
        {"sound at the instance", inst(90, 12), {}, -1, false, {"sound 12"}},
        {"sound at every child is at child 0", inst(91, -1, 7), {}, -1, false, {"sound 7"}},
        {"sound at a missing child", inst(91, 5, 7), {}, -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene_->ambi = c.sceneAmbient;
        EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA_DISABLE, c.cameraOff);
        EfctHeader* h = Run(script({c.inst, mark(), inst(0)}), 2);
        if (c.magicType >= 0) Own(h, MagicControl(c.magicType, 1, 1));
        calls.log.clear();
        EXPECT_EQ(Follow(h, 1).marker, 1) << "every one of them finishes";
        EXPECT_EQ(calls.log, c.log);
    }
}

TEST_F(Scene, SoundAtChildZeroGoesIntoItsRing) {
    EfctHeader* h = Run(script({inst(91, -1, 7), inst(0)}), 3);
    Frames(h, 1);
    EXPECT_EQ(EfctBasicGetChildByNo(h, 0)->efctSdIndexNo, 1);
    EXPECT_EQ(EfctBasicGetChildByNo(h, 1)->efctSdIndexNo, 0);
    EXPECT_EQ(h->efctSdIndexNo, 0);
}

}  // namespace
}  // namespace efctinst
