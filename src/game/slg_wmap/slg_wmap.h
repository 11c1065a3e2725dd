// The world map.
#pragma once

int SlgWmap_GetStartType();
