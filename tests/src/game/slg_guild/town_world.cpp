// The town tests' world (pad, sounds, streams, events) in this program too:
// the guild runs inside a town, and a program of its own keeps the town's
// program image below the engine heap.
#include "tests/src/game/slg_town/town_fixture.cpp"
