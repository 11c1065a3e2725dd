/*
 * Counts the resets of each vector unit; other unit numbers read zero.
 */
#include "platform/vif/vu_reset.h"

namespace {

int resets[2];

}  // namespace

void sceDevVu0Reset() { resets[0]++; }
void sceDevVu1Reset() { resets[1]++; }
int EeVuResetCount(int unit) { return unit == 0 || unit == 1 ? resets[unit] : 0; }
