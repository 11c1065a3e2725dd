#include "platform/scf/libscf.h"

namespace {

int scf_language = SCE_ENGLISH_LANGUAGE;

}  // namespace

int sceScfGetLanguage() { return scf_language; }

void ScfHostSetLanguage(int language) { scf_language = language; }

int sceScfGetLocalTimefromRTC(sceCdCLOCK*) { return 1; }
