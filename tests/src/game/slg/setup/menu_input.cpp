// The pad, sound and drawing interceptions of the menu tests, shared.
#include "tests/src/game/menu/menu_input.cpp"
