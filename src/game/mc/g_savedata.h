// The earlier product's save image: the block the event timer is kept in.
#pragma once

void* GSavedataGetV4Data();
