// Scalar types, data words and records shared by the process framework.
#pragma once
#include "zu/zu_types.h"

typedef s32 NRint;
typedef s32 NRbool;   // 0 or 1
typedef u32 NRuint;
typedef float NRreal;
typedef s8 NRs8;
typedef s16 NRs16;
typedef s32 NRs32;
typedef s64 NRs64;
typedef __int128 NRs128;
typedef u8 NRu8;
typedef u16 NRu16;
typedef u32 NRu32;
typedef u64 NRu64;
typedef unsigned __int128 NRu128;   // 16 bytes, least significant first
static_assert(sizeof(NRu128) == 16);

// One data word of a process, a message or a tree node. The pointer member
// comes first so that value-initialising the union clears all of it; it is
// native width because tree data and helper pointers may point anywhere.
union NRSingleDataUnionType_ {
    void* p;
    NRint i;
    NRreal r;
};
typedef NRSingleDataUnionType_ NRSingleDataUnionType;
typedef NRSingleDataUnionType_ NRMessageUnionDataType;

// Creation record of a process.
struct NRProcessDataType_ {
    NRint type;
    NRint id;         // unique among the live processes
    NRint priority;   // 0 or more; smaller runs earlier
    NRSingleDataUnionType_ d;
};
typedef NRProcessDataType_ NRProcessDataType;

enum NR_PROCESS_TYPE_ {
    NR_PROCESS_TYPE_NO_PROCESS = 0,
    NR_PROCESS_TYPE_ROOT_PROCESS = 256,
};

// What a step function returns.
enum NR_PROCESS_STAT_ {
    NR_PROCESS_STAT_NORMAL = 0,   // go on
    NR_PROCESS_STAT_EXIT = 1,     // finished: removed after the pass
};
typedef NRint NRProcessStatType;

namespace NR {
class Process;
}
typedef NR::Process NRProcessType;
typedef NRProcessStatType (*NRProcessProcType)(NRProcessType* p_process);

// One message.
struct NRMessageDataType_ {
    NRint type;
    NRint from;   // id of the process whose step sent it, 0 outside any step
    NRint to;
    NRSingleDataUnionType_ d;
};
typedef NRMessageDataType_ NRMessageDataType;

enum NR_MESSAGE_COMMON_TYPE_TYPE_ {
    NR_MESSAGE_NONE = 0,
    NR_MESSAGE_DESTROY = 16,
    NR_MESSAGE_DESTROY_OK = 17,
    NR_MESSAGE_DESTROY_NG = 18,
    NR_MESSAGE_PAUSE = 32,
    NR_MESSAGE_PAUSE_OK = 33,
    NR_MESSAGE_PAUSE_NG = 34,
    NR_MESSAGE_RESUME = 35,
    NR_MESSAGE_RESUME_OK = 36,
    NR_MESSAGE_RESUME_NG = 37,
    NR_MESSAGE_PROC_CHANGE = 48,
};

enum NR_MESSAGE_TYPE_GROUP_TYPE_ {
    NR_MESSAGE_SYS_GROUP_BEGIN = 0,
    NR_MESSAGE_SYS_GROUP_END = 65536,
    NR_MESSAGE_USER_GROUP_BEGIN = 65536,
    NR_MESSAGE_USER_GROUP_END = 2147483647,
};

// Data word of a destroy, pause or resume request.
enum NR_MESSAGE_TYPE_MODE_TYPE_ {
    NR_MESSAGE_TYPE_NEED_REPLY_MODE = 0,
    NR_MESSAGE_TYPE_NO_NEED_REPLY_MODE = 1,
};

// A queued message: pool node.
struct MessageInstanceType_ {
    NRMessageDataType_ d;
    MessageInstanceType_* p_next;
};

// Position in a process's message queue.
struct NRMessageIterator_ {
    MessageInstanceType_* p_instance;
};
typedef NRMessageIterator_ NRMessageIterator;
