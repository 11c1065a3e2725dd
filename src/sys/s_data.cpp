#include "src/sys/s_data.h"

// Filled in when this layer is built; the boot cycle already calls it.

void DataInit() {}

void DataTini() {}
