#include "src/game/g_option.h"

#include "zu/zu_types.h"

namespace {

struct OptionWork {
    s16 language;
};
OptionWork d = {LANG_ENGLISH};

}  // namespace

int gOptionGetLanguage() { return d.language; }

void gOptionSetLanguage(int language) {
    if (language >= 0 && language < LANG_MAX) d.language = static_cast<s16>(language);
}
