// Writes the demo disc that the test programs read (ENGINE_TEST_DISC), so that
// a ctest run writes it once instead of once in every program.
// Usage: test_disc DIR
#include <cstdio>
#include <string>

#include "platform/cdvd/cd_packfile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: test_disc DIR\n");
        return 2;
    }
    std::string error;
    if (!CdPackWriteTestDisc(argv[1], error)) {
        std::fprintf(stderr, "test_disc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
