// The debug-console log keeps the latest 64 lines in order, whichever number
// of lines came before.
#include <gtest/gtest.h>

#include <string>

#include "platform/ee/ee_printf.h"

TEST(EePrintf, LogKeepsTheLatest64LinesInOrder) {
    // Short lines and lines too long to be stored inline, printed after a
    // clear into the storage of the lines before it, longer and shorter.
    for (const std::string prefix : {"line ", "a line long enough to need storage of its own ", "l"}) {
        for (int total : {0, 1, 64, 65, 127, 128, 129, 300}) {
            EePrintfClear();
            for (int i = 0; i < total; i++) scePrintf("%s%d\n", prefix.c_str(), i);
            const auto& log = EePrintfLog();
            const int kept = total < 64 ? total : 64;
            ASSERT_EQ(log.size(), static_cast<size_t>(kept)) << total << " lines";
            for (int k = 0; k < kept; k++)
                EXPECT_EQ(log[k], prefix + std::to_string(total - kept + k) + "\n") << total;
        }
    }
    EePrintfClear();
}
