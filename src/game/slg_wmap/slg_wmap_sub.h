// World-map places and routes. Only what the game framework asks of it is
// here so far.
#pragma once

// The message id of a place's name.
short SlgWmap_GetPlaceNameID(int place_id);
