/*
 * Keeps the text language in one static record, filled from the console's configuration and
 * replaceable through a range-checked setter, and answers fixed values for region and simulation
 * mode.
 */
#include "src/game/g_option.h"

#include "platform/scf/libscf.h"
#include "zu/zu_types.h"

namespace {

struct OptionWork {
    s16 language;
};
OptionWork d = {LANG_ENGLISH};

}  // namespace

void gOptionInit() {
    // Mapped by name, so the LANG_ values need not match the platform's numbering.
    switch (sceScfGetLanguage()) {
        case SCE_ENGLISH_LANGUAGE: d.language = LANG_ENGLISH; break;
        case SCE_FRENCH_LANGUAGE: d.language = LANG_FRENCH; break;
        case SCE_SPANISH_LANGUAGE: d.language = LANG_SPANISH; break;
        case SCE_GERMAN_LANGUAGE: d.language = LANG_GERMAN; break;
        case SCE_ITALIAN_LANGUAGE: d.language = LANG_ITALIAN; break;
        default: d.language = LANG_ENGLISH; break;
    }
}

int gOptionGetLanguage() { return d.language; }

void gOptionSetLanguage(int language) {
    if (language >= 0 && language < LANG_MAX) d.language = static_cast<s16>(language);
}

int gOptionGetRegion() { return 1; }
int gOptionGetSimulationMode() { return 1; }
void gOptionSetSimulationMode() {}
