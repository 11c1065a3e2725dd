/*
 * Forwards each capture, query and release call to the capture services, always on the one record
 * inside the control work.
 */
#include "src/game/efct/efct_captex.h"

#include "src/game/efct/efct_cap_tex.h"
#include "src/game/efct/efct_control.h"

namespace {

// Fetched anew on each call and not tested, so the control work must exist before these functions
// are used.
EfctCapTexWork* cap() { return &EfctControlWorkGetWork()->capTexWork; }

}  // namespace

void EfctControlWorkSetCapturedTex(int w, int h) { EfctCapTexWorkSetCapTex(cap(), w, h); }
u64 EfctControlWorkSetCurrentCapturedTex(int w, int h) { return EfctCapTexWorkCaptureCurrent(cap(), w, h); }
// Reads the current capture's number, not the per-draw capturedTexID.
int EfctControlWorkGetCapturedTexID() { return EfctCapTexWorkGetCurrentTexID(cap()); }
float EfctControlWorkGetCapturedTexWRate() { return EfctCapTexWorkGetCurrentTexWRate(cap()); }
float EfctControlWorkGetCapturedTexHRate() { return EfctCapTexWorkGetCurrentTexHRate(cap()); }
u64 EfctControlWorkGetCapturedTex0Tag() { return EfctCapTexWorkGetCurrentCapTex0Tag(cap()); }
void EfctControlWorkReleaseCapturedTex() { EfctCapTexWorkReleaseCapturedTex(cap()); }
void EfctControlWorkReleaseCurrentCapturedTex() { EfctCapTexWorkReleaseCurrentCapTex(cap()); }
