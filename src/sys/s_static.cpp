#include "src/sys/s_static.h"

// No module keeps static objects that its init function does not set up, so
// the lists hold only their markers.
const uintptr_t g_ctor_list[] = {~uintptr_t{0}, 0};
const uintptr_t* const g_ctor_end = g_ctor_list + sizeof g_ctor_list / sizeof g_ctor_list[0];
const uintptr_t g_dtor_list[] = {~uintptr_t{0}, 0};
const uintptr_t* const g_dtor_end = g_dtor_list + sizeof g_dtor_list / sizeof g_dtor_list[0];
