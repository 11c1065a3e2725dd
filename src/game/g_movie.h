// Movie wrapper: plays one of the full-screen stream movies to its end,
// blocking the frame loop, with an optional overlay drawn over each frame.
#pragma once
#include "zu/zu_types.h"

struct sceVif1Packet;

enum {
    MOVIE_DUMMY = 0,
    MOVIE_M007_005 = 1,
    MOVIE_M014_005 = 2,
    MOVIE_M023_005 = 3,
    MOVIE_M023_014 = 4,
    MOVIE_OP001 = 5,
    MOVIE_OP001E = 6,
    MOVIE_PV_CORE = 7,
    MOVIE_PV_LIGHT = 8,
    MOVIE_MAX = 9,
};

enum {
    MOVIE_MODE_DEMO = 0,    // any face button or START skips
    MOVIE_MODE_EVENT = 1,   // no skip
    MOVIE_MODE_EVENT2 = 2,  // skipped by the button of game function 2
    MOVIE_MODE_TEST = 3,
};

enum {
    PSS_AUDIO_TYPE_NONE = 0,
    PSS_AUDIO_TYPE_PCM = 1,
    PSS_AUDIO_TYPE_ADPCM = 2,
};

// The overlay: (packet builder, value).
typedef void (*GMovieFunc)(sceVif1Packet* packet, int value);

// Ids of 9 and above select MOVIE_DUMMY. Installs an empty overlay.
void gMovieSetID(int num);
void gMovieSetPlayMode(int mode);
// Null turns the overlay off.
void gMovieSetCallbackFunc(GMovieFunc func);
const char* gMovieGetFileName();
int gMovieGetAudioType(int stream_no);
// 1 after playing, 0 when MOVIE_DUMMY is selected (nothing is played).
int gMovieMain();
