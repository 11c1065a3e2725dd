// Code overlay slots: three slots into which a code file of the packed data
// file is loaded through the data-load queue. The host keeps the slot logic
// only: it never runs loaded bytes, so the overlays' constructor and
// destructor lists are empty.
#pragma once
#include "zu/zu_types.h"

constexpr int OVERLAY_SLOT_N = 3;

// One overlay: its data id, code and bss ranges, constructor and destructor
// lists.
struct CDtorTableType_ {
    u_int id;
    uintptr_t text_begin, text_end;
    uintptr_t bss_begin, bss_end;
    const uintptr_t* ctor_list;
    const uintptr_t* ctor_end;
    const uintptr_t* dtor_list;
    const uintptr_t* dtor_end;
};

void gOverlayInit();
// 1 when the load was queued, else 0 (slot outside 0..2, the slot could not
// be emptied, or the queue has no room for the load and its marker).
int gOverlayLoad(int slot, u_int file_id);
// 1 when the slot was emptied; 0 when it is empty, outside 0..2, or a load
// is in flight.
int gOverlayUnload(int slot);
void gOverlayUnloadAll();
int gOverlayIsLoading();
u_int gOverlayGetFileID(int slot);
