// SIF remote procedure calls between the EE and the IOP's modules.
//
// The host keeps a table of servers by number; each IOP module the host
// stands in for registers its function there. A call copies the data sent at
// once (as the SIF DMA would) and is served when it completes: a no-wait call
// completes at the next delivery point of the kernel, where the server fills
// the reply and the end function runs in interrupt context. A waiting call is
// served before it returns.
#pragma once

struct sceSifServeData;   // a server of the host's table

struct sceSifRpcData {
    int busy;             // nonzero while a no-wait call is out
    unsigned int id;
};

struct sceSifClientData {
    sceSifRpcData rpcd;
    unsigned int server;
    sceSifServeData* serve;   // null until the server exists
};

typedef void (*sceSifEndFunc)(void* param);

enum : unsigned int {
    SIF_RPCM_NOWAIT = 0x01,
    SIF_RPCM_NOWBDC = 0x02,
};

// 0 when bound (client->serve set once the server exists), negative for a
// null client.
int sceSifBindRpc(sceSifClientData* client, unsigned int number, unsigned int mode);
// 0 when the call was made; negative when the client is not bound to an
// existing server or a call of it is still out.
int sceSifCallRpc(sceSifClientData* client, unsigned int fno, unsigned int mode, void* send, int ssize,
                  void* receive, int rsize, sceSifEndFunc end_func, void* end_param);
// Nonzero while the client's no-wait call is out.
int sceSifCheckStatRpc(sceSifRpcData* rpcd);

// ---- Host side -----------------------------------------------------------------
// Serves one call: `send` holds the data sent, the server writes its reply
// into `receive` (rsize bytes). Runs at completion, in interrupt context.
typedef void (*EeSifServerFunc)(unsigned int fno, const void* send, int ssize, void* receive, int rsize);

// Registers (or replaces) the server of a number; -1 when the table is full.
int EeSifRpcAddServer(unsigned int number, EeSifServerFunc func);
void EeSifRpcRemoveServer(unsigned int number);
bool EeSifRpcHasServer(unsigned int number);
// While held, a server's no-wait calls stay out; releasing completes them at
// the next delivery point, in the order they were made.
void EeSifRpcHold(unsigned int number, bool hold);
// Calls made to a server since it was registered.
int EeSifRpcCallCount(unsigned int number);
// Forgets every server and every call still out (calls of an earlier kernel
// run never complete).
void EeSifRpcReset();
