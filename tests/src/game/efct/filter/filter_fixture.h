// Shared by the screen-filter, ambient and light tests: the recorders of the
// fade and map-effect calls these modules make outside themselves.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace filtertest {

struct Record {
    std::vector<std::array<int, 3>> flashes;   // zuGraphicFlashTime colours
    int fadeinEnd = 1;                         // what zuGraphicIsFadeinEnd answers
    std::vector<float> mapEffectAlpha;         // gMapEffectSetAllAlpha calls
};
extern Record rec;

// Engine heap checked for leaks across each test.
class HeapTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    int heapBlocks_ = 0;
};

}  // namespace filtertest
