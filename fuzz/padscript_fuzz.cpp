// Pad input scripts, as a replay or a test hands them to the pad layer.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/pad/pad_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PadScript script;
    std::string error;
    PadScriptParse(std::string(reinterpret_cast<const char*>(data), size), script, error);
    return 0;
}
