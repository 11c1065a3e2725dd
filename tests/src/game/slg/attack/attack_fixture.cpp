#include "tests/src/game/slg/attack/attack_fixture.h"

#include <cstdarg>
#include <cstdio>

#include "src/game/g_font.h"
#include "tests/support/wrap_real.h"

AttackFake af;

extern "C" {
void __real__Z15SlgNumber_Startiiii(int, int, int, int);
TEST_WRAP_REAL(__real__Z15SlgNumber_Startiiii);
// Forwarding after the log keeps the number really running, which the balloon wrapper below relies
// on when it asks SlgNumber_IsDisp.
void __wrap__Z15SlgNumber_Startiiii(int unit, int value, int type, int wait_frame) {
    af.numbers.push_back({unit, value, type});
    __real__Z15SlgNumber_Startiiii(unit, value, type, wait_frame);
}
int __real__Z21SlgUnit_GetBorderUnitiiPi(int, int, int*);
TEST_WRAP_REAL(__real__Z21SlgUnit_GetBorderUnitiiPi);
int __wrap__Z21SlgUnit_GetBorderUnitiiPi(int unit, int dir, int* dest) {
    if (af.border.empty()) return __real__Z21SlgUnit_GetBorderUnitiiPi(unit, dir, dest);
    // A direction the script leaves out gets an empty list here and so reports 0 neighbours; it
    // does not fall back to the field.
    const std::vector<int>& b = af.border[dir];
    for (size_t i = 0; i < b.size(); i++) dest[i] = b[i];
    return static_cast<int>(b.size());
}
int __real__Z29SlgUnit_IsAttackCursorDirModei(int);
TEST_WRAP_REAL(__real__Z29SlgUnit_IsAttackCursorDirModei);
int __wrap__Z29SlgUnit_IsAttackCursorDirModei(int unit) {
    return af.border.empty() ? __real__Z29SlgUnit_IsAttackCursorDirModei(unit) : 1;
}
int __real__Z25SlgUnit_CheckEnableAttackii(int, int);
TEST_WRAP_REAL(__real__Z25SlgUnit_CheckEnableAttackii);
int __wrap__Z25SlgUnit_CheckEnableAttackii(int a, int d) {
    return af.border.empty() ? __real__Z25SlgUnit_CheckEnableAttackii(a, d) : 1;
}

}  // extern "C"


extern "C" {
// Code buffers print nothing here: the fixture has no display to draw on.
int __wrap__Z14GFontPrintCodeP9GFontWork(GFontWork*) { return 1; }
void __real__Z10GFontPrintP9GFontWorkPKcz(GFontWork*, const char*, ...);
TEST_WRAP_REAL(__real__Z10GFontPrintP9GFontWorkPKcz);
void __wrap__Z10GFontPrintP9GFontWorkPKcz(GFontWork* g, const char* fmt, ...) {
    char text[64];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    af.prints.push_back({text, g->pos.x, g->pos.y, g->sx, g->col.a, g->font_type});
}
int __real__Z12GFontGetWideP9GFontWorkiPKcz(GFontWork*, int, const char*, ...);
TEST_WRAP_REAL(__real__Z12GFontGetWideP9GFontWorkiPKcz);
// Every character 10 pixels wide at scale 1.
int __wrap__Z12GFontGetWideP9GFontWorkiPKcz(GFontWork* g, int, const char* fmt, ...) {
    char text[64];
    va_list ap;
    va_start(ap, fmt);
    // The returned length is that of the whole text even when the buffer cuts it, so long strings
    // keep their full width. "123" at scale 0.5 gives 3 * 10 * 0.5 = 15.
    const int n = std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return static_cast<int>(static_cast<float>(n * 10) * g->sx);
}
OBJECT2D_W* __real__Z20gObject2d_SearchWorkv();
TEST_WRAP_REAL(__real__Z20gObject2d_SearchWorkv);
OBJECT2D_W* __wrap__Z20gObject2d_SearchWorkv() {
    // Two limits apply: objects_free is the count a test may set to run the pool dry, objects_used
    // the next slot, which only moves forward so that no object is handed out twice.
    if (af.objects_free <= 0 || !af.objects || af.objects_used >= kObjectPool) return nullptr;
    af.objects_free--;
    OBJECT2D_W* o = &af.objects[af.objects_used++];
    gObject2d_ObjInit(o);
    return o;
}
void __real__Z14gObject2d_DrawP10OBJECT2D_W(OBJECT2D_W*);
TEST_WRAP_REAL(__real__Z14gObject2d_DrawP10OBJECT2D_W);
// The width is copied at the call, since the object may change before the test looks.
void __wrap__Z14gObject2d_DrawP10OBJECT2D_W(OBJECT2D_W* o) { af.draws.push_back({o, o->base_x}); }
float __real__Z27SlgCamera_GetCameraModeRatev();
TEST_WRAP_REAL(__real__Z27SlgCamera_GetCameraModeRatev);
float __wrap__Z27SlgCamera_GetCameraModeRatev() { return af.camera_rate; }
}  // extern "C"

extern "C" {
int __wrap__Z22SlgFukidashi_SetSerifuiiii(int unit, int, int, int type) {
    // Whether the target's number shows is sampled at this moment, which records the order of
    // balloon and number.
    af.balloons.emplace_back(unit, type, SlgNumber_IsDisp(af.balloon_target) != 0);
    return 1;
}
}  // extern "C"

extern "C" {
void __real__Z23SlgCalc_GetAttackResultP16_SlgAttackResultii(SlgAttackResult*, int, int);
TEST_WRAP_REAL(__real__Z23SlgCalc_GetAttackResultP16_SlgAttackResultii);
void __wrap__Z23SlgCalc_GetAttackResultP16_SlgAttackResultii(SlgAttackResult* r, int s, int t) {
    if (af.results.empty()) return __real__Z23SlgCalc_GetAttackResultP16_SlgAttackResultii(r, s, t);
    // Each scripted exchange fills three records, whatever units were asked for. Once the last is
    // used up, later calls go back to the formulas.
    for (int i = 0; i < 3; i++) r[i] = af.results.front()[i];
    af.results.erase(af.results.begin());
}
}  // extern "C"
