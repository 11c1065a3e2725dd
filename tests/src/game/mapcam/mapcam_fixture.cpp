#include "mapcam_fixture.h"

#include <cstdarg>
#include <cstdio>

#include "src/gl/gl4zu.h"

namespace mapcam {
Record rec;

std::vector<std::string> Calls(const std::vector<std::string>& list, const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& c : list)
        if (c.compare(0, kind.size(), kind) == 0 && (c.size() == kind.size() || c[kind.size()] == ' '))
            out.push_back(c);
    return out;
}
}  // namespace mapcam

using mapcam::rec;

namespace {
// Text beyond 255 characters is cut off, since vsnprintf stays within the buffer and ends it with
// a zero.
std::string Fmt(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}
}  // namespace

extern "C" {
// Keeps the formatted message instead of printing it. It returns 0, not the number of characters
// as printf does.
int __wrap__ZN6zulibc6printfEPKcz(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    rec.messages.emplace_back(buf);
    return 0;
}

void __wrap__Z16CameraLookSwitchi(int on) { rec.calls.push_back(Fmt("look %d", on)); }
void __wrap__Z18SetCameraCenterXYZfff(float x, float y, float z) {
    rec.calls.push_back(Fmt("center %.3f %.3f %.3f", x, y, z));
}
void __wrap__Z19SetCameraLookCenterPK6zuFVec(const zuFVec* v) {
    rec.calls.push_back(Fmt("lookat %.3f %.3f %.3f", v->x, v->y, v->z));
}
void __wrap__Z13SetCameraRollf(float r) { rec.calls.push_back(Fmt("roll %.5f", r)); }
void __wrap__Z20CallViewManagerVSyncv() { rec.calls.push_back("vsync"); }
void __wrap__Z19zuSetFieldOfViewInYf(float f) { rec.calls.push_back(Fmt("fovy %.5f", f)); }
void __wrap__Z13zuSetNearClipf(float f) { rec.calls.push_back(Fmt("near %.1f", f)); }
void __wrap__Z12zuSetFarClipf(float f) { rec.calls.push_back(Fmt("far %.1f", f)); }
void __wrap__Z15zuSetFogNearFarff(float n, float f) { rec.calls.push_back(Fmt("fognearfar %.1f %.1f", n, f)); }
void __wrap__Z13zuSetFogColorfff(float r, float g, float b) {
    rec.calls.push_back(Fmt("fogcolor %.2f %.2f %.2f", r, g, b));
}
void __wrap__Z13zuSetFogPoweri(int p) { rec.calls.push_back(Fmt("fogpower %d", p)); }

// The script drives pad 0; other pads read as a stick at rest.
float __wrap__Z15gPadRStickPoweri(int pad) { return pad == 0 ? rec.stick_power : 0.0f; }
float __wrap__Z13gPadRStickDiri(int pad) { return pad == 0 ? rec.stick_dir : 0.0f; }

// Counts the call even when no callback is set. The callback may move pos in place, and its result
// is passed on as the collision answer.
int __wrap__Z26gMapCameraCorrectPosition1P15CameraParameterPK6zuFVecS3_PS1_(CameraParameter*, const zuFVec* target,
                                                                            const zuFVec*, zuFVec* pos) {
    rec.correct_calls++;
    return rec.correct ? rec.correct(target, pos) : 0;
}
// Without a callback the answer is 0 and via, pitch and yaw stay as the caller left them.
int __wrap__Z21gMapCameraTraceTargetP15CameraParameterPK6zuFVecS3_S3_PS1_PfS5_(CameraParameter*, const zuFVec*,
                                                                                const zuFVec* current,
                                                                                const zuFVec* ideal, zuFVec* via,
                                                                                float* pitch, float* yaw) {
    rec.trace_calls++;
    return rec.trace ? rec.trace(current, ideal, via, pitch, yaw) : 0;
}

void __wrap__Z7glBeginj(GLenum mode) { rec.gl.push_back(Fmt("begin %u", mode)); }
void __wrap__Z5glEndv() { rec.gl.push_back("end"); }
void __wrap__Z10glVertex3ffff(float x, float y, float z) { rec.gl.push_back(Fmt("vertex %.3f %.3f %.3f", x, y, z)); }
void __wrap__Z9glColor4fffff(float r, float g, float b, float a) {
    rec.gl.push_back(Fmt("color %.4f %.4f %.4f %.4f", r, g, b, a));
}
// Writes the same text as the four-float form, so a test sees the colour whichever of the two was
// called.
void __wrap__Z10glColor4fvPKf(const float* c) { rec.gl.push_back(Fmt("color %.4f %.4f %.4f %.4f", c[0], c[1], c[2], c[3])); }
void __wrap__Z12glTexCoord2fff(float s, float t) { rec.gl.push_back(Fmt("tex %.4f %.4f", s, t)); }
void __wrap__Z8glEnablej(GLenum cap) { rec.gl.push_back(Fmt("enable 0x%x", cap)); }
void __wrap__Z9glDisablej(GLenum cap) { rec.gl.push_back(Fmt("disable 0x%x", cap)); }
// The last argument is left out of the text, so tests cannot tell calls apart by it.
void __wrap__Z8ddSpherePK6zuFVecfS1_i(const zuFVec* c, float r, const zuFVec* col, int) {
    rec.gl.push_back(Fmt("sphere %.3f %.3f %.3f %.1f %.1f %.1f %.1f", c->x, c->y, c->z, r, col->x, col->y, col->z));
}
}
