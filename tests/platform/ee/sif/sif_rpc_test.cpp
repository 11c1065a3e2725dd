// Remote calls to the IOP's servers: binding, no-wait calls completing at a
// delivery point in interrupt context, waiting calls, held servers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_sif_rpc.h"

namespace {

// A call runs from a client through the server function to an optional end callback, and the
// server and the callback both append to this one log, so comparing it checks order as well as
// content. No-wait calls stay pending until a delivery point, for which the tests use GetThreadId.
std::vector<std::string> events;

// Echo server: replies with the function number and the first word sent.
void Echo(unsigned int fno, const void* send, int ssize, void* receive, int rsize) {
    // Stays 0 when fewer than 4 bytes are sent, so a null send buffer of size 0 is never read.
    int first = 0;
    if (ssize >= 4) std::memcpy(&first, send, 4);
    events.push_back("serve " + std::to_string(fno) + " " + std::to_string(first));
    if (rsize >= 8) {
        int reply[2] = {static_cast<int>(fno), first};
        std::memcpy(receive, reply, sizeof reply);
    }
}

// The parameter must be a C string; the one call below that passes null with this callback is
// expected to be refused.
void End(void* param) {
    events.push_back(std::string("end ") + static_cast<const char*>(param) + (EeInInterrupt() ? " in interrupt" : ""));
}

class SifRpc : public ::testing::Test {
protected:
    sceSifClientData* client;
    int* send;
    int* reply;

    void SetUp() override {
        EeKernelShutdown();
        EeKernelInit();
        EeSifRpcReset();
        events.clear();
        client = new sceSifClientData{};
        send = new int[4]{};
        reply = new int[16]{};
    }
    void TearDown() override {
        // Reset comes before the deletes because a call still out refers to the client and its
        // reply buffer.
        EeSifRpcReset();
        delete client;
        delete[] send;
        delete[] reply;
    }
};

}  // namespace

TEST_F(SifRpc, BindsOnceTheServerExists) {
    EXPECT_EQ(sceSifBindRpc(nullptr, 0x30, 0), -1);
    EXPECT_EQ(sceSifBindRpc(client, 0x30, 0), 0);
    // Binding returns 0 even with no server, so success shows only in this pointer, and the caller
    // has to bind again later.
    EXPECT_EQ(client->serve, nullptr) << "no server yet";
    EXPECT_LT(sceSifCallRpc(client, 1, SIF_RPCM_NOWAIT, nullptr, 0, reply, 64, nullptr, nullptr), 0);
    ASSERT_EQ(EeSifRpcAddServer(0x30, Echo), 0);
    EXPECT_EQ(sceSifBindRpc(client, 0x30, 0), 0);
    EXPECT_NE(client->serve, nullptr);
}

TEST_F(SifRpc, NoWaitCallsCompleteAtTheNextDeliveryPoint) {
    ASSERT_EQ(EeSifRpcAddServer(0, Echo), 0);
    ASSERT_EQ(sceSifBindRpc(client, 0, 0), 0);
    send[0] = 42;
    ASSERT_EQ(sceSifCallRpc(client, 3, SIF_RPCM_NOWAIT, send, 16, reply, 64, End, const_cast<char*>("a")), 0);
    send[0] = 7;   // the data went at the call
    EXPECT_EQ(sceSifCheckStatRpc(&client->rpcd), 1);
    // The refused call leaves no trace: the log below holds one serve, and the call count is 1.
    EXPECT_LT(sceSifCallRpc(client, 4, SIF_RPCM_NOWAIT, send, 16, reply, 64, End, nullptr), 0) << "one call at a time";
    EXPECT_TRUE(events.empty());
    GetThreadId();   // a delivery point
    EXPECT_EQ(events, (std::vector<std::string>{"serve 3 42", "end a in interrupt"}));
    EXPECT_EQ(sceSifCheckStatRpc(&client->rpcd), 0);
    EXPECT_EQ(reply[0], 3);
    EXPECT_EQ(reply[1], 42);
    EXPECT_EQ(EeSifRpcCallCount(0), 1);

    // A waiting call is served before it returns.
    events.clear();
    ASSERT_EQ(sceSifCallRpc(client, 5, 0, send, 16, reply, 64, nullptr, nullptr), 0);
    EXPECT_EQ(reply[0], 5);
    EXPECT_EQ(reply[1], 7);
    EXPECT_EQ(sceSifCheckStatRpc(&client->rpcd), 0);
}

TEST_F(SifRpc, HeldServersAnswerInOrderWhenReleased) {
    ASSERT_EQ(EeSifRpcAddServer(0x30, Echo), 0);
    // A client carries one call at a time, so two calls outstanding together need two clients.
    sceSifClientData* other = new sceSifClientData{};
    ASSERT_EQ(sceSifBindRpc(client, 0x30, 0), 0);
    ASSERT_EQ(sceSifBindRpc(other, 0x30, 0), 0);
    EeSifRpcHold(0x30, true);
    send[0] = 1;
    ASSERT_EQ(sceSifCallRpc(client, 1, SIF_RPCM_NOWAIT, send, 4, reply, 64, End, const_cast<char*>("first")), 0);
    send[0] = 2;
    // Skips 8 ints, leaving 32 bytes of the 16-int array; Echo fills only the first 8 of them.
    ASSERT_EQ(sceSifCallRpc(other, 2, SIF_RPCM_NOWAIT, send, 4, reply + 8, 32, End, const_cast<char*>("second")), 0);
    for (int i = 0; i < 5; i++) EeSpin();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(sceSifCheckStatRpc(&other->rpcd), 1);
    EeSifRpcHold(0x30, false);
    GetThreadId();
    // Each call is served and ended before the next one is served.
    EXPECT_EQ(events, (std::vector<std::string>{"serve 1 1", "end first in interrupt", "serve 2 2",
                                                "end second in interrupt"}));
    delete other;
}

TEST_F(SifRpc, ResetForgetsCallsStillOut) {
    ASSERT_EQ(EeSifRpcAddServer(0x30, Echo), 0);
    ASSERT_EQ(sceSifBindRpc(client, 0x30, 0), 0);
    ASSERT_EQ(sceSifCallRpc(client, 1, SIF_RPCM_NOWAIT, nullptr, 0, reply, 64, End, const_cast<char*>("x")), 0);
    EeSifRpcReset();
    // A call that survived the reset would log "serve 1 0" here.
    GetThreadId();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(EeSifRpcHasServer(0x30));
}
