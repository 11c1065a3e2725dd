// EE_ASAN is defined when the build has AddressSanitizer (either compiler),
// and with it the sanitizer interfaces the host layer and the tests use.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define EE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EE_ASAN 1
#endif
#endif

#ifdef EE_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif
