// Map effects of the effect runtime.
#pragma once

void EfctMapStart(int unique_id);
// Stops a map effect with its children.
void EfctMapStop(int unique_id);
