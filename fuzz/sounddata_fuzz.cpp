// The sound data file the emulated sound driver reads its banks and streams
// from.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/sound/sd_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SdData parsed;
    std::string error;
    if (SdDataParse(data, size, parsed, error)) (void)SdDataBytes(parsed);
    return 0;
}
