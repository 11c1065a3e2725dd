// Event engine: the event slots, the state of the event being played and
// the event steps.
#pragma once

int gEventIsPause();
