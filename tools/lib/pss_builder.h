// Movie streams for the tests and the demo disc: MPEG video encoded by
// libavcodec from a pattern of flat 16 x 16 colour blocks with the picture's
// number in its first block row, bare (in-memory movies) or in a program
// stream with PCM or ADPCM audio channels (stream movies).
#pragma once
#include <cstdint>

#include "tools/lib/bytes.h"

namespace mk {

struct MovieDesc {
    int w = 64, h = 32;
    int pictures = 30;
    bool mpeg1 = false;   // MPEG-1 instead of MPEG-2
    int b_frames = 2;     // B pictures between references (coded order differs from display order)
    // The colour (0xRRGGBB) of pixel (x, y) of a picture, instead of the
    // block pattern.
    uint32_t (*picture)(int x, int y, int picture) = nullptr;
};

// The source colour (0xRRGGBB) of the 16 x 16 block (bx, by) of a picture.
// Row 0 holds the picture's number: block i is white when bit i is set, else
// black; the other blocks have flat colours of a fixed pattern.
uint32_t MovieBlockColour(int bx, int by, int picture);
// The video stream, ending with the sequence end code; empty when the
// encoder is missing or refuses the size.
Bytes MovieEncode(const MovieDesc& desc);

// Audio channel of a stream movie: 0 none, 1 PCM, 2 ADPCM.
struct PssAudioDesc {
    int type = 0;
    int tone = 440;   // Hz of its square wave
};
constexpr int PSS_AUDIO_RATE = 48000;
// The 16-bit stereo samples (interleaved L, R) a channel's tone gives.
std::vector<int16_t> PssTone(int tone, int samples);
// The channel's stream: the 40-byte header, then 1024-byte L/R blocks (PCM)
// or 64-byte ADPCM units, for `samples` sample pairs.
Bytes PssAudioStream(const PssAudioDesc& a, int samples);
// ADPCM of 28 samples into one 16-byte block (filter and shift chosen per
// block); `hist` carries the decoder's two previous samples.
void PssAdpcmEncodeBlock(const int16_t* s, uint8_t* out, int hist[2]);
// A program stream of 2048-byte packs: the video and up to two audio channels
// interleaved by time, the audio `audio_lead` seconds ahead of the pictures;
// ends with the program end code.
constexpr double PSS_AUDIO_LEAD = 0.1;
constexpr double PSS_SOUND_FIRST = 1e6;   // every audio pack before the first picture
Bytes PssMux(const Bytes& video, const PssAudioDesc audio[2], int pictures, double audio_lead = PSS_AUDIO_LEAD);
Bytes PssBuild(const MovieDesc& desc, const PssAudioDesc audio[2], double audio_lead = PSS_AUDIO_LEAD);

}  // namespace mk
