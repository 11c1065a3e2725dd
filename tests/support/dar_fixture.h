// Archive entries built on the host and registered with the archive layer as
// one DAR archive in engine memory, as a loaded file would be.
#pragma once
#include <vector>

#include "platform/cdvd/cd_darfile.h"

// The registered archive (release it with DarFixtureRelease); fails the
// current test and gives null when the archive cannot be built or added.
void* DarFixtureAdd(const std::vector<CdDarEntry>& entries);
// Unregisters and frees an archive of DarFixtureAdd (null: nothing).
void DarFixtureRelease(void* archive);
