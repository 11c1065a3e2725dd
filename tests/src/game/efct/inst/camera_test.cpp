// The effect camera, quakes and vibration: the gate of the control work,
// the quake claim, and the offsets turned with the character.
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_tree.h"
#include "src/map3d/m3_sc.h"
#include "tests/src/game/efct/inst/inst_fixture.h"

namespace efctinst {
namespace {

// The camera switch and the quake claim are set through global calls and not kept in the fixture.
// They are put back before the base teardown, so the last case's choice does not reach other
// tests.
class Camera : public InstTest {
protected:
    void TearDown() override {
        EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA_DISABLE, 0);
        EfctBasicSetCameraQuakeOccupation(nullptr, 0);
        InstTest::TearDown();
    }
};


TEST_F(Camera, Table) {
    // Says who holds the quake claim: no tree, the tree under test, or another one. Only the last
    // keeps the quake from being started.
    enum Quake { FREE, HELD, HELD_ELSEWHERE };
    struct Case {
        const char* what;
        std::vector<u32> inst;
        bool cameraOff;
        Quake quake;
        int found;   // the magic-damage point is found
        Log log;
    };
    // The quake's second operand is logged times 2 pi: 1.5 gives 9.424778. The look-at offset
    // (0,0,100) turns into (100,0,0), and added to the point (10,20,30) gives (110,20,30); without
    // a character it stays as it is and gives (10,20,130).
    const Case cases[] = {
        {"angle", inst(112, 0.5f, 1.0f), false, FREE, 1, {"angle 0.5,1"}},
        {"angle while the camera is off", inst(112, 0.5f, 1.0f), true, FREE, 1, {}},
        {"vertical quake in the tree that holds it", inst(115, 2.0f, 1.5f, 0.5f), false, HELD, 1,
         {"vquake 2,9.424778,0.5"}},
        {"vertical quake when no tree holds it", inst(115, 2.0f, 1.5f, 0.5f), false, FREE, 1,
         {"vquake 2,9.424778,0.5"}},
        {"vertical quake held by another tree", inst(115, 2.0f, 1.5f, 0.5f), false, HELD_ELSEWHERE, 1, {}},
        {"back to the system look-at with selector 5", inst(131, 5, 0.25f), false, FREE, 1, {"system lookat 0.25"}},
        // The fixture's target 0 is turned 90 degrees about y: its forward
        // (0, 0, 1) is world x.
        {"look-at offset turned with the character", inst(117, 1, 0, 1, 0.0f, 0.0f, 100.0f, 0.5f), false, FREE, 1,
         {"magicdmgpos 1,0", "lookat (110,20,30) 0.5"}},
        {"no character for role 9: the offset is not turned", inst(117, 9, 0, 1, 0.0f, 0.0f, 100.0f, 0.5f), false,
         FREE, 1, {"magicdmgpos 9,0", "lookat (10,20,130) 0.5"}},
        {"no magic-damage point: the camera stays", inst(117, 1, 0, 1, 0.0f, 0.0f, 100.0f, 0.5f), false, FREE, 0,
         {"magicdmgpos 1,0"}},
        {"the centre is asked also while the camera is off", inst(114, 1, 0, 1.0f, 2.0f, 3.0f, 0.5f), true, FREE, 1,
         {"center 1"}},
        {"camera to the centre plus the offset", inst(114, 1, 0, 1.0f, 2.0f, 3.0f, 0.5f), false, FREE, 1,
         {"center 1", "camera (11,22,33) 0.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A second instance with an empty script, there only to hold the quake claim in the
        // HELD_ELSEWHERE case.
        EfctHeader* other = Run(inst(0));
        EfctHeader* h = Run(script({c.inst, mark(), inst(0)}));
        EfctMagicControl* emc = MagicControl(efcttest::TYPE_MAGIC, 1, 1);
        // With one source in slot 0, target 0 is slot 1.
        zuMat& m = emc->charaControl[1].subChara->mat;
        m = zuMat{};
        m.v[0] = {0.0f, 0.0f, -1.0f, 0.0f};
        m.v[1] = {0.0f, 1.0f, 0.0f, 0.0f};
        // An offset along z is multiplied by this row, so 100 forward becomes 100 along world x.
        m.v[2] = {1.0f, 0.0f, 0.0f, 0.0f};
        Own(h, emc);
        EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA_DISABLE, c.cameraOff);
        // Drops the claim of the case before, which the FREE cases rely on since they set none
        // themselves.
        EfctBasicSetCameraQuakeOccupation(nullptr, 0);
        if (c.quake != FREE) EfctBasicSetCameraQuakeOccupation(c.quake == HELD ? h : other, 1);
        // The reset comes first, as it would wipe the point and the found answer set next.
        calls = Calls{};
        calls.charaPos = {10.0f, 20.0f, 30.0f, 1.0f};
        calls.charaFound = c.found;
        EXPECT_EQ(Follow(h, 1).marker, 1);
        EXPECT_EQ(calls.log, c.log);
    }
}

}  // namespace
}  // namespace efctinst
