// A 2D animation object for the name "fake2d"; every other name goes to the
// real objects.
#include <cstring>

#include "src/game/efct/efct_2d_anim.h"
#include "tests/src/game/efct/render/screen_types_fixture.h"
#include "tests/support/wrap_real.h"

namespace {
// Only the address of this byte matters. It is no real EfctCtrl2DObj, so a function that reads the
// object has to catch the pointer before the real code gets it.
char fakeObject;
EfctCtrl2DObj* fake() { return reinterpret_cast<EfctCtrl2DObj*>(&fakeObject); }
}  // namespace

extern "C" {
EfctCtrl2DObj* __real__Z19EfctCtrl2DObjCreatePKc(const char*);
// The linker's wrap option sends calls here and keeps the real function under the __real_ name.
// The mangled names encode the parameter types, so a changed signature needs new names. A null
// name goes on to the real function, as strcmp must not see it.
EfctCtrl2DObj* __wrap__Z19EfctCtrl2DObjCreatePKc(const char* name) {
    if (name && std::strcmp(name, "fake2d") == 0) return fake();
    return __real__Z19EfctCtrl2DObjCreatePKc(name);
}
TEST_WRAP_REAL(__real__Z19EfctCtrl2DObjCreatePKc);

EfctCtrl2DObj* __real__Z20EfctCtrl2DObjDestroyP13EfctCtrl2DObj(EfctCtrl2DObj*);
EfctCtrl2DObj* __wrap__Z20EfctCtrl2DObjDestroyP13EfctCtrl2DObj(EfctCtrl2DObj* obj) {
    // The fake lives in static storage, so there is nothing to free.
    if (obj == fake()) return obj;
    return __real__Z20EfctCtrl2DObjDestroyP13EfctCtrl2DObj(obj);
}
TEST_WRAP_REAL(__real__Z20EfctCtrl2DObjDestroyP13EfctCtrl2DObj);

int __real__Z23EfctCtrl2DGetUVAnimDataP13EfctCtrl2DObjififfPiPf(EfctCtrl2DObj*, int, float, int, float, float, int*,
                                                                  float*);
int __wrap__Z23EfctCtrl2DGetUVAnimDataP13EfctCtrl2DObjififfPiPf(EfctCtrl2DObj* obj, int objNo, float t, int loops,
                                                                  float ls, float le, int* uv, float* diff) {
    if (obj != fake())
        return __real__Z23EfctCtrl2DGetUVAnimDataP13EfctCtrl2DObjififfPiPf(obj, objNo, t, loops, ls, le, uv, diff);
    using namespace screentypes;
    // Object number, time and loop arguments are ignored: the answer is constant. The caller's uv
    // and diff must each have room for four values.
    const int u[4] = {FAKE_U, FAKE_V, FAKE_W, FAKE_H};
    std::memcpy(uv, u, sizeof u);
    const float d[4] = {0.0f, 0.0f, FAKE_SX, FAKE_SY};
    std::memcpy(diff, d, sizeof d);
    return 1;
}
TEST_WRAP_REAL(__real__Z23EfctCtrl2DGetUVAnimDataP13EfctCtrl2DObjififfPiPf);

u32 __real__Z24EfctCtrl2DGetObjectTexIDP13EfctCtrl2DObji(EfctCtrl2DObj*, int);
u32 __wrap__Z24EfctCtrl2DGetObjectTexIDP13EfctCtrl2DObji(EfctCtrl2DObj* obj, int objNo) {
    if (obj == fake()) return screentypes::FAKE_TEX;
    return __real__Z24EfctCtrl2DGetObjectTexIDP13EfctCtrl2DObji(obj, objNo);
}
TEST_WRAP_REAL(__real__Z24EfctCtrl2DGetObjectTexIDP13EfctCtrl2DObji);
}
