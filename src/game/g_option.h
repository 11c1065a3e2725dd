// System options: the text language that chooses the language section of
// message binaries, read from the console's configuration at the first boot.
#pragma once

enum {
    LANG_JAPANESE = 0,
    LANG_ENGLISH = 1,
    LANG_FRENCH = 2,
    LANG_ITALIAN = 3,
    LANG_GERMAN = 4,
    LANG_SPANISH = 5,
    LANG_MAX = 6,
};

// Reads the console's language; a language without texts of its own
// (Japanese included) gives English.
void gOptionInit();
int gOptionGetLanguage();
// Stores the text language (values outside 0..5 are ignored); for the tools
// and tests that print in a chosen language.
void gOptionSetLanguage(int language);
int gOptionGetRegion();
int gOptionGetSimulationMode();
void gOptionSetSimulationMode();
