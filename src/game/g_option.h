// System options: the text language that chooses the language section of
// message binaries.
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

int gOptionGetLanguage();
// Stand-in until the options are read from the console's configuration:
// stores the text language (values outside 0..5 are ignored).
void gOptionSetLanguage(int language);
