// Small battle helpers.
#pragma once

// `size` rounded up to a multiple of 16.
int SlgMisc_SizeAlign16(int size);
// The opposite grid direction (0 and 1, 2 and 3 swapped), -1 for others.
int SlgMisc_GetReverseDir(int dir);
