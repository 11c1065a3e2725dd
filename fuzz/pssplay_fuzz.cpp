// A stream movie file played whole, as the game plays one: PssMain with its
// threads, the main loop reading the host file into the read ring,
// demultiplexing, feeding the audio and watching for a stall, the decoding
// thread, the display from the vertical-blank handler, and the movie's end.
// The first byte picks each channel's audio type (bits 0-1 and 2-3, modulo
// 3: none, PCM, ADPCM) and monaural output (bit 4); the rest is the file.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/cdvd/cd_host_dirs.h"
#include "src/pss/pss.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

namespace {

void* work;   // the player's 5 MB, taken once
std::string file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartDisplay();
    CdHostSetHostDir(FuzzScratchDir());
    file = FuzzScratchDir() + "/MOVIE.PSS";
    work = zuMalloc(PssWorkSize());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in(data, size);
    const uint32_t select = in.u8();
    if (!work || !FuzzWriteFile(file, in.rest(), in.left())) return 0;
    PssSetWorkAddress(work);
    PssInit();
    PssSetOMode(zuGraphicOMode());
    PssSetDispPageAddress(zuGraphicDispPageAddress());
    PssSetDispPsm(zuGraphicDispBufferPsm());
    PssSetTextureBaseAddress(zuGraphicDrawPageAddress());
    PssSetFile("MOVIE.PSS");   // host0:MOVIE.PSS
    PssSetAudioType(0, static_cast<int>((select & 3) % 3));
    PssSetAudioType(1, static_cast<int>(((select >> 2) & 3) % 3));
    PssSetMonaural(static_cast<int>((select >> 4) & 1));
    PssMain(0);
    PssSetWorkAddress(nullptr);
    fuzz_sink = PssGetResult()->pictures + PssGetResult()->frames_shown;
    return 0;
}
