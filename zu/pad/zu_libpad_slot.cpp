/*
 * Hands out controller ports and slots to a list of pads in one of three orders, stopping when the
 * list is full.
 */
#include "zu/pad/zu_libpad_slot.h"

namespace {

const zuPadSlot NotAssignedSlot = {-1, -1};

bool put_slot(zuPadSlot* slots, int n_pad, int& filled, int port, int slot) {
    if (filled >= n_pad) return false;
    slots[filled].port = static_cast<short>(port);
    slots[filled].slot = static_cast<short>(slot);
    filled++;
    return true;
}

}  // namespace

zuPadSlot zuNotAssignedSlot() { return NotAssignedSlot; }

// With slot counts {4, 1} and four pads, mode 1 gives (0,0), (1,0), (0,1), (0,2), and mode 2 gives
// (0,0) to (0,3).
int zuPadAssignSlotSub(zuPadSlot* slots, int n_pad, int port_max, int mode, const int* slot_data) {
    if (!slots || n_pad <= 0) return 0;
    // Pads left over, or all of them for an unknown mode, keep -1, which callers read as
    // unassigned.
    for (int i = 0; i < n_pad; i++) slots[i] = NotAssignedSlot;
    int filled = 0;
    switch (mode) {
    case 0:
        for (int port = 0; port < port_max; port++)
            if (!put_slot(slots, n_pad, filled, port, 0)) break;
        break;
    case 1:
        for (int port = 0; port < port_max; port++)
            if (!put_slot(slots, n_pad, filled, port, 0)) return filled;
        for (int port = 0; port < port_max; port++)
            for (int slot = 1; slot < slot_data[port]; slot++)
                if (!put_slot(slots, n_pad, filled, port, slot)) return filled;
        break;
    case 2:
        for (int port = 0; port < port_max; port++)
            for (int slot = 0; slot < slot_data[port]; slot++)
                if (!put_slot(slots, n_pad, filled, port, slot)) return filled;
        break;
    default:
        break;
    }
    return filled;
}
