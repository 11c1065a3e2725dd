// Effect data headers of the loaded effect archives.
#pragma once

struct EfctInitData;

// The init data of effect data header edhid (an archive entry) with all its
// data attached; null when it is not loaded.
EfctInitData* EfctLoadingDataHeaderAttachAllData(int edhid);
void EfctLoadingDataHeaderDetachAllData(int edhid);
