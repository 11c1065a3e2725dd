/*
 * Checks how messages travel between processes: queued per receiver, drawn from one shared pool,
 * and stamped with the id of the process whose step sent them. A test sends by process id, then
 * reads through an iterator, which leaves the queue alone, or by popping, which takes the oldest
 * message and frees its place in the pool.
 */
#include "src/nr/nr_message.h"

#include <gtest/gtest.h>

#include "tests/src/nr/nr_test_support.h"

namespace {

using nrtest::Create;
using Framework = nrtest::Framework;

TEST_F(Framework, MessagesQueueInArrivalOrderWithSenderAndData) {
    NRProcessType* p = Create(10, 0);
    NRMessageUnionDataType word{};
    word.i = 77;
    EXPECT_EQ(NRMessageSend(NR_MESSAGE_USER_GROUP_BEGIN, 10, &word), 1);
    EXPECT_EQ(NRMessageSend(NR_MESSAGE_USER_GROUP_BEGIN + 1, 10, nullptr), 1);
    EXPECT_EQ(NRMessageSend(NR_MESSAGE_USER_GROUP_BEGIN, 11, &word), 0);   // no such process

    // Walking the queue leaves it as it is.
    NRMessageIterator it;
    ASSERT_EQ(p->GetBeginMessageIterator(&it), &it);
    EXPECT_EQ(NRMessageIteratorGet(&it)->d.i, 77);
    ASSERT_EQ(NRMessageIteratorNext(&it), &it);
    EXPECT_EQ(NRMessageIteratorGet(&it)->type, NR_MESSAGE_USER_GROUP_BEGIN + 1);
    EXPECT_EQ(NRMessageIteratorNext(&it), nullptr);
    EXPECT_EQ(NRMessageIteratorGet(&it)->type, NR_MESSAGE_USER_GROUP_BEGIN + 1);   // stays at the end

    NRMessageDataType_ msg;
    ASSERT_EQ(NRProcessPopMessage(p, &msg), &msg);
    EXPECT_EQ(msg.type, NR_MESSAGE_USER_GROUP_BEGIN);
    EXPECT_EQ(msg.from, 0);   // sent outside any step
    EXPECT_EQ(msg.to, 10);
    EXPECT_EQ(msg.d.i, 77);
    // NRMessagePop and NRProcessPopMessage drain the same queue, so this gets the second message.
    ASSERT_EQ(NRMessagePop(p, &msg), &msg);
    EXPECT_EQ(msg.d.p, nullptr);   // no data: a cleared word
    EXPECT_EQ(NRMessagePop(p, &msg), nullptr);
    EXPECT_EQ(p->GetBeginMessageIterator(&it), nullptr);
    EXPECT_EQ(NRMessagePop(nullptr, &msg), nullptr);
    EXPECT_EQ(NRMessagePop(p, nullptr), nullptr);
}

TEST_F(Framework, MessageSentFromAStepCarriesTheSendersId) {
    Create(20, 0, [](NRProcessType*) -> NRProcessStatType {
        NRMessageSend(NR_MESSAGE_USER_GROUP_BEGIN, 30, nullptr);
        return NR_PROCESS_STAT_NORMAL;
    });
    // The receiver's default step only logs its id and never pops, so the message is still there
    // after the pass.
    NRProcessType* receiver = Create(30, 1);
    NRMain();
    NRMessageDataType_ msg;
    ASSERT_NE(NRMessagePop(receiver, &msg), nullptr);
    EXPECT_EQ(msg.from, 20);
    EXPECT_EQ(msg.to, 30);
}

TEST_F(Framework, PoolOf128IsShared) {
    Create(10, 0);
    Create(11, 0);
    // Alternating receivers gives processes 10 and 11 64 messages each.
    for (int k = 0; k < NR_MESSAGE_MAX; k++) ASSERT_EQ(NRMessageSend(NR_MESSAGE_USER_GROUP_BEGIN, 10 + k % 2, nullptr), 1);
    EXPECT_EQ(NRMessageFreeNum(), 0);
    EXPECT_EQ(NRMessageSend(NR_MESSAGE_USER_GROUP_BEGIN, 10, nullptr), 0);   // the 129th

    NRMessageDataType_ msg;
    ASSERT_NE(NRMessagePop(NRProcessFind(11), &msg), nullptr);
    EXPECT_EQ(NRMessageSend(NR_MESSAGE_USER_GROUP_BEGIN, 10, nullptr), 1);
    EXPECT_EQ(NRProcessErase(10), 1);   // its 65 messages return to the pool
    // Process 11 still holds 64 - 1 = 63 messages, which leaves 128 - 63 = 65 free.
    EXPECT_EQ(NRMessageFreeNum(), 65);
}

}  // namespace
