// The earlier product's card file buffer: one engine-heap block that its
// card layer loads a save into and the accessors over that save read.
#pragma once

// The block; allocated (cleared) on the first call after start or a free.
void* GMcDataGet();
int GMcDataGetSize();
// The save image behind the 32-byte header.
void* GMcDataGetSavedata();
void GMcDataFree();
