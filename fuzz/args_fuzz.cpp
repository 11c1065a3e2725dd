// Command lines: the host entry point's options, the arguments the system
// keeps for itself, and the capture names a user may give.
#include <string>
#include <vector>

#include "app/app_options.h"
#include "fuzz/fuzz_support.h"
#include "src/sys/s_main.h"
#include "zu/graph/zu_capture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Arguments are the input's NUL-separated parts.
    std::vector<std::string> parts(1, "game");
    std::string cur;
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(static_cast<char>(data[i]));
        }
    }
    parts.push_back(cur);
    std::vector<const char*> argv;
    for (const std::string& s : parts) argv.push_back(s.c_str());
    AppOptions options;
    std::string error;
    AppParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);

    // The system's own argument table and the host address it takes from it.
    std::vector<char*> sys_argv;
    for (std::string& s : parts) sys_argv.push_back(s.data());
    StoreArguments(static_cast<int>(sys_argv.size()), sys_argv.data());
    char address[64];   // the size of the system's own buffer
    for (int i = 0; i < GetArgumentNum(); i++) get_host_ip_address(address, GetArgument(i));
    StoreArguments(0, nullptr);

    zuSetCapturePrefix(parts.back().c_str());
    zuSetCaptureFileName(parts.size() > 2 ? parts[1].c_str() : cur.c_str());
    zuSetCapturePrefix(nullptr);
    zuSetCaptureFileName(nullptr);
    return 0;
}
