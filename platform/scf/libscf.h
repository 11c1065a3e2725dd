// System configuration of the console: the language the owner has chosen.
// The host keeps the value in this layer; the game program sets it from its
// command line before the game starts.
#pragma once

enum {
    SCE_JAPANESE_LANGUAGE = 0,
    SCE_ENGLISH_LANGUAGE = 1,
    SCE_FRENCH_LANGUAGE = 2,
    SCE_SPANISH_LANGUAGE = 3,
    SCE_GERMAN_LANGUAGE = 4,
    SCE_ITALIAN_LANGUAGE = 5,
    SCE_DUTCH_LANGUAGE = 6,
    SCE_PORTUGUESE_LANGUAGE = 7,
};

// The console's language (SCE_*_LANGUAGE); English until set.
int sceScfGetLanguage();
struct sceCdCLOCK;
// Turns a clock reading (BCD fields) into local time in place. The host clock
// already reads local time, so the reading stands as given; returns 1.
int sceScfGetLocalTimefromRTC(sceCdCLOCK* rtc);
// Date notation of the console: 0 year/month/day, 1 month/day/year,
// 2 day/month/year; 0 until set.
int sceScfGetDateNotation();
// Host only: chooses the console's language.
void ScfHostSetLanguage(int language);
// Host only: chooses the date notation.
void ScfHostSetDateNotation(int notation);
