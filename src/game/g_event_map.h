// Map event elements and map-name messages.
#pragma once

void gEventMapSetNameData();
