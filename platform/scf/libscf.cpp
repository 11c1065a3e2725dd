/*
 * Keeps the language and date notation in two variables that the host setters overwrite as given
 * and the getters return.
 */
#include "platform/scf/libscf.h"

namespace {

int scf_language = SCE_ENGLISH_LANGUAGE;
int scf_date_notation = 0;

}  // namespace

int sceScfGetLanguage() { return scf_language; }

void ScfHostSetLanguage(int language) { scf_language = language; }

int sceScfGetLocalTimefromRTC(sceCdCLOCK*) { return 1; }

int sceScfGetDateNotation() { return scf_date_notation; }

void ScfHostSetDateNotation(int notation) { scf_date_notation = notation; }
