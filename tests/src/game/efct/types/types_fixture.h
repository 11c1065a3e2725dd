// Shared by the tests of the effect camera and the small effect types: the
// control work and the camera contexts brought up, and the recorders of the
// calls these modules make outside themselves.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/efct/efct_basic_camera.h"
#include "src/game/efct/efct_control.h"

namespace efcttypes {

struct Record {
    std::vector<std::string> log;       // outside calls, in order
    int mapID = 1;                      // what the map scene reports
    std::vector<EfctHeader*> drawn;     // trees drawn through a render list
};
extern Record rec;

class TypesTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    int heapBlocks_ = 0;
};

// The effect camera switched on, every quantity with the game camera.
class CameraTest : public TypesTest {
protected:
    void SetUp() override;
    EfctBasicCameraWork* W() { return EfctBasicCameraGetWork(); }
};

std::string Vec(const zuFVec& v);

}  // namespace efcttypes
