/*
 * Builds an archive in host memory, copies it to the engine heap and registers the copy; release
 * unregisters it before freeing the memory.
 */
#include "tests/support/dar_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

void* DarFixtureAdd(const std::vector<CdDarEntry>& entries) {
    std::vector<unsigned char> dar;
    std::string error;
    if (!CdDarBuild(entries, 0, dar, error)) {
        ADD_FAILURE() << "archive: " << error;
        return nullptr;
    }
    void* archive = zuMalloc(static_cast<int>(dar.size()));
    std::memcpy(archive, dar.data(), dar.size());
    if (DarAddSize(archive, static_cast<u_int>(dar.size())) != 0) {
        // Registration failed, so the copy is freed directly and the caller has nothing to
        // release.
        ADD_FAILURE() << "archive refused";
        zuFree(archive);
        return nullptr;
    }
    return archive;
}

void DarFixtureRelease(void* archive) {
    if (!archive) return;
    DarDel(archive);
    zuFree(archive);
}
