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

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                          void (*free_hook)(const volatile void*));

namespace {
bool counting = false;
long mallocs = 0, frees = 0;
void on_malloc(const volatile void*, size_t) { mallocs += counting; }
void on_free(const volatile void*) { frees += counting; }
}  // namespace

// A fuzz input that ends with more allocations than frees is run again to
// look for a leak: printing, trimming and clearing the log allocate nothing,
// however long the lines and however many.
TEST(EePrintf, PrintingAllocatesNothing) {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
    ASSERT_TRUE(installed);
    EePrintfClear();
    std::string longest(2000, 'x');
    mallocs = frees = 0;
    counting = true;
    for (int i = 0; i < 300; i++) {
        if (i % 3)
            scePrintf("a line long enough to need storage of its own, %d\n", i);
        else
            scePrintf("%s", longest.c_str());   // cut at the line's limit
        if (i % 100 == 49) EePrintfClear();
        ASSERT_EQ(mallocs, 0) << "print " << i;
    }
    EXPECT_EQ(EePrintfLog().size(), 50u);
    counting = false;
    EXPECT_EQ(frees, 0);
    EePrintfClear();
}
#endif
