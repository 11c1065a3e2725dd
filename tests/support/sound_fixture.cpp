/*
 * Defines the shared voice number map, which SoundTest empties before each test.
 */
#include "tests/support/sound_fixture.h"

std::map<int, std::pair<u_short, u_short>> g_voice_ranges;
