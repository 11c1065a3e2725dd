/*
 * Link-time replacements for three engine calls write to or answer from the shared rec, while
 * HeapTest gives each test a fresh rec and fails it if the engine heap's block count differs at
 * the end.
 */
#include "tests/src/game/efct/filter/filter_fixture.h"

#include "tests/support/wrap_real.h"
#include "zu/sys/zu_memory.h"

namespace filtertest {

Record rec;

void HeapTest::SetUp() {
    rec = Record{};
    heapBlocks_ = zuMemBlockCount();
}

void HeapTest::TearDown() { EXPECT_EQ(zuMemBlockCount(), heapBlocks_) << "engine heap blocks left"; }

}  // namespace filtertest

using filtertest::rec;

extern "C" {
void __real__Z18zuGraphicFlashTimefiiii(float, int, int, int, int);
// The first two arguments are dropped, so tests see just the colours and their order.
void __wrap__Z18zuGraphicFlashTimefiiii(float, int, int r, int g, int b) { rec.flashes.push_back({r, g, b}); }
TEST_WRAP_REAL(__real__Z18zuGraphicFlashTimefiiii);
int __real__Z20zuGraphicIsFadeinEndv();
int __wrap__Z20zuGraphicIsFadeinEndv() { return rec.fadeinEnd; }
TEST_WRAP_REAL(__real__Z20zuGraphicIsFadeinEndv);
void __real__Z21gMapEffectSetAllAlphaf(float);
void __wrap__Z21gMapEffectSetAllAlphaf(float a) { rec.mapEffectAlpha.push_back(a); }
TEST_WRAP_REAL(__real__Z21gMapEffectSetAllAlphaf);
}
