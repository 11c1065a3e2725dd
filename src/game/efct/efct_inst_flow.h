// Basic script instructions for flow and flags.
#pragma once

struct EfctHeader;

// Id 0: stops the script and yields.
int EfctBasicInstEnd(EfctHeader* thisEfct);
// Id 1: back to the script's first instruction; yields.
int EfctBasicInstLoop(EfctHeader* thisEfct);
// Id 2: waits operand 1 seconds; the frame of the first call does not count.
int EfctBasicInstWaitTime(EfctHeader* thisEfct);
// Id 3: sets (operand 2 nonzero) or clears the flg bits of operand 1.
int EfctBasicInstSetFlag(EfctHeader* thisEfct);
