// Messages between processes: four-word records drawn from one pool of 128
// and queued per process in arrival order.
#pragma once
#include "src/nr/nr_types.h"

constexpr int NR_MESSAGE_MAX = 128;

NRbool NRMessageInit();
// Queues a message to process `to` from the running process; 0 when there is
// no such process or the pool is empty (the message is lost).
NRbool NRMessageSend(NRint type, NRint to, const NRMessageUnionDataType* p_data);
// Moves the oldest message of the process into `out`; null when none.
NRMessageDataType_* NRMessagePop(NRProcessType* p_process, NRMessageDataType_* out);
// Nodes left in the pool.
NRint NRMessageFreeNum();

NRMessageIterator* NRMessageIteratorNext(NRMessageIterator* it);
NRMessageDataType_* NRMessageIteratorGet(NRMessageIterator* it);
