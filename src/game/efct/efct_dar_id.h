// Archive entry numbers of effect data headers that effect code asks for by
// name.
#pragma once

// The data header of the system glare filter.
int EfctGetSystemGalreDarID();
