/*
 * Hands a scene script to event slot 1, then brackets the running scene: start sets the control
 * work's event mark, turns the skip status on and enters the event, and end undoes the mark and
 * the skip status.
 */
#include "src/game/efct/efct_basic_event.h"

#include "src/game/efct/efct_control.h"
#include "src/game/g_event.h"
#include "src/game/g_flag.h"
#include "src/sys/s_dar.h"

int EfctBasicEventPrepare(const EfctEventDriveData* drive) {
    // A flag event also returns 0 here, with slot 1 untouched, so 0 alone does not mean that data
    // is missing.
    if (!drive || drive->eventType != EFCT_EVENT_TYPE_SCRIPT) return 0;
    const void* data = DarDataAddress(drive->eventDarID);
    if (!data) return 0;
    // The entry's size bounds what the event machine may read.
    return gEventSetDataAddress(1, data, DarDataSize(drive->eventDarID)) == 0 ? 1 : 0;
}

void EfctBasicEventStart(const EfctEventDriveData* drive) {
    if (!drive) return;
    EfctControlWorkSetFlg(EFCT_CONTROL_EVENT, 1);
    if (drive->eventType == EFCT_EVENT_TYPE_FLAG) gFlagSetValue(drive->eventStartFlg, 1);
    gEventStatusSkipON();
    gEventEnterEvent();
}

void EfctBasicEventEnd(const EfctEventDriveData* drive) {
    if (!drive) return;
    EfctControlWorkSetFlg(EFCT_CONTROL_EVENT, 0);
    if (drive->eventType == EFCT_EVENT_TYPE_FLAG && DarDataAddress(drive->eventDarID)) {
        gFlagSetValue(drive->eventStartFlg, 0);
        gFlagSetValue(drive->eventEndFlg, 0);
    }
    gEventStatusSkipOFF();
}
