// Event scenes started from an effect: the event-script system takes the
// screen for a scripted scene and gives it back when the scene is over.
#pragma once

#include <cstddef>

#include "platform/ee/ee_addr.h"
#include "zu/zu_types.h"

enum { EFCT_EVENT_TYPE_SCRIPT = 0, EFCT_EVENT_TYPE_FLAG = 1 };

// Stored as 532 bytes; the names are kept for the tools only.
struct EfctEventDriveData {
    u32 eventType;       // EFCT_EVENT_TYPE_*
    u32 eventDarID;      // archive entry of the scene's script data
    u32 eventStartFlg;   // game flag raised while a type-1 event runs
    u32 eventEndFlg;     // game flag lowered with it at the end
    char eventDataName[255];
    char chapName[255];
    u8 pad[2];
    EePtr32<void> data;  // unused
};
static_assert(sizeof(EfctEventDriveData) == 532);
static_assert(offsetof(EfctEventDriveData, chapName) == 271);
static_assert(offsetof(EfctEventDriveData, data) == 528);

// 1 when the scene's script was handed to event slot 1.
int EfctBasicEventPrepare(const EfctEventDriveData* drive);
void EfctBasicEventStart(const EfctEventDriveData* drive);
void EfctBasicEventEnd(const EfctEventDriveData* drive);
