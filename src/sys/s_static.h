// The system's own list of static constructors and destructors, which the
// soft reset runs again to rebuild static state in place. Each list starts
// with a count word of -1 and ends with 0, like the linker's lists; a module
// whose static objects need rebuilding adds its functions here.
#pragma once
#include <cstdint>

extern const uintptr_t g_ctor_list[];
extern const uintptr_t* const g_ctor_end;
extern const uintptr_t g_dtor_list[];
extern const uintptr_t* const g_dtor_end;
