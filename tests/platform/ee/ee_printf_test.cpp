// The debug-console log keeps the latest 64 lines in order, whichever number
// of lines came before.
#include <gtest/gtest.h>

#include <string>

#include "platform/ee/ee_printf.h"

TEST(EePrintf, LogKeepsTheLatest64LinesInOrder) {
    for (int total : {0, 1, 64, 65, 127, 128, 129, 300}) {
        EePrintfClear();
        for (int i = 0; i < total; i++) scePrintf("line %d\n", i);
        const auto& log = EePrintfLog();
        const int kept = total < 64 ? total : 64;
        ASSERT_EQ(log.size(), static_cast<size_t>(kept)) << total << " lines";
        for (int k = 0; k < kept; k++) EXPECT_EQ(log[k], "line " + std::to_string(total - kept + k) + "\n") << total;
    }
    EePrintfClear();
}
