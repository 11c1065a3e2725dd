// Test intercepts made with the linker's --wrap name the function they
// replace by its mangled name; were the function renamed, the intercept
// would silently stop intercepting. Every intercept declares its __real_ and
// takes its address here, so that the link fails instead.
#pragma once

#define TEST_WRAP_REAL(real) \
    __attribute__((used)) static const void* const keep##real = reinterpret_cast<const void*>(&real)
