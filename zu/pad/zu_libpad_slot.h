// Controller and memory-card addresses: a port and a slot on that port, and
// the assignment of ports and slots to a list of pads or cards.
#pragma once
#include "zu/zu_types.h"

// Passed by value; both halves -1 is the not-assigned slot.
struct zuPadSlot {
    short port;
    short slot;
};
static_assert(sizeof(zuPadSlot) == 4);

zuPadSlot zuNotAssignedSlot();

// Fills `n_pad` entries of `slots`: first all with the not-assigned slot, then
// by `mode`: 0 slot 0 of each port in port order; 1 slot 0 of each port, then
// slots 1 ... max-1 of each port in port order; 2 every slot of port 0, then
// of port 1, and so on. `slot_data[port]` is the slot count of each of the
// `port_max` ports. Returns the number of entries filled.
int zuPadAssignSlotSub(zuPadSlot* slots, int n_pad, int port_max, int mode, const int* slot_data);
